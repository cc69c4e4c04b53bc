/*
 * Keeps sprites and atlas quads in step so that a whole tree of sprites draws with one command.
 * Adding a sprite appends it and its sprite children to _descendants and to the atlas; the drawing
 * order is settled later, when a visit sorts the children and renumbers the quads. Drawing then
 * refreshes the transforms and queues the command. For a sprite in _descendants, the atlas index
 * is both its position there and that of its quad, so a change to one must be matched in the
 * others.
 */
#include "tern/2d/SpriteBatchNode.h"

#include <algorithm>
#include <new>

#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteRun.h"
#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern {

SpriteBatchNode* SpriteBatchNode::create(Texture2D* texture, ssize_t capacity)
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() { safeRelease(_textureAtlas); }

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture) return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity <= 0) capacity = DEFAULT_CAPACITY;
    safeRelease(_textureAtlas);
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (!_textureAtlas) return false;
    _textureAtlas->initWithTexture(texture, capacity);
    updateBlendFunc();
    _children.reserve(static_cast<size_t>(capacity));
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool SpriteBatchNode::init()
{
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

// Marks the texture coordinates of the descendants stale, then picks the blend function again,
// which overwrites one given to setBlendFunc.
void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    // Texture coordinates are fractions of the texture's size.
    for (Sprite* sprite : _descendants)
        sprite->_texCoordsStale = true;
    updateBlendFunc();
}

// A missing texture takes the non-premultiplied branch. The opacity flag changes together with the
// blend function because premultiplied colours need their RGB scaled by opacity too.
void SpriteBatchNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

std::string SpriteBatchNode::getDescription() const
{
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

void SpriteBatchNode::reserveCapacity(ssize_t newCapacity)
{
    if (newCapacity > _textureAtlas->getCapacity()) _textureAtlas->resizeCapacity(newCapacity);
}

void SpriteBatchNode::growAtlas()
{
    // The added 1 lets tiny atlases grow in integer arithmetic: 0 becomes 1, 1 becomes 2, and 29
    // becomes 30 * 4 / 3 = 40. Without it, 0 and 1 would stay as they are.
    const ssize_t grown = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(grown))
        log("SpriteBatchNode: cannot grow the atlas to %d quads", static_cast<int>(grown));
}

// --- Children ---

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    // New quads go at the end whatever their z order, so the next sortAllChildren must move them
    // into place.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) growAtlas();
    if (_textureAtlas->getTotalQuads() >= _textureAtlas->getCapacity())
        return; // the atlas could not grow: the sprite stays out of it

    _descendants.push_back(sprite);
    const auto index = static_cast<ssize_t>(_descendants.size() - 1);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be added");
        return;
    }
    if (!canAddChild(child)) return;
    Node::addChild(child, zOrder, tag);
    appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be added");
        return;
    }
    if (!canAddChild(child)) return;
    Node::addChild(child, zOrder, name);
    appendChild(sprite);
}

// Removes the quad, closes the gap in _descendants, then does the same for each sprite child. With
// a parent at 0 and children at 1 and 2, removing the parent moves the children to 0 and 1, so the
// first child is then removed at its updated index 0.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    const ssize_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);

    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        for (auto later = it + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) return;
    // Must come before Node::removeChild, which may drop the last reference to the sprite.
    removeSpriteFromAtlas(sprite);
    Node::removeChild(sprite, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Detaches the sprites before the children are removed, because _descendants has plain
    // pointers, which may dangle afterwards.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    // Grows until index fits and a slot is free. Growth can fail, so an unchanged capacity ends
    // the loop and leaves the sprite untouched.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const ssize_t before = _textureAtlas->getCapacity();
        growAtlas();
        if (_textureAtlas->getCapacity() <= before) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// --- Ordering ---

void SpriteBatchNode::reorderChild(Node* child, int zOrder)
{
    if (!child || zOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty) return;
    // A stable sort keeps siblings with equal keys in their existing order, so they do not trade
    // places.
    std::stable_sort(_children.begin(), _children.end(),
                     [](const Node* a, const Node* b) { return a->getSortKey() < b->getSortKey(); });
    // Lower levels are sorted before renumbering, because updateAtlasIndex reads each child list
    // from lowest z to highest.
    for (Node* child : _children)
        child->sortAllChildren();
    ssize_t index = 0;
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, &index);
    _reorderChildDirty = false;
}

// Exchanges two quads and their entries in _descendants, but updates the index only of the sprite
// that leaves newIndex. The caller sets the index of the other one, as take does.
void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// Gives the sprite and its sprite children consecutive indices from *curIndex: children with
// negative z, the sprite itself, then the rest. With A at z -1 and B at z 0 under P, and *curIndex
// 0, A gets 0, P gets 1 and B gets 2. If P was at 0 and A at 1, taking A swaps them, and P is
// already in place at its turn.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* curIndex)
{
    auto take = [&](Sprite* s) {
        const ssize_t old = s->getAtlasIndex();
        if (old != *curIndex) {
            swap(old, *curIndex);
            s->setAtlasIndex(*curIndex);
        }
        ++*curIndex;
    };

    auto& children = sprite->getChildren();
    if (children.empty()) {
        take(sprite);
        return;
    }
    bool taken = false;
    if (children.at(0)->getLocalZOrder() >= 0) {
        take(sprite);
        taken = true;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite) continue;
        if (!taken && childSprite->getLocalZOrder() >= 0) {
            take(sprite);
            taken = true;
        }
        updateAtlasIndex(childSprite, curIndex);
    }
    // Still untaken when no sprite child has a z of 0 or more; the sprite then comes after them
    // all.
    if (!taken) take(sprite);
}

// --- Visiting and drawing ---

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;
    // The quads must be in their final order before draw queues the atlas.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_textureAtlas->getTotalQuads() == 0) return;
    // Thousands of children are shared out between threads.
    if (!SpriteRun::updateBatch(_children, _textureAtlas)) {
        const size_t count = _children.size();
        for (size_t i = 0; i < count; ++i) {
            prefetchChild(i + kVisitPrefetchAhead);
            _children.at(i)->updateTransform();
        }
    }
    // Queued after the transforms are refreshed. The command is a member because the renderer is
    // given its address, which must outlive this call.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

} // namespace tern
