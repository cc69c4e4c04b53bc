// The platform side of the sound facade: music to the audio manager, effects
// to its sound engine through one buffer manager.
//
//     auto* engine = TernSound::platform::SimpleAudioEngine::sharedEngine();   // brings audio up
//     unsigned id = engine->playEffect("/res/audio/click.mp3", false, 1.0f, 0.0f, 1.0f);
//
// Paths arrive resolved (full paths). Main thread.
#pragma once

#include <string>

namespace TernSound {

class TSAudioManager;
class TSBufferManager;
class TSSoundEngine;
class TSSoundSource;

namespace platform {

class SimpleAudioEngine {
public:
    // The single instance, created on first use (with the shared audio manager).
    static SimpleAudioEngine* sharedEngine();
    // Whether the single instance exists (nothing is brought up by asking).
    static bool exists();
    // Releases the instance, the buffer manager and the shared audio manager.
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);

    unsigned int playEffect(const std::string& filePath, bool loop = false);
    // 0 when the effects volume is 0 (nothing loaded), kSoundNotPlayed when the file cannot be
    // loaded, else the sound engine's answer (a source name, kSoundNotPlayed or kSoundNoSource).
    unsigned int playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    float effectsVolume();
    void setEffectsVolume(float volume);
    // A held source playing the file on group 0, or null (autoreleased).
    TSSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    TSAudioManager* audioManager() const;
    TSSoundEngine* soundEngine() const;

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    bool _mute = false;
    bool _enabled = true;
};

} // namespace platform
} // namespace TernSound
