// TSSoundSource: one source of the sound engine held for direct control.
//
//     TSSoundSource* source = engine->soundSourceForSound(bufferId, 0);  // autoreleased
//     source->retain();                 // keep it: the engine's search skips it meanwhile
//     source->setGain(0.5f); source->setLooping(true); source->play();
//     ...
//     source->release();                // the source returns to the engine
//
// Failures show as false answers and lastError() (the OpenAL error).
#pragma once

#include <AL/al.h>

#include "tern/audio/TSAudioInterruptTarget.h"

namespace TernSound {

class TSSoundEngine;

class TSSoundSource : public TSAudioInterruptTarget {
public:
    TSSoundSource() = default;
    ~TSSoundSource() override;
    // Holds source name at index of engine (not retained: the engine outlives its sources).
    bool init(ALuint sourceId, int sourceIndex, TSSoundEngine* engine);

    void setPitch(float pitch);
    float pitch();
    // The source sits at (pan, 0, 0) around the listener.
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();
    // While muted the gain is kept and applied on unmute.
    void setGain(float gain);
    float gain();
    bool isPlaying();

    // Plays when enabled; false on an OpenAL error (and kTSN_BadAlContext without a context).
    bool play();
    bool stop();
    bool pause();
    bool rewind();

    // Attaches another engine buffer.
    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    void _setSoundIdOnly(int soundId) { _soundId = soundId; }
    float durationInSeconds();

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    int lastError() const { return _lastError; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    int _lastError = AL_NO_ERROR;
    ALuint _sourceId = 0;
    int _sourceIndex = -1;
    TSSoundEngine* _engine = nullptr;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

} // namespace TernSound
