#include "gameplay/ScriptedPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numbers>

#include <box2d/box2d.h>

#include "gameplay/Box2DSprite.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneLayer.h"
#include "tern/base/Director.h"

namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();
constexpr float kScanStep = 0.5f;  // metres between the road samples a player reads
constexpr float kWheelBase = 1.5f; // a landing counts once the truck is this far onto the road
constexpr int kReadEvery = 4;      // frames between readings of the road ahead
constexpr float kHighDrop = 4.0f;  // metres down to a landing that make a player wary

float wrapAngle(float a)
{
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    a = std::fmod(a, kTwoPi);
    if (a > std::numbers::pi_v<float>) a -= kTwoPi;
    if (a < -std::numbers::pi_v<float>) a += kTwoPi;
    return a;
}

bool touchesGround(b2Body* body)
{
    if (!body) return false;
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching() && !e->contact->GetFixtureA()->IsSensor() &&
            !e->contact->GetFixtureB()->IsSensor())
            return true;
    return false;
}

// The first edge of the road (terrain or modules) a segment crosses.
class RoadRay : public b2RayCastCallback {
public:
    RoadRay(b2Body* terrain, b2Body* modules) : _terrain(terrain), _modules(modules) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float fraction) override
    {
        b2Body* body = fixture->GetBody();
        if (fixture->IsSensor() || (body != _terrain && body != _modules)) return -1.0f;
        hit = true;
        point = p;
        normal = n;
        return fraction;
    }
    // The slope of the hit edge, radians, counter-clockwise positive.
    float slope() const
    {
        const b2Vec2 up = normal.y < 0.0f ? -normal : normal;
        return up.y < 0.2f ? 0.0f : std::atan2(-up.x, up.y);
    }
    bool hit = false;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 1.0f};

private:
    b2Body* _terrain;
    b2Body* _modules;
};

struct Surface {
    bool found = false;
    float y = 0.0f;
    float slope = 0.0f;
};

// The road under x between heights from and to, as far as the sight's
// rectangle shows it.
Surface surfaceAt(mainSceneLayer* level, const ScriptedPlayer::Sight& sight, float x, float from, float to)
{
    Surface out;
    if (x < sight.left || x > sight.right) return out;
    from = std::min(from, sight.top);
    to = std::max(to, sight.bottom);
    if (from <= to) return out;
    RoadRay ray(level->getTerrainBody(), level->getModuleBody());
    level->getWorld()->RayCast(&ray, b2Vec2(x, from), b2Vec2(x, to));
    if (ray.hit) {
        out.found = true;
        out.y = ray.point.y;
        out.slope = ray.slope();
    }
    return out;
}

bool inside(const ScriptedPlayer::Sight& s, const b2Vec2& p)
{
    return p.x >= s.left && p.x <= s.right && p.y >= s.bottom && p.y <= s.top;
}

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

} // namespace

const std::vector<std::string>& PlayerProfile::archetypeNames()
{
    static const std::vector<std::string> names = {"throttle", "reckless", "best"};
    return names;
}

PlayerProfile PlayerProfile::archetype(const std::string& name, std::mt19937& rng)
{
    PlayerProfile p;
    p.name = name;
    if (name == "throttle") {
        p.brakes = false;
        p.airSkill = 0.0f;
        p.groundSkill = 0.0f;
        p.delayFrames = 0;
        p.jitterFrames = 0;
    } else if (name == "reckless") {
        // Strong but thoughtless: the accelerator held down, the truck
        // turned well in the air.
        p.brakes = false;
        p.delayFrames = 9 + int(rng() % 4);
        p.jitterFrames = 1;
        p.airSkill = 1.0f;
        p.airError = 0.05f;
        p.groundSkill = 1.0f;
    } else if (name == "best") {
        p.delayFrames = 9;
        p.jitterFrames = 1;
        p.lookAhead = 2.2f;
        p.dropSpeed = uniform(rng, 8.0f, 10.0f);
        p.brakeBand = 1.5f;
        p.jumpMargin = 0.1f;
        p.jumpError = 0.03f;
        p.airSkill = 1.0f;
        p.airError = 0.04f;
        p.groundSkill = 1.0f;
    } else {
        p = drawn(rng);
    }
    return p;
}

