// Plane: a normal and a distance from the origin, for 3D hit tests.
//
//     tern::Plane ground;                        // normal (0, 0, 1), distance 0
//     ground.distance = 5.0f;                  // the z = 5 plane
#pragma once

#include "tern/math/Vec3.h"

namespace tern {

class Plane {
public:
    Vec3 normal;
    float distance;

    // Normal (0, 0, 1), distance 0: the z = 0 plane.
    constexpr Plane() : normal(0.0f, 0.0f, 1.0f), distance(0.0f) {}
};

} // namespace tern
