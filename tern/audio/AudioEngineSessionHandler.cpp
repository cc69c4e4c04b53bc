/*
 * Moves the engine's OpenAL context and the main loop between a silenced and a running state as
 * interruption and lifecycle notifications arrive. init subscribes one callback to three
 * notifications, and handleInterruption sorts them by name. Static flags carry what one
 * notification learned over to a later one: an interruption that begins in an active application
 * is acted on at the next resign-active, and one that ends in an inactive application at the next
 * become-active. The flags and the context pointer are class-wide, so they outlive a single
 * handler.
 */
#include "tern/audio/AudioEngineSessionHandler.h"

#include "tern/audio/AudioSession.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"

namespace TernSound {

// Set through setContext. The handler only makes it current and neither creates nor destroys it,
// so its owner must keep it alive for as long as it is set here.
ALCcontext* AudioEngineSessionHandler::s_ALContext = nullptr;
bool AudioEngineSessionHandler::s_interrupted = false;
bool AudioEngineSessionHandler::s_pauseOnResignActive = false;
bool AudioEngineSessionHandler::s_resumeOnBecomingActive = false;

namespace {

// Each member is tested on its own, so a control that sets only isPaused still pauses and resumes
// the real Director. Passing a default DirectorControl to setDirectorControl brings back all three
// defaults.
AudioEngineSessionHandler::DirectorControl s_director;

bool directorPaused()
{
    if (s_director.isPaused) return s_director.isPaused();
    return tern::Director::getInstance()->isPaused();
}
void pauseDirector()
{
    if (s_director.pause)
        s_director.pause();
    else
        tern::Director::getInstance()->pause();
}
void resumeDirector()
{
    if (s_director.resume)
        s_director.resume();
    else
        tern::Director::getInstance()->resume();
}

// Restores the engine's context; with none set, the current context stays (a
// null one would silence every other OpenAL user of the process).
void makeEngineContextCurrent()
{
    if (AudioEngineSessionHandler::context()) alcMakeContextCurrent(AudioEngineSessionHandler::context());
}

} // namespace

// Clears the three flags only; the context pointer and the director control stay as they were set.
void AudioEngineSessionHandler::resetState()
{
    s_interrupted = s_pauseOnResignActive = s_resumeOnBecomingActive = false;
}

void AudioEngineSessionHandler::setDirectorControl(DirectorControl control) { s_director = std::move(control); }

AudioEngineSessionHandler* AudioEngineSessionHandler::create()
{
    return tern::createAutoreleased<AudioEngineSessionHandler>();
}

bool AudioEngineSessionHandler::init()
{
    auto* center = tern::NotificationCenter::getInstance();
    // The callback captures this, so the destructor has to remove the observers before the object
    // goes away.
    auto handle = [this](const tern::Notification& n) { handleInterruption(n); };
    center->addObserver(this, kAudioSessionInterruptionNotification, handle);
    center->addObserver(this, kApplicationDidBecomeActiveNotification, handle);
    center->addObserver(this, kApplicationWillResignActiveNotification, handle);
    // A refused category is only logged: the observers are already in place and init still
    // succeeds.
    if (!AudioSession::getInstance()->setCategory(kAudioSessionCategoryAmbient))
        tern::log("E/AudioEngine-inl (122): Fail to set audio session.");
    return true;
}

AudioEngineSessionHandler::~AudioEngineSessionHandler()
{
    tern::NotificationCenter::getInstance()->removeObserver(this);
}

void AudioEngineSessionHandler::handleInterruption(const tern::Notification& notification)
{
    AudioSession* session = AudioSession::getInstance();
    const bool active = session->isApplicationActive();

    if (notification.name == kAudioSessionInterruptionNotification) {
        const auto found = notification.userInfo.find(kAudioSessionInterruptionTypeKey);
        // -1 stands for a missing type. It matches neither branch below, so such a notification
        // changes nothing.
        const int type = found == notification.userInfo.end() ? -1 : found->second.asInt();
        if (type == 1) {
            s_interrupted = true;
            if (!active) {
                tern::log("D/AudioEngine-inl (142): AVAudioSessionInterruptionTypeBegan, application != "
                          "UIApplicationStateActive, alcMakeContextCurrent(nullptr)");
                alcMakeContextCurrent(nullptr);
            } else {
                tern::log("D/AudioEngine-inl (147): AVAudioSessionInterruptionTypeBegan, application == "
                          "UIApplicationStateActive, pauseOnResignActive = true");
                // A full round trip: beginning while active sets s_interrupted and this flag;
                // resign-active clears the flag and makes the current context null; the end,
                // arriving while inactive, clears s_interrupted and sets s_resumeOnBecomingActive;
                // become-active then reactivates the session and restores the context.
                s_pauseOnResignActive = true;
            }
        } else if (type == 0) {
            s_interrupted = false;
            if (!active) {
                tern::log("D/AudioEngine-inl (175): AVAudioSessionInterruptionTypeEnded, application != "
                          "UIApplicationStateActive, resumeOnBecomingActive = true");
                s_resumeOnBecomingActive = true;
            } else {
                tern::log("D/AudioEngine-inl (158): AVAudioSessionInterruptionTypeEnded, application == "
                          "UIApplicationStateActive, alcMakeContextCurrent(s_ALContext)");
                // The session has to be active before the context returns. On failure the context
                // and the director stay as they are, although s_interrupted is already false.
                if (!session->setActive(true)) {
                    tern::log("E/AudioEngine-inl (162): AVAudioSessionInterruptionTypeEnded, AVAudioSession "
                              "setActive fail, %d\n",
                              -1);
                    return;
                }
                makeEngineContextCurrent();
                if (directorPaused()) {
                    tern::log("D/AudioEngine-inl (169): AVAudioSessionInterruptionTypeEnded, director was paused, "
                              "try to resume it.");
                    resumeDirector();
                }
            }
        }
        return;
    }

    if (notification.name == kApplicationWillResignActiveNotification) {
        tern::log("D/AudioEngine-inl (182): UIApplicationWillResignActiveNotification");
        if (s_pauseOnResignActive) {
            s_pauseOnResignActive = false;
            tern::log(
                "D/AudioEngine-inl (186): UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)");
            alcMakeContextCurrent(nullptr);
        }
        return;
    }

    if (notification.name == kApplicationDidBecomeActiveNotification) {
        tern::log("D/AudioEngine-inl (192): UIApplicationDidBecomeActiveNotification");
        if (s_resumeOnBecomingActive) {
            s_resumeOnBecomingActive = false;
            tern::log("D/AudioEngine-inl (196): UIApplicationDidBecomeActiveNotification, "
                      "alcMakeContextCurrent(s_ALContext)");
            if (!session->setCategory(kAudioSessionCategoryAmbient)) {
                tern::log("E/AudioEngine-inl (200): Fail to set audio session.");
                return;
            }
            if (!session->setActive(true)) {
                tern::log("E/AudioEngine-inl (205): UIApplicationDidBecomeActiveNotification, AVAudioSession "
                          "setActive fail, %d\n",
                          -1);
                return;
            }
            makeEngineContextCurrent();
        } else if (s_interrupted) {
            tern::log("D/AudioEngine-inl (212): Audio session is still interrupted, pause director!");
            // The application came back before the interruption ended, so the main loop is held.
            // The ended branch above resumes it if the application is active when that
            // notification arrives.
            pauseDirector();
        }
    }
}

} // namespace TernSound
