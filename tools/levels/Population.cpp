/*
 * Plays scripted players on a level and boils each run down to a PlayerRun with its stars, time,
 * end cause and place. runOnePlayer drives the runner with either a generated player or a shifted
 * or delayed plan, while a watch callback collects the road module spans at frame 0 that later
 * locate a failed run. A generated player depends only on the spec's seed and archetype and on its
 * own number, so a population can be split into ranges and run in parts. formatRun and parseRun
 * carry the results as text and have to agree field by field.
 */
#include "Population.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include <box2d/box2d.h>

#include "gameplay/Box2DSprite.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"

namespace levelrun {

namespace {

// The game's clock runs out at this time value.
constexpr int kTimeOutFrames = 10000;

// Horizontal extent of one module in metres, kept with from <= to whichever way its edges run.
struct Span {
    float from, to;
};

// The module body's edges grouped into the modules they were added as: a
// module is a chain, each edge starting where the one before it ended.
std::vector<Span> moduleSpans(mainSceneLayer* layer)
{
    std::vector<Span> spans;
    b2Body* body = layer->getModuleBody();
    if (!body) return spans;
    std::vector<b2EdgeShape*> edges;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (f->GetType() == b2Shape::e_edge) edges.push_back(static_cast<b2EdgeShape*>(f->GetShape()));
    // Box2D lists a body's fixtures newest first.
    std::reverse(edges.begin(), edges.end());
    b2Vec2 last(1e9f, 1e9f);
    for (b2EdgeShape* e : edges) {
        const float lo = std::min(e->m_vertex1.x, e->m_vertex2.x), hi = std::max(e->m_vertex1.x, e->m_vertex2.x);
        // An edge that begins more than 1 mm from the end of the previous one opens a new span
        // (1e-6 is a squared distance). This relies on the reversal above: read newest first, the
        // edges of a chain would not join end to start.
        if (spans.empty() || (e->m_vertex1 - last).LengthSquared() > 1e-6f) spans.push_back({lo, hi});
        spans.back().from = std::min(spans.back().from, lo);
        spans.back().to = std::max(spans.back().to, hi);
        last = e->m_vertex2;
    }
    return spans;
}

// Index of the span nearest to x, or -1 if none is closer than 3 m. With spans 0-20 and 24-40, x =
// 21 is 1 m from the first and 3 m from the second, so the result is 0. On equal gaps the earlier
// module wins, as the comparison is strict.
int moduleAt(const std::vector<Span>& spans, float x)
{
    int best = -1;
    float bestGap = 3.0f; // a run that ended within 3 m of a module counts as there
    for (size_t i = 0; i < spans.size(); ++i) {
        const float gap = x < spans[i].from ? spans[i].from - x : x > spans[i].to ? x - spans[i].to : 0.0f;
        if (gap < bestGap) {
            bestGap = gap;
            best = int(i);
        }
    }
    return best;
}

// The order of the tests decides: a run that stood still is STUCK even if its time also ran out,
// and failReason is read as pit (0) or crash only once a timeout is ruled out.
EndCause causeOf(const LevelRun& run)
{
    if (run.finished) return EndCause::NONE;
    if (run.stoodStill) return EndCause::STUCK;
    if (run.outOfTime || run.failReason == 2) return EndCause::TIMEOUT;
    return run.failReason == 0 ? EndCause::PIT : EndCause::CRASH;
}

// Mixes the population seed with the player number, so neighbouring players get unrelated seeds
// and a player's seed does not depend on who ran before it.
unsigned playerSeed(unsigned seed, int player)
{
    std::seed_seq seq{seed, unsigned(player), 0x5eedu};
    unsigned out = 0;
    seq.generate(&out, &out + 1);
    return out;
}

} // namespace

const char* causeName(EndCause cause)
{
    switch (cause) {
    case EndCause::CRASH:
        return "crash";
    case EndCause::PIT:
        return "pit";
    case EndCause::TIMEOUT:
        return "timeout";
    case EndCause::STUCK:
        return "stuck";
    default:
        return "-";
    }
}

std::unique_ptr<ScriptedPlayer> makePlayer(const PopulationSpec& spec, int player)
{
    std::mt19937 rng(playerSeed(spec.seed, player));
    const PlayerProfile profile =
        spec.archetype == "drawn" ? PlayerProfile::drawn(rng) : PlayerProfile::archetype(spec.archetype, rng);
    // The player gets a different seed from the one its profile was drawn with, so the two do not
    // start from the same random sequence.
    return std::make_unique<ScriptedPlayer>(profile, playerSeed(spec.seed, player) ^ 0x9e37u);
}

PlayerRun runOnePlayer(LevelRunner& runner, int level, const PopulationSpec& spec, int player)
{
    std::vector<Span> spans;
    const Watch watch = [&spans](int frame, mainSceneLayer* layer) {
        if (frame == 0) spans = moduleSpans(layer);
    };
    LevelRun run;
    runner.randomSeed = drawOf(player);
    if (spec.archetype == "plan") {
        // The kept plan as a player would give it: moved early, late, or late in its reactions.
        const Plan plan = spec.plan.empty() ? levels::levelPlan(level) : spec.plan;
        // Three variants in turn on five draws, so 15 players cover each pair once. Player 7 has
        // kind 1 (moved later) and 7 / 3 % 5 + 1 = draw 3, which replaces the draw set above.
        const int kind = player % 3;
        runner.randomSeed = unsigned(player / 3 % 5) + 1;
        run = runner.runLevel(level, kind == 2 ? plan : shiftedPlan(plan, kind == 0 ? -kPlanShift : kPlanShift),
                              kTimeOutFrames, watch, kind == 2 ? kPlanDelay : 0);
    } else {
        run = runner.runPlayer(level, *makePlayer(spec, player), kTimeOutFrames, watch);
    }
    PlayerRun out;
    out.level = level;
    out.archetype = spec.archetype;
    out.player = player;
    out.finished = run.finished;
    out.stars = starsOf(run, level);
    out.timeValue = run.timeValue;
    out.cause = causeOf(run);
    if (!run.finished) {
        // Module spans are in metres, so the end position is converted from pixels before the
        // lookup.
        out.endX = run.endX / Box2DSprite::kPixelsPerMetre;
        out.module = moduleAt(spans, out.endX);
    }
    return out;
}

std::vector<PlayerRun> runPopulation(LevelRunner& runner, int level, const PopulationSpec& spec, int first, int last)
{
    std::vector<PlayerRun> runs;
    for (int p = first; p < last; ++p)
        runs.push_back(runOnePlayer(runner, level, spec, p));
    return runs;
}

// Fields are separated by spaces, so the archetype must not contain one. endX keeps one decimal.
std::string formatRun(const PlayerRun& r)
{
    char line[200];
    std::snprintf(line, sizeof line, "run %d %d %s %d %d %d %d %s %.1f %d", r.level, r.attempt, r.archetype.c_str(),
                  r.player, int(r.finished), r.stars, r.timeValue, causeName(r.cause), double(r.endX), r.module);
    return line;
}

// Succeeds only if all ten fields are read. On failure some fields of r may already be
// overwritten, so the caller must not use it. The cause "-" reads back as NONE.
bool parseRun(const std::string& line, PlayerRun* r)
{
    int finished = 0;
    char cause[16] = "", archetype[32] = "";
    if (std::sscanf(line.c_str(), "run %d %d %31s %d %d %d %d %15s %f %d", &r->level, &r->attempt, archetype,
                    &r->player, &finished, &r->stars, &r->timeValue, cause, &r->endX, &r->module) != 10)
        return false;
    r->archetype = archetype;
    r->finished = finished != 0;
    const std::string c = cause;
    r->cause = c == "crash" ? EndCause::CRASH
        : c == "pit"        ? EndCause::PIT
        : c == "timeout"    ? EndCause::TIMEOUT
        : c == "stuck"      ? EndCause::STUCK
                            : EndCause::NONE;
    return true;
}

} // namespace levelrun
