// The truck on flat ground: every type settles with its wheels on the ground,
// the motor drives it, runs repeat bit for bit, the suspension has the spring
// of its frequency, crashes and the ghost.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "game/GameSceneFixture.h"
#include "gameplay/BodyNode.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "gameplay/TruckShapes.h"
#include "gameplay/WheelSpring.h"
#include "tern/actions/ActionManager.h"

namespace {

// Frame counts below are sixtieths of a second: 240 frames are 4 seconds.
constexpr float kStep = 1.0f / 60.0f;

// A world with flat ground along y 0 from x -100 to 100 m.
std::unique_ptr<b2World> flatWorld()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // A default definition makes a static body, so the ground never moves and needs no density.
    b2BodyDef def;
    b2Body* ground = world->CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-100, 0), b2Vec2(100, 0));
    ground->CreateFixture(&edge, 0.0f);
    return world;
}

// The springs are updated before the world steps, so the solver works with the new values in the
// same frame. The 3 velocity and 2 position iterations influence the result, so runs that are
// compared must share them.
void step(b2World& world, Truck* truck, int frames)
{
    for (int i = 0; i < frames; ++i) {
        truck->updateSprings();
        world.Step(kStep, 3, 2);
    }
}

// FNV-1a over the bits of every body's position and angle.
uint64_t poseHash(b2World& world)
{
    uint64_t hash = 1469598103934665603ull;
    // Takes the raw bits, low byte first, so even a difference in the last bit of a float changes
    // the hash.
    auto mix = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            hash = (hash ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    // The hash depends on the order of the body list, so two worlds match only if their bodies
    // were created in the same order.
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        mix(b->GetPosition().x);
        mix(b->GetPosition().y);
        mix(b->GetAngle());
    }
    return hash;
}

class TruckTest : public gametest::GameSceneTest {
protected:
    // Truck::create takes the type and wheels from GameState, so they are set first, and they stay
    // selected afterwards. x and y are pixels at 64 to the metre: y 200 is 3.125 m.
    Truck* build(b2World& world, int type, int wheels, float x = 0, float y = 200)
    {
        GameState::getInstance()->selectedTruck = type;
        GameState::getInstance()->selectedWheel = wheels;
        return Truck::create(&world, x, y);
    }
};

TEST_F(TruckTest, EveryTypeSettlesWithItsWheelsOnTheGround)
{
    // Pairing truck n with wheel set n covers both in one loop and varies the radius. Each pair
    // gets its own world, so trucks cannot touch.
    for (int type = 0; type < Truck::kTypes; ++type) {
        auto world = flatWorld();
        Truck* truck = build(*world, type, type);
        ASSERT_NE(truck, nullptr) << type;
        EXPECT_EQ(truck->truckType, type);
        // Half the width at 64 pixels per metre: set 2 is 64 pixels wide and gives 32 / 64 = 0.5
        // m.
        const float radius = (30.0f + type) / 64.0f; // the stand-in wheel of set w is 60 + 2w pixels wide
        EXPECT_FLOAT_EQ(truck->rearWheelBody->GetFixtureList()->GetShape()->m_radius, radius);
        // The wheels start where the chassis frame puts them.
        const b2Vec2 chassis = truck->body->GetPosition();
        // These are 80 and 32 pixels in metres. They are checked before the first step, since the
        // suspension moves the wheels afterwards.
        EXPECT_FLOAT_EQ(truck->rearWheelBody->GetPosition().x, chassis.x - 1.25f);
        EXPECT_FLOAT_EQ(truck->frontWheelBody->GetPosition().y, chassis.y - 0.5f);

        step(*world, truck, 240);
        // The ground lies at y 0, so a resting wheel has its centre one radius above it.
        for (b2Body* wheel : {truck->rearWheelBody, truck->frontWheelBody})
            EXPECT_NEAR(wheel->GetPosition().y, radius, 0.01f) << "type " << type;
        // At rest, level, the suspension somewhat compressed.
        EXPECT_LT(truck->body->GetLinearVelocity().Length(), 0.02f) << type;
        EXPECT_NEAR(truck->body->GetAngle(), 0.0f, 0.05f) << type;
        // The wheels start 0.5 m below the chassis. Less than that shows that the springs carry
        // weight, more than 0.25 that they have not collapsed.
        const float hang = truck->body->GetPosition().y - truck->rearWheelBody->GetPosition().y;
        EXPECT_GT(hang, 0.25f) << type;
        EXPECT_LT(hang, 0.5f) << type;
        EXPECT_NEAR(truck->body->GetPosition().x, 0.0f, 0.05f) << type;
    }
}

