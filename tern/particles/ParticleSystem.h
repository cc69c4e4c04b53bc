// ParticleSystem: an emitter that spawns, ages, moves and fades particles.
//
//     auto* smoke = tern::ParticleSystemQuad::create("effects/smoke.plist");   // null when unreadable
//     truck->addChild(smoke);
//     smoke->setPositionType(tern::ParticleSystem::PositionType::FREE);  // trails stay behind
//     smoke->stopSystem();                                                // the rest fade out
//
// Particles move either under gravity (a direction with radial and tangential
// acceleration) or on a shrinking or growing circle (radius mode). Every
// parameter with a variance gets base + variance * r for a fresh r in [-1, 1)
// drawn from a small generator seeded once per emission from std::rand, so a
// std::srand before stepping gives the same particles every time.
//
// This class simulates; ParticleSystemQuad turns the particles into quads.
#pragma once

#include <string>

#include "tern/2d/Node.h"
#include "tern/2d/TextureProtocol.h"
#include "tern/base/Value.h"
#include "tern/particles/ParticleData.h"
#include "tern/particles/PlayableProtocol.h"

namespace tern {

class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };

    // Where emitted particles live: FREE in the world (they stay where they were
    // emitted when the node moves), RELATIVE to the node's parent, GROUPED with the node.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    // duration: emit forever.
    static constexpr float DURATION_INFINITY = -1.0f;
    // endSize / endRadius: the same as the start value.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // The systems currently on stage (retained).
    static Vector<ParticleSystem*>& getAllParticleSystems();

    ParticleSystem();
    ~ParticleSystem() override;

    // initWithTotalParticles(150).
    bool init() override;
    // Arrays for n particles and the defaults; false for a negative n or when memory runs out.
    virtual bool initWithTotalParticles(int numberOfParticles);
    // Reads a particle property list; false when it cannot be read or is invalid.
    bool initWithFile(const std::string& plistFile);
    // Reads the dictionary of a particle property list; textures are looked up in dirname.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");

    // Emits count particles now (nothing while paused, for a count of 0 or below, or past the capacity).
    void addParticles(int count);
    // Restarts emission; every live particle ends on the next update.
    void resetSystem();
    // Stops emitting; live particles run out their lives.
    void stopSystem();
    bool isFull() const { return _particleCount == _totalParticles; }

    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    // --- Node overrides ---

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setScaleX(float s) override { Node::setScaleX(s); }
    void setScaleY(float s) override { Node::setScaleY(s); }
    void setScale(float s) override { Node::setScale(s); }
    void setScale(float sx, float sy) override { Node::setScale(sx, sy); }
    void setRotation(float r) override { Node::setRotation(r); }
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- Operations added by ParticleSystem ---

    // Writes the render data of the live particles (the base does nothing).
    virtual void updateParticleQuads() {}
    // Hands the render data to GL (the base does nothing).
    virtual void postStep() {}
    // update(0).
    virtual void updateWithNoTime() { update(0.0f); }
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    // Removes the system from its parent once it stopped and its last particle died.
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& g) { _modeA.gravity = g; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float v) { _modeA.speed = v; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float v) { _modeA.speedVar = v; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float v) { _modeA.tangentialAccel = v; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { _modeA.tangentialAccelVar = v; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float v) { _modeA.radialAccel = v; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float v) { _modeA.radialAccelVar = v; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool v) { _modeA.rotationIsDir = v; }
    // Radius mode.
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float v) { _modeB.startRadius = v; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { _modeB.startRadiusVar = v; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float v) { _modeB.endRadius = v; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { _modeB.endRadiusVar = v; }
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { _modeB.rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { _modeB.rotatePerSecondVar = v; }

    virtual bool isActive() const { return _isActive; }
    // True for (GL_SRC_ALPHA, GL_ONE).
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool additive);
    virtual int getTotalParticles() const { return _totalParticles; }
    // The capacity in use (the base only stores it; a negative number is ignored).
    virtual void setTotalParticles(int total);
    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    virtual void setBlendFunc(const BlendFunc& blendFunc);
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }
    // Straight or premultiplied blending to match the texture.
    virtual void updateBlendFunc();

    // --- Plain parameters ---

    int getParticleCount() const { return _particleCount; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    float getDuration() const { return _duration; }
    void setDuration(float v) { _duration = v; }
    float getElapsed() const { return _elapsed; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& v) { _sourcePosition = v; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    float getLife() const { return _life; }
    void setLife(float v) { _life = v; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }
    bool isSourcePositionCompatible() const { return _sourcePositionCompatible; }
    void setSourcePositionCompatible(bool v) { _sourcePositionCompatible = v; }
    const std::string& getResourceFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    // The live particles (for the drawing subclass and for tests).
    const ParticleData& getParticleData() const { return _particleData; }

protected:
    // totalParticles / life: infinite for a life of 0, 0 for an empty system.
    float rateForLife() const;
    // Where a particle emitted now starts: by position type, in the parent's or the world's space.
    Vec2 emitterReferencePoint() const;
    // Reads the textures of a dictionary (a file, else embedded data); false when embedded data is bad.
    bool readTexture(const ValueMap& dictionary, const std::string& dirname);

    struct GravityMode {
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
        bool rotationIsDir = false;
    };
    struct RadiusMode {
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    };

    ParticleData _particleData;
    GravityMode _modeA;
    RadiusMode _modeB;

    bool _isActive = true;
    bool _paused = false;
    bool _isAutoRemoveOnFinish = false;
    float _duration = 0;
    float _elapsed = 0;
    float _emitCounter = 0;
    float _emissionRate = 0;
    int _totalParticles = 0;
    int _allocatedParticles = 0;
    int _particleCount = 0;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    Color4F _startColor{0, 0, 0, 0}, _startColorVar{0, 0, 0, 0};
    Color4F _endColor{0, 0, 0, 0}, _endColorVar{0, 0, 0, 0};
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _sourcePositionCompatible = true;
    std::string _plistFile;
    std::string _configName;
};

} // namespace tern
