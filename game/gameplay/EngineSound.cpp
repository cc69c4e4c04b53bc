/*
 * Maps the motor speed to one of five loop settings each frame and restarts the looping effect
 * only when the setting changes.
 */
#include "gameplay/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GameSound.h"

EngineSound::~EngineSound() { stop(); }

int EngineSound::stepOf(float motorSpeed)
{
    // Rounds to the nearest step: -14.7 gives share 0.5, then 2.5, cut to step 2 (pitch 1.0, gain
    // 0.8).
    const float share = std::fabs(motorSpeed) / kFullSpeed;
    return std::clamp(int(share * kSteps + 0.5f), 0, kSteps);
}

float EngineSound::pitchOf(int step) { return 0.8f + 0.1f * float(step); }

float EngineSound::gainOf(int step) { return 0.6f + 0.1f * float(step); }

void EngineSound::update(bool driving, bool accelerating, float motorSpeed)
{
    const bool silent = GameSound::getEffectsVolume() <= 0.0f;
    if (!driving || silent) {
        stop();
        // Remembered even while silent, so a pedal already held when sound resumes does not count
        // as a new press.
        _accelerating = accelerating;
        return;
    }
    if (accelerating && !_accelerating) GameSound::playEffect(kAccelerate);
    _accelerating = accelerating;
    // The facade cannot change a playing effect: a new step restarts the loop.
    const int step = stepOf(motorSpeed);
    if (_playing && step == _step) return;
    stop();
    _id = GameSound::playEffect(kLoop, true, pitchOf(step), gainOf(step));
    _step = step;
    _playing = true;
}

void EngineSound::stop()
{
    if (!_playing) return;
    GameSound::stopEffect(_id);
    _playing = false;
    _id = 0;
}
