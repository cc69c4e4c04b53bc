// TernSound::SimpleAudioEngine: the one sound interface of the engine.
//
//     auto* audio = TernSound::SimpleAudioEngine::getInstance();
//     audio->preloadEffect("audio/click.mp3");
//     unsigned id = audio->playEffect("audio/click.mp3");   // loop false, pitch 1, pan 0, gain 1
//     audio->playBackgroundMusic("audio/menubgaudio.mp3", true);
//     audio->setEffectsVolume(0.0f);                          // clamped to 0 .. 1
//
// File names are resolved through FileUtils. Effect ids are opaque: an OpenAL
// source name, or kSoundNotPlayed (0xFEEDBAB: sound off, file not loadable)
// or kSoundNoSource (0xFEEDFAC: no source could play it), or 0 when the
// effects volume is 0. Until a sound has been preloaded or played, every other
// call is ignored (queries answer false or 0), so pausing or asking about
// music never brings the audio stack up. Without a sound device everything
// stays silent and plays answer kSoundNotPlayed. Main thread.
#pragma once

#include "tern/audio/TSSoundEngine.h"

namespace TernSound {

class SimpleAudioEngine {
public:
    // The single instance, created on first use; null if it could not be allocated.
    static SimpleAudioEngine* getInstance();
    // Releases the instance and the whole audio stack behind it.
    static void end();

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0 .. 1; NaN counts as 1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0 .. 1; NaN counts as 1.
    virtual void setEffectsVolume(float volume);
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    // Whether a sound has been preloaded or played (after which every call goes through).
    static bool isAudioUsed();

protected:
    SimpleAudioEngine() = default;
};

} // namespace TernSound
