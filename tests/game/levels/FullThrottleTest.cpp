// Full throttle on flat ground never rears a truck over, whichever truck and
// wheel set the player drives. Pulling away, the ground's friction under the
// wheels and the motors' reaction while they spin up lift the nose; the
// truck's weight, pressing down ahead of the rear wheels, holds it. A wheel's
// radius is half its picture's width and its mass and inertia grow with it
// (as r^2 and r^4), so a too-wide wheel picture makes a truck that rears on
// every start. The pictures are the game's own (resources/ipad), so the test
// checks the wheel widths the game ships.
//
// Two starts: from rest (the truck has landed and stands still), where the
// motor spins the wheels up hardest and the law is plain; and with the
// accelerator held from the first frame, as the truck drops onto the start,
// where the landing on spinning wheels adds a bounce.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LevelRunSupport.h"
#include "gameplay/Truck.h"
#include "tern/base/FileUtils.h"

namespace levelscene {
namespace {

// On the test world's even ground, from rest, the nose lifts by 4-10
// degrees with every truck whose weight wins, then settles; once the
// lifting moment wins the pitch runs away (past 20 degrees within half a
// second, then onto the truck's back).
constexpr float kPullAwayBound = 15.0f;
// A truck goes over once its centre of mass passes above the rear wheel's
// contact, at 56 degrees or more for these trucks (their centres of mass lie
// 1.2-1.25 m ahead of the rear axle and about 0.8 m above the ground). Short of that, a landing on spinning wheels
// or the knocks of a level's road tip the truck back further than even
// ground does: the first set itself tips truck 1 back by 40 degrees landing
// on the test world, and lets it down again.
constexpr float kOverBound = 45.0f;
constexpr int kRestFrames = 90;   // to land and stand still
constexpr int kDriveFrames = 240; // to reach top speed: the whole pull-away

struct Start {
    const char* name;
    int level;     // 0: the small test world's flat ground
    bool fromRest; // else the accelerator is held from the first frame
    float bound;   // degrees of nose-up pitch
};

// Level 1 is the given level; level 8 is where a wide wheel set first
// reared in a window.
constexpr Start kStarts[] = {
    {"flat world from rest", 0, true, kPullAwayBound},
    {"flat world landing", 0, false, kOverBound},
    {"level 1's start from rest", 1, true, kOverBound},
    {"level 8's start landing", 8, false, kOverBound},
};

class FullThrottleTest : public LevelRunTest {
protected:
    void SetUp() override
    {
        LevelRunTest::SetUp();
        // The game's truck and wheel pictures ahead of the fixtures' stand-ins.
        const char* resources = std::getenv("TERN_RESOURCES");
        auto* files = tern::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), std::string(resources ? resources : "resources") + "/ipad");
        files->setSearchPaths(paths);
    }

    // The highest nose-up pitch (degrees) of a full-throttle run while the
    // rear wheel is on the start's flat ground; the x where that flat ends.
    float maxPitch(const Start& start, float* flatEnd)
    {
        if (start.level == 0)
            levelFactory = [](int) -> mainSceneLayer* {
                return ScriptedLevel::create(
                    [](mainSceneLayer* l) {
                        const auto flat = flatSegment(0.0f);
                        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
                    },
                    nullptr);
            };
        const int wait = start.fromRest ? kRestFrames : 0;
        float pitch = -90.0f;
        *flatEnd = 0.0f;
        runLevel(start.level ? start.level : 1, {{0, Pedal::NONE, Spin::NONE}, {wait, Pedal::ACCELERATE, Spin::NONE}},
                 wait + kDriveFrames, [&](int frame, mainSceneLayer* layer) {
                     if (*flatEnd == 0.0f) *flatEnd = startFlatEnd(layer);
                     const Truck* truck = layer->getTruck();
                     if (!truck) return; // no truck picture: the run fails below
                     if (frame >= wait && !truck->isCrashed() &&
                         truck->rearWheelBody->GetPosition().x * 64.0f < *flatEnd)
                         pitch = std::max(pitch, truck->body->GetAngle() * 180.0f / b2_pi);
                 });
        levelFactory = nullptr;
        return pitch;
    }

    // Where the start's flat ground ends (the first stretch of road steeper
    // than 1 in 50), pixels.
    static float startFlatEnd(const mainSceneLayer* layer)
    {
        const tern::Vec2* points = layer->getTerrainPoints();
        const int count = layer->getTerrainPointCount();
        int i = 1;
        while (i + 1 < count && std::fabs(points[i + 1].y - points[i].y) < 0.02f * (points[i + 1].x - points[i].x))
            ++i;
        return points[i].x;
    }
};

// The worst pitch of each start per truck (over the wheel sets) and per
// wheel set (over the trucks), printed for the levels' notes.
void printWorst(const Start& start, const float worst[Truck::kTypes][Truck::kWheelSets])
{
    std::string trucks, sets;
    for (int i = 0; i < Truck::kTypes; ++i) {
        float t = -90.0f, w = -90.0f;
        for (int j = 0; j < Truck::kWheelSets; ++j) {
            t = std::max(t, worst[i][j]);
            w = std::max(w, worst[j][i]);
        }
        trucks += " " + std::to_string(int(std::lround(t)));
        sets += " " + std::to_string(int(std::lround(w)));
    }
    std::printf("%s, worst nose-up pitch (degrees) per truck:%s; per wheel set:%s\n", start.name, trucks.c_str(),
                sets.c_str());
}

TEST_F(FullThrottleTest, NoTruckOnAnyWheelSetRearsOverOnFlatGround)
{
    static_assert(Truck::kTypes == Truck::kWheelSets, "one table for both");
    for (const Start& start : kStarts) {
        float worst[Truck::kTypes][Truck::kWheelSets];
        for (truckType = 0; truckType < Truck::kTypes; ++truckType) {
            for (wheelSet = 0; wheelSet < Truck::kWheelSets; ++wheelSet) {
                float flatEnd = 0.0f;
                const float pitch = maxPitch(start, &flatEnd);
                worst[truckType][wheelSet] = pitch;
                // A start too short to pull away on would prove nothing: the
                // rear wheel stands at 190 px and needs a second or so.
                EXPECT_GT(flatEnd, 1000.0f) << start.name;
                // -90: the truck never stood on the start (no truck built).
                EXPECT_GT(pitch, -90.0f) << start.name << ", truck " << truckType << ", wheel set " << wheelSet;
                EXPECT_LT(pitch, start.bound) << start.name << ", truck " << truckType << ", wheel set " << wheelSet;
            }
        }
        printWorst(start, worst);
    }
    truckType = wheelSet = 0;
}

} // namespace
} // namespace levelscene
