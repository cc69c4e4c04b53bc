/*
 * Plays a level by turning timed pedal and spin steps into made-up touches and accelerometer
 * events, then advancing the game by 1/60 s and repeating until the run is over. Each frame run()
 * picks a step, decide() reads the truck to settle the pedal, spin button and tilt, and
 * applyInput() may hold that decision back before sending it. The touch helpers remember what is
 * held, so they send an event only on a change, and run() lets go of everything before it returns.
 * The air and ground control work by casting rays at the terrain and module bodies.
 */
#include "gameplay/ScriptedDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <box2d/box2d.h>

#include "gameplay/GameManager.h"
#include "gameplay/SneakyButton.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneHud.h"
#include "gameplay/mainSceneLayer.h"
#include "tern/base/AutoreleasePool.h"
#include "tern/base/Director.h"
#include "tern/base/EventAcceleration.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/Scheduler.h"
#include "tern/platform/GLView.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Touch ids of the driver: far from any the platform layer hands out.
constexpr intptr_t kFirstTouchId = 0x5c0000;
// Button ids are this plus a slot from 0 to 3, while pedal ids count up from kFirstTouchId. The
// gap of 65536 keeps the two ranges apart.
constexpr intptr_t kButtonTouchId = 0x5d0000;
// A held spin in tilt steering: the device tipped by this much (g).
constexpr double kSpinTilt = 0.45;

float wrapAngle(float a)
{
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough: 4
    // rad becomes about -2.28.
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    a = std::fmod(a, kTwoPi);
    if (a > std::numbers::pi_v<float>) a -= kTwoPi;
    if (a < -std::numbers::pi_v<float>) a += kTwoPi;
    return a;
}

// Touching anything solid (a pick-up's sensor does not count).
bool touchesGround(b2Body* body)
{
    if (!body) return false;
    // Box2D also lists contacts whose bounding boxes merely overlap, hence the IsTouching test.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching() && !e->contact->GetFixtureA()->IsSensor() &&
            !e->contact->GetFixtureB()->IsSensor())
            return true;
    return false;
}

// The first edge of the road or the terrain a segment crosses.
class GroundRay : public b2RayCastCallback {
public:
    GroundRay(b2Body* terrain, b2Body* modules) : _terrain(terrain), _modules(modules) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        b2Body* body = fixture->GetBody();
        // Returning -1 tells Box2D to ignore this fixture and go on with the ray unchanged.
        if (fixture->IsSensor() || (body != _terrain && body != _modules)) return -1.0f;
        hit = true;
        this->point = point;
        this->normal = normal;
        // Cuts the ray off at this hit. Box2D reports fixtures in no set order, so the last one
        // accepted is the nearest.
        return fraction;
    }
    // The slope of the hit edge, radians, counter-clockwise positive.
    float slope() const
    {
        // Flips a downward normal, so the slope doesn't depend on which way the edge was wound. A
        // normal of (-0.5, 0.87) gives about 0.52 rad, a climb to the right; faces steeper than
        // about 78 degrees count as level.
        const b2Vec2 n = normal.y < 0.0f ? -normal : normal;
        return n.y < 0.2f ? 0.0f : std::atan2(-n.x, n.y);
    }
    bool hit = false;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 1.0f};

private:
    b2Body* _terrain;
    b2Body* _modules;
};

// Screen pixels (y down) of a point of the design space (y up).
void toScreen(tern::GLView* view, const tern::Vec2& p, float* x, float* y)
{
    const tern::Rect& port = view->getViewPortRect();
    *x = p.x * view->getScaleX() + port.origin.x;
    *y = (view->getDesignResolutionSize().height - p.y) * view->getScaleY() + port.origin.y;
}

} // namespace

ScriptedDriver::ScriptedDriver(std::vector<PedalStep> plan) : _plan(std::move(plan))
{
    // A stable sort keeps steps of the same frame in the order given, and stepAt then lets the
    // last of them win.
    std::stable_sort(_plan.begin(), _plan.end(),
                     [](const PedalStep& a, const PedalStep& b) { return a.frame < b.frame; });
}

PedalStep ScriptedDriver::stepAt(int frame) const
{
    // In force before the first planned step: no pedal and no spin.
    PedalStep now{frame, Pedal::NONE, Spin::NONE};
    for (const PedalStep& step : _plan) {
        if (step.frame > frame) break;
        now.pedal = step.pedal;
        now.spin = step.spin;
        now.holdSpeed = step.holdSpeed;
    }
    return now;
}

