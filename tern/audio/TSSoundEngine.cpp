/*
 * Plays short sounds through OpenAL from two tables: buffers indexed by sound id, and a pool of
 * sources that groups refer to by index. A load copies decoded PCM into a buffer; a play asks a
 * source group for a source, attaches the buffer, sets pitch, pan and gain, and starts it. Both
 * need OpenAL running, so creation tries to start it and later loads try again after a failure.
 * Callers get OpenAL source names back, not table indices, and use them to stop, pause or resume.
 * Loading, unloading and playing share _mutexBufferLoad because a load can move the buffer table.
 */
#include "tern/audio/TSSoundEngine.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tern/audio/AudioDecoding.h"
#include "tern/audio/NotificationCenter.h"
#include "tern/audio/TSAsynchBufferLoader.h"
#include "tern/audio/TSSoundSource.h"
#include "tern/audio/TSUtilities.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/Log.h"

namespace TernSound {

const char* const kTSN_BadAlContext = "kTSN_BadAlContext";
const char* const kTSN_AsynchLoadComplete = "kTSN_AsynchLoadComplete";

namespace {

float s_mixerSampleRate = 0.0f; // 0: not set, 44100 is used

// OpenAL Soft has no output-rate extension of its own; the device is opened at
// the rate asked for through the context attributes instead.
int mixerRate() { return s_mixerSampleRate > 0.0f ? static_cast<int>(s_mixerSampleRate) : 44100; }

// Shared by all engines, so the missing device is logged once however many starts fail.
bool s_reportedNoDevice = false;

} // namespace

// Read only when a context is created, so a change does not affect an engine that is already
// running. Zero or a negative value selects 44100, and a fraction is cut off.
void TSSoundEngine::setMixerSampleRate(float hertz) { s_mixerSampleRate = hertz; }

TSSoundEngine* TSSoundEngine::create() { return tern::createAutoreleased<TSSoundEngine>(); }

TSSoundEngine::TSSoundEngine() = default;

// The buffer table is sized before the start because _initOpenAL generates one OpenAL name per
// entry. A missing device still answers true: the engine exists without sound and a later load can
// start it.
bool TSSoundEngine::init()
{
    _asynchLoadProgress = 0.0f;
    _bufferTotal = kInitialBuffers;
    _buffers.assign(kInitialBuffers, BufferInfo());
    _lazyInitOpenAL();
    return true;
}

// Teardown follows OpenAL's ownership order. Sources let go of their buffers and are deleted
// first, since OpenAL refuses to delete a buffer that is still attached. Then come the buffers,
// the context and last the device.
TSSoundEngine::~TSSoundEngine()
{
    stopAllSounds();
    _sourceGroups.clear();
    if (!_context) return;
    alcMakeContextCurrent(_context);
    for (SourceInfo& source : _sources) {
        if (!source.usable) continue;
        alSourcei(source.sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &source.sourceId);
        _lastErrorCode = alGetError();
    }
    for (BufferInfo& buffer : _buffers) {
        if (buffer.bufferId) alDeleteBuffers(1, &buffer.bufferId);
    }
    alGetError();
    // The device is not stored in the engine, so it has to be asked for while the context still
    // exists.
    ALCdevice* device = alcGetContextsDevice(_context);
    // A context should not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    if (device) alcCloseDevice(device);
    _context = nullptr;
}

// ---- OpenAL start ------------------------------------------------------------

void TSSoundEngine::_lazyInitOpenAL()
{
    if (_functioning) return;
    // A failed start is tried again by later loads, but not more often than
    // every kRetryInterval: on a machine without sound each attempt makes the
    // system's audio libraries print a burst of errors, and the game loads
    // a dozen sounds at start.
    const auto now = std::chrono::steady_clock::now();
    // The first call finds no earlier attempt and goes ahead. After a failure at 0 s, a load at 10
    // s returns here and one at 30 s tries again.
    if (_lastStartAttempt && now - *_lastStartAttempt < kRetryInterval) return;
    _lastStartAttempt = now;
    if (!_initOpenAL()) {
        _functioning = false;
        if (!s_reportedNoDevice) {
            s_reportedNoDevice = true;
            tern::log("Sound: no audio device could be opened; the game runs without sound");
        }
        return;
    }
    // The default is one group, id 0, holding every source that could be generated.
    const int total = _sourceTotal;
    _setUpSourceGroups(&total, 1);
    _functioning = true;
    // Applies a master gain that was set while OpenAL was down.
    alListenerf(AL_GAIN, _offlineGain);
    _preMuteGain = masterGain();
    _mute = false;
    _enabled = true;
    _testGetGain();
}

// Opens the default device, creates its context and fills both tables. On failure nothing stays
// open and _context is null, so the call can be repeated. The context must be current before any
// al call, which is why the tables are filled after that step.
bool TSSoundEngine::_initOpenAL()
{
    _context = nullptr;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    // Attributes are key and value pairs, and the final 0 ends the list.
    const ALCint attributes[] = {ALC_FREQUENCY, mixerRate(), 0};
    _context = alcCreateContext(device, attributes);
    if (!_context) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(_context);
    _generateBuffers(0, _bufferTotal - 1);
    _generateSources();
    alGetError();
    return true;
}

// Gives the entries first to last, both included, an OpenAL buffer each. An entry that gets none
// is marked failed, but not for good: the next load into it goes through unloadBuffer, which asks
// for a new name.
void TSSoundEngine::_generateBuffers(int first, int last)
{
    alGetError();
    for (int i = first; i <= last; ++i) {
        BufferInfo& info = _buffers[static_cast<size_t>(i)];
        alGenBuffers(1, &info.bufferId);
        info.state = alGetError() == AL_NO_ERROR ? 0 : 2;
    }
}

// Generates sources until kMaxSources is reached or OpenAL refuses one, since a device may offer
// fewer. Afterwards the indices below _sourceTotal are exactly the usable ones, and the other
// loops rely on that.
void TSSoundEngine::_generateSources()
{
    _sources.assign(kMaxSources, SourceInfo());
    _sourceTotal = 0;
    alGetError();
    while (_sourceTotal < kMaxSources) {
        SourceInfo& info = _sources[static_cast<size_t>(_sourceTotal)];
        alGenSources(1, &info.sourceId);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(info.sourceId, AL_BUFFER, 0);
        // A source that cannot even take the empty buffer is given back and ends the search, so it
        // is not counted.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &info.sourceId);
            break;
        }
        info.usable = true;
        ++_sourceTotal;
    }
    for (int i = _sourceTotal; i < kMaxSources; ++i)
        _sources[static_cast<size_t>(i)].usable = false;
}

