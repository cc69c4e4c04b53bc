// The contact buffer of one world step: every solid contact with its first
// normal impulse, pick-up sensors at their beginning, at most 2045 records.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <vector>

#include "gameplay/BodyNode.h"
#include "gameplay/ContactListener.h"
#include "tern/2d/Node.h"

namespace {

// n circles of radius 0.25 m resting side by side on a ground edge.
b2World* restingCircles(int n, ContactListener* listener)
{
    auto* world = new b2World(b2Vec2(0.0f, -10.0f));
    world->SetContactListener(listener);
    b2BodyDef groundDef;
    b2Body* ground = world->CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-1.0f, 0.0f), b2Vec2(float(n) + 1.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    for (int i = 0; i < n; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(float(i) * 0.6f, 0.25f);
        world->CreateBody(&def)->CreateFixture(&circle, 1.0f);
    }
    return world;
}

TEST(LevelSceneContactBuffer, RecordsSolvedContactsUpTo2045PerStep)
{
    ContactListener listener;
    b2World* world = restingCircles(10, &listener);
    world->Step(1.0f / 60.0f, 3, 2);
    world->Step(1.0f / 60.0f, 3, 2);
    // Every resting circle reports its contact after each solve, with its impulse.
    EXPECT_GE(listener.count, 10);
    for (int i = 0; i < listener.count; ++i)
        EXPECT_GT(listener.entries[i].impulse, 0.0f);
    delete world;

    ContactListener full;
    world = restingCircles(2100, &full);
    world->Step(1.0f / 60.0f, 3, 2);
    world->Step(1.0f / 60.0f, 3, 2);
    EXPECT_EQ(full.count, ContactListener::kLastFillIndex + 1);
    delete world;
}

TEST(LevelSceneContactBuffer, SensorsAreRecordedOnlyWhenAPickupBegins)
{
    ContactListener listener;
    b2World world(b2Vec2(0.0f, 0.0f));
    world.SetContactListener(&listener);
    auto* pickup = new tern::Node();
    auto* part = new tern::Node();
    auto* other = new tern::Node();
    pickup->setTag(10);
    part->setTag(1);
    other->setTag(7);
    auto sensorAt = [&](tern::Node* node, float x) {
        b2BodyDef def;
        setBodyNode(def, node);
        def.position.Set(x, 0.0f);
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = true;
        body->CreateFixture(&fixture);
    };
    auto dynamicAt = [&](tern::Node* node, float x) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        setBodyNode(def, node);
        def.position.Set(x, 0.0f);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
    };
    sensorAt(pickup, 0.0f);
    dynamicAt(part, 0.2f); // a truck part over a pick-up
    sensorAt(other, 10.0f);
    dynamicAt(part, 10.2f); // over a sensor that is no pick-up
    world.Step(1.0f / 60.0f, 3, 2);
    ASSERT_EQ(listener.count, 1);
    EXPECT_EQ(listener.entries[0].impulse, 0.0f);
    listener.count = 0;
    world.Step(1.0f / 60.0f, 3, 2);
    EXPECT_EQ(listener.count, 0); // a sensor's contact begins once
    for (tern::Node* node : {pickup, part, other})
        node->release();
}

} // namespace
