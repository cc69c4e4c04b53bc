// Asynchronous buffer loading: files decoded into engine buffers on a worker.
//
//     std::vector<TSBufferLoadRequest*> requests = {
//         TSBufferLoadRequest::create(0, "/res/audio/a.mp3"), TSBufferLoadRequest::create(1, "/res/audio/b.mp3")};
//     engine->loadBuffersAsynchronously(requests);   // progress: engine->asynchLoadProgress()
//     // kTSN_AsynchLoadComplete arrives on the main thread when every request was tried.
//
// A request that cannot be loaded leaves its buffer failed; the others go on.
#pragma once

#include <string>
#include <vector>

#include "tern/base/Ref.h"

namespace TernSound {

class TSSoundEngine;

class TSBufferLoadRequest : public tern::Ref {
public:
    static TSBufferLoadRequest* create(int soundId, const std::string& filePath);
    bool init(int soundId, const std::string& filePath);
    int soundId() const { return _soundId; }
    const std::string& filePath() const { return _filePath; }

private:
    std::string _filePath;
    int _soundId = -1;
};

// The work of one asynchronous load: runs every request in order on the calling
// (worker) thread, raising the engine's progress by 1/n after each.
class TSAsynchBufferLoader {
public:
    struct Request {
        int soundId;
        std::string filePath;
    };
    TSAsynchBufferLoader(const std::vector<TSBufferLoadRequest*>& requests, TSSoundEngine* engine);
    void main();

private:
    std::vector<Request> _loadRequests;
    TSSoundEngine* _soundEngine; // kept alive by the caller until completion
};

} // namespace TernSound
