// tern_levels: the level tools in one program. Every subcommand plays levels
// headless at the fixed step, as fast as the machine goes, in --jobs
// processes; run it from a Release build.
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"

namespace {

// Only printed, never parsed: each command reads its own options, so a change to an option has to
// be made here as well.
const char* kHelp = R"(usage: tern_levels COMMAND [--option value ...]

commands:
  population  the scripted player population on levels (or on trial layouts): per level and
              per chapter the finish rate, the three-star rate (and on which pick-up draws),
              where and why runs fail, times against the three-star time
                --levels 2-70 | --layouts FILE   --players 200 --seed 1
                --archetype drawn|throttle|reckless|best|plan, or several with their players:
                            drawn:200,best:10,reckless:5,plan:15
                --wheels K --truck T --jobs 4 [--json: one object a level or layout] [--runs]
                [--views: each one's hazard view times too]
  report      per level: the kept plan on every pick-up draw, moved by -6 and +6 frames and
              given 0.1 s late; full throttle; the reckless player; slips; hazard view times
                --levels 1-70 --jobs 4 [--tsv] [--slips] [--hazards: every edge]
  search      finds a plan of the scripted driver for each level and keeps it in --out
                --levels 2-10 --out game/levels/plans --seconds 300 --stars 3 --spin auto|none
                --rng 0 --wheels K --truck T --jobs 3
  trace       the course of one run: every tenth frame, and every frame the damage rises
                --level 7 [--plan FILE | --archetype NAME --player N --players-seed 1] --seed 1
                --wheels K --truck T
                [--layouts FILE] [--zones 'x:speed ...']
  wheels      level 1 with each wheel set, driven by a battery of rhythmic players
                --sets 0-13 --runs 2000 --battery-seed 12345 --resources DIR --jobs 1
  layouts     drives trial layouts (the layout picker's file format) three ways
                --layouts FILE --jobs 1 [--slips]

Paths: TERN_TEST_DATA and TERN_RESOURCES, else the source tree's tests/data and resources.
)";

} // namespace

// Picks the subcommand from the first argument and returns that command's result as the exit
// status. Help is dealt with first, so asking for it never starts a game.
int main(int argc, char** argv)
{
    // The argc test has to come first, because the others read argv[1]. A call without arguments
    // prints the same help but returns 2, so a script can tell a missing command from a request
    // for help, which returns 0.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        std::fputs(kHelp, stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    // Looks through all the remaining arguments before the command name is checked. 'trace --level
    // 7 --help' therefore prints the help and plays nothing, and an unknown command followed by
    // --help also returns 0.
    for (int i = 2; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    // Each command gets the whole argument list, program and command name included, and has to
    // start reading its options at index 2, as traceCommand does.
    if (command == "population") return levelrun::populationCommand(argc, argv);
    if (command == "report") return levelrun::reportCommand(argc, argv);
    if (command == "search") return levelrun::searchCommand(argc, argv);
    if (command == "layouts") return levelrun::layoutsCommand(argc, argv);
    if (command == "wheels") return levelrun::wheelsCommand(argc, argv);
    if (command == "trace") return levelrun::traceCommand(argc, argv);
    // Goes to stderr, which keeps stdout for results, and returns 2, the same status traceCommand
    // gives for options it can't parse.
    std::fprintf(stderr, "unknown command '%s' (tern_levels --help)\n", command.c_str());
    return 2;
}
