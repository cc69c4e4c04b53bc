/*
 * Moves one float property of a sound object along a curve, with the caller supplying the fraction
 * t on each step. The base class asks its interpolator for the value and passes it to a virtual
 * setter, which each fader maps to gain, pan, pitch, master gain or volume. Nothing here keeps
 * time. A successful init() must come first, because the other methods use the interpolator and
 * target unchecked.
 */
#include "tern/audio/TSPropertyModifier.h"

#include <cmath>

namespace TernSound {

// ---- curve ----

TSFloatInterpolator* TSFloatInterpolator::create(int type, float start, float end)
{
    return tern::createAutoreleased<TSFloatInterpolator>(type, start, end);
}

bool TSFloatInterpolator::init(int type, float start, float end)
{
    _interpolationType = type;
    _start = start;
    _end = end;
    return true;
}

float TSFloatInterpolator::interpolate(float t) const
{
    // Returns the end exactly, as the exponential curves only come within about a thousandth of
    // the distance. Values of t below 0 are not clamped.
    if (t >= 1.0f) return _end;
    const float d = _end - _start;
    switch (_interpolationType) {
    case kLinear:
        return _start + d * t;
    case kSmooth:
        // From 0 to 1, t = 0.25 gives 0.0625 * 2.5 = 0.156, and t = 0.5 gives 0.5.
        return _start + d * t * t * (3.0f - 2.0f * t);
    case kExponential:
        // At t = 0 the formula would land slightly below the start (2^-10 - 0.001), hence the
        // special case. Rising from 0 to 1, t = 0.5 gives about 0.030.
        if (_end > _start) return t == 0.0f ? _start : _start + d * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        // Falling from 1 to 0, t = 0.5 has covered 0.969 of the way and gives 0.031. Equal ends
        // also come here and yield the start.
        return _start + d * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

// ---- base ----

TSPropertyModifier::~TSPropertyModifier()
{
    tern::safeRelease(_interpolator);
    tern::safeRelease(_target);
}

bool TSPropertyModifier::init(tern::Ref* target, int interpolationType, float startValue, float endValue)
{
    // Checked before anything is retained or allocated, so a refused modifier holds nothing. The
    // faders' unchecked casts rely on this test.
    if (!_allowableType(target)) return false;
    _target = target;
    _target->retain();
    _startValue = startValue;
    _endValue = endValue;
    _interpolator = new TSFloatInterpolator();
    _interpolator->init(interpolationType, startValue, endValue);
    return true;
}

void TSPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
        return;
    }
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) _stopTarget();
}

void TSPropertyModifier::setStartValue(float value)
{
    // Kept both here and in the interpolator, which does the computing, so the two must change
    // together.
    _startValue = value;
    _interpolator->setStart(value);
}

void TSPropertyModifier::setEndValue(float value)
{
    _endValue = value;
    _interpolator->setEnd(value);
}

int TSPropertyModifier::interpolationType() const { return _interpolator->interpolationType(); }
void TSPropertyModifier::setInterpolationType(int type) { _interpolator->setInterpolationType(type); }

// ---- the faders ----

namespace {
TSSoundSource* source(tern::Ref* target) { return static_cast<TSSoundSource*>(target); }
TSSoundEngine* engine(tern::Ref* target) { return static_cast<TSSoundEngine*>(target); }
TSLongAudioSource* longSource(tern::Ref* target) { return static_cast<TSLongAudioSource*>(target); }
} // namespace

void TSSoundSourceFader::_setTargetProperty(float value) { source(_target)->setGain(value); }
float TSSoundSourceFader::_getTargetProperty() { return source(_target)->gain(); }
void TSSoundSourceFader::_stopTarget() { source(_target)->stop(); }
bool TSSoundSourceFader::_allowableType(tern::Ref* target) const
{
    return dynamic_cast<TSSoundSource*>(target) != nullptr;
}

void TSSoundSourcePanner::_setTargetProperty(float value) { source(_target)->setPan(value); }
float TSSoundSourcePanner::_getTargetProperty() { return source(_target)->pan(); }

void TSSoundSourcePitchBender::_setTargetProperty(float value) { source(_target)->setPitch(value); }
float TSSoundSourcePitchBender::_getTargetProperty() { return source(_target)->pitch(); }

void TSSoundEngineFader::_setTargetProperty(float value) { engine(_target)->setMasterGain(value); }
float TSSoundEngineFader::_getTargetProperty() { return engine(_target)->masterGain(); }
void TSSoundEngineFader::_stopTarget() { engine(_target)->stopAllSounds(); }
bool TSSoundEngineFader::_allowableType(tern::Ref* target) const
{
    return dynamic_cast<TSSoundEngine*>(target) != nullptr;
}

void TSLongAudioSourceFader::_setTargetProperty(float value) { longSource(_target)->setVolume(value); }
float TSLongAudioSourceFader::_getTargetProperty() { return longSource(_target)->volume(); }
// Pausing rather than stopping leaves resume() usable, though the volume stays where the fade left
// it.
void TSLongAudioSourceFader::_stopTarget() { longSource(_target)->pause(); }
bool TSLongAudioSourceFader::_allowableType(tern::Ref* target) const
{
    return dynamic_cast<TSLongAudioSource*>(target) != nullptr;
}

} // namespace TernSound
