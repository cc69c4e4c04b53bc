#include "tern/audio/NSTimerWrapper.h"

#include "tern/base/Director.h"
#include "tern/base/Scheduler.h"

namespace TernSound {

namespace {
const char* const kTimerKey = "NSTimerWrapper";
}

NSTimerWrapper* NSTimerWrapper::create(double seconds, std::function<void()> callback, tern::Scheduler* scheduler)
{
    auto* wrapper = new NSTimerWrapper();
    wrapper->initWithTimeInterval(seconds, std::move(callback), scheduler);
    wrapper->autorelease();
    return wrapper;
}

NSTimerWrapper::~NSTimerWrapper()
{
    if (_scheduled && _scheduler) _scheduler->unschedule(kTimerKey, this);
}

bool NSTimerWrapper::initWithTimeInterval(double seconds, std::function<void()> callback, tern::Scheduler* scheduler)
{
    _timeoutCallback = std::move(callback);
    _scheduler = scheduler ? scheduler : tern::Director::getInstance()->getScheduler();
    // One firing, after the interval. The timer holds a reference until then.
    retain();
    _scheduled = true;
    _scheduler->schedule([this](float dt) { onTimeoutCallback(dt); }, this, static_cast<float>(seconds), 0, 0.0f, false,
                         kTimerKey);
    return true;
}

void NSTimerWrapper::onTimeoutCallback(float)
{
    if (_timeoutCallback) {
        std::function<void()> callback = std::move(_timeoutCallback);
        _timeoutCallback = nullptr;
        callback();
    }
    if (_scheduled) {
        _scheduled = false;
        _scheduler->unschedule(kTimerKey, this);
        // Dropped after the timer pass: the timer that is running still refers to this object.
        _scheduler->performFunctionInEngineThread([this] { release(); });
    }
}

} // namespace TernSound
