// The level data checked from the tables alone: the module table's counts,
// orders and offsets, level 1 point for point, the terrains, the value rules
// (1/640 m grid, box ranges, pixel ranges, arcs) and the totals of the set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "levels/LevelData.h"

using levels::LevelData;
using levels::ModuleData;
using tern::Vec2;

namespace {

// Per level, per segment ('|'), the point counts of its modules in calling
// order; "y-10" marks a module whose offset y is -10.
const char* const kModuleTable[levels::kLevelCount] = {
    "4|5|6|7|5",
    "10,7,31y-10|9|9,5,30y-20|4|5",
    "16|30,3|5,5,32|7|3",
    "5|4,18,4|4,18,3|8|3",
    "16|4,3,13|8|4,4,15,4|7",
    "4|3,6,29|12,3,4|5,4,27|5",
    "2,6|8,22,2|7,29|3,5,16,11|5",
    "4,21,25,2|15,4,5|4,4,34|2,4,3,2|2,3",
    "3,5,5|5,11,3,22|3,11,3,3,2|2,6,22,2|4,5",
    "9|3,25,31,3|24,3,25,26|6,2,5,4|4,4",
    "3,5,2|26,20,4,27,8|27,40,4,2|12,13,2,18|5,3",
    "3,29,3,3|5,25,39|2,23,56,4,2|3,2,6,3|5,6",
    "3,26|3,2,2,4,20,22|10,4,2,4|4,6,12|4,3,3",
    "12,3,23|25,5,23,17,25|11,5,2,4|4,4,5,8|4,2,3",
    "12,3,3,15,7|4,5,26,3|8,5|6,3,9|8",
    "5,15,10|4,6,2,14,15,7,21|6,25,4,3,9|13,3,18,4|3",
    "29,26,3|9,5|6,5,31,19,48|6,24,3,64|5,3",
    "4,6,27|23,28,13|54,4,31,30|9,4|14,24",
    "12,11|13,15|29,25,13,5,16|3,8,4,13|4,5",
    "3,25|13,2,17|5,35,2,6,8|7,6|17,3",
    "11,4|2,5|5,5,2,33,3,24|11,5,18|5,3",
    "4,5|7,6|8,3,26,37|5,14,32,2|7,7",
    "3|5,28,30,7,27,3,28|3,26,32|9,13|6,4",
    "8|16,2,26,24|10,4,3,25|10,20,25|5,2,30",
    "3,2,2,2,2|11,10|11,26,20,16,9|4,36,35|8",
    "11|51,8,22,3|5,4|8,26,2,28|16,2",
    "6|7,19,29,29,28|6,26,2,2|17,27,10|7,6",
    "2,37,28|7,38|4,45,11,3|2,2|26,14,2",
    "6|37,21,24,26,2,2|4,4,4,40|3,20,35|4,4",
    "19|16,42,2,27,28,26|29,14|7,5,30,25,16|8",
    "3|15,27,26,37|5|2,19,32,3,36,28|14,26,2,2",
    "6|3,32,2,21,25,36|3,5,3,3|8,36,10|7",
    "9|4,29,4,14|26,9,28|5,4,9|9,2",
    "7|14,66,32,3|4,6,4,4,2|4,3,33,35|4,6",
    "6|5,72|4,21,22|6,34,22,3|3,21,22",
    "4|2,30,2,22|23,30,29,26,49|6,20,21|8,5",
    "4|7,21,31,29,35|4,28,18|4,26,14,15,2|9,4",
    "4,25|4,3,23,20,4,12|18,29,2|3|23,13,28,24",
    "4|5,30,9|9,18,18,19,33,30,32,24|7|3,21,5",
    "4|8,17,14|21,17,28,40,27,26|27,38,6|7,18,2",
    "3|10,2,59,41,6,29|3|4,28,30,2|3",
    "2|15,27|11,3,57,54,28|3,3,3,33|3",
    "2|14,30,30,29,26|2|2,28,14,20,5|4",
    "2|23,22,4,33,34,31,27|3,3|2,3,35,30,23|3",
    "2|15,25|3,25,2,24,18,2|5,3,7|3",
    "2|5,28,7,4|19,30|19,21,2,30,31,32|4",
    "3|8,2,3,8|17,32|36,19,11,35,31,33,25|4",
    "3|15,18,15|2,27,15,13,31,26,2,22|10|4,3",
    "2|2,3,29,15,18|10|2,33,30,20,11|4",
    "3|4,2,28,25,15,2|12,44|22,30,29,15,4|5",
    "3|3,4,6|28,2,3|8,28,8,40,4|5",
    "5|2,26,16,3|6|31,19,27,47,15,4|3",
    "3|6|33,24,4,29,44,32,2|2,14,30,3,6|4",
    "3|2,3|3,6,21,4,23,15,25,26,16|17|3",
    "2,3|3,28,22,45,5|13|8,2,3,20,28|7",
    "4|30,2,20,6|38,19|3,39,8|4",
    "2|3,29,3,19,3|2,7,4|2,2,23,6|3",
    "2|3,29,27,50,6|4,15,3|4,16,4,5|3",
    "2|5,24,3,22,15,24|3|5,3,17|3,3,3,5",
    "10,10|10,2,2,2|19,3|4,27,15,23,27,21,5|3",
    "2|4,3,4,8,3|2|7,7,4,5,3|28,3",
    "2|3,23,4,26|12,8,5|12,3,8,29,23,3|3",
    "2|13,34,41,23|3,37,12,34,5|4,3,7,3|3",
    "2|6,15,15,11|12,4,3,24,8|12,4,2,23,3|12",
    "2|3,4,6,4,2|4,5|12,7,24,20,4|3",
    "6|17,29,2|4,2,28,35,23|3,12|3",
    "6|2,23,29,36,32|7|4,25,2,21,19|3",
    "8|4,31,31,4|7,3|4,32,3,23,4|3",
    "5|2,33,46,30,5|9|25,20,21,3,3,2,8|3",
    "5|3,30,26,30,41,7|26,27|41,11,6,2,2|3",
};

// One module as the table gives it. Segments count from 1, as ModuleData::segment does; offsetY is
// in layer pixels and 0 unless the entry carries a "y".
struct ExpectedModule {
    int segment;
    int count;
    float offsetY;
};

// Reads one row of kModuleTable into a flat list, in the order the level data must keep. Level 2's
// "10,7,31y-10|9|..." starts {1, 10, 0}, {1, 7, 0}, {1, 31, -10}, {2, 9, 0}. The level must be 1
// to kLevelCount, as it indexes the table directly.
std::vector<ExpectedModule> expectedModules(int level)
{
    std::vector<ExpectedModule> out;
    std::stringstream segments(kModuleTable[level - 1]);
    std::string cell;
    // The segment number is the cell's place in the row, so a segment without modules would still
    // need its own cell to keep the later ones in step.
    for (int segment = 1; std::getline(segments, cell, '|'); ++segment) {
        std::stringstream entries(cell);
        std::string entry;
        while (std::getline(entries, entry, ',')) {
            size_t y = entry.find('y');
            float offsetY = y == std::string::npos ? 0.0f : std::stof(entry.substr(y + 1));
            // std::stoi stops at the first character that is no digit, so "31y-10" gives the count
            // 31 without cutting the offset off first.
            out.push_back({segment, std::stoi(entry), offsetY});
        }
    }
    return out;
}

// Unscaled layer pixels of a module point.
Vec2 modulePixel(const LevelData& level, const ModuleData& module, const Vec2& p)
{
    // Module points are measured from the centre of the terrain's box at 64 pixels a unit, so half
    // the box is added to the module's offset. The box depends on the terrain: the same point may
    // land elsewhere in a level of the other one.
    tern::Size box = levels::terrainBox(level.terrain);
    return Vec2(module.offset.x + box.width * 0.5f + p.x * 64.0f, module.offset.y + box.height * 0.5f + p.y * 64.0f);
}

// True when v is the float nearest to a whole number of 1/640 steps, each 0.1 pixel at 64 pixels a
// unit. -6.1484375 is -3935 steps and passes. The sum is done in double and narrowed at the end,
// so steps a float can't hold exactly, such as 4.60625 (2948 steps), still compare equal.
bool onGrid(float v)
{
    double units = std::round(double(v) * 640.0);
    return float(units / 640.0) == v;
}

// Also gives the arc's sweep: the angle it turns through about its centre.
bool isModuleArcOfCircle(const ModuleData& m, float* radius, double* sweep)
{
    // The circle through the first, middle and last points; every point on it.
    auto px = [&](int i) { return Vec2(m.points[i].x * 64.0f, m.points[i].y * 64.0f); };
    // For 20 points these are points 0, 10 and 19: far apart, so that the grid's rounding moves
    // the computed centre little.
    Vec2 a = px(0), b = px(m.count / 2), c = px(m.count - 1);
    // Four times the signed area of the triangle a, b, c: it is zero when the three lie on one
    // line, and the centre's formula below divides by it.
    double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    // No circle goes through points in a line. This return and the one in the loop below leave
    // radius and sweep as the caller set them.
    if (std::fabs(d) < 1e-6) return false;
    double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    // The centre is the point equally far from a, b and c, so r may be taken from any of the
    // three.
    double ux = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    double uy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    double r = std::hypot(a.x - ux, a.y - uy);
    for (int i = 0; i < m.count; ++i) {
        Vec2 p = px(i);
        // Half a pixel of slack, as the points are rounded to the 0.1 pixel grid and the centre
        // comes from three such points.
        if (std::fabs(std::hypot(p.x - ux, p.y - uy) - r) > 0.5) return false;
    }
    *radius = float(r);
    *sweep = 0.0;
    // The sweep is summed step by step because the angle between the two ends alone can't tell a
    // 300 degree arc from a 60 degree one. The steps are signed, so a chain that turned back would
    // lose sweep.
    for (int i = 1; i < m.count; ++i) {
        const Vec2 p = px(i - 1), q = px(i);
        // atan2 jumps from 180 to -180 degrees; the remainder brings each step back to the short
        // way round. From 170 to -170 degrees the plain difference is -340, the remainder 20. This
        // holds as long as neighbouring points are less than half a turn apart.
        const double from = std::atan2(p.y - uy, p.x - ux), to = std::atan2(q.y - uy, q.x - ux);
        *sweep += std::remainder(to - from, 2.0 * M_PI);
    }
    *sweep = std::fabs(*sweep) * 180.0 / M_PI;
    return true;
}

// A module of level 1 as it must be: offsetX in layer pixels, the points in box units from the
// box's centre.
struct Level1Module {
    int offsetX;
    std::vector<Vec2> points;
};

// One module a segment, 2000 pixels apart. The test compares the values exactly, so a change to
// level 1's data, however small, has to be made here too.
const Level1Module kLevel1[] = {
    {0, {{-6.1484375f, -1.0828125f}, {-4.60625f, -1.0390625f}, {4.359375f, 5.853125f}, {13.325f, 7.9046875f}}},
    {2000,
     {{-11.659375f, 5.975f},
      {-4.7515625f, 3.6921875f},
      {-0.375f, 5.303125f},
      {3.965625f, 3.653125f},
      {13.7765625f, 7.1359375f}}},
    {4000,
     {{-8.64375f, 6.746875f},
      {-3.765625f, 5.1078125f},
      {-1.4203125f, 5.596875f},
      {0.6f, 5.0796875f},
      {2.75625f, 2.3984375f},
      {14.23125f, 5.5046875f}}},
    {6000,
     {{-11.1140625f, 4.7703125f},
      {-7.4140625f, 7.1296875f},
      {-4.2671875f, 6.9390625f},
      {-2.4296875f, 1.0078125f},
      {0.2421875f, 1.2140625f},
      {2.634375f, 4.2046875f},
      {13.571875f, 7.3171875f}}},
    {8000,
     {{-12.353125f, 5.7609375f},
      {-8.1921875f, 6.30625f},
      {-5.9921875f, 8.1515625f},
      {-4.596875f, 7.825f},
      {5.175f, 1.1328125f}}},
};

} // namespace

