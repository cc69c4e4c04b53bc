#include "tern/platform/linux/DirectorCaller.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <thread>

#include "tern/platform/DirectorBridge.h"
#include "tern/platform/linux/GLViewImpl.h"

namespace tern {

namespace {

DirectorCaller* sharedCaller = nullptr;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// How long an inactive application waits between looks at its input.
constexpr double kInactivePollSeconds = 1.0 / 60;

// Refresh rates that count as 60 Hz (displays report 59.94 Hz as 59 or 60).
constexpr int kSlowestSixtyHertz = 59;
constexpr int kFastestSixtyHertz = 61;

} // namespace

DirectorCaller* DirectorCaller::getInstance()
{
    if (!sharedCaller) sharedCaller = new DirectorCaller();
    return sharedCaller;
}

void DirectorCaller::forgetGLView(GLViewImpl* view)
{
    if (sharedCaller && sharedCaller->_view == view) {
        sharedCaller->_view = nullptr;
    }
}

void DirectorCaller::beforeSwap(GLViewImpl* view)
{
    if (sharedCaller && sharedCaller->_view == view) {
        sharedCaller->waitToPresent(true);
    }
}

void DirectorCaller::destroy()
{
    if (!sharedCaller) return;
    sharedCaller->stopMainLoop();
    if (sharedCaller->_inLoop) {
        sharedCaller->_deleteWhenLoopEnds = true; // runMainLoop is on the stack
    } else {
        delete sharedCaller;
    }
    sharedCaller = nullptr;
}

DirectorCaller::DirectorCaller() : DirectorCaller(steadySeconds, sleepSeconds) {}

DirectorCaller::DirectorCaller(Clock clock, Sleeper sleeper) : _clock(std::move(clock)), _sleeper(std::move(sleeper))
{
    initLastDisplayTime();
}

void DirectorCaller::startMainLoop()
{
    stopMainLoop();
    _running = true;
    _nextFrameTime = _clock();
    _presentPending = false; // a frame in the making is shown at once
    ++_schedule;
}

void DirectorCaller::stopMainLoop() { _running = false; }

void DirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    _interval = static_cast<int>(seconds * 60);
    _running = true;
    _nextFrameTime = _clock();
    // A frame in the making (as when the Director resumes from one) is shown
    // at once, not at the old interval's time.
    _presentPending = false;
    ++_schedule;
}

void DirectorCaller::initLastDisplayTime() { _lastDisplayTime = _clock() - period(); }

void DirectorCaller::appDidBecomeActive()
{
    initLastDisplayTime();
    _nextFrameTime = _clock();
    ++_schedule;
    _isAppActive = true;
}

void DirectorCaller::appDidBecomeInactive() { _isAppActive = false; }

void DirectorCaller::doCaller(double timestamp)
{
    if (!_isAppActive) {
        return;
    }
    if (_view) {
        _view->makeContextCurrent();
    }
    const float dt = static_cast<float>(timestamp - _lastDisplayTime);
    _lastDisplayTime = timestamp;
    if (directorBridge().mainLoop) {
        directorBridge().mainLoop(dt);
    }
}

bool DirectorCaller::swapPacesFrame()
{
    int rate = 0;
    bool vsync = false;
    std::function<void(bool)> setVsync;
    if (_display.refreshRate) {
        rate = _display.refreshRate();
        vsync = _display.vsync && _display.vsync();
        setVsync = _display.setVsync;
    } else if (_view) {
        rate = _view->getDisplayRefreshRate();
        vsync = _view->hasVsync();
        setVsync = [view = _view](bool on) { view->setVsync(on); };
    }
    // A display slower than 60 Hz: waiting for its refresh makes frames late.
    if (rate > 0 && rate < kSlowestSixtyHertz) {
        if (vsync && setVsync) {
            setVsync(false);
            _vsyncTurnedOff = true;
        }
        return false;
    }
    if (_vsyncTurnedOff && rate >= kSlowestSixtyHertz && setVsync) {
        setVsync(true); // back on a display where a swap waits less than a frame
        _vsyncTurnedOff = false;
        vsync = true;
    }
    return vsync && _interval <= 1 && rate >= kSlowestSixtyHertz && rate <= kFastestSixtyHertz;
}

void DirectorCaller::waitToPresent(bool finishDrawing)
{
    if (!_presentPending) return;
    _presentPending = false;
    // The frame is drawn to the end first, so that what follows the wait
    // (the swap) only hands a finished picture over.
    if (finishDrawing) glFinish();
    const double wait = _presentTime - _clock();
    if (wait > 0) _sleeper(wait);
}

void DirectorCaller::runMainLoop()
{
    _inLoop = true;
    while (_running) {
        if (_view) {
            _view->pollEvents();
        }
        if (!_running) break;
        if (!_isAppActive) {
            _sleeper(kInactivePollSeconds);
            continue;
        }
        if (swapPacesFrame()) {
            const double now = _clock();
            _nextFrameTime = now + period();
            doCaller(now);
            continue;
        }
        // The frame is built and drawn now and shown at its time: its swap
        // waits for that (beforeSwap), so frames are shown a period apart
        // however long each took to make. The time stamp is the showing time.
        const double presentTime = _nextFrameTime;
        _presentTime = presentTime;
        _presentPending = true;
        const unsigned schedule = _schedule;
        doCaller(presentTime);
        waitToPresent(false); // a frame that swapped nothing (no view, inactive)
        const double shown = _clock();
        // The next frame follows a period later; a frame shown more than a
        // period late, or whose frames were restarted while it was made,
        // starts the schedule again from its showing.
        const bool restart = schedule != _schedule || shown - presentTime > period();
        _nextFrameTime = restart ? shown + period() : presentTime + period();
    }
    _inLoop = false;
    if (_deleteWhenLoopEnds) {
        delete this;
    }
}

} // namespace tern
