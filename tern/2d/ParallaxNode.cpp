#include "tern/2d/ParallaxNode.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace tern {

// PointObject

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset)
{
    auto* point = new (std::nothrow) PointObject();
    if (point && point->initWithPoint(ratio, offset)) {
        point->autorelease();
        return point;
    }
    delete point;
    return nullptr;
}

bool PointObject::initWithPoint(const Vec2& ratio, const Vec2& offset)
{
    _ratio = ratio;
    _offset = offset;
    _child = nullptr;
    return true;
}

// ParallaxNode

ParallaxNode* ParallaxNode::create()
{
    auto* node = new (std::nothrow) ParallaxNode();
    if (node) node->autorelease();
    return node;
}

ParallaxNode::ParallaxNode() : _lastPosition(-100.0f, -100.0f), _parallaxArray(tnArrayNew(5)) {}

ParallaxNode::~ParallaxNode()
{
    if (_parallaxArray) tnArrayFree(_parallaxArray);
}

Vec2 ParallaxNode::childPosition(const PointObject* point, const Vec2& p)
{
    return Vec2(-p.x + p.x * point->getRatio().x + point->getOffset().x,
                -p.y + p.y * point->getRatio().y + point->getOffset().y);
}

void ParallaxNode::addChild(Node*, int, int) {}

void ParallaxNode::addChild(Node*, int, const std::string&) {}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset)
{
    // Record only a child the base will take: a refused child's record would outlive it.
    if (!canAddChild(child)) return;
    PointObject* point = PointObject::create(ratio, offset);
    point->setChild(child);
    tnArrayAppendObjectWithResize(_parallaxArray, point);

    child->setPosition(childPosition(point, absolutePosition()));
    Node::addChild(child, z, child->getName());
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    for (int64_t i = 0; i < _parallaxArray->count; ++i) {
        auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
        if (point->getChild() == child) {
            tnArrayRemoveObjectAtIndex(_parallaxArray, i, true);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Release the records and empty the array, so no record outlives its child.
    tnArrayRemoveAllObjects(_parallaxArray);
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 result = _position;
    for (const Node* node = getParent(); node; node = node->getParent())
        result += node->getPosition();
    return result;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    const Vec2 p = absolutePosition();
    if (std::fabs(p.x - _lastPosition.x) >= FLT_EPSILON || std::fabs(p.y - _lastPosition.y) >= FLT_EPSILON) {
        for (int64_t i = 0; i < _parallaxArray->count; ++i) {
            auto* point = static_cast<PointObject*>(_parallaxArray->items[i]);
            point->getChild()->setPosition(childPosition(point, p));
        }
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace tern
