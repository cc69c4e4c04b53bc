/*
 * Moves a node's 3D position along a straight line. Starting records the node's position, and each
 * update writes start plus delta times t, after shifting the start by any outside move. MoveTo
 * reuses that update and differs only in working out its delta when it starts, so startWithTarget
 * has to run before update.
 */
#include "tern/actions/MoveBy.h"

#include "tern/2d/Node.h"
#include "tern/actions/ActionCreate.h"

namespace tern {

namespace {

Vec3 add(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 scaled(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }

} // namespace

// MoveBy

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition)
{
    return createAction<MoveBy>([&](MoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const { return MoveBy::create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(_duration, scaled(_positionDelta, -1.0f)); }

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t)
{
    if (_target == nullptr) return;
    // Fold in any move made by others since the last update.
    const Vec3 current = _target->getPosition3D();
    // With a start of 0, a last write of 10 and a node now at 13, the start becomes 3, so the
    // outside 3 stays on top of this action's own path.
    _startPosition = add(_startPosition, sub(current, _previousPosition));
    const Vec3 next = add(_startPosition, scaled(_positionDelta, t));
    _target->setPosition3D(next);
    // Without this the next update would count this action's own step as an outside move.
    _previousPosition = next;
}

// MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return createAction<MoveTo>([&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const { return MoveTo::create(_duration, _endPosition); }

MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Measured at start, so the same action run from another place gets another delta.
    if (target) _positionDelta = sub(_endPosition, target->getPosition3D());
}

} // namespace tern
