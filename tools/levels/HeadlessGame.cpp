/*
 * Sets up the process-wide game singletons so that a level can run without a window. The
 * constructor works through the GL view, the search paths, the scratch folder and the game state
 * in turn, and returns at the first step that fails. ok() turns true only at the end, so callers
 * have to check it before running a level. The destructor removes the scratch folder and leaves
 * the singletons as they are.
 */
#include "HeadlessGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/FileUtils.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace levelrun {

GamePaths GamePaths::fromEnvironment()
{
    GamePaths paths;
    const char* data = std::getenv("TERN_TEST_DATA");
    const char* resources = std::getenv("TERN_RESOURCES");
    paths.testData = data ? data : std::string(TERN_SOURCE_DIR) + "/tests/data";
    paths.resources = resources ? resources : std::string(TERN_SOURCE_DIR) + "/resources";
    return paths;
}

HeadlessGame::HeadlessGame(const GamePaths& paths)
{
    tern::Director* director = tern::Director::getInstance();
    tern::GLViewImpl* view = tern::GLViewImpl::createHeadless("levels", 1080, 720);
    if (!view) {
        std::fprintf(stderr, "no headless GL view\n");
        return;
    }
    director->setOpenGLView(view);
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::EXACT_FIT);
    director->getEventDispatcher()->setEnabled(true);

    const std::string fixtures = paths.testData + "/game/level";
    const std::string art = paths.resources + "/ipad";
    auto* files = tern::FileUtils::getInstance();
    if (paths.artFirst)
        files->setSearchPaths({art, fixtures, paths.resources});
    else
        files->setSearchPaths({fixtures, paths.resources, art});
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char scratch[] = "/tmp/ternlevelsXXXXXX";
    if (!mkdtemp(scratch)) {
        std::fprintf(stderr, "no scratch folder\n");
        return;
    }
    _writable = scratch;
    files->setWritablePath(_writable + "/");

    GameManager* game = GameManager::getInstance();
    game->paused = false;
    game->steeringMode = 0;
    game->challengeMode = 0;
    game->debugMode = false;
    game->fromBackground = false;
    GameState::getInstance()->reset();
    _ok = true;
}

HeadlessGame::~HeadlessGame()
{
    if (!_writable.empty()) {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(_writable, error);
    }
}

} // namespace levelrun