PlayerProfile PlayerProfile::drawn(std::mt19937& rng)
{
    PlayerProfile p;
    const float skill = uniform(rng, 0.0f, 1.0f);
    p.name = "drawn";
    p.delayFrames = 9 + int(rng() % 10); // 0.15-0.3 s
    p.jitterFrames = int(rng() % 5);
    p.lookAhead = 0.7f + 1.5f * skill * uniform(rng, 0.7f, 1.0f);
    p.dropSpeed = uniform(rng, 5.0f, 10.0f);
    p.brakeBand = 3.5f - 2.0f * skill;
    p.jumpMargin = uniform(rng, 0.05f, 0.35f);
    p.jumpError = 0.15f - 0.12f * skill;
    p.airSkill = std::clamp(0.3f + 0.7f * skill + uniform(rng, -0.2f, 0.2f), 0.0f, 1.0f);
    p.airError = 0.3f - 0.25f * skill;
    p.groundSkill = skill;
    return p;
}

ScriptedPlayer::ScriptedPlayer(PlayerProfile profile, unsigned seed)
    : _profile(std::move(profile)), _seed(seed), _rng(seed)
{}

void ScriptedPlayer::begin(mainSceneLayer* level)
{
    _seen.clear();
    _jitter = 0;
    _target = kInfinite;
}

ScriptedPlayer::Sight ScriptedPlayer::look(mainSceneLayer* level)
{
    Sight s;
    Truck* truck = level ? level->getTruck() : nullptr;
    if (!truck || !truck->body) return s;
    b2Body* chassis = truck->body;
    s.x = chassis->GetWorldCenter().x;
    s.y = chassis->GetWorldCenter().y;
    s.vx = chassis->GetLinearVelocity().x;
    s.vy = chassis->GetLinearVelocity().y;
    s.angle = wrapAngle(chassis->GetAngle());
    s.spin = chassis->GetAngularVelocity();
    s.inAir = !touchesGround(truck->rearWheelBody) && !touchesGround(truck->frontWheelBody);
    s.crashed = truck->isCrashed();
    // The window's corners in the level layer's space.
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    const tern::Vec2 a = level->convertToNodeSpace(tern::Vec2(0.0f, 0.0f));
    const tern::Vec2 b = level->convertToNodeSpace(tern::Vec2(win.width, win.height));
    constexpr float k = Box2DSprite::kPixelsPerMetre;
    s.left = std::min(a.x, b.x) / k;
    s.right = std::max(a.x, b.x) / k;
    s.bottom = std::min(a.y, b.y) / k;
    s.top = std::max(a.y, b.y) / k;
    return s;
}

float ScriptedPlayer::launchSpeed(float dx, float dy, float slope, float gravity)
{
    if (dx <= 0.0f) return 0.0f;
    const float c = std::cos(slope);
    const float rise = dx * std::tan(slope) - dy;
    if (rise <= 0.0f || c <= 0.0f) return kInfinite;
    return std::sqrt(gravity * dx * dx / (2.0f * c * c * rise));
}

