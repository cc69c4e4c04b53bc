// Node: the element of the scene graph.
//
// Every visible thing derives from Node. A node holds its children (retained,
// drawn in local z-order), a lazily rebuilt local transform, and the links to
// the scheduler, the action manager and the event dispatcher of the Director.
//
//     auto* parent = tern::Node::create();
//     auto* child = tern::Node::create();
//     child->setPosition(10, 20);
//     parent->addChild(child, -1, "shadow");   // drawn under its parent
//     parent->getChildByName("shadow");        // == child
//
// Timers, updates, actions and listeners started on a node that is not running
// start paused; onEnter resumes them, onExit pauses them, cleanup removes them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <sys/types.h>

#include "tern/base/NodeHeap.h"
#include "tern/base/Ref.h"
#include "tern/base/Types.h"
#include "tern/base/Vector.h"
#include "tern/math/Math.h"

namespace tern {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A timer callback: a member operation of a Ref-derived target taking the
// elapsed time (the same alias the Scheduler declares).
using ScheduleSelector = void (Ref::*)(float);

// Hit test of a screen point against a rectangle in a node's space, through
// the camera's line of sight; writes the hit point to p when p is given.
bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal, const Rect& rect, Vec3* p);

// Nodes start on a cache line. What a frame reads or writes of a node lies in
// its first four lines (three of transform inputs, flags and links, then the
// cached model-view); a derived kind's per-frame fields follow the pointer to
// the node's services. What few nodes use (names, user data, components,
// callbacks, the cached local and inverse matrices, 3D rotation, normalized
// positions, extra transforms) lives apart, in Extras, made on first use.
class alignas(64) Node : public Ref {
public:
    // The tag of a node that was never given one.
    static const int INVALID_TAG = -1;

    // Visit flags, passed down the tree and handed to draw().
    enum {
        FLAGS_TRANSFORM_DIRTY = (1 << 0),
        FLAGS_CONTENT_SIZE_DIRTY = (1 << 1),
        FLAGS_RENDER_AS_3D = (1 << 3),
        FLAGS_DIRTY_MASK = (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY),
    };

    // A new node, autoreleased; null when init fails.
    static Node* create();

    // Every node, of whatever kind, is made in the NodeHeap.
    static void* operator new(std::size_t size, std::align_val_t) { return NodeHeap::allocate(size); }
    static void* operator new(std::size_t size, std::align_val_t, const std::nothrow_t&) noexcept
    {
        return NodeHeap::tryAllocate(size);
    }
    static void operator delete(void* node, std::size_t size, std::align_val_t) noexcept
    {
        NodeHeap::release(node, size);
    }

    // Sets the process-wide order-of-arrival counter (for tests and tools).
    static void resetGlobalOrderOfArrival();
    // Changes whenever any node's children, or their order or local z-orders,
    // change: what was learnt about a list of children holds while it is the same.
    static uint64_t getChildListsGeneration() { return s_childListsGeneration.load(std::memory_order_relaxed); }

    Node();
    ~Node() override;

    // A short text naming the kind and the tag.
    virtual std::string getDescription() const;

    // Local z-order: drawing order among siblings.
    virtual void setLocalZOrder(int localZOrder);
    // Same as setLocalZOrder.
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the local z-order only (no reordering).
    virtual void _setLocalZOrder(int z);
    // The local z-order.
    virtual int getLocalZOrder() const { return _localZOrder; }
    // Same as getLocalZOrder.
    virtual int getZOrder() const { return getLocalZOrder(); }
    // Renderer ordering across the whole tree.
    virtual void setGlobalZOrder(float globalZOrder);
    // The global z-order.
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // Scale along X.
    virtual void setScaleX(float scaleX);
    // Scale along X.
    virtual float getScaleX() const { return _scaleX; }
    // Scale along Y.
    virtual void setScaleY(float scaleY);
    // Scale along Y.
    virtual float getScaleY() const { return _scaleY; }
    // Scale along Z.
    virtual void setScaleZ(float scaleZ);
    // Scale along Z.
    virtual float getScaleZ() const { return _scaleZ; }
    // Sets the three scale factors to s.
    virtual void setScale(float scale);
    // The X scale.
    virtual float getScale() const { return _scaleX; }
    // Sets the X and Y scale, keeping Z.
    virtual void setScale(float scaleX, float scaleY);

