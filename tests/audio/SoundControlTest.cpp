// Held sources with faders, switch groups, asynchronous loading, and the
// platform's controller, timer and audio-session helpers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <thread>

#include "tern/audio/AudioEngineSessionHandler.h"
#include "tern/audio/AudioSession.h"
#include "tern/audio/GCControllerConnectionEventHandler.h"
#include "tern/audio/NSTimerWrapper.h"
#include "tern/audio/SimpleAudioEngine.h"
#include "tern/audio/TSAsynchBufferLoader.h"
#include "tern/audio/TSAudioInterruptTargetGroup.h"
#include "tern/audio/TSPropertyModifier.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/audio/TSSoundSource.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Scheduler.h"
#include "tests/audio/AudioTestSupport.h"

using namespace TernSound;
namespace ta = tern::test::audio;

namespace {

// Objects from create() sit in the current autorelease pool until it is cleared, and no main loop
// does that here, so the tests clear it by hand.
void drainPool() { tern::PoolManager::getInstance()->getCurrentPool()->clear(); }

// A fresh engine with a one-second tone in buffer 0.
class SoundControlTest : public ta::FreshEngineTest {
protected:
    void SetUp() override
    {
        ta::FreshEngineTest::SetUp();
        ASSERT_TRUE(engine->loadBuffer(0, ta::writeWave("control-tone.wav", ta::squareWave(44100, 3000))));
    }
    void TearDown() override
    {
        // Autoreleased sources, faders and groups go while the engine they work on still exists.
        drainPool();
        ta::FreshEngineTest::TearDown();
    }
    // A held source on buffer 0, retained by the caller.
    TSSoundSource* holdSource()
    {
        // The source comes back autoreleased, so without the retain it could go at the next pool
        // clear. Each caller owes one release.
        TSSoundSource* source = engine->soundSourceForSound(0, 0);
        if (source) source->retain();
        return source;
    }
};

} // namespace

TEST(FloatInterpolator, CurvesFollowTheirFormulas)
{
    // The smooth curve is t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625. The rising
    // exponential fits 2^(10(t - 1)) - 0.001, which gives 0.99831 at 0.9999, while t = 1 answers
    // the end value exactly. The falling one fits 2^(-10t), which is already down to 0.5 at 0.1. A
    // t past 1 holds at the end value, and an unknown type answers 0 rather than the start.
    struct Case {
        int type;
        float start, end, t, expected;
    } cases[] = {
        {TSFloatInterpolator::kLinear, 1.0f, 0.0f, 0.5f, 0.5f},
        {TSFloatInterpolator::kLinear, 1.0f, 0.0f, 1.2f, 0.0f},
        {TSFloatInterpolator::kSmooth, 0.0f, 1.0f, 0.5f, 0.5f}, // exactly halfway
        {TSFloatInterpolator::kSmooth, 0.0f, 1.0f, 0.25f, 0.15625f},
        {TSFloatInterpolator::kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {TSFloatInterpolator::kExponential, 0.0f, 1.0f, 0.9999f, 0.99831f},
        {TSFloatInterpolator::kExponential, 0.0f, 1.0f, 1.0f, 1.0f},
        {TSFloatInterpolator::kExponential, 1.0f, 0.0f, 0.1f, 0.5f}, // falls fast at first
        {7, 0.2f, 0.9f, 0.5f, 0.0f},                                 // unknown curve
    };
    for (const Case& c : cases) {
        TSFloatInterpolator curve;
        curve.init(c.type, c.start, c.end);
        EXPECT_NEAR(curve.interpolate(c.t), c.expected, 1e-4) << c.type << " at " << c.t;
    }
}

TEST_F(SoundControlTest, FaderMovesTheGainAndStopsTheSourceAtTheEnd)
{
    TSSoundSource* source = holdSource();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->play());
    // The test supplies the time itself: each modify(t) sets the gain for that point of the curve,
    // so it can jump straight to any t.
    auto* fader = TSSoundSourceFader::create(source, TSFloatInterpolator::kLinear, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);
    EXPECT_TRUE(source->isPlaying());
    fader->modify(1.2f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());

    fader->setEndValue(0.3f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.3f);
    // From 1.0 towards the new end: 1.0 + 0.9999 * (0.3 - 1.0) = 0.30007.
    fader->modify(0.9999f);
    EXPECT_NEAR(source->gain(), 0.3f, 1e-3); // the curve now ends at 0.3

    auto* panner = TSSoundSourcePanner::create(source, TSFloatInterpolator::kLinear, -1.0f, 1.0f);
    panner->modify(0.75f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);
    auto* master = TSSoundEngineFader::create(engine, TSFloatInterpolator::kSmooth, 1.0f, 0.0f);
    master->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    // A fader refuses a target of the wrong kind.
    EXPECT_EQ(TSLongAudioSourceFader::create(nullptr, 0, 0.0f, 1.0f), nullptr);
    source->release();
}

