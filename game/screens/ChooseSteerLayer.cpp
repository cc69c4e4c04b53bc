/*
 * Asks the steering question over the level background and turns the answer into the start of a
 * level. init builds the picture and a menu of two buttons, and either button's handler writes the
 * choice into the shared GameManager before it builds the level scene. The level's pictures are
 * requested as the last step of init, so they can arrive while the question is still on show.
 */
#include "screens/ChooseSteerLayer.h"

#include "gameplay/GameManager.h"
#include "gameplay/mainSceneLayer.h"
#include "screens/LoadAhead.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/menus/Menu.h"

tern::Scene* ChooseSteerLayer::createScene() { return screens::sceneWith(ChooseSteerLayer::create()); }

ChooseSteerLayer* ChooseSteerLayer::create()
{
    auto* layer = new ChooseSteerLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ChooseSteerLayer::init()
{
    if (!tern::Layer::init()) return false;
    if (auto* background = tern::Sprite::create("background_level.png")) {
        background->setPosition(screens::at(0.5f, 0.5f));
        addChild(background, 0);
    }
    // The menu is placed from this point as well, so without the question picture the height stays
    // 0 and the buttons sit exactly here.
    tern::Vec2 questionAt = screens::at(0.5f, 0.45f);
    float questionHeight = 0.0f;
    if (auto* question = tern::Sprite::create(screens::localized("choose_steer.png"))) {
        question->setPosition(questionAt);
        questionHeight = question->getContentSize().height;
        addChild(question, 0);
    }
    tiltButton = ZoomButton::create(screens::localized("choose_steer_tilt.png"), "",
                                    screens::keepingAlive(this, [this](tern::Ref* sender) { onTilt(sender); }));
    touchButton = ZoomButton::create(screens::localized("choose_steer_touch.png"), "",
                                     screens::keepingAlive(this, [this](tern::Ref* sender) { onTouch(sender); }));
    tern::Menu* menu = tern::Menu::create(tiltButton, touchButton, nullptr);
    // The gap follows the button art: a tilt button 200 wide leaves 60 between the two.
    menu->alignItemsHorizontallyWithPadding(0.3f * tiltButton->getContentSize().width);
    menu->setPosition(questionAt.x, questionAt.y - 0.08f * questionHeight);
    addChild(menu, 90);
    // The level's art is decoded while the player chooses.
    screens::loadAhead(screens::levelPictures());
    return true;
}

void ChooseSteerLayer::onTilt(tern::Ref*)
{
    GameManager* game = GameManager::getInstance();
    // Mode 0 means tilting and 1 the touch buttons. Both fields are written before createScene, so
    // the new scene is built with the choice already made.
    game->steeringMode = 0;
    game->askSteering = false;
    screens::goToScene(mainSceneLayer::createScene());
}

void ChooseSteerLayer::onTouch(tern::Ref*)
{
    GameManager* game = GameManager::getInstance();
    game->steeringMode = 1;
    game->askSteering = false;
    screens::goToScene(mainSceneLayer::createScene());
}
