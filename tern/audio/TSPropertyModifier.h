// Faders: a property of a sound object moved along a curve, one step per call.
//
//     auto* fade = TSSoundSourceFader::create(source, TSFloatInterpolator::kLinear, 1.0f, 0.0f);
//     fade->setStopTargetWhenComplete(true);
//     // every frame: fade->modify(elapsed / duration);  from t = 1 on: gain 0, source stopped
//
// Curves: linear; smooth (zero slope at both ends); exponential (slow then
// steep when rising, steep then slow when falling).
#pragma once

#include "tern/audio/TSLongAudioSource.h"
#include "tern/audio/TSSoundEngine.h"
#include "tern/audio/TSSoundSource.h"

namespace TernSound {

class TSFloatInterpolator : public tern::Ref {
public:
    enum Type { kLinear = 0, kSmooth = 1, kExponential = 2 };

    static TSFloatInterpolator* create(int type, float start, float end);
    bool init(int type, float start, float end);

    // The value at fraction t of the way (end from t = 1 on).
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float value) { _start = value; }
    float end() const { return _end; }
    void setEnd(float value) { _end = value; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start = 0.0f;
    float _end = 0.0f;
    int _interpolationType = kLinear;
};

// The base of the faders: holds (retains) the target and the curve.
class TSPropertyModifier : public tern::Ref {
public:
    ~TSPropertyModifier() override;
    // False when the target is null or not of the kind this modifier changes.
    bool init(tern::Ref* target, int interpolationType, float startValue, float endValue);

    // Sets the target's property for fraction t of the fade; from t = 1 on the end value
    // (and the target is stopped when asked to).
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool value) { _stopTargetWhenComplete = value; }
    tern::Ref* target() const { return _target; }

protected:
    virtual void _setTargetProperty(float value) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // Whether target is of the kind this modifier changes (any object here).
    virtual bool _allowableType(tern::Ref* target) const { return target != nullptr; }

    TSFloatInterpolator* _interpolator = nullptr;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    tern::Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

// Creates a modifier of type M, autoreleased, or null for a target of the wrong kind.
template <class M> M* createModifier(tern::Ref* target, int interpolationType, float startValue, float endValue)
{
    M* modifier = new M();
    if (!modifier->init(target, interpolationType, startValue, endValue)) {
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

// A sound source's gain; stopping stops the source.
class TSSoundSourceFader : public TSPropertyModifier {
public:
    static TSSoundSourceFader* create(TSSoundSource* source, int type, float start, float end)
    {
        return createModifier<TSSoundSourceFader>(source, type, start, end);
    }

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(tern::Ref* target) const override;
};

// A sound source's pan; stopping stops the source.
class TSSoundSourcePanner : public TSSoundSourceFader {
public:
    static TSSoundSourcePanner* create(TSSoundSource* source, int type, float start, float end)
    {
        return createModifier<TSSoundSourcePanner>(source, type, start, end);
    }

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// A sound source's pitch; stopping stops the source.
class TSSoundSourcePitchBender : public TSSoundSourceFader {
public:
    static TSSoundSourcePitchBender* create(TSSoundSource* source, int type, float start, float end)
    {
        return createModifier<TSSoundSourcePitchBender>(source, type, start, end);
    }

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
};

// The sound engine's master gain; stopping stops every sound.
class TSSoundEngineFader : public TSPropertyModifier {
public:
    static TSSoundEngineFader* create(TSSoundEngine* engine, int type, float start, float end)
    {
        return createModifier<TSSoundEngineFader>(engine, type, start, end);
    }

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(tern::Ref* target) const override;
};

// A long audio source's volume; stopping pauses it.
class TSLongAudioSourceFader : public TSPropertyModifier {
public:
    static TSLongAudioSourceFader* create(TSLongAudioSource* source, int type, float start, float end)
    {
        return createModifier<TSLongAudioSourceFader>(source, type, start, end);
    }

protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(tern::Ref* target) const override;
};

} // namespace TernSound
