/*
 * Takes C string file names and volumes from the game, resolves and clamps them, and hands the
 * calls to the platform engine. Platform::sharedEngine() builds the audio stack when it is
 * missing, so the s_audioUsed flag stands in front of it: preloads and plays set the flag, and the
 * other forwarding calls test it first. The object itself holds no state.
 */
#include "tern/audio/SimpleAudioEngine.h"

#include <cmath>
#include <new>
#include <string>

#include "tern/audio/PlatformSimpleAudioEngine.h"
#include "tern/base/FileUtils.h"

namespace TernSound {

namespace {

SimpleAudioEngine* s_instance = nullptr;
// Set by the first preload or play; never cleared.
bool s_audioUsed = false;

using Platform = platform::SimpleAudioEngine;

// The full path of a file; a name that resolves to nothing is passed on as it
// is, so the load that fails names the file it could not find.
std::string resolve(const char* filePath)
{
    // A null name becomes an empty path, since a std::string must not be built from a null
    // pointer.
    if (!filePath) return {};
    tern::FileUtils* files = tern::FileUtils::getInstance();
    std::string full = files ? files->fullPathForFilename(filePath) : std::string();
    return full.empty() ? std::string(filePath) : full;
}

float clampVolume(float volume)
{
    // Caught first because both comparisons below are false for NaN, which would then pass through
    // unchanged. For other input, -0.5 gives 0, 0.3 stays 0.3 and 1.7 gives 1.
    if (std::isnan(volume)) return 1.0f;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (!s_instance) s_instance = new (std::nothrow) SimpleAudioEngine();
    return s_instance;
}

// s_audioUsed stays set, so a forwarded call after this, even a stop or a volume query, builds the
// audio stack again.
void SimpleAudioEngine::end()
{
    delete s_instance;
    s_instance = nullptr;
    // Without a platform engine nothing is torn down, so a shared audio manager that was brought
    // up by other means is left in place.
    if (Platform::exists()) Platform::end();
}

bool SimpleAudioEngine::isAudioUsed() { return s_audioUsed; }

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    const std::string path = resolve(filePath);
    // Set whether or not the load succeeds: a missing file still opens the way for later calls.
    s_audioUsed = true;
    Platform::sharedEngine()->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    const std::string path = resolve(filePath);
    s_audioUsed = true;
    Platform::sharedEngine()->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool)
{
    if (s_audioUsed) Platform::sharedEngine()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (s_audioUsed) Platform::sharedEngine()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (s_audioUsed) Platform::sharedEngine()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (s_audioUsed) Platform::sharedEngine()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return s_audioUsed && Platform::sharedEngine()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return s_audioUsed && Platform::sharedEngine()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    // Before first use, 0 means that there is no audio yet; it is not a stored volume.
    return s_audioUsed ? Platform::sharedEngine()->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    // A volume given before first use is dropped, not remembered. To apply to the first track it
    // has to be set after that track has been preloaded or played.
    if (s_audioUsed) Platform::sharedEngine()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return s_audioUsed ? Platform::sharedEngine()->effectsVolume() : 0.0f; }

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (s_audioUsed) Platform::sharedEngine()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain)
{
    const std::string path = resolve(filePath);
    s_audioUsed = true;
    // Pitch, pan and gain are passed on as given; only the two volume setters clamp.
    return Platform::sharedEngine()->playEffect(path, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (s_audioUsed) Platform::sharedEngine()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (s_audioUsed) Platform::sharedEngine()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (s_audioUsed) Platform::sharedEngine()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (s_audioUsed) Platform::sharedEngine()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    if (s_audioUsed) Platform::sharedEngine()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    if (s_audioUsed) Platform::sharedEngine()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    const std::string path = resolve(filePath);
    s_audioUsed = true;
    Platform::sharedEngine()->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    // Resolved as in preloadEffect(), so that the buffer manager is asked for the same full path
    // the effect was loaded under.
    const std::string path = resolve(filePath);
    if (s_audioUsed) Platform::sharedEngine()->unloadEffect(path);
}

} // namespace TernSound
