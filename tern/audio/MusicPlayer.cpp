/*
 * Streams a sound file through a private OpenAL source, with a worker thread keeping a short queue
 * of decoded chunks filled. Control methods and the worker share one State and take its mutex
 * before touching it; OpenAL work also runs inside a ThreadContextScope. Audio goes from the
 * stream into scratch, then into a free buffer, then onto the source's queue, and the buffer
 * returns to freeBuffers once played. The end is noticed by the worker when that queue is empty
 * and nothing more can be decoded, and the finish handler is then passed to the scheduler.
 */
#include "tern/audio/MusicPlayer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tern/audio/AudioDecoding.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/Scheduler.h"

namespace TernSound {

namespace {

// Four chunks of 8192 frames hold 32768 frames, about 0.74 seconds at 44100 Hz, so the worker's 20
// ms period leaves ample time to decode the next chunk.
constexpr int kBufferCount = 4;
constexpr long kChunkFrames = 8192;
constexpr auto kServicePeriod = std::chrono::milliseconds(20);

// Makes the player's context current for this thread only, restoring the previous one.
class ThreadContextScope {
public:
    explicit ThreadContextScope(ALCcontext* context) : _previous(alcGetThreadContext())
    {
        alcSetThreadContext(context);
    }
    // A null previous context removes the thread's override, and the thread then uses the
    // process-wide context again.
    ~ThreadContextScope() { alcSetThreadContext(_previous); }
    ThreadContextScope(const ThreadContextScope&) = delete;
    ThreadContextScope& operator=(const ThreadContextScope&) = delete;

private:
    ALCcontext* _previous;
};

struct Chunk {
    ALuint buffer;
    int64_t startFrame;
    long frames;
};

} // namespace

// Held by shared_ptr so that a finish callback still waiting in the scheduler can test, through a
// weak_ptr, whether the player exists.
struct MusicPlayer::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;
    bool quit = false;

    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[kBufferCount] = {};
    std::vector<ALuint> freeBuffers;
    std::deque<Chunk> queued; // mirrors the source's queue, oldest first

    std::unique_ptr<SoundStream> stream;
    ALenum format = AL_FORMAT_STEREO16;
    int64_t lengthFrames = -1;
    int64_t decodePos = 0; // the next frame the decoder gives
    int64_t playedFrames = 0;
    bool endOfData = false; // the decoder has nothing more to give (no loop left)
    std::vector<int16_t> scratch;

    bool playing = false;
    int numberOfLoops = 0;
    // Repeats still to be decoded; a negative value never counts down, which makes the track
    // repeat forever.
    int loopsLeft = 0;
    float volume = 1.0f;
    std::function<void()> finishHandler;

    // ---- everything below runs with the mutex held and the context current ----

    // Decodes one chunk into buffer and queues it; false when there was nothing to decode.
    bool fill(ALuint buffer)
    {
        const int channels = stream->channels();
        // For a track of 10000 frames with one loop, successive calls queue 8192 frames from 0,
        // 1808 from 8192, then the same two again. The next call finds loopsLeft at 0 and sets
        // endOfData.
        int64_t start = decodePos;
        long got = 0;
        bool wrapped = false;
        while (got < kChunkFrames) {
            // A read may give fewer frames than asked for, so the loop goes on until the chunk is
            // full or the stream gives none.
            const long n = stream->read(scratch.data() + got * channels, static_cast<size_t>(kChunkFrames - got));
            if (n > 0) {
                got += n;
                decodePos += n;
                continue;
            }
            // The rewind waits until got is 0, so each chunk has a single startFrame that
            // positionFrames can count from. wrapped allows one rewind per call; without it, a
            // stream that gives nothing after seek(0) would loop here forever when loopsLeft is
            // negative.
            if (n == 0 && got == 0 && loopsLeft != 0 && !wrapped && stream->seek(0)) {
                // The track ends here: start it again (a chunk never spans the loop point).
                if (loopsLeft > 0) --loopsLeft;
                decodePos = start = 0;
                wrapped = true;
                continue;
            }
            if (got == 0) endOfData = true;
            break;
        }
        if (got == 0) return false;
        // The size is in bytes, at two per 16-bit sample: 1808 stereo frames make 7232 bytes.
        // OpenAL copies the data, so scratch can be reused for the next chunk.
        alBufferData(buffer, format, scratch.data(), static_cast<ALsizei>(got * channels * 2), stream->rate());
        alSourceQueueBuffers(source, 1, &buffer);
        queued.push_back({buffer, start, got});
        return true;
    }

