/*
 * Runs a GStreamer pipeline (uridecodebin, videoconvert, appsink) and shows its RGBA frames on a
 * child sprite. setURL builds a fresh pipeline in the paused state, the play controls change the
 * pipeline's state together with _state and tell the owner, and each update takes the newest frame
 * and then the end and error messages from the bus. While _pipeline is null the play controls and
 * update do nothing. Without TERN_HAVE_GSTREAMER no pipeline is ever made, so the player stays an
 * empty node.
 */
#include "tern/ui/VideoPlayerLinux.h"

#include <algorithm>

#include "tern/2d/Sprite.h"
#include "tern/base/Director.h"
#include "tern/renderer/Texture2D.h"

#ifdef TERN_HAVE_GSTREAMER
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#endif

namespace tern::ui {

#ifdef TERN_HAVE_GSTREAMER
// The sink has a reference of its own besides the one held by the pipeline's bin; destroyPipeline
// gives back both this one and the pipeline's.
struct VideoPlayerLinux::Pipeline {
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
};

namespace {
bool gstreamerReady()
{
    // The static runs the initialization once; later calls get the remembered answer, a failure
    // included.
    static const bool ready = gst_init_check(nullptr, nullptr, nullptr) == TRUE;
    return ready;
}

// A local path becomes a file address; spaces and other characters are escaped.
std::string addressFor(int source, const std::string& address)
{
    // Any source other than URL counts as a local path. A path that cannot be converted yields an
    // empty address, and g_free accepts the null.
    if (source == static_cast<int>(VideoPlayerLinux::Source::URL)) return address;
    gchar* uri = gst_filename_to_uri(address.c_str(), nullptr);
    std::string result = uri ? uri : "";
    g_free(uri);
    return result;
}
} // namespace

bool VideoPlayerLinux::isAvailable() { return gstreamerReady(); }
#else
struct VideoPlayerLinux::Pipeline {};
bool VideoPlayerLinux::isAvailable() { return false; }
#endif

VideoPlayerLinux* VideoPlayerLinux::create()
{
    auto* player = new (std::nothrow) VideoPlayerLinux();
    if (player && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

VideoPlayerLinux::~VideoPlayerLinux()
{
    // Cleared first so that send returns at once during teardown, instead of retaining an object
    // that is being destroyed.
    onEvent = nullptr;
    destroyPipeline();
    if (_texture) _texture->release();
}

bool VideoPlayerLinux::init()
{
    if (!Node::init()) return false;
    _picture = Sprite::create();
    // Hidden until the first play, so frames that arrive earlier are not seen.
    _picture->setVisible(false);
    addChild(_picture);
    return true;
}

void VideoPlayerLinux::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void VideoPlayerLinux::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void VideoPlayerLinux::setFrame(int left, int top, int width, int height)
{
    _left = left, _top = top, _width = width, _height = height;
    layoutPicture();
}

void VideoPlayerLinux::setKeepRatioEnabled(bool enabled)
{
    _keepRatioEnabled = enabled;
    layoutPicture();
}

void VideoPlayerLinux::setFullScreenEnabled(bool enabled)
{
    _fullScreen = enabled;
    layoutPicture();
}

// Fills the frame (or, full screen, the visible area), or fits inside it
// keeping the picture's proportions.
void VideoPlayerLinux::layoutPicture()
{
    // Without a first frame there is no size to scale by. The setters have stored their values by
    // then, and pullFrame calls this again once the size is known.
    if (_videoSize.width <= 0.0f || _videoSize.height <= 0.0f || !_picture) return;
    Rect area(static_cast<float>(_left), static_cast<float>(_top), static_cast<float>(_width),
              static_cast<float>(_height));
    if (_fullScreen) {
        // The visible area in this node's space.
        auto* director = Director::getInstance();
        const Vec2 origin = director->getVisibleOrigin();
        const Size visible = director->getVisibleSize();
        // Both corners are converted, so the node's own position and scale are cancelled out and
        // the picture still covers the screen area.
        const Vec2 low = convertToNodeSpace(origin);
        const Vec2 high = convertToNodeSpace(origin + Vec2(visible.width, visible.height));
        area = Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }
    float sx = area.size.width / _videoSize.width;
    float sy = area.size.height / _videoSize.height;
    // A 640x480 video in a 320x180 frame gives sx 0.5 and sy 0.375; with the ratio kept both
    // become 0.375, a picture of 240x180 centred in the frame.
    if (_keepRatioEnabled) sx = sy = std::min(sx, sy);
    _picture->setScale(sx, sy);
    _picture->setPosition(area.origin.x + area.size.width / 2.0f, area.origin.y + area.size.height / 2.0f);
}

// Callers set _state before they call this, so a callback that calls play, pause or stop in turn
// acts on the new state.
void VideoPlayerLinux::send(Event event)
{
    if (!onEvent) return;
    retain(); // the owner may drop the player from its callback
    onEvent(event);
    release();
}

void VideoPlayerLinux::destroyPipeline()
{
#ifdef TERN_HAVE_GSTREAMER
    if (!_pipeline) return;
    // GStreamer wants an element in the NULL state before its last reference goes; the change also
    // ends the streaming threads.
    gst_element_set_state(_pipeline->pipeline, GST_STATE_NULL);
    gst_object_unref(_pipeline->sink);
    gst_object_unref(_pipeline->pipeline);
#endif
    delete _pipeline;
    _pipeline = nullptr;
    // The texture, video size and frame count are kept, so the last picture stays on the sprite
    // until another video delivers a frame.
    _state = State::NONE;
}

void VideoPlayerLinux::setURL(int source, const std::string& address)
{
    // The old video goes first; if building the new one fails, the state is NONE and play is
    // ignored.
    destroyPipeline();
#ifdef TERN_HAVE_GSTREAMER
    if (!gstreamerReady()) return;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    // None of the elements is in the bin yet, so each one that was made must be released by
    // itself.
    if (!pipeline || !decode || !convert || !sink) {
        for (GstElement* e : {pipeline, decode, convert, sink})
            if (e) gst_object_unref(e);
        return;
    }
    const std::string uri = addressFor(source, address);
    g_object_set(decode, "uri", uri.c_str(), nullptr);
    // Fixes the output to four bytes a pixel in the order that pullFrame hands to the RGBA8888
    // texture.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
    // With drop off, a full queue of two frames holds the decoder back instead of losing frames;
    // sync hands each frame over at its time on the clock.
    g_object_set(sink, "caps", caps, "max-buffers", 2, "drop", FALSE, "sync", TRUE, nullptr);
    gst_caps_unref(caps);
    // The bin takes over the elements' floating references, so from here on they live and die with
    // the pipeline.
    gst_bin_add_many(GST_BIN(pipeline), decode, convert, sink, nullptr);
    gst_element_link(convert, sink);
    // The decoder's video pad appears once the stream is known.
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         // Runs on a GStreamer thread, so it touches the converter and not the
                         // player. A pad whose format does not fit, such as audio, fails to link
                         // and leaves the target free; once one is linked, later pads are passed
                         // over.
                         auto* convertElement = static_cast<GstElement*>(data);
                         GstPad* target = gst_element_get_static_pad(convertElement, "sink");
                         if (!gst_pad_is_linked(target)) gst_pad_link(pad, target);
                         gst_object_unref(target);
                     }),
                     convert);
    _pipeline = new Pipeline{pipeline, GST_ELEMENT(gst_object_ref(sink))};
    // Pausing opens the stream and decodes ahead without running the clock, so play can begin
    // promptly.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    _state = State::STOPPED;
#else
    (void)source;
    (void)address;
#endif
}

