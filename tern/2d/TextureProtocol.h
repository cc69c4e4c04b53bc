// TextureProtocol: the interface of nodes that draw one texture with a blend
// function (sprites, batch nodes, atlas nodes, particle systems).
//
//     void useSheet(TextureProtocol* node, Texture2D* sheet) { node->setTexture(sheet); }
//
#pragma once

#include "tern/2d/BlendProtocol.h"

namespace tern {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    // The texture drawn.
    virtual Texture2D* getTexture() const = 0;
    // Draws another texture.
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace tern