    // Position in the parent's space, points.
    virtual void setPosition(const Vec2& position);
    // Position as a fraction of the parent's content size.
    virtual void setPositionNormalized(const Vec2& position);
    // Same as setPositionNormalized.
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    // The position.
    virtual const Vec2& getPosition() const { return _position; }
    // The normalized position.
    virtual const Vec2& getPositionNormalized() const;
    // Same as getPositionNormalized.
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    // Position in the parent's space, points.
    virtual void setPosition(float x, float y);
    // Writes both components of the position.
    virtual void getPosition(float* x, float* y) const;
    // Sets x, keeping y.
    virtual void setPositionX(float x);
    // The x of the position.
    virtual float getPositionX() const { return _position.x; }
    // Sets y, keeping x.
    virtual void setPositionY(float y);
    // The y of the position.
    virtual float getPositionY() const { return _position.y; }
    // Sets z, then x and y.
    virtual void setPosition3D(const Vec3& position);
    // (x, y, positionZ).
    virtual Vec3 getPosition3D() const;
    // The z of the position (vertex z).
    virtual void setPositionZ(float positionZ);
    // Same as setPositionZ.
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    // The z of the position.
    virtual float getPositionZ() const { return _positionZ; }
    // Same as getPositionZ.
    virtual float getVertexZ() const { return getPositionZ(); }

    // Skew along X, degrees.
    virtual void setSkewX(float skewX);
    // Skew along X, degrees.
    virtual float getSkewX() const { return _skewX; }
    // Skew along Y, degrees.
    virtual void setSkewY(float skewY);
    // Skew along Y, degrees.
    virtual float getSkewY() const { return _skewY; }

    // Anchor as a fraction of the content size.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    // The anchor point.
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    // The anchor point in points.
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // The untransformed size, points.
    virtual void setContentSize(const Size& contentSize);
    // The content size.
    virtual const Size& getContentSize() const { return _contentSize; }

    // Invisible nodes and their subtrees are not visited.
    virtual void setVisible(bool visible);
    // Whether the node is visible.
    virtual bool isVisible() const { return _visible; }

    // Rotation about Z, degrees clockwise.
    virtual void setRotation(float rotation);
    // The rotation about Z.
    virtual float getRotation() const { return _rotationZ_X; }
    // Rotation about the three axes, degrees.
    virtual void setRotation3D(const Vec3& rotation);
    // (rotationX, rotationY, rotationZ_X).
    virtual Vec3 getRotation3D() const;
    // Sets the rotation from a quaternion.
    virtual void setRotationQuat(const Quaternion& quat);
    // The rotation quaternion.
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    // Rotation about Z as applied to the X axis (rotational skew).
    virtual void setRotationSkewX(float rotationX);
    // Same as setRotationSkewX.
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    // Rotation about Z as applied to the X axis.
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    // Same as getRotationSkewX.
    virtual float getRotationX() const { return getRotationSkewX(); }
    // Rotation about Z as applied to the Y axis (rotational skew).
    virtual void setRotationSkewY(float rotationY);
    // Same as setRotationSkewY.
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    // Rotation about Z as applied to the Y axis.
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    // Same as getRotationSkewY.
    virtual float getRotationY() const { return getRotationSkewY(); }

    // The position places the node's origin rather than its anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    // Same as setIgnoreAnchorPointForPosition.
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    // Whether the anchor is ignored for the position.
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Adds a child with its own z-order and name.
    virtual void addChild(Node* child);
    // Adds a child at z with its own name.
    virtual void addChild(Node* child, int localZOrder);
    // Adds a child at z and gives it the tag.
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Adds a child at z and gives it the name.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // The first child with the tag, or null.
    virtual Node* getChildByTag(int tag) const;
    // The first child with the name, or null.
    virtual Node* getChildByName(const std::string& name) const;
    // Calls callback on each descendant matching the name path until it returns true.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
    // The children, sorted by z-order after the next sort.
    virtual Vector<Node*>& getChildren() { return _children; }
    // The children.
    virtual const Vector<Node*>& getChildren() const { return _children; }
    // The number of children.
    virtual ssize_t getChildrenCount() const;
    // Stores the parent (child lists untouched) and raises the transform flags.
    virtual void setParent(Node* parent);
    // The parent, or null for a root.
    virtual Node* getParent() { return _parent; }
    // The parent, or null for a root.
    virtual const Node* getParent() const { return _parent; }

