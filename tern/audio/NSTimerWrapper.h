// NSTimerWrapper: calls a function once, after a delay, on the main loop.
//
//     NSTimerWrapper::create(2.0, [] { /* two seconds later */ });
//
// The scheduled timer keeps the wrapper alive until it fires; the function
// runs at most once (a second firing does nothing).
#pragma once

#include <functional>

#include "tern/base/Ref.h"

namespace tern {
class Scheduler;
}

namespace TernSound {

class NSTimerWrapper : public tern::Ref {
public:
    // An autoreleased wrapper already scheduled (on the Director's scheduler when none is given).
    static NSTimerWrapper* create(double seconds, std::function<void()> callback, tern::Scheduler* scheduler = nullptr);
    ~NSTimerWrapper() override;
    bool initWithTimeInterval(double seconds, std::function<void()> callback, tern::Scheduler* scheduler = nullptr);

    // Calls the function once, then forgets it.
    void onTimeoutCallback(float dt);
    bool hasCallback() const { return static_cast<bool>(_timeoutCallback); }

private:
    std::function<void()> _timeoutCallback;
    tern::Scheduler* _scheduler = nullptr;
    bool _scheduled = false;
};

} // namespace TernSound
