/*
 * Builds three particle effects from constant settings records. A create call goes through
 * createEffect to the class's own initWithTotalParticles, which hands the matching record to
 * initEffect; that runs the engine's initialiser and then apply. The order matters because apply
 * reads the particle total back from the system to work out the emission rate. After creation the
 * effects keep no link to their records, so an owner can change a system without affecting later
 * ones.
 */
#include "gameplay/GameParticles.h"

#include "tern/base/Director.h"
#include "tern/renderer/TextureCache.h"

namespace {

// One effect's settings; emitters are all gravity-mode, the emission rate is
// the particle count over the life.
struct EffectSettings {
    // In seconds; the negative value in kSmoke means the emission has no end.
    float duration;
    tern::Vec2 gravity;
    float speed, speedVar;
    // There is no variance field for this: apply sets the variance to zero for each effect.
    float radialAccel;
    // When false, apply leaves both the tangential acceleration and its variance alone, and the
    // value in tangentialAccel is ignored.
    bool setTangential; // otherwise the engine's default stays
    float tangentialAccel;
    float angle, angleVar;
    float positionX, positionY; // fractions of the window
    tern::Vec2 posVar;
    // life divides the particle count in apply, so it must not be zero.
    float life, lifeVar;
    float startSize, startSizeVar;
    float endSize;
    // When false, endSizeVar is ignored and the system keeps the variance it already had.
    bool setEndSizeVar;
    float endSizeVar;
    tern::Color4F startColor, startColorVar, endColor, endColorVar;
    const char* texture;
    bool additive;
};

void apply(tern::ParticleSystemQuad* system, const EffectSettings& s)
{
    // Read once, at creation; a later change of window size does not move the emitter.
    const tern::Size win = tern::Director::getInstance()->getWinSize();
    system->setDuration(s.duration);
    system->setEmitterMode(tern::ParticleSystem::Mode::GRAVITY);
    system->setGravity(s.gravity);
    system->setSpeed(s.speed);
    system->setSpeedVar(s.speedVar);
    system->setRadialAccel(s.radialAccel);
    system->setRadialAccelVar(0.0f);
    if (s.setTangential) {
        system->setTangentialAccel(s.tangentialAccel);
        system->setTangentialAccelVar(0.0f);
    }
    system->setAngle(s.angle);
    system->setAngleVar(s.angleVar);
    // The fractions place the explosion and smoke at the middle of the bottom edge and the flower
    // at the window's centre. A position the owner sets after create replaces this one.
    system->setPosition(win.width * s.positionX, win.height * s.positionY);
    system->setPosVar(s.posVar);
    system->setLife(s.life);
    system->setLifeVar(s.lifeVar);
    system->setStartSize(s.startSize);
    system->setStartSizeVar(s.startSizeVar);
    system->setEndSize(s.endSize);
    if (s.setEndSizeVar) system->setEndSizeVar(s.endSizeVar);
    system->setStartColor(s.startColor);
    system->setStartColorVar(s.startColorVar);
    system->setEndColor(s.endColor);
    system->setEndColorVar(s.endColorVar);
    // At this rate one average lifetime emits the full count: 30 smoke particles with a life of
    // 0.5 s give 60 per second. An effect whose duration is shorter than its life therefore emits
    // only part of its count.
    system->setEmissionRate(static_cast<float>(system->getTotalParticles()) / s.life);
    // A texture that cannot be loaded is skipped, and the effect is still created with whatever
    // texture the system had.
    if (auto* texture = tern::Director::getInstance()->getTextureCache()->addImage(s.texture))
        system->setTexture(texture);
    system->setBlendAdditive(s.additive);
}

// Emission stops after 0.2 s, about a third of the 0.592 s life, so a count of 100 gives 169 per
// second and roughly 34 particles in all. The angle variance of 360 sends them in every direction.
// Designated initialisers must follow the field order of EffectSettings, so moving a field there
// means moving it in all three records.
const EffectSettings kExplosion{.duration = 0.2f,
                                .gravity = {1.15f, 1.58f},
                                .speed = 50,
                                .speedVar = 120,
                                .radialAccel = 0,
                                .setTangential = false,
                                .tangentialAccel = 0,
                                .angle = 90,
                                .angleVar = 360,
                                .positionX = 0.5f,
                                .positionY = 0.0f,
                                .posVar = {25, 25},
                                .life = 0.592f,
                                .lifeVar = 0.329f,
                                .startSize = 30,
                                .startSizeVar = 64,
                                .endSize = 0,
                                .setEndSizeVar = true,
                                .endSizeVar = 0,
                                .startColor = {1.0f, 0.46f, 0.0f, 1.0f},
                                .startColorVar = {0.02f, 0.02f, 0.02f, 0.2f},
                                .endColor = {1.0f, 0.46f, 0.2f, 1.0f},
                                .endColorVar = {0.0f, 0.1f, 0.3f, 0.2f},
                                .texture = "fire.png",
                                .additive = true};

// Emission continues for as long as the system runs, and the rate from apply holds about the full
// count alive at once. Angle 180 points along negative x, with a narrow variance of 10. Blending
// is not additive, so the grey that darkens to black can cover what lies behind it instead of only
// brightening it.
const EffectSettings kSmoke{.duration = -1.0f,
                            .gravity = {0, 0},
                            .speed = 100,
                            .speedVar = 20,
                            .radialAccel = 0,
                            .setTangential = false,
                            .tangentialAccel = 0,
                            .angle = 180,
                            .angleVar = 10,
                            .positionX = 0.5f,
                            .positionY = 0.0f,
                            .posVar = {5, 0},
                            .life = 0.5f,
                            .lifeVar = 0.05f,
                            .startSize = 25,
                            .startSizeVar = 5,
                            .endSize = 5,
                            .setEndSizeVar = true,
                            .endSizeVar = 5,
                            .startColor = {0.8f, 0.8f, 0.8f, 1.0f},
                            .startColorVar = {0.02f, 0.02f, 0.02f, 0.0f},
                            .endColor = {0.0f, 0.0f, 0.0f, 1.0f},
                            .endColorVar = {0, 0, 0, 0},
                            .texture = "fire.png",
                            .additive = false};

// Half a second of emission against a life of 1 s releases about half the count: 20 particles give
// 20 per second, so about 10. The negative radial acceleration pulls them back towards the emitter
// while the tangential one turns their path, which makes the swirl.
const EffectSettings kFlower{.duration = 0.5f,
                             .gravity = {0, 0},
                             .speed = 80,
                             .speedVar = 10,
                             .radialAccel = -60,
                             .setTangential = true,
                             .tangentialAccel = 15,
                             .angle = 90,
                             .angleVar = 360,
                             .positionX = 0.5f,
                             .positionY = 0.5f,
                             .posVar = {0, 0},
                             .life = 1.0f,
                             .lifeVar = 0.5f,
                             .startSize = 30,
                             .startSizeVar = 10,
                             .endSize = 15,
                             .setEndSizeVar = false,
                             .endSizeVar = 0,
                             .startColor = {0.5f, 0.5f, 0.5f, 1.0f},
                             .startColorVar = {0.5f, 0.5f, 0.5f, 0.5f},
                             .endColor = {0.0f, 0.0f, 0.0f, 1.0f},
                             .endColorVar = {0, 0, 0, 0},
                             .texture = "stars.png",
                             .additive = true};

// Effect must have an initWithTotalParticles that takes unsigned. The classes also expose the
// engine's overloads, and the unsigned count is what selects their own version; passing an int
// could choose the engine's and leave the settings unapplied.
template <class Effect> Effect* createEffect(unsigned count)
{
    auto* effect = new Effect();
    if (!effect->initWithTotalParticles(count)) {
        // Not yet in the autorelease pool, so a failed object has to be deleted here.
        delete effect;
        return nullptr;
    }
    // The caller gets no reference of its own: it must add the effect to a parent or retain it
    // before the pool is drained.
    effect->autorelease();
    return effect;
}

bool initEffect(tern::ParticleSystemQuad* system, unsigned count, const EffectSettings& settings)
{
    // The qualified name calls the engine's initialiser directly, without virtual dispatch, and
    // the cast to int matches its overload. On failure no settings are applied, and createEffect
    // turns the false into null.
    if (!system->tern::ParticleSystemQuad::initWithTotalParticles(static_cast<int>(count))) return false;
    apply(system, settings);
    return true;
}

} // namespace

// The template argument decides which override runs, and that override names the settings record,
// so a new effect needs both lines as well as a record.
littleExplosion* littleExplosion::create(unsigned count) { return createEffect<littleExplosion>(count); }
bool littleExplosion::initWithTotalParticles(unsigned count) { return initEffect(this, count, kExplosion); }

tailSmoke* tailSmoke::create(unsigned count) { return createEffect<tailSmoke>(count); }
bool tailSmoke::initWithTotalParticles(unsigned count) { return initEffect(this, count, kSmoke); }

particleFlower* particleFlower::create(unsigned count) { return createEffect<particleFlower>(count); }
bool particleFlower::initWithTotalParticles(unsigned count) { return initEffect(this, count, kFlower); }
