#include "gameplay/GameSound.h"

namespace GameSound {

namespace {
Backend s_backend;
}

void setBackend(const Backend& backend)
{
    s_backend = backend;
}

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

} // namespace GameSound
