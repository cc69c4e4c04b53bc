/*
 * Runs the main menu: buttons, drifting clouds and a truck that drives to and fro in a Box2D
 * world. createScene() makes the layer in two stages, create() and then initWithGround(), which
 * builds the world before the truck and lets the physics settle before the first frame. After that
 * update() scrolls the backdrop, advances the world in fixed steps and copies body positions to
 * the nodes. The exit dialog and the account layer are states held in exitYesItem and
 * accountLayer, which the back key consults. Garage, about and account screens are reached through
 * the function table links().
 */
#include "screens/mainMenuLayer.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "gameplay/BodyNode.h"
#include "gameplay/GLESDebugDraw.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "platform/Platform.h"
#include "screens/LoadAhead.h"
#include "screens/ScreenSupport.h"
#include "screens/ZoomButton.h"
#include "screens/chapterLayer.h"
#include "tern/2d/ParallaxNode.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/actions/ActionEase.h"
#include "tern/actions/MoveBy.h"
#include "tern/base/Director.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Touch.h"
#include "tern/menus/Menu.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

// Frame time not yet spent on physics steps, in seconds. It is a global that this layer does not
// reset, so a remainder carries over to the next menu.
double menuStepAccumulator = 0.0;

namespace {

constexpr float kPixelsPerMetre = 64.0f;
// Box2D angles are radians counted counterclockwise, node rotations are degrees counted clockwise;
// the minus sign turns the direction. A quarter turn of 1.5708 becomes -90.
constexpr float kDegreesPerRadian = -57.29578f;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kHalfPi = 1.5707963267948966f;
constexpr int kClouds = 6;

} // namespace

// Corner points of the ground line from left to right, before the scaling in createWorld(). The
// first and last points stand above their neighbours at the same x and so form a wall at either
// end.
const float mainMenuLayer::kGroundTable[kGroundPoints][2] = {
    {-12.65625f, 3.125f},      {-12.65625f, -0.3796875f}, {-6.28125f, -0.3796875f},  {-5.253125f, -0.3640625f},
    {-4.125f, -0.309375f},     {-2.79375f, -0.2609375f},  {-1.1734375f, -0.209375f}, {0.1796875f, -0.1875f},
    {1.6375f, -0.1390625f},    {2.6515625f, -0.1109375f}, {3.25625f, -0.125f},       {4.7765625f, -0.1359375f},
    {6.2921875f, -0.1953125f}, {12.65625f, -0.1953125f},  {12.65625f, 3.125f},
};

mainMenuGround* mainMenuGround::create()
{
    auto* ground = new mainMenuGround();
    if (!ground->init()) {
        delete ground;
        return nullptr;
    }
    ground->autorelease();
    return ground;
}

// One table shared by all instances, created on first use. A hook may be empty, so the handlers
// here test it before calling.
mainMenuLayer::Links& mainMenuLayer::links()
{
    static Links table;
    return table;
}

// Seeds the random numbers before the layer is built, because the clouds draw from them. The
// ground lies at 2 under the layer at 5, so the backdrop is behind the truck and the menus.
tern::Scene* mainMenuLayer::createScene()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    tern::Scene* scene = tern::Scene::create();
    mainMenuGround* ground = mainMenuGround::create();
    mainMenuLayer* layer = mainMenuLayer::create();
    if (!scene || !ground || !layer) return nullptr;
    scene->addChild(ground, 2);
    if (!layer->initWithGround(ground)) return nullptr;
    scene->addChild(layer, 5);
    return scene;
}

