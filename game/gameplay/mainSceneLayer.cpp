// The level layer's set-up, frame update, camera, clock, end of a run and
// revive. Terrain, contacts, input and the replay live in their own files.
#include "gameplay/mainSceneLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameplay/BodyNode.h"
#include "gameplay/Box2DSprite.h"
#include "gameplay/ContactListener.h"
#include "gameplay/DesktopControlsBinding.h"
#include "gameplay/FilledPolygon.h"
#include "gameplay/GLESDebugDraw.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "gameplay/TruckInfo.h"
#include "gameplay/mainSceneGround.h"
#include "gameplay/mainSceneHud.h"
#include "platform/Platform.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerAcceleration.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Log.h"
#include "tern/platform/Device.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

using tern::Vec2;

namespace {

constexpr float kPixelsPerMetre = 64.0f;
// Box2D angles are radians, counter-clockwise positive; node rotations are degrees, clockwise
// positive, hence the minus sign: a body angle of 1 rad becomes a rotation of about -57.3.
constexpr float kDegreesPerRadian = -57.29578f;
constexpr float kMaxMotorSpeed = 31.415926f;
constexpr int kTimeOutValue = 1500;

tern::Size windowSize() { return tern::Director::getInstance()->getWinSize(); }

// The sprite is retained because it is never put in the node tree, which would otherwise keep it
// alive; the destructor gives the reference back. Null when the sprite cannot be created.
tern::Sprite* keptSprite(const char* file, const tern::Texture2D::TexParams& params)
{
    tern::Sprite* sprite = tern::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->getTexture()->setTexParameters(params);
    sprite->retain();
    return sprite;
}

} // namespace

// 60 frames are one real second and give 9, shown as 0.9 s. The cast truncates, so 61 frames
// (9.15) still give 9.
int mainSceneLayer::timeValueOf(int frames) { return int(float(frames) * (1.0f / 60.0f) * 9.0f); }

// The order matters: the layer's set-up needs the ground, and the HUD comes after it because
// createTerrainProfile needs a layer whose terrain is built. So layer->hud is still null during
// initWithGround, and it stays null if the HUD cannot be created, which is why the run code tests
// it before use.
tern::Scene* mainSceneLayer::createScene()
{
    const int level = GameManager::getInstance()->level;
    const LevelFactory& factory = getLevelFactory();
    if (level < 1 || level > 70 || !factory) return nullptr;
    mainSceneLayer* layer = factory(level);
    if (!layer) return nullptr;
    tern::Scene* scene = tern::Scene::create();
    mainSceneGround* ground = mainSceneGround::create();
    scene->addChild(ground, 2);
    if (!layer->initWithGround(ground)) return nullptr;
    layer->setAnchorPoint(Vec2(0.0f, 0.0f));
    scene->addChild(layer, 5);
    ground->levelLayer = layer;
    mainSceneHud* hud = mainSceneHud::create();
    if (hud) {
        hud->gameLayer = layer;
        scene->addChild(hud, 6);
        layer->hud = hud;
        hud->createTerrainProfile();
    }
    // The keyboard and game controllers in place of fingers and tilt on a desktop.
    scene->addChild(DesktopControlsBinding::create(layer));
    return scene;
}

