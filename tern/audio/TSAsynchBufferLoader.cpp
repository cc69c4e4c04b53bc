/*
 * Copies a list of load requests into plain id and path pairs, then loads them one after another
 * into the sound engine while reporting progress.
 */
#include "tern/audio/TSAsynchBufferLoader.h"

#include "tern/audio/TSSoundEngine.h"

namespace TernSound {

TSBufferLoadRequest* TSBufferLoadRequest::create(int soundId, const std::string& filePath)
{
    return tern::createAutoreleased<TSBufferLoadRequest>(soundId, filePath);
}

bool TSBufferLoadRequest::init(int soundId, const std::string& filePath)
{
    _soundId = soundId;
    _filePath = filePath;
    return true;
}

TSAsynchBufferLoader::TSAsynchBufferLoader(const std::vector<TSBufferLoadRequest*>& requests, TSSoundEngine* engine)
    : _soundEngine(engine)
{
    // The copy means that main() never touches the reference-counted request objects. Null entries
    // are left out and do not count towards the progress step.
    for (TSBufferLoadRequest* request : requests)
        if (request) _loadRequests.push_back({request->soundId(), request->filePath()});
}

void TSAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    const float step = _loadRequests.empty() ? 1.0f : 1.0f / static_cast<float>(_loadRequests.size());
    float progress = 0.0f;
    for (const Request& request : _loadRequests) {
        _soundEngine->loadBuffer(request.soundId, request.filePath);
        progress += step;
        _soundEngine->setAsynchLoadProgress(progress);
    }
    // Set outright because rounded steps need not add up to exactly 1, and because an empty list
    // never enters the loop.
    _soundEngine->setAsynchLoadProgress(1.0f);
}

} // namespace TernSound