void PedalTouches::press(Pedal pedal)
{
    if (pedal == _held) return;
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    // Leaves before _held changes, so a later call tries again once there is a view.
    if (!view) return;
    const tern::Size frame = view->getFrameSize();
    const float y = frame.height * 0.5f;
    if (_held != Pedal::NONE) {
        intptr_t id = kFirstTouchId + _touchId;
        float x = _held == Pedal::ACCELERATE ? frame.width * 0.75f : frame.width * 0.25f;
        float yy = y;
        view->handleTouchesEnd(1, &id, &x, &yy);
    }
    _held = pedal;
    if (pedal != Pedal::NONE) {
        // A new id for each press; the release above uses the same counter before it moves on, and
        // so ends the touch that was begun.
        intptr_t id = kFirstTouchId + ++_touchId;
        float x = pedal == Pedal::ACCELERATE ? frame.width * 0.75f : frame.width * 0.25f;
        float yy = y;
        view->handleTouchesBegin(1, &id, &x, &yy);
    }
}

void ButtonTouches::hold(SneakyButton* button, bool& held, bool want, int slot)
{
    if (held == want) return;
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    if (!view || !button || !button->getParent()) return;
    // Recorded only once the touch can really be sent; until then the same request is tried again
    // on the next call.
    held = want;
    float x = 0.0f, y = 0.0f;
    toScreen(view, button->getParent()->convertToWorldSpace(button->getPosition()), &x, &y);
    intptr_t id = kButtonTouchId + slot;
    if (want)
        view->handleTouchesBegin(1, &id, &x, &y);
    else
        view->handleTouchesEnd(1, &id, &x, &y);
}

void ButtonTouches::set(Pedal pedal, int spin)
{
    if (!_hud) return;
    hold(_hud->accelerateButton, _held[0], pedal == Pedal::ACCELERATE, 0);
    hold(_hud->brakeButton, _held[1], pedal == Pedal::BRAKE, 1);
    hold(_hud->clockwiseButton, _held[2], spin > 0, 2);
    hold(_hud->counterclockwiseButton, _held[3], spin < 0, 3);
}

float ScriptedDriver::autoSpinRate(mainSceneLayer* level)
{
    Truck* truck = level ? level->getTruck() : nullptr;
    if (!truck || !truck->body || truck->isCrashed()) return 0.0f;
    b2Body* chassis = truck->body;
    b2World* world = chassis->GetWorld();
    const float angle = wrapAngle(chassis->GetAngle());
    const bool rearDown = touchesGround(truck->rearWheelBody);
    const bool frontDown = touchesGround(truck->frontWheelBody);
    if (!rearDown && !frontDown) {
        // In the air: follow the path of the wheels' height until it meets
        // the road, and line the chassis up with the slope there.
        const b2Vec2 gravity = world->GetGravity();
        const b2Vec2 v = chassis->GetLinearVelocity();
        // Starts 0.9 m below the chassis' centre, since the wheels meet the road before the
        // chassis does.
        const b2Vec2 start = chassis->GetWorldCenter() - b2Vec2(0.0f, 0.9f);
        GroundRay ray(level->getTerrainBody(), level->getModuleBody());
        b2Vec2 from = start;
        constexpr float kStep = 1.0f / 30.0f;
        for (float t = kStep; t < 3.0f && !ray.hit; t += kStep) {
            const b2Vec2 to = start + t * v + (0.5f * t * t) * gravity;
            // Box2D asserts on a ray of no length, which a truck almost at rest could produce.
            if ((to - from).LengthSquared() > 1e-6f) world->RayCast(&ray, from, to);
            from = to;
        }
        const float target = ray.hit ? ray.slope() : 0.0f;
        // Turns in proportion to the error: 0.2 rad off asks for 1 rad/s, and from 0.8 rad on the
        // limit of 4 holds. With no landing found within 3 s the target is level.
        return std::clamp(5.0f * wrapAngle(target - angle), -4.0f, 4.0f);
    }
    // On the ground: only a chassis pitched far past the slope under it is
    // turned back before it goes over.
    GroundRay ray(level->getTerrainBody(), level->getModuleBody());
    const b2Vec2 centre = chassis->GetWorldCenter();
    world->RayCast(&ray, centre, centre - b2Vec2(0.0f, 4.0f));
    const float pitch = wrapAngle(angle - (ray.hit ? ray.slope() : 0.0f));
    constexpr float kOver = 0.6f; // about 34 degrees
    // Measured from 0.3 rather than kOver, so the correction starts firmly at about 1.2 rad/s; a
    // pitch of 0.8 gives -2 and 1.3 reaches the limit.
    if (pitch > kOver) return std::max(-4.0f, -4.0f * (pitch - 0.3f));
    if (pitch < -kOver) return std::min(4.0f, -4.0f * (pitch + 0.3f));
    return 0.0f;
}

Pedal ScriptedDriver::pedalFor(const PedalStep& step, mainSceneLayer* level)
{
    Truck* truck = level ? level->getTruck() : nullptr;
    if (step.holdSpeed <= 0.0f || !truck || !truck->body) return step.pedal;
    const float vx = truck->body->GetLinearVelocity().x;
    // For a holdSpeed of 10 it accelerates below 9.5, brakes above 12 and coasts between; the gap
    // stops it from swapping pedals every frame.
    if (vx < step.holdSpeed - 0.5f) return Pedal::ACCELERATE;
    return vx > step.holdSpeed + 2.0f ? Pedal::BRAKE : Pedal::NONE;
}