// Holds the table and the level data together, module by module in the same order, so a re-laid
// level needs its row in kModuleTable changed with it. The numbers just outside the range, 0 and
// 71, must give null.
TEST(LevelData, EveryLevelFollowsTheModuleTable)
{
    EXPECT_EQ(levels::levelData(0), nullptr);
    EXPECT_EQ(levels::levelData(71), nullptr);
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const LevelData* data = levels::levelData(level);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->number, level);
        EXPECT_EQ(data->terrain, level <= 40 ? levels::Terrain::A : levels::Terrain::B);
        std::vector<ExpectedModule> expected = expectedModules(level);
        // An assertion, not an expectation: the loop below indexes expected by the data's own
        // count.
        ASSERT_EQ(data->moduleCount, int(expected.size()));
        for (int i = 0; i < data->moduleCount; ++i) {
            const ModuleData& m = data->modules[i];
            EXPECT_EQ(m.segment, expected[i].segment) << "module " << i;
            EXPECT_EQ(m.count, expected[i].count) << "module " << i;
            // Exact comparison works here, since whole multiples of 2000 are exact in a float:
            // segment 3 must sit at 4000.
            EXPECT_EQ(m.offset.x, 2000.0f * float(expected[i].segment - 1)) << "module " << i;
            EXPECT_EQ(m.offset.y, expected[i].offsetY) << "module " << i;
        }
    }
}

