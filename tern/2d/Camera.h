// Camera: a node that holds a projection and derives its view from its own
// world transform. Every Scene owns a default camera that reproduces the
// Director's projection; the scene renders its tree once per visible camera.
//
//     auto* camera = scene->getDefaultCamera();
//     tern::Vec2 onScreen = camera->projectGL(tern::Vec3(540, 360, 0));
//     tern::Camera::getVisitingCamera();   // non-null only while rendering
//
// Off-screen frame buffers are never created here: the registry stays empty
// and cameras draw into the default viewport.
#pragma once

#include <cstdint>
#include <set>

#include "tern/2d/Node.h"

namespace tern {

class Scene;

namespace experimental {

// A viewport as fractions (with a frame buffer) or pixels (the default one).
struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : left(left), bottom(bottom), width(width), height(height)
    {}
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// The off-screen frame-buffer registry that the Director clears each frame.
// Nothing creates frame buffers, so it stays empty.
class FrameBuffer : public Ref {
public:
    // Clears every registered frame buffer.
    static void clearAllFBOs();
    // Binds this frame buffer (remembering the previous binding).
    void applyFBO();
    // Clears this frame buffer's colour, depth and stencil.
    void clearFBO();
    // Binds the previous frame buffer again.
    void restoreFBO();
    // The id used in camera render orders.
    uint8_t getFID() const { return _fid; }
    // Size in pixels.
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

protected:
    static std::set<FrameBuffer*>& registry();

    unsigned int _fbo = 0;
    int _previousFBO = 0;
    bool _fboBindingDirty = true;
    bool _isDefault = false;
    float _clearColor[4] = {0, 0, 0, 1};
    float _clearDepth = 1.0f;
    int _clearStencil = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    uint8_t _fid = 0;
};

} // namespace experimental

// Camera bits; every camera here uses DEFAULT.
enum class CameraFlag {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

class Camera : public Node {
public:
    enum class Type {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // A camera with the Director's projection and depth 0, autoreleased.
    static Camera* create();

    // The camera rendering now, or null.
    static const Camera* getVisitingCamera() { return _visitingCamera; }
    // Sets the camera rendering now (the scene and the event dispatcher do).
    static void setVisitingCamera(const Camera* camera) { _visitingCamera = camera; }
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();
    // The default viewport in pixels (set by the GL view).
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }
    // The default viewport.
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }

    Camera();
    ~Camera() override;

    // Projection from the Director's projection kind; true.
    bool initDefault();

    // Turns the camera towards target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    // The projection matrix.
    const Mat4& getProjectionMatrix() const { return _projection; }
    // The view matrix (inverse of the world matrix), refreshed when the world matrix changed.
    const Mat4& getViewMatrix() const;
    // projection x view, refreshed when either changed.
    const Mat4& getViewProjectionMatrix() const;
    // Premultiplies the projection by m.
    void setAdditionalProjection(const Mat4& mat);

    // A world point to window coordinates (points, y up).
    Vec2 projectGL(const Vec3& src) const;
    // A window point (points, y up, z in [0, 1]) to world space.
    Vec3 unprojectGL(const Vec3& src) const;
    // A window point to world space for a viewport size.
    void unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const;
    // The distance of the origin of transform in front of the camera.
    float getDepthInView(const Mat4& transform) const;

    // Render order: frame buffer id x 256 (127 without one) + depth.
    int getRenderOrder() const;
    // Sets the depth; a larger depth renders later.
    void setDepth(int8_t depth);
    // The depth.
    int8_t getDepth() const { return _depth; }
    // The camera's bit.
    CameraFlag getCameraFlag() const { return _cameraFlag; }
    // Whether the camera's transform changed this frame.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }
    // The projection kind.
    Type getType() const { return _type; }
    float getFOV() const { return _fieldOfView; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    // Binds the frame buffer (if any) and applies the viewport.
    void apply();
    // Saves the GL viewport and sets the camera's.
    void applyViewport();
    // Restores the frame buffer and the saved viewport.
    void restore();
    // Draws the background brush; there is none here.
    void clearBackground();

    // Joins (or with null leaves) a scene's camera list.
    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    static const Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    CameraFlag _cameraFlag = CameraFlag::DEFAULT;
    int8_t _depth = -1;
    experimental::Viewport _viewport;
    experimental::FrameBuffer* _fbo = nullptr;
    int _oldViewport[4] = {0, 0, 0, 0};
};

} // namespace tern