// Runs just the base class init. The layer has no world, truck or menus until initWithGround() has
// succeeded, and update() is not scheduled before that.
mainMenuLayer* mainMenuLayer::create()
{
    auto* layer = new mainMenuLayer();
    if (!layer->tern::Layer::init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

mainMenuLayer::~mainMenuLayer()
{
    screens::stopListening(touchListener);
    screens::stopListening(keyListener);
    // The world holds a plain pointer to the debug drawer, so it is detached before the world
    // goes. The drawer itself is a member and is destroyed after this body.
    if (world) world->SetDebugDraw(nullptr);
    delete world;
    world = nullptr;
}

// The order matters: the backdrop needs ground, the truck needs the world, and the second tree is
// placed by the width of singleItem, which createPlayMenu() makes. The tree frames need the atlas
// loaded at the top.
bool mainMenuLayer::initWithGround(mainMenuGround* groundLayer)
{
    GameManager* game = GameManager::getInstance();
    game->playMusic(true);
    game->refreshMyRecords();
    tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("treesign.plist");
    ground = groundLayer;

    createBackground();
    createWorld();

    const tern::Size win = screens::winSize();
    titleSprite = tern::Sprite::create(screens::localized("main_title.png"));
    if (titleSprite) {
        titleSprite->setPosition(screens::at(0.5f, 0.68f));
        addChild(titleSprite, 60);
    }

    createTruck();
    createPlayMenu();

    // At 60 the strip covers the lower part of the truck and its wheels at 50 and of the second
    // tree at 51.
    if (auto* strip = tern::Sprite::create("mainmenu_ground1.png")) {
        strip->setAnchorPoint(tern::Vec2(0.5f, 0.0f));
        strip->setPosition(screens::at(0.5f, 0.0f));
        screens::coverWidth(strip, win.width);
        addChild(strip, 60);
        groundStrip = strip;
    }
    const float singleWidth = singleItem ? singleItem->getContentSize().width : 0.0f;
    if (auto* tree = tern::Sprite::createWithSpriteFrameName("tree1.png")) {
        tree->setPosition(0.5f * win.width, 0.45f * tree->getContentSize().height);
        addChild(tree, 0);
    }
    if (auto* tree = tern::Sprite::createWithSpriteFrameName("tree2.png")) {
        tree->setAnchorPoint(tern::Vec2(0.5f, 0.0f));
        tree->setScale(2.0f);
        tree->setPosition(0.99f * win.width - singleWidth, 0.0f);
        addChild(tree, 51);
    }

    createSoundToggle();
    createSideMenu();
    createClouds();
    // Once a second is enough, since a cloud is moved back when it is already out of sight.
    schedule(static_cast<tern::ScheduleSelector>(&mainMenuLayer::recycleClouds), 1.0f);
    scheduleUpdate();

    touchListener = screens::listenToTouches(this, 10);
    keyListener = screens::listenToKeys(this, 10);

    // Five seconds of settling, so the truck is first seen resting on the ground.
    for (int i = 0; i < 300; ++i)
        stepWorld();

    adCall(AdCode::SHOW_BANNER);
    return true;
}

void mainMenuLayer::onEnterTransitionDidFinish()
{
    tern::Layer::onEnterTransitionDidFinish();
    // Single play and challenges open the chapters, which lead to the level selection.
    std::vector<std::string> pictures = screens::chapterPictures();
    for (std::string& picture : screens::levelSelectionPictures())
        pictures.push_back(std::move(picture));
    screens::loadAhead(pictures);
}

// The sky and the ground strip must reach both edges, so they are fitted again to the new width
// after the general adjustment.
void mainMenuLayer::followWidth(float from, float to)
{
    screens::followWidth(this, from, to);
    screens::coverWidth(skyPicture, to);
    screens::coverWidth(groundStrip, to);
}

// The parallax node hangs on ground, not on this layer, so moving ground in update() scrolls it.
// With 5 units a frame the ratios 0.04 and 0.08 give 0.2 and 0.4 units; the sky's ratio 0 keeps it
// still.
void mainMenuLayer::createBackground()
{
    tern::ParallaxNode* parallax = tern::ParallaxNode::create();
    ground->addChild(parallax, 0);
    if (auto* sky = tern::Sprite::create("background_game.png")) {
        sky->setAnchorPoint(tern::Vec2::ZERO);
        screens::coverWidth(sky, screens::winSize().width);
        parallax->addChild(sky, 1, tern::Vec2(0.0f, 0.0f), tern::Vec2::ZERO);
        skyPicture = sky;
    }
    auto strip = [&](const char* file, int z, float ratio) -> tern::Sprite* {
        tern::Sprite* sprite = tern::Sprite::create(file);
        if (!sprite) return nullptr;
        sprite->setAnchorPoint(tern::Vec2::ZERO);
        // Horizontal repeat is what lets the texture rectangle below be wider than the picture.
        // Vertically the edge is clamped, so the top row does not bleed into the bottom.
        tern::Texture2D::TexParams params{GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE};
        sprite->getTexture()->setTexParameters(params);
        const tern::Size size = sprite->getContentSize();
        // The picture repeats 512 times to the right.
        sprite->setTextureRect(tern::Rect(0.0f, 0.0f, 512.0f * size.width, size.height));
        parallax->addChild(sprite, z, tern::Vec2(ratio, 0.0f), tern::Vec2::ZERO);
        return sprite;
    };
    foreground0 = strip("foreground_game_0.png", 2, 0.04f);
    foreground1 = strip("foreground_game_1.png", 3, 0.08f);
}

void mainMenuLayer::createWorld()
{
    world = new b2World(b2Vec2(0.0f, -10.0f));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);

    // A default body definition gives a static body at the origin, so the points below are world
    // coordinates in metres.
    b2BodyDef def;
    groundBody = world->CreateBody(&def);
    // Doubles the table and shifts it: x from -12.65625 to 12.65625 becomes -12.65625 to 37.96875
    // metres, or -810 to 2430 pixels. The ground thus reaches past x = 0 on the left, where the
    // truck starts.
    b2Vec2 points[kGroundPoints];
    for (int i = 0; i < kGroundPoints; ++i)
        points[i].Set(2.0f * kGroundTable[i][0] + 12.65625f, 2.0f * kGroundTable[i][1] + 0.96875f);
    // Joins neighbouring points, hence the start at 1: n points give n - 1 edges, and the line
    // stays open at the top. CreateFixture copies the shape, so the local edge may go out of
    // scope.
    for (int k = 1; k < kGroundPoints; ++k) {
        b2EdgeShape edge;
        edge.SetTwoSided(points[k - 1], points[k]);
        edge.m_radius = 0.01f;
        b2FixtureDef fixture;
        fixture.shape = &edge;
        fixture.density = 0.0f;
        groundBody->CreateFixture(&fixture);
    }

    // The drawer exists only if debug mode was on when the world was built; draw() therefore tests
    // the pointer as well as the mode.
    if (GameManager::getInstance()->debugMode) {
        debugDraw = std::make_unique<GLESDebugDraw>(kPixelsPerMetre);
        debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit);
        world->SetDebugDraw(debugDraw.get());
    }
}

