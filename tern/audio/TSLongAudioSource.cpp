/*
 * Plays one long sound file through a MusicPlayer that the source owns and replaces when another
 * file is loaded. Volume, mute and loop count live in the source, so they outlast a player and are
 * applied again on each load. The paused and stopped flags record what the caller asked for and
 * decide whether resume() may start the player. The end of a track travels from the player's
 * finish handler to the delegate.
 */
#include "tern/audio/TSLongAudioSource.h"

#include <AL/alc.h>

#include "tern/audio/MusicPlayer.h"
#include "tern/audio/TSUtilities.h"
#include "tern/base/Log.h"

namespace TernSound {

TSLongAudioSource* TSLongAudioSource::create() { return tern::createAutoreleased<TSLongAudioSource>(); }

TSLongAudioSource::TSLongAudioSource() = default;
TSLongAudioSource::~TSLongAudioSource() = default;

bool TSLongAudioSource::init() { return true; }

void TSLongAudioSource::load(const std::string& filePath)
{
    if (_state == 1 && filePath == _filePath) {
        pause();
        rewind();
    } else {
        // The old player goes before the new one is opened, so the source never holds two at once.
        _player.reset();
        _filePath = filePath;
        _player = MusicPlayer::open(fullPathFromRelativePath(filePath));
        if (_player) {
            _player->setFinishHandler([this] { audioPlayerDidFinishPlaying(); });
            if (_delegate) _delegate->tsAudioSourceFileDidChange(this);
        } else if (alcGetCurrentContext()) {
            // Without a device the sound engine has said so once already.
            tern::log("Sound: cannot play music \"%s\" (missing or not a supported sound file)", filePath.c_str());
        }
    }
    if (_player) {
        _player->setVolume(_mute ? 0.0f : _volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    // Set even when no player could be opened, which is why the other methods test _player as well
    // as the state.
    _state = 1;
}

void TSLongAudioSource::play()
{
    if (!_enabled) return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player) _player->play();
}

void TSLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_player) _player->stop();
}

void TSLongAudioSource::pause()
{
    // Only a playing source becomes paused: a later resume must not start a
    // track that was not playing (one never started, stopped or finished).
    if (!isPlaying()) return;
    _paused = true;
    // No null check is needed here: isPlaying() is true only with a player.
    _player->pause();
}

void TSLongAudioSource::rewind()
{
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        if (_enabled) _player->play();
    }
    // Clearing this lets resume() work again after a stop() followed by a rewind.
    _stopped = false;
}

void TSLongAudioSource::resume()
{
    if (_stopped) return;
    _paused = false;
    if (_player) _player->play();
}

bool TSLongAudioSource::isPlaying() const { return _state != 0 && _player && _player->isPlaying(); }

void TSLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    // While muted only the stored value changes. With volume 0.5 set under mute, the player stays
    // at 0 until setMute(false) sends it 0.5.
    if (_state == 1 && !_mute && _player) _player->setVolume(volume);
}

void TSLongAudioSource::setNumberOfLoops(int loops)
{
    _numberOfLoops = loops;
    if (_player) _player->setNumberOfLoops(loops);
}

void TSLongAudioSource::setMute(bool mute)
{
    if (mute == _mute) return;
    if (_player) _player->setVolume(mute ? 0.0f : _volume);
    _mute = mute;
}

void TSLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    // Must change before rewind() runs, since rewind() starts the player whenever the source is
    // enabled.
    _enabled = enabled;
    if (!enabled) {
        pause();
        rewind(); // back to the start; a disabled source does not play
    }
}

void TSLongAudioSource::audioPlayerDidFinishPlaying()
{
    if (_delegate) _delegate->tsAudioSourceDidFinishPlaying(this);
}

void TSLongAudioSource::audioPlayerEndInterruption(bool musicAllowed)
{
    if (_backgroundMusic && !musicAllowed) return;
    if (_player) _player->play();
}

} // namespace TernSound
