/*
 * Holds what one triangle draw needs: texture, blend function, program state, geometry and
 * model-view matrix, plus a hash of the material. The init variants pass through setUp, which
 * stores the state and rehashes when the material changed, and then either copy the matrix or
 * point at the caller's. useMaterial later binds the stored state for the draw. _ownsModelView
 * records which kind of matrix _mv is, and the destructor, assignment and both matrix setters
 * depend on it.
 */
#include "tern/renderer/TrianglesCommand.h"

#include <cstring>
#include <xxhash.h>

#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }

TrianglesCommand::~TrianglesCommand()
{
    if (_ownsModelView) delete _mv;
}

TrianglesCommand::TrianglesCommand(const TrianglesCommand& other) : RenderCommand(other) { *this = other; }

TrianglesCommand& TrianglesCommand::operator=(const TrianglesCommand& other)
{
    if (this == &other) return *this;
    RenderCommand::operator=(other);
    _materialID = other._materialID;
    _textureID = other._textureID;
    _glProgramState = other._glProgramState;
    _blendType = other._blendType;
    _triangles = other._triangles;
    _alphaTextureID = other._alphaTextureID;
    // A copied matrix is copied again; a shared one stays shared.
    if (other._ownsModelView)
        copyModelView(*other._mv);
    else
        shareModelView(*other._mv);
    return *this;
}

// Overwrites the owned matrix in place when there is one, so repeated init calls do not allocate
// again. The const_cast is allowed because the object was created as a non-const Mat4.
void TrianglesCommand::copyModelView(const Mat4& modelView)
{
    if (_ownsModelView) {
        *const_cast<Mat4*>(_mv) = modelView;
    } else {
        _mv = new Mat4(modelView);
        _ownsModelView = true;
    }
}

void TrianglesCommand::shareModelView(const Mat4& modelView)
{
    // Asked to share its own copy, the command keeps it.
    if (&modelView == _mv) return;
    if (_ownsModelView) delete _mv;
    _ownsModelView = false;
    // Just the address is kept: the matrix has to outlive its use by this command and by copies of
    // it, and later changes to it show in useMaterial.
    _mv = &modelView;
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& modelView, uint32_t flags)
{
    setUp(globalOrder, textureID, glProgramState, blendType, triangles, modelView, flags);
    copyModelView(modelView);
}

void TrianglesCommand::initSharingModelView(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                                            BlendFunc blendType, const Triangles& triangles, const Mat4& modelView,
                                            uint32_t flags)
{
    setUp(globalOrder, texture->getName(), glProgramState, blendType, triangles, modelView, flags);
    shareModelView(modelView);
    _alphaTextureID = texture->getAlphaTextureName();
}

void TrianglesCommand::setUp(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                             const Triangles& triangles, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);

    _triangles = triangles;
    // Drops a trailing incomplete triangle: 8 indices leave 2 over, so 6 are kept.
    if (const int partial = _triangles.indexCount % 3; partial != 0) _triangles.indexCount -= partial;

    // Hash only when the material changed: re-initialising every frame costs nothing.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& modelView, uint32_t flags)
{
    init(globalOrder, texture->getName(), glProgramState, blendType, triangles, modelView, flags);
    _alphaTextureID = texture->getAlphaTextureName();
}

// The program state counts by address, so two separate objects with equal settings feed different
// bytes to the hash. The matrix and the geometry stay out of it, so commands that differ just in
// those share an ID. Texture 258 is written as bytes 2, 1, 0, 0 at offset 8.
void TrianglesCommand::generateMaterialID()
{
    // 24 little-endian bytes: program-state pointer, texture, blend source, blend destination, zero.
    unsigned char bytes[24] = {};
    const auto put = [&bytes](int offset, uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(0, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(_glProgramState)), 8);
    put(8, _textureID, 4);
    put(12, _blendType.src, 4);
    put(16, _blendType.dst, 4);
    _materialID = XXH32(bytes, sizeof(bytes), 0);
}

void TrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    // Without an alpha texture, unit 1 keeps whatever was bound before.
    if (_alphaTextureID != 0) GL::bindTexture2DN(1, _alphaTextureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(*_mv);
}

} // namespace tern
