// tern_levels trace: the course of one run, for finding out what goes wrong
// where: every tenth frame, and every frame the damage rises, the truck's
// place, turn, speed and damage (and a player's pedal and spin).
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <box2d/box2d.h>

#include "Commands.h"
#include "HeadlessGame.h"
#include "Jobs.h"
#include "Options.h"
#include "PlanFile.h"
#include "Population.h"
#include "TrialLayouts.h"
#include "gameplay/ScriptedPlayer.h"
#include "gameplay/Truck.h"
#include "gameplay/mainSceneLayer.h"
#include "levels/LevelPlans.h"

namespace levelrun {

// Runs one level as a single runJobs job whose string gathers the whole trace, so nothing is
// printed until the run is over. The watch callback appends frame lines while the runner plays,
// then a summary line follows. Options that don't parse return 2 before any game is set up.
int traceCommand(int argc, char** argv)
{
    Options o;
    if (!o.parse(argc, argv, 2,
                 {"level", "plan", "archetype", "player", "seed", "players-seed", "wheels", "truck", "layouts", "zones",
                  "delay", "shift", "frames"},
                 {}))
        return 2;
    const int level = o.number("level", 1);
    std::string lines;
    const std::vector<std::string> out = runJobs(
        1, 1,
        [&] {
            // Static so the game outlives this setup callback and is still there when the job
            // below runs.
            static std::unique_ptr<HeadlessGame> game;
            GamePaths paths = GamePaths::fromEnvironment();
            game = std::make_unique<HeadlessGame>(paths);
            return game->ok();
        },
        [&](int) {
            LevelRunner runner;
            runner.wheelSet = o.number("wheels", 0);
            runner.truckType = o.number("truck", 0);
            runner.randomSeed = unsigned(o.number("seed", 1));
            std::string text;
            std::vector<TrialLayout> layouts;
            int runLevel = level;
            // Only the first layout in the file is traced, and its own level number replaces
            // --level for the run. A file that yields no layout ends the job with a message as its
            // text, before anything is played.
            if (o.has("layouts")) {
                layouts = readLayouts(o.text("layouts", ""));
                if (layouts.empty()) return std::string("no layout in ") + o.text("layouts", "") + "\n";
                useTrialLayout(&layouts[0], &runner);
                runLevel = layouts[0].level;
            }
            // Declared ahead of the watch, which captures it by reference: the archetype branch
            // fills it later, and the frame lines then carry the player's description. In the
            // other branches it stays null and that column is empty.
            std::unique_ptr<ScriptedPlayer> player;
            int lastDamage = 0;
            const Watch watch = [&](int frame, mainSceneLayer* layer) {
                Truck* truck = layer->getTruck();
                if (!truck) return;
                const int damage = layer->getDamage();
                // With damage 0 at frame 41 and 1 from frame 42 on, frame 42 is printed and frame
                // 43 is not, while frames 40 and 50 are printed anyway.
                if (frame % 10 == 0 || damage != lastDamage) {
                    // A truck without a body is reported with zero speed instead of being
                    // dereferenced.
                    const b2Vec2 v = truck->body ? truck->body->GetLinearVelocity() : b2Vec2(0, 0);
                    char line[200];
                    std::snprintf(line, sizeof line,
                                  "frame %4d x %7.0f y %6.0f rot %6.0f v %5.1f,%5.1f damage %d%s%s\n", frame,
                                  truck->getPositionX(), truck->getPositionY(), truck->getRotation(), v.x, v.y, damage,
                                  layer->isAcceleratePressed()  ? " A"
                                      : layer->isBrakePressed() ? " B"
                                                                : " -",
                                  player ? player->describe().c_str() : "");
                    text += line;
                }
                // Updated on unprinted frames too, so the comparison is with the last frame that
                // had a truck, not with the last line printed.
                lastDamage = damage;
            };
            LevelRun run;
            // The ways of driving exclude each other: --archetype wins over --zones, and both win
            // over --plan. Without any of them the level's kept plan is driven.
            if (o.has("archetype")) {
                // The population's player of that number, on its draw unless --seed says otherwise.
                PopulationSpec spec;
                spec.seed = unsigned(o.number("players-seed", 1));
                spec.archetype = o.text("archetype", "drawn");
                const int number = o.number("player", 0);
                player = makePlayer(spec, number);
                // Must come before runPlayer, as the runner carries the seed into the run; an
                // explicit --seed, already set above, is left alone.
                if (!o.has("seed")) runner.randomSeed = drawOf(number);
                text += player->profileText() + "\n";
                run = runner.runPlayer(runLevel, *player, o.number("frames", 6000), watch);
            } else if (o.has("zones")) {
                std::vector<SpeedZone> zones = parseZones(o.text("zones", ""));
                Plan framePlan;
                // The runner hands back the pedal steps it used through framePlan, so the plan
                // lines come after the frame lines in the output.
                run = runner.runZones(runLevel, zones, o.number("frames", 6000), &framePlan, watch);
                for (const PedalStep& st : framePlan)
                    text += "plan " + std::to_string(st.frame) + " " + std::to_string(st.holdSpeed) + "\n";
            } else {
                Plan plan = o.has("plan") ? readPlan(o.text("plan", "")) : levels::levelPlan(level);
                // An empty plan becomes full throttle from frame 0. This happens before the shift,
                // so --shift moves that fallback step as well.
                if (plan.empty()) plan = {{0, Pedal::ACCELERATE}};
                if (o.has("shift")) plan = shiftedPlan(plan, o.number("shift", 0));
                run = runner.runLevel(runLevel, plan, o.number("frames", 6000), watch, o.number("delay", 0));
            }
            char line[200];
            std::snprintf(line, sizeof line,
                          "level %d: finished %d frames %d time value %d x %.0f reason %d damage %d\n", runLevel,
                          run.finished, run.frames, run.timeValue, run.maxX, run.failReason, run.damage);
            // The trial pointer refers to an element of the local layouts vector, so it is cleared
            // before the job returns and the vector goes away.
            useTrialLayout(nullptr, &runner);
            return text + line;
        });
    std::fputs(out.empty() ? "" : out[0].c_str(), stdout);
    return 0;
}

} // namespace levelrun
