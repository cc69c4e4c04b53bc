/*
 * Owns the sound engine and a fixed set of long audio sources, and ties them to the audio session.
 * The mode decides the session category and whether background music may start. Interruptions and
 * application events arrive as notifications: an interruption detaches the OpenAL context and its
 * end attaches it again, while resigning and becoming active stop, pause or resume the channels
 * according to the resign behavior. The shared instance is built under a lock, on first use or
 * from a detached thread, and its state can be read without that lock.
 */
#include "tern/audio/TSAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tern/audio/AudioSession.h"
#include "tern/audio/MusicPlayer.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/base/Log.h"

namespace TernSound {

const char* const kTSN_AudioManagerInitialised = "kTSN_AudioManagerInitialised";

namespace {

// Recursive because initAsynchronously() calls configure() while holding it.
std::recursive_mutex s_managerMutex;
TSAudioManager* s_sharedManager = nullptr;
bool s_configured = false;
int s_configuredMode = TSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio;
std::atomic<int> s_managerState{TSAudioManager::kAMStateUninitialised};

constexpr int kActivationAttempts = 11;
constexpr auto kActivationRetryDelay = std::chrono::milliseconds(500);

} // namespace

// ---- the shared manager ------------------------------------------------------------

TSAudioManager* TSAudioManager::sharedManager()
{
    bool created = false;
    TSAudioManager* manager;
    {
        std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
        if (!s_sharedManager) {
            const int mode = s_configured ? s_configuredMode : kAMM_FxPlusMusicIfNoOtherAudio;
            auto* made = new TSAudioManager();
            made->init(mode);
            // Published only after init() has returned, so other threads wait at the lock and
            // never see a half-built manager. Code that runs inside init() must not call
            // sharedManager(): the pointer is still null and the recursive lock would let the same
            // thread build a second one.
            s_sharedManager = made;
            s_managerState = kAMStateInitialised;
            created = true;
        }
        manager = s_sharedManager;
    }
    // Posted by the creating call alone and after the lock is released, so a slow handler does not
    // hold up other callers. Handlers run on the creating thread, which can be the worker started
    // by initAsynchronously().
    if (created) tern::NotificationCenter::getInstance()->postNotification(kTSN_AudioManagerInitialised);
    return manager;
}

// The mode is read when the shared manager is created; an existing manager keeps the one it has.
void TSAudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    s_configuredMode = mode;
    s_configured = true;
}

int TSAudioManager::sharedManagerState() { return s_managerState.load(); }

void TSAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    // The state changes before the thread starts, so a second call returns here even while the
    // first is still building, and its mode is dropped.
    if (s_managerState != kAMStateUninitialised) return;
    s_managerState = kAMStateInitialising;
    configure(mode);
    std::thread([] { sharedManager(); }).detach();
}

void TSAudioManager::end()
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    tern::safeReleaseNull(s_sharedManager);
}

// ---- life ----------------------------------------------------------------------------

bool TSAudioManager::init(int mode)
{
    auto* center = tern::NotificationCenter::getInstance();
    center->addObserver(this, kAudioSessionInterruptionNotification,
                        [this](const tern::Notification& n) { handleInterruption(n); });
    _mode = mode;
    _backgroundMusicCompletionListener = nullptr;
    _mute = _resigned = _interrupted = _audioSessionActive = false;
    _enabled = true;
    _isObservingAppEvents = false;
    // Can run before the engine and channels exist, since it touches only the session and this
    // object's own fields.
    setMode(mode);
    _soundEngine = new TSSoundEngine();
    _soundEngine->init();
    for (int i = 0; i < kChannelCount; ++i) {
        _audioSourceChannels[i] = new TSLongAudioSource();
        _audioSourceChannels[i]->init();
        _audioSourceChannels[i]->setBackgroundMusic(i == 0);
    }
    // A second pointer to channel 0 without a reference of its own, which is why the destructor
    // clears it and does not release it.
    _backgroundMusic = _audioSourceChannels[0];
    _backgroundMusic->setDelegate(this);
    center->addObserver(this, kTSN_BadAlContext, [this](const tern::Notification&) { badAlContextHandler(); });
    return true;
}

