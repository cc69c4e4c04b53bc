// Loading ahead: a screen whose pictures were loaded ahead decodes none
// itself, and the splash asks for the main menu's pictures while it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/screens/ScreenTestSupport.h"
#include "gameplay/GameManager.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/particleLevels.h"
#include "screens/ChooseSteerLayer.h"
#include "screens/LoadAhead.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "screens/splashLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/TextureCache.h"

namespace {

// Compares the files in the texture cache before and after a screen is shown, to find pictures the
// screen had to decode itself. A test starts a list with loadAhead(), arrive() pumps frames until
// the loader thread has delivered it, and cachedFiles() then takes the snapshot that later
// additions are measured against. The cache and the level factory are shared by the whole process,
// so the caches are emptied between cases and the factory is put back after each test.
class LoadAheadTest : public screentest::ScreenTest {
protected:
    // The game's own level classes, whatever an earlier test left.
    void SetUp() override
    {
        ScreenTest::SetUp();
        savedFactory = mainSceneLayer::getLevelFactory();
        // The level case below builds a real level scene, so its pictures must be those of the
        // game's own level classes.
        mainSceneLayer::setLevelFactory(levels::createLevelLayer);
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        mainSceneLayer::setLevelFactory(savedFactory);
    }
    mainSceneLayer::LevelFactory savedFactory;

    tern::TextureCache* cache() const { return director->getTextureCache(); }

    // The image files in the cache (keys of textures made from a file).
    std::set<std::string> cachedFiles() const
    {
        std::set<std::string> files;
        std::istringstream lines(cache()->getCachedTextureInfo());
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] != '"') continue;
            // Each texture's line begins with its key in quotes. For "a.png" the closing quote is
            // at index 6, so five characters are taken from index 1.
            const std::string key = line.substr(1, line.find('"', 1) - 1);
            // Keys that are no file on disk belong to textures made in memory and are left out.
            if (std::filesystem::is_regular_file(key)) files.insert(key);
        }
        return files;
    }

    // Runs frames without moving time on until every picture is cached (the
    // loader thread decodes in real time); false after 120 s.
    bool arrive(const std::vector<std::string>& pictures)
    {
        // Measured on the steady clock because the frames below pass no game time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            bool all = true;
            // Once one picture is missing the rest are not looked up. An empty list counts as
            // arrived at once.
            for (const std::string& picture : pictures)
                all = all && cache()->getTextureForKey(picture) != nullptr;
            if (all) return true;
            // A frame of zero length lets the finished pictures be taken into the cache while
            // timers and actions stand still, so the screen under test cannot move on during the
            // wait.
            frames(1, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(LoadAheadTest, AScreenLoadedAheadDecodesNoPictureItself)
{
    using Pictures = std::function<std::vector<std::string>()>;
    // Joins two picture lists, but only when the result is called. The functions are captured by
    // value because the returned lambda outlives this call.
    const auto both = [](Pictures a, Pictures b) {
        return [a, b] {
            std::vector<std::string> all = a(), more = b();
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
    };
    const Pictures none = [] { return std::vector<std::string>(); };
    struct Case {
        const char* screen;
        Pictures pictures;
        std::function<tern::Scene*()> create;
        Pictures next; // what the screen itself loads ahead (may arrive while it shows)
    };
    // A screen's own requests must be listed under next, or a picture arriving from the loader
    // while it shows would be reported as decoded by the screen.
    const Case cases[] = {
        {"main menu", screens::mainMenuPictures, mainMenuLayer::createScene,
         both(screens::chapterPictures, screens::levelSelectionPictures)},
        {"chapters", screens::chapterPictures, chapterLayer::createScene, none},
        {"levels", screens::levelSelectionPictures, levelLayer::createScene,
         both(screens::steeringChoicePictures, screens::levelPictures)},
        {"steering choice", screens::steeringChoicePictures, ChooseSteerLayer::createScene, screens::levelPictures},
        {"level", screens::levelPictures, mainSceneLayer::createScene, none},
    };
    GameManager::getInstance()->level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // An empty scene takes the place of the previous case's screen, so that its sprites let go
        // of their textures before the caches are cleared.
        start(tern::Scene::create());
        frames(2);
        // Sprite frames hold on to their textures. Frames left from an earlier case would let a
        // screen draw without its sheet having been loaded ahead and so hide a gap in the list.
        tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
        cache()->removeAllTextures();
        screens::loadAhead(c.pictures());
        ASSERT_TRUE(arrive(c.pictures()));
        // Taken before the screen is created; whatever file appears later and is not in this set
        // counts against the screen.
        std::set<std::string> known = cachedFiles();
        // File textures are keyed by full path, so the short names have to be resolved before they
        // can be compared.
        for (const std::string& picture : c.next())
            known.insert(tern::FileUtils::getInstance()->fullPathForFilename(picture));
        start(c.create());
        frames(30);
        std::string decoded;
        // Collects the short names of all offenders, so that a failure lists every missing picture
        // at once.
        for (const std::string& file : cachedFiles())
            if (!known.count(file)) decoded += " " + std::filesystem::path(file).filename().string();
        EXPECT_EQ(decoded, "") << "pictures the screen decoded itself";
    }
}

TEST_F(LoadAheadTest, AMissingOrCachedPictureDoesNotStopTheOthers)
{
    cache()->addImage("cloud1.png");
    // The missing names stand before and between good ones, and one picture is cached already. A
    // loader that stopped at either kind would never deliver cloud2.png and cloud3.png.
    screens::loadAhead({"no-such-picture.png", "cloud1.png", "no-such-either.png", "cloud2.png", "cloud3.png"});
    EXPECT_TRUE(arrive({"cloud1.png", "cloud2.png", "cloud3.png"}));
}

TEST_F(LoadAheadTest, TheSplashLoadsTheMainMenuAheadBeforeItHandsOver)
{
    start(splashLayer::createScene());
    ASSERT_TRUE(arrive(screens::mainMenuPictures()));
    // arrive() moved no time on, so the splash must still be showing when the last picture is
    // there.
    EXPECT_NE(running<splashLayer>(), nullptr);
}

} // namespace