    // Removes this node from its parent, with cleanup.
    virtual void removeFromParent();
    // Removes this node from its parent.
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Removes one child; nothing when it is not a child.
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with the tag.
    virtual void removeChildByTag(int tag, bool cleanup = true);
    // Removes the first child with the name.
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    // Removes every child, with cleanup.
    virtual void removeAllChildren();
    // Removes every child.
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a new z-order and moves it after its equal-z siblings.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children by (z-order, order of arrival) when they need it.
    virtual void sortAllChildren();

    // The user's integer tag.
    virtual int getTag() const { return _tag; }
    // Sets the tag.
    virtual void setTag(int tag) { _tag = tag; }
    // The user's name.
    virtual const std::string& getName() const;
    // Sets the name (and its hash).
    virtual void setName(const std::string& name);
    // The user's pointer (not owned).
    virtual void* getUserData() { return _extras ? _extras->userData : nullptr; }
    // The user's pointer (not owned).
    virtual const void* getUserData() const { return _extras ? _extras->userData : nullptr; }
    // Stores the user's pointer.
    virtual void setUserData(void* userData);
    // The user's object (retained).
    virtual Ref* getUserObject() { return _extras ? _extras->userObject : nullptr; }
    // The user's object (retained).
    virtual const Ref* getUserObject() const { return _extras ? _extras->userObject : nullptr; }
    // Retains the new object, releases the old one.
    virtual void setUserObject(Ref* userObject);

    // Uses the shared program state of the program.
    virtual void setGLProgram(GLProgram* glprogram);
    // Uses the program state.
    virtual void setGLProgramState(GLProgramState* glProgramState);

    // Between onEnter and onExit.
    virtual bool isRunning() const { return _running; }
    // The node joins a running tree: children enter, then the node resumes.
    virtual void onEnter();
    // The entering transition has finished.
    virtual void onEnterTransitionDidFinish();
    // The node leaves a running tree: it pauses, then the children exit.
    virtual void onExit();
    // The leaving transition has started.
    virtual void onExitTransitionDidStart();
    // Removes the actions and timers of the whole subtree for good.
    virtual void cleanup();

    // Queues this node's render commands; empty in Node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // draw with the Director's renderer, the model-view and flags 1.
    virtual void draw();
    // Visits the subtree in drawing order.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // visit with the Director's renderer, the model-view top and flags 1.
    virtual void visit();

    // The scene at the root of the parent chain, or null.
    virtual Scene* getScene() const;

    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    // Same as getBoundingBox.
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // Moves the node's listeners' dispatcher (listeners are not carried over).
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    // The event dispatcher.
    virtual EventDispatcher* getEventDispatcher() const { return _services->eventDispatcher; }
    // Changes the action manager; the node's actions are removed from the old one.
    virtual void setActionManager(ActionManager* actionManager);
    // The action manager.
    virtual ActionManager* getActionManager() { return _services->actionManager; }
    // The action manager.
    virtual const ActionManager* getActionManager() const { return _services->actionManager; }
    // Runs an action on this node (paused while the node is not running).
    virtual Action* runAction(Action* action);
    // Changes the scheduler; the node's timers are removed from the old one.
    virtual void setScheduler(Scheduler* scheduler);
    // The scheduler.
    virtual Scheduler* getScheduler() { return _services->scheduler; }
    // The scheduler.
    virtual const Scheduler* getScheduler() const { return _services->scheduler; }

    // Resumes this node's timers, update, actions and listeners.
    virtual void resume();
    // Pauses this node's timers, update, actions and listeners.
    virtual void pause();
    // Per-frame update; updates the components in Node.
    virtual void update(float delta);
    // Calls updateTransform on every child.
    virtual void updateTransform();