bool ScriptedPlayer::edgeAhead(mainSceneLayer* level, const Sight& sight, Edge* edge)
{
    const float end = level->getLevelEnd() / Box2DSprite::kPixelsPerMetre;
    const Surface under = surfaceAt(level, sight, sight.x, sight.y + 0.5f, sight.y - 3.0f);
    float y = under.found ? under.y : sight.y - 0.9f;
    float slope = under.found ? under.slope : 0.0f;
    const float right = std::min(sight.right, end);
    // Follows the road from the truck on while it goes on within a step.
    auto follow = [&](float from, float* x, float* lastY, float* lastSlope, bool crests) {
        for (*x = from; *x <= right; *x += kScanStep) {
            const Surface s = surfaceAt(level, sight, *x, *lastY + 1.5f, *lastY - 1.0f);
            if (!s.found) return 1;
            if (crests && s.slope < -0.6f && *lastSlope > -0.3f) return 2;
            *lastY = s.y;
            *lastSlope = s.slope;
        }
        return 0;
    };
    float x = 0.0f;
    const int found = follow(sight.x + kScanStep, &x, &y, &slope, true);
    if (found == 0) return false;
    *edge = Edge{};
    edge->lipX = x - kScanStep;
    edge->lipY = y;
    edge->lipSlope = slope;
    if (found == 2) {
        edge->crest = true;
        return true;
    }
    // Where the road goes on past the gap, as far as the screen shows: a far
    // side within jumping reach of the lip, else the road below it (a drop).
    for (int pass = 0; pass < 2 && !edge->landingSeen; ++pass) {
        for (float lx = x; lx <= right; lx += kScanStep) {
            const Surface s = pass == 0 ? surfaceAt(level, sight, lx, y + 6.0f, y - 3.0f)
                                        : surfaceAt(level, sight, lx, y, sight.bottom - 1.0f);
            if (!s.found) continue;
            edge->landingSeen = true;
            edge->landX = lx;
            edge->landY = s.y;
            float ey = s.y, es = s.slope, ex = 0.0f;
            if (follow(lx + kScanStep, &ex, &ey, &es, false) == 1) {
                edge->landEndSeen = true;
                edge->landEndX = ex - kScanStep;
                edge->landEndY = ey;
            }
            break;
        }
    }
    return true;
}