// The truck starts hidden a quarter of the width left of the screen. Its wheels are added to the
// layer beside it, not under it, because update() sets body positions in layer coordinates.
// Without a truck the menu still works: stepWorld() and update() test for it.
void mainMenuLayer::createTruck()
{
    const tern::Size win = screens::winSize();
    truck = Truck::create(world, -0.25f * win.width, 0.3f * win.height + 160.0f);
    if (!truck) return;
    for (tern::Sprite* part : {static_cast<tern::Sprite*>(truck), static_cast<tern::Sprite*>(truck->rearWheel),
                               static_cast<tern::Sprite*>(truck->frontWheel)}) {
        if (!part) continue;
        part->setVisible(false);
        addChild(part, 50);
    }
    // Negative speed turns the wheels clockwise and drives to the right, into view; update() uses
    // the same sign after a turn at the left end.
    truck->setMotorSpeed(-kHalfPi);
}

void mainMenuLayer::createPlayMenu()
{
    const int large = GameManager::getInstance()->getLargeFontSize();
    // The inner lambda outlives this function, so it copies the handler pointer; the outer one may
    // capture by reference because it is used only here.
    auto button = [&](const char* file, void (mainMenuLayer::*handler)(tern::Ref*)) {
        return ZoomButton::createWithLabel(
            screens::localized(file), "", large,
            screens::keepingAlive(this, [this, handler](tern::Ref* sender) { (this->*handler)(sender); }));
    };
    challengeItem = button("main_challenge.png", &mainMenuLayer::onChallenge);
    singleItem = button("main_single.png", &mainMenuLayer::onSingle);
    moreGamesItem = button("main_moregames.png", &mainMenuLayer::onMoreGames);
    shopItem = button("main_shop.png", &mainMenuLayer::onShop);

    const int channel = GameManager::getInstance()->getChannel();
    const bool withMoreGames = !(channel == 7 || channel == 10 || channel == 11 || channel == 12);
    // The argument list ends at the first nullptr, so a left out moreGamesItem simply ends it
    // early. It has to stay last: a button placed after it would be lost on those channels.
    playMenu =
        tern::Menu::create(singleItem, challengeItem, shopItem, withMoreGames ? moreGamesItem : nullptr, nullptr);
    const tern::Size single = singleItem->getContentSize();
    playMenu->alignItemsVerticallyWithPadding(0.2f * single.height);
    playMenu->setPosition(0.99f * screens::winSize().width - single.width, 0.25f * screens::winSize().height);
    addChild(playMenu, 90);
}

