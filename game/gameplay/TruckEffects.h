// The particle effects that a truck carries: exhaust smoke, the crash
// explosion and the dirt spray. Each is made on first use and reset on the
// next; these helpers keep the truck's code free of particle settings.
#pragma once

#include "tern/math/Vec2.h"

class Truck;
class littleExplosion;
class tailSmoke;
namespace tern {
class ParticleSystemQuad;
}

// Resets the smoke, or adds a new one (30 particles) to the truck at `at`.
tailSmoke* resetOrAddTailSmoke(Truck* truck, tailSmoke* smoke, const tern::Vec2& at);
// Takes the smoke off the truck for good.
void removeTailSmoke(Truck* truck, tailSmoke* smoke);
// Moves the smoke's outlet to x (keeping its height) and blows it at the angle, degrees.
void pointTailSmoke(tailSmoke* smoke, float x, float angle);
// Resets the explosion where it is, or adds a new one (50 particles) at `at`.
littleExplosion* resetOrAddExplosion(Truck* truck, littleExplosion* explosion, const tern::Vec2& at);
// Resets the dirt at `at`, or adds it from "dirty.plist" (start size x 2.5, transparent black start colour).
tern::ParticleSystemQuad* resetOrAddDirt(Truck* truck, tern::ParticleSystemQuad* dirt, const tern::Vec2& at);
