// ParallaxNode: moves each child by a fraction of the node's own absolute
// position, for background layers that scroll at different speeds.
//
//     auto* parallax = ParallaxNode::create();
//     parallax->addChild(farHills, -2, Vec2(0.25f, 1.0f), Vec2(0, 40));
//     parallax->addChild(nearTrees, -1, Vec2(0.75f, 1.0f), Vec2::ZERO);
//     parallax->setPosition(-scrollX, 0);   // children follow at their ratios
//
// A child shows at p x ratio + offset in the parallax node's parent space,
// where p is the node's absolute position. The ordinary addChild forms add nothing.
#pragma once

#include "tern/2d/Node.h"
#include "tern/base/TnArray.h"

namespace tern {

// One parallax child's ratio and offset.
class PointObject : public Ref {
public:
    // A new record with no child, autoreleased.
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    ~PointObject() override = default;

    const Vec2& getRatio() const { return _ratio; }
    const Vec2& getOffset() const { return _offset; }
    // The node moved by this record (not retained).
    Node* getChild() const { return _child; }
    void setChild(Node* child) { _child = child; }

    // Stores the ratio and offset.
    bool initWithPoint(const Vec2& ratio, const Vec2& offset);

private:
    Vec2 _ratio;
    Vec2 _offset;
    Node* _child = nullptr;
};

class ParallaxNode : public Node {
public:
    // A new node, autoreleased.
    static ParallaxNode* create();

    ParallaxNode();
    ~ParallaxNode() override;

    // Adds a child that moves at ratio of this node's absolute position, shifted by offset.
    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    // Does nothing: parallax children need a ratio and an offset.
    void addChild(Node* child, int zOrder, int tag) override;
    // Does nothing: parallax children need a ratio and an offset.
    void addChild(Node* child, int zOrder, const std::string& name) override;
    using Node::addChild;
    // Drops the child's record, then removes the child.
    void removeChild(Node* child, bool cleanup = true) override;
    // Drops every record, then removes every child.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Repositions the children when the absolute position moved, then visits.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // This node's position plus every ancestor's position (no scale or rotation).
    Vec2 absolutePosition() const;

    // The records (ratio, offset, child), in order of addition.
    tnArray* getParallaxArray() const { return _parallaxArray; }

protected:
    // -p + p x ratio + offset for the record at absolute position p.
    static Vec2 childPosition(const PointObject* point, const Vec2& p);

    Vec2 _lastPosition;
    tnArray* _parallaxArray = nullptr;
};

} // namespace tern
