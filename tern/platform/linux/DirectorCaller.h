// DirectorCaller: the frame driver. It calls the Director's main loop once
// per frame with the time since the previous frame.
//
//     DirectorCaller::getInstance()->setAnimationInterval(1.0 / 60);  // every refresh
//     DirectorCaller::getInstance()->runMainLoop();                   // until stopMainLoop
//
// The interval is counted in 60 Hz refreshes: (int)(seconds x 60), so 1/60 s
// gives 1 and the paused Director's 0.25 s gives 15. Frames run only while
// the application is active. With a vsynced window and an interval of 1 the
// buffer swap paces the loop; otherwise the loop sleeps to the next frame's
// deadline. The clock and the sleep can be replaced (tests).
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

    // The shared driver, made on first use.
    static DirectorCaller* getInstance();
    // Forgets view in the shared driver (if any) when it is its view.
    static void forgetGLView(GLViewImpl* view);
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
    GLViewImpl* getGLView() const { return _view; }

    // One refresh at timestamp (seconds): when active, makes the view's
    // context current and calls the main loop with the time since the last frame.
    void doCaller(double timestamp);
    // Polls input and runs frames at the interval until stopMainLoop.
    void runMainLoop();

private:
    void initLastDisplayTime();
    double period() const { return _interval / 60.0; }

    Clock _clock;
    Sleeper _sleeper;
    GLViewImpl* _view = nullptr;
    int _interval = 1;
    bool _isAppActive = true;
    bool _running = false;
    bool _inLoop = false;
    bool _deleteWhenLoopEnds = false;
    double _lastDisplayTime = 0.0;
    double _nextFrameTime = 0.0;
};

} // namespace tern
