// The chassis outlines of the trucks: three convex polygons per truck, each
// one fixture of the chassis body.
//
//     for (int i = 0; i < 3; ++i) {
//         const TruckPolygon& p = truckChassis(productOfTruck(type))[i];
//         shape.Set(p.vertices, p.count);
//     }
#pragma once

#include <box2d/box2d.h>

struct TruckPolygon {
    int count;
    b2Vec2 vertices[8];
};

// The three polygons of the truck sold as that product (1..10, 23..26);
// any other product gets truck 0's.
const TruckPolygon* truckChassis(int product);

// The product number of truck type 0..13 (0..9 -> 1..10, 10..13 -> 23..26).
constexpr int productOfTruck(int type) { return type < 10 ? type + 1 : type + 13; }
