// The program's entry point: the game, or with --demo the engine demo.
//
//     tern-app              the game in a window (headless where there is no display)
//     tern-app --headless   the game without a window
//     tern-app --demo       the engine demo
#include <cstdio>
#include <cstring>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/demo/DemoApp.h"
#include "tern/base/Version.h"

int main(int argc, char** argv)
{
    std::printf("%s\n", tern::engineVersion());
    AppController::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0)
            return demo::runDemo();
        if (std::strcmp(argv[i], "--headless") == 0)
            options.headless = true;
    }
    // The one application object (the demo makes its own).
    AppDelegate app;
    return AppController::launch(app, options);
}
