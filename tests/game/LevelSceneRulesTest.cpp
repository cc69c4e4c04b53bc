// The level layer's rules: contacts (damage, crash limits, pits, hit sounds,
// pick-ups), the motor law, the upside-down bonus, time values and the
// bookkeeping of a passed run.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/BodyNode.h"
#include "gameplay/ContactListener.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameParticles.h"
#include "gameplay/GameState.h"
#include "gameplay/Truck.h"
#include "gameplay/TruckInfo.h"
#include "gameplay/mainSceneLayer.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Scene.h"

using tern::Vec2;

namespace levelscene {
namespace {

int32_t gNow = 1000;
int32_t testClock() { return gNow; }

class LevelRulesTest : public LevelSceneTest {
protected:
    void SetUp() override
    {
        LevelSceneTest::SetUp();
        gNow = 1000;
        GameManager::setClock(testClock);
        scene = makeScene([](mainSceneLayer* l) {
            for (int k = 0; k < 3; ++k) {
                const auto flat = flatSegment(0.0f);
                l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
            }
        });
        ASSERT_NE(scene, nullptr);
        level = levelOf(scene);
        ASSERT_NE(level->getTruck(), nullptr);
    }
    void TearDown() override
    {
        GameManager::setClock(nullptr);
        LevelSceneTest::TearDown();
    }

    // Buffers one contact between the ground and a body, as a world step would.
    void groundContact(b2Body* body, float impulse)
    {
        ContactListener* buffer = level->getContactListener();
        buffer->entries[buffer->count++] =
            ContactRecord{level->getTerrainBody()->GetFixtureList(), body->GetFixtureList(), impulse};
    }
    b2Body* chassis() { return level->getTruck()->body; }

