/*
 * Keeps GL's blend, cull and depth state in step with blocks of wanted values while skipping
 * redundant calls. One shared default block records what GL currently holds: binding compares
 * against it and updates it, and restoring puts back the states it marks that the next blocks do
 * not claim. The setters touch no GL; the renderer also calls them on the default block to record
 * GL calls it has made itself. A chain of states is restored once, then applied from its root
 * down. Until the default block is created, and after it is released, binding and restoring blocks
 * do nothing.
 */
#include "tern/renderer/RenderState.h"

#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

using StateBlock = RenderState::StateBlock;

StateBlock* StateBlock::_defaultState = nullptr;

StateBlock* StateBlock::create()
{
    auto* block = new (std::nothrow) StateBlock();
    if (block) block->autorelease();
    return block;
}

void StateBlock::initialize()
{
    if (!_defaultState) {
        _defaultState = create();
        // create() returns an autoreleased block, so without this retain the shared pointer would
        // dangle once the pool drains.
        safeRetain(_defaultState);
    }
}

void StateBlock::finalize() { safeReleaseNull(_defaultState); }

void StateBlock::bind()
{
    restore(_bits);
    bindNoRestore();
}

// Does not reset what earlier blocks left behind, so callers run restore() first, as both bind
// methods do.
void StateBlock::bindNoRestore()
{
    StateBlock* d = _defaultState;
    if (!d) return;

    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        if (_blendEnabled)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        if (_cullFaceEnabled)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        glFrontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    // Enabling goes through the renderer because a depth clear it put off must run before depth is
    // tested.
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        if (_depthTestEnabled)
            Renderer::enableDepthTest();
        else
            glDisable(GL_DEPTH_TEST);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glDepthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }
    // Marks every state this block claims, even those that already matched and needed no GL call,
    // so that a later restore() knows to reset them.
    d->_bits |= _bits;
}

void StateBlock::restore(long overrideBits)
{
    StateBlock* d = _defaultState;
    if (!d) return;
    // Nothing to do when every marked state is claimed by the caller. With marks 0x18 (depth test
    // and write) and overrideBits 8, the masked value 8 differs from 0x18, so work goes on and
    // only depth write is reset.
    if ((d->_bits & overrideBits) == d->_bits) {
        return;
    }
    auto needsReset = [&](long bit) { return (d->_bits & bit) && !(overrideBits & bit); };

    if (needsReset(RS_BLEND)) {
        glEnable(GL_BLEND);
        d->_bits &= ~RS_BLEND;
        d->_blendEnabled = true;
    }
    if (needsReset(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        d->_bits &= ~RS_BLEND_FUNC;
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
    }
    if (needsReset(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        d->_bits &= ~RS_CULL_FACE;
        d->_cullFaceEnabled = false;
    }
    if (needsReset(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        d->_bits &= ~RS_CULL_FACE_SIDE;
        d->_cullFaceSide = GL_BACK;
    }
    if (needsReset(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        d->_bits &= ~RS_FRONT_FACE;
        d->_frontFace = GL_CCW;
    }
    if (needsReset(RS_DEPTH_TEST)) {
        Renderer::enableDepthTest();
        d->_bits &= ~RS_DEPTH_TEST;
        d->_depthTestEnabled = true;
    }
    if (needsReset(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        d->_bits &= ~RS_DEPTH_WRITE;
        d->_depthWriteEnabled = false;
    }
    if (needsReset(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        d->_bits &= ~RS_DEPTH_FUNC;
        d->_depthFunction = GL_LESS;
    }
}

void StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    // Blending counts as on by default here, so the bit marks it being off, the reverse of
    // setCullFace().
    if (!enabled)
        _bits |= RS_BLEND;
    else
        _bits &= ~RS_BLEND;
}

void StateBlock::updateBlendFuncBit()
{
    // The two factors share one bit, so they are judged as a pair: it clears only when both are
    // back at GL_ONE and GL_ZERO.
    if (_blendSrc == GL_ONE && _blendDst == GL_ZERO)
        _bits &= ~RS_BLEND_FUNC;
    else
        _bits |= RS_BLEND_FUNC;
}

void StateBlock::setBlendSrc(GLenum src)
{
    _blendSrc = src;
    updateBlendFuncBit();
}

void StateBlock::setBlendDst(GLenum dst)
{
    _blendDst = dst;
    updateBlendFuncBit();
}

void StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    if (enabled)
        _bits |= RS_CULL_FACE;
    else
        _bits &= ~RS_CULL_FACE;
}

void StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    if (!enabled)
        _bits |= RS_DEPTH_TEST;
    else
        _bits &= ~RS_DEPTH_TEST;
}

void StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    if (enabled)
        _bits |= RS_DEPTH_WRITE;
    else
        _bits &= ~RS_DEPTH_WRITE;
}

void StateBlock::setDepthFunction(GLenum func)
{
    _depthFunction = func;
    // GL_LEQUAL, for example, sets the bit, and a restore() that does not claim it goes back to
    // GL_LESS.
    if (func != GL_LESS)
        _bits |= RS_DEPTH_FUNC;
    else
        _bits &= ~RS_DEPTH_FUNC;
}

RenderState::~RenderState()
{
    safeRelease(_state);
    safeRelease(_parent);
    safeRelease(_texture);
}

void RenderState::setTexture(Texture2D* texture)
{
    if (texture == _texture) return;
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

RenderState::StateBlock* RenderState::getStateBlock()
{
    if (!_state) {
        _state = StateBlock::create();
        safeRetain(_state);
    }
    return _state;
}

void RenderState::setStateBlock(StateBlock* block)
{
    if (block == _state) return;
    safeRetain(block);
    safeRelease(_state);
    _state = block;
}

void RenderState::setParent(RenderState* parent)
{
    if (parent == _parent) return;
    // Retain before release: the old parent may hold the last reference to the new one, as when a
    // state is moved up to its grandparent.
    safeRetain(parent);
    safeRelease(_parent);
    _parent = parent;
}

void RenderState::bind(Pass* pass)
{
    if (_texture) GL::bindTexture2D(_texture->getName());

    // Gathers the bits of the whole chain, so restore() leaves alone what any of its blocks is
    // about to set.
    long overrideBits = _state ? _state->getBits() : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent) {
        if (rs->_state) overrideBits |= rs->_state->getBits();
    }
    StateBlock::restore(overrideBits);

    RenderState* below = nullptr;
    // Root first, so a child's value replaces its parent's. A child value equal to the default has
    // no bit, and the parent's then stands.
    while (RenderState* rs = getTopmost(below)) {
        if (rs->_state) rs->_state->bindNoRestore();
        below = rs;
    }
}

// Walks up from this state each time, as there are no child links. For root A, child B and this
// state C, passing null, A, B and C in turn gives A, B, C and null, which ends the loop in bind().
RenderState* RenderState::getTopmost(RenderState* below)
{
    RenderState* rs = this;
    if (rs == below) return nullptr;
    while (rs) {
        if (rs->_parent == below || rs->_parent == nullptr) {
            return rs;
        }
        rs = rs->_parent;
    }
    return nullptr;
}

} // namespace tern
