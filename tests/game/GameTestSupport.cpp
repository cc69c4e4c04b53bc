#include "game/GameTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gameplay/CommandBridge.h"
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
        char pattern[] = "/tmp/tern-game-tests-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        s_dir = std::string(made) + "/";
        tern::FileUtils::getInstance()->setWritablePath(s_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_dir, ignored);
    }
};

[[maybe_unused]] testing::Environment* const s_environment =
    testing::AddGlobalTestEnvironment(new WritableDirEnvironment());

FakeBridge* s_bridge = nullptr;
SoundLog* s_sounds = nullptr;
int32_t s_now = 0;

int fakePlatform(int code, int a, int b)
{
    s_bridge->calls.push_back({code, a, b});
    if (code == PlatformCode::GET_RESTORED_VALUE)
        return b >= 0 && b < static_cast<int>(s_bridge->restored.size()) ? s_bridge->restored[b] : 0;
    auto it = s_bridge->answers.find(code);
    return it == s_bridge->answers.end() ? 0 : it->second;
}

int fakeAd(int code)
{
    auto it = s_bridge->answers.find(-code);  // ad codes answer from negative keys
    return it == s_bridge->answers.end() ? 0 : it->second;
}

} // namespace

const std::string& writableDir()
{
    return s_dir;
}

void removeWritable(const std::string& name)
{
    std::remove((s_dir + name).c_str());
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

FakeBridge::FakeBridge()
{
    s_bridge = this;
    setCommandHandlers(fakePlatform, fakeAd);
}

FakeBridge::~FakeBridge()
{
    setCommandHandlers(nullptr, nullptr);
    s_bridge = nullptr;
}

int FakeBridge::count(int code) const
{
    int n = 0;
    for (const Call& call : calls)
        n += call.code == code;
    return n;
}

SoundLog::SoundLog()
{
    s_sounds = this;
    GameSound::Backend backend;
    backend.playEffect = [](const char* path) { s_sounds->effects.emplace_back(path); };
    backend.playBackgroundMusic = [](const char* path, bool) { s_sounds->music.emplace_back(path); };
    GameSound::setBackend(backend);
}

SoundLog::~SoundLog()
{
    GameSound::setBackend({});
    s_sounds = nullptr;
}

PinnedClock::PinnedClock(int32_t start)
{
    s_now = start;
    GameManager::setClock([] { return s_now; });
}

PinnedClock::~PinnedClock()
{
    GameManager::setClock(nullptr);
}

void PinnedClock::set(int32_t seconds)
{
    s_now = seconds;
}

void resetGameSingletons()
{
    *GameState::getInstance() = GameState();
    *GameManager::getInstance() = GameManager();
}

} // namespace gametest