    // The local (node-to-parent) matrix, rebuilt when dirty.
    virtual const Mat4& getNodeToParentTransform() const;
    // The local matrix as an affine transform.
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // The matrix from this node to the ancestor (to the root with null).
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    // The affine transform from this node to the ancestor.
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    // Replaces the local matrix.
    virtual void setNodeToParentTransform(const Mat4& transform);
    // Same as getNodeToParentAffineTransform.
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    // The inverse of the local matrix.
    virtual const Mat4& getParentToNodeTransform() const;
    // The inverse of the local matrix as an affine transform.
    virtual AffineTransform getParentToNodeAffineTransform() const;
    // Same as getParentToNodeAffineTransform.
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    // The matrix from this node to the root.
    virtual Mat4 getNodeToWorldTransform() const;
    // The affine transform from this node to the root.
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    // Same as getNodeToWorldAffineTransform.
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    // The matrix from the root to this node.
    virtual Mat4 getWorldToNodeTransform() const;
    // The affine transform from the root to this node.
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    // Same as getWorldToNodeAffineTransform.
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // Attaches a component; false when one of that name is there.
    virtual bool addComponent(Component* component);
    // Removes the component of that name.
    virtual bool removeComponent(const std::string& name);
    // Removes the component.
    virtual bool removeComponent(Component* component);
    // Removes every component.
    virtual void removeAllComponents();

    // The node's own opacity.
    virtual uint8_t getOpacity() const { return _realOpacity; }
    // The opacity after cascading.
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    // Sets the opacity and cascades it.
    virtual void setOpacity(uint8_t opacity);
    // Recomputes the displayed opacity from the parent's.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    // Whether opacity cascades to the children.
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    // Turns opacity cascading on or off.
    virtual void setCascadeOpacityEnabled(bool enabled);
    // The node's own colour.
    virtual const Color3B& getColor() const { return _realColor; }
    // The colour after cascading.
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    // Sets the colour and cascades it.
    virtual void setColor(const Color3B& color);
    // Recomputes the displayed colour from the parent's.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    // Whether colour cascades to the children.
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    // Turns colour cascading on or off.
    virtual void setCascadeColorEnabled(bool enabled);
    // Empty in Node.
    virtual void setOpacityModifyRGB(bool value) {}
    // False in Node.
    virtual bool isOpacityModifyRGB() const { return false; }

    // Sets the camera bits that draw this node.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    // Second construction phase; true in Node.
    virtual bool init();

    // Re-runs the opacity cascade from the parent.
    virtual void updateCascadeOpacity();
    // Resets the children's displayed opacity.
    virtual void disableCascadeOpacity();
    // Re-runs the colour cascade from the parent.
    virtual void updateCascadeColor();
    // Resets the children's displayed colour.
    virtual void disableCascadeColor();
    // Hook for kinds with vertex colours; empty in Node.
    virtual void updateColor() {}

    // --- Not virtual ---

    // Adds the flags of this node to the parent's and recomputes the model-view when dirty.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
    {
        return processParentFlags(parentTransform, parentFlags, isVisitableByVisitingCamera());
    }
    // parentTransform x the local matrix.
    Mat4 transform(const Mat4& parentTransform);
    // Whether the visiting camera (if any) draws this node.
    bool isVisitableByVisitingCamera() const;
    // Sets (or with null clears) an extra transform applied after the local matrix.
    void setAdditionalTransform(const Mat4* additionalTransform);
    // Sets an extra transform given as an affine transform.
    void setAdditionalTransform(const AffineTransform& additionalTransform);
    // The camera bits that draw this node.
    unsigned short getCameraMask() const { return _cameraMask; }

    // World point to this node's space.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // Point in this node's space to world space.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // A touch location (GL coordinates) in this node's space.
    Vec2 convertTouchToNodeSpace(Touch* touch) const;

    // Stops and removes every action of this node.
    void stopAllActions();
    // Stops one action.
    void stopAction(Action* action);
    // Stops the first action with the tag.
    void stopActionByTag(int tag);
    // The first action with the tag, or null.
    Action* getActionByTag(int tag);
    // The number of actions of this node.
    ssize_t getNumberOfRunningActions() const;

    // Calls update every frame at priority 0.
    void scheduleUpdate();
    // Calls update every frame at the priority.
    void scheduleUpdateWithPriority(int priority);
    // Stops the per-frame update.
    void unscheduleUpdate();
    // A timer calling the selector every frame.
    void schedule(ScheduleSelector selector);
    // A timer calling the selector every interval seconds.
    void schedule(ScheduleSelector selector, float interval);
    // Removes the timer of the selector.
    void unschedule(ScheduleSelector selector);

