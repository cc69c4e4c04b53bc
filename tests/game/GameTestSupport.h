// Shared helpers of the game tests: a private writable directory for the whole
// run (so the profile and recordings never touch the user's), a fake command
// bridge that records what it is sent, a recording sound backend and a pinned
// clock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gametest {

// The run's writable directory (ends with '/').
const std::string& writableDir();
// Removes one file of the writable directory, if present.
void removeWritable(const std::string& name);
// The bytes of a file, empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
// Lower-case hex of bytes.
std::string hex(const std::vector<uint8_t>& bytes);

// A backend client behind the real command bridge that counts what it is
// asked to start; the bridge state starts fresh and is read and set directly.
struct FakeBackend {
    std::map<std::string, int> started; // operation name -> times
    std::vector<std::pair<int, int>> uploads, downloads;
    int count(const std::string& operation) const;

    FakeBackend();  // resets the bridge state and installs itself
    ~FakeBackend(); // back to offline
};

// Records the sounds the game asks for.
struct SoundLog {
    std::vector<std::string> effects;
    std::vector<std::string> music;
    std::vector<std::string> preloadedMusic;
    // Effects played with a loop, pitch and gain; each gets the next id from 1.
    struct Played {
        std::string path;
        bool loop = false;
        float pitch = 1.0f;
        float gain = 1.0f;
        unsigned id = 0;
    };
    std::vector<Played> played;
    std::vector<unsigned> stopped;
    float effectsVolume = 1.0f;
    // Between a pauseAllEffects and the next resumeAllEffects.
    bool effectsPaused = false;
    // The looping effects of that path played and not stopped since.
    int playingLoops(const std::string& path) const;
    SoundLog();
    ~SoundLog();
};

// Pins GameManager's clock to *now while alive.
struct PinnedClock {
    explicit PinnedClock(int32_t start);
    ~PinnedClock();
    void set(int32_t seconds);
};

// Puts the singletons back to a new player's state and the writable path
// back to the run's directory.
void resetGameSingletons();

} // namespace gametest
