// Driving input: pedals from touches (tilt steering) or the on-screen
// buttons (button steering), spin from tilt or the spin buttons, and the
// start impulse when a pedal is pressed at a standstill.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "platform/Platform.h"
#include "tern/base/Director.h"
#include "tern/base/EventAcceleration.h"
#include "tern/base/Touch.h"

namespace {

// Stops the chassis' spin and gives it a new one of the impulse, without waking it.
void spinChassis(b2Body* chassis, float impulse)
{
    // Clearing the old spin first makes the impulse set the rate instead of adding to it, so
    // repeated calls do not build up speed. Box2D does not wake a body for a zero velocity.
    if (chassis->GetType() != b2_staticBody) chassis->SetAngularVelocity(0.0f);
    if (chassis->GetType() == b2_dynamicBody && chassis->IsAwake()) chassis->ApplyAngularImpulse(impulse, false);
}

// A button that does not exist counts as released.
bool isActive(SneakyButton* button) { return button && button->isActive(); }

} // namespace

// Only slot 0 decides. removeTouch keeps the table packed in order of arrival, so slot 0 is the
// oldest finger still held and a later finger takes over only when that one lifts.
void mainSceneLayer::pedalsFromTouches()
{
    brakePressed = acceleratePressed = false;
    if (touches[0].touch) {
        brakePressed = touches[0].side == 1;
        acceleratePressed = touches[0].side == 2;
    }
}

bool mainSceneLayer::onTouchBegan(tern::Touch* touch, tern::Event*)
{
    GameManager* game = GameManager::getInstance();
    // A touch begun in one of these states is never stored, so it presses no pedal even if it is
    // still held when the pause ends.
    if (game->steeringMode == 1 || game->paused || runOver || watchMode) return true;
    if (!runStarted) {
        runStarted = true;
        if (hud) hud->hideLoadingLabel();
    }
    if (hud) {
        hud->hideHint();
        hud->fadeNotices();
    }
    // The side is fixed here and not changed by moving the finger. In a window 800 wide, x = 400
    // gives side 1 (brake) and x = 401 gives side 2 (accelerate).
    const int side = touch->getLocation().x > tern::Director::getInstance()->getWinSize().width * 0.5f ? 2 : 1;
    // The touch takes the first free slot; when the table is full it is dropped.
    for (TouchSlot& slot : touches) {
        if (!slot.touch) {
            slot = TouchSlot{touch, side};
            break;
        }
    }
    pedalsFromTouches();
    // applyStartImpulse uses the truck without a null test, so this check has to come before it.
    if (!truck || truck->isCrashed()) return true;
    platformCall(PlatformCode::NOTIFY_PEDAL, 30, 0);
    applyStartImpulse();
    return true;
}

void mainSceneLayer::onTouchMoved(tern::Touch*, tern::Event*) {}

void mainSceneLayer::onTouchEnded(tern::Touch* touch, tern::Event*)
{
    // The touch leaves the table whatever the state, so that no pedal
    // outlives its finger (a touch lifted during a pause or after the end).
    removeTouch(touch);
    GameManager* game = GameManager::getInstance();
    if (game->steeringMode == 1 || runOver) return;
    if (!game->paused) platformCall(PlatformCode::NOTIFY_PEDAL, 10, 0);
    pedalsFromTouches();
}

void mainSceneLayer::onTouchCancelled(tern::Touch* touch, tern::Event* event) { onTouchEnded(touch, event); }

// Closes the gap and keeps the order: A, B, C with B lifted becomes A, C. A touch that was never
// stored changes nothing.
void mainSceneLayer::removeTouch(tern::Touch* touch)
{
    for (int i = 0; i < kMaxTouches; ++i) {
        if (touches[i].touch != touch) continue;
        for (int j = i; j + 1 < kMaxTouches; ++j)
            touches[j] = touches[j + 1];
        // The shift leaves the last entry in place, so it must be cleared or it would stay as a
        // duplicate.
        touches[kMaxTouches - 1] = TouchSlot{};
        return;
    }
}

void mainSceneLayer::onAcceleration(tern::Acceleration* acceleration, tern::Event*)
{
    GameManager* game = GameManager::getInstance();
    if (game->steeringMode == 1 || game->paused || runOver || watchMode || !truck || truck->isCrashed()) return;
    const float impulse = tiltSpinImpulse(truck->body, acceleration->x);
    // A level device leaves the current spin alone; passing 0 on would stop it.
    if (impulse != 0.0f) spinChassis(truck->body, impulse);
}

float mainSceneLayer::tiltSpinImpulse(const b2Body* chassis, double tiltX)
{
    return chassis->GetInertia() * float(tiltX * -std::numbers::pi);
}

