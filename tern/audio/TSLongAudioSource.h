// TSLongAudioSource: one long sound file (a music channel) played by a MusicPlayer.
//
//     TSLongAudioSource* music = TSLongAudioSource::create();
//     music->load("audio/menu.mp3");          // loading the same file again restarts it
//     music->setNumberOfLoops(-1);
//     music->play();  music->pause();  music->resume();  music->stop();
//
// A file that cannot be played leaves the source "loaded" without a player:
// every later call on it does nothing (and the load logs one line).
#pragma once

#include <memory>
#include <string>

#include "tern/audio/TSAudioInterruptTarget.h"

namespace TernSound {

class MusicPlayer;
class TSLongAudioSource;

// Told about a source's file changes and ends (the audio manager, for the music channel).
class TSLongAudioSourceDelegate {
public:
    virtual ~TSLongAudioSourceDelegate() = default;
    virtual void tsAudioSourceDidFinishPlaying(TSLongAudioSource* source) {}
    virtual void tsAudioSourceFileDidChange(TSLongAudioSource* source) {}
};

class TSLongAudioSource : public TSAudioInterruptTarget {
public:
    static TSLongAudioSource* create();
    TSLongAudioSource();
    ~TSLongAudioSource() override;
    bool init();

    void load(const std::string& filePath);
    // Plays when enabled.
    void play();
    void stop();
    // Pauses a playing source (a source that is not playing stays as it is).
    void pause();
    // Plays again from the start (when enabled).
    void rewind();
    // Plays on from a pause; nothing after stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling pauses the source and puts it back to the start, without playing it.
    void setEnabled(bool enabled) override;

    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool value) { _systemPaused = value; }
    double systemPauseLocation() const { return _systemPauseLocation; }
    void setSystemPauseLocation(double seconds) { _systemPauseLocation = seconds; }
    int state() const { return _state; }

    MusicPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }
    TSLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(TSLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool value) { _backgroundMusic = value; }

    // The player reached the end of the track (main thread).
    void audioPlayerDidFinishPlaying();

    // The player's interruption ended: play on unless this is music the manager keeps silent.
    void audioPlayerEndInterruption(bool musicAllowed);

private:
    std::unique_ptr<MusicPlayer> _player;
    std::string _filePath;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    TSLongAudioSourceDelegate* _delegate = nullptr; // not retained
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0.0;
    int _state = 0; // 0 nothing loaded, 1 loaded
};

} // namespace TernSound