TEST(LevelData, LevelOneIsBuiltPointForPoint)
{
    const LevelData* data = levels::levelData(1);
    ASSERT_EQ(data->moduleCount, 5);
    for (int i = 0; i < 5; ++i) {
        const ModuleData& m = data->modules[i];
        // Stops the test on a differing count, as the loop below reads both lists by the same
        // index.
        ASSERT_EQ(m.count, int(kLevel1[i].points.size()));
        EXPECT_EQ(m.offset.x, float(kLevel1[i].offsetX));
        for (int j = 0; j < m.count; ++j) {
            EXPECT_EQ(m.points[j].x, kLevel1[i].points[j].x) << i << "," << j;
            EXPECT_EQ(m.points[j].y, kLevel1[i].points[j].y) << i << "," << j;
        }
    }
    // The first module's first point lands at (1213.0, 1461.4) once doubled.
    Vec2 p = modulePixel(*data, data->modules[0], data->modules[0].points[0]) * 2.0f;
    // -6.1484375 * 64 = -393.5, and 1213.0 / 2 = 606.5, so this also pins half the box's width to
    // about 1000. Likewise y, -69.3 and 730.7, pins half its height to about 800.
    EXPECT_NEAR(p.x, 1213.0f, 0.05f);
    EXPECT_NEAR(p.y, 1461.4f, 0.05f);
}

