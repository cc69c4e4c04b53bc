// RenderCommand: the record a node fills in its draw and queues on the Renderer.
//
//     _customCommand.init(_globalZOrder, transform, flags);
//     _customCommand.func = [this] { onDraw(); };
//     renderer->addCommand(&_customCommand);
//
// Commands belong to the nodes that queue them and are re-initialised every
// frame; the Renderer only keeps pointers until the end of its render. The
// Renderer chooses what to do by the type field, not by a virtual call.
#pragma once

#include <cstdint>

#include "tern/math/Mat4.h"

namespace tern {

class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1, // a run of quads the renderer took straight from the visit
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    virtual ~RenderCommand();

    // Sets the sort key; with the render-as-3D flag also the 3D flag and the depth
    // seen by the visiting camera.
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags);

    // The global Z order, the Renderer's sort key.
    float getGlobalOrder() const { return _globalOrder; }
    // The command kind.
    Type getType() const { return _type; }
    // Whether a 3D command is drawn with the transparent 3D pass.
    bool isTransparent() const { return _isTransparent; }
    // Sets the transparent flag.
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    // Whether the command refuses to share a draw call with its neighbours.
    bool isSkipBatching() const { return _skipBatching; }
    // Sets the skip-batching flag.
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    // Whether the command is drawn as 3D.
    bool is3D() const { return _is3D; }
    // Sets the 3D flag.
    void set3D(bool is3D) { _is3D = is3D; }
    // Distance along the visiting camera's view axis (3D commands).
    float getDepth() const { return _depth; }

protected:
    RenderCommand();

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace tern
