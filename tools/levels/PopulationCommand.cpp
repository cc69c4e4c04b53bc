// tern_levels population: the player population on a span of levels.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "HeadlessGame.h"
#include "Jobs.h"
#include "Options.h"
#include "Population.h"
#include "gameplay/GameManager.h"

namespace levelrun {

namespace {

constexpr int kChunk = 25; // players per task

struct LevelSum {
    int level = 0, runs = 0, finished = 0, three = 0;
    double timeSum = 0.0;
    int best = 0; // time value of the best finish, 0 none
    int t3 = 0;   // the three-star time value
    std::map<std::string, int> causes;
    std::map<std::string, int> where; // "m4" or "x120" -> failed runs
};

std::string placeOf(const PlayerRun& r)
{
    return r.module >= 0 ? "m" + std::to_string(r.module) : "x" + std::to_string(int(r.endX / 10.0f) * 10);
}

LevelSum sumLevel(int level, const std::vector<PlayerRun>& runs)
{
    LevelSum s;
    s.level = level;
    s.t3 = GameManager::getInstance()->getStarTimes(level)[2] * 10;
    for (const PlayerRun& r : runs) {
        ++s.runs;
        if (r.finished) {
            ++s.finished;
            s.three += r.stars == 3;
            s.timeSum += r.timeValue;
            s.best = s.best ? std::min(s.best, r.timeValue) : r.timeValue;
        } else {
            ++s.causes[causeName(r.cause)];
            ++s.where[placeOf(r)];
        }
    }
    return s;
}

double share(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

std::string topPlaces(const LevelSum& s, int count)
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

void printText(const std::vector<LevelSum>& sums)
{
    std::printf("level  runs  finish  3-star   mean   best  3*-time  best/3*  crash  pit  timeout  stuck  "
                "where (m<module> or x<metres>: failed runs)\n");
    for (const LevelSum& s : sums) {
        const double mean = s.finished ? s.timeSum / s.finished / 10.0 : 0.0;
        auto cause = [&](const char* c) { return s.causes.count(c) ? s.causes.at(c) : 0; };
        std::printf("%5d  %4d  %5.1f%%  %5.1f%%  %5.1f  %5.1f  %7.1f  %7.2f  %5d  %3d  %7d  %5d  %s\n", s.level, s.runs,
                    share(s.finished, s.runs), share(s.three, s.runs), mean, s.best / 10.0, s.t3 / 10.0,
                    s.best ? double(s.best) / s.t3 : 0.0, cause("crash"), cause("pit"), cause("timeout"),
                    cause("stuck"), topPlaces(s, 4).c_str());
    }
    std::printf("\nchapter  levels  runs  finish  3-star  lowest-finish  levels-with-3*  best/3*(median)\n");
    for (int c = 1; c <= 7; ++c) {
        int levels = 0, runs = 0, finished = 0, three = 0, withThree = 0;
        double lowest = 101.0;
        std::vector<double> ratios;
        for (const LevelSum& s : sums) {
            if ((s.level - 1) / 10 + 1 != c) continue;
            ++levels;
            runs += s.runs;
            finished += s.finished;
            three += s.three;
            withThree += s.three > 0;
            lowest = std::min(lowest, share(s.finished, s.runs));
            if (s.best) ratios.push_back(double(s.best) / s.t3);
        }
        if (!levels) continue;
        std::sort(ratios.begin(), ratios.end());
        std::printf("%7d  %6d  %4d  %5.1f%%  %5.1f%%  %12.1f%%  %14d  %15.2f\n", c, levels, runs, share(finished, runs),
                    share(three, runs), lowest, withThree, ratios.empty() ? 0.0 : ratios[ratios.size() / 2]);
    }
}

void printJson(const std::vector<LevelSum>& sums, const PopulationSpec& spec)
{
    std::printf("{\"players\": %d, \"seed\": %u, \"archetype\": \"%s\", \"levels\": [", spec.players, spec.seed,
                spec.archetype.c_str());
    for (size_t i = 0; i < sums.size(); ++i) {
        const LevelSum& s = sums[i];
        std::printf("%s\n {\"level\": %d, \"runs\": %d, \"finished\": %d, \"three_stars\": %d, \"mean_time\": %.2f, "
                    "\"best_time\": %.1f, \"three_star_time\": %.1f, \"causes\": {",
                    i ? "," : "", s.level, s.runs, s.finished, s.three,
                    s.finished ? s.timeSum / s.finished / 10.0 : 0.0, s.best / 10.0, s.t3 / 10.0);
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
    std::printf("\n]}\n");
}

} // namespace

int populationCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2, {"levels", "players", "seed", "archetype", "wheels", "truck", "jobs"},
                 {"json", "runs"}))
        return 2;
    PopulationSpec spec;
    spec.players = o.number("players", 200);
    spec.seed = unsigned(o.number("seed", 1));
    spec.archetype = o.text("archetype", "drawn");
    const std::vector<int> levels = numberSpan(o.text("levels", "1-70"));
    const int jobs = o.number("jobs", 4);
    // Tasks: chunks of players on a level.
    const int chunks = (spec.players + kChunk - 1) / kChunk;
    const int tasks = int(levels.size()) * chunks;
    const GamePaths paths = GamePaths::fromEnvironment();
    std::unique_ptr<HeadlessGame> game;
    LevelRunner runner;
    runner.wheelSet = o.number("wheels", 0);
    runner.truckType = o.number("truck", 0);
    const std::vector<std::string> texts = runJobs(
        jobs, tasks,
        [&] {
            game = std::make_unique<HeadlessGame>(paths);
            return game->ok();
        },
        [&](int task) {
            const int level = levels[size_t(task / chunks)];
            const int first = task % chunks * kChunk;
            std::string text;
            for (const PlayerRun& r : runPopulation(runner, level, spec, first, std::min(spec.players, first + kChunk)))
                text += formatRun(r) + "\n";
            return text;
        });
    std::map<int, std::vector<PlayerRun>> byLevel;
    for (const std::string& text : texts) {
        std::istringstream in(text);
        std::string line;
        PlayerRun r;
        while (std::getline(in, line))
            if (parseRun(line, &r)) byLevel[r.level].push_back(r);
    }
    if (o.has("runs")) {
        for (const auto& [level, runs] : byLevel)
            for (const PlayerRun& r : runs)
                std::printf("%s\n", formatRun(r).c_str());
        return 0;
    }
    std::vector<LevelSum> sums;
    for (int level : levels)
        sums.push_back(sumLevel(level, byLevel[level]));
    if (o.has("json"))
        printJson(sums, spec);
    else
        printText(sums);
    return 0;
}

} // namespace levelrun
