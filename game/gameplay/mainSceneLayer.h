// mainSceneLayer: the level layer of a run. It owns the physics world, the
// terrain, the player's truck and the ghost, the run recorders, the contact
// buffer and the driving input, and runs the frame update.
//
// A level is a subclass that overrides createlevel and createmodules:
//
//     class particleLevel1 : public mainSceneLayer {
//     public:
//         static particleLevel1* create();   // construct, Layer::init, autorelease
//         void createlevel() override { addTerrainSegment(points, count, Size(2000, 1600)); ... }
//         void createmodules() override { addModule(points, count, Size(2000, 1600), 2, Vec2(0, 0)); ... }
//     };
//
// The scene factory builds the layer of the current level through the level
// factory (setLevelFactory) and calls initWithGround, which builds the terrain
// in a fixed order: the level's segments first, then the scenery, the truck and
// the level's modules.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "gameplay/EngineSound.h"
#include "screens/WindowFit.h"
#include "tern/2d/Layer.h"
#include "tern/math/Mat4.h"
#include "tern/renderer/CustomCommand.h"

namespace tern {
class Acceleration;
class Event;
class EventListener;
class Scene;
class Sprite;
class Texture2D;
class Touch;
} // namespace tern

class Box2DSprite;
class ContactListener;
class FilledPolygon;
class GLESDebugDraw;
class Truck;
class Truck2;
class TruckInfo;
class mainSceneGround;
class mainSceneHud;
class particleFlower;

// One held touch of tilt steering: which half of the screen it began on.
struct TouchSlot {
    tern::Touch* touch = nullptr; // compared by identity only
    int32_t side = 0;             // 1 the left half (brake), 2 the right half (accelerator)
};

class mainSceneLayer : public tern::Layer, public screens::WidthFollower {
public:
    static constexpr int kMaxTerrainPoints = 1000;
    static constexpr int kMaxTouches = 8;
    // Child tags of the layer.
    enum Tag {
        TAG_CHASSIS = 1,
        TAG_REAR_WHEEL = 2,
        TAG_FRONT_WHEEL = 3,
        TAG_GHOST_CHASSIS = 4,
        TAG_GHOST_REAR = 5,
        TAG_GHOST_FRONT = 6,
        TAG_TREE = 7,
        TAG_SIGN = 8,
        TAG_PICKUP = 10,
        TAG_PICKUP_BIG = 11,
    };

    // Builds the level layer of a level 1..70 (null for a level it cannot build).
    using LevelFactory = std::function<mainSceneLayer*(int level)>;
    static void setLevelFactory(LevelFactory factory);
    static const LevelFactory& getLevelFactory();

    // The game scene of GameManager's current level: ground (z 2), level (z 5)
    // and HUD (z 6); null when no level layer can be built for the level.
    static tern::Scene* createScene();

    // Tenths of a displayed second after a number of frames: the clock runs
    // at 0.9 of real time (computed in single precision).
    static int timeValueOf(int frames);

    mainSceneLayer();
    ~mainSceneLayer() override;

    // The set-up of a run; false only when the layer cannot initialise.
    bool initWithGround(mainSceneGround* ground);

