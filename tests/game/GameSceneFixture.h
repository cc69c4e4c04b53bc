// A fresh Director per test (a window of 1080 x 720 points unless a test sets
// winSize) with the game's stand-in images of tests/data/game on the search
// paths, and the game singletons back at a new player's state (and the
// writable directory the run's own again, after the Director's purge).
#pragma once

#include <cstdlib>
#include <string>

#include "2d/DirectorFixture.h"
#include "game/GameTestSupport.h"
#include "tern/base/FileUtils.h"

namespace gametest {

inline std::string gameDataDir()
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/game/";
}

class GameSceneTest : public tern::test::DirectorTest {
protected:
    void SetUp() override
    {
        tern::test::DirectorTest::SetUp();
        auto* files = tern::FileUtils::getInstance();
        savedPaths = files->getOriginalSearchPaths();
        files->setSearchPaths({gameDataDir()});
        resetGameSingletons();
    }
    void TearDown() override
    {
        tern::FileUtils::getInstance()->setSearchPaths(savedPaths);
        tern::test::DirectorTest::TearDown();
        tern::GL::invalidateStateCache();
        resetGameSingletons();
    }
    std::vector<std::string> savedPaths;
};

} // namespace gametest