// Builds the run in dependency order: world, level points, scaling, end points, then whatever
// reads the finished points. The listeners and schedules come last, so no callback meets a
// half-built level.
bool mainSceneLayer::initWithGround(mainSceneGround* ground)
{
    if (!tern::Layer::init()) return false;
    GameManager* game = GameManager::getInstance();
    resetSounds();
    // A flag left over from an earlier scene would make the first draw open the pause screen.
    game->fromBackground = false;
    tern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("treesign.plist");

    runRecorder = new TruckInfo();
    ghostRecorder = new TruckInfo();
    if (game->challengeMode) ghostRecorder->requestDownload(game->level);

    outlineScratch.reserve(kMaxTerrainPoints + 2);
    // Room for two bodies per contact record, one for each pick-up test in processContacts, so its
    // push_back calls do not reallocate during play.
    pickupScratch.reserve(2 * ContactListener::kCapacity);
    groundLayer = ground;
    terrainScale = Vec2(2.0f, 2.0f);
    builtWindowStart = builtWindowEnd = -1;
    // Counting from 1 keeps slot 0 out of the level's own points; the start point is written there
    // once the heights are known.
    terrainPointCount = 1;

    terrainEdgeSprite = keptSprite("terrain1.png", {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE});
    terrainFillSprite = keptSprite("terrain2.png", {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
    game->runCoins = 0;

    createWorld();
    createGroundBody();
    createlevel();
    // Level data is in unscaled pixels. Points and levelEnd must be scaled together and before the
    // end points below, which are taken from scaled values: with a scale of 2, a point (100, 80)
    // becomes (200, 160) and a levelEnd of 2000 becomes 4000.
    for (int i = 0; i < terrainPointCount; ++i) {
        terrainPoints[i].x *= terrainScale.x;
        terrainPoints[i].y *= terrainScale.y;
    }
    levelEnd *= terrainScale.x;
    if (!game->debugMode) createBackground();
    // The start point, and the end point in the slot kept free for it.
    terrainPoints[0] = Vec2(0.0f, terrainPoints[terrainPointCount > 1 ? 1 : 0].y);
    terrainPoints[terrainPointCount] = Vec2(levelEnd, terrainPoints[terrainPointCount - 1].y);
    ++terrainPointCount;

    // A recording is trusted only inside the level: read the local best once
    // the level's extent is known (a download is read on a later frame).
    const tern::Size win = windowSize();
    // One window of margin on either side and 20 window heights up and down. For an 800 x 480
    // window and a levelEnd of 4000, x may run from -800 to 4800 and y from -9600 to 9600.
    ghostRecorder->setValidArea(
        tern::Rect(-win.width, -20.0f * win.height, levelEnd + 2.0f * win.width, 40.0f * win.height));
    if (!game->challengeMode) ghostRecorder->readFile(game->level, false);

    createScenery();
    createMiniProfile();
    updateTerrainPolygon();
    createWalls();
    createTruck();
    createModuleBody();
    createmodules();
    createGroundChain();

    schedule(static_cast<tern::ScheduleSelector>(&mainSceneLayer::update), 0.0f);
    schedule(static_cast<tern::ScheduleSelector>(&mainSceneLayer::onClockTick), 0.1f);

    auto* dispatcher = getEventDispatcher();
    auto* touch = tern::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](tern::Touch* t, tern::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](tern::Touch* t, tern::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](tern::Touch* t, tern::Event* e) { onTouchEnded(t, e); };
    // A cancelled touch releases its pedal like an ended one.
    touch->onTouchCancelled = [this](tern::Touch* t, tern::Event* e) { onTouchCancelled(t, e); };
    // This listener is registered by priority, not by node, and its lambdas capture this, so the
    // pointer is kept for the destructor to unregister it.
    dispatcher->addEventListenerWithFixedPriority(touch, 10);
    touchListener = touch;

    auto* keyboard = tern::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [this](tern::EventKeyboard::KeyCode k, tern::Event* e) { onKeyPressed(k, e); };
    keyboard->onKeyReleased = [this](tern::EventKeyboard::KeyCode k, tern::Event* e) { onKeyReleased(k, e); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 10);
    keyboardListener = keyboard;

    tern::Device::setAccelerometerEnabled(true);
    auto* acceleration = tern::EventListenerAcceleration::create(
        [this](tern::Acceleration* a, tern::Event* e) { onAcceleration(a, e); });
    dispatcher->addEventListenerWithSceneGraphPriority(acceleration, this);
    accelerationListener = acceleration;

    adCall(AdCode::SHOW_BANNER);
    return true;
}

mainSceneLayer::~mainSceneLayer()
{
    tern::log("mainSceneLayer dealloc");
    // Nodes that still point at bodies go with the tree; the world frees every body.
    delete world;
    delete contactListener;
    tern::safeRelease(terrainEdgeSprite);
    tern::safeRelease(terrainFillSprite);
    tern::safeRelease(terrainFillTexture);
    auto* dispatcher = tern::Director::getInstance()->getEventDispatcher();
    for (tern::EventListener* listener : {touchListener, keyboardListener, accelerationListener})
        if (listener) dispatcher->removeEventListener(listener);
    delete runRecorder;
    delete ghostRecorder;
    delete debugDraw;
}

void mainSceneLayer::createWorld()
{
    world = new b2World(b2Vec2(0.0f, -10.0f));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    contactListener = new ContactListener();
    world->SetContactListener(contactListener);
    if (GameManager::getInstance()->debugMode) {
        // The same scale as kPixelsPerMetre, so the outlines of the bodies fall where their
        // sprites would be.
        debugDraw = new GLESDebugDraw(64.0f);
        debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit);
        world->SetDebugDraw(debugDraw);
    }
}

