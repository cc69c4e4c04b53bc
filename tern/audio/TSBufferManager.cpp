/*
 * Maps each sound file path to a small integer id and has the sound engine load or unload the
 * buffer under it. A path is recorded only after its load succeeds.
 */
#include "tern/audio/TSBufferManager.h"

#include "tern/audio/TSSoundEngine.h"

namespace TernSound {

TSBufferManager* TSBufferManager::create(TSSoundEngine* engine)
{
    auto* manager = new TSBufferManager();
    manager->initWithEngine(engine);
    manager->autorelease();
    return manager;
}

bool TSBufferManager::initWithEngine(TSSoundEngine* engine)
{
    _soundEngine = engine;
    _loadedBuffers.reserve(64);
    return true;
}

int TSBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    const auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int soundId;
    // Freed ids go first, so the numbers stay dense: load A (0) and B (1), release A, and C gets 0
    // again.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (!_soundEngine || !_soundEngine->loadBuffer(soundId, filePath)) {
        // A failed load hands its id back, whether it was new or reused, so failures use up no
        // numbers.
        _freedBuffers.push_back(soundId);
        return -1;
    }
    _loadedBuffers.emplace(filePath, soundId);
    return soundId;
}

void TSBufferManager::releaseBufferForFile(const std::string& filePath)
{
    const auto found = _loadedBuffers.find(filePath);
    if (found == _loadedBuffers.end()) return;
    const int soundId = found->second;
    if (_soundEngine) _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(found);
    _freedBuffers.push_back(soundId);
}

} // namespace TernSound
