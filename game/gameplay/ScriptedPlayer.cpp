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

// Where the path of a truck thrown from the sight's place at its speed first
// meets the road, stepped a thirtieth of a second at a time for up to 3 s;
// the cast stops where shown(point) says the screen did not show the path.
template <class Shown> RoadRay castThrow(mainSceneLayer* level, const ScriptedPlayer::Sight& seen, Shown shown)
{
    const float g = level->getWorld()->GetGravity().y;
    const b2Vec2 start(seen.x, seen.y - 0.9f);
    const b2Vec2 v(seen.vx, seen.vy);
    RoadRay ray(level->getTerrainBody(), level->getModuleBody());
    b2Vec2 from = start;
    constexpr float kStep = 1.0f / 30.0f;
    for (float t = kStep; t < 3.0f && !ray.hit; t += kStep) {
        const b2Vec2 to = start + t * v + b2Vec2(0.0f, 0.5f * t * t * g);
        if (!shown(to)) break;
        if ((to - from).LengthSquared() > 1e-6f) level->getWorld()->RayCast(&ray, from, to);
        from = to;
    }
    return ray;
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
        p.anticipates = true;
    } else if (name == "best") {
        // As quick as people are (0.15 s and a frame or two), and practised:
        // it reads every throw before it comes and keeps its speed up
        // wherever the landing allows.
        p.delayFrames = 9;
        p.jitterFrames = 2;
        p.lookAhead = 2.2f;
        p.dropSpeed = uniform(rng, 8.0f, 10.0f);
        p.brakeBand = 1.0f;
        p.jumpMargin = 0.1f;
        p.jumpError = 0.03f;
        p.airSkill = 1.0f;
        p.airError = 0.04f;
        p.groundSkill = 1.0f;
        p.anticipates = true;
        p.judgesThrows = true;
        p.hardLanding = uniform(rng, 13.5f, 15.0f);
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
    _turned.clear();
    _airTarget = 0.0f;
    _gravity = level && level->getWorld() ? level->getWorld()->GetGravity().y : -10.0f;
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

const ScriptedPlayer::Road::Sample& ScriptedPlayer::Road::at(float x) const
{
    static const Sample none;
    const float i = std::floor((x - from) / step + 0.5f);
    return i < 0.0f || i >= float(samples.size()) ? none : samples[size_t(i)];
}

ScriptedPlayer::Road ScriptedPlayer::readRoad(mainSceneLayer* level, const Sight& sight, float from)
{
    constexpr float kNearBottom = 1.5f; // road this near the screen's foot runs on below it
    Road road;
    road.from = from;
    road.bottom = sight.bottom;
    const Road::Sample* last = nullptr;
    for (float x = from; x <= sight.right; x += road.step) {
        Road::Sample s;
        const Surface seen = surfaceAt(level, sight, x, sight.top, sight.bottom);
        if (seen.found) {
            s = {Road::SEEN, seen.y, seen.slope};
        } else if (last && last->kind != Road::NONE && last->y < sight.bottom + kNearBottom) {
            s = {Road::ASSUMED, last->y + road.step * std::tan(std::min(last->slope, 0.0f)), last->slope};
        }
        road.samples.push_back(s);
        last = &road.samples.back();
    }
    return road;
}

ScriptedPlayer::Throw ScriptedPlayer::pictureThrow(const Road& road, const Edge& edge, float speed, float gravity,
                                                   float hardLanding)
{
    constexpr float kFace = 0.6f;     // a rise between two samples that the wheels cannot take
    constexpr float kWheel = 1.3f;    // from the chassis' centre to an axle
    constexpr float kRunUp = 4.0f;    // it pictures the truck from this far before the lip
    constexpr float kRolledOn = 6.0f; // still on the road this far past the lip: no throw
    constexpr float dt = 1.0f / 60.0f;
    Throw out;
    // The truck rides the road at the speed until the road falls away under
    // its path, then flies.
    float x = std::max(road.from, edge.lipX - kRunUp);
    while (x < edge.lipX && road.at(x).kind != Road::SEEN)
        x += road.step;
    if (road.at(x).kind == Road::NONE) return out;
    float y = road.at(x).y, vx = 0.0f, vy = 0.0f;
    bool onRoad = true;
    float lastY = y;
    const Road::Sample* before = nullptr;
    for (float t = 0.0f; t < 4.0f; t += dt) {
        if (onRoad) {
            const Road::Sample& here = road.at(x);
            vx = speed * std::cos(here.slope);
            vy = speed * std::sin(here.slope);
            const float nx = x + vx * dt, ny = y + vy * dt + 0.5f * gravity * dt * dt;
            const Road::Sample& next = road.at(nx);
            if (nx >= road.end() || (x > edge.lipX + kRolledOn && next.kind != Road::NONE)) {
                out.seen = out.trusted = true; // it rolls on over the edge
                out.landX = nx;
                out.landY = next.y;
                return out;
            }
            if (next.kind != Road::NONE && next.y >= ny - 0.02f) {
                if (next.y - y > kFace) return out; // into a face on the road
                x = nx;
                y = next.y;
                continue;
            }
            onRoad = false; // the road falls away: it flies from here
            lastY = y;
            before = nullptr;
        }
        vy += gravity * dt;
        x += vx * dt;
        y += vy * dt;
        if (x >= road.end()) {
            // The path runs on past the screen's edge: a long jump it goes
            // for over road it sees, not over a gap whose far side it cannot.
            out.seen = true;
            out.trusted = road.at(road.end() - road.step).kind != Road::NONE || y > edge.lipY + 0.5f;
            out.landX = x;
            out.landY = y;
            return out;
        }
        const Road::Sample& under = road.at(x);
        if (under.kind == Road::NONE) {
            if (y < road.bottom - 1.0f) return out; // falls out of sight with no road under it
            before = nullptr;
            lastY = y;
            continue;
        }
        if (y > under.y) {
            before = &under;
            lastY = y;
            continue;
        }
        out.seen = true;
        out.landX = x;
        out.landY = under.y;
        out.landSlope = under.slope;
        // Into a face: the road it sees rose past the path between two samples.
        if (before && before->kind == Road::SEEN && under.y - before->y > kFace && lastY > before->y) return out;
        if (!before && lastY < under.y - kFace) return out;
        const float nx = -std::sin(under.slope), ny = std::cos(under.slope);
        out.intoRoad = std::fabs(vx * nx + vy * ny);
        if (out.intoRoad < 2.0f && x < edge.lipX + kRolledOn && under.slope < 0.9f) {
            // A hop on the way to the lip: it rides on.
            onRoad = true;
            y = under.y;
            continue;
        }
        if (under.slope > 0.9f || out.intoRoad > hardLanding) return out;
        // Room for both wheels: the road goes on under the rear one and the front one.
        for (float dx : {-kWheel, kWheel}) {
            if (x + dx >= road.end()) continue;
            const Road::Sample& wheel = road.at(x + dx);
            if (wheel.kind == Road::NONE || std::fabs(wheel.y - (under.y + dx * std::tan(under.slope))) > 0.8f)
                return out;
        }
        out.trusted = true;
        return out;
    }
    return out;
}

float ScriptedPlayer::throwSpeed(mainSceneLayer* level, const Sight& seen, const Edge& edge)
{
    constexpr float kTop = 17.5f; // about the truck's top speed
    const Road road = readRoad(level, seen, std::max(seen.x, edge.lipX - 5.0f));
    for (float speed = kTop; speed >= 3.0f; speed -= 0.5f) {
        const float judged = speed * (1.0f + _profile.jumpError * noiseAt(edge.lipX, 1));
        if (pictureThrow(road, edge, judged, _gravity, _profile.hardLanding).trusted)
            return speed >= kTop ? kInfinite : speed;
    }
    return -1.0f; // no throw it can see lands well
}

ScriptedPlayer::Sight ScriptedPlayer::reckonNow(size_t at) const
{
    Sight s = _seen[at];
    const size_t now = _seen.size() - 1;
    if (s.inAir) {
        const float dt = float(now - at) / 60.0f;
        s.x += s.vx * dt;
        s.y += s.vy * dt + 0.5f * _gravity * dt * dt;
        s.vy += _gravity * dt;
    }
    for (size_t k = at; k < now && k < _turned.size(); ++k) {
        if (!std::isnan(_turned[k])) s.spin = _turned[k];
        s.angle += s.spin / 60.0f;
    }
    s.angle = wrapAngle(s.angle);
    return s;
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
    if (_profile.judgesThrows) {
        // Close to the lip it is committed: it keeps the speed it chose.
        if (e.lipX - seen.x < 0.3f * v) return _target;
        const float speed = throwSpeed(level, seen, e);
        if (speed > 0.0f) return speed;
    }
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

float ScriptedPlayer::airRate(mainSceneLayer* level, const Sight& seen, size_t at)
{
    if (_profile.airSkill <= 0.0f) return 0.0f;
    if (_profile.anticipates) {
        // The path as it saw it (the truck may have come down on it since).
        const Sight now = reckonNow(at);
        // Up to what the screen showed below and ahead.
        const RoadRay ray =
            castThrow(level, seen, [&](const b2Vec2& to) { return !(to.y < seen.bottom || to.x > seen.right); });
        // It lines the truck up with the road the wheels will meet: the chord
        // from just before the landing spot to a wheelbase past it (a landing
        // in a dip meets the far side at once). Without a landing in sight it
        // holds the slope it last aimed at.
        if (ray.hit) {
            float slope = ray.slope();
            const Surface a = surfaceAt(level, seen, ray.point.x - 0.7f, ray.point.y + 2.0f, ray.point.y - 2.0f);
            const Surface b = surfaceAt(level, seen, ray.point.x + 1.8f, ray.point.y + 3.0f, ray.point.y - 3.0f);
            if (a.found && b.found) slope = std::atan2(b.y - a.y, 2.5f);
            _airTarget = slope + _profile.airError * noiseAt(ray.point.x, 2);
        }
        return std::clamp(5.0f * wrapAngle(_airTarget - now.angle), -4.0f, 4.0f);
    }
    // Its guess of the pitch now: what it saw, turned on by the spin it saw.
    const float pitch = seen.angle + seen.spin * (float(_profile.delayFrames) / 60.0f) * _profile.airSkill;
    // The path may leave the screen before it meets the road.
    const RoadRay ray = castThrow(level, seen, [&](const b2Vec2& to) { return inside(seen, to); });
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
    std::snprintf(line, sizeof line, " aim %.1f air %.0f deg edge %.1f,%.1f %s land %s%.1f,%.1f end %.1f",
                  std::isfinite(_target) ? _target : -1.0f, _airTarget * 57.3f, _edge.lipX, _edge.lipY,
                  _edge.crest ? "crest" : "gap", _edge.landingSeen ? "" : "?", _edge.landX, _edge.landY,
                  _edge.landEndSeen ? _edge.landEndX : -1.0f);
    return line;
}

PedalStep ScriptedPlayer::step(int frame, mainSceneLayer* level)
{
    _seen.push_back(look(level));
    _turned.push_back(std::numeric_limits<float>::quiet_NaN());
    const bool spins = _profile.airSkill > 0.0f || _profile.groundSkill > 0.0f;
    PedalStep out{frame, Pedal::ACCELERATE, spins ? Spin::RATE : Spin::NONE};
    if (frame % 15 == 0) _jitter = _profile.jitterFrames > 0 ? int(_rng() % unsigned(_profile.jitterFrames + 1)) : 0;
    const int at = int(_seen.size()) - 1 - _profile.delayFrames - _jitter;
    if (at < 0) return out;
    const Sight& seen = _seen[size_t(at)];
    if (seen.crashed) return out;
    if (frame % kReadEvery == 0 && !seen.inAir) _target = targetSpeed(level, seen);
    // A practised player reads the truck's speed along the road; others its pace across the screen.
    float speed = seen.vx;
    if (_profile.judgesThrows) {
        // Along the road, and carried on to now by how fast it was changing.
        constexpr int kSpan = 6;
        speed = std::hypot(seen.vx, seen.vy);
        if (at >= kSpan) {
            const Sight& earlier = _seen[size_t(at - kSpan)];
            const float change = (speed - std::hypot(earlier.vx, earlier.vy)) / float(kSpan);
            speed += change * float(int(_seen.size()) - 1 - at);
        }
    }
    // In the air the brake would only stop the wheels: it lifts off at most.
    if (speed > _target + _profile.brakeBand && !seen.inAir)
        out.pedal = Pedal::BRAKE;
    else if (speed > _target - 0.3f)
        out.pedal = Pedal::NONE;
    if (!seen.inAir) _airTarget = seen.angle;
    if (spins) out.spinRate = seen.inAir ? airRate(level, seen, size_t(at)) : groundRate(level, seen);
    _turned.back() = out.spinRate != 0.0f ? out.spinRate : std::numeric_limits<float>::quiet_NaN();
    return out;
}
