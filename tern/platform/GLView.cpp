/*
 * Converts between screen pixels and the game's design points, and turns platform touches into
 * touch events in design points. A resolution policy yields two scales and a view port rectangle,
 * which the viewport, scissor and touch conversions all share, so updateDesignResolutionSize must
 * run after the screen or design size changes. Touches live in file-level tables used by every
 * view: beginning claims a slot, moving looks it up, and ending or cancelling frees it. Events and
 * size changes leave through the Director bridge, and are passed on only when its hooks are
 * filled.
 */
#include "tern/platform/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tern/base/Touch.h"
#include "tern/platform/DirectorBridge.h"

namespace tern {

GLContextAttrs GLView::_glContextAttrs = {8, 8, 8, 8, 24, 8, 0};

namespace {

// Class-wide touch table: slots, the used-slot mask and platform id -> slot.
Touch* g_touches[GLView::MAX_TOUCHES] = {};
// Bit i is set while slot i is taken.
uint32_t g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap;

// Takes the lowest free slot, so numbers are reused early: with slots 0 and 2 held, the next touch
// gets 1. Returns -1 when all are held.
int takeUnusedIndex()
{
    for (int i = 0; i < GLView::MAX_TOUCHES; ++i) {
        const uint32_t bit = 1u << i;
        if (!(g_indexBitsUsed & bit)) {
            g_indexBitsUsed |= bit;
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index)
{
    // The range check also keeps the shift defined, since shifting by a negative count is not.
    if (index >= 0 && index < GLView::MAX_TOUCHES) {
        g_indexBitsUsed &= ~(1u << index);
    }
}

void dispatch(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    // The event lives on the stack, so a listener must not keep its address after the dispatch
    // returns.
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    if (directorBridge().dispatchEvent) {
        directorBridge().dispatchEvent(&event);
    }
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::pollEvents() { pollInputEvents(); }

// Only records the size; the scales and view port keep their values until
// updateDesignResolutionSize runs. The first size also becomes the design size if none was set,
// which gives one point per pixel.
void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    if (_designResolutionSize.equals(Size(0.0f, 0.0f))) {
        _designResolutionSize = _screenSize;
    }
}

// Derives scales and view port from the two sizes, and does nothing until both are positive, which
// also avoids dividing by zero. The examples below use a 960 x 640 screen and a 480 x 400 design,
// so the scales start at 2 and 1.6.
void GLView::updateDesignResolutionSize()
{
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the screen and crops the rest: 2 gives a 960 x 800 view port at y
        // = -80.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale fits everything in and leaves bars: 1.6 gives a 768 x 640 view port at
        // x = 96.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // The design width is replaced to fill the screen at the height's scale: 960 / 1.6 = 600.
        // Rounding up keeps a fractional width from leaving a gap.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        // The mirror case: at scale 2 the design height becomes 640 / 2 = 320.
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        // Both scales stay independent, so the design is stretched over the whole screen.
        break;
    }

    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    // Called once the design size, scales and view port are final, because the Director takes the
    // view's design size from here.
    if (directorBridge().designResolutionChanged) {
        directorBridge().designResolutionChanged();
    }
    glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

// Under NO_BORDER part of the design lies off screen. In the 960 x 640 example at scale 2, 480 x
// 320 of the 480 x 400 points are visible, starting at (0, 40); other policies report the full
// design size.
Size GLView::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2(0.0f, 0.0f);
}

Rect GLView::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

Rect GLView::getSafeAreaRect() const { return getVisibleRect(); }

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    // Scales first and then shifts by the view port's corner: with scale 1.6 and a corner at 96, x
    // = 10 lands on pixel 112.
    const Rect viewport(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y, w * _scaleX,
                        h * _scaleY);
    if (directorBridge().setDefaultViewport) {
        directorBridge().setDefaultViewport(viewport);
    }
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    // The same points-to-pixels conversion as the viewport's, so that
    // getScissorRect gives the rectangle back.
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
              static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

Rect GLView::getScissorRect() const
{
    GLfloat params[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, params);
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX, (params[1] - _viewPortRect.origin.y) / _scaleY,
                params[2] / _scaleX, params[3] / _scaleY);
}

// The inverse of that conversion: pixel 176 gives (176 - 96) / 1.6 = 50. Nothing is clamped, so a
// touch in the left bar at pixel 0 comes out as -60.
Vec2 GLView::toDesignPoint(float x, float y) const
{
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

// Registers each new id and reports the whole batch as one event. Ids enter the map inside the
// loop, so a repeat within the same batch is caught too.
void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    std::vector<Touch*> began;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        if (g_touchIdReorderMap.count(id)) {
            continue; // began twice: keeps its first slot
        }
        const int slot = takeUnusedIndex();
        if (slot == -1) {
            continue; // all slots held: dropped
        }
        // The table owns the reference created here until the touch ends or is cancelled.
        Touch* touch = new Touch();
        g_touches[slot] = touch;
        const Vec2 p = toDesignPoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, p.x, p.y);
        g_touchIdReorderMap[id] = slot;
        began.push_back(touch);
    }
    if (!began.empty()) {
        dispatch(EventTouch::EventCode::BEGAN, began);
    }
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[])
{
    std::vector<Touch*> moved;
    for (int i = 0; i < num; ++i) {
        const float force = fs ? fs[i] : 0.0f;
        const float maxForce = ms ? ms[i] : 0.0f;
        auto it = g_touchIdReorderMap.find(ids[i]);
        // An id without a slot, such as one dropped when the table was full, is ignored.
        if (it == g_touchIdReorderMap.end()) {
            continue;
        }
        Touch* touch = g_touches[it->second];
        if (!touch) {
            continue;
        }
        const Vec2 p = toDesignPoint(xs[i], ys[i]);
        touch->setTouchInfo(it->second, p.x, p.y, force, maxForce);
        moved.push_back(touch);
    }
    if (!moved.empty()) {
        dispatch(EventTouch::EventCode::MOVED, moved);
    }
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[])
{
    std::vector<Touch*> ended;
    for (int i = 0; i < num; ++i) {
        auto it = g_touchIdReorderMap.find(ids[i]);
        if (it == g_touchIdReorderMap.end()) {
            continue;
        }
        // Copied out because erasing the map entry below invalidates the iterator.
        const int slot = it->second;
        Touch* touch = g_touches[slot];
        if (touch) {
            const Vec2 p = toDesignPoint(xs[i], ys[i]);
            touch->setTouchInfo(slot, p.x, p.y, 0.0f, 0.0f);
            ended.push_back(touch);
        }
        // The slot is freed before the dispatch, so listeners calling getAllTouches no longer see
        // this touch, and one that begins meanwhile can reuse the number. The object itself is
        // released only after the dispatch, since the event still points to it.
        g_touches[slot] = nullptr;
        removeUsedIndexBit(slot);
        g_touchIdReorderMap.erase(it);
    }
    if (!ended.empty()) {
        dispatch(eventCode, ended);
        for (Touch* touch : ended) {
            touch->release(); // the slot's reference; listeners may have retained it
        }
    }
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

// Returns touches in slot order, not in order of arrival. They are not retained, so a caller
// keeping one beyond its end must retain it.
std::vector<Touch*> GLView::getAllTouches() const
{
    std::vector<Touch*> touches;
    for (Touch* touch : g_touches) {
        if (touch) touches.push_back(touch);
    }
    return touches;
}

} // namespace tern