float ScriptedPlayer::noiseAt(float x, int salt) const
{
    const std::uint64_t h =
        mix(std::uint64_t(_seed) * 1000003ull + std::uint64_t(std::lround(x * 2.0f)) * 31ull + std::uint64_t(salt));
    return float(double(h >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

float ScriptedPlayer::targetSpeed(mainSceneLayer* level, const Sight& seen)
{
    if (!_profile.brakes) return kInfinite;
    Edge& e = _edge;
    e = Edge{};
    if (!edgeAhead(level, seen, &e)) return kInfinite;
    const float v = std::max(seen.vx, 3.0f);
    const float lookAhead = _profile.lookAhead * (1.0f + 0.15f * noiseAt(e.lipX, 3));
    if (e.lipX - seen.x > lookAhead * v + 2.0f) return kInfinite; // not yet
    if (e.crest) return _profile.dropSpeed * 1.2f;
    if (!e.landingSeen) return kInfinite; // nothing to aim at: it goes for it
    const float g = -level->getWorld()->GetGravity().y;
    const float dy = e.landY - e.lipY;
    const float least = launchSpeed(e.landX - e.lipX + kWheelBase, dy, e.lipSlope, g);
    if (!std::isfinite(least)) return kInfinite;
    // Fast enough to clear the gap; on a landing it sees the end of, slow
    // enough to come down on it; over a high drop, no faster than it dares.
    const float lo = least * (1.0f + _profile.jumpMargin) * (1.0f + _profile.jumpError * noiseAt(e.lipX, 1));
    float hi = kInfinite;
    if (e.landEndSeen) {
        const float most = launchSpeed(e.landEndX - e.lipX - kWheelBase, e.landEndY - e.lipY, e.lipSlope, g);
        if (most > least) hi = 0.9f * most;
    }
    if (dy < -kHighDrop) hi = std::min(hi, _profile.dropSpeed);
    return std::max({lo, hi, 2.0f});
}

float ScriptedPlayer::airRate(mainSceneLayer* level, const Sight& seen)
{
    if (_profile.airSkill <= 0.0f) return 0.0f;
    // Its guess of the pitch now: what it saw, turned on by the spin it saw.
    const float pitch = seen.angle + seen.spin * (float(_profile.delayFrames) / 60.0f) * _profile.airSkill;
    const float g = level->getWorld()->GetGravity().y;
    const b2Vec2 start(seen.x, seen.y - 0.9f);
    const b2Vec2 v(seen.vx, seen.vy);
    RoadRay ray(level->getTerrainBody(), level->getModuleBody());
    b2Vec2 from = start;
    constexpr float kStep = 1.0f / 30.0f;
    for (float t = kStep; t < 3.0f && !ray.hit; t += kStep) {
        const b2Vec2 to = start + t * v + b2Vec2(0.0f, 0.5f * t * t * g);
        if (!inside(seen, to)) break; // the path leaves the screen before it meets the road
        if ((to - from).LengthSquared() > 1e-6f) level->getWorld()->RayCast(&ray, from, to);
        from = to;
    }
    const float target = ray.hit ? ray.slope() + _profile.airError * noiseAt(ray.point.x, 2) : 0.0f;
    const float gain = 2.0f + 3.0f * _profile.airSkill;
    return std::clamp(gain * wrapAngle(target - pitch), -4.0f, 4.0f);
}

float ScriptedPlayer::groundRate(mainSceneLayer* level, const Sight& seen) const
{
    if (_profile.groundSkill <= 0.0f) return 0.0f;
    const Surface under = surfaceAt(level, seen, seen.x, seen.y, seen.y - 4.0f);
    const float pitch = wrapAngle(seen.angle - (under.found ? under.slope : 0.0f));
    const float over = 0.95f - 0.4f * _profile.groundSkill;
    if (pitch > over) return std::max(-4.0f, -4.0f * (pitch - 0.3f));
    if (pitch < -over) return std::min(4.0f, -4.0f * (pitch + 0.3f));
    return 0.0f;
}

std::string ScriptedPlayer::profileText() const
{
    const PlayerProfile& p = _profile;
    char line[320];
    std::snprintf(line, sizeof line,
                  "%s: delay %d+%d frames, %s, look %.2f s, drop %.1f m/s, band %.1f, jump +%.2f (+-%.2f), "
                  "air %.2f (+-%.2f rad), ground %.2f",
                  p.name.c_str(), p.delayFrames, p.jitterFrames, p.brakes ? "brakes" : "never brakes", p.lookAhead,
                  p.dropSpeed, p.brakeBand, p.jumpMargin, p.jumpError, p.airSkill, p.airError, p.groundSkill);
    return line;
}

std::string ScriptedPlayer::describe() const
{
    char line[160];
    std::snprintf(line, sizeof line, " aim %.1f edge %.1f,%.1f %s land %s%.1f,%.1f end %.1f",
                  std::isfinite(_target) ? _target : -1.0f, _edge.lipX, _edge.lipY, _edge.crest ? "crest" : "gap",
                  _edge.landingSeen ? "" : "?", _edge.landX, _edge.landY, _edge.landEndSeen ? _edge.landEndX : -1.0f);
    return line;
}

PedalStep ScriptedPlayer::step(int frame, mainSceneLayer* level)
{
    _seen.push_back(look(level));
    const bool spins = _profile.airSkill > 0.0f || _profile.groundSkill > 0.0f;
    PedalStep out{frame, Pedal::ACCELERATE, spins ? Spin::RATE : Spin::NONE};
    if (frame % 15 == 0) _jitter = _profile.jitterFrames > 0 ? int(_rng() % unsigned(_profile.jitterFrames + 1)) : 0;
    const int at = int(_seen.size()) - 1 - _profile.delayFrames - _jitter;
    if (at < 0) return out;
    const Sight& seen = _seen[size_t(at)];
    if (seen.crashed) return out;
    if (frame % kReadEvery == 0 && !seen.inAir) _target = targetSpeed(level, seen);
    // In the air the brake would only stop the wheels: it lifts off at most.
    if (seen.vx > _target + _profile.brakeBand && !seen.inAir)
        out.pedal = Pedal::BRAKE;
    else if (seen.vx > _target - 0.3f)
        out.pedal = Pedal::NONE;
    if (spins) out.spinRate = seen.inAir ? airRate(level, seen) : groundRate(level, seen);
    return out;
}