// Joins the five segments of each terrain into one strip of pixels and checks its first two and
// last two points, the flat stretches at about y 800 where a level starts and ends.
TEST(LevelData, TerrainsHaveTheirSegmentsAndPlateaus)
{
    struct Case {
        levels::Terrain terrain;
        int counts[5];
        Vec2 first, second, beforeLast, last;
    };
    const Case cases[] = {
        {levels::Terrain::A,
         {20, 18, 18, 18, 18},
         {1.3f, 798.4f},
         {582.6f, 801.2f},
         {9399.6f, 798.2f},
         {10007.9f, 801.1f}},
        {levels::Terrain::B,
         {19, 17, 15, 15, 10},
         {1.7f, 798.8f},
         {579.9f, 799.8f},
         {9400.8f, 801.7f},
         {10007.4f, 800.6f}},
    };
    for (const Case& c : cases) {
        const levels::TerrainSegmentData* segs = levels::terrainSegments(c.terrain);
        tern::Size box = levels::terrainBox(c.terrain);
        std::vector<Vec2> px;
        for (int k = 0; k < levels::kSegmentCount; ++k) {
            // The loop runs to the segment's own count, so a wrong count is reported and the other
            // checks still run.
            EXPECT_EQ(segs[k].count, c.counts[k]);
            for (int i = 0; i < segs[k].count; ++i) {
                const Vec2& p = segs[k].points[i];
                EXPECT_TRUE(onGrid(p.x) && onGrid(p.y));
                // Terrain segments step by 2002 pixels, not by the modules' 2000.
                px.emplace_back(2002.0f * float(k) + p.x * 64.0f + box.width * 0.5f, p.y * 64.0f + box.height * 0.5f);
                EXPECT_GE(px.back().y, 62.0f);
            }
        }
        EXPECT_NEAR(px[0].x, c.first.x, 0.05f);
        EXPECT_NEAR(px[0].y, c.first.y, 0.05f);
        EXPECT_NEAR(px[1].x, c.second.x, 0.05f);
        EXPECT_NEAR(px[1].y, c.second.y, 0.05f);
        EXPECT_NEAR(px[px.size() - 2].x, c.beforeLast.x, 0.05f);
        EXPECT_NEAR(px[px.size() - 2].y, c.beforeLast.y, 0.05f);
        EXPECT_NEAR(px.back().x, c.last.x, 0.05f);
        EXPECT_NEAR(px.back().y, c.last.y, 0.05f);
    }
}