TSAudioManager::~TSAudioManager()
{
    stopBackgroundMusic();
    // The handlers capture this, so they go before the channels and the engine they work on.
    tern::NotificationCenter::getInstance()->removeObserver(this);
    audioSessionSetActive(false);
    // The channels' players use the engine's device: they go first.
    for (auto*& channel : _audioSourceChannels)
        tern::safeReleaseNull(channel);
    _backgroundMusic = nullptr;
    tern::safeReleaseNull(_soundEngine);
}

// ---- session policy ----------------------------------------------------------------

void TSAudioManager::setMode(int mode)
{
    _mode = mode;
    const char* category = kAudioSessionCategorySoloAmbient;
    switch (mode) {
    case kAMM_FxOnly:
        category = kAudioSessionCategoryAmbient;
        _willPlayBackgroundMusic = false;
        break;
    case kAMM_FxPlusMusic:
        _willPlayBackgroundMusic = true;
        break;
    case kAMM_MediaPlayback:
        category = kAudioSessionCategoryPlayback;
        _willPlayBackgroundMusic = true;
        break;
    case kAMM_PlayAndRecord:
        category = kAudioSessionCategoryPlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    // kAMM_FxPlusMusicIfNoOtherAudio has no case of its own and lands here, as do unknown values.
    // The check is a snapshot: other audio that starts or stops later has no effect until
    // setMode() runs again, as it does when the application becomes active after a resign.
    default:
        if (isOtherAudioPlaying()) {
            category = kAudioSessionCategoryAmbient;
            _willPlayBackgroundMusic = false;
        } else {
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(category);
}

bool TSAudioManager::isOtherAudioPlaying() const { return AudioSession::getInstance()->isOtherAudioPlaying(); }

// Muting is inferred from the session naming no current route.
bool TSAudioManager::isDeviceMuted() const { return AudioSession::getInstance()->currentRoute().empty(); }

bool TSAudioManager::audioSessionSetActive(bool active)
{
    const bool ok = AudioSession::getInstance()->setActive(active);
    // A refused request leaves the flag at the last state that was really reached.
    if (ok) _audioSessionActive = active;
    return ok;
}

bool TSAudioManager::audioSessionSetCategory(const std::string& category)
{
    _audioSessionCategory = category;
    return AudioSession::getInstance()->setCategory(category);
}

// ---- music -----------------------------------------------------------------------------

TSLongAudioSource* TSAudioManager::audioSourceForChannel(int index) const
{
    return index >= 0 && index < kChannelCount ? _audioSourceChannels[index] : nullptr;
}

TSLongAudioSource* TSAudioManager::audioSourceLoad(const std::string& file, int channel)
{
    TSLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(file);
    return source;
}

void TSAudioManager::preloadBackgroundMusic(const std::string& file) { _backgroundMusic->load(file); }

void TSAudioManager::playBackgroundMusic(const std::string& file, bool loop)
{
    _backgroundMusic->load(file);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // In kAMM_FxOnly mode or while muted, the track is loaded and its looping set, but it does not
    // start.
    if (_willPlayBackgroundMusic && !_mute) _backgroundMusic->play();
}

void TSAudioManager::stopBackgroundMusic() { _backgroundMusic->stop(); }
void TSAudioManager::pauseBackgroundMusic() { _backgroundMusic->pause(); }
void TSAudioManager::rewindBackgroundMusic() { _backgroundMusic->rewind(); }

void TSAudioManager::resumeBackgroundMusic()
{
    // Continues a paused track only; one that was stopped has to go through playBackgroundMusic()
    // again.
    if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->paused()) _backgroundMusic->resume();
}

bool TSAudioManager::isBackgroundMusicPlaying() const { return _backgroundMusic->isPlaying(); }

void TSAudioManager::setMute(bool mute)
{
    if (mute == _mute) return;
    _mute = mute;
    _soundEngine->setMute(mute);
    for (auto* channel : _audioSourceChannels)
        channel->setMute(mute);
}

void TSAudioManager::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto* channel : _audioSourceChannels)
        channel->setEnabled(enabled);
}

void TSAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener)
{
    _backgroundMusicCompletionListener = std::move(listener);
}

