#include "tern/2d/Scene.h"

#include <algorithm>
#include <cstdio>

#include "tern/2d/Camera.h"
#include "tern/base/Director.h"
#include "tern/base/EventCustom.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/navmesh/NavMesh.h"
#include "tern/renderer/Renderer.h"

namespace tern {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    // Through the node's own (retained) reference to the Director's dispatcher,
    // which stays valid even if the scene outlives the Director.
    _event = _services->eventDispatcher->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    safeRetain(_event);

    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    if (_event) {
        if (_services->eventDispatcher) _services->eventDispatcher->removeEventListener(_event);
        safeReleaseNull(_event);
    }
    safeReleaseNull(_navMesh);
    safeReleaseNull(_navMeshDebugCamera);
}

bool Scene::init()
{
    setContentSize(_services->director->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

void Scene::onEnter() { Node::onEnter(); }

void Scene::removeAllChildren()
{
    if (_defaultCamera) _defaultCamera->retain();
    Node::removeAllChildren();
    if (_defaultCamera) {
        addChild(_defaultCamera);
        _defaultCamera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged(EventCustom* event)
{
    if (_defaultCamera) _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections, unsigned int viewCount)
{
    // The scene is the root of its own visit: its children are placed by its
    // content, and its own local matrix applies once, not twice.
    const Mat4& parentTransform = Mat4::IDENTITY;

    // Copy the list: a camera may leave (or join) the scene during its visit.
    // The copy reuses a member's storage, so a steady frame allocates nothing.
    _renderCameras.assign(getCameras().begin(), getCameras().end());
    for (Camera* camera : _renderCameras) {
        if (!camera->isVisible()) continue;
        camera->retain();

        Camera::setVisitingCamera(camera);

        for (unsigned int i = 0; i < viewCount; ++i) {
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            if (eyeTransforms) {
                Mat4 inverse = eyeTransforms[i].getInversed();
                camera->setAdditionalTransform(&inverse);
            }
            _services->director->pushProjectionMatrix(i);
            _services->director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
        }

        camera->apply();
        camera->clearBackground();

        visit(renderer, parentTransform, 0);
        if (_navMesh && _navMeshDebugCamera == camera) _navMesh->debugDraw(renderer);

        renderer->render();
        camera->restore();

        for (unsigned int i = 0; i < viewCount; ++i)
            _services->director->popProjectionMatrix(i);

        camera->release();
    }

    Camera::setVisitingCamera(nullptr);
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // No 2D or 3D physics world exists in this engine; only a navigation mesh can be attached.
    if (_navMesh) _navMesh->update(deltaTime);
}

void Scene::setNavMeshDebugCamera(Camera* camera)
{
    if (_navMeshDebugCamera == camera) return;
    safeRetain(camera);
    safeRelease(_navMeshDebugCamera);
    _navMeshDebugCamera = camera;
}

void Scene::setNavMesh(NavMesh* navMesh)
{
    if (_navMesh == navMesh) return;
    safeRetain(navMesh);
    safeRelease(_navMesh);
    _navMesh = navMesh;
}

} // namespace tern