// Index 0 is the on picture and index 1 the off picture, and onSoundToggle() relies on that order.
// The two buttons have empty callbacks because the toggle around them reports the tap.
void mainMenuLayer::createSoundToggle()
{
    auto* on = ZoomButton::create("effectOnNormal.png", "", [](tern::Ref*) {});
    auto* off = ZoomButton::create("effectOffNormal.png", "", [](tern::Ref*) {});
    soundToggle = tern::MenuItemToggle::createWithCallback(
        screens::keepingAlive(this, [this](tern::Ref* sender) { onSoundToggle(sender); }), on, off, nullptr);
    // The first state comes from the music volume in force, where exactly 0 means off.
    soundToggle->setSelectedIndex(GameSound::getBackgroundMusicVolume() == 0.0f ? 1 : 0);
    soundMenu =
        screens::menuWith(soundToggle, tern::Vec2(on->getContentSize().width, 0.45f * screens::winSize().height));
    addChild(soundMenu, 60);
}

void mainMenuLayer::createSideMenu()
{
    auto button = [&](const char* file, void (mainMenuLayer::*handler)(tern::Ref*)) {
        return ZoomButton::createWithLabel(
            file, "", GameManager::getInstance()->getLargeFontSize(),
            screens::keepingAlive(this, [this, handler](tern::Ref* sender) { (this->*handler)(sender); }));
    };
    sideButtons[0] = button("accountSetNormal.png", &mainMenuLayer::onAccount);
    sideButtons[1] = button("facebookNormal.png", &mainMenuLayer::onFacebook);
    sideButtons[2] = button("twitterNormal.png", &mainMenuLayer::onTwitter);
    sideButtons[3] = button("aboutus.png", &mainMenuLayer::onAbout);

    const int channel = GameManager::getInstance()->getChannel();
    if (channel == 10 || channel == 11 || channel == 12)
        sideMenu = tern::Menu::create(sideButtons[3], nullptr);
    else
        sideMenu = tern::Menu::create(sideButtons[0], sideButtons[1], sideButtons[2], sideButtons[3], nullptr);
    // The second button sets spacing and position even on the channels whose menu shows just the
    // fourth, so it is created in both cases.
    const tern::Size facebook = sideButtons[1]->getContentSize();
    sideMenu->alignItemsVerticallyWithPadding(0.25f * facebook.width);
    sideMenu->setPosition(facebook.width, 0.45f * screens::winSize().height + 3.125f * facebook.height);
    addChild(sideMenu, 60);
}

// The scale runs from 0.5 to 1.4. The opacity runs from 80 to 80 + 16 * 11 = 256, which would wrap
// to 0 in a uint8_t and hide the cloud, hence the cap at 255.
void mainMenuLayer::styleCloud(tern::Sprite* cloud)
{
    cloud->setScale(static_cast<float>(std::rand() % 10 + 5) / 10.0f);
    const int opacity = 80 + 16 * (std::rand() % 12);
    cloud->setOpacity(static_cast<uint8_t>(opacity > 255 ? 255 : opacity));
}

// Takes 10, 20, 30 or 40 seconds whatever the distance, so a cloud that starts further right moves
// more slowly. The target lies one full cloud width past the edge, beyond the limit in
// recycleClouds() even at scale 1.4, where that limit is 0.7 of the width.
void mainMenuLayer::driftCloud(tern::Sprite* cloud)
{
    const float seconds = 10.0f * static_cast<float>(std::rand() % 4 + 1);
    const float width = cloud->getContentSize().width;
    cloud->runAction(
        tern::MoveTo::create(seconds, tern::Vec2(screens::winSize().width + width, cloud->getPositionY())));
}

