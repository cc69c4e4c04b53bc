/*
 * Shows the scheduled reward on a board and leads to the result screen by one of two routes. A
 * claim asks for the video, waits, grants the product and then opens the result; a decline, by
 * button or back key, opens it at once. The claimed flag closes both routes from the first
 * accepted claim, and done closes them once the result is due. The product is not stored here:
 * init() and grantReward() each ask GameManager for it.
 */
#include "screens/RewardLayer.h"

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneHud.h"
#include "platform/Platform.h"
#include "screens/PassLevelLayer.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Sprite.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/FadeTo.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/menus/Menu.h"

using screens::at;

RewardLayer* RewardLayer::create()
{
    auto* layer = new RewardLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

RewardLayer::~RewardLayer() { screens::stopListening(keyListener); }

// Finds the product's place in kOrder and turns it into a file name. Product 1 is at 0 and gives
// truck.png, 23 is at 10 and gives truck11.png, 27 is at 24, the eleventh wheel set, and gives
// wheel11.png.
std::string RewardLayer::productImage(int product)
{
    // Trucks 0..13 then wheel sets 0..13, in product order.
    static const int kOrder[28] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 23, 24, 25, 26,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 27, 28, 29, 30};
    for (int i = 0; i < 28; ++i) {
        if (kOrder[i] != product) continue;
        const int index = i % 14;
        const std::string kind = i < 14 ? "truck" : "wheel";
        return index == 0 ? kind + ".png" : kind + std::to_string(index + 1) + ".png";
    }
    return "";
}

bool RewardLayer::init()
{
    if (!tern::LayerColor::initWithColor(tern::Color4B(0, 0, 0, 160))) return false;
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);

    const int product = game->getScheduledReward();
    auto* board = tern::Sprite::create(game->localizedImage("unlock_board.png"));
    // The picture and the buttons are placed by the board's height; without a board it counts as 0
    // and they are placed from the window's centre.
    const float boardHeight = board ? board->getContentSize().height : 0.0f;
    if (board) {
        board->setPosition(at(0.5f, 0.5f));
        addChild(board);
    }
    const std::string image = productImage(product);
    // For an unknown product the name is empty and productSprite stays null; the buttons are still
    // built.
    if (!image.empty() && (productSprite = tern::Sprite::create(image))) {
        productSprite->setPosition(at(0.5f, 0.5f) - tern::Vec2(0.0f, 0.1f * boardHeight));
        addChild(productSprite, 1);
    }

    const tern::Vec2 claimAt = at(0.5f, 0.5f) - tern::Vec2(0.0f, boardHeight / 2.0f);
    auto* claim = ZoomButton::createWithLabel(game->localizedImage("claim.png"), "", game->getLargeFontSize(),
                                              screens::keepingAlive(this, [this](tern::Ref* s) { onClaim(s); }));
    const float claimHeight = claim ? claim->getContentSize().height : 0.0f;
    if (claim) {
        claimButton = claim;
        addChild(screens::menuWith(claim, claimAt), 2);
    }
    auto* decline = ZoomButton::createWithLabel(game->localizedImage("no_thanks.png"), "", game->getLargeFontSize(),
                                                screens::keepingAlive(this, [this](tern::Ref* s) { onNoThanks(s); }));
    if (decline) {
        declineButton = decline;
        decline->setOpacity(0);
        decline->runAction(tern::Sequence::create(tern::DelayTime::create(2.0f), tern::FadeIn::create(1.0f), nullptr));
        addChild(screens::menuWith(decline, claimAt - tern::Vec2(0.0f, claimHeight)), 2);
    }

    keyListener = screens::listenToKeys(this, 10);
    return true;
}

void RewardLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void RewardLayer::onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event*)
{
    if (screens::isBackKey(keyCode)) onNoThanks(nullptr);
}

void RewardLayer::onClaim(tern::Ref* sender)
{
    if (claimed || done) return;
    // Set before the video and the wait, so that a second tap or the back key within the half
    // second cannot start another ending.
    claimed = true;
    adCall(AdCode::SHOW_REWARD_VIDEO);
    if (auto* item = dynamic_cast<tern::MenuItem*>(sender)) item->setEnabled(false);
    // The product is given half a second later, whatever the video does; the
    // layer runs the wait itself so that a product without a picture is given too.
    runAction(tern::Sequence::create(tern::DelayTime::create(kClaimDelay), tern::CallFunc::create([this] {
                                         grantReward();
                                         showResult(false);
                                     }),
                                     nullptr));
}

void RewardLayer::grantReward()
{
    const int product = GameManager::getInstance()->getScheduledReward();
    // A value below 1 stands for no product: nothing is granted, but the result screen still
    // follows.
    if (product < 1) return;
    GameState::getInstance()->setProductOwned(product);
    GameManager::getInstance()->selectProduct(product);
}

void RewardLayer::onNoThanks(tern::Ref*)
{
    // Once claimed, the reward and its result screen are on their way.
    if (claimed || done) return;
    showResult(true);
}

void RewardLayer::showResult(bool adNotice)
{
    done = true;
    // The HUD is looked up before the removal detaches the layer. Without a HUD the layer just
    // goes and no result is shown.
    auto* hud = dynamic_cast<mainSceneHud*>(getParent());
    screens::removeOverlay(this);
    if (!hud) return;
    if (auto* result = PassLevelLayer::create(adNotice)) {
        // This layer keeps no pointer to the level, so the result screen gets it from the HUD.
        result->gameLayer = hud->gameLayer;
        hud->addChild(result, screens::kOverlayZ);
    }
}
