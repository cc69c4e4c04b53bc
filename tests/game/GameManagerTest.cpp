// The rule book against its tables (stars, prices, the reward schedule), the
// chapter gate, skipping, product selection, the throttles, the music choice
// and the localised image names.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "game/GameTestSupport.h"
#include "gameplay/BodyNode.h"
#include "app/bridge/CommandBridge.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "tern/2d/Node.h"

namespace {

// The star table as the rule book prints it, ten levels a row.
const char* const kStarRows[] = {
    "30/25/21 39/30/25 38/33/28 42/35/30 43/37/32 41/35/30 47/37/32 48/40/36 50/43/37 58/51/46",
    "64/58/53 66/62/57 63/55/50 70/66/62 60/53/48 58/52/46 70/66/62 57/52/48 62/56/51 60/52/46",
    "55/50/44 63/47/42 64/59/54 58/47/42 54/46/43 60/52/48 42/36/33 55/47/43 60/51/46 56/46/38",
    "66/58/50 68/62/56 64/58/54 56/51/46 60/54/50 54/47/42 53/48/44 51/45/40 61/56/52 60/54/48",
    "50/44/38 50/44/38 51/46/41 59/55/52 48/42/37 45/37/32 53/48/44 43/37/33 57/51/46 53/48/43",
    "53/48/43 50/43/37 51/46/42 52/46/42 52/47/42 51/46/42 53/49/46 54/50/46 59/54/50 55/50/46",
    "53/48/43 73/68/64 57/53/50 52/46/42 52/47/42 60/56/52 50/46/42 52/46/42 42/36/33 48/42/38",
};

// {product, price, run count that schedules it (0: none)}.
const int kCatalogue[][3] = {
    {1, 0, 0},      {2, 2000, 6},   {3, 2500, 12},  {4, 2000, 18},  {5, 2500, 24},  {6, 2500, 30},
    {7, 2500, 36},  {8, 2500, 42},  {9, 3000, 48},  {10, 3000, 54}, {11, 0, 0},     {12, 500, 3},
    {13, 1000, 9},  {14, 1000, 15}, {15, 1000, 21}, {16, 1500, 27}, {17, 1500, 33}, {18, 1500, 39},
    {19, 1200, 45}, {20, 1200, 51}, {21, 5000, 0},  {22, 10000, 0}, {23, 2000, 60}, {24, 2000, 66},
    {25, 2500, 72}, {26, 2500, 78}, {27, 1500, 57}, {28, 1500, 63}, {29, 1500, 69}, {30, 1500, 75},
};

// Each test gets a fresh GameManager and GameState with no stored profile, and changes the state's
// arrays directly to set up a case. Records and ownership flags are indexed from 0 while levels
// and products count from 1, so level 7 is levelRecords[6]. The fake backend and the pinned clock
// are members, so they are in place before SetUp() and outlive TearDown().
class GameManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The stored profile goes before the singletons are reset, so the new ones cannot pick up
        // what an earlier test saved.
        gametest::removeWritable("profiledata");
        gametest::resetGameSingletons();
        gm = GameManager::getInstance();
        state = GameState::getInstance();
    }
    void TearDown() override { gametest::resetGameSingletons(); }

    gametest::FakeBackend backend;
    gametest::PinnedClock clock{5000};
    GameManager* gm = nullptr;
    GameState* state = nullptr;
};

