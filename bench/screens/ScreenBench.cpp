// Screen benchmark, headless at 1080 x 720:
//   1. the time from the start of the program to the splash's first drawn
//      frame (view, Director, first scene, first frame);
//   2. 100 round trips main menu -> chapter selection -> level selection ->
//      back key -> back key, each screen reached through its 0.5 s fade,
//      with the resident memory and the live engine objects after every 10.
//   3. a level played for 10 s, then back to the main menu: the resident
//      memory and the node heap's regions at the level and at the menu.
// The memory of a trip should come back: the figures stay flat.
//
//   build/release/bench/tern_screens_bench [trips] [level]      (from the source folder)
#include <GLES2/gl2.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/bridge/CommandBridge.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameState.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/particleLevels.h"
#include "screens/ScreenSupport.h"
#include "screens/chapterLayer.h"
#include "screens/levelLayer.h"
#include "screens/mainMenuLayer.h"
#include "screens/splashLayer.h"
#include "tern/2d/Scene.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/FileUtils.h"
#include "tern/base/NodeHeap.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapKiB() { return long(mallinfo2().uordblks / 1024); }

long g_frames = 0;

void frames(int n)
{
    g_frames += n;
    for (int i = 0; i < n; ++i) {
        tern::Director::getInstance()->mainLoop(1.0f / 60.0f);
        // A pbuffer's swap does not make Mesa draw: its queued frames would pile up
        // in the heap. Finish each frame as a window's swap would.
        glFinish();
    }
}

template <class Layer> bool reach()
{
    for (int i = 0; i < 600; ++i) {
        tern::Scene* scene = tern::Director::getInstance()->getRunningScene();
        if (scene && !scene->isTransitionScene())
            for (tern::Node* child : scene->getChildren())
                if (dynamic_cast<Layer*>(child)) return true;
        frames(1);
    }
    return false;
}

void printMemory(const char* where)
{
    const tern::NodeHeap::Stats nodes = tern::NodeHeap::stats();
    std::printf(
        "%-22s resident %7ld KiB, heap in use %7ld KiB, node heap %zu regions: %6zu KiB mapped, %6zu KiB free\n", where,
        residentKiB(), heapKiB(), nodes.regions, nodes.bytesMapped / 1024, nodes.bytesFree / 1024);
}

void backKey()
{
    auto* dispatcher = tern::Director::getInstance()->getEventDispatcher();
    tern::EventKeyboard press(screens::kBackKey, true), release(screens::kBackKey, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
}

} // namespace

int main(int argc, char** argv)
{
    const Clock::time_point start = Clock::now();
    const int trips = argc > 1 ? std::atoi(argv[1]) : 100;
    // The menus reach the ads through the shell, as in the program.
    installCommandBridge();
    const char* resources = std::getenv("TERN_RESOURCES");
    // Search paths are absolute or else taken from the program's folder.
    const std::string root = std::filesystem::absolute(resources ? resources : "resources").string();

    char scratch[] = "/tmp/tern-screens-bench-XXXXXX";
    const char* writable = mkdtemp(scratch);
    auto* files = tern::FileUtils::getInstance();
    files->setWritablePath(std::string(writable ? writable : "/tmp") + "/");
    files->setSearchPaths({root + "/ipad", root});

    auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    tern::GLViewImpl* view = tern::GLViewImpl::createHeadless("tern screens bench", 1080, 720);
    const double viewMs = since();
    if (!view) {
        std::printf("no headless GL view\n");
        return 1;
    }
    tern::Director* director = tern::Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(1080, 720, tern::ResolutionPolicy::FIXED_HEIGHT);
    const double directorMs = since();
    tern::Scene* splash = splashLayer::createScene();
    const double sceneMs = since();
    director->runWithScene(splash);
    director->mainLoop(1.0f / 60.0f);
    glFinish();
    const double firstFrameMs = since();
    std::printf("start to the splash's first frame: %.1f ms (goal: under 300 ms)\n", firstFrameMs);
    std::printf("  GL view %.1f, Director %.1f, splash scene %.1f, first frame %.1f ms\n", viewMs, directorMs - viewMs,
                sceneMs - directorMs, firstFrameMs - sceneMs);

    if (tern::FileUtils::getInstance()->fullPathForFilename("Default.png").empty()) {
        std::printf("no art under %s (run from the source folder or set TERN_RESOURCES)\n", root.c_str());
        return 1;
    }
    if (!reach<mainMenuLayer>()) {
        std::printf("the main menu did not come\n");
        return 1;
    }
    frames(10);
    const long rssBefore = residentKiB();
    const long heapBefore = heapKiB();
    std::printf("trip   resident KiB   heap in use KiB   ms per trip   frames per trip\n");
    std::printf("%4d %14ld %17ld\n", 0, rssBefore, heapBefore);
    Clock::time_point lap = Clock::now();
    long lapFrames = g_frames;
    for (int trip = 1; trip <= trips; ++trip) {
        screens::goToScene(chapterLayer::createScene());
        bool ok = reach<chapterLayer>();
        screens::goToScene(levelLayer::createScene());
        ok = ok && reach<levelLayer>();
        backKey();
        ok = ok && reach<chapterLayer>();
        backKey();
        ok = ok && reach<mainMenuLayer>();
        if (!ok) {
            std::printf("trip %d lost its way\n", trip);
            return 1;
        }
        if (trip % 10 == 0) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - lap).count() / 10.0;
            std::printf("%4d %14ld %17ld %13.1f %17.1f\n", trip, residentKiB(), heapKiB(), ms,
                        double(g_frames - lapFrames) / 10.0);
            lap = Clock::now();
            lapFrames = g_frames;
        }
    }
    std::printf("growth over %d trips: %ld KiB resident, %ld KiB heap\n", trips, residentKiB() - rssBefore,
                heapKiB() - heapBefore);

    // A level, then the menu again: what the level's nodes leave behind.
    const int level = argc > 2 ? std::atoi(argv[2]) : 70;
    printMemory("menu before the level");
    GameManager::getInstance()->level = level;
    mainSceneLayer::setLevelFactory(levels::createLevelLayer);
    screens::goToScene(mainSceneLayer::createScene());
    if (!reach<mainSceneLayer>()) {
        std::printf("level %d did not come\n", level);
        return 1;
    }
    frames(600);
    char label[32];
    std::snprintf(label, sizeof label, "after level %d", level);
    printMemory(label);
    screens::goToScene(mainMenuLayer::createScene());
    if (!reach<mainMenuLayer>()) {
        std::printf("the main menu did not come back\n");
        return 1;
    }
    frames(60);
    printMemory("back at the menu");
    director->end();
    director->mainLoop(0.0f);
    return 0;
}