void mainMenuLayer::createClouds()
{
    const tern::Size win = screens::winSize();
    for (int i = 0; i < kClouds; ++i) {
        const std::string file = "cloud" + std::to_string(std::rand() % 6 + 1) + ".png";
        const float x = 0.1f * win.width * static_cast<float>(std::rand() % 10);
        const float y = win.height * (0.6f + 0.05f * static_cast<float>(std::rand() % 3));
        tern::Sprite* cloud = tern::Sprite::create(file);
        if (!cloud) {
            // Stands in for two draws in styleCloud() and one in driftCloud(), so a missing
            // picture does not change the look of the clouds after it.
            std::rand(), std::rand(), std::rand(); // keep the draws in step
            continue;
        }
        cloud->setPosition(x, y);
        styleCloud(cloud);
        driftCloud(cloud);
        addChild(cloud, 50);
        clouds.push_back(cloud);
    }
}

void mainMenuLayer::recycleClouds(float)
{
    const float winWidth = screens::winSize().width;
    for (tern::Sprite* cloud : clouds) {
        const float width = cloud->getContentSize().width;
        // Waits until the scaled cloud has fully left. With a screen of 1000, a cloud 200 wide and
        // scale 1.4 the limit is 1140, while its drift runs on to 1200.
        if (cloud->getPositionX() <= winWidth + 0.5f * width * cloud->getScale()) continue;
        // The old drift must stop before the cloud is put back on the left, or it would go on
        // setting the position alongside the new one.
        cloud->stopAllActions();
        styleCloud(cloud);
        cloud->setPosition(-0.5f * width, cloud->getPositionY());
        driftCloud(cloud);
    }
}

// The springs are updated before the step so that the step works with their new values. 3 and 2
// are Box2D's velocity and position iterations.
void mainMenuLayer::stepWorld()
{
    if (truck) truck->updateSprings();
    world->Step(kStep, 3, 2);
}

// exitYesItem is null until the first back key press has created the dialog; after that its
// visibility is the dialog's state.
bool mainMenuLayer::exitDialogShowing() const { return exitYesItem && exitYesItem->isVisible(); }

void mainMenuLayer::update(float dt)
{
    // Moves by a fixed amount per frame, independent of dt, and comes before the dialog test, so
    // the backdrop keeps scrolling while the physics pause.
    ground->setPosition(ground->getPosition() + tern::Vec2(-5.0f, 0.0f));
    if (exitDialogShowing()) return;

    // Fixed steps; a long frame costs at most one.
    menuStepAccumulator += dt;
    // A sum of 0.04 gives two steps and leaves about 0.007 for the next frame. A sum of 0.2 is
    // over 1/12 and is replaced by one step's worth, so the lost time is dropped instead of caught
    // up.
    if (menuStepAccumulator > 1.0 / 12.0) menuStepAccumulator = 1.0 / 60.0;
    while (menuStepAccumulator >= 1.0 / 60.0) {
        menuStepAccumulator -= 1.0 / 60.0;
        stepWorld();
    }

    // Copies the physics to the screen, metres times 64. A body without a node is passed over, and
    // so is a node with a running action, which would otherwise be pulled between the two.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        tern::Node* node = bodyNode(body);
        if (!node || node->getNumberOfRunningActions() > 0) continue;
        const b2Vec2 at = body->GetPosition();
        node->setPosition(at.x * kPixelsPerMetre, at.y * kPixelsPerMetre);
        node->setRotation(body->GetAngle() * kDegreesPerRadian);
    }

    if (!truck) return;
    const double x = truck->getPositionX();
    const double width = screens::winSize().width;
    // The truck turns 0.3 of the width outside the screen: at -300 and 1300 for a width of 1000.
    // The settings are repeated each frame until it is back inside the limits, which changes
    // nothing further.
    if (x < -0.3 * width) {
        truck->setFlippedX(false);
        truck->setSmokeDirection(false);
        truck->setMotorSpeed(-kHalfPi);
    }
    if (x > 1.3 * width) {
        truck->setFlippedX(true);
        truck->setSmokeDirection(true);
        truck->setMotorSpeed(kHalfPi);
    }
    // Shown only after the loop above has placed the nodes, so the truck does not flash up at an
    // unset position.
    if (!truck->isVisible()) {
        truck->setVisible(true);
        if (truck->rearWheel) truck->rearWheel->setVisible(true);
        if (truck->frontWheel) truck->frontWheel->setVisible(true);
    }
}

