// tern_levels report: how each level plays for the kept plan and the simple
// players, one line a level (tools/levelgen/level_report.py sums it up per
// chapter):
//   - the kept plan on the five pick-up draws, moved by -6 and +6 frames, and
//     given 0.1 s late: runs, finishes, three-star runs, the slowest time;
//   - full throttle on every draw: finishes, three-star runs, best time;
//   - the careless driver (full throttle lifting off for 0.3 s every 3 s);
//   - the reckless player (never brakes, turns the truck in the air): its
//     three-star runs on the five draws;
//   - with --slips, how many of the kept plan's runs one slip ends;
//   - the hazard view times (see below).
//
// A hazard's view time is measured on the kept plan's run, at the speed it
// arrives (a good player's): from the frame the edge of the road (a gap's
// lip over a gap or a drop of over a metre) first shows on screen to the frame
// the truck reaches it. The last input that still saves a run comes at the
// lip at the latest (a jump's speed is set before it), so this is an upper
// bound of the time a player has to act; a second hazard seen across the
// first counts from when it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Commands.h"
#include "HeadlessGame.h"
#include "Jobs.h"
#include "Options.h"
#include "Population.h"
#include "gameplay/Box2DSprite.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"

namespace levelrun {

namespace {

constexpr int kDraws = 5;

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

struct ViewTimes {
    int hazards = 0;
    double least = -1.0; // seconds, -1 without hazards
    int under = 0;       // hazards seen less than 1.5 s before the truck reaches them
};

std::string reportLevel(LevelRunner& runner, int level, bool slips)
{
    const int limit = starFrames(level, 1) + 60;
    const Plan plan = levels::levelPlan(level);
    GameManager* game = GameManager::getInstance();
    // The kept plan's variants; the first one's run also times the hazards.
    int keptWorst = 0, keptFinished = 0, keptThree = 0, keptRuns = 0, keptFrames = 0;
    std::map<int, int> seenAt; // hazard lip (decimetres) -> first frame on screen
    std::map<int, int> reachedAt;
    for (const PlanVariant& v : kPlanVariants) {
        if (plan.empty()) break;
        runner.randomSeed = v.seed;
        const bool first = keptRuns == 0;
        const Watch watch = [&](int frame, mainSceneLayer* layer) {
            if (!first) return;
            const ScriptedPlayer::Sight sight = ScriptedPlayer::look(layer);
            if (!sight.inAir) {
                for (const ScriptedPlayer::Edge& e : edgesOnScreen(layer, sight)) {
                    // One edge read from frame to frame a little apart is one hazard.
                    const int lip = int(std::lround(e.lipX * 10.0f));
                    const auto near = seenAt.lower_bound(lip - 20);
                    const bool gap = !e.crest && (!e.landingSeen || e.landX - e.lipX > 1.0f);
                    if (gap && e.lipX > sight.x + 3.0f && (near == seenAt.end() || near->first > lip + 20))
                        seenAt.emplace(lip, frame);
                }
            }
            for (const auto& [lip, at] : seenAt)
                if (sight.x >= lip / 10.0f) reachedAt.emplace(lip, frame);
        };
        const LevelRun run = runner.runLevel(level, v.shift ? shiftedPlan(plan, v.shift) : plan, limit, watch, v.delay);
        ++keptRuns;
        keptFinished += run.finished;
        keptThree += starsOf(run, level) == 3;
        keptWorst = std::max(keptWorst, run.finished ? run.timeValue : 99999);
        if (first) keptFrames = run.frames;
    }
    ViewTimes view;
    for (const auto& [lip, at] : seenAt) {
        if (!reachedAt.count(lip)) continue;
        const double seconds = (reachedAt[lip] - at) / 60.0;
        ++view.hazards;
        view.least = view.least < 0.0 ? seconds : std::min(view.least, seconds);
        view.under += seconds < 1.5;
    }
    // Full throttle on every draw.
    int ftFinished = 0, ftThree = 0, ftBest = 99999;
    for (unsigned seed = 1; seed <= kDraws; ++seed) {
        runner.randomSeed = seed;
        const LevelRun run = runner.runLevel(level, {{0, Pedal::ACCELERATE}}, limit);
        ftFinished += run.finished;
        ftThree += starsOf(run, level) == 3;
        if (run.finished) ftBest = std::min(ftBest, run.timeValue);
    }
    runner.randomSeed = 1;
    const LevelRun careless = runner.runLevel(level, carelessPlan(), limit);
    // The reckless player on every draw.
    int recklessThree = 0;
    PopulationSpec reckless;
    reckless.archetype = "reckless";
    for (int p = 0; p < kDraws; ++p)
        recklessThree += runOnePlayer(runner, level, reckless, p).stars == 3;
    const SlipCount slipCount = slips ? runner.slipRuns(level, plan, keptFrames, limit) : SlipCount{};
    char line[400];
    std::snprintf(line, sizeof line, "report\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%d\n",
                  level, game->getStarTimes(level)[2] * 10, keptRuns, keptFinished, keptThree, keptWorst, ftFinished,
                  ftThree, ftBest, int(careless.finished), careless.finished ? careless.timeValue : 99999,
                  recklessThree, slipCount.runs, slipCount.ends, view.hazards, view.least, view.under);
    return line;
}

} // namespace

int reportCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"levels", "jobs"}, {"slips", "tsv"})) return 2;
    const std::vector<int> levels = numberSpan(o.text("levels", "1-70"));
    const GamePaths paths = GamePaths::fromEnvironment();
    std::unique_ptr<HeadlessGame> game;
    LevelRunner runner;
    const bool slips = o.has("slips");
    const std::vector<std::string> lines = runJobs(
        o.number("jobs", 4), int(levels.size()),
        [&] {
            game = std::make_unique<HeadlessGame>(paths);
            return game->ok();
        },
        [&](int task) { return reportLevel(runner, levels[size_t(task)], slips); });
    if (o.has("tsv")) {
        std::printf("# report level t3 kept_runs kept_finished kept_three kept_worst ft_finished ft_three ft_best "
                    "careless careless_time reckless_three slips slip_ends hazards least_view under_1.5s\n");
        for (const std::string& l : lines)
            std::fputs(l.c_str(), stdout);
        return 0;
    }
    std::printf("level  3*-time  kept 3*/runs  kept-worst  full-throttle fin/3*/best  careless  reckless-3*/5  "
                "hazards  least-view  under-1.5s%s\n",
                slips ? "  slip-ends" : "");
    for (const std::string& l : lines) {
        int v[15] = {};
        double least = 0.0;
        int under = 0;
        if (std::sscanf(l.c_str(), "report\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%lf\t%d", &v[0],
                        &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13],
                        &v[14], &least, &under) != 17)
            continue;
        auto secs = [](int tv) {
            return tv >= 99999 ? std::string("-") : std::to_string(tv / 10) + "." + std::to_string(tv % 10);
        };
        std::printf("%5d  %7s  %6d/%-5d  %10s  %8d/%d/%-6s  %8s  %13d  %7d  %10.2f  %10d", v[0], secs(v[1]).c_str(),
                    v[4], v[2], secs(v[5]).c_str(), v[6], v[7], secs(v[8]).c_str(), v[9] ? secs(v[10]).c_str() : "no",
                    v[11], v[14], least, under);
        if (slips) std::printf("  %d/%d", v[13], v[12]);
        std::printf("\n");
    }
    return 0;
}

} // namespace levelrun
