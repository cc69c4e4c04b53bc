// PrimitiveCommand: draws one Primitive with a program state, a texture and a blend pair.
//
//     _command.init(_globalZOrder, textureId, getGLProgramState(), _blendFunc, primitive, transform, flags);
//     renderer->addCommand(&_command);
//
// The renderer runs it on its own, after drawing any pending batch.
#pragma once

#include <GLES2/gl2.h>

#include "tern/base/Types.h"
#include "tern/renderer/RenderCommand.h"

namespace tern {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    // Sets what to draw; the program state and the primitive are not retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);

    // Binds the texture, blends, applies the program state and draws; counts one batch.
    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

private:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace tern
