#include "HazardView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "Population.h"
#include "gameplay/Box2DSprite.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/mainSceneLayer.h"

namespace levelrun {

namespace {

constexpr int kReferencePlayers = 10; // best players tried for a run that finishes
constexpr int kAfterLip = 180;        // frames after the lip a failure still counts as the edge's
constexpr float kBeforeLip = 3.0f;    // metres before the lip a failure starts to count
constexpr float kOneHazard = 5.0f;    // metres within which edges count as one
constexpr int kHardHit = 25;          // damage (of the 100 that wreck the truck) that counts as not getting past

// Every edge on screen in a frame, by the player's own reading of the road.
std::vector<ScriptedPlayer::Edge> edgesOnScreen(mainSceneLayer* level, ScriptedPlayer::Sight sight)
{
    std::vector<ScriptedPlayer::Edge> edges;
    ScriptedPlayer::Edge e;
    while (edges.size() < 16 && ScriptedPlayer::edgeAhead(level, sight, &e)) {
        edges.push_back(e);
        const float next = e.landingSeen ? e.landX : e.lipX + 2.0f;
        if (next <= sight.x) break;
        sight.x = next;
        sight.y = (e.landingSeen ? e.landY : e.lipY) + 0.9f;
    }
    return edges;
}

PopulationSpec bestPlayers()
{
    PopulationSpec spec;
    spec.archetype = "best";
    return spec;
}

// The best player's run: each edge's first frame on screen and the frame the truck reaches it.
LevelRun referenceRun(LevelRunner& runner, int level, int player, std::vector<HazardTime>* edges,
                      std::vector<int>* damage, std::vector<bool>* inAir)
{
    damage->clear();
    inAir->clear();
    std::map<int, int> seenAt; // lip (decimetres) -> first frame on screen
    std::map<int, int> reachedAt;
    const Watch watch = [&](int frame, mainSceneLayer* layer) {
        damage->push_back(layer->getDamage());
        const ScriptedPlayer::Sight sight = ScriptedPlayer::look(layer);
        inAir->push_back(sight.inAir);
        if (!sight.inAir) {
            for (const ScriptedPlayer::Edge& e : edgesOnScreen(layer, sight)) {
                // One edge read from frame to frame a little apart is one edge.
                const int lip = int(std::lround(e.lipX * 10.0f));
                const auto near = seenAt.lower_bound(lip - 20);
                if (e.lipX > sight.x + 3.0f && (near == seenAt.end() || near->first > lip + 20))
                    seenAt.emplace(lip, frame);
            }
        }
        // An edge the truck flies over is part of a jump, not a hazard of its own (-1).
        for (const auto& [lip, at] : seenAt)
            if (sight.x >= lip / 10.0f) reachedAt.emplace(lip, sight.inAir ? -1 : frame);
    };
    runner.randomSeed = drawOf(player);
    const LevelRun run = runner.runPlayer(level, *makePlayer(bestPlayers(), player), 10000, watch);
    edges->clear();
    for (const auto& [lip, at] : seenAt) {
        if (!reachedAt.count(lip) || reachedAt[lip] < 0) continue;
        // Edges a few metres apart (steps where modules meet) are one hazard: the first.
        if (!edges->empty() && lip / 10.0f - edges->back().lipX < kOneHazard) continue;
        HazardTime h;
        h.lipX = lip / 10.0f;
        h.seen = at;
        h.reached = reachedAt[lip];
        edges->push_back(h);
    }
    return run;
}

// Whether the player gets past the edge when it ignores it from frame from
// (the edge on screen, and the edge before it behind the truck) until frame
// until: no failure there, and no more damage by the end of the edge's span
// than the reference run had.
bool getsPast(LevelRunner& runner, int level, int player, const HazardTime& h, float nextLip, int from, int until,
              const std::vector<int>& damage)
{
    runner.randomSeed = drawOf(player);
    const LevelRunner::Alter ignore = [&](int frame, PedalStep& step) {
        if (frame < from || frame >= until) return;
        step.pedal = Pedal::ACCELERATE;
        step.spin = Spin::NONE;
        step.spinRate = 0.0f;
    };
    const LevelRun run =
        runner.runPlayer(level, *makePlayer(bestPlayers(), player), h.reached + kAfterLip, nullptr, ignore);
    const bool failed = !run.finished && !run.outOfTime;
    // A failure before the edge is an earlier edge's, and one at the next edge that one's.
    const float x = run.endX / Box2DSprite::kPixelsPerMetre;
    if (failed) return x < h.lipX - kBeforeLip || x >= nextLip - kBeforeLip;
    const int before = damage.empty() ? 0 : damage[std::min(size_t(run.endFrame), damage.size() - 1)];
    return run.damage - before < kHardHit;
}

} // namespace

HazardViews measureHazardViews(LevelRunner& runner, int level)
{
    HazardViews out;
    std::vector<HazardTime> edges;
    std::vector<int> damage;
    std::vector<bool> inAir;
    for (int p = 0; p < kReferencePlayers; ++p) {
        std::vector<HazardTime> tried;
        std::vector<int> hits;
        std::vector<bool> flying;
        const LevelRun run = referenceRun(runner, level, p, &tried, &hits, &flying);
        if (run.finished || p == 0) {
            edges = tried;
            damage = hits;
            inAir = flying;
            out.player = run.finished ? p : -1;
        }
        if (run.finished) break;
    }
    const int player = std::max(out.player, 0);
    out.edges = int(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        HazardTime& h = edges[i];
        const float next = i + 1 < edges.size() ? edges[i + 1].lipX : 1e9f;
        // While the truck is still on its way over the edge before, the player is busy with that one.
        int from = h.seen;
        if (i > 0) {
            int landed = edges[i - 1].reached + 3;
            while (landed < int(inAir.size()) && inAir[size_t(landed)])
                ++landed;
            from = std::clamp(landed, h.seen, h.reached);
        }
        auto getsPastIf = [&](int until) { return getsPast(runner, level, player, h, next, from, until, damage); };
        const int late = h.reached + 60; // an input a second after the lip saves nothing
        if (!getsPastIf(from) || getsPastIf(late)) {
            out.all.push_back(h); // not measurable, or no input needed
            continue;
        }
        int lo = from, hi = late;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (getsPastIf(mid) ? lo : hi) = mid;
        }
        h.lastSave = lo;
        h.seconds = (lo - h.seen) / 60.0;
        ++out.hazards;
        if (out.least < 0.0 || h.seconds < out.least) {
            out.least = h.seconds;
            out.leastX = h.lipX;
        }
        out.under += h.seconds < 1.5;
        out.all.push_back(h);
    }
    runner.randomSeed = 1;
    return out;
}

} // namespace levelrun