TEST_F(SoundControlTest, GroupSwitchesReachEveryChild)
{
    TSSoundSource* a = holdSource();
    // The first source is held, so the engine passes over it and gives b a different one.
    TSSoundSource* b = holdSource();
    ASSERT_TRUE(a && b);
    a->setGain(0.7f);
    auto* group = TSAudioInterruptTargetGroup::create();
    group->addAudioInterruptTarget(a);
    group->setMute(true);
    // Muting is a switch and not a counter, so the second call must neither ask for a second
    // unmute nor replace the gain of 0.7 that a gets back.
    group->setMute(true);
    group->addAudioInterruptTarget(b); // joins muted
    EXPECT_TRUE(a->mute());
    EXPECT_TRUE(b->mute());
    group->setMute(false); // once is enough
    EXPECT_FALSE(a->mute());
    EXPECT_FALSE(b->mute());
    EXPECT_FLOAT_EQ(a->gain(), 0.7f);

    group->setEnabled(false);
    EXPECT_FALSE(a->play());
    // Taken out while the group is disabled, a keeps that state, since the later switch goes only
    // to the members left.
    group->removeAudioInterruptTarget(a);
    group->setEnabled(true);
    EXPECT_FALSE(a->enabled()); // no longer in the group
    EXPECT_TRUE(b->enabled());
    a->release();
    b->release();
}

TEST_F(SoundControlTest, AsynchronousLoadCompletesOnTheMainThread)
{
    tern::Scheduler scheduler;
    tern::AsyncTaskPool::setScheduler(&scheduler);
    const std::thread::id mainThread = std::this_thread::get_id();
    bool completed = false, onMain = false;
    auto* center = tern::NotificationCenter::getInstance();
    center->addObserver(this, kTSN_AsynchLoadComplete, [&](const tern::Notification&) {
        completed = true;
        onMain = std::this_thread::get_id() == mainThread;
    });

    const std::string dir = ta::resourcesDirectory() + "audio/";
    // Request 3 names a file that does not exist, to show that one failure leaves the rest going.
    // Id 70 lies past the table's first size and makes it grow in steps of 16 to 80.
    std::vector<TSBufferLoadRequest*> requests = {
        TSBufferLoadRequest::create(1, dir + "star.mp3"), TSBufferLoadRequest::create(2, dir + "hit.mp3"),
        TSBufferLoadRequest::create(3, ta::scratchDirectory() + "missing.mp3"),
        TSBufferLoadRequest::create(70, dir + "drop.mp3")};
    engine->loadBuffersAsynchronously(requests);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The notification is delivered while scheduler.update runs, so this loop stands in for the
    // main loop. The 120 s limit keeps a lost completion from hanging the test.
    while (!completed && std::chrono::steady_clock::now() < end) {
        scheduler.update(0.016f);
        ta::sleepFor(0.002);
    }
    // The observer writes to locals of this test, so it has to go before they do, and ahead of the
    // assertion that may leave early.
    center->removeObserver(this);
    tern::AsyncTaskPool::destroyInstance();
    tern::AsyncTaskPool::setScheduler(nullptr);

    ASSERT_TRUE(completed);
    EXPECT_TRUE(onMain);
    // Progress counts requests dealt with, not buffers loaded: it reaches 1 although one of the
    // four failed.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(1));
    EXPECT_TRUE(engine->validateBufferId(2));
    EXPECT_FALSE(engine->validateBufferId(3)); // failed; the others went on
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_EQ(engine->bufferTotal(), 80);
}

TEST(NSTimerWrapper, FiresOnceAfterItsInterval)
{
    tern::Scheduler scheduler;
    int calls = 0;
    NSTimerWrapper::create(
        0.5, [&] { ++calls; }, &scheduler);
    drainPool();            // the scheduled timer keeps the wrapper alive
    scheduler.update(0.0f); // a timer's first step starts its clock
    scheduler.update(0.3f);
    EXPECT_EQ(calls, 0);
    scheduler.update(0.3f);
    EXPECT_EQ(calls, 1);
    // Each step is longer than the interval, so a repeating timer would fire here again.
    for (int i = 0; i < 5; ++i)
        scheduler.update(0.6f);
    EXPECT_EQ(calls, 1);

    auto* kept = NSTimerWrapper::create(
        0.1, [&] { ++calls; }, &scheduler);
    kept->retain();
    // Called by hand, the timer fires at once and lets go of its callback, so neither the second
    // call nor the scheduler at 0.2 s, past the 0.1 s interval, can run it again.
    kept->onTimeoutCallback(0.0f);
    kept->onTimeoutCallback(0.0f); // a second call does nothing
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(kept->hasCallback());
    scheduler.update(0.2f);
    EXPECT_EQ(calls, 2);
    kept->release();
    drainPool();
}

