// RenderState: fixed-function GL state (blend, cull, depth) with change bits.
//
//     auto* block = RenderState::StateBlock::create();
//     block->setDepthTest(false);      // sets RS_DEPTH_TEST: differs from the default
//     block->bind();                   // restores others' changes, applies this one
//
// One process-wide default block mirrors what is set in GL, so binding a
// block changes only what differs and a later restore resets only what was
// changed. A RenderState chains blocks through its parents and may carry a
// texture, bound on unit 0 when the state is bound.
#pragma once

#include <GLES2/gl2.h>

#include "tern/base/Ref.h"

namespace tern {

class Pass;
class Texture2D;

class RenderState : public Ref {
public:
    class StateBlock : public Ref {
    public:
        // Change bits: set while a value differs from the GL default.
        enum : long {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_STENCIL_TEST = 0x80,
            RS_STENCIL_WRITE = 0x100,
            RS_STENCIL_FUNC = 0x200,
            RS_STENCIL_OP = 0x400,
            RS_FRONT_FACE = 0x800,
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        // The block that mirrors GL's current state; null outside initialize/finalize.
        static StateBlock* _defaultState;

        // A new autoreleased block with GL's defaults and no change bits.
        static StateBlock* create();
        // Creates and retains the default block unless it exists.
        static void initialize();
        // Releases the default block.
        static void finalize();
        // Resets in GL every state the default block marks changed, except those in overrideBits.
        static void restore(long overrideBits);

        // restore(own bits), then bindNoRestore.
        void bind();
        // Applies this block's changed states that differ from the default block.
        void bindNoRestore();

        // Stores the value and sets or clears its change bit.
        void setBlend(bool enabled);
        void setBlendSrc(GLenum src);
        void setBlendDst(GLenum dst);
        void setCullFace(bool enabled);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        // The change bits.
        long getBits() const { return _bits; }

        StateBlock() = default;

    private:
        void updateBlendFuncBit();

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        bool _stencilTestEnabled = false;
        unsigned int _stencilWrite = 0xFFFFFFFF;
        GLenum _stencilFunction = GL_ALWAYS;
        int _stencilFunctionRef = 0;
        unsigned int _stencilFunctionMask = 0xFFFFFFFF;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        long _bits = 0;
    };

    ~RenderState() override;

    // Restores, then binds the blocks from the root of the chain down.
    void bind(Pass* pass);
    // This state's own block, created on first request.
    StateBlock* getStateBlock();
    // Replaces the own block (retains the new one).
    void setStateBlock(StateBlock* block);
    // The parent in the chain (retained).
    void setParent(RenderState* parent);
    RenderState* getParent() const { return _parent; }
    // The texture bound when this state is bound (retained; null for none).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

protected:
    // The topmost ancestor below 'below' (the chain's root when below is null).
    RenderState* getTopmost(RenderState* below);

    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
    Texture2D* _texture = nullptr;
};

} // namespace tern
