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
//   - the hazard view times (HazardView.h): per level the edges that ask
//     for an input, the least time from an edge showing on screen to the
//     last input that still saves the run (and its lip), and how many are
//     under 1.5 s.
// The text output ends with a summary per chapter.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "HazardView.h"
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

std::string reportLevel(LevelRunner& runner, int level, bool slips, bool hazardLines)
{
    const int limit = starFrames(level, 1) + 60;
    const Plan plan = levels::levelPlan(level);
    GameManager* game = GameManager::getInstance();
    // The kept plan's variants.
    int keptWorst = 0, keptFinished = 0, keptThree = 0, keptRuns = 0, keptFrames = 0;
    for (const PlanVariant& v : kPlanVariants) {
        if (plan.empty()) break;
        runner.randomSeed = v.seed;
        const LevelRun run =
            runner.runLevel(level, v.shift ? shiftedPlan(plan, v.shift) : plan, limit, nullptr, v.delay);
        if (keptRuns == 0) keptFrames = run.frames;
        ++keptRuns;
        keptFinished += run.finished;
        keptThree += starsOf(run, level) == 3;
        keptWorst = std::max(keptWorst, run.finished ? run.timeValue : 99999);
    }
    const HazardViews view = measureHazardViews(runner, level);
    // Full throttle on every draw.
    int ftFinished = 0, ftThree = 0, ftBest = 99999;
    for (unsigned seed = 1; seed <= kPickUpDraws; ++seed) {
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
    for (int p = 0; p < int(kPickUpDraws); ++p)
        recklessThree += runOnePlayer(runner, level, reckless, p).stars == 3;
    const SlipCount slipCount = slips ? runner.slipRuns(level, plan, keptFrames, limit) : SlipCount{};
    char line[400];
    std::snprintf(line, sizeof line,
                  "report\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%d\t%.1f\t%d\t%d\n", level,
                  game->getStarTimes(level)[2] * 10, keptRuns, keptFinished, keptThree, keptWorst, ftFinished, ftThree,
                  ftBest, int(careless.finished), careless.finished ? careless.timeValue : 99999, recklessThree,
                  slipCount.runs, slipCount.ends, view.hazards, view.least, view.under, double(view.leastX), view.edges,
                  view.player);
    std::string out = line;
    if (hazardLines) {
        // One line an edge: its lip, the frames it shows and is reached, the last saving input (-1: none needed).
        for (const HazardTime& h : view.all) {
            char more[160];
            std::snprintf(more, sizeof more, "edge\t%d\t%.1f\t%d\t%d\t%d\t%.2f\n", level, double(h.lipX), h.seen,
                          h.reached, h.lastSave, h.seconds);
            out += more;
        }
    }
    return out;
}

struct ReportLine {
    int level = 0, t3 = 0, keptRuns = 0, keptFinished = 0, keptThree = 0, keptWorst = 0;
    int ftFinished = 0, ftThree = 0, ftBest = 0, careless = 0, carelessTime = 0, recklessThree = 0;
    int slips = 0, slipEnds = 0, hazards = 0, under = 0, edges = 0, viewPlayer = -1;
    double least = -1.0, leastX = 0.0;
};

bool parseReport(const std::string& l, ReportLine* r)
{
    return std::sscanf(l.c_str(),
                       "report\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%lf\t%d\t%lf\t%d\t%d",
                       &r->level, &r->t3, &r->keptRuns, &r->keptFinished, &r->keptThree, &r->keptWorst, &r->ftFinished,
                       &r->ftThree, &r->ftBest, &r->careless, &r->carelessTime, &r->recklessThree, &r->slips,
                       &r->slipEnds, &r->hazards, &r->least, &r->under, &r->leastX, &r->edges, &r->viewPlayer) == 20;
}

std::string secs(int tv)
{
    return tv >= 99999 ? std::string("-") : std::to_string(tv / 10) + "." + std::to_string(tv % 10);
}

void printLevels(const std::vector<ReportLine>& rows, bool slips)
{
    std::printf("level  3*-time  kept 3*/runs  kept-worst  full-throttle fin/3*/best  careless  reckless-3*/5  "
                "edges  hazards  least-view  at-x  under-1.5s%s\n",
                slips ? "  slip-ends" : "");
    for (const ReportLine& r : rows) {
        std::printf("%5d  %7s  %6d/%-5d  %10s  %8d/%d/%-6s  %8s  %13d  %5d  %7d  %10.2f  %4.0f  %10d", r.level,
                    secs(r.t3).c_str(), r.keptThree, r.keptRuns, secs(r.keptWorst).c_str(), r.ftFinished, r.ftThree,
                    secs(r.ftBest).c_str(), r.careless ? secs(r.carelessTime).c_str() : "no", r.recklessThree, r.edges,
                    r.hazards, r.least, r.leastX, r.under);
        if (slips) std::printf("  %d/%d", r.slipEnds, r.slips);
        if (r.viewPlayer < 0) std::printf("  (no best player finished: view times up to where it failed)");
        std::printf("\n");
    }
}

// Per chapter: the levels whose kept plan takes three stars on every run
// (every draw, moved and late), full throttle's finishes and three-star
// levels, the reckless player's three-star levels, and the hazard view
// times: the least of the chapter, the median of the levels' least, and the
// levels with a hazard under 1.5 s.
void printChapters(const std::vector<ReportLine>& rows)
{
    std::printf("\nchapter  levels  kept-3*-every-run  full-throttle-fin/3*  reckless-3*-levels  hazards  "
                "least-view  median-least  levels-under-1.5s\n");
    for (int c = 1; c <= 7; ++c) {
        int levels = 0, kept = 0, ftFin = 0, ftThree = 0, reckless = 0, hazards = 0, under = 0;
        std::vector<double> leasts;
        for (const ReportLine& r : rows) {
            if ((r.level - 1) / 10 + 1 != c) continue;
            ++levels;
            kept += r.keptRuns > 0 && r.keptThree == r.keptRuns;
            ftFin += r.ftFinished > 0;
            ftThree += r.ftThree > 0;
            reckless += r.recklessThree > 0;
            hazards += r.hazards;
            under += r.under > 0;
            if (r.hazards > 0) leasts.push_back(r.least);
        }
        if (!levels) continue;
        std::sort(leasts.begin(), leasts.end());
        std::printf("%7d  %6d  %17d  %16d/%-3d  %18d  %7d  %10.2f  %12.2f  %17d\n", c, levels, kept, ftFin, ftThree,
                    reckless, hazards, leasts.empty() ? -1.0 : leasts.front(),
                    leasts.empty() ? -1.0 : leasts[leasts.size() / 2], under);
    }
}

} // namespace

int reportCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"levels", "jobs"}, {"slips", "tsv", "hazards"})) return 2;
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
        [&](int task) { return reportLevel(runner, levels[size_t(task)], slips, o.has("hazards")); });
    if (o.has("tsv")) {
        std::printf("# report level t3 kept_runs kept_finished kept_three kept_worst ft_finished ft_three ft_best "
                    "careless careless_time reckless_three slips slip_ends hazards least_view under_1.5s least_x edges "
                    "view_player\n");
        for (const std::string& l : lines)
            std::fputs(l.c_str(), stdout);
        return 0;
    }
    std::vector<ReportLine> rows;
    for (const std::string& text : lines) {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            ReportLine r;
            if (parseReport(l, &r)) rows.push_back(r);
            if (l.rfind("edge\t", 0) == 0) std::printf("%s\n", l.c_str());
        }
    }
    printLevels(rows, slips);
    printChapters(rows);
    return 0;
}

} // namespace levelrun
