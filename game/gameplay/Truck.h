// Truck: the player's vehicle. A chassis sprite on a dynamic body of three
// convex polygons, two wheel sprites on circle bodies hung on wheel joints
// with a spring and a motor, exhaust smoke, dirt, a rear light and the crash.
// Truck2 is the ghost: the same pictures without physics, posed by a replay.
//
//     Truck* truck = Truck::create(world, 270, 600);        // the selected truck and wheels
//     layer->addChild(truck, -11, 1);
//     layer->addChild(truck->rearWheel, -11, 2);
//     layer->addChild(truck->frontWheel, -11, 3);
//     ...each frame:
//     truck->setMotorSpeed(speed);
//     truck->updateSprings();                                // before the world step
//     world->Step(1.0f / 60, 3, 2);
//     truck->syncFromBody(); truck->rearWheel->syncFromBody(); truck->frontWheel->syncFromBody();
//     truck->update(dt);                                     // carries out a crash
//
// The truck keeps its wheel sprites alive until it is destroyed; the caller
// adds them to its layer. Bodies belong to the world.
#pragma once

#include "gameplay/Box2DSprite.h"

class b2World;
class b2Body;
class b2WheelJoint;
class littleExplosion;
class tailSmoke;
namespace tern {
class ParticleSystemQuad;
}

class Truck : public Box2DSprite {
public:
    static constexpr int kTypes = 14;
    static constexpr int kWheelSets = 14;
    // Where the wheels hang in the chassis frame, metres.
    static constexpr float kWheelX = 1.25f;
    static constexpr float kWheelY = -0.5f;

    // The selected truck and wheel set with the chassis at (x, y) pixels; null on failure.
    static Truck* create(b2World* world, float x, float y);
    // "truck.png" for type 0, "truck2.png" .. "truck14.png" for 1..13 (others as 0).
    static std::string truckImage(int type);
    // "wheel.png" for set 0, "wheel2.png" .. "wheel14.png" for 1..13 (others as 0).
    static std::string wheelImage(int wheelSet);

    ~Truck() override;

    bool init(b2World* world, float x, float y);

    // The motor speed of both wheel joints that still exist.
    void setMotorSpeed(float speed);
    // Zero linear velocity for the chassis and both wheels.
    void stop();
    // Destroys the remaining joints, then the rear wheel, front wheel and chassis bodies.
    void destroyBodies();
    // Crashed: the rear joint is gone.
    virtual bool isCrashed() const;
    // Chassis plus both wheels, kilograms.
    float getMass() const;
    // Carries out a requested crash or a fall below y 0; then removes the smoke.
    void update(float dt) override;
    // Gives both joints their spring for the coming world step.
    void updateSprings();
    // Dirt sprayed at the rear.
    void showDirt();
    // The rear light for half a second.
    void flashRearLight();
    void hideRearLight();
    // Smoke out of the front (true) or the back (false).
    void setSmokeDirection(bool forward);

    // Fields in declaration order.
    b2World* world = nullptr;
    Box2DSprite* rearWheel = nullptr;
    Box2DSprite* frontWheel = nullptr;
    tern::Sprite* rearLight = nullptr;
    b2Body* rearWheelBody = nullptr;
    b2Body* frontWheelBody = nullptr;
    b2WheelJoint* rearJoint = nullptr;
    b2WheelJoint* frontJoint = nullptr;
    float springFrequency = 4.0f;
    float springDamping = 0.7f;
    littleExplosion* explosion = nullptr;
    tern::ParticleSystemQuad* dirt = nullptr;
    int32_t truckType = 0;
    bool crashRequested = false;
    tailSmoke* smoke = nullptr;

protected:
    // The pictures shared by the truck and the ghost: chassis image, wheel sprites, rear light.
    bool initPictures(b2World* world, int type, int wheelSet);

private:
    void buildBodies(float x, float y);
    void crash();
};

class Truck2 : public Truck {
public:
    // A ghost of a truck type and wheel set (others fall back to 0); null on failure.
    static Truck2* create(b2World* world, int truckType, int wheelType);

    bool init(b2World* world, int truckType, int wheelType);
    bool isCrashed() const override { return false; }
    void update(float dt) override {}

    int32_t wheelType = 0;
};
