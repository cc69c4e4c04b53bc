// RotateTo and RotateBy: rotation of a node, in degrees.
//
//     node->runAction(RotateTo::create(1.0f, 90.0f));     // the short way round
//     node->runAction(RotateBy::create(2.0f, 720.0f));    // two full turns
//
// The 2D forms drive the rotational skews (or the single rotation when both
// agree); the 3D form drives the node's three-axis rotation.
#pragma once

#include "tern/actions/ActionInterval.h"
#include "tern/math/Math.h"

namespace tern {

// Turns a node to an angle by the shorter way (at most 180 degrees per axis).
class RotateTo : public ActionInterval {
public:
    // A turn to angle on X and Y (2D).
    static RotateTo* create(float duration, float dstAngle);

    RotateTo* clone() const override;
    // Null: a turn to an angle has no reverse.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Sets the duration, the destination angles and whether they are 3D.
    bool initWithDuration(float duration, const Vec3& dstAngle, bool is3D);

public:
    RotateTo() = default;

protected:
    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

// Turns a node by an angle.
class RotateBy : public ActionInterval {
public:
    // A turn by angle on X and Y (2D).
    static RotateBy* create(float duration, float deltaAngle);
    // A turn by separate X and Y angles (2D).
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    // A turn by three-axis angles (3D).
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Sets the duration, the angles and whether they are 3D.
    bool initWithDuration(float duration, const Vec3& deltaAngle, bool is3D);

public:
    RotateBy() = default;

protected:
    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

} // namespace tern