TEST_F(GameManagerTest, StarThresholdsFollowTheTable)
{
    int level = 1;
    for (const char* row : kStarRows) {
        std::istringstream cells(row);
        int t1, t2, t3;
        char slash;
        // Reads one "t1/t2/t3" cell per pass, since >> skips the blanks; the loop ends when the
        // row runs out.
        while (cells >> t1 >> slash >> t2 >> slash >> t3) {
            const auto times = gm->getStarTimes(level);
            EXPECT_EQ(times[0], t1) << "level " << level;
            EXPECT_EQ(times[1], t2) << "level " << level;
            EXPECT_EQ(times[2], t3) << "level " << level;
            // Each bound is inclusive; a tenth more loses the star.
            EXPECT_EQ(gm->getStars(t3 * 10, level), 3);
            EXPECT_EQ(gm->getStars(t3 * 10 + 1, level), 2);
            EXPECT_EQ(gm->getStars(t2 * 10 + 1, level), 1);
            EXPECT_EQ(gm->getStars(t1 * 10 + 1, level), 0);
            // A skipped level (200) shows three stars everywhere.
            EXPECT_EQ(gm->getStars(200, level), 3);
            ++level;
        }
    }
    // Seven rows of ten levels; a row that stopped parsing early would leave the counter short.
    EXPECT_EQ(level, 71);
    EXPECT_EQ(gm->getStars(210, 1), 3);
    EXPECT_EQ(gm->getStars(250, 1), 2);
    EXPECT_EQ(gm->getStars(300, 1), 1);
    EXPECT_EQ(gm->getStars(301, 1), 0);
    // 0 and 0xffff are markers, not times: a level not yet open and one open but unfinished.
    // Neither earns a star, although 0 is below every bound.
    EXPECT_EQ(gm->getStars(0, 1), 0);
    EXPECT_EQ(gm->getStars(0xffff, 1), 0);
}

TEST_F(GameManagerTest, PricesAndTheRewardScheduleFollowTheCatalogue)
{
    for (const auto& item : kCatalogue)
        EXPECT_EQ(gm->getPrice(item[0]), item[1]) << "product " << item[0];
    // Numbers outside the catalogue cost 0, the same answer as for the free products 1 and 11.
    for (int product : {0, -1, 31, 50, 64, 65})
        EXPECT_EQ(gm->getPrice(product), 0) << "product " << product;

    for (const auto& item : kCatalogue) {
        if (item[2] == 0) continue;
        state->misc[GameState::kRunCount] = item[2];
        EXPECT_EQ(gm->getScheduledReward(), item[0]) << "run count " << item[2];
        // Owning the product cancels its reward: the answer becomes -1 and no other product takes
        // its place.
        state->productOwned[item[0] - 1] = 1;
        EXPECT_EQ(gm->getScheduledReward(), -1);
    }
    // Covers counts before the schedule, between two entries and after the last one at 78; 81
    // would be the next multiple of three.
    for (int runs : {-1, 0, 4, 79, 81}) {
        state->misc[GameState::kRunCount] = runs;
        EXPECT_EQ(gm->getScheduledReward(), -1) << runs;
    }
}

TEST_F(GameManagerTest, AChapterOpensWithTwentyStarsOfTheTenLevelsBefore)
{
    // Levels 1..6 with three stars, level 7 with one: 19 stars.
    for (int level = 1; level <= 6; ++level)
        state->levelRecords[level - 1] = 200;
    state->levelRecords[6] = 470; // level 7: one star (t1 47)
    EXPECT_TRUE(gm->isChapterLocked(11));
    // Being marked open is not enough: level 11 stays locked until it has a real time or the stars
    // suffice.
    state->levelRecords[10] = 0xffff;
    EXPECT_TRUE(gm->isChapterLocked(11));
    // Level 7 has the bounds 47/37/32, so 370 just reaches two stars and 18 + 2 = 20 meets the
    // gate.
    state->levelRecords[6] = 370; // two stars: 20
    EXPECT_FALSE(gm->isChapterLocked(11));
    state->levelRecords[6] = 0;
    // Only 18 stars are left here, so it is the recorded time alone that keeps level 11 open.
    state->levelRecords[10] = 640; // level 11 played: never gated
    EXPECT_FALSE(gm->isChapterLocked(11));
    // Only the first level of a later group of ten is gated: level 1 has nothing before it, and
    // the others here lie inside a group. Level 61 below is gated because levels 51 to 60 have no
    // stars.
    for (int level : {1, 2, 10, 12, 70})
        EXPECT_FALSE(gm->isChapterLocked(level)) << level;
    EXPECT_TRUE(gm->isChapterLocked(61));
    EXPECT_EQ(gm->getTotalStars(), 19); // 18 above plus level 11 at its one-star bound
}