// The wheels are children of the layer, not of the chassis, because each follows a body of its
// own. Whoever removes a truck must therefore remove all three nodes, as replaceTruck does.
void mainSceneLayer::addTruckSprites(Truck* t)
{
    // Stand the sprites on their bodies now: a truck built while the layer is
    // paused (a revive, under the pause screen) is shown before any frame syncs it.
    t->syncFromBody();
    t->rearWheel->syncFromBody();
    t->frontWheel->syncFromBody();
    addChild(t, -11, TAG_CHASSIS);
    addChild(t->rearWheel, -11, TAG_REAR_WHEEL);
    addChild(t->frontWheel, -11, TAG_FRONT_WHEEL);
    if (GameManager::getInstance()->debugMode) {
        t->setVisible(false);
        t->rearWheel->setVisible(false);
        t->frontWheel->setVisible(false);
    }
}

void mainSceneLayer::createTruck()
{
    // A quarter of the window width is also where updateCamera holds the truck, so the view starts
    // with no horizontal scroll. The height is read from the scaled terrain, so this must run
    // after the scaling in initWithGround.
    truck = Truck::create(world, windowSize().width * 0.25f, terrainPoints[1].y + 160.0f);
    if (truck) addTruckSprites(truck);
}

// The new truck is built before the old one is touched, so a failed create leaves the old truck in
// place.
void mainSceneLayer::replaceTruck(float x, float y)
{
    Truck* old = truck;
    Truck* fresh = Truck::create(world, x, y);
    if (!fresh) return;
    truck = fresh;
    addTruckSprites(fresh);
    if (old) {
        // Bodies go before nodes: a body left in the world would lead syncNodesToBodies to a
        // removed sprite. The chassis node is removed last because the wheels are reached through
        // it.
        old->destroyBodies();
        removeChild(old->rearWheel, true);
        removeChild(old->frontWheel, true);
        removeChild(old, true);
    }
}

void mainSceneLayer::resetSounds()
{
    GameManager::getInstance()->playMusic(false);
    platformCall(PlatformCode::NOTIFY_PEDAL, 30, 0);
    platformCall(PlatformCode::NOTIFY_PEDAL, 10, 0);
}

// Leaves two seconds to watch the outcome while the physics goes on. runOver is set at once, so
// checkRunEnd does nothing on later frames and finishRun is queued only once.
void mainSceneLayer::endRunLater()
{
    runAction(tern::Sequence::create(tern::DelayTime::create(2.0f), tern::CallFunc::create([this] { finishRun(); }),
                                     nullptr));
    runOver = true;
    brakePressed = acceleratePressed = false;
}

// The order of the tests decides ties: reaching the end beats a time-out on the same frame, and a
// time-out beats a crash. A true result makes update skip the rest of that frame, physics step
// included.
bool mainSceneLayer::checkRunEnd()
{
    if (runOver || !truck) return false;
    GameManager* game = GameManager::getInstance();
    // The line lies one truck width before the end: with a levelEnd of 4000 and a width of 120,
    // the run ends past x = 3880.
    if (truck->getPositionX() > levelEnd - truck->getContentSize().width) {
        GameSound::playEffect("audio/beep.mp3");
        motorSpeed = 0.0f;
        truck->setMotorSpeed(0.0f);
        // A win is recorded and finished at once, without the delay. A truck that crosses the line
        // already crashed falls through to the crash result, which can still lead to a revive
        // offer.
        if (!truck->isCrashed()) {
            recordResult();
            runOver = true;
            brakePressed = acceleratePressed = false;
            return true;
        }
        game->result = 1;
        game->failReason = 1;
    } else if (timeValue >= kTimeOutValue) {
        if (hud) hud->showTimeOut();
        game->result = 1;
        game->failReason = 2;
    } else if (truck->isCrashed()) {
        game->result = 1;
        game->failReason = 1;
    } else {
        return false;
    }
    endRunLater();
    return true;
}

