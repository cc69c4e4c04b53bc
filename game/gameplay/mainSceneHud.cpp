// The in-game HUD: status bar, progress bar, terrain profile, notices,
// on-screen buttons and the overlays of the end of a run.
#include "gameplay/mainSceneHud.h"

#include <cstdio>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/mainSceneLayer.h"
#include "gameplay/numberBoard.h"
#include "platform/Platform.h"
#include "screens/RunOverlays.h"
#include "screens/ZoomButton.h"
#include "tern/2d/DrawNode.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/FadeTo.h"
#include "tern/actions/ScaleTo.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/menus/Menu.h"
#include "tern/menus/MenuItem.h"
#include "tern/text/Label.h"

using tern::Vec2;

namespace {

const char* const kDigits = "digits_small.png";
const tern::Size kDigitSize(18.0f, 32.0f);
const tern::Color3B kTextColour(198, 41, 0);
// Height (fraction of the window) of the ghost's loading label and messages:
// above the start flag, which reaches about 0.72 of the height while the
// camera holds the truck at mid-height.
constexpr float kNoticeHeight = 0.8f;

tern::Size windowSize() { return tern::Director::getInstance()->getWinSize(); }

// Looks the name up among the loaded sprite frames, so init loads the sheet before building any
// part of the HUD. Callers check the result for null.
tern::Sprite* frameSprite(const char* name) { return tern::Sprite::createWithSpriteFrameName(name); }

// Runs the action on the node, then removes the node with clean-up.
void runThenRemove(tern::Node* node, tern::FiniteTimeAction* action)
{
    // The sequence runs the removal only after the whole action has ended. The trailing nullptr
    // closes the variadic list and must stay.
    node->runAction(tern::Sequence::create(
        action, tern::CallFuncN::create([](tern::Node* n) { n->removeFromParentAndCleanup(true); }), nullptr));
}

} // namespace

HudOverlayFactories& overlayFactories()
{
    // Built on the first call and then shared: a factory replaced through the returned reference
    // stays replaced for every later caller.
    static HudOverlayFactories factories = runOverlayFactories();
    return factories;
}