    tern::Scene* scene = nullptr;
    ScriptedLevel* level = nullptr;
};

TEST(LevelTimeValue, FramesBecomeTenthsAtNineTenthsOfRealTime)
{
    const struct {
        int frames, value;
    } table[] = {
        {0, 0}, {6, 0}, {7, 1}, {60, 9}, {500, 75}, {9999, 1499}, {10000, 1500}, {10235, 1535},
    };
    for (const auto& row : table)
        EXPECT_EQ(mainSceneLayer::timeValueOf(row.frames), row.value) << row.frames;
}

TEST_F(LevelRulesTest, ChassisDamageIsTruncatedPerContactAndCrashesAtEachUpgradesLimit)
{
    const float m = level->getTruck()->getMass();
    // A soft contact adds 0.3 and is truncated away.
    groundContact(chassis(), m / 40.0f);
    level->processContacts();
    EXPECT_EQ(level->damage, 0);
    groundContact(chassis(), m); // 12 points
    level->processContacts();
    EXPECT_EQ(level->damage, 12);

    const struct {
        int product;
        int limit;
    } upgrades[] = {{0, 100}, {21, 200}, {22, 500}};
    for (const auto& up : upgrades) {
        SCOPED_TRACE(up.limit);
        if (up.product) GameState::getInstance()->setProductOwned(up.product);
        EXPECT_EQ(GameManager::getInstance()->getCrashLimit(), up.limit);
        level->damage = up.limit - 1;
        groundContact(chassis(), 0.0f);
        level->processContacts();
        EXPECT_FALSE(level->getTruck()->crashRequested);
        level->damage = up.limit;
        level->graceTicks = 5; // no crash during the grace after a revive
        groundContact(chassis(), 0.0f);
        level->processContacts();
        EXPECT_FALSE(level->getTruck()->crashRequested);
        level->graceTicks = 0;
        groundContact(chassis(), 0.0f);
        level->processContacts();
        EXPECT_TRUE(level->getTruck()->crashRequested);
        level->getTruck()->crashRequested = false;
    }
}

TEST_F(LevelRulesTest, WheelsSoundAbove56AndFallIntoPitsBelow500Pixels)
{
    Truck* truck = level->getTruck();
    groundContact(truck->rearWheelBody, 56.0f);
    level->processContacts();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio/hit.mp3"), 0);
    groundContact(truck->rearWheelBody, 56.1f);
    groundContact(truck->frontWheelBody, 56.1f); // its own cool-down
    groundContact(truck->rearWheelBody, 80.0f);  // within 2 s of the first
    level->processContacts();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio/hit.mp3"), 2);
    gNow += 2;
    groundContact(truck->rearWheelBody, 80.0f);
    level->processContacts();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio/hit.mp3"), 3);

    // y 500 is ground; 499 is a pit, whatever the impulse.
    truck->rearWheel->setPositionY(500.0f);
    groundContact(truck->rearWheelBody, 0.0f);
    level->processContacts();
    EXPECT_FALSE(level->isRunOver());
    truck->rearWheel->setPositionY(499.0f);
    groundContact(truck->rearWheelBody, 0.0f);
    level->processContacts();
    EXPECT_TRUE(level->isRunOver());
    EXPECT_EQ(GameManager::getInstance()->result, 1);
    EXPECT_EQ(GameManager::getInstance()->failReason, 0);

    // Once over, contacts are discarded: no damage.
    groundContact(chassis(), 1000.0f);
    level->processContacts();
    EXPECT_EQ(level->damage, 0);
    EXPECT_EQ(level->getContactListener()->count, 0);
}

TEST_F(LevelRulesTest, PickupsScoreOnceEachAndNoneIsDropped)
{
    const int coins = GameState::getInstance()->getCoins();
    auto pickupNodes = [this] {
        int n = 0;
        for (tern::Node* child : level->getChildren())
            if (child->getTag() == 10 || child->getTag() == 11) ++n;
        return n;
    };
    const int scenery = pickupNodes();
    std::vector<b2Body*> bodies;
    std::vector<Vec2> places;
    for (int i = 0; i < 7; ++i) {
        Box2DSprite* pickup = level->addPickup(i == 0 ? 2 : 1, 400.0f + 40.0f * float(i), 3000.0f);
        ASSERT_NE(pickup, nullptr);
        bodies.push_back(pickup->body);
        places.push_back(pickup->getPosition());
    }
    ContactListener* buffer = level->getContactListener();
    // The big one is reported twice, in both orders; seven pick-ups in one step.
    buffer->entries[buffer->count++] = ContactRecord{chassis()->GetFixtureList(), bodies[0]->GetFixtureList(), 0};
    buffer->entries[buffer->count++] = ContactRecord{bodies[0]->GetFixtureList(), chassis()->GetFixtureList(), 0};
    for (int i = 1; i < 7; ++i)
        buffer->entries[buffer->count++] =
            ContactRecord{level->getTruck()->rearWheelBody->GetFixtureList(), bodies[size_t(i)]->GetFixtureList(), 0};
    level->processContacts();
    EXPECT_EQ(GameState::getInstance()->getCoins() - coins, 5 + 6 * 2);
    EXPECT_EQ(GameManager::getInstance()->runCoins, 5 + 6 * 2);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio/star.mp3"), 7);
    for (b2Body* b = level->getWorld()->GetBodyList(); b; b = b->GetNext())
        EXPECT_TRUE(std::find(bodies.begin(), bodies.end(), b) == bodies.end());
    EXPECT_EQ(pickupNodes(), scenery);
    // One sparkle for them all, under the truck, moved to each collected pick-up in turn.
    int sparkles = 0;
    for (tern::Node* child : level->getChildren())
        sparkles += dynamic_cast<particleFlower*>(child) != nullptr;
    EXPECT_EQ(sparkles, 1);
    ASSERT_NE(level->flower, nullptr);
    EXPECT_EQ(level->flower->getLocalZOrder(), -10);
    EXPECT_NE(std::find(places.begin(), places.end(), level->flower->getPosition()), places.end());
    EXPECT_TRUE(level->flower->isActive());
}

TEST_F(LevelRulesTest, MotorSpeedDecaysAndBothPedalsCancel)
{
    level->motorSpeed = 29.4f;
    level->brakePressed = level->acceleratePressed = false;
    float expected = 29.4f;
    for (int i = 0; i < 10; ++i) {
        level->update(1.0f / 60.0f);
        expected = float(double(expected) * 0.98);
        ASSERT_EQ(level->getMotorSpeed(), expected) << i;
    }
    level->brakePressed = level->acceleratePressed = true;
    level->update(1.0f / 60.0f);
    EXPECT_EQ(level->getMotorSpeed(), float(double(expected + 0.6f - 0.6f) * 0.98));
    level->brakePressed = level->acceleratePressed = false;
    level->acceleratePressed = true;
    // From full reverse to full ahead the truck may rear up and hit its
    // back: no crash here, whose end of the run would stop the motor's update.
    level->graceTicks = 1000;
    for (int i = 0; i < 400; ++i)
        level->update(1.0f / 60.0f);
    EXPECT_NEAR(level->getMotorSpeed(), -29.4f, 0.02f); // a held pedal converges on 0.6 x 0.98 / 0.02
}

TEST_F(LevelRulesTest, UpsideDownBonusPaysTenCoinsAtMostEveryThreeSeconds)
{
    const struct {
        float rotation;
        bool pays;
    } table[] = {
        {170, false}, {194, true},  {195, false}, {-180, true}, {-194, true},
        {0, false},   {360, false}, {15, false},  {540, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.rotation);
        gNow += 3;
        const int coins = GameManager::getInstance()->runCoins;
        level->getTruck()->setRotation(row.rotation);
        level->grantUpsideDownBonus();
        EXPECT_EQ(GameManager::getInstance()->runCoins - coins, row.pays ? 10 : 0);
    }
    gNow += 2; // within 3 s of the last payment
    level->getTruck()->setRotation(180.0f);
    const int coins = GameManager::getInstance()->runCoins;
    level->grantUpsideDownBonus();
    EXPECT_EQ(GameManager::getInstance()->runCoins, coins);
}

TEST_F(LevelRulesTest, PassedRunsKeepTheBestTimeAndUnlockTheNextLevel)
{
    GameState* state = GameState::getInstance();
    GameManager* game = GameManager::getInstance();
    const struct {
        int level;
        int record;
        int time;
        int next;
        int wantRecord;
        int wantNext;
        int wantResult;
    } table[] = {
        {12, 0xffff, 300, 0, 300, 0xffff, 0},   // first pass: record, next unlocked
        {12, 250, 300, 0xffff, 250, 0xffff, 0}, // slower: record kept
        {12, 250, 200, 400, 200, 400, 0},       // faster; the next level's record stays
        {70, 0xffff, 300, -1, 300, -1, 2},      // the last level
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.level);
        game->level = row.level;
        state->setLevelRecord(row.level, row.record);
        if (row.next >= 0) state->setLevelRecord(row.level + 1, row.next);
        level->timeValue = row.time;
        level->recordResult();
        EXPECT_EQ(state->getLevelRecord(row.level), row.wantRecord);
        if (row.wantNext >= 0) EXPECT_EQ(state->getLevelRecord(row.level + 1), row.wantNext);
        EXPECT_EQ(game->result, row.wantResult);
        EXPECT_EQ(game->runTime, row.time);
    }
}

TEST_F(LevelRulesTest, ReviveNeedsThreeSamplesAndClearsDamageAndPedals)
{
    level->damage = 40;
    level->revive(); // no samples yet
    EXPECT_EQ(level->damage, 40);
    Truck* old = level->getTruck();
    // Tumble a little so that samples of an upside-down truck are taken, then revive.
    level->runStarted = true;
    old->body->SetTransform(old->body->GetPosition(), 3.0f);
    frames(30);
    ASSERT_GE(level->getRunRecorder()->count, 3);
    level->brakePressed = true;
    level->runOver = true;
    level->revive();
    EXPECT_NE(level->getTruck(), old);
    // The new truck is drawn as its bodies stand before any frame runs (the
    // pause screen that follows a revive shows it), upright even when the
    // truck was upside down.
    Truck* fresh = level->getTruck();
    for (Box2DSprite* part : {static_cast<Box2DSprite*>(fresh), fresh->rearWheel, fresh->frontWheel}) {
        const b2Vec2 at = part->body->GetPosition();
        EXPECT_FLOAT_EQ(part->getPositionX(), at.x * Box2DSprite::kPixelsPerMetre);
        EXPECT_FLOAT_EQ(part->getPositionY(), at.y * Box2DSprite::kPixelsPerMetre);
        EXPECT_FLOAT_EQ(part->getRotation(), part->body->GetAngle() * Box2DSprite::kDegreesPerRadian);
    }
    EXPECT_EQ(level->damage, 0);
    EXPECT_EQ(level->graceTicks, 30);
    EXPECT_FALSE(level->isRunOver());
    EXPECT_FALSE(level->brakePressed);
    EXPECT_EQ(level->getContactListener()->count, 0);
}

} // namespace
} // namespace levelscene
