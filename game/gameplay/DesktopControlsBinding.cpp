/*
 * Connects the shared DesktopControls to one level for as long as this node is in a running scene.
 * Entering clears the old bindings, takes ownership and maps directions to touch points or tilt;
 * update then drives the controls each frame until leaving stops it.
 */
#include "gameplay/DesktopControlsBinding.h"

#include "gameplay/GameManager.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "tern/base/Director.h"
#include "tern/platform/linux/DesktopControls.h"

using tern::DesktopControls;

namespace {

// Where a button's finger goes: its centre in the scene.
tern::Vec2 centreOf(SneakyButton* button) { return button->getParent()->convertToWorldSpace(button->getPosition()); }

} // namespace

DesktopControlsBinding* DesktopControlsBinding::create(mainSceneLayer* level)
{
    auto* binding = new DesktopControlsBinding();
    binding->_level = level;
    if (!binding->init()) {
        delete binding;
        return nullptr;
    }
    binding->autorelease();
    return binding;
}

void DesktopControlsBinding::onEnter()
{
    tern::Node::onEnter();
    DesktopControls* controls = DesktopControls::getInstance();
    controls->unbindAll();
    controls->setOwner(this);
    controls->setView(tern::Director::getInstance()->getOpenGLView());
    mainSceneLayer* level = _level;
    // The gate holds a plain pointer to the level and does not retain it, so the level must
    // outlive every call of the gate.
    controls->setGate(
        [level] { return !GameManager::getInstance()->paused && !level->isRunOver() && !level->isWatchMode(); });
    mainSceneHud* hud = level->getHud();
    if (GameManager::getInstance()->steeringMode == 1) {
        if (hud) {
            const std::pair<DesktopControls::Direction, SneakyButton*> buttons[] = {
                {DesktopControls::UP, hud->accelerateButton},
                {DesktopControls::DOWN, hud->brakeButton},
                {DesktopControls::LEFT, hud->clockwiseButton},
                {DesktopControls::RIGHT, hud->counterclockwiseButton},
            };
            // A missing button or one outside the tree is skipped, because centreOf converts
            // through the button's parent.
            for (const auto& [direction, button] : buttons)
                if (button && button->getParent()) controls->bindTouch(direction, centreOf(button));
        }
    } else {
        const tern::Size win = tern::Director::getInstance()->getWinSize();
        // In a window 1000 wide the touches land at x 750 and 250, both at mid height.
        controls->bindTouch(DesktopControls::UP, tern::Vec2(win.width * 0.75f, win.height * 0.5f));
        controls->bindTouch(DesktopControls::DOWN, tern::Vec2(win.width * 0.25f, win.height * 0.5f));
        controls->setTiltSteering(true);
    }
    scheduleUpdate();
}

void DesktopControlsBinding::onExit()
{
    unscheduleUpdate();
    DesktopControls* controls = DesktopControls::getInstance();
    // Another binding may have entered and taken ownership before this one leaves; unbinding then
    // would wipe the newcomer's controls.
    if (controls->getOwner() == this) controls->unbindAll();
    tern::Node::onExit();
}

void DesktopControlsBinding::update(float dt) { DesktopControls::getInstance()->update(dt); }
