// The gameplay's three particle effects, configured in code: the crash
// explosion and the exhaust of a truck, and the sparkle of a collected
// pick-up. Their owners make one on first use, keep the pointer and reset the
// same system on later uses.
//
//     auto* smoke = tailSmoke::create(30);
//     truck->addChild(smoke);
//     ...
//     smoke->resetSystem();
#pragma once

#include "tern/particles/ParticleSystemQuad.h"

// A short orange burst of "fire.png" (0.2 s).
class littleExplosion : public tern::ParticleSystemQuad {
public:
    // An autoreleased system of `count` particles; null when it cannot be made.
    static littleExplosion* create(unsigned count);
    virtual bool initWithTotalParticles(unsigned count);
    using tern::ParticleSystemQuad::initWithTotalParticles;
};

// A grey exhaust that blows backwards until it is removed.
class tailSmoke : public tern::ParticleSystemQuad {
public:
    static tailSmoke* create(unsigned count);
    virtual bool initWithTotalParticles(unsigned count);
    using tern::ParticleSystemQuad::initWithTotalParticles;
};

// A swirl of "stars.png" (0.5 s).
class particleFlower : public tern::ParticleSystemQuad {
public:
    static particleFlower* create(unsigned count);
    virtual bool initWithTotalParticles(unsigned count);
    using tern::ParticleSystemQuad::initWithTotalParticles;
};
