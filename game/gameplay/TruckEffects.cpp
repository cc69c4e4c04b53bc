#include "gameplay/TruckEffects.h"

// The particle engine is not linked yet: the truck runs without its effects.

tailSmoke* resetOrAddTailSmoke(Truck*, tailSmoke* smoke, const tern::Vec2&)
{
    return smoke;
}

void removeTailSmoke(Truck*, tailSmoke*) {}

void pointTailSmoke(tailSmoke*, float, float) {}

littleExplosion* resetOrAddExplosion(Truck*, littleExplosion* explosion, const tern::Vec2&)
{
    return explosion;
}

tern::ParticleSystemQuad* resetOrAddDirt(Truck*, tern::ParticleSystemQuad* dirt, const tern::Vec2&)
{
    return dirt;
}
