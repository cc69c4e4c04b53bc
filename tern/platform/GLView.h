// GLView: the surface the Director draws into and the source of touch events.
//
//     glview->setFrameSize(2436, 1125);                 // pixels (the platform view does this)
//     glview->setDesignResolutionSize(1080, 720, ResolutionPolicy::FIXED_HEIGHT);
//     glview->getDesignResolutionSize();                // 1560 x 720: the fixed policy widened it
//     glview->handleTouchesBegin(1, ids, xs, ys);       // dispatches one BEGAN touch event
//
// It maps the design resolution (points) onto the frame (pixels) by a
// resolution policy, keeps the scale factors and the viewport every
// point-to-pixel conversion uses, and turns platform touches (pixels, origin
// top left) into engine touches in up to 15 class-wide slots. The platform
// subclass (GLViewImpl) supplies the surface, buffer swapping and input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tern/base/EventTouch.h"
#include "tern/base/Ref.h"
#include "tern/math/Math.h"
#include "tern/platform/GLContextAttrs.h"

namespace tern {

class Renderer;
class Scene;
class Touch;

// How the design resolution is fitted to the frame.
enum class ResolutionPolicy : int32_t {
    EXACT_FIT = 0,    // stretched to fill the frame
    NO_BORDER = 1,    // covers the frame; parts fall outside
    SHOW_ALL = 2,     // wholly visible; bars remain
    FIXED_HEIGHT = 3, // height fits; the design width follows the frame
    FIXED_WIDTH = 4,  // width fits; the design height follows the frame
    UNKNOWN = 5,      // not set yet (behaves like EXACT_FIT)
};

class GLView : public Ref {
public:
    // The most touches held at once.
    static constexpr int MAX_TOUCHES = EventTouch::MAX_TOUCHES;

    GLView();
    ~GLView() override;

    // Stops the frame driver, closes the surface and releases this view.
    virtual void end() = 0;
    // Whether the surface and its context exist.
    virtual bool isOpenGLReady() = 0;
    // Presents the frame.
    virtual void swapBuffers() = 0;
    // Opens or closes the text-input keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;
    // Whether the user asked to close the window.
    virtual bool windowShouldClose() { return false; }
    // pollInputEvents.
    virtual void pollEvents();
    // Nothing here; the Director calls it at the start of every frame.
    virtual void pollInputEvents() {}
    // The drawable surface's size in pixels.
    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sets the frame size (and the design size too while that is zero).
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool) {}
    virtual void setCursor(const std::string&, Vec2 = Vec2(0.0f, 0.0f)) {}
    virtual void setDefaultCursor() {}
    virtual int getRetinaFactor() const { return 1; }
    // False here; the platform view changes its scale.
    virtual bool setContentScaleFactor(float) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform view object (none on this platform).
    virtual void* getEAGLView() const { return nullptr; }

    // Under NO_BORDER the frame in design points, else the design size.
    virtual Size getVisibleSize() const;
    // Under NO_BORDER the offset of the visible part, else (0, 0).
    virtual Vec2 getVisibleOrigin() const;
    // getVisibleOrigin and getVisibleSize.
    virtual Rect getVisibleRect() const;
    // The visible rectangle (no insets on this platform).
    virtual Rect getSafeAreaRect() const;
    // Stores the design size and policy and recomputes scales and viewport;
    // ignored when width or height is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    // The design size as last adjusted by the policy.
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    // Converts a rectangle in points to pixels and makes it the cameras' default viewport.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // Converts a rectangle in points to pixels and sets it as the GL scissor box.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // Whether GL's scissor test is on.
    virtual bool isScissorEnabled();
    // The GL scissor box converted back to points.
    virtual Rect getScissorRect() const;
    // Stores a label.
    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }

    // Platform touches began (pixels, origin top left): one BEGAN event for the new ones.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    // Known touches moved: one MOVED event.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    // As above with force values (either array may be null: 0 for every touch).
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    // Known touches ended: one ENDED event; their slots become free.
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    // Known touches were cancelled: one CANCELLED event; their slots become free.
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    virtual void setIcon(const std::string&) const {}
    virtual void setIcon(const std::vector<std::string>&) const {}
    virtual void setDefaultIcon() const {}

    // The scene's one-view render with the identity eye transform.
    void renderScene(Scene* scene, Renderer* renderer);

    // Where the design space lands on the frame, in pixels.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    // The touches currently held, in slot order.
    std::vector<Touch*> getAllTouches() const;

    // The attributes the platform view creates its surface with.
    static void setGLContextAttrs(GLContextAttrs& glContextAttrs) { _glContextAttrs = glContextAttrs; }
    static GLContextAttrs getGLContextAttrs() { return _glContextAttrs; }

protected:
    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[], float ys[]);
    Vec2 toDesignPoint(float x, float y) const;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;

    static GLContextAttrs _glContextAttrs;
};

} // namespace tern
