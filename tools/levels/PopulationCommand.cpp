// tern_levels population: the player population on a span of levels, or on
// the trial layouts of a file (the layout picker's format, see
// TrialLayouts.h), so that candidate layouts can be ranked by how people
// would play them. Several archetypes may run together
// ("drawn:200,best:10,reckless:5,plan"); each gets its own figures, and the
// chapter summary puts them side by side.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Commands.h"
#include "HazardView.h"
#include "HeadlessGame.h"
#include "Jobs.h"
#include "Options.h"
#include "Population.h"
#include "TrialLayouts.h"
#include "gameplay/GameManager.h"

namespace levelrun {

namespace {

constexpr int kChunk = 25; // players per task
// Must equal the number of draws in drawOf and in the plan variant of runOnePlayer, since
// drawIndex results index arrays of this size.
constexpr int kDrawCount = 5;

struct Group {
    std::string archetype;
    int players = 0;
};

// "drawn:200,best:10,plan": the archetypes and their players (the default count without one).
std::vector<Group> parseGroups(const std::string& text, int players)
{
    // Without a colon, substr takes the whole item and the default count applies. "drawn:50,plan"
    // with a default of 200 gives drawn 50 and plan 200. A count that is not a number reads as 0,
    // and groups without a positive count are dropped, so the result can be empty.
    std::vector<Group> groups;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        Group g;
        g.archetype = item.substr(0, colon);
        g.players = colon == std::string::npos ? players : std::atoi(item.c_str() + colon + 1);
        if (g.players > 0) groups.push_back(g);
    }
    return groups;
}

// One archetype's runs on one level or layout.
struct Sum {
    // The counters only grow through add, and three can't exceed finished as long as three stars
    // are given to finished runs only.
    int runs = 0, finished = 0, three = 0;
    int drawRuns[kDrawCount] = {}, drawThree[kDrawCount] = {};
    double timeSum = 0.0;
    int best = 0; // time value of the best finish, 0 none
    std::map<std::string, int> causes;
    std::map<std::string, int> where; // "m4" or "x120" -> failed runs

