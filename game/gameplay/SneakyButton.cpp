/*
 * Turns touches into a button state and shows that state with sprites. The button keeps two flags
 * that its handlers share: active, meaning a press is in progress, and value, the output, whose
 * behaviour depends on whether the button is momentary, holdable or toggleable. The skin layer
 * holds the button and its sprites as children and polls the button from a scheduled method
 * instead of being notified. Touches arrive only after initWithRect, and the hit circle needs
 * setRadius, which the skin calls when it is given a button.
 */
#include "gameplay/SneakyButton.h"

#include "tern/2d/Sprite.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/Scheduler.h"
#include "tern/base/Touch.h"

// ---- SneakyButton ----------------------------------------------------------

SneakyButton* SneakyButton::create()
{
    // Until autorelease is called the object belongs to this function alone, so a failed init can
    // delete it directly.
    auto* button = new SneakyButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

SneakyButton::~SneakyButton() = default;

bool SneakyButton::initWithRect(const tern::Rect& rect)
{
    // Only the origin is used; the size of the rect has no effect on the hit area.
    setPosition(rect.origin);
    status = true;
    active = value = holdable = toggleable = false;
    radius = 32.0f; // radiusSq stays: the hit area counts once setRadius has run
    rateLimit = 1.0f / 120.0f;

    // A repeated call drops the earlier listener first, otherwise one touch would be handled
    // twice.
    if (listener) getEventDispatcher()->removeEventListener(listener);
    listener = tern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tern::Touch* touch, tern::Event*) { return touchBegan(toButtonSpace(touch)); };
    listener->onTouchMoved = [this](tern::Touch* touch, tern::Event*) { touchMoved(toButtonSpace(touch)); };
    listener->onTouchEnded = [this](tern::Touch*, tern::Event*) { touchEnded(); };
    listener->onTouchCancelled = [this](tern::Touch*, tern::Event*) { touchEnded(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void SneakyButton::setRadius(float r)
{
    radius = r;
    radiusSq = r * r;
}

tern::Vec2 SneakyButton::toButtonSpace(tern::Touch* touch) const
{
    // The hit tests take the result as an offset from the button's centre at (0, 0).
    const tern::Vec2 gl = tern::Director::getInstance()->convertToGL(touch->getLocationInView());
    return convertToNodeSpace(gl);
}

bool SneakyButton::insideSquare(const tern::Vec2& p) const
{
    return !(p.x < -radius || p.x > radius || p.y < -radius || p.y > radius);
}

// The bound is strict: with radius 32, (32, 0) passes the square test but fails here, since 1024
// is not below 1024.
bool SneakyButton::insideCircle(const tern::Vec2& p) const { return p.x * p.x + p.y * p.y < radiusSq; }

bool SneakyButton::touchBegan(const tern::Vec2& p)
{
    // While a press is in progress a second finger is refused.
    if (active || !insideSquare(p) || !insideCircle(p)) return false;
    active = true;
    if (!holdable && !toggleable) {
        value = true;
        // A momentary press ends by timer, not by lifting the finger: limiter clears both flags.
        schedule(static_cast<tern::ScheduleSelector>(&SneakyButton::limiter), rateLimit);
    }
    if (holdable) value = true;
    // Each new touch flips the value, and lifting the finger leaves it as it is.
    if (toggleable) value = !value;
    return true;
}

void SneakyButton::touchMoved(const tern::Vec2& p)
{
    if (!active || !insideSquare(p) || !holdable) return;
    if (insideCircle(p)) {
        value = true;
    } else {
        // Slid off the edge: released for good, until a new touch.
        value = false;
        active = false;
    }
}

void SneakyButton::touchEnded()
{
    if (!active) return;
    if (holdable) value = false;
    // A momentary button stays active here because limiter ends its press.
    if (holdable || toggleable) active = false;
}

void SneakyButton::limiter(float)
{
    value = false;
    // Unscheduling makes the timer fire once per press; the next touch schedules it again.
    unschedule(static_cast<tern::ScheduleSelector>(&SneakyButton::limiter));
    active = false;
}

// ---- SneakyButtonSkinnedBase -----------------------------------------------

SneakyButtonSkinnedBase* SneakyButtonSkinnedBase::create()
{
    auto* skin = new SneakyButtonSkinnedBase();
    if (!skin->init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

SneakyButtonSkinnedBase::~SneakyButtonSkinnedBase()
{
    // Balances the retain that replace takes for each filled slot.
    for (tern::Node* held :
         std::initializer_list<tern::Node*>{defaultSprite, activatedSprite, disabledSprite, pressSprite, button})
        if (held) held->release();
}

bool SneakyButtonSkinnedBase::init()
{
    if (!tern::Layer::init()) return false;
    schedule(static_cast<tern::ScheduleSelector>(&SneakyButtonSkinnedBase::watchSelf));
    return true;
}

void SneakyButtonSkinnedBase::replace(tern::Node** slot, tern::Node* node, int zOrder)
{
    if (*slot) {
        (*slot)->removeFromParentAndCleanup(true);
        (*slot)->release();
    }
    *slot = node;
    if (node) {
        // The slot keeps its own reference besides the parent's, so the pointer stays valid even
        // if the node is removed from the layer elsewhere.
        node->retain();
        addChild(node, zOrder);
    }
}

void SneakyButtonSkinnedBase::replaceSprite(tern::Sprite** slot, tern::Sprite* sprite, int zOrder)
{
    // A Sprite** cannot be passed as a Node**, so a local copy goes through replace and the slot
    // is written afterwards.
    tern::Node* node = *slot;
    replace(&node, sprite, zOrder);
    *slot = sprite;
    if (sprite) {
        setContentSize(sprite->getContentSize());
        // The latest sprite sets the size for the layer and the default sprite alike, which also
        // changes the width setButton reads.
        if (defaultSprite) defaultSprite->setContentSize(sprite->getContentSize());
    }
}

void SneakyButtonSkinnedBase::setDefaultSprite(tern::Sprite* sprite) { replaceSprite(&defaultSprite, sprite, 0); }

void SneakyButtonSkinnedBase::setActivatedSprite(tern::Sprite* sprite) { replaceSprite(&activatedSprite, sprite, 1); }

void SneakyButtonSkinnedBase::setDisabledSprite(tern::Sprite* sprite) { replaceSprite(&disabledSprite, sprite, 2); }

void SneakyButtonSkinnedBase::setPressSprite(tern::Sprite* sprite) { replaceSprite(&pressSprite, sprite, 3); }

void SneakyButtonSkinnedBase::setButton(SneakyButton* newButton)
{
    tern::Node* node = button;
    replace(&node, newButton, 4);
    button = newButton;
    // The radius is taken once, here, so the default sprite must be set before the button: a width
    // of 100 gives a radius of 50.
    if (button && defaultSprite) button->setRadius(defaultSprite->getBoundingBox().size.width / 2);
}

void SneakyButtonSkinnedBase::watchSelf(float)
{
    if (!button) return;
    auto show = [](tern::Sprite* sprite, bool visible) {
        if (sprite) sprite->setVisible(visible);
    };
    if (!button->getStatus()) {
        show(disabledSprite, true);
    } else if (button->isActive()) {
        show(defaultSprite, false);
        show(pressSprite, true);
    } else {
        show(pressSprite, false);
        if (button->getValue()) {
            show(activatedSprite, true);
        } else {
            show(activatedSprite, false);
            show(defaultSprite, true);
        }
    }
}
