/*
 * Carries the state for one Primitive from a node's draw to the renderer's later run, then applies
 * it and draws. init copies the matrix and blend pair but keeps bare pointers to the program state
 * and primitive, so both must stay alive until execute has run.
 */
#include "tern/renderer/PrimitiveCommand.h"

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Primitive.h"
#include "tern/renderer/Renderer.h"

namespace tern {

PrimitiveCommand::PrimitiveCommand() { _type = Type::PRIMITIVE_COMMAND; }

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, Primitive* primitive, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _primitive = primitive;
    _mv = mv;
}

void PrimitiveCommand::execute() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
    if (_primitive == nullptr) return;
    _primitive->draw();
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // For an indexed primitive this adds the number of indices, not of distinct vertices.
    renderer->addDrawnVertices(_primitive->getCount());
}

} // namespace tern
