/*
 * Runs a particle simulation over parallel arrays in which slots 0 to _particleCount - 1 hold the
 * live particles. addParticles appends new ones at the end and turns end values into changes per
 * second; update then ages the particles, fills the gaps left by expired ones from the back, moves
 * the rest and passes them to the drawing hooks. Slots are therefore reused and their order is not
 * stable, so an index does not identify a particle from one update to the next. The blend methods
 * keep _blendFunc and _opacityModifyRGB in line with the retained texture.
 */
#include "tern/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tern/renderer/GLProgram.h"
#include "tern/renderer/Texture2D.h"

namespace tern {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Shorter offsets from the origin count as having no direction, which keeps the division in update
// away from tiny lengths.
constexpr float kNormaliseTolerance = 2e-37f;
constexpr int kDefaultCapacity = 150;
constexpr int kUpdatePriority = 1;

// The variance generator: one std::rand seed per emission, then a cheap LCG per draw.
class VarianceRandom {
public:
    VarianceRandom() : _seed(static_cast<uint32_t>(std::rand())) {}
    // A value in [-1, 1 - 1/16384].
    float next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed seed
        // would overflow.
        _seed = _seed * 134775813u + 1u;
        // Uses the low 15 bits: 0 gives -1, 16384 gives 0 and 32767 gives about 0.99994, so +1
        // itself is not reached.
        return static_cast<float>(_seed & 0x7FFFu) / 16384.0f - 1.0f;
    }

private:
    uint32_t _seed;
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

Vector<ParticleSystem*>& ParticleSystem::getAllParticleSystems()
{
    // Built on the first call, so it does not depend on the order in which static objects are set
    // up.
    static Vector<ParticleSystem*> all;
    return all;
}

ParticleSystem::ParticleSystem() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

ParticleSystem::~ParticleSystem()
{
    // Gives back the reference taken in setTexture.
    if (_texture) _texture->release();
}

bool ParticleSystem::init() { return initWithTotalParticles(kDefaultCapacity); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    if (numberOfParticles < 0) return false;
    // The counts and defaults below change only after this succeeds, so a failed call leaves the
    // system as it was.
    if (!_particleData.alloc(numberOfParticles)) return false;
    _totalParticles = numberOfParticles;
    _allocatedParticles = numberOfParticles;
    _particleCount = 0;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

float ParticleSystem::rateForLife() const
{
    // An empty system emits nothing; a life of 0 gives an infinite rate, which
    // fills the system at the next update (particles with a life variance
    // then live on).
    if (_totalParticles <= 0) return 0.0f;
    if (_life == 0.0f) return std::numeric_limits<float>::infinity();
    // 150 particles with a life of 3 s give 50 per second, which keeps the system about full. A
    // negative life gives a negative rate, which update treats as no emission.
    const float rate = static_cast<float>(_totalParticles) / _life;
    return std::isnan(rate) ? 0.0f : rate;
}

void ParticleSystem::setTotalParticles(int total)
{
    if (total < 0) return;
    // A total below the live count removes nobody: addParticles finds no room until enough
    // particles have expired.
    _totalParticles = total;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(kUpdatePriority);
    getAllParticleSystems().pushBack(this);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
    // Comes last because the list holds a reference: dropping it may delete this system, and no
    // member may be used after that.
    getAllParticleSystems().eraseObject(this);
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // Only marks the particles as expired; the next update removes them, even with a dt of 0. That
    // update emits first, so a system that was full gets new particles only from the update after
    // it.
    std::fill_n(_particleData.timeToLive.begin(), _particleCount, 0.0f);
}

void ParticleSystem::stopSystem()
{
    _isActive = false;
    _elapsed = _duration;
    // Drops the fraction of a particle still owed, so a later resetSystem starts from zero.
    _emitCounter = 0.0f;
}

Vec2 ParticleSystem::emitterReferencePoint() const
{
    // The point is taken at birth and stored with the particle. FREE keeps the node's world
    // position and RELATIVE its position in the parent, so later moves of the node do not change
    // it; GROUPED needs no offset.
    switch (_positionType) {
    case PositionType::FREE:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::RELATIVE:
        return _position;
    default:
        return Vec2::ZERO;
    }
}

void ParticleSystem::addParticles(int count)
{
    if (_paused || count <= 0) return;
    // With a total of 150 and 148 alive, a request for 10 is cut to 2.
    count = std::min(count, _totalParticles - _particleCount);
    if (count <= 0) return;
    const int start = _particleCount;
    const int end = start + count;
    // The new slots may still hold values of dead particles, so the code below has to write each
    // attribute that the current mode uses.
    _particleCount = end;

    // Each draw advances one shared sequence. Reordering, merging or skipping the loops below
    // changes the later values for the same std::srand seed.
    VarianceRandom random;
    auto draw = [&random](float base, float variance) { return base + variance * random.next(); };
    ParticleData& d = _particleData;

    // A variance larger than the life can give a negative time, which is held at 0; update then
    // removes that particle.
    for (int i = start; i < end; ++i)
        d.timeToLive[i] = std::max(0.0f, draw(_life, _lifeVar));
    for (int i = start; i < end; ++i)
        d.posx[i] = draw(_sourcePosition.x, _posVar.x);
    for (int i = start; i < end; ++i)
        d.posy[i] = draw(_sourcePosition.y, _posVar.y);

    for (int i = start; i < end; ++i)
        d.colorR[i] = clamp01(draw(_startColor.r, _startColorVar.r));
    for (int i = start; i < end; ++i)
        d.colorG[i] = clamp01(draw(_startColor.g, _startColorVar.g));
    for (int i = start; i < end; ++i)
        d.colorB[i] = clamp01(draw(_startColor.b, _startColorVar.b));
    for (int i = start; i < end; ++i)
        d.colorA[i] = clamp01(draw(_startColor.a, _startColorVar.a));
    // The delta arrays hold the end colours until the loop after these turns them into rates.
    for (int i = start; i < end; ++i)
        d.deltaColorR[i] = clamp01(draw(_endColor.r, _endColorVar.r));
    for (int i = start; i < end; ++i)
        d.deltaColorG[i] = clamp01(draw(_endColor.g, _endColorVar.g));
    for (int i = start; i < end; ++i)
        d.deltaColorB[i] = clamp01(draw(_endColor.b, _endColorVar.b));
    for (int i = start; i < end; ++i)
        d.deltaColorA[i] = clamp01(draw(_endColor.a, _endColorVar.a));
    // The end colours become changes per second. A particle born with no life
    // gets undefined deltas; it is removed before it is ever drawn.
    for (int i = start; i < end; ++i) {
        // Red going from 1.0 to 0.25 over 3 s becomes -0.25 per second.
        const float ttl = d.timeToLive[i];
        d.deltaColorR[i] = (d.deltaColorR[i] - d.colorR[i]) / ttl;
        d.deltaColorG[i] = (d.deltaColorG[i] - d.colorG[i]) / ttl;
        d.deltaColorB[i] = (d.deltaColorB[i] - d.colorB[i]) / ttl;
        d.deltaColorA[i] = (d.deltaColorA[i] - d.colorA[i]) / ttl;
    }

    for (int i = start; i < end; ++i)
        d.size[i] = std::max(0.0f, draw(_startSize, _startSizeVar));
    // Only the exact marker value means "keep the start size"; other negative end sizes are held
    // near 0 by the clamp. The marker branch makes no draws, so it also shifts the random values
    // that follow.
    if (_endSize != START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, draw(_endSize, _endSizeVar));
            // From 32 to 8 over 2 s is -12 per second.
            d.deltaSize[i] = (endSize - d.size[i]) / d.timeToLive[i];
        }
    } else {
        // Needed because a reused slot may still carry the rate of its previous particle.
        std::fill(d.deltaSize.begin() + start, d.deltaSize.begin() + end, 0.0f);
    }

