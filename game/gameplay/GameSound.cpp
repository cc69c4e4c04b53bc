/*
 * Forwards sound requests to the function pointers of one installed Backend. A request whose
 * pointer is null does nothing, and functions that return a value fall back to a fixed or
 * remembered one, so callers need no check of their own.
 */
#include "gameplay/GameSound.h"

namespace GameSound {

namespace {
Backend s_backend;
float s_musicVolume = 1.0f;
} // namespace

// Replaces the whole set: a pointer left null in the new backend is not filled from the previous
// one.
void setBackend(const Backend& backend) { s_backend = backend; }

void preloadEffect(const char* path)
{
    if (s_backend.preloadEffect) s_backend.preloadEffect(path);
}

void preloadBackgroundMusic(const char* path)
{
    if (s_backend.preloadBackgroundMusic) s_backend.preloadBackgroundMusic(path);
}

void playEffect(const char* path)
{
    if (s_backend.playEffect) s_backend.playEffect(path);
}

void playBackgroundMusic(const char* path, bool loop)
{
    if (s_backend.playBackgroundMusic) s_backend.playBackgroundMusic(path, loop);
}

unsigned playEffect(const char* path, bool loop, float pitch, float gain)
{
    return s_backend.playEffectWith ? s_backend.playEffectWith(path, loop, pitch, gain) : 0;
}

void stopEffect(unsigned id)
{
    if (s_backend.stopEffect) s_backend.stopEffect(id);
}

void setEffectsVolume(float volume)
{
    if (s_backend.setEffectsVolume) s_backend.setEffectsVolume(volume);
}

void setBackgroundMusicVolume(float volume)
{
    // Stored even when a backend takes the volume, so one that has a setter but no getter still
    // reads back the last value.
    s_musicVolume = volume;
    if (s_backend.setBackgroundMusicVolume) s_backend.setBackgroundMusicVolume(volume);
}

float getBackgroundMusicVolume()
{
    return s_backend.getBackgroundMusicVolume ? s_backend.getBackgroundMusicVolume() : s_musicVolume;
}

float getEffectsVolume() { return s_backend.getEffectsVolume ? s_backend.getEffectsVolume() : 1.0f; }

void pauseAllEffects()
{
    if (s_backend.pauseAllEffects) s_backend.pauseAllEffects();
}

void resumeAllEffects()
{
    if (s_backend.resumeAllEffects) s_backend.resumeAllEffects();
}

} // namespace GameSound