    // --- Overridden Layer operations ---
    void draw(tern::Renderer* renderer, const tern::Mat4& transform, uint32_t flags) override;
    using tern::Layer::draw;
    void update(float dt) override;
    bool onTouchBegan(tern::Touch* touch, tern::Event* event) override;
    void onTouchMoved(tern::Touch* touch, tern::Event* event) override;
    void onTouchEnded(tern::Touch* touch, tern::Event* event) override;
    void onTouchCancelled(tern::Touch* touch, tern::Event* event) override;
    void onAcceleration(tern::Acceleration* acceleration, tern::Event* event) override;
    void onKeyPressed(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;
    void onKeyReleased(tern::EventKeyboard::KeyCode keyCode, tern::Event* event) override;
    // Pausing (the pause screen, a revive offer) and leaving the screen stop the engine sound.
    void pause() override;
    void onExit() override;
    // A resized window: the camera follows the new width by itself; the
    // background is widened to cover it.
    void followWidth(float from, float to) override;
    // The engine sound of this frame (after the motor law).
    void updateEngineSound();

    // --- The level interface ---
    // Appends the level's terrain segments (addTerrainSegment), left to right.
    virtual void createlevel();
    // Adds the level's obstacle modules (addModule).
    virtual void createmodules();

    // Appends one terrain segment: points in metres around the centre of box.
    void addTerrainSegment(const tern::Vec2* points, int count, const tern::Size& box);
    // Adds one obstacle module: an open chain of edges drawn as a band;
    // offset is in unscaled pixels.
    void addModule(const tern::Vec2* points, int count, const tern::Size& box, int textureIndex, tern::Vec2 offset);

    // --- Terrain build steps ---
    void createGroundBody();
    void createWalls();
    void createModuleBody();
    void createGroundChain();
    void createBackground();
    void createScenery();
    void createMiniProfile();
    void updateTerrainPolygon();
    Box2DSprite* addPickup(int type, float x, float y);
    void createPickupBody(Box2DSprite* sprite);
    const tern::Vec2* getMiniProfile() const { return miniProfile; }
    int getMiniProfileCount() const { return miniProfileCount; }

    // --- The run ---
    void onClockTick(float dt);
    void recordResult();
    void finishRun();
    void revive();
    void replaceTruck(float x, float y);
    void createTruck();
    void updateCamera();
    void updateWatchCamera();
    void resetSounds();

    // --- Input ---
    void removeTouch(tern::Touch* touch);
    void updateButtons();
    // Sets the pedal flags from the oldest held touch.
    void pedalsFromTouches();
    // The start impulse, dirt, brake sound and rear light after a pedal change.
    void applyStartImpulse();
    // Tilt steering: the angular impulse an accelerometer sample of x (g)
    // gives the chassis, whose spin it replaces. tiltForSpinRate is its
    // inverse: the sample whose impulse leaves the chassis turning at rate
    // (rad/s, counter-clockwise positive), within -1..1. Kept side by side
    // so that scripted drivers steer by the game's own law.
    static float tiltSpinImpulse(const b2Body* chassis, double tiltX);
    static double tiltForSpinRate(const b2Body* chassis, float rate);

    // --- Contacts ---
    void processContacts();
    void addDamage(float impulse);
    void playHitSound();
    void fallIntoPit();

    // --- Recording and the ghost ---
    void updateReplay();
    bool pollGhost();
    void createGhost();
    void watchReplay();
    int getGhostTime();
    int isGhostOwnRecord();
    int saveReplay();
    int getReplaySaveStatus();

    // --- Read access for the HUD, the screens and tests ---
    Truck* getTruck() const { return truck; }
    Truck2* getGhost() const { return ghost; }
    mainSceneHud* getHud() const { return hud; }
    void setHud(mainSceneHud* h) { hud = h; }
    mainSceneGround* getGroundLayer() const { return groundLayer; }
    b2World* getWorld() const { return world; }
    TruckInfo* getRunRecorder() const { return runRecorder; }
    TruckInfo* getGhostRecorder() const { return ghostRecorder; }
    float getLevelEnd() const { return levelEnd; }
    int getTimeValue() const { return timeValue; }
    int getDamage() const { return damage; }
    int getFrameCount() const { return frameCount; }
    float getMotorSpeed() const { return motorSpeed; }
    bool isBrakePressed() const { return brakePressed; }
    bool isAcceleratePressed() const { return acceleratePressed; }
    bool isRunOver() const { return runOver; }
    bool isRunStarted() const { return runStarted; }
    bool isWatchMode() const { return watchMode; }
    int getTerrainPointCount() const { return terrainPointCount; }
    const tern::Vec2* getTerrainPoints() const { return terrainPoints; }
    const tern::Vec2& getTerrainScale() const { return terrainScale; }
    float getCameraX() const { return cameraX; }
    int getTerrainWindowStart() const { return terrainWindowStart; }
    int getTerrainWindowEnd() const { return terrainWindowEnd; }
    FilledPolygon* getTerrainPolygon() const { return terrainPolygon; }
    b2Body* getGroundBody() const { return groundBody; }
    b2Body* getWallsBody() const { return wallsBody; }
    b2Body* getTerrainBody() const { return terrainBody; }
    b2Body* getModuleBody() const { return moduleBody; }
    ContactListener* getContactListener() const { return contactListener; }
    int getGraceTicks() const { return graceTicks; }
    float getRotateFactor() const { return rotateFactor; }
    const TouchSlot* getTouches() const { return touches; }

protected:
    // The world, its contact buffer and (in debug mode) its debug drawer.
    void createWorld();
    // Adds the truck's three sprites at z -11 with tags 1, 2, 3.
    void addTruckSprites(Truck* t);
    // Node positions and rotations from their bodies.
    void syncNodesToBodies();
    // The end checks of the frame update; true when the frame stops there.
    bool checkRunEnd();
    void endRunLater();
    void grantUpsideDownBonus();
    // The rule for a truck part touching the ground.
    void applyGroundContact(tern::Node* node, float impulse, int now);
    void collectPickup(b2Body* body);
    // The sparkle of a collected pick-up: one system, reset on each pick-up.
    void showSparkle(const tern::Vec2& at);
    void drawDebug();

    b2World* world = nullptr;
    Truck* truck = nullptr;
    TruckInfo* runRecorder = nullptr;
    float levelEnd = 0.0f;
    b2Body* groundBody = nullptr;
    b2Body* wallsBody = nullptr;
    mainSceneHud* hud = nullptr;
    mainSceneGround* groundLayer = nullptr;
    bool brakePressed = false;
    bool acceleratePressed = false;
    float motorSpeed = 0.0f;
    int32_t timeValue = 0;
    bool runOver = false;
    ContactListener* contactListener = nullptr;
    float cameraX = 0.0f;
    tern::Vec2 terrainPoints[kMaxTerrainPoints];
    int32_t terrainPointCount = 0;
    tern::Sprite* terrainEdgeSprite = nullptr;
    tern::Sprite* terrainFillSprite = nullptr;
    int32_t terrainWindowStart = 0;
    int32_t terrainWindowEnd = 0;
    int32_t builtWindowStart = 0;
    int32_t builtWindowEnd = 0;
    b2Body* terrainBody = nullptr;
    FilledPolygon* terrainPolygon = nullptr;
    tern::Vec2 miniProfile[kMaxTerrainPoints];
    int32_t miniProfileCount = 0;
    tern::Vec2 terrainScale;
    b2Body* moduleBody = nullptr;
    particleFlower* flower = nullptr;
    tern::Texture2D* terrainFillTexture = nullptr;
    tern::Sprite* foreground0 = nullptr;
    tern::Sprite* foreground1 = nullptr;
    tern::Sprite* backgroundPicture = nullptr;
    EngineSound engineSound;
    bool runStarted = false;
    int32_t lastDropSoundTime = 0;
    int32_t damage = 0;
    int32_t lastRearHitTime = 0;
    int32_t lastFrontHitTime = 0;
    int32_t lastBonusTime = 0;
    float rotateFactor = 0.0f;
    Truck2* ghost = nullptr;
    TruckInfo* ghostRecorder = nullptr;
    int32_t ghostIndex = 0;
    int32_t frameCount = 0;
    bool watchMode = false;
    TouchSlot touches[kMaxTouches];
    int32_t tickCount = 0;
    int32_t graceTicks = 0;
    tern::EventListener* touchListener = nullptr;
    tern::EventListener* keyboardListener = nullptr;
    tern::EventListener* accelerationListener = nullptr;
    tern::Mat4 debugTransform;
    tern::CustomCommand debugCommand;
    GLESDebugDraw* debugDraw = nullptr;
    // Reused buffers, sized at set-up so that steady frames allocate nothing.
    std::vector<tern::Vec2> outlineScratch;
    std::vector<b2Body*> pickupScratch;
};