void mainSceneLayer::grantUpsideDownBonus()
{
    if (runOver || !truck) return;
    const int r = int(truck->getRotation());
    const int now = GameManager::getInstance()->getTime();
    // The remainder keeps the sign of r, hence the abs calls. 185 leaves 5 and 185 and earns the
    // bonus; 365 leaves 5 and 5, which is upright again, and 175 fails the first test. The last
    // test keeps bonuses at least 3 units of getTime apart.
    if (std::abs(r % 180) > 14 || std::abs(r % 360) < 16 || now - lastBonusTime < 3) return;
    GameSound::playEffect(std::rand() % 2 == 0 ? "audio/beep2.mp3" : "audio/beep4.mp3");
    // From layer to screen coordinates, which works because the layer's anchor is (0, 0). At scale
    // 0.8 and layer position (-600, 0), a truck at (1000, 300) shows at (200, 240).
    const Vec2 at = truck->getPosition() * getScale() + getPosition();
    if (hud) hud->showCoinPopup(10, at.x, at.y);
    GameState::getInstance()->addCoins(10, false);
    GameManager::getInstance()->runCoins += 10;
    lastBonusTime = now;
}

// Moves every node that has a body, so it must follow the step and precede the camera, which reads
// node positions. Bodies without a node are skipped.
void mainSceneLayer::syncNodesToBodies()
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        tern::Node* node = bodyNode(body);
        if (!node) continue;
        const b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
        // Pick-ups take only their position from the body, so their rotation is left to the node
        // itself.
        if (node->getTag() != TAG_PICKUP && node->getTag() != TAG_PICKUP_BIG)
            node->setRotation(body->GetAngle() * kDegreesPerRadian);
    }
}

void mainSceneLayer::updateEngineSound()
{
    const bool driving = runStarted && !runOver && !watchMode && truck && !truck->isCrashed();
    engineSound.update(driving, acceleratePressed, motorSpeed);
}

void mainSceneLayer::pause()
{
    tern::Layer::pause();
    // No update runs while the layer is paused, so updateEngineSound could not silence the engine.
    engineSound.stop();
}

void mainSceneLayer::onExit()
{
    engineSound.stop();
    tern::Layer::onExit();
}

void mainSceneLayer::followWidth(float, float to) { screens::coverWidth(backgroundPicture, to); }

// One frame: apply the contacts of the previous step, turn the pedals into motor speed, step the
// world, record, then move nodes, camera and terrain to the new state. The step is a fixed 1/60 s
// whatever dt is, so game speed follows the frame rate, in line with a clock that counts frames.
void mainSceneLayer::update(float dt)
{
    if (checkRunEnd()) {
        // The run has just ended, so this call is what tells the engine sound to stop on the frame
        // that returns early.
        updateEngineSound();
        return;
    }
    GameManager* game = GameManager::getInstance();
    if (game->steeringMode == 1) updateButtons();
    processContacts();

    // Positive speed turns the wheels counter-clockwise, to the left, so the brake adds and the
    // accelerator subtracts. With both held they cancel and the speed decays.
    if (brakePressed) motorSpeed += 0.6f;
    if (acceleratePressed) motorSpeed += -0.6f;
    // The 2% loss per frame sets the real top speed: a held pedal settles where (v + 0.6) * 0.98 =
    // v, at 29.4, just under the clamp.
    motorSpeed = std::clamp(float(double(motorSpeed) * 0.98), -kMaxMotorSpeed, kMaxMotorSpeed);
    if (truck) truck->setMotorSpeed(motorSpeed);
    updateEngineSound();

    // After a win or a pit the truck is slowed by halving its velocity each frame, so 8 m/s falls
    // to 0.25 in five frames. A wheel against the walls stops it outright. A crashed truck is left
    // to tumble.
    if (runOver && truck && !truck->isCrashed()) {
        b2Body* chassis = truck->body;
        chassis->SetLinearVelocity(0.5f * chassis->GetLinearVelocity());
        if (isTouchingTag(wallsBody, TAG_REAR_WHEEL) || isTouchingTag(wallsBody, TAG_FRONT_WHEEL)) truck->stop();
    }
    grantUpsideDownBonus();

    if (truck) truck->updateSprings();
    world->Step(1.0f / 60.0f, 3, 2);
    updateReplay();
    syncNodesToBodies();
    if (watchMode)
        updateWatchCamera();
    else
        updateCamera();
    updateTerrainPolygon();
    if (truck) truck->update(dt);
    if (pollGhost()) ghost->update(dt);

    if (hud && truck) {
        const float ratio = truck->getPositionX() / levelEnd;
        if (ghost)
            hud->updateProgressWithGhost(ratio, ghost->getPositionX() / levelEnd);
        else
            hud->updateProgress(ratio);
    }
}

