// ScriptedPlayer: plays a level as a person does, for the level tools and
// tests that ask how a level plays. It sees only what the level's camera
// shows (the road inside the visible rectangle, and the truck's place,
// speed, pitch and whether it is in the air), and acts on what the screen
// showed a reaction delay ago, give or take a few frames of jitter. Its
// skill says how early and how firmly it brakes before an edge it sees, which
// speed it aims at for a gap it can see across, and how well it turns the
// truck in the air towards the landing it can see.
//
//     std::mt19937 rng(7);
//     ScriptedPlayer player(PlayerProfile::drawn(rng), 7);
//     ScriptedDriver driver({});
//     driver.setStepSource([&](int frame) { return player.step(frame, level); });
//     player.begin(level);
//     driver.run(level, 60 * 200);
//
// Its hands are the scripted driver's (touches, accelerometer samples or HUD
// buttons): the level cannot tell it from a person.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "gameplay/ScriptedDriver.h"

class mainSceneLayer;
class b2Body;
class b2World;

struct PlayerProfile {
    std::string name = "player";
    int delayFrames = 12;     // reaction delay (frames of 1/60 s)
    int jitterFrames = 2;     // up to this many frames more, drawn anew every quarter second
    bool brakes = true;       // false: holds the accelerator whatever it sees
    float lookAhead = 1.5f;   // seconds of travel before an edge it starts to act on it
    float dropSpeed = 8.0f;   // speed it wants at the lip of a drop (m/s)
    float brakeBand = 1.5f;   // it brakes this much over its target speed, lifts off below (m/s)
    float jumpMargin = 0.15f; // share over the least speed that clears a gap it sees across
    float jumpError = 0.05f;  // spread of its estimate of that speed (share)
    float airSkill = 1.0f;    // 0 leaves the truck alone in the air; 1 lines it up with the landing at once
    float airError = 0.1f;    // spread of the landing slope it aims for (rad)
    float groundSkill = 1.0f; // 0 never catches a truck rearing up; 1 catches it early
    // A practised player: in the air it reckons where the truck is now from
    // what it saw a delay ago and what its own hands did since, and turns it
    // to the landing from there.
    bool anticipates = false;
    // A practised player: before an edge it pictures the truck thrown off the
    // lip at this speed and at that, and aims at the fastest whose landing
    // it can see and trust (on the road, no wall, not too hard, the wheels on).
    bool judgesThrows = false;
    float hardLanding = 13.0f; // the speed into the road (m/s) it trusts the springs with

    // The named players: "throttle" (full throttle, nothing else),
    // "reckless" (never brakes, turns the truck in the air), "best" (short
    // delay, high skill); an unknown name is a drawn player.
    static PlayerProfile archetype(const std::string& name, std::mt19937& rng);
    // A player of the population: delay 0.15-0.3 s, skill drawn.
    static PlayerProfile drawn(std::mt19937& rng);
    static const std::vector<std::string>& archetypeNames();
};

class ScriptedPlayer {
public:
    ScriptedPlayer(PlayerProfile profile, unsigned seed);

    // Called once the level's scene runs, before the first step.
    void begin(mainSceneLayer* level);
    // The input of a frame, decided on what the screen showed a reaction ago.
    PedalStep step(int frame, mainSceneLayer* level);

    const PlayerProfile& profile() const { return _profile; }
    // The profile in one line, and what the player is doing now (for traces).
    std::string profileText() const;
    std::string describe() const;

    // What the screen shows in a frame, in metres.
    struct Sight {
        float x = 0.0f, y = 0.0f; // the chassis' centre
        float vx = 0.0f, vy = 0.0f;
        float angle = 0.0f, spin = 0.0f;
        bool inAir = false;
        bool crashed = false;
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f; // the visible rectangle
    };
    // An edge of the road seen ahead: the lip, and where the road goes on.
    struct Edge {
        float lipX = 0.0f, lipY = 0.0f, lipSlope = 0.0f;
        bool landingSeen = false;
        float landX = 0.0f, landY = 0.0f;
        bool landEndSeen = false; // the landing piece ends in view (another edge)
        float landEndX = 0.0f, landEndY = 0.0f;
        bool crest = false; // a steep way down rather than a gap
    };
    // What the camera shows now; and the first edge on the road ahead within
    // a sight's rectangle (false when the road runs on to its border).
    static Sight look(mainSceneLayer* level);
    static bool edgeAhead(mainSceneLayer* level, const Sight& sight, Edge* edge);
    // The least launch speed from the lip that carries the truck to (dx, dy)
    // at the lip's slope; infinite when no speed does.
    static float launchSpeed(float dx, float dy, float slope, float gravity);

    // How a truck thrown off a lip at a speed comes down, as a player
    // pictures it on the screen it sees.
    struct Throw {
        bool seen = false;    // the landing is on screen (or the path leaves it ahead)
        bool trusted = false; // on road, not a wall, not too hard, with room for both wheels
        float landX = 0.0f, landY = 0.0f, landSlope = 0.0f;
        float intoRoad = 0.0f; // the speed along the road's normal at the landing (m/s)
    };
    // The road ahead as the screen shows it, sampled across: where it is in
    // view, and where it leaves the bottom of the screen a player takes it
    // to go on as it went.
    struct Road {
        enum Kind : unsigned char { NONE, SEEN, ASSUMED };
        struct Sample {
            Kind kind = NONE;
            float y = 0.0f, slope = 0.0f;
        };
        float from = 0.0f, step = 0.25f, bottom = 0.0f;
        std::vector<Sample> samples;
        float end() const { return from + step * float(samples.size()); }
        const Sample& at(float x) const;
    };
    static Road readRoad(mainSceneLayer* level, const Sight& sight, float from);
    static Throw pictureThrow(const Road& road, const Edge& edge, float speed, float gravity, float hardLanding);

private:
    float targetSpeed(mainSceneLayer* level, const Sight& seen);
    float throwSpeed(mainSceneLayer* level, const Sight& seen, const Edge& edge);
    // What a practised player reckons the truck is doing now, from a sight
    // delay frames old and its own turns since.
    Sight reckonNow(size_t at) const;
    float airRate(mainSceneLayer* level, const Sight& seen, size_t at);
    float groundRate(mainSceneLayer* level, const Sight& seen) const;
    float noiseAt(float x, int salt) const;

    PlayerProfile _profile;
    unsigned _seed;
    std::mt19937 _rng;
    std::vector<Sight> _seen;   // one a frame since begin
    std::vector<float> _turned; // the turn rate asked in each frame (NaN: none)
    float _airTarget = 0.0f;    // the landing slope it last aimed at
    float _gravity = -10.0f;    // m/s^2, as the flights it has watched show it
    int _jitter = 0;
    float _target = 0.0f; // the speed it aims at, read from the road every few frames
    Edge _edge;           // the edge it last read (for traces)
};
