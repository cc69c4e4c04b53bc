// TSSoundEngine: sound effects on OpenAL.
//
// Short samples are decoded once into OpenAL buffers (numbered by buffer ids)
// and played on a fixed pool of up to 32 sources, chosen round-robin within a
// source group (one group of every source at start):
//
//     auto* engine = TSSoundEngine::create();        // opens the default device
//     engine->loadBuffer(0, "/res/audio/click.mp3");
//     unsigned id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
//     if (id != kSoundNotPlayed && id != kSoundNoSource) engine->stopSound(id);
//
// A play answers the OpenAL source name that plays the sound, kSoundNotPlayed
// when nothing was played because the engine is off or the buffer is not
// loaded, or kSoundNoSource when no source could play it. With no sound device
// the engine stays "not functioning": every play answers kSoundNotPlayed, and
// loads try to start OpenAL again at most every kRetryInterval.
// Main thread, except loadBuffer, which loadBuffersAsynchronously runs on a worker.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "tern/audio/TSAudioInterruptTarget.h"

namespace TernSound {

// Nothing was played: sound is off, the engine is not up, the buffer is not loaded or the group is blocked.
constexpr unsigned int kSoundNotPlayed = 0xFEEDBAB;
// No source could play the sound: none free, an invalid group, or OpenAL refused.
constexpr unsigned int kSoundNoSource = 0xFEEDFAC;

// Posted when a play fails with no current OpenAL context (a lost audio session).
extern const char* const kTSN_BadAlContext;
// Posted on the main thread when an asynchronous load has finished.
extern const char* const kTSN_AsynchLoadComplete;

class TSSoundSource;
class TSBufferLoadRequest;

class TSSoundEngine : public TSAudioInterruptTarget {
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBuffers = 64;
    static constexpr int kBufferGrowth = 16;
    // The shortest time between two attempts to start OpenAL after a failure.
    static constexpr std::chrono::seconds kRetryInterval{30};

    // The mixer rate for the next OpenAL start (44100 without it).
    static void setMixerSampleRate(float hertz);

    // A new engine, autoreleased; OpenAL is brought up at once (or on a later load).
    static TSSoundEngine* create();
    TSSoundEngine();
    ~TSSoundEngine() override;
    bool init();

    // ---- buffers ----
    // Decodes a file into buffer id; false when it cannot be decoded or stored.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Stores PCM into buffer id (the table grows as needed); false on failure.
    bool loadBufferFromData(int soundId, const void* data, int format, int size, int frequency);
    // Stops and detaches every source using the buffer and replaces its OpenAL buffer.
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    int bufferSizeInBytes(int soundId);
    int bufferFrequencyInHertz(int soundId);
    int bufferTotal() const { return _bufferTotal; }

    // Fills buffers on a worker; progress rises from 0 to 1, then kTSN_AsynchLoadComplete
    // is posted on the main thread (through the Scheduler's queue).
    void loadBuffersAsynchronously(const std::vector<TSBufferLoadRequest*>& requests);
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }

    // ---- playing ----
    unsigned int playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(unsigned int sourceId);
    void pauseSound(unsigned int sourceId);
    void resumeSound(unsigned int sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    // A source of the group held for the caller (locked until the object is released), or null.
    TSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // ---- groups ----
    // Replaces the groups; false, keeping the old ones, when they need more sources than sourceTotal().
    bool defineSourceGroups(const std::vector<int>& counts);
    bool defineSourceGroups(const int* counts, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible);
    // enabled true blocks the group (the name is the historic one) and stops its sources.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }

    // ---- master gain and switches ----
    float masterGain();
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return _context; }
    int lastErrorCode() const { return _lastErrorCode; }
    bool functioning() const { return _functioning; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }

    // For TSSoundSource.
    bool _soundSourceAttachToBuffer(TSSoundSource* source, int soundId);
    void _soundSourcePreRelease(TSSoundSource* source);
    void _lockSource(int sourceIndex, bool lock);
    // The source group's next source index, or kSoundNoSource.
    unsigned int _getSourceIndexForSourceGroup(int sourceGroupId);

private:
    struct BufferInfo {
        ALuint bufferId = 0;
        int state = 0; // 0 empty, 1 loaded, 2 failed
        int format = 0;
        int sizeInBytes = 0;
        int frequencyInHertz = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool blocked = false;
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses; // bit 0 locked, bits 1.. the index into _sources
    };

    void _lazyInitOpenAL();
    bool _initOpenAL();
    void _generateBuffers(int first, int last);
    void _generateSources();
    bool _resizeBuffers(int newTotal);
    void _setUpSourceGroups(const int* counts, int total);
    bool _redefineSourceGroups(const int* counts, int total);
    void _testGetGain();
    bool isValidGroup(int group) const { return group >= 0 && group < static_cast<int>(_sourceGroups.size()); }

    std::optional<std::chrono::steady_clock::time_point> _lastStartAttempt;
    std::vector<BufferInfo> _buffers;
    std::vector<SourceInfo> _sources;
    std::vector<SourceGroup> _sourceGroups;
    ALCcontext* _context = nullptr;
    float _preMuteGain = 1.0f;
    float _offlineGain = 1.0f; // the master gain kept while OpenAL is down
    // Serialises loads; plays take it too, since a load may grow the table under them.
    std::recursive_mutex _mutexBufferLoad;
    std::mutex _mutexAsynchLoad;
    bool _mute = false;
    bool _enabled = false;
    int _lastErrorCode = 0;
    bool _functioning = false;
    std::atomic<float> _asynchLoadProgress{0.0f};
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    int _bufferTotal = 0;
};

} // namespace TernSound
