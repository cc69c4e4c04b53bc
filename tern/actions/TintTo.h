// TintTo: colour change of a node.
//
//     label->runAction(TintTo::create(0.3f, 255, 0, 0));   // to red
//
// Each channel goes from + (to - from) * t, truncated to a byte.
#pragma once

#include <cstdint>

#include "tern/actions/ActionInterval.h"
#include "tern/base/Types.h"

namespace tern {

// Tints a node from its current colour to a fixed one.
class TintTo : public ActionInterval {
public:
    // A tint to (red, green, blue) over duration seconds.
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    // Null: a tint to a colour has no reverse.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Sets the duration and the end colour.
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

public:
    TintTo() = default;

protected:
    Color3B _to;
    Color3B _from;
};

} // namespace tern
