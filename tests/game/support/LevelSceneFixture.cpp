/*
 * Gives each test a headless game with known global state, and runs levels whose content comes
 * from callbacks or from the compiled level data. SetUp resets the GameManager and GameState
 * singletons, points the file search at test images and routes sound effects into a per-test list.
 * makeScene then installs a factory that yields a ScriptedLevel, starts the scene and advances it
 * until its timers run, after which levelOf finds the layer. TearDown detaches the hooks that
 * refer to the fixture before the fixture itself goes away.
 */
#include "LevelSceneFixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "levels/LevelData.h"
#include "tern/2d/Scene.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/FileUtils.h"
#include "tern/renderer/TextureCache.h"

namespace levelscene {

namespace {
// Where the sound backend records effect paths. It points at the running test's sounds member and
// is null between tests, when effects are dropped.
std::vector<std::string>* gSounds = nullptr;
}

ScriptedLevel* ScriptedLevel::create(Build terrain, Build modules)
{
    auto* level = new ScriptedLevel();
    level->_terrain = std::move(terrain);
    level->_modules = std::move(modules);
    // The qualified call runs Layer's init directly, without virtual dispatch. On success the
    // level is autoreleased, so a caller that wants to keep it must retain it or add it to a
    // parent.
    if (!level->tern::Layer::init()) {
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

void ScriptedLevel::createlevel()
{
    // Counted before the null check, so a level without a terrain function still records the call.
    ++createlevelCalls;
    if (_terrain) _terrain(this);
}

void ScriptedLevel::createmodules()
{
    if (_modules) _modules(this);
}

void dataTerrain(int level, mainSceneLayer* layer)
{
    const levels::LevelData* data = levels::levelData(level);
    const levels::TerrainSegmentData* segments = levels::terrainSegments(data->terrain);
    for (int k = 0; k < levels::kSegmentCount; ++k)
        layer->addTerrainSegment(segments[k].points, segments[k].count, levels::terrainBox(data->terrain));
}

void dataModules(int level, mainSceneLayer* layer)
{
    const levels::LevelData* data = levels::levelData(level);
    for (int m = 0; m < data->moduleCount; ++m) {
        const levels::ModuleData& module = data->modules[m];
        // Modules are placed in the terrain's box, the same one dataTerrain passes, so both share
        // one coordinate frame; offset then positions each module.
        layer->addModule(module.points, module.count, levels::terrainBox(data->terrain), levels::kModuleTextureIndex,
                         module.offset);
    }
}

std::vector<tern::Vec2> flatSegment(float py)
{
    std::vector<tern::Vec2> points;
    // Multiples of 5 are exact in float, so the loop reaches 15 itself: seven points, from -15 to
    // 15.
    for (float px = -15.0f; px <= 15.0f; px += 5.0f)
        points.emplace_back(px, py);
    return points;
}

void LevelSceneTest::SetUp()
{
    DirectorTest::SetUp();
    auto* view = new tern::test::HeadlessView(&viewEnded);
    director->setOpenGLView(view);
    // Drops the reference from new. The lines below still use view, so they rely on the director
    // holding its own.
    view->release();
    view->setFrameSize(1080, 720);
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::EXACT_FIT);

    const char* data = std::getenv("TERN_TEST_DATA");
    auto* files = tern::FileUtils::getInstance();
    // The fixtures' images, and the game's font from the resources.
    const char* resources = std::getenv("TERN_RESOURCES");
    files->setSearchPaths(
        {std::string(data ? data : "tests/data") + "/game/level", std::string(resources ? resources : "resources")});
    // mkdtemp overwrites the trailing Xs in place, so this has to be a writable array and not a
    // string literal.
    char scratch[] = "/tmp/levelsceneXXXXXX";
    writable = mkdtemp(scratch);
    files->setWritablePath(writable + "/");

    GameManager* game = GameManager::getInstance();
    game->level = 1;
    game->result = 0;
    game->failReason = 0;
    game->paused = false;
    game->steeringMode = 0;
    game->challengeMode = 0;
    game->debugMode = false;
    game->fromBackground = false;
    GameState::getInstance()->reset();

    gSounds = &sounds;
    GameSound::Backend backend;
    backend.playEffect = [](const char* path) {
        if (gSounds) gSounds->push_back(path);
    };
    GameSound::setBackend(backend);
    // A fixed seed makes std::rand() give the same sequence in every test.
    std::srand(1);
}

void LevelSceneTest::TearDown()
{
    GameSound::setBackend(GameSound::Backend{});
    // sounds is a member of the fixture, so the global must not keep pointing at it after the
    // test.
    gSounds = nullptr;
    GameManager::getInstance()->paused = false;
    tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
    DirectorTest::TearDown();
    std::filesystem::remove_all(writable);
}

tern::Scene* LevelSceneTest::makeScene(ScriptedLevel::Build terrain, ScriptedLevel::Build modules)
{
    // The lambda holds copies of both functions, so the factory stays usable after makeScene
    // returns. It ignores the level number it is given.
    mainSceneLayer::setLevelFactory(
        [terrain, modules](int) -> mainSceneLayer* { return ScriptedLevel::create(terrain, modules); });
    tern::Scene* scene = mainSceneLayer::createScene();
    if (scene) {
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        // The scene enters at the end of the first frame; its timers start
        // on the second and first fire on the third.
        for (int i = 0; i < 3; ++i)
            director->mainLoop(1.0f / 60.0f);
    }
    return scene;
}

ScriptedLevel* LevelSceneTest::levelOf(tern::Scene* scene)
{
    // Looks at direct children only and returns null when none is a ScriptedLevel.
    for (tern::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<ScriptedLevel*>(child)) return level;
    return nullptr;
}

void LevelSceneTest::frames(int n)
{
    for (int i = 0; i < n; ++i)
        director->mainLoop(1.0f / 60.0f);
}

} // namespace levelscene
