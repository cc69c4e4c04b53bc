// The player population as the level instrument: scripted players (see
// ScriptedPlayer) drawn from a seed, each run on a level, and what became of
// every run: finished or not, stars, time, and where and why a run ended.
//
//     levelrun::LevelRunner runner;
//     PopulationSpec spec;                       // 200 drawn players, seed 1
//     auto runs = runPopulation(runner, 12, spec, 0, spec.players);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LevelRunner.h"

class ScriptedPlayer;

namespace levelrun {

struct PopulationSpec {
    int players = 200;
    unsigned seed = 1;
    // "drawn" (the population), a named player ("throttle", "reckless",
    // "best"), or "plan": the kept plan with its inputs moved by -6 and +6
    // frames and given 0.1 s late, in turn.
    std::string archetype = "drawn";
    // The plan "plan" moves and delays; empty: the level's kept plan.
    Plan plan;
};

// Why a run ended short of the finish.
enum class EndCause { NONE, CRASH, PIT, TIMEOUT, STUCK };
const char* causeName(EndCause cause);

struct PlayerRun {
    int level = 0;
    int attempt = -1; // the trial layout's attempt, -1 for the level as kept
    std::string archetype = "drawn";
    int player = 0;
    bool finished = false;
    int stars = 0;
    int timeValue = 0;
    EndCause cause = EndCause::NONE;
    float endX = 0.0f; // metres, where a failed run ended
    int module = -1;   // the road module (0-based, in the level's order) it ended on or over, -1 none
};

// The pick-up draw (1..5) player i drives on.
inline unsigned drawOf(int player) { return unsigned(player % 5) + 1; }
// Players first..last-1 of the population described by the given PopulationSpec, on the level.
std::vector<PlayerRun> runPopulation(LevelRunner& runner, int level, const PopulationSpec& spec, int first, int last);
// Player i of a named or drawn population (not "plan"), as its runs play it.
std::unique_ptr<ScriptedPlayer> makePlayer(const PopulationSpec& spec, int player);
// One player's run, with the plan variant for "plan".
PlayerRun runOnePlayer(LevelRunner& runner, int level, const PopulationSpec& spec, int player);

// One line of text per run, and back.
std::string formatRun(const PlayerRun& run);
bool parseRun(const std::string& line, PlayerRun* run);

} // namespace levelrun