// Finds out whether a source's gain can be read back. Writing 0 first makes sure that a 0.7 read
// afterwards comes from the second write. It changes the gain of source 0 and leaves it at 1, so
// it belongs in the start, before anything plays.
void TSSoundEngine::_testGetGain()
{
    if (_sourceTotal == 0) return;
    const ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat read = 0.0f;
    alGetSourcef(source, AL_GAIN, &read);
    _getGainWorks = read == 0.7f;
    alSourcef(source, AL_GAIN, 1.0f);
    alGetError();
}

// ---- buffers -----------------------------------------------------------------

bool TSSoundEngine::_resizeBuffers(int newTotal)
{
    // The table only grows; a smaller total leaves it as it is and counts as success.
    if (newTotal <= _bufferTotal) return true;
    const int oldTotal = _bufferTotal;
    // May move the entries, so a BufferInfo reference taken earlier is invalid after this.
    _buffers.resize(static_cast<size_t>(newTotal));
    _bufferTotal = newTotal;
    _generateBuffers(oldTotal, newTotal - 1);
    return true;
}

// Decoding runs before the lock is taken, so a slow file does not hold up plays. A failed decode
// is still passed on as null data, which marks the id as failed; an empty path returns earlier and
// leaves the id untouched.
bool TSSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    if (filePath.empty()) return false;
    const std::string fullPath = fullPathFromRelativePath(filePath);
    int size = 0, format = 0, frequency = 0;
    void* data = TSLoadPCMData(fullPath, &size, &format, &frequency);
    if (!data)
        tern::log("Sound: cannot load \"%s\" (missing, unreadable or not a supported sound file)", fullPath.c_str());
    const bool loaded = loadBufferFromData(soundId, data, format, size, frequency);
    // alBufferData has made its own copy by now, and freeing null does nothing.
    std::free(data);
    return loaded;
}