void mainMenuLayer::draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags)
{
    tern::Layer::draw(renderer, transform, flags);
    if (!GameManager::getInstance()->debugMode || !debugDraw) return;
    tern::GL::enableVertexAttribs(tern::GL::VERTEX_ATTRIB_FLAG_POSITION);
    // The drawing happens later, when the renderer runs its queue, so the transform is kept in a
    // member for drawDebug(). The command is a member too, because the renderer is given its
    // address.
    debugModelView = transform;
    debugDrawCommand.init(100.0f);
    debugDrawCommand.func = [this] { drawDebug(); };
    renderer->addCommand(&debugDrawCommand);
}

void mainMenuLayer::drawDebug()
{
    if (!GameManager::getInstance()->debugMode || !world) return;
    auto* director = tern::Director::getInstance();
    // The world is drawn with the matrix saved in draw(); push and pop leave the director's own
    // matrix as it was for what follows.
    director->pushMatrix(tern::Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(tern::Director::MatrixStackType::MODELVIEW, debugModelView);
    world->DebugDraw();
    director->popMatrix(tern::Director::MatrixStackType::MODELVIEW);
}

// Accepts each touch, so that onTouchEnded() hears of it and can close the account layer.
bool mainMenuLayer::onTouchBegan(tern::Touch*, tern::Event*) { return true; }

void mainMenuLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void mainMenuLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    if (!accountLayer) return;
    const tern::Vec2 at = convertToNodeSpace(touch->getLocation());
    auto& hooks = links();
    // A tap outside the board closes the account layer. The point is in this layer's coordinates,
    // so the hook must return its rectangle in the same space.
    if (hooks.accountBoard && !hooks.accountBoard(accountLayer).containsPoint(at) && hooks.closeAccount)
        hooks.closeAccount(accountLayer);
}

void mainMenuLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void mainMenuLayer::onKeyReleased(tern::EventKeyboard::KeyCode code, tern::Event*)
{
    if (screens::isBackKey(code)) onBackKey();
}

// The platform gets the key first, then an open account layer, then the exit dialog. The first
// press that gets through creates the dialog hidden, the second shows it and slides the menu out,
// the third hides it and slides the menu back.
void mainMenuLayer::onBackKey()
{
    if (platformCall(PlatformCode::BACK_KEY_OVERRIDE, 0, 0) != 0) return;
    if (accountLayer) {
        if (links().closeAccount) links().closeAccount(accountLayer);
        return;
    }
    if (exitYesItem) {
        const bool showing = exitDialogShowing();
        exitYesItem->setVisible(!showing);
        exitNoItem->setVisible(!showing);
        if (exitNotice) exitNotice->setVisible(!showing);
        // showing is the state before this press: true means the dialog has just been hidden, so
        // the menu comes in again.
        slideMenu(showing);
        return;
    }
    // The first press: the interstitial notice; the dialog waits for the next press.
    GameManager::getInstance()->showAdTime(this);
    createExitDialog();
    exitYesItem->setVisible(false);
    exitNoItem->setVisible(false);
    if (exitNotice) exitNotice->setVisible(false);
}

// onBackKey() calls this while exitYesItem is null, so the dialog is built once per layer and
// afterwards just shown or hidden.
void mainMenuLayer::createExitDialog()
{
    exitNotice = tern::Sprite::create(screens::localized("exitnotice.png"));
    if (exitNotice) {
        exitNotice->setPosition(screens::at(0.5f, 0.75f));
        addChild(exitNotice, screens::kOverlayZ);
    }
    const int large = GameManager::getInstance()->getLargeFontSize();
    exitYesItem =
        ZoomButton::createWithLabel(screens::localized("exit_yes.png"), "", large,
                                    screens::keepingAlive(this, [this](tern::Ref* sender) { onExitYes(sender); }));
    exitNoItem =
        ZoomButton::createWithLabel(screens::localized("exit_no.png"), "", large,
                                    screens::keepingAlive(this, [this](tern::Ref* sender) { onExitNo(sender); }));
    tern::Menu* menu = tern::Menu::create(exitYesItem, exitNoItem, nullptr);
    menu->alignItemsHorizontallyWithPadding(64.0f);
    menu->setPosition(screens::at(0.5f, 0.55f));
    addChild(menu, screens::kOverlayZ);
}