TEST(LevelData, PointsFollowTheValueRules)
{
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const LevelData& data = *levels::levelData(level);
        for (int i = 0; i < data.moduleCount; ++i) {
            const ModuleData& m = data.modules[i];
            // Two points make one edge, the least a module can be; the 72 below is the largest
            // module in the set's totals.
            ASSERT_GE(m.count, 2);
            ASSERT_LE(m.count, 72);
            for (int j = 0; j < m.count; ++j) {
                const Vec2& p = m.points[j];
                EXPECT_TRUE(onGrid(p.x) && onGrid(p.y)) << i << "," << j;
                // The ranges are in box units: -15.5953125 and 15.6 are 998.1 pixels left and
                // 998.4 right of the box's centre.
                EXPECT_GE(p.x, -15.5953125f);
                EXPECT_LE(p.x, 15.6f);
                EXPECT_GE(p.y, -11.31875f);
                EXPECT_LE(p.y, 15.5234375f);
                Vec2 px = modulePixel(data, m, p);
                // Unlike the ranges above, this takes in the module's offset and the terrain's
                // box. The 0.01 allows for float rounding.
                EXPECT_GE(px.y, 275.6f - 0.01f) << i << "," << j;
                EXPECT_LE(px.y, 1993.5f + 0.01f) << i << "," << j;
            }
            // From 20 points on a module counts as an arc, here and in the totals; shorter ones
            // may have any shape.
            if (m.count >= 20) {
                float radius = 0.0f;
                double sweep = 0.0;
                EXPECT_TRUE(isModuleArcOfCircle(m, &radius, &sweep)) << "module " << i;
                // Open: the chain never comes back round to its start.
                EXPECT_LT(sweep, 345.0) << "module " << i;
                // Sweep stays 0 when the points lie on no circle, so this fails along with the
                // check of the arc itself.
                EXPECT_GT(sweep, 0.0) << "module " << i;
            }
        }
        const ModuleData& first = data.modules[0];
        const ModuleData& last = data.modules[data.moduleCount - 1];
        // The road's two ends are the first module's first point and the last module's last. The
        // bounds below keep them between the terrain's end plateaus: 594.2 is past the 582.6 where
        // terrain A's first stretch ends, 9371.5 short of the 9399.6 where its last begins. Level
        // 1 starts at 606.5.
        float firstX = modulePixel(data, first, first.points[0]).x;
        float lastX = modulePixel(data, last, last.points[last.count - 1]).x;
        EXPECT_GE(firstX, 594.2f - 0.01f);
        EXPECT_LE(firstX, 1423.9f + 0.01f);
        EXPECT_GE(lastX, 8634.4f - 0.01f);
        EXPECT_LE(lastX, 9371.5f + 0.01f);
    }
}