TEST(GCControllerConnectionEventHandler, SdlControllerEventsReachTheBlocks)
{
    std::vector<std::string> seen;
    GCControllerConnectionEventHandler::getInstance()->observerConnection(
        [&](const GameController& c) { seen.push_back("+" + std::to_string(c.instanceId)); },
        [&](const GameController& c) { seen.push_back("-" + std::to_string(c.instanceId)); });
    // A removal carries the controller's instance id, so a hand-made event is enough and no device
    // needs to exist.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    postControllerDeviceEvent(removed);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    postControllerDeviceEvent(key); // not a controller event
    // A virtual controller plugged in: SDL announces it as an added device.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0);
    SDL_Event event;
    int added = 0;
    // SDL may take several rounds to announce the device. Each round empties the whole queue and
    // passes every event on, so unrelated ones must be ignored too.
    for (int i = 0; i < 50 && added == 0; ++i) {
        SDL_PumpEvents();
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_CONTROLLERDEVICEADDED) ++added;
            postControllerDeviceEvent(event);
        }
    }
    // An added event names a device index, which loses its meaning after the detach, so the
    // instance id that the block is expected to report is read first.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    SDL_JoystickDetachVirtual(index);
    GCControllerConnectionEventHandler::destroyInstance();
    postControllerDeviceEvent(removed); // nobody observes any more

    ASSERT_EQ(added, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "-7");
    EXPECT_EQ(seen[1], "+" + std::to_string(id));
}

TEST(AudioEngineSessionHandler, InterruptionsAndActivationFollowTheApplicationState)
{
    SimpleAudioEngine::end(); // no audio manager reacts to these interruptions
    bool paused = false;
    int pauses = 0, resumes = 0;
    // In order: ask whether paused, pause, resume. The blocks refer to locals, so they are taken
    // out again at the end of the test.
    AudioEngineSessionHandler::setDirectorControl({[&] { return paused; },
                                                   [&] {
                                                       paused = true;
                                                       ++pauses;
                                                   },
                                                   [&] {
                                                       paused = false;
                                                       ++resumes;
                                                   }});
    // The flags are static and shared by the process, so the test starts by clearing them.
    AudioEngineSessionHandler::resetState();
    auto* handler = AudioEngineSessionHandler::create();
    handler->retain();
    AudioSession* session = AudioSession::getInstance();
    auto* center = tern::NotificationCenter::getInstance();

    // Began while active: the context goes only when the application resigns.
    session->postInterruption(1);
    EXPECT_TRUE(AudioEngineSessionHandler::isInterrupted());
    EXPECT_TRUE(AudioEngineSessionHandler::pauseOnResignActive());
    center->postNotification(kApplicationWillResignActiveNotification);
    EXPECT_FALSE(AudioEngineSessionHandler::pauseOnResignActive());

    // Becoming active while still interrupted pauses the Director.
    center->postNotification(kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(pauses, 1);

    // Ended in the background: reactivation waits for the next become-active.
    session->setApplicationActive(false);
    session->postInterruption(0);
    EXPECT_FALSE(AudioEngineSessionHandler::isInterrupted());
    EXPECT_TRUE(AudioEngineSessionHandler::resumeOnBecomingActive());
    session->setApplicationActive(true);
    center->postNotification(kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(AudioEngineSessionHandler::resumeOnBecomingActive());
    EXPECT_EQ(session->category(), kAudioSessionCategoryAmbient);

    // Ended while active with the Director paused: it resumes.
    session->postInterruption(1);
    session->postInterruption(0);
    // The Director has been paused since the become-active above, and the end in the background
    // did not resume it, so this is the first resume.
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(paused);

    handler->release();
    // Clearing the pool drops the last reference, and the handler must take itself off the center
    // as it goes.
    drainPool();
    EXPECT_FALSE(center->isObserving(handler, kAudioSessionInterruptionNotification));
    AudioEngineSessionHandler::setDirectorControl({});
}