    void prime()
    {
        while (!freeBuffers.empty() && !endOfData) {
            // The buffer leaves freeBuffers only after fill has queued it, so a failed fill loses
            // none.
            if (!fill(freeBuffers.back())) break;
            freeBuffers.pop_back();
        }
    }

    // The source has to be stopped before its queue can be detached. After that every buffer is
    // free again, whatever was queued, and the final alGetError keeps a leftover error from
    // reaching a later check.
    void unqueueAll()
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        freeBuffers.assign(buffers, buffers + kBufferCount);
        queued.clear();
        alGetError();
    }

    void moveTo(int64_t frame)
    {
        unqueueAll();
        // A negative length means unknown, so only the lower bound applies then. loopsLeft is left
        // alone: seeking does not give back repeats already used.
        if (lengthFrames >= 0) frame = std::min(frame, lengthFrames);
        frame = std::max<int64_t>(frame, 0);
        stream->seek(frame);
        decodePos = frame;
        endOfData = false;
    }

    int64_t positionFrames()
    {
        // With nothing queued, the next frame to decode is also the next to be heard. Otherwise
        // decodePos runs ahead of the sound by the queued chunks.
        if (queued.empty()) return decodePos;
        ALint state = AL_INITIAL, offset = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) return queued.back().startFrame + queued.back().frames;
        if (state == AL_INITIAL) return queued.front().startFrame;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        // The sample offset counts from the start of the queue. With 5000 frames from 95000
        // followed by 8192 from 0, an offset of 6000 passes the first chunk, leaves 1000, and
        // gives frame 1000 of the repeat.
        int64_t rest = offset;
        for (const Chunk& chunk : queued) {
            if (rest < chunk.frames) return chunk.startFrame + rest;
            rest -= chunk.frames;
        }
        return queued.back().startFrame + queued.back().frames;
    }

    void startSource()
    {
        // Chunks kept by a pause are played on from where they stopped; decoding happens here only
        // when the queue is empty.
        if (queued.empty()) prime();
        if (!queued.empty()) alSourcePlay(source);
    }

    // Called by the worker: recycles played buffers, refills them and notices the end.
    void service()
    {
        if (!playing) return;
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued.empty()) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            freeBuffers.push_back(buffer);
            // Relies on queued having the same order as the source's queue, so the front entry
            // describes the buffer just unqueued.
            playedFrames += queued.front().frames;
            queued.pop_front();
        }
        prime();
        // The last chunk leaves the queue only after it has been played, so the end is reported
        // when the track has been heard, not when decoding ends.
        if (queued.empty()) {
            finish();
            return;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source); // ran dry while decoding: go on
        alGetError();
    }

    void finish()
    {
        playing = false;
        // Rewinding also clears endOfData, and the loop count is restored next, so a later play()
        // starts the whole track afresh.
        moveTo(0);
        loopsLeft = numberOfLoops;
        tern::Scheduler* scheduler = tern::AsyncTaskPool::getScheduler();
        if (!scheduler || !finishHandler) return;
        // A strong pointer would keep the State alive in the scheduler's queue after the player is
        // gone.
        std::weak_ptr<State> weak = self;
        scheduler->performFunctionInEngineThread([weak] {
            std::shared_ptr<State> state = weak.lock();
            if (!state) return;
            std::function<void()> handler;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                // Copied under the lock but called after it is released, because the handler may
                // call player methods that take the same mutex. Reading it here also means that a
                // handler replaced in the meantime is the one that runs.
                handler = state->finishHandler;
            }
            if (handler) handler();
        });
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit) {
            // The mutex is free during this wait, which is when control calls get in. An early
            // wake only causes an extra service pass.
            wake.wait_for(lock, kServicePeriod);
            if (quit) break;
            ThreadContextScope scope(context);
            service();
        }
    }

    std::weak_ptr<State> self;
};

