/*
 * Stands between the game's services and the tests. Each helper object plugs itself into the
 * command bridge, GameSound or GameManager in its constructor and unplugs itself in its
 * destructor. What it plugs in holds no test data but finds the live helper or the pinned time
 * through file-level variables, so a test should have just one helper of a kind alive at a time.
 * The writable directory belongs to the whole run: a global gtest environment makes it before the
 * first test, and resetGameSingletons points the file service back at it.
 */
#include "game/GameTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/bridge/CommandBridge.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameSound.h"
#include "gameplay/GameState.h"
#include "tern/base/FileUtils.h"

namespace gametest {

namespace {

std::string s_dir;

// Gives the run its own writable directory before any test and removes it after.
class WritableDirEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tern-game-tests-XXXXXX";
        const char* made = mkdtemp(pattern);
        // A fatal assertion leaves SetUp here, before a null pointer could reach the std::string
        // constructor below.
        ASSERT_NE(made, nullptr);
        s_dir = std::string(made) + "/";
        tern::FileUtils::getInstance()->setWritablePath(s_dir);
    }
    void TearDown() override
    {
        // The error_code overload reports a failure instead of throwing, so a directory that
        // cannot be removed does not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(s_dir, ignored);
    }
};

// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// gtest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const s_environment =
    testing::AddGlobalTestEnvironment(new WritableDirEnvironment());

SoundLog* s_sounds = nullptr;
int32_t s_now = 0;

class CountingBackend final : public BackendClient {
public:
    FakeBackend* owner = nullptr;
    // operator[] starts an unknown name at 0, so its first call counts 1. The owner is
    // dereferenced unchecked, which requires a live FakeBackend.
    void note(const char* name) { ++owner->started[name]; }
    void initBackend() override { note("initBackend"); }
    void requestTrackingThenConfig() override { note("requestTracking"); }
    void signUp(const std::string&, const std::string&) override { note("signUp"); }
    void logIn(const std::string&, const std::string&) override { note("logIn"); }
    void logOut() override { note("logOut"); }
    bool isAnonymous() override { return true; }
    std::string currentUserName() override { return ""; }
    void requestBeatPercent(int, int) override { note("requestBeatPercent"); }
    void uploadTruckInfo(int level, int timeValue) override
    {
        note("uploadTruckInfo");
        owner->uploads.emplace_back(level, timeValue);
    }
    void downloadTruckInfo(int level, int myTime) override
    {
        note("downloadTruckInfo");
        owner->downloads.emplace_back(level, myTime);
    }
    void queryMyRecords() override { note("queryMyRecords"); }
    void backupGameInfo() override { note("backupGameInfo"); }
    void restoreGameInfo() override { note("restoreGameInfo"); }
};

CountingBackend s_backend;

} // namespace

const std::string& writableDir() { return s_dir; }

void removeWritable(const std::string& name) { std::remove((s_dir + name).c_str()); }

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open equals the end iterator at once, which gives the empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // The high half of each byte comes first and bytes keep their file order: a little-endian
        // 32-bit 500 reads f4010000.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

FakeBackend::FakeBackend()
{
    resetBridgeState();
    // The owner is set before the client is installed, and the destructor undoes this in reverse,
    // so the bridge does not hold a client without an owner.
    s_backend.owner = this;
    setBackendClient(&s_backend);
}

FakeBackend::~FakeBackend()
{
    setBackendClient(nullptr);
    s_backend.owner = nullptr;
    resetBridgeState();
}

int FakeBackend::count(const std::string& operation) const
{
    // find leaves the map untouched for an operation that was not started, where operator[] would
    // insert it and could not be used in a const method.
    auto it = started.find(operation);
    return it == started.end() ? 0 : it->second;
}

SoundLog::SoundLog()
{
    s_sounds = this;
    GameSound::Backend backend;
    backend.playEffect = [](const char* path) { s_sounds->effects.emplace_back(path); };
    backend.playBackgroundMusic = [](const char* path, bool) { s_sounds->music.emplace_back(path); };
    backend.preloadBackgroundMusic = [](const char* path) { s_sounds->preloadedMusic.emplace_back(path); };
    backend.playEffectWith = [](const char* path, bool loop, float pitch, float gain) {
        // Entries are appended and not erased here, so the size before the push plus 1 is unique,
        // and id n is found at played[n - 1].
        const unsigned id = unsigned(s_sounds->played.size()) + 1;
        s_sounds->played.push_back({path, loop, pitch, gain, id});
        return id;
    };
    backend.stopEffect = [](unsigned id) { s_sounds->stopped.push_back(id); };
    backend.getEffectsVolume = [] { return s_sounds->effectsVolume; };
    backend.pauseAllEffects = [] { s_sounds->effectsPaused = true; };
    backend.resumeAllEffects = [] { s_sounds->effectsPaused = false; };
    GameSound::setBackend(backend);
}

SoundLog::~SoundLog()
{
    // The lambdas dereference s_sounds, so they are replaced before it goes null.
    GameSound::setBackend({});
    s_sounds = nullptr;
}

int SoundLog::playingLoops(const std::string& path) const
{
    int n = 0;
    // Matching is by id, not by path: a loop started twice and stopped once still counts 1.
    for (const Played& p : played)
        if (p.loop && p.path == path && std::find(stopped.begin(), stopped.end(), p.id) == stopped.end()) ++n;
    return n;
}

PinnedClock::PinnedClock(int32_t start)
{
    s_now = start;
    // The clock reads s_now at each call, so set() takes effect without installing it again.
    GameManager::setClock([] { return s_now; });
}

PinnedClock::~PinnedClock() { GameManager::setClock(nullptr); }

void PinnedClock::set(int32_t seconds) { s_now = seconds; }

void resetGameSingletons()
{
    // A Director purge drops the file service with its writable path: point it here again.
    tern::FileUtils::getInstance()->setWritablePath(s_dir);
    *GameState::getInstance() = GameState();
    *GameManager::getInstance() = GameManager();
}

} // namespace gametest
