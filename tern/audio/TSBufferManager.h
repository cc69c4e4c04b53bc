// TSBufferManager: sound files to engine buffer ids.
//
//     TSBufferManager* buffers = TSBufferManager::create(engine);
//     int id = buffers->bufferForFile("/res/audio/click.mp3", true);   // loads once; -1 on failure
//     buffers->releaseBufferForFile("/res/audio/click.mp3");          // unloads; the id is reused
//
// Keys are the paths exactly as given. Freed ids are reused most recent first.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tern/base/Ref.h"

namespace TernSound {

class TSSoundEngine;

class TSBufferManager : public tern::Ref {
public:
    static TSBufferManager* create(TSSoundEngine* engine);
    // The engine is not retained: its owner keeps it alive longer.
    bool initWithEngine(TSSoundEngine* engine);

    // The buffer id of the file; when it has none, -1 or (with create) a newly loaded one (-1 on failure).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    TSSoundEngine* _soundEngine = nullptr;
    int _nextBufferId = 0;
};

} // namespace TernSound
