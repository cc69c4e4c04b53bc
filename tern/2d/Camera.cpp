/*
 * Turns a node's place in the scene into view and projection matrices, converts points between
 * world and window, and sets the GL target and viewport for a camera's pass. The view matrix is
 * the inverse of the node's world transform and is cached with the combined matrix until that
 * transform or the projection changes. A camera registers itself in its scene's list on entering
 * and leaves it on exit. Around drawing, apply saves the GL state that restore puts back, so the
 * two must be paired.
 */
#include "tern/2d/Camera.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"

namespace tern {

const Camera* Camera::_visitingCamera = nullptr;
// Its values go to glViewport unscaled when a camera has no frame buffer; a camera's own viewport
// holds fractions of its buffer's size instead.
experimental::Viewport Camera::_defaultViewport;

// ---------------------------------------------------------------------------
// Frame-buffer registry (stays empty: nothing creates frame buffers)

namespace experimental {

std::set<FrameBuffer*>& FrameBuffer::registry()
{
    // A function-local static is built on the first call, so the registry is usable whatever the
    // order of static initialisation.
    static std::set<FrameBuffer*> frameBuffers;
    return frameBuffers;
}

void FrameBuffer::clearAllFBOs()
{
    for (FrameBuffer* fbo : registry())
        fbo->clearFBO();
}

void FrameBuffer::applyFBO()
{
    // There is a single slot for the previous binding, so applying the same buffer twice without a
    // restore would lose the original one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_previousFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    glClearColor(_clearColor[0], _clearColor[1], _clearColor[2], _clearColor[3]);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

void FrameBuffer::restoreFBO() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFBO)); }

} // namespace experimental

// ---------------------------------------------------------------------------
// Camera

Camera* Camera::create()
{
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initDefault();
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera* Camera::getDefaultCamera()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    // Null when no scene is running, so callers have to check.
    return scene ? scene->getDefaultCamera() : nullptr;
}

Camera::Camera() = default;

Camera::~Camera() = default;

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        _zoom[0] = size.width;
        _zoom[1] = size.height;
        _nearPlane = -1024;
        _farPlane = 1024;
        // One world unit equals one window point, with the origin at the bottom left, so the
        // camera itself stays unmoved at zero.
        Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
        _viewProjectionDirty = true;
        _type = Type::ORTHOGRAPHIC;
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.f, 0.f, 0.f));
        break;
    case Director::Projection::_3D: {
        float zeye = director->getZEye();
        _fieldOfView = 60;
        _aspectRatio = size.width / size.height;
        _nearPlane = 10;
        _farPlane = zeye + size.height / 2.0f;
        Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
        _viewProjectionDirty = true;
        _type = Type::PERSPECTIVE;
        // The position has to be set before lookAt, which reads it to find the viewing direction.
        // The camera stands over the window's centre and looks straight at the plane z = 0.
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    default:
        break;
    }
    return true;
}