// init() makes the manager the delegate of channel 0 alone, so the source is taken to be the
// background music without a look at the argument.
void TSAudioManager::tsAudioSourceDidFinishPlaying(TSLongAudioSource*)
{
    if (_backgroundMusicCompletionListener) _backgroundMusicCompletionListener();
}

// ---- interruptions and the application lifecycle ----------------------------------------

void TSAudioManager::handleInterruption(const tern::Notification& notification)
{
    const auto found = notification.userInfo.find(kAudioSessionInterruptionTypeKey);
    if (found == notification.userInfo.end()) return;
    switch (found->second.asInt()) {
    case 1:
        audioSessionInterrupted();
        break;
    case 0:
        audioSessionResumed();
        break;
    default:
        tern::log("Audio Session Interruption Notification case default.");
        break;
    }
}

void TSAudioManager::audioSessionInterrupted()
{
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Reading the error also clears it, and needs a current context, so it comes before the
        // context is detached.
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
}

void TSAudioManager::audioSessionResumed()
{
    if (!_interrupted) return;
    _interrupted = false;
    // The session may refuse to become active at first. There are 11 attempts with a pause after
    // each failure but the last, so the calling thread can be blocked for about 10 x 500 ms = 5
    // seconds.
    for (int attempt = 0; attempt < kActivationAttempts; ++attempt) {
        if (audioSessionSetActive(true)) break;
        if (attempt + 1 < kActivationAttempts) std::this_thread::sleep_for(kActivationRetryDelay);
    }
    // Reached even when all attempts failed, so the context comes back regardless of the session.
    // A context that is already current is left alone.
    if (!alcGetCurrentContext() && _soundEngine->openALContext()) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        alGetError();
    }
}

void TSAudioManager::badAlContextHandler()
{
    // Acts only in the state that audioSessionInterrupted() leaves behind. The resume clears
    // _interrupted, so a later end-of-interruption notification finds nothing to do.
    if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

void TSAudioManager::setResignBehavior(int behavior, bool autoHandle)
{
    // Subscribes once. A later call with autoHandle false changes the behavior but leaves the
    // subscriptions in place.
    if (autoHandle && !_isObservingAppEvents) {
        auto* center = tern::NotificationCenter::getInstance();
        center->addObserver(this, kApplicationWillResignActiveNotification,
                            [this](const tern::Notification&) { applicationWillResignActive(); });
        center->addObserver(this, kApplicationDidBecomeActiveNotification,
                            [this](const tern::Notification&) { applicationDidBecomeActive(); });
        center->addObserver(this, kApplicationWillTerminateNotification,
                            [this](const tern::Notification&) { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = behavior;
}

void TSAudioManager::applicationWillResignActive()
{
    _resigned = true;
    audioSessionSetCategory(kAudioSessionCategoryAmbient);
    if (_resignBehavior == kAMRBStop) {
        for (auto* channel : _audioSourceChannels)
            channel->stop();
    } else if (_resignBehavior == kAMRBStopPlay) {
        for (auto* channel : _audioSourceChannels) {
            // Already paused by an earlier resign. Without this check a second resign would find
            // the channel not playing, clear its mark and stop it, and it would not be resumed.
            if (channel->systemPaused()) continue;
            if (channel->isPlaying()) {
                // Marks the channels that were playing at this moment;
                // applicationDidBecomeActive() resumes these and no others.
                channel->setSystemPaused(true);
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
                channel->pause();
            } else {
                channel->setSystemPaused(false);
                channel->stop();
            }
        }
    }
}

void TSAudioManager::applicationDidBecomeActive()
{
    if (!_resigned) return;
    _resigned = false;
    // Replaces the ambient category set on resigning and decides anew whether music may play, so
    // the test below uses a fresh _willPlayBackgroundMusic.
    setMode(_mode);
    // If music may not play now, the channels stay paused and keep their marks, so a later resign
    // and return can still resume them.
    if (_resignBehavior == kAMRBStopPlay && _willPlayBackgroundMusic) {
        for (auto* channel : _audioSourceChannels) {
            if (!channel->systemPaused()) continue;
            channel->resume();
            channel->setSystemPaused(false);
        }
    }
}

void TSAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

} // namespace TernSound
