// The headless tour: from the splash to a passed level 1 in button steering
// (paused and resumed on the way), then the garage, with a picture of every
// screen on the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ScreenTour.h"
#include "game/screens/ScreenTestSupport.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneLayer.h"

namespace {

using ScreenTourTest = screentest::ScreenTest;

TEST_F(ScreenTourTest, GoesFromTheSplashToAPassedFirstLevelAndKeepsAPictureOfEachScreen)
{
    const auto saved = mainSceneLayer::getLevelFactory();
    mainSceneLayer::setLevelFactory([](int n) -> mainSceneLayer* {
        return levelscene::ScriptedLevel::create([n](mainSceneLayer* l) { levelscene::dataTerrain(n, l); },
                                                 [n](mainSceneLayer* l) { levelscene::dataModules(n, l); });
    });
    const std::string dir = gametest::writableDir() + "tour/";
    std::filesystem::create_directories(dir);

    EXPECT_EQ(runScreenTour(dir), 0);
    mainSceneLayer::setLevelFactory(saved);

    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(game->steeringMode, 1);
    EXPECT_EQ(game->challengeMode, 0);
    EXPECT_NE(GameState::getInstance()->getLevelRecord(1), 0xffff); // the pass was saved
    for (const char* shot : {"01_splash", "02_main_menu", "03_chapters", "04_levels", "05_steering", "06_level",
                             "07_pause", "08_result", "09_garage"})
        EXPECT_TRUE(std::filesystem::exists(dir + shot + ".png")) << shot;
    std::filesystem::remove_all(dir);
}

} // namespace
