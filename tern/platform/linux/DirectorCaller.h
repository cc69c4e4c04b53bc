// DirectorCaller: the frame driver. It calls the Director's main loop once
// per frame with the time since the previous frame.
//
//     DirectorCaller::getInstance()->setAnimationInterval(1.0 / 60);  // every refresh
//     DirectorCaller::getInstance()->runMainLoop();                   // until stopMainLoop
//
// The interval is counted in 60 Hz refreshes: (int)(seconds x 60), so 1/60 s
// gives 1 and the paused Director's 0.25 s gives 15: frames come at 60 Hz /
// interval whatever the display's own refresh rate, since the game steps its
// world once per frame. Frames run only while the application is active.
//
// Pacing: on a 60 Hz display (59-61 Hz as reported) with vsync and interval
// 1 the buffer swap paces the loop. Everywhere else each frame has a showing
// time, a period after the previous one: the frame is made at once (input,
// update, drawing), its drawing is finished, and its swap waits for the
// showing time. Frames are thus shown evenly spaced even when the work of
// each takes a varying time (a sleep before the work would pass that
// variation on to the swaps). Vsync stays on where a swap waits less than a
// frame (displays of 61 Hz and more), and is turned off on slower displays,
// where waiting for their refresh would make every frame late. Showing times
// follow one another a period apart, so the average rate is exact; a frame
// shown more than a whole period late drops the missed frames and starts
// again from its showing (no burst of catch-up frames). The delta time is the
// time between the showing times (as a display link's time stamps are). The
// clock, the sleep and the display can be replaced (tests).
#pragma once

#include <functional>

namespace tern {

class GLViewImpl;

class DirectorCaller {
public:
    // Monotonic seconds.
    using Clock = std::function<double()>;
    // Sleeps for the given seconds.
    using Sleeper = std::function<void(double seconds)>;

    // The display side of pacing; by default the view's window.
    struct Display {
        std::function<int()> refreshRate;   // Hz, 0 when unknown
        std::function<bool()> vsync;        // whether swaps wait for the refresh
        std::function<void(bool)> setVsync; // turns that on or off
    };

    // The shared driver, made on first use.
    static DirectorCaller* getInstance();
    // Forgets view in the shared driver (if any) when it is its view.
    static void forgetGLView(GLViewImpl* view);
    // Called by view right before it swaps: when view is the shared driver's
    // and the frame has a showing time, finishes the drawing and waits for it.
    static void beforeSwap(GLViewImpl* view);
    // Stops and deletes the shared driver (after its loop returns, when called
    // from a frame); the next getInstance makes a new one.
    static void destroy();

    // A driver on the steady clock (or the given clock and sleep); active, interval 1, stopped.
    DirectorCaller();
    DirectorCaller(Clock clock, Sleeper sleeper);

    // Stops, then starts the frames afresh.
    void startMainLoop();
    // Stops the frames; runMainLoop returns after the current pass.
    void stopMainLoop();
    // Whether frames are running.
    bool isRunning() const { return _running; }
    // interval := (int)(seconds x 60) refreshes; restarts the frames.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }

    // Frames resume; the first one sees a delta time of one interval.
    void appDidBecomeActive();
    // Frames stop until the application is active again.
    void appDidBecomeInactive();
    bool isAppActive() const { return _isAppActive; }

    // The view whose events are polled and whose context is made current.
    void setGLView(GLViewImpl* view) { _view = view; }
    // Replaces the view's window as the display that pacing asks (tests).
    void setDisplay(Display display) { _display = std::move(display); }
    GLViewImpl* getGLView() const { return _view; }

    // One refresh at timestamp (seconds): when active, makes the view's
    // context current and calls the main loop with the time since the last frame.
    void doCaller(double timestamp);
    // Polls input and runs frames at the interval until stopMainLoop.
    void runMainLoop();
    // Right before the frame's swap: finishes its drawing and waits for its
    // showing time (once per frame; nothing when the swap paces the loop).
    void waitToShow() { waitToPresent(true); }

private:
    void initLastDisplayTime();
    double period() const { return _interval / 60.0; }
    // Whether this frame's swap paces the loop (turning vsync off or back on
    // as the display's rate asks).
    bool swapPacesFrame();
    // Waits (once per frame) until the frame's showing time, finishing its
    // drawing first when asked.
    void waitToPresent(bool finishDrawing);

    Clock _clock;
    Sleeper _sleeper;
    GLViewImpl* _view = nullptr;
    Display _display;
    // Vsync that this driver turned off for a slow display.
    bool _vsyncTurnedOff = false;
    int _interval = 1;
    bool _isAppActive = true;
    bool _running = false;
    bool _inLoop = false;
    bool _deleteWhenLoopEnds = false;
    double _lastDisplayTime = 0.0;
    // When the next frame is to be shown.
    double _nextFrameTime = 0.0;
    // The showing time of the frame being made, until its wait is over.
    double _presentTime = 0.0;
    bool _presentPending = false;
    // Counts restarts of the frames (start, new interval, becoming active).
    unsigned _schedule = 0;
};

} // namespace tern