    // The component of that name, or null.
    Component* getComponent(const std::string& name);
    // The program of the node's program state, or null.
    GLProgram* getGLProgram() const;
    // The node's program state (not retained for the caller).
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // Lifecycle callbacks, run at the start of their operation when set.
    void setOnEnterCallback(const std::function<void()>& callback) { setCallback(&Extras::onEnter, callback); }
    const std::function<void()>& getOnEnterCallback() const { return callback(&Extras::onEnter); }
    void setOnExitCallback(const std::function<void()>& callback) { setCallback(&Extras::onExit, callback); }
    const std::function<void()>& getOnExitCallback() const { return callback(&Extras::onExit); }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        setCallback(&Extras::onEnterTransitionDidFinish, callback);
    }
    const std::function<void()>& getonEnterTransitionDidFinishCallback() const
    {
        return callback(&Extras::onEnterTransitionDidFinish);
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        setCallback(&Extras::onExitTransitionDidStart, callback);
    }
    const std::function<void()>& getonExitTransitionDidStartCallback() const
    {
        return callback(&Extras::onExitTransitionDidStart);
    }

    // The order of arrival (tie-break among siblings of equal z).
    unsigned int getOrderOfArrival() const { return _orderOfArrival; }
    // Gives this node the next order-of-arrival number.
    void updateOrderOfArrival();
    // The 64-bit sort key: z-order in the high half, order of arrival in the low half.
    int64_t getSortKey() const
    {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(_localZOrder)) << 32 | _orderOfArrival);
    }

    // Visits long runs of plain sprites on several threads.
    friend class SpriteRun;

