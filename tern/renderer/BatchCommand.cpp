/*
 * Stores what one atlas draw needs in init and replays it in execute. The program is made current
 * before its uniforms are set, because GL writes uniforms to the program in use.
 */
#include "tern/renderer/BatchCommand.h"

#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern {

BatchCommand::BatchCommand() { _type = Type::BATCH_COMMAND; }

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalZOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    // The name is read here, so a texture swapped in the atlas after init is not picked up. 0
    // stands for no atlas or no texture.
    _textureID = textureAtlas && textureAtlas->getTexture() ? textureAtlas->getTexture()->getName() : 0;
    _shader = program;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute()
{
    if (!_shader || !_textureAtlas) return;
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace tern
