#include "tern/particles/ParticleData.h"

#include <cstddef>
#include <new>

namespace tern {

namespace {

// Every float array of the record, in one list so alloc and copy cannot miss one.
template <typename F> void forEachFloatArray(ParticleData& d, F f)
{
    for (std::vector<float>* a :
         {&d.posx,       &d.posy,        &d.startPosX,       &d.startPosY,     &d.colorR,           &d.colorG,
          &d.colorB,     &d.colorA,      &d.deltaColorR,     &d.deltaColorG,   &d.deltaColorB,      &d.deltaColorA,
          &d.size,       &d.deltaSize,   &d.rotation,        &d.deltaRotation, &d.timeToLive,       &d.dirX,
          &d.dirY,       &d.radialAccel, &d.tangentialAccel, &d.angle,         &d.degreesPerSecond, &d.radius,
          &d.deltaRadius}) {
        f(*a);
    }
}

} // namespace

bool ParticleData::alloc(int n)
{
    if (n < 0) return false;
    // Built aside, so a failure leaves this record as it was.
    ParticleData fresh = *this;
    try {
        forEachFloatArray(fresh, [n](std::vector<float>& a) { a.resize(static_cast<std::size_t>(n), 0.0f); });
        fresh.atlasIndex.resize(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    *this = std::move(fresh);
    return true;
}

void ParticleData::copy(int to, int from)
{
    forEachFloatArray(*this, [to, from](std::vector<float>& a) { a[to] = a[from]; });
    atlasIndex[to] = atlasIndex[from];
}

} // namespace tern