// Sums over the whole set, so an edit to a single level shows here even if its own rules still
// hold. The figures hang together: edges are points less modules, 13134 - 1001 = 12133.
TEST(LevelData, TheWholeSetHasItsTotals)
{
    int modules = 0, points = 0, edges = 0, leftward = 0, leftwardInArcs = 0, twoPoint = 0, largest = 0, arcs = 0;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const LevelData& data = *levels::levelData(level);
        modules += data.moduleCount;
        for (int i = 0; i < data.moduleCount; ++i) {
            const ModuleData& m = data.modules[i];
            points += m.count;
            edges += m.count - 1;
            twoPoint += m.count == 2;
            arcs += m.count >= 20;
            largest = std::max(largest, m.count);
            for (int j = 1; j < m.count; ++j) {
                // An edge that runs back to the left, as the road does on the far part of an arc;
                // a vertical edge doesn't count. 2501 of the 2883 are in arcs, which leaves 382 in
                // shorter modules.
                if (m.points[j].x < m.points[j - 1].x) {
                    ++leftward;
                    leftwardInArcs += m.count >= 20;
                }
            }
        }
    }
    EXPECT_EQ(modules, 1001);
    EXPECT_EQ(points, 13134);
    EXPECT_EQ(edges, 12133);
    EXPECT_EQ(leftward, 2883);
    EXPECT_EQ(leftwardInArcs, 2501);
    EXPECT_EQ(twoPoint, 109);
    EXPECT_EQ(arcs, 298);
    EXPECT_EQ(largest, 72);
}

TEST(LevelData, EveryModuleIsRoadNothingHangsOverAnother)
{
    // Levels 2-70 lay their modules out left to right: each one's x span
    // ends where the next one's begins or before, so no module hangs over
    // another (level 1, given, does the same).
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const LevelData& data = *levels::levelData(level);
        // Far left of any module, so the first one always passes.
        float previousRight = -1e9f;
        for (int i = 0; i < data.moduleCount; ++i) {
            const ModuleData& m = data.modules[i];
            float left = 1e9f, right = -1e9f;
            for (int j = 0; j < m.count; ++j) {
                const float x = modulePixel(data, m, m.points[j]).x;
                // The span needs every point: an arc runs back on itself, so its end points need
                // not be its outermost ones.
                left = std::min(left, x);
                right = std::max(right, x);
            }
            // Neighbours may meet, with half a pixel of overlap allowed. Comparing each module
            // with the one before is enough, as the spans then follow one another along the road.
            EXPECT_GE(left, previousRight - 0.5f) << "module " << i;
            previousRight = right;
        }
    }
}

TEST(LevelData, LaterChaptersHaveMoreGaps)
{
    // Per chapter of ten levels, the jumps: a gap of more than 20 pixels
    // between one module and the next.
    int gaps[7] = {};
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const LevelData& data = *levels::levelData(level);
        // Chapters count from 0 here: level 10 is in 0, level 11 in 1 and level 70 in 6, the last
        // place in gaps.
        const int chapter = (level - 1) / 10;
        for (int i = 0; i + 1 < data.moduleCount; ++i) {
            const ModuleData& m = data.modules[i];
            const ModuleData& next = data.modules[i + 1];
            float right = -1e9f, left = 1e9f;
            for (int j = 0; j < m.count; ++j)
                right = std::max(right, modulePixel(data, m, m.points[j]).x);
            for (int j = 0; j < next.count; ++j)
                left = std::min(left, modulePixel(data, next, next.points[j]).x);
            // Only the distance in x counts, not a step in height. Level 1's first module ends at
            // 1852.8 and its second begins at 2253.8: 401 pixels, a gap.
            gaps[chapter] += left - right > 20.0f;
        }
    }
    // Only the ends of the game are compared: the last chapter with the first, and the last three
    // with the first three. The fourth is in neither sum, and the chapters between need not rise
    // one by one.
    EXPECT_GT(gaps[6], gaps[0]);
    EXPECT_GT(gaps[6] + gaps[5] + gaps[4], gaps[0] + gaps[1] + gaps[2]);
}
