// AudioSession: the process's audio policy, as the sound layer sees it.
//
//     auto* session = AudioSession::getInstance();
//     session->setCategory(kAudioSessionCategoryAmbient);
//     session->setActive(true);
//     if (session->isOtherAudioPlaying()) { /* leave the music off */ }
//
// On Linux nothing outside the program arbitrates audio, so the session only
// keeps what it was told: a host (or a test) may report other audio playing,
// interruptions (postInterruption) and whether the application is active.
// Interruptions reach observers as kAudioSessionInterruptionNotification with
// kAudioSessionInterruptionTypeKey 1 (began) or 0 (ended) in the user info.
#pragma once

#include <mutex>
#include <string>

namespace TernSound {

extern const char* const kAudioSessionCategoryAmbient;
extern const char* const kAudioSessionCategorySoloAmbient;
extern const char* const kAudioSessionCategoryPlayback;
extern const char* const kAudioSessionCategoryPlayAndRecord;

extern const char* const kAudioSessionInterruptionNotification;
extern const char* const kAudioSessionInterruptionTypeKey;

// The application lifecycle notifications that sound objects may observe.
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillTerminateNotification;

class AudioSession {
public:
    static AudioSession* getInstance();

    bool setCategory(const std::string& category);
    std::string category() const;
    bool setActive(bool active);
    bool isActive() const;

    bool isOtherAudioPlaying() const;
    void setOtherAudioPlaying(bool playing);
    bool isApplicationActive() const;
    void setApplicationActive(bool active);
    // The output route's name; empty when no output is known.
    std::string currentRoute() const;
    void setCurrentRoute(const std::string& route);

    // Posts an interruption notification (type 1 began, 0 ended).
    void postInterruption(int type);

private:
    AudioSession() = default;
    mutable std::mutex _mutex;
    std::string _category = kAudioSessionCategorySoloAmbient;
    std::string _route = "Speaker";
    bool _active = false;
    bool _otherAudioPlaying = false;
    bool _applicationActive = true;
};

} // namespace TernSound
