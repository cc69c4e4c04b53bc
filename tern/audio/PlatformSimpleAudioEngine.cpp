/*
 * Forwards music calls to the shared audio manager and effect calls to its sound engine, with a
 * buffer manager in between that turns a file path into a sound id. The constructor fills the
 * file-level pointers and the forwarding methods use them unchecked, so an instance from
 * sharedEngine() must not be used after end(). Only the buffer manager is owned here; the sound
 * engine belongs to the audio manager.
 */
#include "tern/audio/PlatformSimpleAudioEngine.h"

#include <mutex>

#include "tern/audio/TSAudioManager.h"
#include "tern/audio/TSBufferManager.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/audio/TSSoundSource.h"

namespace TernSound::platform {

namespace {

// Covers creation, the exists() query and teardown; the forwarding methods do not take it. The
// constructor runs under it and can create the audio manager, which posts
// kTSN_AudioManagerInitialised synchronously. A handler of that notification must not call
// sharedEngine() or exists() on the same thread, as this mutex is not recursive.
std::mutex s_engineMutex;
SimpleAudioEngine* s_sharedEngine = nullptr;
TSAudioManager* s_audioManager = nullptr;
TSSoundEngine* s_soundEngine = nullptr;
TSBufferManager* s_bufferManager = nullptr;

} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::mutex> lock(s_engineMutex);
    if (!s_sharedEngine) s_sharedEngine = new SimpleAudioEngine();
    return s_sharedEngine;
}

bool SimpleAudioEngine::exists()
{
    std::lock_guard<std::mutex> lock(s_engineMutex);
    return s_sharedEngine != nullptr;
}

void SimpleAudioEngine::end()
{
    std::lock_guard<std::mutex> lock(s_engineMutex);
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    // Released before the audio manager, because it was initialised with the sound engine that the
    // manager owns.
    tern::safeReleaseNull(s_bufferManager);
    TSAudioManager::end();
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine()
{
    s_audioManager = TSAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    s_bufferManager = new TSBufferManager();
    s_bufferManager->initWithEngine(s_soundEngine);
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

TSAudioManager* SimpleAudioEngine::audioManager() const { return s_audioManager; }
TSSoundEngine* SimpleAudioEngine::soundEngine() const { return s_soundEngine; }

// ---- music ----

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    s_audioManager->preloadBackgroundMusic(filePath);
}
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    s_audioManager->playBackgroundMusic(filePath, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() { s_audioManager->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { s_audioManager->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { s_audioManager->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { s_audioManager->rewindBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return s_audioManager->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return s_audioManager->willPlayBackgroundMusic(); }
float SimpleAudioEngine::backgroundMusicVolume() { return s_audioManager->backgroundMusic()->volume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { s_audioManager->backgroundMusic()->setVolume(volume); }

// ---- effects ----

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop)
{
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    // Tested before the buffer lookup, so at volume 0 even a path that cannot be loaded answers 0
    // and not kSoundNotPlayed.
    if (s_soundEngine->masterGain() == 0.0f) return 0;
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return kSoundNotPlayed;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) { s_soundEngine->stopSound(soundId); }
void SimpleAudioEngine::pauseEffect(unsigned int soundId) { s_soundEngine->pauseSound(soundId); }
void SimpleAudioEngine::resumeEffect(unsigned int soundId) { s_soundEngine->resumeSound(soundId); }
void SimpleAudioEngine::pauseAllEffects() { s_soundEngine->pauseAllSounds(); }
void SimpleAudioEngine::resumeAllEffects() { s_soundEngine->resumeAllSounds(); }
void SimpleAudioEngine::stopAllEffects() { s_soundEngine->stopAllSounds(); }
// Makes the same lookup as playEffect() and drops the id, so a failed preload is not reported
// here; it shows as kSoundNotPlayed if the load fails again on play.
void SimpleAudioEngine::preloadEffect(const std::string& filePath) { s_bufferManager->bufferForFile(filePath, true); }
void SimpleAudioEngine::unloadEffect(const std::string& filePath) { s_bufferManager->releaseBufferForFile(filePath); }
float SimpleAudioEngine::effectsVolume() { return s_soundEngine->masterGain(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { s_soundEngine->setMasterGain(volume); }

TSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    return s_soundEngine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool mute)
{
    // Compared with this object's own flag, which starts out equal to the manager's. A mute set
    // directly through audioManager() is not seen here, so switches should go through this class.
    // setEnabled() works the same way.
    if (mute == _mute) return;
    _mute = mute;
    s_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    s_audioManager->setEnabled(enabled);
}

} // namespace TernSound::platform
