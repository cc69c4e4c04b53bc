// The program's entry point: the game, or with --demo the engine demo.
//
//     tern-app              the game in a window (without a display: as --headless)
//     tern-app --headless   tours the screens and plays level 1 headless, saving
//                           a picture of each screen in screenshots/
//     tern-app --headless --challenge   the same in challenge mode: level 1 races
//                           the backend's ghost and a passing run is uploaded
//     tern-app --demo       the engine demo
//     --size WxH            the window (or headless surface) in pixels, 1080x720 unless given
//     --tour                the headless tour, in the window when there is a display
//     --resize-to WxH       the tour also shoots the menu and the level resized to WxH pixels
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/ScreenTour.h"
#include "app/demo/DemoApp.h"
#include "tern/base/Version.h"

int main(int argc, char** argv)
{
    std::printf("%s\n", tern::engineVersion());
    AppController::Options options;
    bool challenge = false;
    int resizeWidth = 0, resizeHeight = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) return demo::runDemo();
        if (std::strcmp(argv[i], "--headless") == 0) options.headless = true;
        if (std::strcmp(argv[i], "--challenge") == 0) challenge = true;
        if (std::strcmp(argv[i], "--tour") == 0) options.runInWindow = true;
        if (std::strcmp(argv[i], "--resize-to") == 0 && i + 1 < argc &&
            std::sscanf(argv[++i], "%dx%d", &resizeWidth, &resizeHeight) != 2) {
            std::printf("--resize-to wants WIDTHxHEIGHT in pixels, such as 800x600\n");
            return 2;
        }
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            int width = 0, height = 0;
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
                options.width = width;
                options.height = height;
            } else {
                std::printf("--size wants WIDTHxHEIGHT in pixels, such as 800x600\n");
                return 2;
            }
        }
    }
    // Without a window the program tours the screens and keeps their pictures.
    options.headlessRun = [challenge, resizeWidth, resizeHeight] {
        std::error_code error;
        std::filesystem::create_directories("screenshots", error);
        return runScreenTour("screenshots/", challenge, resizeWidth, resizeHeight);
    };
    // The one application object (the demo makes its own).
    AppDelegate app;
    return AppController::launch(app, options);
}