    for (int i = start; i < end; ++i)
        d.rotation[i] = draw(_startSpin, _startSpinVar);
    for (int i = start; i < end; ++i) {
        d.deltaRotation[i] = (draw(_endSpin, _endSpinVar) - d.rotation[i]) / d.timeToLive[i];
    }

    const Vec2 reference = emitterReferencePoint();
    std::fill(d.startPosX.begin() + start, d.startPosX.begin() + end, reference.x);
    std::fill(d.startPosY.begin() + start, d.startPosY.begin() + end, reference.y);

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            d.radialAccel[i] = draw(_modeA.radialAccel, _modeA.radialAccelVar);
        for (int i = start; i < end; ++i) {
            d.tangentialAccel[i] = draw(_modeA.tangentialAccel, _modeA.tangentialAccelVar);
        }
        for (int i = start; i < end; ++i) {
            // Angle and speed are drawn in turn for each particle, unlike the attributes above. 90
            // degrees at speed 100 gives a direction of about (0, 100).
            const float a = draw(_angle, _angleVar) * kDegreesToRadians;
            const float s = draw(_modeA.speed, _modeA.speedVar);
            d.dirX[i] = std::cos(a) * s;
            d.dirY[i] = std::sin(a) * s;
            // Replaces the drawn start rotation, while deltaRotation keeps the rate computed from
            // the drawn one. A direction of (0, 1) gives -90 degrees.
            if (_modeA.rotationIsDir) d.rotation[i] = -(std::atan2(d.dirY[i], d.dirX[i]) * kRadiansToDegrees);
        }
    } else {
        for (int i = start; i < end; ++i)
            d.radius[i] = draw(_modeB.startRadius, _modeB.startRadiusVar);
        for (int i = start; i < end; ++i)
            d.angle[i] = draw(_angle, _angleVar) * kDegreesToRadians;
        for (int i = start; i < end; ++i) {
            // Holds radians per second in spite of its name, because update adds it to an angle in
            // radians.
            d.degreesPerSecond[i] = draw(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar) * kDegreesToRadians;
        }
        if (_modeB.endRadius != START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i) {
                // A radius going from 100 to 0 over 4 s shrinks by 25 per second.
                d.deltaRadius[i] = (draw(_modeB.endRadius, _modeB.endRadiusVar) - d.radius[i]) / d.timeToLive[i];
            }
        } else {
            std::fill(d.deltaRadius.begin() + start, d.deltaRadius.begin() + end, 0.0f);
        }
    }
}

