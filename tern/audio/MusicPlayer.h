// MusicPlayer: one sound file streamed to OpenAL (the music channels' player).
//
//     auto player = MusicPlayer::open("/res/audio/menu.mp3");   // null when it cannot be played
//     player->setNumberOfLoops(-1);                             // forever; n: n + 1 times
//     player->play();  ...  player->pause();  player->setCurrentTime(0);  player->stop();
//
// It plays what the effects play (MP3, and PCM wave files), read by the same
// readers. A worker thread decodes the file a chunk at a time into a few OpenAL
// buffers queued on the player's own source, so the file is never held whole
// in memory. The player has its own OpenAL context on the device of the
// context current when it was opened: the effects' master gain (the listener
// gain of the engine's context) does not change the music's volume. When the
// track ends, the finish handler runs on the main thread, through the queue of
// the Scheduler that AsyncTaskPool hands its completions to.
// Control calls come from the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TernSound {

class MusicPlayer {
public:
    // A player for the file, ready to play, or null (no device, not decodable).
    static std::unique_ptr<MusicPlayer> open(const std::string& path);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Plays from the current time.
    void play();
    // Pauses, keeping the position.
    void pause();
    // Stops playing; the current time stays where it was.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    // Moves to seconds from the start (playing on when it was playing).
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const;
    void setVolume(float volume);
    // -1 repeats forever; n plays the track n + 1 times.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

    // Frames the device has played since the player opened, loops included:
    // counted as each decoded chunk finishes playing (a chunk cut off by stop
    // or a seek does not count).
    int64_t framesPlayed() const;

    // Called on the main thread when the track has played to its end.
    void setFinishHandler(std::function<void()> handler);

    struct State;

private:
    MusicPlayer() = default;
    std::shared_ptr<State> _state;
};

} // namespace TernSound
