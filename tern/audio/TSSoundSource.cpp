/*
 * Controls one OpenAL source directly on behalf of a caller. The engine hands over the source's
 * name and index through init, and the destructor reports back so that the engine can use the
 * source again. Most calls go straight to OpenAL and keep the resulting error in _lastError, while
 * changing the buffer goes through the engine, which keeps the records. Mute and gain share
 * _preMuteGain, the value to restore.
 */
#include "tern/audio/TSSoundSource.h"

#include "tern/audio/NotificationCenter.h"
#include "tern/audio/TSSoundEngine.h"

namespace TernSound {

bool TSSoundSource::init(ALuint sourceId, int sourceIndex, TSSoundEngine* engine)
{
    _sourceId = sourceId;
    _sourceIndex = sourceIndex;
    _engine = engine;
    _enabled = true;
    // Reads from the source, so _sourceId must be set first.
    _preMuteGain = gain();
    return true;
}

// Only unlocks the source; a sound still playing goes on until it ends or the engine reuses the
// source.
TSSoundSource::~TSSoundSource()
{
    if (_engine) _engine->_soundSourcePreRelease(this);
}

void TSSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    // alGetError also clears the error, so _lastError describes the latest call only.
    _lastError = alGetError();
}

float TSSoundSource::pitch()
{
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _lastError = alGetError();
    return value;
}

void TSSoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    _lastError = alGetError();
}

float TSSoundSource::pan()
{
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    _lastError = alGetError();
    return x;
}

void TSSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    _lastError = alGetError();
}

bool TSSoundSource::looping()
{
    ALint value = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    _lastError = alGetError();
    return value != AL_FALSE;
}

void TSSoundSource::setGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    _lastError = alGetError();
}

float TSSoundSource::gain()
{
    if (_mute) return _preMuteGain;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _lastError = alGetError();
    return value;
}

bool TSSoundSource::isPlaying()
{
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _lastError = alGetError();
    return state == AL_PLAYING;
}

bool TSSoundSource::play()
{
    if (!_enabled) return false;
    // Drops an older error that would otherwise be taken for a failed play.
    alGetError();
    alSourcePlay(_sourceId);
    _lastError = alGetError();
    if (_lastError != AL_NO_ERROR && !alcGetCurrentContext())
        tern::NotificationCenter::getInstance()->postNotification(kTSN_BadAlContext);
    return _lastError == AL_NO_ERROR;
}

bool TSSoundSource::stop()
{
    alSourceStop(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool TSSoundSource::pause()
{
    alSourcePause(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool TSSoundSource::rewind()
{
    alSourceRewind(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

// A playing source is stopped first. The sound id changes only if the attach succeeds.
void TSSoundSource::setSoundId(int soundId)
{
    if (_engine) _engine->_soundSourceAttachToBuffer(this, soundId);
}

// Answers -1 without an engine or when the buffer is not loaded.
float TSSoundSource::durationInSeconds() { return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f; }

// setGain(0) must run before _mute is set, or it would overwrite _preMuteGain instead of silencing
// the source. Unmuting clears the flag first for the same reason.
void TSSoundSource::setMute(bool mute)
{
    if (mute == _mute) return;
    if (mute) {
        _preMuteGain = gain();
        setGain(0.0f);
        _mute = true;
    } else {
        _mute = false;
        setGain(_preMuteGain);
    }
}

void TSSoundSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (!enabled) stop();
}

} // namespace TernSound