void ParticleSystem::update(float dt)
{
    ParticleData& d = _particleData;

    // Emission. A rate that is not positive (or not a number) emits nothing; an
    // infinite one emits all the room there is.
    if (_isActive && _emissionRate > 0.0f) {
        // Seconds per particle: 50 per second gives 0.02. An infinite rate gives 0, so the
        // division below is not finite and all the room is used.
        const float rate = 1.0f / _emissionRate;
        // Time spent full is not counted, so no burst follows when slots come free.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f) _emitCounter = 0.0f;
        }
        const float owed = _emitCounter / rate;
        const int room = _totalParticles - _particleCount;
        // Compares as floats before the cast, since converting a float outside the int range is
        // undefined. With 0.05 s collected and 0.02 s per particle, 2.5 are owed and 2 are
        // emitted.
        int emit = std::isfinite(owed) && owed < static_cast<float>(room) ? static_cast<int>(owed) : room;
        emit = std::max(emit, 0);
        addParticles(emit);
        // Keeps the remainder, 0.01 s in that example, for the next update. It is charged even
        // when addParticles emitted nothing because of a pause, so resuming does not release a
        // backlog.
        _emitCounter -= rate * static_cast<float>(emit);

        _elapsed = std::max(0.0f, _elapsed + dt);
        // Checked after the emission, so a duration of 0 still gets one round before it stops.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    // Particles emitted just above lose dt as well and also move by it below.
    for (int i = 0; i < _particleCount; ++i)
        d.timeToLive[i] -= dt;

    // Removal: an expired particle's slot takes the last live particle.
    for (int i = 0; i < _particleCount; ++i) {
        if (d.timeToLive[i] > 0.0f) continue;
        // Trims expired particles off the end first, so the one copied into slot i is alive and
        // needs no second look. Times of 0, 2, 0 shrink to two slots, then slot 1 moves into slot
        // 0 and one particle is left. The count stops at 1 to keep the index from going negative.
        while (_particleCount - 1 > 0 && d.timeToLive[_particleCount - 1] <= 0.0f)
            --_particleCount;
        // False when the trimming has already dropped slot i itself.
        if (i < _particleCount) {
            d.copy(i, _particleCount - 1);
            --_particleCount;
        }
        // Reached only after an expiry, so a system that has not emitted yet is not removed.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            // This may delete the system: nothing may touch it afterwards.
            removeFromParentAndCleanup(true);
            return;
        }
    }

    const float flipped = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = 0; i < _particleCount; ++i) {
            Vec2 radial;
            const float x = d.posx[i], y = d.posy[i];
            if (x != 0.0f || y != 0.0f) {
                const float length = std::sqrt(x * x + y * y);
                // An offset of (3, 4) has length 5 and gives (0.6, 0.8); the tangential direction
                // is that turned by a quarter, (-0.8, 0.6).
                if (length >= kNormaliseTolerance) radial = Vec2(x / length, y / length);
            }
            Vec2 tangential(-radial.y, radial.x);
            radial *= d.radialAccel[i];
            tangential *= d.tangentialAccel[i];
            // The velocity changes before the position, so this step already moves with the new
            // velocity.
            d.dirX[i] += (radial.x + tangential.x + _modeA.gravity.x) * dt;
            d.dirY[i] += (radial.y + tangential.y + _modeA.gravity.y) * dt;
            d.posx[i] += d.dirX[i] * dt * flipped;
            d.posy[i] += d.dirY[i] * dt * flipped;
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            d.angle[i] += d.degreesPerSecond[i] * dt;
            d.radius[i] += d.deltaRadius[i] * dt;
            // The position is rebuilt from angle and radius each time, so the source position and
            // its variance drawn at birth have no effect in this mode. Angle 0 with radius 10
            // lands at x = -10.
            d.posx[i] = -std::cos(d.angle[i]) * d.radius[i];
            d.posy[i] = -std::sin(d.angle[i]) * d.radius[i] * flipped;
        }
    }

    for (int i = 0; i < _particleCount; ++i) {
        // The rates were fixed at birth, so changing the end colour, size or spin later affects
        // only new particles.
        d.colorR[i] += d.deltaColorR[i] * dt;
        d.colorG[i] += d.deltaColorG[i] * dt;
        d.colorB[i] += d.deltaColorB[i] * dt;
        d.colorA[i] += d.deltaColorA[i] * dt;
        d.size[i] = std::max(0.0f, d.size[i] + d.deltaSize[i] * dt);
        d.rotation[i] += d.deltaRotation[i] * dt;
    }

    // Runs for hidden systems too; only the hand-over to GL waits until the node is visible.
    updateParticleQuads();
    if (_visible) postStep();
}

// Blending

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (_texture == texture) return;
    // Retained before the old one is released, so the new texture stays alive even if the old one
    // held the last link to it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc()
{
    if (!_texture) return;
    const bool premultiplied = _texture->hasPremultipliedAlpha();
    // Cleared first, so it ends up true only for the premultiplied pair with a premultiplied
    // texture. Other pairs are the caller's choice and stay as they are.
    _opacityModifyRGB = false;
    if (_blendFunc.src == GL_ONE && _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (premultiplied) {
            _opacityModifyRGB = true;
        } else {
            // Colours that are not premultiplied need the source alpha factor, or transparent
            // edges would come out too bright.
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc.src == GL_SRC_ALPHA && _blendFunc.dst == GL_ONE; }

void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        // Also the choice while there is no texture; setTexture later switches to straight
        // blending if the texture needs it.
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

} // namespace tern