// The heights for in repeat those set at creation, 0.25 for the menu and 0.68 for the title, and
// must change with them. At a height of 1000 the menu goes from 250 to -300 and the title from 680
// to 1300.
void mainMenuLayer::slideMenu(bool in)
{
    const float height = screens::winSize().height;
    auto slide = [](tern::Node* node, float y) {
        if (!node) return;
        // A slide still under way is dropped, so a quick second press turns the node round from
        // where it is.
        node->stopAllActions();
        node->runAction(tern::EaseIn::create(tern::MoveTo::create(0.5f, tern::Vec2(node->getPositionX(), y)), 0.5f));
    };
    slide(playMenu, (in ? 0.25f : -0.3f) * height);
    slide(titleSprite, (in ? 0.68f : 1.3f) * height);
}

// With true the account layer counts as gone: clearing the pointer lets onAccount() open it again
// and gives the back key back to the exit dialog. With false the menus are just disabled.
void mainMenuLayer::onAccountClosed(bool enable)
{
    playMenu->setEnabled(enable);
    sideMenu->setEnabled(enable);
    soundMenu->setEnabled(enable);
    if (enable) accountLayer = nullptr;
}

void mainMenuLayer::onChallenge(tern::Ref*)
{
    // Set before the chapter scene is created; onSingle() sets it back to 0, as the value outlives
    // this menu.
    GameManager::getInstance()->challengeMode = 1;
    screens::playClick();
    screens::goToScene(chapterLayer::createScene());
}

void mainMenuLayer::onSingle(tern::Ref*)
{
    GameManager::getInstance()->challengeMode = 0;
    screens::playClick();
    screens::goToScene(chapterLayer::createScene());
}

void mainMenuLayer::onMoreGames(tern::Ref*)
{
    screens::playClick();
    GameManager::getInstance()->openMoreGames();
}

void mainMenuLayer::onShop(tern::Ref*)
{
    screens::playClick();
    if (links().garageScene) screens::goToScene(links().garageScene());
}

void mainMenuLayer::onAccount(tern::Ref*)
{
    // A second tap while the layer is open does nothing, and neither does a tap without the hook.
    if (accountLayer || !links().openAccount) return;
    playMenu->setEnabled(false);
    sideMenu->setEnabled(false);
    soundMenu->setEnabled(false);
    accountLayer = links().openAccount(this);
    // If the hook returns no layer, the menus disabled above are enabled again; otherwise they
    // would stay dead.
    if (!accountLayer) {
        onAccountClosed(true);
        return;
    }
    addChild(accountLayer, screens::kOverlayZ);
}

void mainMenuLayer::onFacebook(tern::Ref*) { screens::openWebPage(screens::kFacebookPage); }

void mainMenuLayer::onTwitter(tern::Ref*) { screens::openWebPage(screens::kTwitterPage); }

void mainMenuLayer::onAbout(tern::Ref*)
{
    screens::playClick();
    if (links().aboutScene) screens::goToScene(links().aboutScene());
}

void mainMenuLayer::onSoundToggle(tern::Ref* sender)
{
    auto* toggle = static_cast<tern::MenuItemToggle*>(sender);
    const bool on = toggle->getSelectedIndex() == 0;
    GameSound::setEffectsVolume(on ? 1.0f : 0.0f);
    GameSound::setBackgroundMusicVolume(on ? 1.0f : 0.0f);
    // Stores the choice as 1 or 0 beside the volumes; the toggle of the next menu takes its state
    // from the volume, not from this entry.
    GameState::getInstance()->misc[GameState::kSoundSetting] = on ? 1 : 0;
}

void mainMenuLayer::onExitYes(tern::Ref*) { tern::Director::getInstance()->end(); }

// Does what a back key press does on a visible dialog. Hiding exitYesItem also makes
// exitDialogShowing() false, so update() steps the truck again.
void mainMenuLayer::onExitNo(tern::Ref*)
{
    exitYesItem->setVisible(false);
    exitNoItem->setVisible(false);
    if (exitNotice) exitNotice->setVisible(false);
    slideMenu(true);
}
