// Touch: one finger on the screen, made and updated by the platform view.
//
//     Vec2 view = touch->getLocationInView();   // view coordinates, origin top left
//     Vec2 world = touch->getLocation();        // through Director::convertToGL
//     Vec2 moved = world - touch->getPreviousLocation();
//     int64_t when = touch->getTimestamp();  // milliseconds, for speeds
//
// The dispatcher uses a touch by identity only.
#pragma once

#include <cstdint>

#include "tern/base/Ref.h"
#include "tern/math/Vec2.h"

namespace tern {

class Touch : public Ref {
public:
    // How a layer's touch listener receives touches: all in one event, or one at a time.
    enum class DispatchMode {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch() = default;

    // Records a new position, stamped with the current time: the first one is
    // also the start and previous point.
    void setTouchInfo(int id, float x, float y)
    {
        _id = id;
        _timestamp = currentTimeInMilliseconds();
        _prevPoint = _point;
        _point = Vec2(x, y);
        if (!_startPointCaptured) {
            _startPoint = _point;
            _prevPoint = _point;
            _startPointCaptured = true;
        }
    }
    // The same with the current and maximum force.
    void setTouchInfo(int id, float x, float y, float force, float maxForce)
    {
        setTouchInfo(id, x, y);
        _curForce = force;
        _maxForce = maxForce;
    }

    // The touch slot.
    int getId() const { return _id; }
    // The current point in view coordinates, as stored.
    Vec2 getLocationInView() const { return _point; }
    // The previous point in view coordinates.
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    // The first point in view coordinates.
    Vec2 getStartLocationInView() const { return _startPoint; }
    // The current point in world coordinates.
    Vec2 getLocation() const;
    // The previous point in world coordinates.
    Vec2 getPreviousLocation() const;
    // The current force (0 when the platform reports none).
    float getCurrentForce() const { return _curForce; }
    // The maximum force (0 when the platform reports none).
    float getMaxForce() const { return _maxForce; }
    // When the last position was recorded, in milliseconds. Speeds (a scroll
    // view's flick) are measured between these stamps, not when the touch is
    // handled; a platform that knows its events' own times, or a test, sets
    // them after setTouchInfo.
    int64_t getTimestamp() const { return _timestamp; }
    void setTimestamp(int64_t milliseconds) { _timestamp = milliseconds; }

private:
    static int64_t currentTimeInMilliseconds();

    int _id = 0;
    int64_t _timestamp = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

} // namespace tern