// Grows the table if needed, empties the slot, then hands the PCM to OpenAL. The size, format and
// frequency are recorded only after OpenAL accepts the data, and state 1 is what lets
// validateBufferId and playSound use the id.
bool TSSoundEngine::loadBufferFromData(int soundId, const void* data, int format, int size, int frequency)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    _lazyInitOpenAL();
    if (soundId < 0 || !_functioning) return false;
    if (soundId >= _bufferTotal) {
        // Grows in whole steps of kBufferGrowth that reach soundId. With 64 buffers, id 64 gives
        // (0 / 16 + 1) * 16 = 16 more, 80 in all; id 85 gives (21 / 16 + 1) * 16 = 32 more, 96 in
        // all.
        const int grow = ((soundId - _bufferTotal) / kBufferGrowth + 1) * kBufferGrowth;
        if (!_resizeBuffers(_bufferTotal + grow)) return false;
    }
    // Taken after the growth above, which may have moved the table.
    BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    if (!data) {
        info.state = 2;
        return false;
    }
    // A loaded or failed slot gets a new OpenAL buffer first, because the old one may still be
    // attached to sources. The lock is recursive, so unloadBuffer can take it again here.
    if (info.state != 0 && !unloadBuffer(soundId)) return false;
    alGetError();
    alBufferData(info.bufferId, static_cast<ALenum>(format), data, size, frequency);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        info.state = 2;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = frequency;
    info.state = 1;
    return true;
}

// Empties a slot so that it can be loaded again. OpenAL does not delete a buffer in use, so every
// source recorded as holding it is stopped and detached first. The id stays the same while the
// OpenAL name behind it is generated anew.
bool TSSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal) return false;
    BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& source = _sources[static_cast<size_t>(i)];
        if (!source.usable || source.attachedBufferId != info.bufferId) continue;
        alSourceStop(source.sourceId);
        alGetError();
        alSourcei(source.sourceId, AL_BUFFER, 0);
        // The record is cleared only when the detach worked, so it keeps matching what the source
        // really holds.
        if (alGetError() == AL_NO_ERROR) source.attachedBufferId = 0;
    }
    alGetError();
    alDeleteBuffers(1, &info.bufferId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        alGenBuffers(1, &info.bufferId);
        _lastErrorCode = alGetError();
    }
    // If the delete or the new name failed, the slot is marked failed and the next load tries this
    // again.
    info.state = _lastErrorCode == AL_NO_ERROR ? 0 : 2;
    return info.state == 0;
}

bool TSSoundEngine::validateBufferId(int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    return soundId >= 0 && soundId < _bufferTotal && _buffers[static_cast<size_t>(soundId)].state == 1;
}