ScriptedDriver::Hands ScriptedDriver::decide(mainSceneLayer* level, const PedalStep& step) const
{
    Hands hands;
    hands.pedal = pedalFor(step, level);
    hands.held = step.spin == Spin::NOSE_UP ? 1 : step.spin == Spin::NOSE_DOWN ? -1 : 0;
    // Nose up is a negative tilt. With no spin this is minus zero, which equals 0.0, so applyInput
    // sends no sample.
    hands.tilt = -kSpinTilt * hands.held;
    if (step.spin == Spin::AUTO || step.spin == Spin::RATE) {
        const float rate = step.spin == Spin::AUTO ? autoSpinRate(level) : step.spinRate;
        // A button is either down or up, so rates within 0.3 rad/s leave both released; tilt
        // steering carries the rate itself.
        hands.held = rate > 0.3f ? 1 : rate < -0.3f ? -1 : 0;
        hands.tilt = 0.0;
        Truck* truck = level->getTruck();
        if (rate != 0.0f && truck && truck->body) {
            // The sample that sets the turn rate, by the game's own steering law.
            hands.tilt = mainSceneLayer::tiltForSpinRate(truck->body, rate);
            // Zero means "no sample" to applyInput, so a wanted rate that works out at exactly
            // zero tilt is sent as a tiny one of the matching sign.
            if (hands.tilt == 0.0) hands.tilt = rate > 0.0f ? -1e-6 : 1e-6;
        }
    }
    return hands;
}

void ScriptedDriver::applyInput(mainSceneLayer* level, const PedalStep& given, bool buttons)
{
    Hands hands = decide(level, given);
    if (_delay > 0) {
        _late.push_back(hands);
        // With a delay of 3, frames 0 to 2 only fill the queue and frame 3 acts on the decision of
        // frame 0; after that one goes in and one comes out per frame.
        if (int(_late.size()) > _delay) {
            hands = _late.front();
            _late.pop_front();
        } else {
            hands = Hands{given.pedal, 0, 0.0};
        }
    }
    if (buttons) {
        _buttons.set(hands.pedal, hands.held);
        return;
    }
    _pedals.press(hands.pedal);
    if (hands.tilt != 0.0) {
        tern::EventAcceleration event(tern::Acceleration(hands.tilt, 0.0, 0.0, 0.0));
        tern::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
}

ScriptedDriver::Outcome ScriptedDriver::run(mainSceneLayer* level, int maxFrames,
                                            const std::function<void(int frame)>& onFrame)
{
    Outcome out;
    auto* director = tern::Director::getInstance();
    GameManager* game = GameManager::getInstance();
    const bool buttons = game->steeringMode == 1;
    // Decisions left waiting from an earlier run must not steer this one.
    _late.clear();
    if (buttons) _buttons.attach(level->getHud());
    // The end of a run reaches finishRun at once (a pass) or 2 s later.
    int overFor = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        applyInput(level, _source ? _source(frame) : stepAt(frame), buttons);
        if (_drawing) {
            director->mainLoop(kFrame);
        } else {
            director->getScheduler()->update(kFrame);
            // mainLoop isn't called on this path, so the autorelease pool is emptied here to keep
            // long runs from piling up objects.
            tern::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        ++out.frames;
        if (onFrame) onFrame(frame);
        if (!level->isRunOver()) continue;
        const bool passed = game->result != 1;
        // A pass stops at once. A failed run goes on until its 123rd frame of being over, just
        // past 2 s, with input still being sent.
        if (passed || ++overFor > 2 * 60 + 2) {
            out.ended = true;
            break;
        }
    }
    _pedals.press(Pedal::NONE);
    // Must come before the HUD is detached: set() does nothing without one, and the touches would
    // stay down.
    _buttons.releaseAll();
    _buttons.attach(nullptr); // the HUD may go with its level before the driver does
    out.result = game->result;
    out.failReason = game->failReason;
    out.timeValue = level->getTimeValue();
    out.runCoins = game->runCoins;
    // Stars stay 0 for a failed run and for one cut short by maxFrames.
    if (out.ended && out.result != 1) out.stars = game->getStars(game->runTime, game->level);
    return out;
}

std::vector<PedalStep> levelOnePlan()
{
    // The pedals alone, no spin: braking before the first crest and lifting
    // off over the jumps keeps the truck on its wheels (one star; found by
    // the level tools' plan search).
    constexpr Pedal A = Pedal::ACCELERATE, N = Pedal::NONE, B = Pedal::BRAKE;
    // Each step lasts until the next one: the brake from 276 to 338 is 62 frames, about a second,
    // and the last accelerate holds to the end.
    return {{0, A}, {14, N}, {18, A}, {276, B}, {338, N}, {355, A}, {487, N}, {510, A}, {1152, B}, {1172, A}};
}
