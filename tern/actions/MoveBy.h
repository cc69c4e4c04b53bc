// MoveBy and MoveTo: stackable moves of a node's 3D position.
//
//     node->runAction(MoveBy::create(1.0f, Vec3(100, 0, 0)));
//     node->runAction(MoveTo::create(0.5f, Vec2(200, 80)));
//
// Each update adds whatever else moved the node since the previous update, so
// two moves on one node add up instead of fighting.
#pragma once

#include "tern/actions/ActionInterval.h"
#include "tern/math/Math.h"

namespace tern {

// Moves a node by a delta over the duration.
class MoveBy : public ActionInterval {
public:
    // A move by delta over duration seconds.
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Sets the duration and the delta.
    bool initWithDuration(float duration, const Vec3& deltaPosition);

public:
    MoveBy() = default;

protected:
    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Moves a node to a position over the duration (stackable like MoveBy).
class MoveTo : public MoveBy {
public:
    // A move to (x, y, 0).
    static MoveTo* create(float duration, const Vec2& position);
    // A move to the 3D position.
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // Null: a move to a place has no reverse.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // Sets the duration and the end position.
    bool initWithDuration(float duration, const Vec3& position);

public:
    MoveTo() = default;

protected:
    Vec3 _endPosition;
};

} // namespace tern