    // True if each draw that was driven has at least one three-star run. Draws without runs are
    // skipped: with three players of "best" only the first three draws count. No runs at all gives
    // false.
    bool threeOnEveryDraw() const
    {
        for (int d = 0; d < kDrawCount; ++d)
            if (drawRuns[d] > 0 && drawThree[d] == 0) return false;
        return runs > 0;
    }
    // Stricter than threeOnEveryDraw, where a single good run per draw is enough.
    bool threeOnEveryRun() const { return runs > 0 && three == runs; }
    // Mean time of the finished runs in seconds; time values are tenths of a second. 0 if nothing
    // finished.
    double mean() const { return finished ? timeSum / finished / 10.0 : 0.0; }
};

// What was run on one level (attempt -1) or trial layout.
struct Target {
    // A target's figures are filled in after the jobs are done: t3 from the star times, by from
    // the run lines and view from the view lines.
    int level = 0, attempt = -1;
    int t3 = 0; // the three-star time value
    std::map<std::string, Sum> by;
    bool viewed = false; // with --views: the hazard view times (HazardView.h)
    HazardViews view;
    // "12" for a level, "12/3" for attempt 3 of a trial layout on level 12.
    std::string label() const
    {
        return attempt < 0 ? std::to_string(level) : std::to_string(level) + "/" + std::to_string(attempt);
    }
    // Best time as a part of the three-star time, so below 1 is faster than three stars ask for: a
    // best of 420 against 600 gives 0.70. The result is 0 if the archetype has no runs here, none
    // finished or the three-star time is 0; printChapters relies on that to leave such levels out
    // of its median.
    double shareOf(const std::string& archetype) const
    {
        const auto it = by.find(archetype);
        return it == by.end() || !it->second.best || !t3 ? 0.0 : double(it->second.best) / t3;
    }
};

// Failed runs are grouped by module where one is known, otherwise by 10 m stretch: an endX of
// 127.4 without a module becomes "x120".
std::string placeOf(const PlayerRun& r)
{
    return r.module >= 0 ? "m" + std::to_string(r.module) : "x" + std::to_string(int(r.endX / 10.0f) * 10);
}

// The pick-up draw a run was on (see runOnePlayer).
int drawIndex(const PlayerRun& r)
{
    // Must mirror how runOnePlayer picks the draw, less one to make it an index. Player 4 is on
    // index 1 for "plan" (4 / 3 % 5) but on index 4 for the other archetypes.
    return r.archetype == "plan" ? r.player / 3 % kDrawCount : int(drawOf(r.player)) - 1;
}

// Times count for finished runs only and causes and places for failed ones, so the causes add up
// to runs - finished.
void add(Sum& s, const PlayerRun& r)
{
    ++s.runs;
    ++s.drawRuns[drawIndex(r)];
    if (r.finished) {
        ++s.finished;
        s.three += r.stars == 3;
        s.drawThree[drawIndex(r)] += r.stars == 3;
        s.timeSum += r.timeValue;
        // 0 stands for no finish yet, so the first finish has to be taken as it is; a plain
        // minimum would stay at 0.
        s.best = s.best ? std::min(s.best, r.timeValue) : r.timeValue;
    } else {
        ++s.causes[causeName(r.cause)];
        ++s.where[placeOf(r)];
    }
}

double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

// Uses find because operator[] would need a mutable map and would add the missing key.
int countOf(const std::map<std::string, int>& m, const char* key)
{
    const auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

// The places with the most failed runs, as "m4:7 x120:3". Counts are stored negated so that an
// ascending sort puts the largest first, with ties in text order of the place; the sign is turned
// back for the output.
std::string topPlaces(const Sum& s, int count)
{
    std::vector<std::pair<int, std::string>> places;
    for (const auto& [place, n] : s.where)
        places.push_back({-n, place});
    std::sort(places.begin(), places.end());
    std::string out;
    for (int i = 0; i < count && i < int(places.size()); ++i)
        out += (i ? " " : "") + places[size_t(i)].second + ":" + std::to_string(-places[size_t(i)].first);
    return out;
}

void printTable(const std::vector<Target>& targets, const std::string& archetype)
{
    std::printf("%s players\n", archetype.c_str());
    std::printf("level   runs  finish  3-star  3*-draws   mean   best  3*-time  best/3*  crash  pit  timeout  stuck  "
                "where (m<module> or x<metres>: failed runs)\n");
    for (const Target& t : targets) {
        const auto it = t.by.find(archetype);
        // An archetype without runs on this target gets no row, rather than a row of zeros.
        if (it == t.by.end()) continue;
        const Sum& s = it->second;
        // One character per pick-up draw: '3' for at least one three-star run, '-' for runs but
        // none with three stars, '.' for a draw nobody drove. "33-3." means draw 3 fell short and
        // draw 5 had no player.
        std::string draws;
        for (int d = 0; d < kDrawCount; ++d)
            draws += s.drawRuns[d] == 0 ? '.' : s.drawThree[d] > 0 ? '3' : '-';
        std::printf("%-6s  %4d  %5.1f%%  %5.1f%%  %8s  %5.1f  %5.1f  %7.1f  %7.2f  %5d  %3d  %7d  %5d  %s\n",
                    t.label().c_str(), s.runs, percent(s.finished, s.runs), percent(s.three, s.runs), draws.c_str(),
                    s.mean(), s.best / 10.0, t.t3 / 10.0, t.shareOf(archetype), countOf(s.causes, "crash"),
                    countOf(s.causes, "pit"), countOf(s.causes, "timeout"), countOf(s.causes, "stuck"),
                    topPlaces(s, 4).c_str());
    }
    std::printf("\n");
}

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values,
// so 0.7 and 0.8 give 0.8.
double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Per chapter, every archetype run: its finish and three-star rates and
// weakest level; for "best" the levels where it takes three stars on every
// draw and its time share (median, levels within 0.6-0.97); for "reckless"
// the levels where it takes three stars at all; for "plan" the levels where
// every moved or late run takes them.
void printChapters(const std::vector<Target>& targets, const std::vector<Group>& groups)
{
    for (const Group& g : groups) {
        const std::string& a = g.archetype;
        std::printf("chapter  levels  %-8s runs  finish  3-star  lowest-finish  3*-every-draw  3*-every-run  "
                    "3*-at-all  best/3*(median)  in-0.6-0.97\n",
                    a.c_str());
        for (int c = 1; c <= 7; ++c) {
            int levels = 0, runs = 0, finished = 0, three = 0, everyDraw = 0, everyRun = 0, atAll = 0, inBand = 0;
            // Above any percentage, so the first level of the chapter replaces it.
            double lowest = 101.0;
            std::vector<double> shares;
            for (const Target& t : targets) {
                const auto it = t.by.find(a);
                // Ten levels to a chapter: level 10 gives 9 / 10 + 1 = 1 and level 11 gives 10 /
                // 10 + 1 = 2.
                if ((t.level - 1) / 10 + 1 != c || it == t.by.end()) continue;
                const Sum& s = it->second;
                ++levels;
                runs += s.runs;
                finished += s.finished;
                three += s.three;
                // The bools add as 0 or 1, so these three count levels, while three above counts
                // runs.
                everyDraw += s.threeOnEveryDraw();
                everyRun += s.threeOnEveryRun();
                atAll += s.three > 0;
                lowest = std::min(lowest, percent(s.finished, s.runs));
                const double share = t.shareOf(a);
                // A share of 0 means there is no time to compare, and would pull the median down
                // if it were kept.
                if (share > 0.0) shares.push_back(share);
                inBand += share >= 0.6 && share <= 0.97;
            }
            if (!levels) continue;
            std::printf("%7d  %6d  %13d  %5.1f%%  %5.1f%%  %12.1f%%  %13d  %12d  %9d  %15.2f  %11d\n", c, levels, runs,
                        percent(finished, runs), percent(three, runs), lowest, everyDraw, everyRun, atAll,
                        median(shares), inBand);
        }
        std::printf("\n");
    }
}

// Writes one archetype's entry inside an object already begun. It starts with a comma, so
// printJson must have printed at least one field before it.
void printJsonSum(const std::string& name, const Sum& s, double share)
{
    std::printf(", \"%s\": {\"runs\": %d, \"finished\": %d, \"three_stars\": %d, \"finish_rate\": %.3f, "
                "\"three_star_rate\": %.3f, \"three_on_every_draw\": %s, \"draw_three\": [",
                name.c_str(), s.runs, s.finished, s.three, s.runs ? double(s.finished) / s.runs : 0.0,
                s.runs ? double(s.three) / s.runs : 0.0, s.threeOnEveryDraw() ? "true" : "false");
    // Both draw arrays are indexed by draw, so entry i of draw_three can be read against entry i
    // of draw_runs.
    for (int d = 0; d < kDrawCount; ++d)
        std::printf("%s%d", d ? ", " : "", s.drawThree[d]);
    std::printf("], \"draw_runs\": [");
    for (int d = 0; d < kDrawCount; ++d)
        std::printf("%s%d", d ? ", " : "", s.drawRuns[d]);
    std::printf("], \"mean_time\": %.2f, \"best_time\": %.1f, \"best_share\": %.3f, \"causes\": {", s.mean(),
                s.best / 10.0, share);
    bool first = true;
    for (const auto& [c, n] : s.causes) {
        std::printf("%s\"%s\": %d", first ? "" : ", ", c.c_str(), n);
        first = false;
    }
    std::printf("}, \"where\": {");
    first = true;
    for (const auto& [p, n] : s.where) {
        std::printf("%s\"%s\": %d", first ? "" : ", ", p.c_str(), n);
        first = false;
    }
    std::printf("}}");
}

// One object a line: a level (attempt -1) or a trial layout, each archetype's figures under its name.
void printJson(const std::vector<Target>& targets)
{
    for (const Target& t : targets) {
        std::printf("{\"level\": %d, \"attempt\": %d, \"three_star_time\": %.1f", t.level, t.attempt, t.t3 / 10.0);
        for (const auto& [name, s] : t.by)
            printJsonSum(name, s, t.shareOf(name));
        // The hazard_view key appears only if a view line came back for this target, so readers of
        // the output must treat it as optional.
        if (t.viewed)
            std::printf(", \"hazard_view\": {\"edges\": %d, \"hazards\": %d, \"least\": %.2f, \"least_x\": %.1f, "
                        "\"under_1_5\": %d, \"player\": %d}",
                        t.view.edges, t.view.hazards, t.view.least, double(t.view.leastX), t.view.under, t.view.player);
        std::printf("}\n");
    }
}

// Targets without a view result are left out. A negative player number marks figures that do not
// come from a finished run of the best player.
void printViews(const std::vector<Target>& targets)
{
    std::printf("hazard view times (from on screen to the last saving input, s)\n");
    std::printf("level   edges  hazards  least  at-x  under-1.5s\n");
    for (const Target& t : targets)
        if (t.viewed)
            std::printf("%-6s  %5d  %7d  %5.2f  %4.0f  %10d%s\n", t.label().c_str(), t.view.edges, t.view.hazards,
                        t.view.least, double(t.view.leastX), t.view.under,
                        t.view.player < 0 ? "  (no best player finished)" : "");
    std::printf("\n");
}

// The largest size_t value, which no index into the groups reaches.
constexpr size_t kViewTask = size_t(-1); // a task's group: the target's hazard view times

} // namespace

// Splits the work into tasks, has runJobs play them and gathers the figures from the text they
// return. Results go through text lines rather than shared objects, so whatever a task wants
// reported must be in its returned string. Returns 2 for unusable options or input and 0 once the
// output is printed.
int populationCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"levels", "layouts", "players", "seed", "archetype", "wheels", "truck", "jobs"},
                 {"json", "runs", "views"}))
        return 2;
    const std::vector<Group> groups = parseGroups(o.text("archetype", "drawn"), o.number("players", 200));
    if (groups.empty()) {
        std::fprintf(stderr, "no players: --archetype drawn:200,best:10,...\n");
        return 2;
    }
    const unsigned seed = unsigned(o.number("seed", 1));
    // What the players drive: the levels, or each trial layout of the file.
    std::vector<TrialLayout> layouts;
    std::vector<Target> targets;
    // With --layouts the --levels option is not read.
    if (o.has("layouts")) {
        layouts = readLayouts(o.text("layouts", ""));
        if (layouts.empty()) {
            std::fprintf(stderr, "no layouts in '%s'\n", o.text("layouts", "").c_str());
            return 2;
        }
        // targets and layouts stay in the same order, one to one, because the tasks use a target's
        // index to look up its layout too.
        for (const TrialLayout& l : layouts) {
            targets.emplace_back();
            targets.back().level = l.level;
            targets.back().attempt = l.attempt;
        }
    } else {
        for (int level : numberSpan(o.text("levels", "1-70"))) {
            targets.emplace_back();
            targets.back().level = level;
        }
    }
    // Tasks: a chunk of one archetype's players on one target.
    struct Task {
        size_t target;
        size_t group;
        int first, last;
    };
    // Each view task covers a whole target, so its player range is unused and left at 0.
    std::vector<Task> tasks;
    if (o.has("views"))
        for (size_t t = 0; t < targets.size(); ++t)
            tasks.push_back({t, kViewTask, 0, 0});
    // The ranges are half open and the last one may be shorter: 60 players become 0-25, 25-50 and
    // 50-60. Splitting does not change the players, as each depends on its own number and not on
    // its chunk.
    for (size_t t = 0; t < targets.size(); ++t)
        for (size_t g = 0; g < groups.size(); ++g)
            for (int first = 0; first < groups[g].players; first += kChunk)
                tasks.push_back({t, g, first, std::min(groups[g].players, first + kChunk)});
    const GamePaths paths = GamePaths::fromEnvironment();
    std::unique_ptr<HeadlessGame> game;
    LevelRunner runner;
    runner.wheelSet = o.number("wheels", 0);
    runner.truckType = o.number("truck", 0);
    std::map<size_t, Plan> zonePlans; // per trial layout, in each worker
    const std::vector<std::string> texts = runJobs(
        o.number("jobs", 4), int(tasks.size()),
        [&] {
            // Handed to runJobs as the setup for the tasks. The game is kept in the outer pointer
            // so that it outlives this call and is still there when the tasks run.
            game = std::make_unique<HeadlessGame>(paths);
            return game->ok();
        },
        [&](int index) {
            const Task& task = tasks[size_t(index)];
            const Target& target = targets[task.target];
            if (task.group == kViewTask) {
                // The runner is reused from task to task, so the layout is put in place before the
                // measurement and taken off again after it. Otherwise the next task could drive
                // the wrong road.
                useTrialLayout(layouts.empty() ? nullptr : &layouts[task.target], &runner);
                const HazardViews v = measureHazardViews(runner, target.level);
                useTrialLayout(nullptr, &runner);
                char line[200];
                // The field order must match the sscanf in the collecting loop below, which drops
                // a line unless it reads all eight values.
                std::snprintf(line, sizeof line, "view %d %d %d %d %.2f %.1f %d %d\n", target.level, target.attempt,
                              v.edges, v.hazards, v.least, double(v.leastX), v.under, v.player);
                return std::string(line);
            }
            PopulationSpec spec;
            // For completeness only: the players actually run are given by the task's first and
            // last.
            spec.players = groups[task.group].players;
            spec.seed = seed;
            spec.archetype = groups[task.group].archetype;
            if (!layouts.empty()) {
                const TrialLayout& layout = layouts[task.target];
                useTrialLayout(&layout, &runner);
                if (spec.archetype == "plan") {
                    // A layout's plan: the driver's slow stretches turned into
                    // frames on the first draw, or full throttle with the air
                    // control where it has none (as `layouts` drives it).
                    auto it = zonePlans.find(task.target);
                    // The plan depends on the layout alone, so it is worked out for the first
                    // chunk that needs it and reused for the later ones.
                    if (it == zonePlans.end()) {
                        Plan plan = {{0, Pedal::ACCELERATE, Spin::AUTO}};
                        if (!layout.zones.empty()) {
                            // The seed set here does not reach the population's runs, as
                            // runOnePlayer sets its own before each of them.
                            runner.randomSeed = 1;
                            runner.runZones(layout.level, layout.zones, starFrames(layout.level, 1) + 1, &plan);
                        }
                        it = zonePlans.emplace(task.target, plan).first;
                    }
                    // Handing the plan over in the spec keeps runOnePlayer from falling back to
                    // the level's kept plan, which it uses when this one is empty.
                    spec.plan = it->second;
                }
            }
            std::string text;
            for (PlayerRun r : runPopulation(runner, target.level, spec, task.first, task.last)) {
                // runOnePlayer knows nothing of layouts and leaves attempt at -1. Without this the
                // run would be looked up as the level as kept and miss its target.
                r.attempt = target.attempt;
                text += formatRun(r) + "\n";
            }
            useTrialLayout(nullptr, &runner);
            return text;
        });
    // Result lines name a level and attempt, not a target index, so this map leads them back to
    // their target.
    std::map<std::pair<int, int>, size_t> targetOf;
    for (size_t t = 0; t < targets.size(); ++t) {
        targetOf[{targets[t].level, targets[t].attempt}] = t;
        // Star times are in whole seconds and index 2 is the three-star one; times 10 brings it to
        // the tenths that time values use, so 45 becomes 450.
        targets[t].t3 = GameManager::getInstance()->getStarTimes(targets[t].level)[2] * 10;
    }
    std::vector<PlayerRun> all;
    for (const std::string& text : texts) {
        std::istringstream in(text);
        std::string line;
        // Can be reused from line to line because parseRun sets each field when it succeeds, and
        // it is copied only then.
        PlayerRun r;
        while (std::getline(in, line)) {
            // Run and view lines may come in any mix. Each line is tried as both, and the leading
            // word lets at most one of the two match.
            if (parseRun(line, &r)) all.push_back(r);
            int level = 0, attempt = 0;
            HazardViews v;
            if (std::sscanf(line.c_str(), "view %d %d %d %d %lf %f %d %d", &level, &attempt, &v.edges, &v.hazards,
                            &v.least, &v.leastX, &v.under, &v.player) == 8) {
                const auto it = targetOf.find({level, attempt});
                if (it == targetOf.end()) continue;
                targets[it->second].viewed = true;
                targets[it->second].view = v;
            }
        }
    }
    // Prints the single runs and stops before any summing, so it takes precedence over --json and
    // leaves out the view figures.
    if (o.has("runs")) {
        for (const PlayerRun& r : all)
            std::printf("%s\n", formatRun(r).c_str());
        return 0;
    }
    for (const PlayerRun& r : all) {
        const auto it = targetOf.find({r.level, r.attempt});
        // The first run of an archetype creates its Sum here. Archetypes without results stay
        // absent from by, which the tables and shareOf check for.
        if (it != targetOf.end()) add(targets[it->second].by[r.archetype], r);
    }
    // Printed views are not needed here, as printJson puts them into each target's object.
    if (o.has("json")) {
        printJson(targets);
        return 0;
    }
    for (const Group& g : groups)
        printTable(targets, g.archetype);
    if (o.has("views")) printViews(targets);
    // Only for whole levels: printChapters counts each target as a level, so several attempts at
    // one level would inflate the counts.
    if (layouts.empty()) printChapters(targets, groups);
    return 0;
}

} // namespace levelrun
