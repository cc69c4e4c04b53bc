// GameSound: the sound requests of the gameplay code (preloading, effects and
// background music by file path).
//
//     GameSound::playEffect("audio/expose.mp3");
//     GameSound::playBackgroundMusic("audio/bgaudio.mp3", true);
//
// The sound facade installs itself with setBackend; until then every request is
// ignored, as the facade itself ignores requests before its first preload.
// Tests install a recording backend.
#pragma once

namespace GameSound {

struct Backend {
    void (*preloadEffect)(const char* path) = nullptr;
    void (*preloadBackgroundMusic)(const char* path) = nullptr;
    void (*playEffect)(const char* path) = nullptr;
    void (*playBackgroundMusic)(const char* path, bool loop) = nullptr;
    void (*setEffectsVolume)(float volume) = nullptr;
    void (*setBackgroundMusicVolume)(float volume) = nullptr;
    float (*getBackgroundMusicVolume)() = nullptr;
    // An effect with its loop, pitch and gain; the facade's effect id.
    unsigned (*playEffectWith)(const char* path, bool loop, float pitch, float gain) = nullptr;
    void (*stopEffect)(unsigned id) = nullptr;
    float (*getEffectsVolume)() = nullptr;
    void (*pauseAllEffects)() = nullptr;
    void (*resumeAllEffects)() = nullptr;
};

// Installs the backend; a default Backend (all null) silences the game.
void setBackend(const Backend& backend);

void preloadEffect(const char* path);
void preloadBackgroundMusic(const char* path);
void playEffect(const char* path);
void playBackgroundMusic(const char* path, bool loop);
// An effect played with a loop, pitch (1 plays it as recorded) and gain; its
// effect id for stopEffect (0 when nothing could ask for it).
unsigned playEffect(const char* path, bool loop, float pitch, float gain);
void stopEffect(unsigned id);
// Volumes 0 .. 1. Without a volume backend the last value set is kept here
// (1 at start), so the sound switch still reads back what it set.
void setEffectsVolume(float volume);
void setBackgroundMusicVolume(float volume);
float getBackgroundMusicVolume();
// The effects' volume (1 without a backend that knows it).
float getEffectsVolume();
// Holds every effect that plays where it is, and lets them play on.
void pauseAllEffects();
void resumeAllEffects();

} // namespace GameSound
