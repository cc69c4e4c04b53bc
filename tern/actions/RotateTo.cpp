/*
 * Turns a node either to given angles or by given angles, in 2D or in 3D. Both actions read the
 * node's angles once at start and then write start plus difference times t, so unlike the moves
 * they overwrite rotation set by others during the run. The mode flag chosen at creation decides
 * which node properties are read and written, and it has to stay the same from start to the last
 * update.
 */
#include "tern/actions/RotateTo.h"

#include <cmath>

#include "tern/2d/Node.h"
#include "tern/actions/ActionCreate.h"

namespace tern {

namespace {

// The node's current angles: 3D rotation, or the two rotational skews (z kept).
void readStartAngle(Node* target, bool is3D, Vec3* angle)
{
    if (is3D) {
        *angle = target->getRotation3D();
    } else {
        angle->x = target->getRotationSkewX();
        angle->y = target->getRotationSkewY();
    }
}

// Writes start + delta * t: the 3D rotation, one rotation when X and Y agree, else both skews.
void writeAngle(Node* target, bool is3D, const Vec3& start, const Vec3& delta, float t)
{
    if (is3D) {
        target->setRotation3D(Vec3(start.x + delta.x * t, start.y + delta.y * t, start.z + delta.z * t));
    } else if (start.x == start.y && delta.x == delta.y) {
        // Both tests are needed: with equal starts but deltas of 90 and 0, the two angles part as
        // soon as t leaves 0.
        target->setRotation(start.x + delta.x * t);
    } else {
        target->setRotationSkewX(start.x + delta.x * t);
        target->setRotationSkewY(start.y + delta.y * t);
    }
}

// Brings start into (-360, 360) and picks the shorter way to dst (one correction).
void shortWay(float& start, float dst, float& diff)
{
    // The result of fmod keeps the sign of start: 725 becomes 5 and -725 becomes -5.
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    diff = dst - start;
    // From 350 to 10 the difference is -340, which becomes 20, so the node turns on to 370 instead
    // of back. A difference lowered here stays above -180, so the next test cannot undo it.
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
}

} // namespace

// RotateTo

RotateTo* RotateTo::create(float duration, float dstAngle)
{
    return createAction<RotateTo>(
        [&](RotateTo* a) { return a->initWithDuration(duration, Vec3(dstAngle, dstAngle, 0.0f), false); });
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle, bool is3D)
{
    ActionInterval::initWithDuration(duration);
    _dstAngle = dstAngle;
    _is3D = is3D;
    return true;
}

RotateTo* RotateTo::clone() const
{
    // Goes through initWithDuration because create makes only the 2D form, and the copy has to
    // keep the mode.
    return createAction<RotateTo>([&](RotateTo* a) { return a->initWithDuration(_duration, _dstAngle, _is3D); });
}

RotateTo* RotateTo::reverse() const { return nullptr; }

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    readStartAngle(target, _is3D, &_startAngle);
    shortWay(_startAngle.x, _dstAngle.x, _diffAngle.x);
    shortWay(_startAngle.y, _dstAngle.y, _diffAngle.y);
    // In 2D this has no effect on the node, as writeAngle uses z only in 3D.
    shortWay(_startAngle.z, _dstAngle.z, _diffAngle.z);
}

void RotateTo::update(float t)
{
    if (_target) writeAngle(_target, _is3D, _startAngle, _diffAngle, t);
}

// RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle) { return create(duration, deltaAngle, deltaAngle); }

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    return createAction<RotateBy>(
        [&](RotateBy* a) { return a->initWithDuration(duration, Vec3(deltaAngleX, deltaAngleY, 0.0f), false); });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return createAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle3D, true); });
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle, bool is3D)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngle = deltaAngle;
    _is3D = is3D;
    return true;
}

RotateBy* RotateBy::clone() const
{
    return createAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(_duration, _deltaAngle, _is3D); });
}

RotateBy* RotateBy::reverse() const
{
    // Each overload sets its own mode, so the reversed action drives the same node properties as
    // this one.
    if (_is3D) return create(_duration, Vec3(-_deltaAngle.x, -_deltaAngle.y, -_deltaAngle.z));
    return create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) readStartAngle(target, _is3D, &_startAngle);
}

void RotateBy::update(float t)
{
    // The delta is not reduced to the short way: with 720, a t of 0.5 puts the node at start plus
    // 360.
    if (_target) writeAngle(_target, _is3D, _startAngle, _deltaAngle, t);
}

} // namespace tern