TEST_F(GameManagerTest, SkippingALevelRecordsTwentySecondsAndOpensTheNext)
{
    gm->level = 5;
    // 150 is already better than the 200 a skip would record, so the skip changes nothing and
    // level 6 stays closed.
    state->levelRecords[4] = 150;
    gm->skipLevel();
    EXPECT_EQ(state->getLevelRecord(5), 150);
    EXPECT_EQ(state->getLevelRecord(6), 0);

    // 420 is worse than 200, so it is replaced, and level 6 goes from 0 to the open marker 0xffff.
    state->levelRecords[4] = 420;
    gm->skipLevel();
    EXPECT_EQ(state->getLevelRecord(5), 200);
    EXPECT_EQ(state->getLevelRecord(6), 0xffff);
    // A separate object reads the profile back, which shows that skipLevel() saved it.
    GameState fromFile;
    ASSERT_TRUE(fromFile.load());
    EXPECT_EQ(fromFile.getLevelRecord(6), 0xffff);

    gm->level = 8;
    state->levelRecords[7] = 0xffff;
    state->levelRecords[8] = 333; // the next level's record stays
    gm->skipLevel();
    EXPECT_EQ(state->getLevelRecord(9), 333);

    // Level 70 is the last: its own record is still set, but there is no next level to open.
    gm->level = 70;
    state->levelRecords[69] = 0xffff;
    gm->skipLevel();
    EXPECT_EQ(state->getLevelRecord(70), 200);
}

TEST_F(GameManagerTest, SelectingAProductSetsTruckOrWheelAndSaves)
{
    const struct {
        // Products 1 to 10 are trucks 0 to 9 and 11 to 20 are wheels 0 to 9; 23 to 26 continue the
        // trucks at 10 and 27 to 30 the wheels at 10.
        int product, truck, wheel;
    } cases[] = {{1, 0, 0},  {5, 4, 0},  {10, 9, 0}, {23, 10, 0}, {26, 13, 0},
                 {11, 0, 0}, {12, 0, 1}, {20, 0, 9}, {27, 0, 10}, {30, 0, 13}};
    for (const auto& c : cases) {
        state->selectedTruck = state->selectedWheel = 0;
        gm->selectProduct(c.product);
        EXPECT_EQ(state->selectedTruck, c.truck) << c.product;
        EXPECT_EQ(state->selectedWheel, c.wheel) << c.product;
    }
    // The selections above saved a profile. It is removed so that an empty read at the end proves
    // that none of the next calls wrote one.
    gametest::removeWritable("profiledata");
    state->selectedTruck = 3;
    // 21 and 22 are the crash upgrades, which cannot be selected, and the other numbers are
    // outside the catalogue.
    for (int product : {21, 22, 31, 0, 65})
        gm->selectProduct(product);
    EXPECT_EQ(state->selectedTruck, 3);
    EXPECT_TRUE(gametest::readFileBytes(GameState::profilePath()).empty()); // nothing saved
}

TEST_F(GameManagerTest, CrashLimitsFollowTheUpgrades)
{
    EXPECT_EQ(gm->getCrashLimit(), 100);
    // Index 20 is product 21. The upgrades do not add up: product 22 gives 500 with or without it.
    state->productOwned[20] = 1;
    EXPECT_EQ(gm->getCrashLimit(), 200);
    state->productOwned[21] = 1;
    EXPECT_EQ(gm->getCrashLimit(), 500);
    state->productOwned[20] = 0;
    EXPECT_EQ(gm->getCrashLimit(), 500);
}

TEST_F(GameManagerTest, RecordQueriesAreThrottledToOneAMinute)
{
    EXPECT_TRUE(gm->refreshMyRecords());
    // 59 seconds after the first query is refused, and exactly 60 is allowed. The refused call
    // must not reach the backend, hence the count of 2.
    clock.set(5059);
    EXPECT_FALSE(gm->refreshMyRecords());
    clock.set(5060);
    EXPECT_TRUE(gm->refreshMyRecords());
    EXPECT_EQ(backend.count("queryMyRecords"), 2);
}

