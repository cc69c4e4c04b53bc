// QuadRunCommand: consecutive quads of one material that the Renderer took
// straight from the visit (Renderer::addQuadCommand), already moved to world
// space. It stands in a render queue where the quads' own commands would have
// stood, so drawing order and global-Z sorting see one command for the run;
// the Renderer owns and recycles these, nodes never make one.
#pragma once

#include <cstdint>

#include "tern/renderer/RenderCommand.h"

namespace tern {

class QuadRunCommand : public RenderCommand {
public:
    QuadRunCommand() { _type = Type::QUAD_COMMAND; }

    // Opens an empty run at the given global Z order.
    void start(float globalOrder, uint32_t materialID, int firstQuad)
    {
        _globalOrder = globalOrder;
        _is3D = false;
        _depth = 0.0f;
        _skipBatching = false;
        _materialID = materialID;
        _firstQuad = firstQuad;
        _quadCount = 0;
    }

    // The material every quad of the run shares.
    uint32_t getMaterialID() const { return _materialID; }
    // Where the run's quads start among the Renderer's staged quads.
    int getFirstQuad() const { return _firstQuad; }
    // Number of quads in the run.
    int getQuadCount() const { return _quadCount; }
    // More quads staged at the end of the run.
    void addQuads(int count) { _quadCount += count; }

private:
    uint32_t _materialID = 0;
    int _firstQuad = 0;
    int _quadCount = 0;
};

} // namespace tern