TEST_F(TruckTest, ChassisFixturesFollowTheirProductsShapes)
{
    auto world = flatWorld();
    Truck* truck = build(*world, 6, 0);
    int fixtures = 0;
    for (b2Fixture* f = truck->body->GetFixtureList(); f; f = f->GetNext()) {
        ++fixtures;
        // The mask 0xFFFD has every bit except 0x0002, the fixtures' own category, so by these
        // bits two chassis pass through each other.
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0002);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFD);
        EXPECT_FLOAT_EQ(f->GetFriction(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
    }
    EXPECT_EQ(fixtures, 3);
    EXPECT_EQ(truckChassis(productOfTruck(6)), truckChassis(productOfTruck(2))); // truck 6 reuses truck 2's
    EXPECT_EQ(truckChassis(productOfTruck(7)), truckChassis(productOfTruck(5)));
    EXPECT_EQ(truckChassis(1), truckChassis(11)); // no chassis of its own: truck 0's
    EXPECT_NE(truckChassis(26), truckChassis(1));
    // Image numbers run one ahead of the type: truck 13 uses number 14. Wheel set 14 is out of
    // range and falls back to the picture of set 0.
    EXPECT_EQ(Truck::truckImage(13), "truck14.png");
    EXPECT_EQ(Truck::wheelImage(0), "wheel.png");
    EXPECT_EQ(Truck::wheelImage(14), "wheel.png");
    EXPECT_FLOAT_EQ(truck->getMass(),
                    truck->body->GetMass() + truck->rearWheelBody->GetMass() + truck->frontWheelBody->GetMass());
    // The links run both ways: from a body to its node, and from the wheel node to its body.
    EXPECT_EQ(bodyNode(truck->body), truck);
    EXPECT_EQ(bodyNode(truck->frontWheelBody), truck->frontWheel);
    EXPECT_EQ(truck->frontWheel->body, truck->frontWheelBody);
    // The motor is on from the start, so setting a speed is enough to drive.
    EXPECT_TRUE(truck->rearJoint->IsMotorEnabled());
    EXPECT_FLOAT_EQ(truck->rearJoint->GetMaxMotorTorque(), 1000.0f);
    EXPECT_FALSE(truck->rearJoint->GetCollideConnected());

    GameState::getInstance()->selectedTruck = 20; // out of range: truck 0
    Truck* fallback = Truck::create(world.get(), 500, 200);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->truckType, 0);
}

TEST_F(TruckTest, TheMotorDrivesTheTruckForward)
{
    auto world = flatWorld();
    Truck* truck = build(*world, 0, 0);
    // Two seconds to land and settle, so that the movement measured below comes from the motor and
    // not from the fall.
    step(*world, truck, 120);
    const float startX = truck->body->GetPosition().x;
    truck->setMotorSpeed(-20.0f); // clockwise wheels: to the right
    step(*world, truck, 60);
    EXPECT_GT(truck->body->GetLinearVelocity().x, 2.0f);
    EXPECT_GT(truck->body->GetPosition().x, startX + 1.0f);
    // Takes effect at once: the speeds are zero without another world step.
    truck->stop();
    EXPECT_EQ(truck->body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(truck->rearWheelBody->GetLinearVelocity().x, 0.0f);
}

TEST_F(TruckTest, TheSameInputsGiveTheSamePosesBitForBit)
{
    // Each run builds its own world, so nothing carries over from the one before.
    auto run = [&](float motor) {
        auto world = flatWorld();
        Truck* truck = build(*world, 3, 5);
        step(*world, truck, 60);
        truck->setMotorSpeed(motor);
        step(*world, truck, 240);
        return poseHash(*world);
    };
    const uint64_t first = run(-25.0f);
    EXPECT_EQ(run(-25.0f), first);
    // A slightly different motor speed has to change the hash; otherwise a hash blind to the
    // motion would pass the check above.
    EXPECT_NE(run(-24.0f), first);
}

TEST(WheelSpring, HasTheStiffnessAndDampingOfItsFrequencyOverTheAxialMass)
{
    b2World world(b2Vec2(0, -10));
    b2BodyDef anchorDef;
    b2Body* anchor = world.CreateBody(&anchorDef);
    b2BodyDef wheelDef;
    wheelDef.type = b2_dynamicBody;
    b2Body* wheel = world.CreateBody(&wheelDef);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    // Density 4 on a circle of radius 0.5 gives a mass of 4 * pi * 0.25, about 3.14.
    wheel->CreateFixture(&circle, 4.0f);
    b2WheelJointDef def;
    def.Initialize(anchor, wheel, wheel->GetPosition(), b2Vec2(0, 1));
    auto* joint = static_cast<b2WheelJoint*>(world.CreateJoint(&def));

    // Against a static body the axial mass is the wheel's own mass.
    applyWheelSpring(joint, 4.0f, 0.7f);
    const float m = wheel->GetMass();
    // 4 Hz is about 25.13 rad/s, which gives a stiffness near 1984 and, with the damping ratio
    // 0.7, a damping near 110.5.
    const float omega = 2.0f * b2_pi * 4.0f;
    EXPECT_FLOAT_EQ(joint->GetStiffness(), m * omega * omega);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 2.0f * m * 0.7f * omega);
    applyWheelSpring(joint, 0.0f, 0.7f); // no frequency: no spring
    EXPECT_EQ(joint->GetStiffness(), 0.0f);
}

