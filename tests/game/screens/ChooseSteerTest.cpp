// The steering choice: either answer starts the level in that steering mode.
#include <gtest/gtest.h>

#include "game/screens/ScreenTestSupport.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/ZoomButton.h"

namespace {

class ChooseSteerTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        savedFactory = mainSceneLayer::getLevelFactory();
        // Levels built from the compiled tables.
        mainSceneLayer::setLevelFactory([](int n) -> mainSceneLayer* {
            return levelscene::ScriptedLevel::create([n](mainSceneLayer* l) { levelscene::dataTerrain(n, l); },
                                                     [n](mainSceneLayer* l) { levelscene::dataModules(n, l); });
        });
    }
    // The base teardown runs while the scripted factory is still installed. The saved factory goes
    // back last, so tests that run afterwards in the same process do not build their levels from
    // this one.
    void TearDown() override
    {
        ScreenTest::TearDown();
        mainSceneLayer::setLevelFactory(savedFactory);
    }
    mainSceneLayer::LevelFactory savedFactory;
    // Sets the question as open again on each call, so a test can call it repeatedly and still see
    // whether an answer clears askSteering.
    ChooseSteerLayer* open()
    {
        GameManager* game = GameManager::getInstance();
        game->level = 1;
        game->askSteering = true;
        start(ChooseSteerLayer::createScene());
        return running<ChooseSteerLayer>();
    }
    // The level layer of the running game scene, if one runs.
    mainSceneLayer* level() const
    {
        for (tern::Node* child : director->getRunningScene()->getChildren())
            if (auto* layer = dynamic_cast<mainSceneLayer*>(child)) return layer;
        return nullptr;
    }
};

TEST_F(ChooseSteerTest, EachAnswerStartsTheLevelInItsMode)
{
    struct Case {
        ZoomButton* (ChooseSteerLayer::*button)() const;
        int mode;
    };
    for (const Case& c : {Case{&ChooseSteerLayer::getTiltButton, 0}, Case{&ChooseSteerLayer::getTouchButton, 1}}) {
        ChooseSteerLayer* layer = open();
        // Starts from the opposite mode, so a leftover value cannot satisfy the check: for the
        // tilt button (mode 0) it is set to 1, and the tap has to bring it back to 0.
        GameManager::getInstance()->steeringMode = uint8_t(1 - c.mode);
        tapNode((layer->*c.button)());
        EXPECT_EQ(GameManager::getInstance()->steeringMode, c.mode);
        EXPECT_FALSE(GameManager::getInstance()->askSteering);
        // The mode and the flag are checked right after the tap, but the level is looked up only
        // once the fade has ended and its scene is the running one.
        finishFade();
        ASSERT_NE(level(), nullptr) << c.mode;
        // Button steering shows the on-screen pedals; tilt steering has none.
        ASSERT_NE(level()->getHud(), nullptr);
        EXPECT_EQ(level()->getHud()->accelerateButton != nullptr, c.mode == 1);
    }
}

TEST_F(ChooseSteerTest, ATouchOutsideTheButtonsDoesNothing)
{
    ChooseSteerLayer* layer = open();
    tap(30, 30);
    tap(540, 700);
    backKey();
    // Leaves time for a wrongly started scene change to show before the layer is compared.
    frames(40);
    EXPECT_EQ(running<ChooseSteerLayer>(), layer);
    EXPECT_TRUE(GameManager::getInstance()->askSteering);
}

TEST_F(ChooseSteerTest, LooksAsExpected)
{
    open();
    EXPECT_TRUE(matchesScreenshot("steering"));
}

} // namespace