void mainSceneLayer::updateCamera()
{
    if (!truck) return;
    const tern::Size win = windowSize();
    const Vec2 at = truck->getPosition();
    const float s = getScaleX();
    // Keeps the truck a quarter of the way across, held within the level. With a window of 800 and
    // a levelEnd of 4000, x = 1000 gives -800, while x = 3900 would give -3700 and is held at
    // -3200.
    const float ox = std::max(std::min(win.width * 0.25f - at.x, 0.0f), win.width - levelEnd);
    const float oy = std::min(win.height * 0.5f - at.y, 0.0f);
    if (groundLayer) groundLayer->setPosition(ox, oy);
    float z;
    // Within the last one and a half windows the zoom eases back towards 1, 2% a frame.
    if (double(levelEnd) - 1.5 * double(win.width) < double(at.x))
        z = s * 1.02f;
    else if (at.y > 0.0f)
        z = std::fabs(16.0f - 0.5f * truck->body->GetLinearVelocity().x) * 0.0625f;
    else
        z = 1.0f;
    z = std::min(z, 1.0f);
    if (double(z) < 0.66) z = 0.66f;
    // The target may differ from the current scale by 2% at most, and the average below halves
    // that. From 1 towards 0.75, the first frame gives 0.98 and then 0.99.
    if (z > s * 1.02f)
        z = s * 1.02f;
    else if (z < s * 0.98f)
        z = s * 0.98f;
    const float n = (z + s) * 0.5f;
    setScale(n);
    // ox and oy are in unscaled pixels, so they are multiplied by the scale to keep the same point
    // at the window's corner.
    setPosition(ox * n, oy * n);
    cameraX = -ox;
}

// Like updateCamera but follows the ghost, with a 3% limit and no averaging.
void mainSceneLayer::updateWatchCamera()
{
    if (!ghost) return;
    const tern::Size win = windowSize();
    const Vec2 at = ghost->getPosition();
    const float s = getScaleX();
    const float ox = std::max(std::min(win.width * 0.25f - at.x, 0.0f), win.width - levelEnd);
    const float oy = std::min(win.height * 0.5f - at.y, 0.0f);
    if (groundLayer) groundLayer->setPosition(ox, oy);
    float z;
    if (double(levelEnd) - 1.5 * double(win.width) < double(at.x))
        z = s * 1.03f;
    else if (at.y > 0.0f)
        z = (terrainPoints[1].y + 80.0f) / at.y;
    else
        z = 1.0f;
    z = std::min(z, 1.0f);
    if (double(z) < 0.66) z = 0.66f;
    if (z > s * 1.03f)
        z = s * 1.03f;
    else if (z < s * 0.97f)
        z = s * 0.97f;
    setScale(z);
    setPosition(ox * z, oy * z);
    cameraX = -ox;
}

void mainSceneLayer::onClockTick(float)
{
    if (timeValue >= 0 && hud) hud->updateStatus(timeValueOf(frameCount), damage);
    ++tickCount;
    if (tickCount % 80 == 0) platformCall(PlatformCode::NOTIFY_TIMER, 0, 0);
    // Ten ticks a second, so the 30 that revive sets last about three seconds. The count comes to
    // rest at -1.
    if (graceTicks >= 0) --graceTicks;
}

