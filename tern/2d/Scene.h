// Scene: the root of a node tree that the Director runs.
//
// A scene owns a default camera (a child), lists the cameras in its tree and
// renders itself once per frame: one visit per visible camera, in camera order.
//
//     auto* scene = tern::Scene::create();
//     scene->addChild(myLayer);
//     tern::Director::getInstance()->runWithScene(scene);
//
// The physics and navigation hooks are kept as empty pointers: nothing here
// creates a physics world or a navigation mesh.
#pragma once

#include <vector>

#include "tern/2d/Node.h"

namespace tern {

class Camera;
class EventCustom;
class EventListenerCustom;
class PhysicsWorld;
class Physics3DWorld;
class NavMesh;

class Scene : public Node {
public:
    // A new scene sized to the Director's window, autoreleased.
    static Scene* create();

    Scene();
    ~Scene() override;

    // Content size := the Director's window size; true.
    bool init() override;
    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    void onEnter() override;
    // Removes every child but keeps (re-adds) the default camera.
    void removeAllChildren() override;

    // The cameras in the tree, sorted by render order (stable).
    const std::vector<Camera*>& getCameras();
    // The camera created with the scene.
    Camera* getDefaultCamera() const { return _defaultCamera; }

    // Renders one view.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    // Renders viewCount views: one visit per visible camera and view.
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int viewCount);

    // Steps the physics world and navigation mesh (none here).
    void stepPhysicsAndNavigation(float deltaTime);
    // Re-initialises the default camera after a projection change.
    void onProjectionChanged(EventCustom* event);
    // Attaches a navigation mesh (retained; null detaches), stepped every frame.
    void setNavMesh(NavMesh* navMesh);
    // The attached navigation mesh, or null.
    NavMesh* getNavMesh() const { return _navMesh; }
    // The camera after whose visit the navigation mesh draws its debug view (retained).
    void setNavMeshDebugCamera(Camera* camera);
    // Whether this scene is a transition between two scenes (the Director then
    // leaves the enter and exit calls of the scenes around it to the transition).
    bool isTransitionScene() const { return _isTransitionScene; }

protected:
    friend class Camera;

    std::vector<Camera*> _cameras;
    // Scratch copy of the cameras for one render (its storage is reused).
    std::vector<Camera*> _renderCameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    // Set by the transition kinds' constructors.
    bool _isTransitionScene = false;
    EventListenerCustom* _event = nullptr;

    // Hooks for physics and navigation; always null here.
    PhysicsWorld* _physicsWorld = nullptr;
    Physics3DWorld* _physics3DWorld = nullptr;
    Camera* _physics3dDebugCamera = nullptr;
    NavMesh* _navMesh = nullptr;
    Camera* _navMeshDebugCamera = nullptr;
};

} // namespace tern
