/*
 * Puts a run on flat ground into a real game scene and ends it on request. SetUp removes old
 * recordings and installs a fake ad network, startRun builds the scene through a scripted level
 * factory and picks the level and the HUD out of its children, and pass and fail set the outcome
 * and call the level's own finishing steps. The fake network reaches the fixture's ads through a
 * file-wide pointer that is set in SetUp and cleared in TearDown. A test must have started a run
 * before it calls pass or fail, because both use the level without a check.
 */
#include "game/screens/RunScreenFixture.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/ads/ADManager.h"
#include "app/bridge/CommandBridge.h"
#include "game/support/LevelSceneFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/mainSceneLayer.h"
#include "screens/PurchaseLayer.h"
#include "screens/mainMenuLayer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Sprite.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/Texture2D.h"

namespace runscreens {

namespace {

// Points to the ads of the running test and is null between tests; the fake then has nothing to
// offer and counts nothing.
FakeAds* s_ads = nullptr;

class FakeAdNetwork final : public AdNetworkWrapper {
public:
    void initialize() override {}
    void setId(const std::string&, const std::string&, const std::string&, const std::string&,
               const std::string&) override
    {}
    bool showBanner(bool, int) override { return false; }
    bool havingInterstitial() override { return s_ads && s_ads->interstitial; }
    bool showInterstital() override
    {
        // A show is only counted and reported as started; nothing here signals that the video or
        // picture has ended.
        if (s_ads) ++s_ads->interstitialShows;
        return true;
    }
    bool havingRewardVideo() override { return s_ads && s_ads->reward; }
    bool showRewardVideo() override
    {
        if (s_ads) ++s_ads->rewardShows;
        return true;
    }
    bool showOpenAd() override { return false; }
    void clearAll() override {}
};

tern::Node* makeNotice()
{
    // Counting happens at creation, so a notice that has already been removed still counts.
    ++RunScreenTest::noticesMade;
    auto* notice = tern::Node::create();
    notice->setName("adNotice");
    return notice;
}

std::string dataDir()
{
    // The default is relative, so without the variable the tests must run from the directory that
    // holds tests/data.
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data");
}

} // namespace

int RunScreenTest::noticesMade = 0;

void RunScreenTest::SetUp()
{
    screentest::ScreenTest::SetUp();
    // The level's stand-in pictures behind the game's art.
    auto* files = tern::FileUtils::getInstance();
    auto paths = files->getSearchPaths();
    // Appended last, so a file of the same name in an earlier search path wins.
    paths.push_back(dataDir() + "/game/level/");
    files->setSearchPaths(paths);

    // Recordings of earlier tests would race as ghosts.
    for (int n = 1; n <= 70; ++n) {
        gametest::removeWritable("TruckInfo_" + std::to_string(n));
        gametest::removeWritable("TruckInfoL_" + std::to_string(n));
    }
    gametest::removeWritable("profiledata");

    s_ads = &ads;
    // The factory is installed before the manager is configured, so that the network it makes is
    // the fake one.
    ADManager::setWrapperFactory([](int) { return std::make_unique<FakeAdNetwork>(); });
    ADManager::sharedADManager()->setPara(0, "", "", "", "", 0, 0);
    noticesMade = 0;
    mainMenuLayer::links().garageScene = [] { return PurchaseLayer::createScene(); };
    GameManager::setAdNoticeFactory(makeNotice);
    // A fixed seed gives each test the same random sequence, whichever tests ran before it.
    std::srand(1);
}

void RunScreenTest::TearDown()
{
    GameManager::setAdNoticeFactory(nullptr);
    mainMenuLayer::links() = {};
    // The screens are taken down while the fake network still exists. The manager goes next, and
    // s_ads is cleared after it, because ads is a member of this fixture and dies with it.
    screentest::ScreenTest::TearDown();
    ADManager::destroyInstance();
    ADManager::setWrapperFactory(nullptr);
    s_ads = nullptr;
    mainSceneLayer::setLevelFactory(nullptr);
}

mainSceneHud* RunScreenTest::startRun(int levelNumber)
{
    GameManager::getInstance()->level = levelNumber;
    // The factory ignores the level number, so each level gets the same flat ground; the number
    // reaches the screens through GameManager.
    mainSceneLayer::setLevelFactory([](int) -> mainSceneLayer* {
        return levelscene::ScriptedLevel::create(
            [](mainSceneLayer* l) {
                const auto flat = levelscene::flatSegment(0.0f);
                l->addTerrainSegment(flat.data(), int(flat.size()), levelscene::kBox);
            },
            nullptr);
    });
    tern::Scene* scene = mainSceneLayer::createScene();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
        frames(3);
    } else {
        start(scene);
        frames(2);
    }
    // Cleared first, so that a failed later start leaves no pointers into the replaced scene.
    _level = nullptr;
    _hud = nullptr;
    if (!scene) return nullptr;
    for (tern::Node* child : scene->getChildren()) {
        if (auto* l = dynamic_cast<levelscene::ScriptedLevel*>(child)) _level = l;
        if (auto* h = dynamic_cast<mainSceneHud*>(child)) _hud = h;
    }
    // The flag is set by hand, so a test need not play through the start of the run.
    if (_level) _level->runStarted = true;
    return _hud;
}

void RunScreenTest::pass(int timeValue)
{
    // The time goes in before the result is recorded; 700 stands for 70.0 s.
    _level->timeValue = timeValue;
    _level->runOver = true;
    _level->recordResult();
}

void RunScreenTest::fail(int reason)
{
    GameManager* game = GameManager::getInstance();
    // The result and its reason must be in place before finishRun, which ends the run on the
    // strength of them.
    game->result = 1;
    game->failReason = reason;
    _level->runOver = true;
    _level->finishRun();
}

bool RunScreenTest::inGarage() const { return running<PurchaseLayer>() != nullptr; }

std::string RunScreenTest::imageOf(tern::MenuItem* item)
{
    // A null item, an item of another kind and an image without a texture all end in "", so a test
    // can compare the name without checking first.
    auto* sprite = item ? dynamic_cast<tern::MenuItemSprite*>(item) : nullptr;
    auto* image = sprite ? dynamic_cast<tern::Sprite*>(sprite->getNormalImage()) : nullptr;
    if (!image || !image->getTexture()) return "";
    const std::string& path = image->getTexture()->getPath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace runscreens