// Inverse of tiltSpinImpulse, used to find the tilt that leaves the chassis turning at a given
// rate.
double mainSceneLayer::tiltForSpinRate(const b2Body* chassis, float rate)
{
    // The impulse is the inertia about the body's origin x -pi x tilt; the
    // rate it leaves is that impulse over the inertia about the centre of mass.
    const float origin = chassis->GetInertia();
    // Parallel axis theorem: Box2D's GetInertia is about the body's origin, while an impulse acts
    // on the inertia about the centre of mass. Inertia 5, mass 2 and an offset of 1 give 3.
    const float centre = origin - chassis->GetMass() * chassis->GetLocalCenter().LengthSquared();
    const double ratio = centre > 0.0f ? double(origin) / double(centre) : 1.0;
    // With the ratio 5/3, a rate of -pi needs a tilt of 0.6. Rates beyond pi x ratio are out of
    // reach and end at a full tilt of 1 or -1.
    return std::clamp(-double(rate) / (std::numbers::pi * ratio), -1.0, 1.0);
}

// Polls the buttons and sets both pedals afresh on each call, so it would wipe out pedals set by
// pedalsFromTouches if it ran during touch steering.
void mainSceneLayer::updateButtons()
{
    GameManager* game = GameManager::getInstance();
    if (game->paused || runOver || !hud) return;
    const bool accelerate = isActive(hud->accelerateButton);
    const bool brake = isActive(hud->brakeButton);
    const bool cw = isActive(hud->clockwiseButton);
    const bool ccw = isActive(hud->counterclockwiseButton);
    if (!runStarted && (accelerate || brake || cw || ccw)) {
        runStarted = true;
        hud->hideLoadingLabel();
    }
    // Neither or both spin buttons mean no spin, and the ramp below starts over at the next press.
    if (cw == ccw) {
        rotateFactor = 0.0f;
    } else if (cw) {
        // The first call jumps straight to 1, also from a negative factor; holding the button then
        // adds 0.01 per call up to about 2, reached after some 100 calls.
        if (rotateFactor < 1.0f)
            rotateFactor = 1.0f;
        else if (rotateFactor < 2.0f)
            rotateFactor += 0.01f;
    } else {
        if (rotateFactor > -1.0f)
            rotateFactor = -1.0f;
        else if (rotateFactor > -2.0f)
            rotateFactor -= 0.01f;
    }
    if (truck && !truck->isCrashed()) {
        const float s = float(double(rotateFactor * 0.2f) * std::numbers::pi);
        // A zero factor skips the call, so letting go of the buttons does not stop a chassis that
        // is already turning.
        if (s != 0.0f) spinChassis(truck->body, truck->body->GetInertia() * s * 1.5f);
    }
    const bool wasBrake = brakePressed, wasAccelerate = acceleratePressed;
    brakePressed = acceleratePressed = false;
    if (brake) brakePressed = true;
    if (accelerate) {
        if (brakePressed)
            brakePressed = acceleratePressed = false; // both pedals together mean none
        else
            acceleratePressed = true;
    }
    // Only a change of pedals goes further. Without this test a held button would repeat the start
    // impulse and the brake sound on each call.
    if ((wasBrake == brakePressed && wasAccelerate == acceleratePressed) || !truck || truck->isCrashed()) return;
    platformCall(PlatformCode::NOTIFY_PEDAL, brakePressed || acceleratePressed ? 30 : 10, 0);
    applyStartImpulse();
}

// Needs a truck. Callers set the pedals first, then call this once per press; with both pedals up
// it does nothing.
void mainSceneLayer::applyStartImpulse()
{
    b2Body* chassis = truck->body;
    const float m = truck->getMass();
    const float vx = chassis->GetLinearVelocity().x;
    // The kick needs a near standstill and a motor not turning against the pedal. The last
    // argument is false, so Box2D ignores the impulse while the chassis sleeps.
    if (brakePressed && motorSpeed >= 0.0f && std::fabs(vx) < 1.0f)
        chassis->ApplyLinearImpulse(b2Vec2(acceleratePressed ? m : -m, 0.0f), chassis->GetWorldCenter(), false);
    if (acceleratePressed && motorSpeed <= 0.0f && std::fabs(vx) < 1.0f) {
        chassis->ApplyLinearImpulse(b2Vec2(m, 0.0f), chassis->GetWorldCenter(), false);
        if (isTouchingTag(terrainBody, TAG_REAR_WHEEL) || isTouchingTag(moduleBody, TAG_REAR_WHEEL)) truck->showDirt();
    }
    // The opposite case: the pedal works against the motor's present direction, so it brakes and
    // gives no kick.
    if ((brakePressed && motorSpeed < 0.0f) || (acceleratePressed && motorSpeed > 0.0f)) {
        GameSound::playEffect("audio/brake.mp3");
        truck->flashRearLight();
    }
}
