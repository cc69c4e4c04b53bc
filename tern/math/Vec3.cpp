/*
 * Computes the cross product through MathUtil's float-array kernel, working on copies so dst may
 * be an operand.
 */
#include "tern/math/Vec3.h"

#include "tern/math/MathUtil.h"

namespace tern {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    const float va[3] = {a.x, a.y, a.z};
    const float vb[3] = {b.x, b.y, b.z};
    float r[3];
    MathUtil::crossVec3(va, vb, r);
    dst->x = r[0];
    dst->y = r[1];
    dst->z = r[2];
}

} // namespace tern
