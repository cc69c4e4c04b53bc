/*
 * Keeps a second child list beside the ordinary one and gives it the same life cycle: adding links
 * the child to the node and replays the enter calls if the node already runs, and removal undoes
 * both. Adding and reordering only mark the list dirty; visit() sorts both lists and interleaves
 * them around the node's own draw by the sign of the local z. The overrides for enter, exit,
 * cleanup, displayed colour and opacity, camera mask and global z run the Node version first and
 * then repeat the step over the protected list.
 */
#include "tern/2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"

namespace tern {

ProtectedNode* ProtectedNode::create()
{
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Reached when the allocation failed or init() returned false; deleting null does nothing, so
    // one path serves both.
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    // Not running any more: the children get cleanup but no exit calls.
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::addProtectedChild(Node* child)
{
    if (child) addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (child) addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!canAddChild(child)) return;
    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    // The child goes to the end of the list whatever its z, so the order is unreliable until the
    // next sort.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    // No parent yet: only the z is stored (and the dispatcher told).
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    child->updateOrderOfArrival();

    // A child added to a running node has missed the node's onEnter(), so it is entered here.
    // While a transition is still in progress the second call is left to
    // onEnterTransitionDidFinish().
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren)
        if (child && child->getTag() == tag) return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    if (_protectedChildren.empty()) return;
    const ssize_t index = _protectedChildren.getIndex(child);
    if (index == -1) return;
    // The exit calls mirror the enter calls made on adding, so they are skipped when the node is
    // not running.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    _protectedChildren.erase(index);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    for (Node* child : _protectedChildren) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

// Changes no positions in the list itself: the new order takes effect at the next
// sortAllProtectedChildren(). The child is used unchecked, so it must not be null.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    _reorderProtectedChildDirty = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (!_reorderProtectedChildDirty) return;
    // Stable, so children with equal keys keep their relative order from frame to frame.
    std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(),
                     [](const Node* a, const Node* b) { return a->getSortKey() < b->getSortKey(); });
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Paired with the pop at the end; the return for an invisible node comes before the push, so
    // the stack stays balanced.
    _services->director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _services->director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    // Both sorts must precede the loops, which stop at the first child with z of zero or more.
    // With ordinary z -1 and 2 and protected z -3 and 0, the order is ordinary -1, protected -3,
    // the node, protected 0, ordinary 2.
    sortAllChildren();
    sortAllProtectedChildren();

    // Children are read by index and held while visited: a visit may change the lists.
    auto visitChild = [&](Node* child) {
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    };
    size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i)
        visitChild(_children.at(i));
    size_t j = 0;
    for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j)
        visitChild(_protectedChildren.at(j));

    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    // i and j carry on from where the loops for negative z stopped.
    for (; j < _protectedChildren.size(); ++j)
        visitChild(_protectedChildren.at(j));
    for (; i < _children.size(); ++i)
        visitChild(_children.at(i));

    _services->director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void ProtectedNode::onEnter()
{
    Node::onEnter();
    for (Node* child : _protectedChildren)
        child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    for (Node* child : _protectedChildren)
        child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExit()
{
    Node::onExit();
    for (Node* child : _protectedChildren)
        child->onExit();
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    for (Node* child : _protectedChildren)
        child->onExitTransitionDidStart();
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    for (Node* child : _protectedChildren)
        child->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Runs first because the children are given _displayedOpacity as their parent's opacity.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    // 255 stands for a fully opaque parent, so nothing of this node's opacity reaches the children
    // any more.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor()
{
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren)
        for (Node* child : _protectedChildren)
            child->setCameraMask(mask, true);
}

void ProtectedNode::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren)
        child->setGlobalZOrder(globalZOrder);
}

} // namespace tern
