// The program's entry point: the game, or with --demo the engine demo.
//
//     tern-app              the game in a window (without a display: as --headless)
//     tern-app --headless   tours the screens and plays level 1 headless, saving
//                           a picture of each screen in screenshots/
//     tern-app --headless --challenge   the same in challenge mode: level 1 races
//                           the backend's ghost and a passing run is uploaded
//     tern-app --demo       the engine demo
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0)
            return demo::runDemo();
        if (std::strcmp(argv[i], "--headless") == 0)
            options.headless = true;
        if (std::strcmp(argv[i], "--challenge") == 0)
            challenge = true;
    }
    // Without a window the program tours the screens and keeps their pictures.
    options.headlessRun = [challenge] {
        std::error_code error;
        std::filesystem::create_directories("screenshots", error);
        return runScreenTour("screenshots/", challenge);
    };
    // The one application object (the demo makes its own).
    AppDelegate app;
    return AppController::launch(app, options);
}