// Bytes divided by frames per second and by bytes per frame; factor is one over the bytes per
// frame. For 176400 bytes of 16-bit stereo at 44100 Hz: 176400 / 44100 = 4, times 0.25 gives 1
// second. An id that is not loaded answers -1, an unknown format 0.
float TSSoundEngine::bufferDurationInSeconds(int soundId)
{
    if (!validateBufferId(soundId)) return -1.0f;
    const BufferInfo& info = _buffers[static_cast<size_t>(soundId)];
    float factor = 0.0f;
    switch (info.format) {
    case kFormatMono8:
        factor = 1.0f;
        break;
    case kFormatMono16:
    case kFormatStereo8:
        factor = 0.5f;
        break;
    case kFormatStereo16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    return static_cast<float>(info.sizeInBytes) / static_cast<float>(info.frequencyInHertz) * factor;
}

int TSSoundEngine::bufferSizeInBytes(int soundId)
{
    return validateBufferId(soundId) ? _buffers[static_cast<size_t>(soundId)].sizeInBytes : -1;
}

int TSSoundEngine::bufferFrequencyInHertz(int soundId)
{
    return validateBufferId(soundId) ? _buffers[static_cast<size_t>(soundId)].frequencyInHertz : -1;
}

// Queues one task that fills all the requested buffers and returns without waiting. The mutex is
// held only while queueing, not during the load.
void TSSoundEngine::loadBuffersAsynchronously(const std::vector<TSBufferLoadRequest*>& requests)
{
    std::lock_guard<std::mutex> lock(_mutexAsynchLoad);
    // Reset before the task is queued, so a caller polling straight after this does not read the
    // progress of an earlier load.
    _asynchLoadProgress = 0.0f;
    // The task holds a share of the loader, which keeps it alive after this method returns.
    auto loader = std::make_shared<TSAsynchBufferLoader>(requests, this);
    retain(); // released on the main thread when the load has finished
    tern::AsyncTaskPool::getInstance()->enqueue(
        tern::AsyncTaskPool::TaskType::TASK_OTHER,
        [this](void*) {
            tern::NotificationCenter::getInstance()->postNotification(kTSN_AsynchLoadComplete, this);
            // Comes after the notification because it may drop the last reference to the engine.
            release();
        },
        nullptr, [loader] { loader->main(); });
}

// ---- playing -----------------------------------------------------------------

unsigned int TSSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (!isValidGroup(sourceGroupId)) return kSoundNoSource;
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    const int count = static_cast<int>(group.sourceStatuses.size());
    if (count == 0) return kSoundNoSource;
    if (group.startIndex >= count) group.startIndex = 0;
    int current = group.startIndex;
    unsigned int found = kSoundNoSource;
    do {
        const int status = group.sourceStatuses[static_cast<size_t>(current)];
        // A status is the source index shifted left by one, with the lock in bit 0: source 5 is 10
        // when free and 11 when held.
        if ((status & 1) == 0) {
            const int index = status >> 1;
            bool take = true;
            if (group.nonInterruptible) {
                ALint state = AL_STOPPED;
                alGetSourcei(_sources[static_cast<size_t>(index)].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                found = static_cast<unsigned int>(index);
                group.startIndex = current + 1;
                break;
            }
        }
        current = current + 1 >= count ? 0 : current + 1;
    } while (current != group.startIndex);
    group.currentIndex = current;
    if (group.startIndex >= count) group.startIndex = 0;
    return found;
}

// The checks decide which answer a caller sees: an engine that is off, an unloaded buffer or a
// blocked group gives kSoundNotPlayed, while an invalid group or no free source gives
// kSoundNoSource. The lock is kept to the end so that no load replaces the buffer between the
// check and the play.
unsigned int TSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (!_enabled || !_functioning || !validateBufferId(soundId)) return kSoundNotPlayed;
    if (!isValidGroup(sourceGroupId)) return kSoundNoSource;
    if (_sourceGroups[static_cast<size_t>(sourceGroupId)].blocked) return kSoundNotPlayed;

    const unsigned int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == kSoundNoSource) return kSoundNoSource;
    SourceInfo& source = _sources[index];
    const ALuint buffer = _buffers[static_cast<size_t>(soundId)].bufferId;

    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the x position relative to a listener at the origin. OpenAL positions only mono
    // buffers, so stereo sounds ignore it.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source.sourceId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        // unloadBuffer finds the sources to detach through this record.
        source.attachedBufferId = buffer;
        return source.sourceId;
    }
    if (!alcGetCurrentContext()) tern::NotificationCenter::getInstance()->postNotification(kTSN_BadAlContext);
    return kSoundNoSource;
}

// Takes the OpenAL name that playSound returned. A name OpenAL does not know, such as
// kSoundNoSource, only raises an error, which is cleared here so that a later call does not report
// it as its own.
void TSSoundEngine::stopSound(unsigned int sourceId)
{
    if (!_functioning) return;
    alSourceStop(sourceId);
    alGetError();
}

void TSSoundEngine::pauseSound(unsigned int sourceId)
{
    if (!_functioning) return;
    alSourcePause(sourceId);
    alGetError();
}

void TSSoundEngine::resumeSound(unsigned int sourceId)
{
    if (!_functioning) return;
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is started: alSourcePlay would restart a playing one from the beginning
    // and set off a stopped one.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
    alGetError();
}

// Also stops sources held by a TSSoundSource. Without sources it makes no OpenAL call, so it can
// run when OpenAL never started, as in the destructor.
void TSSoundEngine::stopAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        alSourceStop(_sources[static_cast<size_t>(i)].sourceId);
    if (_sourceTotal > 0) alGetError();
}

void TSSoundEngine::pauseAllSounds()
{
    if (!_functioning) return;
    for (int i = 0; i < _sourceTotal; ++i)
        pauseSound(_sources[static_cast<size_t>(i)].sourceId);
}

// Resumes every paused source, including those paused one by one through pauseSound.
void TSSoundEngine::resumeAllSounds()
{
    if (!_functioning) return;
    for (int i = 0; i < _sourceTotal; ++i)
        resumeSound(_sources[static_cast<size_t>(i)].sourceId);
}

void TSSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!_functioning || !isValidGroup(sourceGroupId)) return;
    for (int status : _sourceGroups[static_cast<size_t>(sourceGroupId)].sourceStatuses)
        alSourceStop(_sources[static_cast<size_t>(status >> 1)].sourceId);
    alGetError();
}

// ---- held sources --------------------------------------------------------------

