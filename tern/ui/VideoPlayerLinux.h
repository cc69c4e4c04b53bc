// VideoPlayerLinux: the platform half of a video player on Linux. GStreamer
// decodes the file (or a network address) into RGBA frames that the engine
// draws as a sprite texture inside the given frame; play events go to the owner.
// The decoder runs on GStreamer's threads; frames and events are taken on the
// main thread at each update.
//
//     auto* player = tern::ui::VideoPlayerLinux::create();
//     player->setFrame(0, 0, 320, 240);
//     player->setURL(0, "/path/clip.ogv");
//     player->onEvent = [](tern::ui::VideoPlayerLinux::Event e) { ... };
//     player->play();
#pragma once

#include <functional>
#include <string>

#include "tern/2d/Node.h"

namespace tern {
class Sprite;
class Texture2D;
} // namespace tern

namespace tern::ui {

class VideoPlayerLinux : public Node {
public:
    enum class Event : int32_t { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    enum class Source : int32_t { FILENAME = 0, URL = 1 };

    // A new player without a video, autoreleased.
    static VideoPlayerLinux* create();
    // Whether this build can decode video (GStreamer present).
    static bool isAvailable();

    VideoPlayerLinux() = default;
    ~VideoPlayerLinux() override;

    bool init() override;
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;

    // The rectangle the picture is drawn in, in points (left, bottom of the parent's space).
    void setFrame(int left, int top, int width, int height);
    // Replaces any current video: source 1 a network address, else a local path.
    void setURL(int source, const std::string& address);
    // Starts or continues playing (from the start after a stop); PLAYING.
    void play();
    // Holds a playing video at its frame; PAUSED.
    void pause();
    // Holds the video; the next play starts it over. STOPPED.
    void stop();
    // Plays only a paused video.
    void resume();
    // Jumps to the key frame at or before the time.
    void seekTo(float seconds);
    // Fits the picture inside the frame with its proportions (letterboxed)
    // instead of stretching it over the whole frame.
    void setKeepRatioEnabled(bool enabled);
    // Full screen: the picture covers the whole visible area of the screen
    // instead of its frame. True only while a video is set.
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const { return _fullScreen && _pipeline; }
    // Non-zero: the video starts over at its end instead of COMPLETED.
    void setRepeatMode(int mode) { _repeatMode = mode; }
    // Kept for the owner; the player itself takes no touches.
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }

    // Frames shown so far, and the last frame's size in pixels.
    int getFramesShown() const { return _framesShown; }
    Size getVideoSize() const { return _videoSize; }

    // Told of every play event; empty means no owner.
    std::function<void(Event)> onEvent;

private:
    struct Pipeline;

    void destroyPipeline();
    void send(Event event);
    void pullFrame();
    void pollBus();
    void layoutPicture();

    int _left = 0, _top = 0, _width = 0, _height = 0;
    bool _keepRatioEnabled = false;
    bool _fullScreen = false;
    int _repeatMode = 0;
    bool _userInteractionEnabled = true;
    Pipeline* _pipeline = nullptr;
    Sprite* _picture = nullptr;
    Texture2D* _texture = nullptr;
    Size _videoSize;
    int _framesShown = 0;
    enum class State { NONE, PLAYING, PAUSED, STOPPED } _state = State::NONE;
};

} // namespace tern::ui
