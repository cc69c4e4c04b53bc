#include "tern/renderer/Material.h"

#include <new>

namespace tern {

Material* Material::create()
{
    auto* material = new (std::nothrow) Material();
    if (material) material->autorelease();
    return material;
}

Material::~Material()
{
    // A pass kept alive elsewhere must not point back here.
    for (Pass* pass : _passes) {
        if (pass->_material == this) pass->_material = nullptr;
    }
}

void Material::addPass(Pass* pass)
{
    if (!pass) return;
    _passes.pushBack(pass);
    pass->_material = this;
}

} // namespace tern