void mainSceneLayer::recordResult()
{
    GameManager* game = GameManager::getInstance();
    GameState* state = GameState::getInstance();
    const int level = game->level;
    const int record = state->getLevelRecord(level);
    // 0 means the level has no record yet, so any time is accepted.
    if (record == 0 || timeValue < record) {
        state->setLevelRecord(level, timeValue);
        if (game->challengeMode) {
            runRecorder->writeFile(level, timeValue, false);
            runRecorder->saveStatus = 0;
        }
    }
    int result = 0;
    if (level <= 69) {
        // Opens the next level by giving it a non-zero record. 65535 lies far above the 1500 time
        // limit, so the first finish there replaces it. A record already present is kept.
        if (state->getLevelRecord(level + 1) == 0) state->setLevelRecord(level + 1, 0xffff);
    } else if (level == 70) {
        result = 2;
    }
    // Both values must be set before finishRun, which reads the result to choose between a revive
    // offer and the end of the level.
    game->result = result;
    game->runTime = timeValue;
    finishRun();
}

void mainSceneLayer::finishRun()
{
    GameManager* game = GameManager::getInstance();
    adCall(AdCode::CHECK_REWARD_VIDEO);
    // Only a crash (reason 1) can be revived; a pit (0) and a time-out (2) go straight to the end.
    // With an offer open this returns before the save, as the run may go on.
    if (game->result == 1 && game->failReason == 1 && adCall(AdCode::HAS_REWARD_VIDEO) == 1) {
        if (hud) hud->showReviveLayer();
        return;
    }
    if (hud) hud->onLevelFinished();
    GameState::getInstance()->save();
}

// Goes back to the last sample but one, and does nothing with fewer than three samples. Time and
// coins carry on from where they were.
void mainSceneLayer::revive()
{
    if (!runRecorder || runRecorder->count < 3) return;
    TruckInfoSample sample;
    if (!runRecorder->getSample(runRecorder->count - 2, &sample)) return;
    // The new truck's bodies stand upright at the sample's place; its sprites
    // show them so (replaceTruck), not the sample's angle, which would draw an
    // upside-down chassis over upright wheels until the run goes on.
    replaceTruck(sample.chassisPosition.x, sample.chassisPosition.y);
    graceTicks = 30;
    damage = 0;
    runOver = false;
    brakePressed = acceleratePressed = false;
    // A finger that held a pedal before the crash holds nothing now.
    for (TouchSlot& slot : touches)
        slot = TouchSlot{};
    resetSounds();
    // Records left from the last step may point at fixtures of the truck just destroyed, and
    // processContacts would follow them.
    contactListener->count = 0;
}

void mainSceneLayer::onKeyPressed(tern::EventKeyboard::KeyCode, tern::Event*) {}

void mainSceneLayer::onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event*)
{
    if (keyCode != tern::EventKeyboard::KeyCode::KEY_BACK || !hud) return;
    if (GameManager::getInstance()->paused)
        hud->onResume();
    else
        hud->onPause();
}

void mainSceneLayer::draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags)
{
    tern::Layer::draw(renderer, transform, flags);
    GameManager* game = GameManager::getInstance();
    // Coming back from the background opens the pause screen, unless the run is over. The flag is
    // cleared either way so that it acts once.
    if (game->fromBackground) {
        if (!runOver && hud) hud->onPause();
        game->fromBackground = false;
    }
    if (!game->debugMode || !debugDraw) return;
    // The renderer runs the command later, after this call has returned, so the transform and the
    // command are kept as members.
    debugTransform = transform;
    debugCommand.init(100.0f);
    debugCommand.func = [this] { drawDebug(); };
    renderer->addCommand(&debugCommand);
}

void mainSceneLayer::drawDebug()
{
    auto* director = tern::Director::getInstance();
    director->pushMatrix(tern::Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(tern::Director::MatrixStackType::MODELVIEW, debugTransform);
    world->DebugDraw();
    director->popMatrix(tern::Director::MatrixStackType::MODELVIEW);
}
