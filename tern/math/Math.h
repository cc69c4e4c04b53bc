// Math: every math value type of the engine in one include.
//
//     #include "tern/math/Math.h"
//     tern::Mat4 m;                                   // identity
//     tern::Rect r(0, 0, 10, 10);
//     tern::AffineTransform t{1, 0, 0, 1, 5, 5};
#pragma once

#include "tern/math/AffineTransform.h"
#include "tern/math/Geometry.h"
#include "tern/math/Mat4.h"
#include "tern/math/MathBase.h"
#include "tern/math/MathUtil.h"
#include "tern/math/Plane.h"
#include "tern/math/Quaternion.h"
#include "tern/math/Vec2.h"
#include "tern/math/Vec3.h"
#include "tern/math/Vec4.h"