void VideoPlayerLinux::play()
{
    if (!_pipeline) return;
#ifdef TERN_HAVE_GSTREAMER
    // A stop, or an end seen by pollBus, leaves the stream where it was, so it is rewound here. A
    // paused video skips this and goes on from its place.
    if (_state == State::STOPPED && _framesShown > 0) seekTo(0.0f);
    gst_element_set_state(_pipeline->pipeline, GST_STATE_PLAYING);
#endif
    _picture->setVisible(true);
    _state = State::PLAYING;
    send(Event::PLAYING);
}

void VideoPlayerLinux::pause()
{
    if (!_pipeline || _state != State::PLAYING) return;
#ifdef TERN_HAVE_GSTREAMER
    gst_element_set_state(_pipeline->pipeline, GST_STATE_PAUSED);
#endif
    _state = State::PAUSED;
    send(Event::PAUSED);
}

void VideoPlayerLinux::resume()
{
    if (_state == State::PAUSED) play();
}

void VideoPlayerLinux::stop()
{
    if (!_pipeline || _state == State::STOPPED) return;
#ifdef TERN_HAVE_GSTREAMER
    // Paused rather than NULL, so the stream stays open and the next play needs just a seek.
    gst_element_set_state(_pipeline->pipeline, GST_STATE_PAUSED);
#endif
    _state = State::STOPPED;
    send(Event::STOPPED);
}

