// QuadCommand: a run of quads drawn as triangles over one index array shared
// by every quad command of the process.
//
//     _quadCommand.init(_globalZOrder, texture->getName(), getGLProgramState(),
//                       _blendFunc, &_quad, 1, transform, flags);
//     renderer->addCommand(&_quadCommand);
//
// The shared array only grows (by 25 % steps, at most 65,536 indices); when it
// grows, the command that made it grow keeps the old array alive, so commands
// filled earlier still point at valid memory.
#pragma once

#include <sys/types.h>
#include <vector>

#include "tern/renderer/TrianglesCommand.h"

namespace tern {

class QuadCommand : public TrianglesCommand {
public:
    // Most quads one command can draw: 65,536 shared indices hold 10,922 whole quads.
    static constexpr int MAX_QUADS = 65536 / 6;

    QuadCommand();
    ~QuadCommand() override;

    // Fills the command with quadCount quads (at most MAX_QUADS; more are cut off
    // with a log line).
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags);
    // The same with a texture, whose alpha companion (if any) is bound on unit 1.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView, uint32_t flags);

    // How many shared indices this command last asked for (-1 before its first init).
    int getIndexSize() const { return _indexSize; }
    // Capacity of the shared index array (-1 before any quad command was filled).
    static int getSharedIndexCapacity() { return _sharedIndexCapacity; }

protected:
    void reIndex(int indicesCount);

    int _indexSize = -1;
    std::vector<unsigned short*> _ownedIndices;

    static unsigned short* _sharedIndices;
    static int _sharedIndexCapacity;
};

} // namespace tern
