// BatchCommand: draws a whole texture atlas with one call, using the node's
// model-view in the shader (the atlas quads stay in the node's space).
//
//     _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
//     renderer->addCommand(&_batchCommand);
//
// The atlas and the program belong to the caller and must outlive the frame.
#pragma once

#include <GLES2/gl2.h>
#include <cstdint>

#include "tern/base/Types.h"
#include "tern/math/Mat4.h"
#include "tern/renderer/RenderCommand.h"

namespace tern {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    // Fills the command; the texture is the atlas's.
    void init(float globalZOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);
    // Uses the program with the model-view, binds the texture, sets the blend and draws the atlas.
    void execute();

    // GL name of the atlas texture.
    GLuint getTextureID() const { return _textureID; }
    // The atlas drawn.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = {GL_ONE, GL_ZERO};
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace tern