void VideoPlayerLinux::seekTo(float seconds)
{
    if (!_pipeline) return;
#ifdef TERN_HAVE_GSTREAMER
    // The flush throws away frames queued from the old position. GStreamer counts time in
    // nanoseconds: 1.5 seconds becomes 1500000000.
    gst_element_seek_simple(_pipeline->pipeline, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            static_cast<gint64>(seconds * GST_SECOND));
#else
    (void)seconds;
#endif
}

void VideoPlayerLinux::update(float)
{
    if (!_pipeline) return;
    // Frames come before messages, so a frame already queued is shown before the end is reported.
    // Both helpers rely on the null check above.
    pullFrame();
    pollBus();
}

void VideoPlayerLinux::pullFrame()
{
#ifdef TERN_HAVE_GSTREAMER
    // Only the newest decoded frame is shown.
    GstSample* sample = nullptr;
    // A timeout of 0 keeps the main thread from waiting. Each older sample is released as a newer
    // one replaces it.
    while (GstSample* next = gst_app_sink_try_pull_sample(GST_APP_SINK(_pipeline->sink), 0)) {
        if (sample) gst_sample_unref(sample);
        sample = next;
    }
    if (!sample) return;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int width = GST_VIDEO_INFO_WIDTH(&info);
        const int height = GST_VIDEO_INFO_HEIGHT(&info);
        // Rows in the buffer may be padded, so they are copied one by one into a packed array. At
        // width 100 and stride 416, row 2 is read from byte 832 and written to byte 800, 400 bytes
        // long.
        const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (int row = 0; row < height; ++row)
            std::copy_n(map.data + static_cast<size_t>(row) * stride, width * 4,
                        &pixels[static_cast<size_t>(row) * width * 4]);
        gst_buffer_unmap(buffer, &map);
        auto* texture = new Texture2D();
        if (texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                                  width, height, Size(static_cast<float>(width), static_cast<float>(height)))) {
            // The sprite gets the new texture before the player's reference to the old one is
            // dropped. The reference from new passes to _texture.
            _picture->setTexture(texture);
            _picture->setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
            if (_texture) _texture->release();
            _texture = texture;
            _videoSize = Size(static_cast<float>(width), static_cast<float>(height));
            ++_framesShown;
            layoutPicture();
        } else {
            texture->release();
        }
    }
    gst_sample_unref(sample);
#endif
}

void VideoPlayerLinux::pollBus()
{
#ifdef TERN_HAVE_GSTREAMER
    // This reference keeps the bus alive through the loop, even when a callback replaces the
    // pipeline.
    GstBus* bus = gst_element_get_bus(_pipeline->pipeline);
    while (GstMessage* message =
               gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        gst_message_unref(message);
        // The end after a stop is no completion.
        if (ended && _state == State::PLAYING) {
            // Repeating seeks back while the pipeline is still playing, so neither _state nor the
            // owner sees a change.
            if (_repeatMode != 0) {
                seekTo(0.0f);
                continue;
            }
            _state = State::STOPPED;
            // The pipeline itself is not paused here; STOPPED makes the next play rewind.
            send(Event::COMPLETED);
        } else if (!ended) {
            // An error is reported as STOPPED whatever the state was, even before the first play.
            _state = State::STOPPED;
            send(Event::STOPPED);
        }
    }
    gst_object_unref(bus);
#endif
}

} // namespace tern::ui
