// ProtectedNode: a node with a second, private list of children that make up
// its own appearance (the inner parts of a widget).
//
//     auto* widget = ProtectedNode::create();
//     widget->addProtectedChild(background, -1);   // drawn under the node
//     widget->addChild(userContent);               // ordinary child
//     widget->removeAllChildren();                 // background stays
//
// Protected children are sorted, visited, entered, exited, cleaned up and
// coloured with the node; the ordinary child operations do not see them.
// Drawing order: ordinary children below zero, protected children below zero,
// the node, protected children at zero and above, ordinary children at zero and above.
#pragma once

#include "tern/2d/Node.h"

namespace tern {

class ProtectedNode : public Node {
public:
    // A new node, autoreleased.
    static ProtectedNode* create();

    ProtectedNode() = default;
    ~ProtectedNode() override;

    // Adds a protected child with its own z-order and tag.
    virtual void addProtectedChild(Node* child);
    // Adds a protected child at z with its own tag.
    virtual void addProtectedChild(Node* child, int localZOrder);
    // Adds a protected child at z and gives it the tag.
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // The first protected child with the tag, or null.
    virtual Node* getProtectedChildByTag(int tag);
    // Removes one protected child; nothing when it is not one.
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    // Removes the first protected child with the tag.
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    // Removes every protected child, with cleanup.
    virtual void removeAllProtectedChildren();
    // Removes every protected child.
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    // Gives the protected child a new z-order (sorted at the next visit).
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // Sorts the protected children by sort key when they need it.
    virtual void sortAllProtectedChildren();

    // The protected children.
    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace tern