mainSceneHud* mainSceneHud::create()
{
    auto* hud = new mainSceneHud();
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

// The listener has a fixed priority and is not tied to this node, and its callbacks capture this,
// so it is removed by hand. The releases balance the retains made in createStatusBar and
// showCoins.
mainSceneHud::~mainSceneHud()
{
    if (touchListener) tern::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
    for (tern::Node* node : statusNodes)
        node->release();
    for (numberBoard* board : {levelBoard, coinsBoard, clockBoard, healthBoard})
        tern::safeRelease(board);
}

bool mainSceneHud::init()
{
    if (!tern::Layer::init()) return false;
    tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gadget.plist");
    createStatusBar();
    createProgressBar();
    GameManager* game = GameManager::getInstance();
    if (game->challengeMode) createLoadingLabel();
    // Steering mode 1 gets the on-screen buttons on every level; the other modes get the pedal
    // notices, and only on level 1.
    if (game->steeringMode == 1)
        createButtons();
    else if (game->level == 1)
        createPedalNotices();
    auto* listener = tern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tern::Touch* t, tern::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](tern::Touch* t, tern::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](tern::Touch* t, tern::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithFixedPriority(listener, 9);
    touchListener = listener;
    return true;
}

// Claims no touch, so the HUD's listener swallows nothing although swallowing is switched on, and
// touches go on to the listeners after it.
bool mainSceneHud::onTouchBegan(tern::Touch*, tern::Event*) { return false; }

void mainSceneHud::onTouchMoved(tern::Touch*, tern::Event*) {}

void mainSceneHud::onTouchEnded(tern::Touch*, tern::Event*) {}

void mainSceneHud::createStatusBar()
{
    const tern::Size win = windowSize();
    GameManager* game = GameManager::getInstance();
    // Nodes kept here are shown and hidden together by setControlsVisible. The retain keeps the
    // stored pointers valid until the destructor releases them.
    auto keep = [this](tern::Node* node) {
        node->retain();
        statusNodes.push_back(node);
    };
    tern::Sprite* title = frameSprite(game->localizedImage("game_level.png"));
    if (!title) return; // without the sheet there is no status bar
    const tern::Size t = title->getContentSize();
    title->setPosition(win.width - 0.6f * t.width, 0.948f * win.height);
    addChild(title, 5);
    keep(title);
    const Vec2 origin = title->getPosition();
    // The level number sits on the centre of the title image in Chinese and 0.3 of the title's
    // width to the right of it otherwise.
    levelBoard = numberBoard::create(kDigits, kDigitSize, game->level, this, 6,
                                     origin.x + (game->isChinese() ? 0.0f : 0.3f * t.width), origin.y);
    tern::safeRetain(levelBoard);

    // Rows are counted downwards from the title in steps of 1.2 title heights: with a title 40
    // high, row 2 lies 96 below it. Row 1 holds coins, 2 health, 3 the clock and 4 the pause
    // button.
    auto row = [&](int k) { return Vec2(origin.x, origin.y - 1.2f * float(k) * t.height); };
    // A panel of row k with its icon at its left edge; the board sits beside the icon.
    auto panelWithIcon = [&](int k, const char* icon, Vec2* boardCentre) -> bool {
        tern::Sprite* panel = frameSprite("board2.png");
        if (!panel) return false;
        panel->setPosition(row(k));
        addChild(panel, 5);
        keep(panel);
        float iconWidth = 0.0f;
        if (tern::Sprite* mark = frameSprite(icon)) {
            iconWidth = mark->getContentSize().width;
            // Puts the icon's left edge on the panel's left edge. With a panel 160 wide and an
            // icon 40 wide, the icon's centre is 60 left of the panel's centre and the board's
            // centre 20 right of it. Without an icon the width stays 0 and the board is centred.
            mark->setPosition(panel->getPositionX() - (panel->getContentSize().width / 2 - iconWidth / 2),
                              panel->getPositionY());
            addChild(mark, 5);
            keep(mark);
        }
        *boardCentre = Vec2(panel->getPositionX() + iconWidth / 2, panel->getPositionY());
        return true;
    };
    if (panelWithIcon(1, "coins.png", &coinsCentre)) {
        // The starting number sets how many digits the board has, here five; the first
        // updateStatus replaces the value. The 1111 of the health and clock boards reserves four
        // digits in the same way.
        coinsBoard = numberBoard::create(kDigits, kDigitSize, 11111, this, coinsZ, coinsCentre.x, coinsCentre.y);
        tern::safeRetain(coinsBoard);
    }
    // The health parts stay out of statusNodes because watch mode hides them while the other
    // panels remain visible.
    healthPanel = frameSprite("board2.png");
    if (healthPanel) {
        healthPanel->setPosition(row(2));
        addChild(healthPanel, 5);
        healthTrack = frameSprite("life_bg.png");
        if (healthTrack) {
            healthTrack->setPosition(healthPanel->getPosition());
            addChild(healthTrack, 5);
            healthBar = frameSprite("life.png");
            if (healthBar) {
                // Anchored at its left edge, the bar shrinks towards the left when updateStatus
                // scales it in x. Its position is therefore half its own width left of the track's
                // centre.
                healthBar->setAnchorPoint(Vec2(0.0f, 0.5f));
                healthBar->setPosition(healthTrack->getPositionX() - healthBar->getContentSize().width / 2,
                                       healthTrack->getPositionY());
                addChild(healthBar, 5);
            }
            healthBoard = numberBoard::create(kDigits, kDigitSize, 1111, this, 6, healthTrack->getPositionX(),
                                              healthTrack->getPositionY());
            tern::safeRetain(healthBoard);
        }
    }
    Vec2 clockCentre;
    if (panelWithIcon(3, "clock.png", &clockCentre)) {
        clockBoard = numberBoard::create(kDigits, kDigitSize, 1111, this, 6, clockCentre.x, clockCentre.y);
        tern::safeRetain(clockBoard);
    }
    // The pause button zooms while pressed like every other button of the game.
    if (auto* item =
            ZoomButton::createWithSpriteFrameNames("pauseboard.png", "", "", [this](tern::Ref*) { onPause(); })) {
        auto* menu = tern::Menu::create(item, nullptr);
        menu->setPosition(row(4));
        addChild(menu, 5);
        // The field holds the menu rather than the item, so hiding it hides the whole button.
        pauseButton = menu;
    }
}

void mainSceneHud::createProgressBar()
{
    const tern::Size win = windowSize();
    progressBoard = frameSprite("progress_board.png");
    if (!progressBoard) return;
    progressBoard->setPosition(0.5f * win.width, 0.05f * win.height);
    addChild(progressBoard, 5);
    const float left = progressBoard->getPositionX() - progressBoard->getContentSize().width / 2;
    playerMarker = frameSprite("progress_truck.png");
    if (playerMarker) {
        // Places the marker with its left edge on the board's left edge until updateProgress gives
        // it a position from a ratio.
        playerMarker->setPosition(left + playerMarker->getContentSize().width / 2, progressBoard->getPositionY());
        addChild(playerMarker, 5);
    }
    ghostMarker = frameSprite("progress_truck2.png");
    if (ghostMarker) {
        ghostMarker->setPosition(left + ghostMarker->getContentSize().width / 2, progressBoard->getPositionY());
        // Stays hidden until updateProgressWithGhost finds that the level has a ghost to show.
        ghostMarker->setVisible(false);
        if (GameManager::getInstance()->challengeMode) ghostMarker->setColor(tern::Color3B(255, 0, 0));
        addChild(ghostMarker, 5);
    }
}

void mainSceneHud::createLoadingLabel()
{
    const tern::Size win = windowSize();
    loadingLabel =
        createNotice("Loading... Press to start anyway!", float(GameManager::getInstance()->getLargeFontSize()),
                     tern::Color3B::WHITE, Vec2(0.5f * win.width, kNoticeHeight * win.height));
    // createNotice adds labels at z 0; this one is raised above the panels at 5, the terrain
    // profile at 7 and the pedal notices at 20.
    if (loadingLabel) loadingLabel->setLocalZOrder(100);
}

void mainSceneHud::createPedalNotices()
{
    const tern::Size win = windowSize();
    gasNotice = tern::Sprite::create("gasnotice.png");
    if (gasNotice) {
        const tern::Size s = gasNotice->getContentSize();
        // Leaves a gap of a quarter of the image's width at the right edge: an image 200 wide is
        // centred 150 from the edge, so 50 remain free. The brake notice mirrors this on the left
        // but stands half its height above the bottom.
        gasNotice->setPosition(win.width - 0.75f * s.width, 0.5f * s.height);
        addChild(gasNotice, 20);
    }
    brakeNotice = tern::Sprite::create("brakenotice.png");
    if (brakeNotice) {
        const tern::Size s = brakeNotice->getContentSize();
        brakeNotice->setPosition(0.75f * s.width, s.height);
        addChild(brakeNotice, 20);
    }
}

SneakyButton* mainSceneHud::createButton(const char* image, const Vec2& centre)
{
    auto* skin = SneakyButtonSkinnedBase::create();
    tern::Sprite* normal = tern::Sprite::create(image);
    tern::Sprite* activated = tern::Sprite::create(image);
    tern::Sprite* press = tern::Sprite::create(image);
    // A missing image means no button at all, and the matching field stays null, so users of the
    // four button fields must allow for that.
    if (!skin || !normal || !activated || !press) return nullptr;
    press->setScale(0.8f);
    skin->setDefaultSprite(normal);
    skin->setActivatedSprite(activated);
    skin->setPressSprite(press);
    skin->setAnchorPoint(Vec2(0.0f, 0.0f));
    skin->setPosition(centre);
    auto* button = SneakyButton::create();
    // The touch rectangle takes the skin's content size, read once the three sprites have been
    // set.
    const tern::Size size = skin->getContentSize();
    button->initWithRect(tern::Rect(0.0f, 0.0f, size.width, size.height));
    button->setIsHoldable(true);
    button->setIsToggleable(false);
    skin->setButton(button);
    addChild(skin);
    // A plain pointer without a retain: the skin lives as a child of the HUD, and
    // setControlsVisible relies on it staying there.
    buttonSkins.push_back(skin);
    return button;
}

void mainSceneHud::createButtons()
{
    const tern::Size win = windowSize();
    auto sizeOf = [](const char* image) {
        // The probe sprite is never added to a parent; it only serves to measure the image. A
        // missing image gives size 0, and createButton then makes no button from it.
        tern::Sprite* probe = tern::Sprite::create(image);
        return probe ? probe->getContentSize() : tern::Size(0.0f, 0.0f);
    };
    const tern::Size a = sizeOf("accelerate.png"), b = sizeOf("brake.png");
    const tern::Size c = sizeOf("clockwise.png"), d = sizeOf("counterclockwise.png");
    // Accelerate and brake stack in the left corner, the two rotation buttons in the right one.
    // For images 100 high the centres are at 50 and 160, which leaves a gap of 10 between the
    // lower and the upper button.
    accelerateButton = createButton("accelerate.png", Vec2(0.5f * a.width, 0.5f * a.height));
    brakeButton = createButton("brake.png", Vec2(0.5f * b.width, 1.6f * b.height));
    clockwiseButton = createButton("clockwise.png", Vec2(win.width - 0.5f * c.width, 1.6f * c.height));
    counterclockwiseButton = createButton("counterclockwise.png", Vec2(win.width - 0.5f * d.width, 0.5f * d.height));
}

void mainSceneHud::showCoins(int coins)
{
    if (!coinsBoard) return;
    // The first value that no longer fits: five digits give 100000, so 99999 is still shown in
    // place and 100000 needs a new board. The 64-bit type leaves room for ten digits, where a
    // 32-bit int would overflow.
    long long capacity = 1;
    for (int i = 0; i < coinsBoard->getDigitCount(); ++i)
        capacity *= 10;
    if (coins < capacity) {
        coinsBoard->setNumber(coins);
        return;
    }
    // More digits than the board has: a wider board takes its place, so the
    // count keeps updating past 99,999.
    const bool shown = coinsBoard->getDigit(0)->isVisible();
    // The digits are taken out of the scene through the old board, so this has to happen before
    // the board is released.
    for (int i = 0; i < coinsBoard->getDigitCount(); ++i)
        coinsBoard->getDigit(i)->removeFromParentAndCleanup(true);
    coinsBoard->release();
    coinsBoard = numberBoard::create(kDigits, kDigitSize, coins, this, coinsZ, coinsCentre.x, coinsCentre.y);
    tern::safeRetain(coinsBoard);
    // If the controls were hidden, for example under an overlay, the replacement must be hidden
    // too.
    if (coinsBoard && !shown) coinsBoard->setVisible(false);
}

void mainSceneHud::updateStatus(int clockValue, int damage)
{
    const int limit = GameManager::getInstance()->getCrashLimit();
    // Damage beyond the limit counts as the limit, so the number never falls below 0. With limit
    // 5, damage 2 shows 3 and a ratio of 0.6; damage 7 shows 0 and a ratio of 0. The test for
    // limit >= 1 also avoids dividing by zero.
    const int shown = limit - std::min(limit, damage);
    const float ratio = limit >= 1 && damage < limit ? float(limit - damage) / float(limit) : 0.0f;
    if (ratio != healthRatio && healthBar) {
        // Runs only when the ratio has changed. A scaling still under way is stopped first, or two
        // actions would set the bar's scale at once.
        healthBar->stopAllActions();
        healthBar->runAction(tern::ScaleTo::create(0.5f, ratio, 1.0f));
        healthRatio = ratio;
    }
    if (healthBoard) healthBoard->setNumber(shown);
    if (clockBoard) clockBoard->setNumber(clockValue);
    showCoins(GameState::getInstance()->getCoins());
}

void mainSceneHud::updateProgress(float ratio)
{
    // The track is 500 pixels wide around the board's centre: ratio 0 is 250 left, 0.5 the centre
    // and 1 is 250 right. The ratio is not clamped, so a value above 1 goes past the end.
    if (progressBoard && playerMarker)
        playerMarker->setPositionX(progressBoard->getPositionX() - 250.0f + ratio * 500.0f);
}

void mainSceneHud::updateProgressWithGhost(float ratio, float ghostRatio)
{
    updateProgress(ratio);
    // pollGhost is called only when the board, the marker and the level exist. Once shown, the
    // marker is not hidden again here when a later poll fails; it just stops moving.
    if (progressBoard && ghostMarker && gameLayer && gameLayer->pollGhost()) {
        ghostMarker->setVisible(true);
        ghostMarker->setPositionX(progressBoard->getPositionX() - 250.0f + ghostRatio * 500.0f);
    }
}

void mainSceneHud::setControlsVisible(bool visible)
{
    for (tern::Node* node : statusNodes)
        node->setVisible(visible);
    for (numberBoard* board : {levelBoard, coinsBoard, clockBoard})
        if (board) board->setVisible(visible);
    if (pauseButton) pauseButton->setVisible(visible);
    // In watch mode the health display and the steering buttons stay hidden even when the controls
    // are shown. The progress bar, its markers and the notices are not touched by this method.
    const bool health = visible && !watchMode;
    for (tern::Node* node : {static_cast<tern::Node*>(healthPanel), static_cast<tern::Node*>(healthTrack),
                             static_cast<tern::Node*>(healthBar)})
        if (node) node->setVisible(health);
    if (healthBoard) healthBoard->setVisible(health);
    for (tern::Node* skin : buttonSkins)
        skin->setVisible(health);
}

void mainSceneHud::enterWatchMode()
{
    // Set before setControlsVisible, which reads the flag to decide on the health display and the
    // buttons.
    watchMode = true;
    setControlsVisible(true);
    fadeNotices();
    if (playerMarker) playerMarker->setVisible(false);
}

void mainSceneHud::fadeNotices()
{
    // Only a fully opaque notice starts to fade, so calls made after its opacity has begun to drop
    // do not add further fades.
    for (tern::Sprite* notice : {gasNotice, brakeNotice})
        if (notice && notice->getOpacity() == 255) notice->runAction(tern::FadeOut::create(1.0f));
}

void mainSceneHud::hideLoadingLabel()
{
    // The label is hidden but not removed, so the pointer stays usable for repeated calls.
    if (loadingLabel && loadingLabel->isVisible()) loadingLabel->setVisible(false);
}

void mainSceneHud::hideHint() {}

tern::Node* mainSceneHud::createNotice(const char* text, float size, const tern::Color3B& colour, const Vec2& at)
{
    auto* label = tern::Label::createWithTTF(text, kFont, size);
    if (!label) return nullptr;
    label->setColor(colour);
    label->setPosition(at);
    addChild(label, 0);
    return label;
}

void mainSceneHud::showReadyMessage(const char* text)
{
    const tern::Size win = windowSize();
    // The text grows to four times its size while it fades, both over 3 seconds, and is then
    // removed. No pointer to it is kept.
    if (tern::Node* label = createNotice(text, 40.0f, kTextColour, Vec2(0.5f * win.width, 0.5f * win.height)))
        runThenRemove(label,
                      tern::Spawn::create(tern::ScaleBy::create(3.0f, 4.0f), tern::FadeOut::create(3.0f), nullptr));
}

void mainSceneHud::showMessage(const char* text)
{
    const tern::Size win = windowSize();
    // Holds the text for 3 seconds and fades it for another 3, so it is removed after about 6
    // seconds.
    if (tern::Node* label =
            createNotice(text, 28.0f, tern::Color3B::WHITE, Vec2(0.5f * win.width, kNoticeHeight * win.height)))
        runThenRemove(label,
                      tern::Sequence::create(tern::DelayTime::create(3.0f), tern::FadeOut::create(3.0f), nullptr));
}

void mainSceneHud::showTimeOut() { showReadyMessage("Time out!"); }

void mainSceneHud::showCoinPopup(int amount, float x, float y)
{
    char text[32];
    // Zero and negative amounts count as a loss and show their size after a minus sign: -5 gives
    // "-5 COINS". A gain of exactly 1 uses the singular, "+1 COIN".
    if (amount <= 0)
        std::snprintf(text, sizeof text, "-%d COINS", amount < 0 ? -amount : amount);
    else
        std::snprintf(text, sizeof text, amount == 1 ? "+%d COIN" : "+%d COINS", amount);
    const tern::Color3B colour =
        amount <= 0 ? kTextColour : (amount == 5 ? tern::Color3B(255, 255, 0) : tern::Color3B(255, 226, 4));
    if (tern::Node* label = createNotice(text, 40.0f, colour, Vec2(x, y)))
        runThenRemove(label,
                      tern::Spawn::create(tern::ScaleBy::create(2.0f, 2.0f), tern::FadeOut::create(2.0f), nullptr));
}

void mainSceneHud::createTerrainProfile()
{
    // The points come from the level, so gameLayer must be set before this is called; otherwise
    // nothing is created.
    if (!gameLayer) return;
    terrainProfile = tern::DrawNode::create(2.0f);
    terrainProfile->setPosition(0.0f, 0.0f);
    const int count = gameLayer->getMiniProfileCount();
    // A line needs at least two points; with fewer, the node is added empty. The false argument
    // leaves the line open instead of joining the last point to the first.
    if (count >= 2) terrainProfile->drawPoly(gameLayer->getMiniProfile(), (unsigned)count, false, tern::Color4F::WHITE);
    addChild(terrainProfile, 7);
}

void mainSceneHud::followWidth(float from, float to)
{
    // Where each marker stands on the bar, before the bar moves.
    auto onBar = [this](tern::Node* marker) {
        return marker && progressBoard ? marker->getPositionX() - progressBoard->getPositionX() : 0.0f;
    };
    // The offsets are taken first because they are lost once the bar has moved. A marker 100 left
    // of the bar's centre is put back 100 left of the new centre, so its progress reads the same.
    const float player = onBar(playerMarker), ghost = onBar(ghostMarker);
    screens::followWidth(this, from, to);
    if (progressBoard) {
        if (playerMarker) playerMarker->setPositionX(progressBoard->getPositionX() + player);
        if (ghostMarker) ghostMarker->setPositionX(progressBoard->getPositionX() + ghost);
    }
    // The profile is drawn around the centre from the origin.
    if (terrainProfile) terrainProfile->setPositionX(terrainProfile->getPositionX() + 0.5f * (to - from));
    // The boards remember their centres (a growing coin count is built there).
    for (numberBoard* board : {levelBoard, coinsBoard, clockBoard, healthBoard})
        if (board) board->x += screens::widthShare(board->x, from) * (to - from);
    // Moves by the same rule as the boards, so a wider board built later by showCoins appears
    // where the old one stood.
    coinsCentre.x += screens::widthShare(coinsCentre.x, from) * (to - from);
}

void mainSceneHud::pauseLevel(bool pause)
{
    if (!gameLayer) return;
    if (pause)
        gameLayer->pause();
    else
        gameLayer->resume();
}

void mainSceneHud::addOverlay(tern::Node* overlay)
{
    // The z order of 100 puts overlays above the panels and notices. A factory may return null,
    // and then nothing is added.
    if (overlay) addChild(overlay, 100);
}

void mainSceneHud::onPause()
{
    GameManager* game = GameManager::getInstance();
    // Pausing twice would open a second overlay and lose the pointer to the first, and after the
    // end of a run there is nothing left to pause.
    if (game->paused || (gameLayer && gameLayer->isRunOver())) return;
    pauseLevel(true);
    setControlsVisible(false);
    if (overlayFactories().pauseLayer) {
        pauseLayer = overlayFactories().pauseLayer(1, gameLayer);
        addOverlay(pauseLayer);
    }
    game->paused = true;
}

void mainSceneHud::onResume()
{
    pauseLevel(false);
    setControlsVisible(true);
    // Closes both the pause screen and the panel that onRevived opens, since both are kept in
    // pauseLayer. The pointer is cleared afterwards so that a later call does not use a removed
    // node.
    if (pauseLayer) pauseLayer->removeFromParentAndCleanup(true);
    GameManager::getInstance()->paused = false;
    pauseLayer = nullptr;
}

void mainSceneHud::showReviveLayer()
{
    pauseLevel(true);
    setControlsVisible(false);
    // With the flag set, onPause returns at once and cannot put a pause screen over the revive
    // overlay. The overlay itself is not stored in pauseLayer, so onResume does not remove it.
    GameManager::getInstance()->paused = true;
    if (overlayFactories().reviveLayer) addOverlay(overlayFactories().reviveLayer(gameLayer));
}

void mainSceneHud::onRevived()
{
    // The level is revived before the mode 0 panel opens. The paused flag stays set and the
    // controls stay hidden until onResume closes that panel.
    if (gameLayer) gameLayer->revive();
    if (overlayFactories().pauseLayer) {
        pauseLayer = overlayFactories().pauseLayer(0, gameLayer);
        addOverlay(pauseLayer);
    }
    GameManager::getInstance()->paused = true;
}

void mainSceneHud::onReviveDeclined()
{
    setControlsVisible(false);
    // The level runs on beneath the result overlay, with the controls still hidden. The false
    // tells the overlay factory not to use the ad notice, unlike the true passed by
    // onLevelFinished.
    pauseLevel(false);
    GameManager::getInstance()->paused = false;
    if (overlayFactories().passLevelLayer) addOverlay(overlayFactories().passLevelLayer(false, gameLayer));
}

void mainSceneHud::onLevelFinished()
{
    // The run is counted before the scheduled reward is read.
    GameState::getInstance()->addRun();
    const int reward = GameManager::getInstance()->getScheduledReward();
    setControlsVisible(false);
    adCall(AdCode::CHECK_REWARD_VIDEO);
    // Whether a video is available is asked only when a reward of at least 1 is due, and after the
    // check call above. The reward overlay and the result overlay exclude each other: a reward of
    // 0 or no available video leads to the result.
    if (reward >= 1 && adCall(AdCode::HAS_REWARD_VIDEO) == 1) {
        if (overlayFactories().rewardLayer) addOverlay(overlayFactories().rewardLayer(gameLayer));
    } else if (overlayFactories().passLevelLayer) {
        addOverlay(overlayFactories().passLevelLayer(true, gameLayer));
    }
}
