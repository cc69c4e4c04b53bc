// Triangulator: ear clipping of a simple polygon into triangles.
//
//     std::vector<tern::Vec2> triangles;            // three corners per triangle
//     bool whole = Triangulator::process(outline, triangles);
//
// Either winding is accepted. A contour that cannot be finished (self-crossing
// or degenerate) stops after 2n tries without an ear and keeps the triangles
// found so far, answering false.
#pragma once

#include <vector>

#include "tern/math/Vec2.h"

class Triangulator {
public:
    // Signed area; positive for counter-clockwise contours.
    static float area(const std::vector<tern::Vec2>& contour);
    // P inside the counter-clockwise triangle ABC or on its border.
    static bool insideTriangle(const tern::Vec2& a, const tern::Vec2& b, const tern::Vec2& c, const tern::Vec2& p);
    // Whether corner v of the remaining polygon V (n entries) is an ear.
    static bool snip(const std::vector<tern::Vec2>& contour, int u, int v, int w, int n, const std::vector<int>& V);
    // Appends the triangles of the contour to result; false when it gave up.
    static bool process(const std::vector<tern::Vec2>& contour, std::vector<tern::Vec2>& result);
};