TEST_F(GameManagerTest, MusicRestartsOnlyWhenItChangesBetweenMenuAndLevel)
{
    gametest::SoundLog sounds;
    // Asking for level music before any menu music has started is ignored.
    gm->playMusic(false); // nothing has played yet
    EXPECT_TRUE(sounds.music.empty());
    gm->playMusic(true);
    gm->playMusic(true);
    ASSERT_EQ(sounds.music.size(), 1u);
    // The menu has two tracks and either may be chosen, so the test accepts both.
    EXPECT_TRUE(sounds.music[0] == "audio/menubgaudio.mp3" || sounds.music[0] == "audio/menubgaudio2.mp3");
    gm->playMusic(false);
    gm->playMusic(false);
    ASSERT_EQ(sounds.music.size(), 2u);
    EXPECT_EQ(sounds.music[1], "audio/bgaudio.mp3");
}

TEST_F(GameManagerTest, LocalizedNamesRotateThroughThreeBuffers)
{
    const char* name = "start.png";
    // EXPECT_EQ compares the pointers here: without a localised variant the caller's own string
    // comes back, not a copy.
    EXPECT_EQ(gm->localizedImage(name), name);

    GameManager::setLanguageSource([] { return tern::LanguageType::CHINESE; });
    const char* a = gm->localizedImage("play.png");
    const char* b = gm->localizedImage("garage.png");
    const char* c = gm->localizedImage("back.png");
    EXPECT_STREQ(a, "play-cn.png");
    EXPECT_STREQ(b, "garage-cn.png");
    EXPECT_STREQ(c, "back-cn.png");
    const char* d = gm->localizedImage("next.png");
    // A returned name holds only until the third call after it, so callers must use or copy it
    // before then.
    EXPECT_EQ(d, a); // the fourth call reuses the first buffer
    EXPECT_STREQ(a, "next-cn.png");
    const std::string longName(70, 'x');
    EXPECT_EQ(gm->localizedImage(longName.c_str()), longName.c_str()); // would not fit: unchanged
    // The source is set on the class rather than on one object, so it is put back here for the
    // tests that follow.
    GameManager::setLanguageSource(nullptr);
}

TEST_F(GameManagerTest, TheInterstitialNoticeGoesOnTopOfItsParent)
{
    tern::Node* parent = tern::Node::create();
    gm->showAdTime(parent); // no notice layer known yet
    EXPECT_EQ(parent->getChildrenCount(), 0);
    GameManager::setAdNoticeFactory([] { return tern::Node::create(); });
    gm->showAdTime(parent); // the ad layer's check answers 1
    ASSERT_EQ(parent->getChildrenCount(), 1);
    // The order of 100 draws the notice above siblings with a lower one.
    EXPECT_EQ(parent->getChildren().at(0)->getLocalZOrder(), 100);
    GameManager::setAdNoticeFactory(nullptr);
}

TEST(IsTouchingTag, FindsTheTagOfABodyInTouchingContact)
{
    b2World world(b2Vec2(0, -10));
    tern::Node* groundNode = tern::Node::create();
    groundNode->setTag(9);
    tern::Node* wheelNode = tern::Node::create();
    wheelNode->setTag(2);

    b2BodyDef groundDef;
    // The node is attached through the definition here and on the finished body for the wheel, so
    // both ways are covered.
    setBodyNode(groundDef, groundNode);
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-10, 0), b2Vec2(10, 0));
    ground->CreateFixture(&edge, 0);

    b2BodyDef wheelDef;
    wheelDef.type = b2_dynamicBody;
    wheelDef.position.Set(0, 3);
    b2Body* wheel = world.CreateBody(&wheelDef);
    setBodyNode(wheel, wheelNode);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    wheel->CreateFixture(&circle, 1);

    // Box2D finds contacts while stepping, so before the first step nothing touches.
    EXPECT_FALSE(isTouchingTag(ground, 2));
    // Two simulated seconds. The wheel's centre falls from 3 to 0.5, which takes about 0.7 seconds
    // at 10 m/s², so it has time to settle.
    for (int i = 0; i < 120; ++i)
        world.Step(1.0f / 60, 3, 2);
    EXPECT_TRUE(isTouchingTag(ground, 2));
    EXPECT_TRUE(isTouchingTag(ground, 9)); // either side of the contact counts
    EXPECT_FALSE(isTouchingTag(ground, 3));
    EXPECT_EQ(bodyNode(wheel), wheelNode);
    EXPECT_EQ(bodyNode(nullptr), nullptr);
}

} // namespace
