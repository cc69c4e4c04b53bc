// TSAudioManager: the audio policy, the music channels and interruptions.
//
//     TSAudioManager* manager = TSAudioManager::sharedManager();   // brings OpenAL up
//     manager->playBackgroundMusic("/res/audio/menu.mp3", true);
//     manager->soundEngine()->playSound(...);
//
// The mode decides the session category and whether background music may play
// at all (decided when the manager starts): 0 effects only, 1 effects and
// music, 2 (default) effects and music unless other audio is playing,
// 3 media playback, 4 play and record.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "tern/audio/NotificationCenter.h"
#include "tern/audio/TSLongAudioSource.h"

namespace TernSound {

class TSSoundEngine;

// Posted (object null) when the shared manager has been created.
extern const char* const kTSN_AudioManagerInitialised;

class TSAudioManager : public tern::Ref, public TSLongAudioSourceDelegate {
public:
    enum Mode {
        kAMM_FxOnly = 0,
        kAMM_FxPlusMusic = 1,
        kAMM_FxPlusMusicIfNoOtherAudio = 2,
        kAMM_MediaPlayback = 3,
        kAMM_PlayAndRecord = 4
    };
    enum ResignBehavior { kAMRBDoNothing = 0, kAMRBStopPlay = 1, kAMRBStop = 2 };
    enum ManagerState { kAMStateUninitialised = 0, kAMStateInitialising = 1, kAMStateInitialised = 2 };
    static constexpr int kChannelCount = 2;

    static TSAudioManager* sharedManager();
    static void configure(int mode);
    static int sharedManagerState();
    // Creates the shared manager on a worker thread (only from the uninitialised state).
    static void initAsynchronously(int mode);
    static void end();

    ~TSAudioManager() override;
    bool init(int mode);

    void setMode(int mode);
    int mode() const { return _mode; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }

    TSLongAudioSource* audioSourceForChannel(int index) const;
    TSLongAudioSource* audioSourceLoad(const std::string& file, int channel);

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    TSSoundEngine* soundEngine() const { return _soundEngine; }
    TSLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    void setBackgroundMusicCompletionListener(std::function<void()> listener);
    void tsAudioSourceDidFinishPlaying(TSLongAudioSource* source) override;

    void setResignBehavior(int behavior, bool autoHandle);
    void handleInterruption(const tern::Notification& notification);
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    bool interrupted() const { return _interrupted; }
    bool resigned() const { return _resigned; }

private:
    TSAudioManager() = default;

    TSSoundEngine* _soundEngine = nullptr;
    TSLongAudioSource* _backgroundMusic = nullptr;
    TSLongAudioSource* _audioSourceChannels[kChannelCount] = {};
    std::string _audioSessionCategory;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    std::function<void()> _backgroundMusicCompletionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAMRBDoNothing;
};

} // namespace TernSound