std::unique_ptr<MusicPlayer> MusicPlayer::open(const std::string& path)
{
    ALCcontext* current = alcGetCurrentContext();
    // With no current context there is no device to share and open returns null, which includes
    // the time while AudioEngineSessionHandler has made the context null.
    ALCdevice* device = current ? alcGetContextsDevice(current) : nullptr;
    if (!device || !alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) return nullptr;

    auto state = std::make_shared<State>();
    // The readers the effects use, so every sound file the game can play as an effect plays as music too.
    state->stream = openSoundStream(path);
    if (!state->stream) return nullptr;
    state->lengthFrames = state->stream->lengthInFrames();
    // A known length of 0 is refused, as is a stream that cannot seek, since looping, stopping and
    // setCurrentTime all depend on seek.
    if (state->lengthFrames == 0 || !state->stream->seek(0)) return nullptr;
    state->format = state->stream->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    state->scratch.resize(static_cast<size_t>(kChunkFrames * state->stream->channels()));

    state->context = alcCreateContext(device, nullptr);
    if (!state->context) return nullptr;
    {
        ThreadContextScope scope(state->context);
        // Clears older errors so that the check below covers only the two generating calls.
        alGetError();
        alGenSources(1, &state->source);
        alGenBuffers(kBufferCount, state->buffers);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &state->source);
            alDeleteBuffers(kBufferCount, state->buffers);
            alGetError();
            // A context should not be current while it is destroyed. The scope then puts the
            // previous one back on return.
            alcSetThreadContext(nullptr);
            alcDestroyContext(state->context);
            return nullptr;
        }
        // Music is not placed in space: it sits on the listener.
        alSourcei(state->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(state->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        state->freeBuffers.assign(state->buffers, state->buffers + kBufferCount);
    }
    // Must be set before the worker starts, because finish reads it on that thread.
    state->self = state;
    std::unique_ptr<MusicPlayer> player(new MusicPlayer());
    player->_state = state;
    State* raw = state.get();
    state->worker = std::thread([raw] { raw->run(); });
    return player;
}

MusicPlayer::~MusicPlayer()
{
    {
        // The lock ends with this block, before the join; the worker needs the mutex to see quit
        // and leave run.
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->quit = true;
    }
    _state->wake.notify_all();
    _state->worker.join();
    {
        ThreadContextScope scope(_state->context);
        alSourceStop(_state->source);
        // Buffers still attached to a source cannot be deleted, so the queue is detached first.
        alSourcei(_state->source, AL_BUFFER, 0);
        alDeleteSources(1, &_state->source);
        alDeleteBuffers(kBufferCount, _state->buffers);
        alGetError();
    }
    alcDestroyContext(_state->context);
}

void MusicPlayer::play()
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    if (_state->playing) return;
    ThreadContextScope scope(_state->context);
    _state->startSource();
    // Stays false when nothing could be decoded, so isPlaying does not report a silent player as
    // playing.
    _state->playing = !_state->queued.empty();
    _state->wake.notify_all();
}

void MusicPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    if (!_state->playing) return;
    ThreadContextScope scope(_state->context);
    alSourcePause(_state->source);
    // service returns at once while this is false, so the worker does not restart the paused
    // source.
    _state->playing = false;
}

void MusicPlayer::stop()
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    ThreadContextScope scope(_state->context);
    // Has to be read before moveTo empties the queue; afterwards only decodePos is left, which is
    // ahead of what was heard.
    const int64_t at = _state->positionFrames();
    _state->playing = false;
    _state->moveTo(at);
}

bool MusicPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->playing;
}

double MusicPlayer::currentTime() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    ThreadContextScope scope(_state->context);
    return static_cast<double>(_state->positionFrames()) / _state->stream->rate();
}

void MusicPlayer::setCurrentTime(double seconds)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    ThreadContextScope scope(_state->context);
    // Negative times become 0 here, and moveTo limits the frame to a known length: 2.5 seconds at
    // 44100 Hz is frame 110250.
    _state->moveTo(static_cast<int64_t>(std::max(0.0, seconds) * _state->stream->rate()));
    if (_state->playing) {
        _state->startSource();
        _state->playing = !_state->queued.empty();
    }
}

double MusicPlayer::duration() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    // An unknown length is reported as 0 seconds.
    return _state->lengthFrames < 0 ? 0.0 : static_cast<double>(_state->lengthFrames) / _state->stream->rate();
}

float MusicPlayer::volume() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->volume;
}

void MusicPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    ThreadContextScope scope(_state->context);
    _state->volume = volume;
    // Source gain acts on chunks already queued, so the change does not wait for new decoding.
    alSourcef(_state->source, AL_GAIN, volume);
    alGetError();
}

int64_t MusicPlayer::framesPlayed() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->playedFrames;
}

int MusicPlayer::numberOfLoops() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->numberOfLoops;
}

void MusicPlayer::setNumberOfLoops(int loops)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->numberOfLoops = loops;
    // Restarts the countdown even during playback: after one of two repeats has been used, setting
    // 2 again allows two more.
    _state->loopsLeft = loops;
}

void MusicPlayer::setFinishHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->finishHandler = std::move(handler);
}

} // namespace TernSound
