// ScaleTo and ScaleBy: scaling of a node on X, Y and Z.
//
//     item->runAction(ScaleTo::create(0.1f, 1.2f));   // grow to 120 %
//     node->runAction(ScaleBy::create(1.0f, 2.0f));   // double whatever it is
//
// Note ScaleTo::create(d, sx, sy) takes Z to 1.
#pragma once

#include "tern/actions/ActionInterval.h"

namespace tern {

// Scales a node to fixed factors.
class ScaleTo : public ActionInterval {
public:
    // Scale to (s, s, s).
    static ScaleTo* create(float duration, float s);
    // Scale to (sx, sy, 1).
    static ScaleTo* create(float duration, float sx, float sy);
    // Scale to (sx, sy, sz).
    static ScaleTo* create(float duration, float sx, float sy, float sz);

    ScaleTo* clone() const override;
    // Null: a scale to fixed factors has no reverse.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Sets the duration and the end factors.
    bool initWithDuration(float duration, float sx, float sy, float sz);

public:
    ScaleTo() = default;

protected:
    float _startScaleX = 0.0f;
    float _startScaleY = 0.0f;
    float _startScaleZ = 0.0f;
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

// Scales a node by factors: it ends at its start scale times the factors.
class ScaleBy : public ScaleTo {
public:
    // Scale by (s, s, s).
    static ScaleBy* create(float duration, float s);
    // Scale by (sx, sy, sz).
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    // ScaleBy of the reciprocal factors.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

public:
    ScaleBy() = default;
};

} // namespace tern
