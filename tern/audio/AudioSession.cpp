/*
 * Holds the process's audio settings in one lazily created object and sends interruption notices
 * on request. The getters and setters take the same mutex for their whole body, and strings come
 * back as copies, so a caller never holds a reference into guarded data. The setters post nothing:
 * a host that changes the application's state has to post the lifecycle notifications itself.
 */
#include "tern/audio/AudioSession.h"

#include "tern/audio/NotificationCenter.h"

namespace TernSound {

// These pointers are constant-initialized, so a session created during another file's static
// initialization already finds its default category.
const char* const kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

const char* const kAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
const char* const kAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";

const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

AudioSession* AudioSession::getInstance()
{
    static AudioSession session;
    return &session;
}

// Stores whatever string it is given and always returns true, as setActive does, so a caller's
// failure branch is not taken with this implementation.
bool AudioSession::setCategory(const std::string& category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _category = category;
    return true;
}

std::string AudioSession::category() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _active = active;
    return true;
}

bool AudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

bool AudioSession::isOtherAudioPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

void AudioSession::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

bool AudioSession::isApplicationActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _applicationActive;
}

// Call this before postInterruption: AudioEngineSessionHandler reads the value to choose between
// acting at once and deferring.
void AudioSession::setApplicationActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _applicationActive = active;
}

std::string AudioSession::currentRoute() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _route;
}

void AudioSession::setCurrentRoute(const std::string& route)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _route = route;
}

// Runs without the mutex, which is not recursive, because an observer such as
// AudioEngineSessionHandler calls back into this session. The type is passed on as given; that
// handler ignores values other than 0 and 1.
void AudioSession::postInterruption(int type)
{
    tern::Notification notification;
    notification.name = kAudioSessionInterruptionNotification;
    notification.object = this;
    notification.userInfo[kAudioSessionInterruptionTypeKey] = tern::Value(type);
    tern::NotificationCenter::getInstance()->postNotification(notification);
}

} // namespace TernSound
