// PlayableProtocol: something that can be started and stopped (an emitter, a sound).
#pragma once

namespace tern {

class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace tern
