// Vertex layouts that the renderer and the drawing nodes hand to GL.
//
//     V3F_C4B_T2F_Quad quad;                       // tl, bl, tr, br
//     quad.tl.vertices = Vec3(0, 10, 0);
//     quad.tl.colors = Color4B::WHITE;
//     quad.tl.texCoords = Tex2F(0, 0);
//
// The layouts are fixed: GL reads them through attribute pointers with fixed
// strides and offsets.
#pragma once

#include "tern/base/Types.h"
#include "tern/math/Vec2.h"
#include "tern/math/Vec3.h"

namespace tern {

// A pair of texture coordinates.
struct Tex2F {
    Tex2F() = default;
    Tex2F(float u_, float v_) : u(u_), v(v_) {}
    float u = 0.0f;
    float v = 0.0f;
};

// A vertex: 3D position, byte colour, texture coordinates (24 bytes).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// A 2D vertex of the draw node: position, byte colour, texture coordinates (20 bytes).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four corners of a quad, drawn as the triangles (0, 1, 2) and (3, 2, 1).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "GL reads this layout with stride 24");
static_assert(sizeof(V2F_C4B_T2F) == 20, "GL reads this layout with stride 20");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "four packed corners");

} // namespace tern