TSSoundSource* TSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!_functioning) return nullptr;
    const unsigned int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == kSoundNoSource) return nullptr;
    auto* source = new TSSoundSource();
    source->init(_sources[index].sourceId, static_cast<int>(index), this);
    _lockSource(static_cast<int>(index), true);
    if (!_soundSourceAttachToBuffer(source, soundId)) {
        source->release(); // unlocks the source again
        return nullptr;
    }
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    source->autorelease();
    return source;
}

bool TSSoundEngine::_soundSourceAttachToBuffer(TSSoundSource* source, int soundId)
{
    std::lock_guard<std::recursive_mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || soundId >= _bufferTotal) return false;
    const ALuint name = source->sourceId();
    ALint state = AL_STOPPED;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    // OpenAL refuses to change the buffer of a playing source.
    if (state == AL_PLAYING) alSourceStop(name);
    alGetError();
    const ALuint buffer = _buffers[static_cast<size_t>(soundId)].bufferId;
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer));
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) return false;
    // The engine's record and the wrapper's sound id change only once OpenAL has accepted the
    // buffer.
    _sources[static_cast<size_t>(source->sourceIndex())].attachedBufferId = buffer;
    source->_setSoundIdOnly(soundId);
    return true;
}

void TSSoundEngine::_soundSourcePreRelease(TSSoundSource* source) { _lockSource(source->sourceIndex(), false); }

// Sets or clears bit 0 of the source's status. Stopping at the first match is enough because
// _setUpSourceGroups puts each index into one group only.
void TSSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    for (SourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) != sourceIndex) continue;
            status = lock ? (status | 1) : (status & ~1);
            return;
        }
    }
}

// ---- groups --------------------------------------------------------------------

void TSSoundEngine::_setUpSourceGroups(const int* counts, int total)
{
    _sourceGroups.assign(static_cast<size_t>(total > 0 ? total : 0), SourceGroup());
    int next = 0;
    for (int g = 0; g < total; ++g) {
        SourceGroup& group = _sourceGroups[static_cast<size_t>(g)];
        group.totalSources = counts[g] > 0 ? counts[g] : 0;
        for (int j = 0; j < group.totalSources; ++j)
            group.sourceStatuses.push_back((next + j) << 1);
        next += group.totalSources;
    }
}

bool TSSoundEngine::_redefineSourceGroups(const int* counts, int total)
{
    // Groups index the source table: groups that need more sources than it holds are refused whole.
    int64_t needed = 0;
    // Summed in 64 bits so that large counts cannot wrap round to a small sum. Negative counts add
    // nothing, as in _setUpSourceGroups.
    for (int g = 0; g < total; ++g)
        needed += counts[g] > 0 ? counts[g] : 0;
    if (total < 0 || (total > 0 && !counts) || needed > _sourceTotal) return false;
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _sourceGroups.clear();
    }
    _setUpSourceGroups(counts, total);
    return true;
}

bool TSSoundEngine::defineSourceGroups(const std::vector<int>& counts)
{
    // An empty vector removes all groups, after which every group id is invalid.
    return _redefineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

bool TSSoundEngine::defineSourceGroups(const int* counts, int total) { return _redefineSourceGroups(counts, total); }

void TSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible)
{
    if (isValidGroup(sourceGroupId))
        _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = nonInterruptible;
}

void TSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (!isValidGroup(sourceGroupId)) return;
    // Set before the stop, so the group already refuses plays when its sources fall silent.
    _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

// True means blocked, matching setSourceGroupEnabled; an invalid group answers false.
bool TSSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    return isValidGroup(sourceGroupId) && _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked;
}

// ---- master gain and switches ----------------------------------------------------

float TSSoundEngine::masterGain()
{
    if (_mute) return _preMuteGain;
    if (!_functioning) return _offlineGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// While muted the value is only kept for the unmute. Otherwise it is stored as well as applied, so
// it also holds for a later OpenAL start.
void TSSoundEngine::setMasterGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    _offlineGain = gain;
    if (_functioning) alListenerf(AL_GAIN, gain);
}

// The order around _mute matters. The gain is read before the flag is set, and the flag is cleared
// before setMasterGain, which would otherwise only store the value. Muting at 0.8, setting 0.5 and
// unmuting leaves the listener at 0.5.
void TSSoundEngine::setMute(bool mute)
{
    if (mute == _mute) return;
    if (mute) {
        _preMuteGain = masterGain();
        _mute = true;
        if (_functioning) alListenerf(AL_GAIN, 0.0f);
    } else {
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

// Switching off stops everything that plays; switching on again only allows new plays and restarts
// nothing.
void TSSoundEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (!enabled) stopAllSounds();
}

} // namespace TernSound
