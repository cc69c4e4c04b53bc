// AppController: the program's start-up around the application object. It
// loads the settings (resources' "settings.json", then the player's own
// file), opens the window (a headless surface where there is no display), connects
// the game's sounds to the sound engine, the ad mediation to its networks and
// the command bridge to the backend client and the message box, starts the
// backend, then hands over to the application's frames.
//
//     AppDelegate app;
//     return AppController::launch(app, {});
#pragma once

#include <functional>
#include <string>

class AppDelegate;

namespace AppController {

struct Options {
    // Render without a window even when a display exists.
    bool headless = false;
    // What runs the frames when there is no window, after the launch and its
    // first frame; its answer is the exit status.
    std::function<int()> headlessRun;
    // Runs headlessRun in the window too (a tour of the screens on a display).
    bool runInWindow = false;
    // Window (or headless surface) size in pixels.
    int width = 1080;
    int height = 720;
};

// The default window (or headless) size in pixels: the design resolution.
constexpr int kWindowWidth = 1080;
constexpr int kWindowHeight = 720;

// Launches the game and runs it until the window closes (or the headless run ends); the exit status.
int launch(AppDelegate& app, const Options& options);

// Ends what the launch started, in order, the sound device last; launch calls
// it before it returns.
void shutDown();

// Connects the game's sound requests to the sound engine.
void connectGameSound();

// The window went out of use (it lost the keyboard focus or was minimised) or
// came back, as a phone application does when the player leaves it: leaving,
// the Director pauses, the effects hold and the application goes to the
// background (no frames, the music paused); coming back, it returns to the
// foreground (the level opens its pause screen), the effects play on and the
// Director resumes. Repeats of either are ignored.
void windowAway(bool away);

} // namespace AppController
