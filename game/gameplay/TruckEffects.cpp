/*
 * Makes or restarts the particle systems attached to a truck. The resetOrAdd helpers take the
 * caller's current pointer and return the one to keep, or null when creation fails; the caller
 * must store that result, or the next call would add a second system.
 */
#include "gameplay/TruckEffects.h"

#include "gameplay/GameParticles.h"
#include "gameplay/Truck.h"

tailSmoke* resetOrAddTailSmoke(Truck* truck, tailSmoke* smoke, const tern::Vec2& at)
{
    if (smoke) {
        smoke->resetSystem();
    } else {
        smoke = tailSmoke::create(30);
        if (!smoke) return nullptr;
        truck->addChild(smoke);
    }
    // Set after a reset too, because pointTailSmoke may have moved the outlet.
    smoke->setPosition(at);
    return smoke;
}

// The caller must drop its own pointer afterwards, as Truck::update does.
void removeTailSmoke(Truck* truck, tailSmoke* smoke) { truck->removeChild(smoke, true); }

void pointTailSmoke(tailSmoke* smoke, float x, float angle)
{
    smoke->setPosition(x, smoke->getPositionY());
    smoke->setAngle(angle);
}

littleExplosion* resetOrAddExplosion(Truck* truck, littleExplosion* explosion, const tern::Vec2& at)
{
    if (explosion) {
        // Unlike smoke and dirt, a restarted explosion ignores the new position.
        explosion->resetSystem();
        return explosion;
    }
    explosion = littleExplosion::create(50);
    if (!explosion) return nullptr;
    explosion->setPosition(at);
    truck->addChild(explosion);
    return explosion;
}

tern::ParticleSystemQuad* resetOrAddDirt(Truck* truck, tern::ParticleSystemQuad* dirt, const tern::Vec2& at)
{
    if (dirt) {
        dirt->setPosition(at);
        dirt->resetSystem();
        return dirt;
    }
    dirt = tern::ParticleSystemQuad::create("dirty.plist");
    if (!dirt) return nullptr;
    dirt->setPosition(at);
    // Bigger clods that fade in from nothing to the file's finish colour.
    dirt->setStartSize(dirt->getStartSize() * 2.5f);
    // Scaled at creation and not on a reset, where the factor 2.5 would build up from call to
    // call.
    dirt->setStartSizeVar(dirt->getStartSizeVar() * 2.5f);
    dirt->setStartColor(tern::Color4F(0.0f, 0.0f, 0.0f, 0.0f));
    truck->addChild(dirt);
    return dirt;
}
