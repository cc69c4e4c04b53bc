// Material: the passes that draw a mesh, in order, and the node it belongs to.
//
//     auto* material = Material::create();
//     material->addPass(Pass::create(outlineState));
//     material->addPass(Pass::create(fillState));
//     meshCommand.init(globalZ, material, vbo, ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, count, mv, flags);
//
// Each pass binds its own program and render state and draws the mesh once.
#pragma once

#include "tern/base/Ref.h"
#include "tern/base/Vector.h"
#include "tern/renderer/Pass.h"

namespace tern {

class Node;

class Material : public Ref {
public:
    // A new autoreleased material without passes; null on failure.
    static Material* create();
    ~Material() override;

    // Appends a pass (retained); the pass then belongs to this material.
    void addPass(Pass* pass);
    // The passes of the material's technique, in drawing order.
    const Vector<Pass*>& getPasses() const { return _passes; }

    // The node the material belongs to (not retained); passes without a program state use its.
    void setTarget(Node* target) { _target = target; }
    Node* getTarget() const { return _target; }

private:
    Vector<Pass*> _passes;
    Node* _target = nullptr;
};

} // namespace tern