protected:
    // What few nodes use, kept apart from what every frame reads, made on first use.
    struct Extras {
        Vec2 normalizedPosition;
        // Rotation about X and Y, degrees (3D nodes only).
        float rotationX = 0.0f;
        float rotationY = 0.0f;
        // The cached local matrix (valid while transformDirty is clear). A
        // node without Extras keeps none: its visit works the matrix out when
        // its model-view is rebuilt.
        Mat4 transform;
        // The cached parent-to-node matrix (valid while inverseDirty is clear).
        Mat4 inverse;
        // [0] the extra transform, [1] the backup of the local matrix; null without one.
        Mat4* additionalTransform = nullptr;
        std::string name;
        size_t hashOfName = 0;
        void* userData = nullptr;
        Ref* userObject = nullptr;
        ComponentContainer* componentContainer = nullptr;
        std::function<void()> onEnter;
        std::function<void()> onExit;
        std::function<void()> onEnterTransitionDidFinish;
        std::function<void()> onExitTransitionDidStart;
    };
    // The node's Extras, made now when it has none.
    Extras& extras() const
    {
        if (_extras == nullptr) _extras = new Extras();
        return *_extras;
    }
    // The director and the managers a node works with. Nodes made while the
    // Director has the same ones share one record (it retains them).
    struct Services {
        Director* director;
        Scheduler* scheduler;
        ActionManager* actionManager;
        EventDispatcher* eventDispatcher;
        unsigned users = 1;
    };
    // The record made last, which the next node shares when it can.
    static Services* s_lastServices;
    // A record of these (shared when one exists), with one more user.
    static Services* acquireServices(Director* director, Scheduler* scheduler, ActionManager* actionManager,
                                     EventDispatcher* eventDispatcher);
    // One user less; the last frees the record.
    static void releaseServices(Services* services);
    // The local matrix for a caller that reads it at once: the cached one
    // when the node keeps it (it has Extras), else worked out into scratch.
    const Mat4& localTransform(Mat4& scratch) const
    {
        if (_extras) return getNodeToParentTransform();
        computeLocalTransform(scratch);
        return scratch;
    }
    // Works the local matrix out from the transform inputs (no extra transform).
    void computeLocalTransform(Mat4& out) const;
    // The hash of the node's name, as getChildByName compares it.
    size_t getHashOfName() const;
    // The component container, or null.
    ComponentContainer* componentContainer() const { return _extras ? _extras->componentContainer : nullptr; }
    // A lifecycle callback, or an empty one.
    const std::function<void()>& callback(std::function<void()> Extras::*which) const;
    // Stores a lifecycle callback (an empty one makes no Extras).
    void setCallback(std::function<void()> Extras::*which, const std::function<void()>& callback);
    // Runs a lifecycle callback when set.
    void runCallback(std::function<void()> Extras::*which)
    {
        if (_extras && (_extras->*which)) (_extras->*which)();
    }

    // Whether the child may be added here (not null, no parent yet, not this
    // node or one of its ancestors); logs the refusal. Subclasses that keep
    // their own records of children check this before recording.
    bool canAddChild(const Node* child) const;
    // Shared by the tag and name forms of addChild.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Takes the child at the index out (exit, cleanup, unparent, release).
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // Single-level name path search; true when the callback stopped it.
    bool doEnumerate(std::string name, std::function<bool(Node*)> callback) const;
    // Depth-first recursive name path search; true when stopped.
    bool doEnumerateRecursive(const Node* node, const std::string& name, std::function<bool(Node*)> callback) const;
    // Rebuilds the rotation quaternion from the Euler angles.
    void updateRotationQuat();
    // Rebuilds the Euler angles from the rotation quaternion.
    void updateRotation3D();
    // Children are scattered over the heap: a visit asks for the child a few
    // places ahead while it works on this one: the node's per-frame fields
    // (the head of the object, up to the cached model-view) and the first
    // bytes of a derived kind's own, where a sprite keeps its per-frame fields.
    static constexpr size_t kVisitPrefetchAhead = 3;
    static constexpr size_t kVisitPrefetchNodeBytes = 256;
    static constexpr size_t kVisitPrefetchDerivedBytes = 320;
    // Starts loading the child at the index, when there is one.
    void prefetchChild(size_t index) const;
    // The same, told whether the visiting camera draws this node (a visit asks once for both).
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags, bool visitable);
    // Called on every change getChildListsGeneration() reports.
    static void noteChildListChange() { s_childListsGeneration.fetch_add(1, std::memory_order_relaxed); }
    // Sets the three transform flags.
    void raiseTransformFlags() { _transformUpdated = _transformDirty = _inverseDirty = true; }

    static std::atomic<uint64_t> s_childListsGeneration;

    // What a frame reads or writes for every node comes first and close
    // together: with thousands of nodes a frame's cost is mostly cache lines
    // fetched. Setting a position touches the first line only; the
    // transform reads the first two; a visit the first three and the model-view
    // (a plain sprite's, run apart, the first two and the model-view).
    Vec2 _position;
    float _positionZ = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    // The cached matrices are rebuilt by const queries (transformDirty is
    // set while there is no cached local matrix: always without Extras).
    mutable bool _transformDirty = true;
    mutable bool _transformUpdated = true;
    mutable bool _inverseDirty = true;
    mutable bool _additionalTransformDirty = false;
    bool _contentSizeDirty = true;
    bool _usingNormalizedPosition = false;
    bool _visible = true;
    // Sprite's (and its kinds'): whether its dirty marks are set already.
    // Every transform setter of a sprite reads it, so it sits in the first
    // cache line with what the setters write.
    bool _recursiveDirty = false;
    // The second line: the rest of what a plain sprite's frame reads (its
    // transform, culling test and command).
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    Quaternion _rotationQuat;
    float _globalZOrder = 0.0f;
    unsigned short _cameraMask = 1;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    GLProgramState* _glProgramState = nullptr;
    mutable Extras* _extras = nullptr;
    int _localZOrder = 0;
    bool _ignoreAnchorPointForPosition = false;
    // The third: what a frame reads for nodes with children, or not at all.
    Vector<Node*> _children;
    Node* _parent = nullptr;
    Vec2 _anchorPoint;
    unsigned int _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _reorderChildDirty = false;
    bool _normalizedPositionDirty = false;
    bool _running = false;
    bool _isTransitionFinished = false;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    // The node was given an empty name (its hash is then that of ""); a
    // name that is not empty lives in Extras.
    bool _emptyNameSet = false;
    // An extra transform is set (in Extras).
    mutable bool _hasAdditionalTransform = false;
    alignas(64) Mat4 _modelViewTransform;
    // Read when the node joins, leaves or is made to act, never by a frame.
    Services* _services = nullptr;
};

} // namespace tern
