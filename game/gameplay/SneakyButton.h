// SneakyButton and SneakyButtonSkinnedBase: the round on-screen buttons of
// button steering. The button is an invisible node that follows the touches on
// its circle; the skin holds it with its pictures and shows, every frame, the
// picture of its state.
//
//     auto* button = SneakyButton::create();
//     button->initWithRect(tern::Rect(0, 0, 64, 64));
//     button->setIsHoldable(true);                      // on while the finger is on it
//     auto* skin = SneakyButtonSkinnedBase::create();
//     skin->setDefaultSprite(tern::Sprite::create("accel.png"));
//     skin->setActivatedSprite(tern::Sprite::create("accel.png"));
//     skin->setPressSprite(tern::Sprite::create("accel_down.png"));
//     skin->setButton(button);                          // radius: half the default picture's width
//     hud->addChild(skin);
//     ...each frame: if (button->isActive()) accelerate();
//
// Holdable: value on while held, off when the finger slides off the circle.
// Toggleable: each press flips the value. Plain: each press gives a value
// pulse of rateLimit seconds.
#pragma once

#include "tern/2d/Layer.h"
#include "tern/2d/Node.h"
#include "tern/math/Geometry.h"

namespace tern {
class Sprite;
class Touch;
class Event;
class EventListenerTouchOneByOne;
} // namespace tern

class SneakyButton : public tern::Node {
public:
    static SneakyButton* create();
    ~SneakyButton() override;

    // Places the button at the rectangle's origin and starts following touches.
    bool initWithRect(const tern::Rect& rect);

    virtual bool getStatus() const { return status; }
    virtual void setStatus(bool value) { status = value; }
    virtual bool isActive() const { return active; }
    virtual void setActive(bool value) { active = value; }
    virtual bool getValue() const { return value; }
    virtual void setValue(bool on) { value = on; }
    virtual bool isHoldable() const { return holdable; }
    virtual void setIsHoldable(bool on) { holdable = on; }
    virtual bool isToggleable() const { return toggleable; }
    virtual void setIsToggleable(bool on) { toggleable = on; }
    virtual float getRateLimit() const { return rateLimit; }
    virtual void setRateLimit(float seconds) { rateLimit = seconds; }
    virtual float getRadiusSq() const { return radiusSq; }
    virtual void setRadiusSq(float value) { radiusSq = value; }
    virtual float getRadius() const { return radius; }
    // The hit radius and its square.
    void setRadius(float r);

    // The touch handlers, with the touch point in the button's space ((0, 0) its centre).
    bool touchBegan(const tern::Vec2& point);
    void touchMoved(const tern::Vec2& point);
    void touchEnded();
    // Ends a plain press's pulse.
    void limiter(float dt);

private:
    bool insideSquare(const tern::Vec2& p) const;
    bool insideCircle(const tern::Vec2& p) const;
    tern::Vec2 toButtonSpace(tern::Touch* touch) const;

    bool status = false;
    bool active = false;
    bool value = false;
    bool holdable = false;
    bool toggleable = false;
    float rateLimit = 0.0f;
    float radiusSq = 0.0f;
    float radius = 0.0f;
    tern::EventListenerTouchOneByOne* listener = nullptr;
};

class SneakyButtonSkinnedBase : public tern::Layer {
public:
    static SneakyButtonSkinnedBase* create();
    ~SneakyButtonSkinnedBase() override;

    bool init() override;

    void setDefaultSprite(tern::Sprite* sprite);
    void setActivatedSprite(tern::Sprite* sprite);
    void setDisabledSprite(tern::Sprite* sprite);
    void setPressSprite(tern::Sprite* sprite);
    void setButton(SneakyButton* button);

    virtual tern::Sprite* getDefaultSprite() const { return defaultSprite; }
    virtual tern::Sprite* getActivatedSprite() const { return activatedSprite; }
    virtual tern::Sprite* getDisabledSprite() const { return disabledSprite; }
    virtual tern::Sprite* getPressSprite() const { return pressSprite; }
    virtual SneakyButton* getButton() const { return button; }

    // Shows the picture of the button's state.
    void watchSelf(float dt);

private:
    void replace(tern::Node** slot, tern::Node* node, int zOrder);
    void replaceSprite(tern::Sprite** slot, tern::Sprite* sprite, int zOrder);

    tern::Sprite* defaultSprite = nullptr;
    tern::Sprite* activatedSprite = nullptr;
    tern::Sprite* disabledSprite = nullptr;
    tern::Sprite* pressSprite = nullptr;
    SneakyButton* button = nullptr;
};