void Camera::lookAt(const Vec3& lookAtPos, const Vec3& up)
{
    Vec3 upv = up;
    upv.normalize();
    Vec3 zaxis;
    // A camera looks along its own negative z axis, so z points from the target back to the eye.
    // Crossing up with z gives x, and z with x gives a y that is perpendicular to both even when
    // up was tilted. The up vector must not be parallel to the viewing direction, or the first
    // cross product is zero and no axis can be made from it.
    Vec3::subtract(getPosition3D(), lookAtPos, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    Mat4 rotation;
    // Storage is by column, so each group of four holds one camera axis.
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[3] = 0;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[7] = 0;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;
    rotation.m[11] = 0;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

const Mat4& Camera::getViewMatrix() const
{
    Mat4 viewInv(getNodeToWorldTransform());
    // The byte comparison saves the inversion while the camera stands still. At worst it sees 0.0
    // and -0.0 as different and recomputes needlessly.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it raises the dirty flag if the node has moved, which has to
    // happen before the test below.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& mat)
{
    // Multiplying on the left applies mat after the existing projection. Repeated calls
    // accumulate, and initDefault is what sets a fresh projection.
    _projection = mat * _projection;
    _viewProjectionDirty = true;
    getViewProjectionMatrix();
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    // While this camera is visiting, the scene has just refreshed its view-projection:
    // read it directly instead of re-deriving the world matrix for every culled node.
    const Mat4& viewProjection = this == _visitingCamera ? _viewProjection : getViewProjectionMatrix();
    Vec4 clipPos;
    viewProjection.transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clipPos);

    const Size& viewport = Director::getInstance()->getWinSize();
    // Dividing by w gives coordinates from -1 to 1 across the view, which are then mapped to the
    // window size: on a 960 wide window -1 becomes 0, 0 becomes 480 and 1 becomes 960.
    float ndcX = clipPos.x / clipPos.w;
    float ndcY = clipPos.y / clipPos.w;
    return Vec2((ndcX + 1.0f) * 0.5f * viewport.width, (ndcY + 1.0f) * 0.5f * viewport.height);
}

Vec3 Camera::unprojectGL(const Vec3& src) const
{
    Vec3 dst;
    unprojectGL(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

void Camera::unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const
{
    // The reverse of projectGL, with z as a depth from 0 to 1. On a 960 wide window x = 480
    // becomes 0.5 and then 0, the middle of the view.
    Vec4 screen(src->x / viewport.width, src->y / viewport.height, src->z, 1.0f);
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;

    getViewProjectionMatrix().getInversed().transformVector(screen, &screen);
    // The inverse of a perspective projection leaves a w other than 1, so the point must be
    // divided by it to be a world position.
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->x = screen.x;
    dst->y = screen.y;
    dst->z = screen.z;
}

float Camera::getDepthInView(const Mat4& transform) const
{
    Mat4 camWorldMat = getNodeToWorldTransform();
    const Mat4& viewMat = camWorldMat.getInversed();
    // This is the third row of the view matrix applied to the transform's translation. The sign is
    // turned because the view looks along negative z, so points in front come out positive: for an
    // unmoved camera, a node at z = -5 has depth 5.
    float depth = -(viewMat.m[2] * transform.m[12] + viewMat.m[6] * transform.m[13] + viewMat.m[10] * transform.m[14] +
                    viewMat.m[14]);
    return depth;
}

int Camera::getRenderOrder() const
{
    int result = 0;
    // The buffer id fills the bits above the low eight and the depth shifts the result within
    // them: id 2 with depth 3 gives 515. A camera without a buffer uses 127 in place of the id, so
    // depth -1 gives 32511.
    if (_fbo)
        result = _fbo->getFID() << 8;
    else
        result = 127 << 8;
    result += _depth;
    return result;
}

void Camera::setDepth(int8_t depth)
{
    if (_depth == depth) return;
    _depth = depth;
    // The flag tells the scene that its camera list is no longer in order; a camera outside a
    // scene has nothing to mark.
    if (_scene) _scene->_cameraOrderDirty = true;
}

void Camera::setScene(Scene* scene)
{
    if (_scene == scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        // Erasing keeps the others in their order, so only adding a camera marks the order as
        // dirty.
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = _scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->_cameraOrderDirty = true;
        }
    }
}

void Camera::onEnter()
{
    // A scene already assigned through setScene is kept; otherwise the one this node sits in is
    // used.
    if (_scene == nullptr) {
        Scene* scene = getScene();
        if (scene) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    // The scene's list holds plain pointers, so the camera takes itself out before it leaves the
    // tree.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Read before the base visit runs, so it records the transform flag as it stood on entry.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::apply()
{
    _viewProjectionUpdated = _transformUpdated;
    // The buffer is bound before the viewport is chosen.
    if (_fbo) _fbo->applyFBO();
    applyViewport();
}

void Camera::applyViewport()
{
    // Only one earlier viewport is kept, so a second apply before restore would overwrite it.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    if (_fbo == nullptr) {
        glViewport(static_cast<GLint>(_defaultViewport.left), static_cast<GLint>(_defaultViewport.bottom),
                   static_cast<GLsizei>(_defaultViewport.width), static_cast<GLsizei>(_defaultViewport.height));
    } else {
        // Fractions become pixels here: left 0.25 in a buffer 512 wide starts at 128.
        glViewport(static_cast<GLint>(_viewport.left * _fbo->getWidth()),
                   static_cast<GLint>(_viewport.bottom * _fbo->getHeight()),
                   static_cast<GLsizei>(_viewport.width * _fbo->getWidth()),
                   static_cast<GLsizei>(_viewport.height * _fbo->getHeight()));
    }
}

void Camera::restore()
{
    if (_fbo) _fbo->restoreFBO();
    glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]);
}

void Camera::clearBackground()
{
    // No background brush exists here.
}

} // namespace tern