TEST_F(TruckTest, ACrashTakesOffBothJointsOnce)
{
    gametest::SoundLog sounds;
    auto world = flatWorld();
    Truck* truck = build(*world, 0, 0);
    truck->update(kStep);
    EXPECT_FALSE(truck->isCrashed());
    // The flag only asks for a crash; the next update carries it out and clears it. Box2D does not
    // allow joints to be destroyed during a world step, so a request raised in a contact callback
    // has to wait like this.
    truck->crashRequested = true;
    truck->update(kStep);
    EXPECT_TRUE(truck->isCrashed());
    EXPECT_EQ(truck->frontJoint, nullptr);
    EXPECT_FALSE(truck->crashRequested);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(sounds.effects, std::vector<std::string>{"audio/expose.mp3"});
    EXPECT_EQ(truck->getNumberOfRunningActions(), 1u); // the darkening
    // With the joints gone this call must do nothing, and the update after it must not play the
    // crash sound again.
    truck->setMotorSpeed(5.0f);                        // nothing left to drive
    truck->update(kStep);
    EXPECT_EQ(sounds.effects.size(), 1u);

    // A truck that falls out of the world crashes without a request.
    Truck* fallen = build(*world, 0, 0, 1000, 200);
    // A node height below 0 is enough for the next update to crash the truck.
    fallen->setPositionY(-1.0f);
    fallen->update(kStep);
    EXPECT_TRUE(fallen->isCrashed());

    // Counted after the crash, which removes joints but not bodies. Destroying the bodies then
    // takes away three, the chassis and both wheels, and clears the pointers to them.
    const int bodies = world->GetBodyCount();
    fallen->destroyBodies();
    EXPECT_EQ(world->GetBodyCount(), bodies - 3);
    EXPECT_EQ(fallen->body, nullptr);
    EXPECT_EQ(fallen->rearWheel->body, nullptr);
    // The darkening never ran (no scene): stop it, or the action manager and
    // the trucks keep each other alive past the Director's purge.
    truck->stopAllActions();
    fallen->stopAllActions();
}

TEST_F(TruckTest, TheRearLightFlashesForHalfASecond)
{
    auto world = flatWorld();
    Truck* truck = build(*world, 0, 0);
    ASSERT_NE(truck->rearLight, nullptr);
    EXPECT_FALSE(truck->rearLight->isVisible());
    EXPECT_EQ(truck->rearLight->getPosition(), tern::Vec2(0, 80));
    tern::Scene* scene = tern::Scene::create();
    scene->addChild(truck);
    scene->onEnter(); // actions run on running nodes only
    truck->flashRearLight();
    EXPECT_TRUE(truck->rearLight->isVisible());
    // Runs a tenth of a second past the half second, so that rounding in the summed steps cannot
    // leave the light on.
    for (int i = 0; i < 20; ++i)
        director->getActionManager()->update(0.03f); // 0.6 s
    EXPECT_FALSE(truck->rearLight->isVisible());
    scene->onExit();
}

TEST_F(TruckTest, TheGhostHasThePicturesAndNoPhysics)
{
    // The ground is already in the world, so the count is compared with this one and not with 0.
    auto world = flatWorld();
    const int bodies = world->GetBodyCount();
    Truck2* ghost = Truck2::create(world.get(), 12, 7);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(world->GetBodyCount(), bodies);
    EXPECT_EQ(world->GetJointCount(), 0);
    // Type and wheels come from the arguments, not from the player's selection in GameState.
    EXPECT_EQ(ghost->truckType, 12);
    EXPECT_EQ(ghost->wheelType, 7);
    EXPECT_EQ(ghost->getTag(), 4);
    EXPECT_EQ(ghost->rearWheel->getTag(), 5);
    EXPECT_EQ(ghost->frontWheel->getTag(), 6);
    EXPECT_EQ(ghost->getOpacity(), 64);
    EXPECT_EQ(ghost->rearWheel->getOpacity(), 80);
    EXPECT_EQ(ghost->rearWheel->getContentSize().width, 74); // wheel set 7
    EXPECT_FALSE(ghost->isCrashed());
    // Update and motor calls must be harmless on a truck that has no bodies or joints.
    ghost->update(kStep);
    ghost->setMotorSpeed(3.0f);
    EXPECT_EQ(ghost->body, nullptr);

    // Both numbers are out of range, one above and one below, and each falls back to 0; wheel set
    // 0 is 60 pixels wide.
    Truck2* fallback = Truck2::create(world.get(), 14, -1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->truckType, 0);
    EXPECT_EQ(fallback->rearWheel->getContentSize().width, 60);

    // Comes last because no picture can be found once the search paths are empty.
    tern::FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(Truck2::create(world.get(), 0, 0), nullptr); // no pictures: no truck
}

} // namespace
