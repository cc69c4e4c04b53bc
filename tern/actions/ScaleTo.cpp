/*
 * Scales a node on three axes by writing start plus delta times t on each update. ScaleTo and
 * ScaleBy share the fields and the update and differ in how startWithTarget works out the deltas.
 * The end fields hold target scales in ScaleTo but factors in ScaleBy.
 */
#include "tern/actions/ScaleTo.h"

#include "tern/2d/Node.h"
#include "tern/actions/ActionCreate.h"

namespace tern {

// ScaleTo

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz)
{
    return createAction<ScaleTo>([&](ScaleTo* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz)
{
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    _endScaleZ = sz;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t)
{
    if (_target == nullptr) return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

// ScaleBy

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz)
{
    return createAction<ScaleBy>([&](ScaleBy* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

// Factors of 2, 1 and 4 give 0.5, 1 and 0.25, so running the action and then its reverse brings
// the node back to its first scale.
ScaleBy* ScaleBy::reverse() const { return create(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY, 1.0f / _endScaleZ); }

void ScaleBy::startWithTarget(Node* target)
{
    // Has to come first, because it reads the start scales used below; the deltas it sets are then
    // replaced.
    ScaleTo::startWithTarget(target);
    if (target == nullptr) return;
    // A start of 3 and a factor of 2 give a delta of 3, so the node ends at 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace tern
