// The saved progress: the file image of a new player, round trips through the
// file, short, long and damaged files, the cloud backup and restore, and a
// save that is killed at any moment.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/GameTestSupport.h"
#include "text/LogCapture.h"
#include "app/bridge/CommandBridge.h"
#include "gameplay/GameState.h"
#include "tern/base/FileUtils.h"

namespace {

using gametest::hex;
using gametest::readFileBytes;

std::string repeat(const std::string& word, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += word;
    return out;
}

void writeProfile(const std::vector<uint8_t>& bytes)
{
    std::ofstream out(GameState::profilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> image(const GameState& state)
{
    std::vector<uint8_t> bytes(GameState::kFileSize);
    state.encode(bytes.data());
    return bytes;
}

int32_t valueAt(const std::vector<uint8_t>& bytes, size_t index)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + 4 * index, 4);
    return v;
}

void setValueAt(std::vector<uint8_t>& bytes, size_t index, int32_t v) { std::memcpy(bytes.data() + 4 * index, &v, 4); }

// A state far from the defaults in every field.
GameState played()
{
    GameState s;
    for (int i = 0; i < GameState::kLevels; ++i)
        s.levelRecords[i] = i < 40 ? 200 + 7 * i : (i == 40 ? GameState::kUnplayed : 0);
    for (int i = 0; i < GameState::kProducts; ++i)
        s.productOwned[i] = i < 30 && i % 3 == 0 ? 1 : 0;
    s.selectedWheel = 13;
    s.selectedTruck = 7;
    s.coins = 123456;
    s.misc[GameState::kSoundSetting] = 0;
    s.misc[GameState::kRunCount] = 42;
    return s;
}

class GameStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        gametest::removeWritable("profiledata");
        gametest::resetGameSingletons();
    }
    gametest::FakeBackend backend;
    gametest::PinnedClock clock{1000};
};

TEST_F(GameStateTest, ANewPlayerSavesTheDefaultProfileAndBacksItUpAtOnce)
{
    GameState state;
    EXPECT_FALSE(state.load()); // no file: defaults stay
    ASSERT_TRUE(state.save());

    const std::string expected =
        // products 1..64: truck 0 (1) and wheel set 0 (11) owned
        "01000000" + repeat("00000000", 9) + "01000000" + repeat("00000000", 53) +
        "00000000"   // selected wheel
        "00000000"   // selected truck
        "f4010000"   // coins 500
        "ffff0000" + // level 1 unlocked
        repeat("00000000", 69) +
        repeat("ffffffff", 32);
    const auto bytes = readFileBytes(GameState::profilePath());
    EXPECT_EQ(bytes.size(), 676u);
    EXPECT_EQ(hex(bytes), expected);

    const auto& staged = bridgeState().backupValues;
    EXPECT_EQ(staged[0], 1);
    EXPECT_EQ(staged[10], 1);
    EXPECT_EQ(staged[67], 500);
    EXPECT_EQ(staged[68], 0xffff);
    EXPECT_EQ(backend.count("backupGameInfo"), 1);
    EXPECT_EQ(state.lastBackupTime, 1000);
}

TEST_F(GameStateTest, EveryFieldSurvivesASaveAndALoad)
{
    GameState saved = played();
    ASSERT_TRUE(saved.writeFile());
    GameState loaded;
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(hex(image(loaded)), hex(image(saved)));
    EXPECT_EQ(loaded.coins, 123456);
    EXPECT_EQ(loaded.getLevelRecord(2), 207);
    EXPECT_EQ(loaded.getRunCount(), 42);
    EXPECT_EQ(loaded.lastBackupTime, 0); // never saved
}

TEST_F(GameStateTest, ATruncatedFileFillsWholeValuesAndLeavesTheRestAtTheirDefaults)
{
    const auto full = image(played());
    const auto defaults = image(GameState());
    for (size_t size = 0; size <= GameState::kFileSize; ++size) {
        GameState state;
        state.decode(full.data(), size);
        const auto got = image(state);
        for (size_t v = 0; v < GameState::kFileSize / 4; ++v) {
            const int32_t want = v < size / 4 ? valueAt(full, v) : valueAt(defaults, v);
            ASSERT_EQ(valueAt(got, v), want) << "size " << size << ", value " << v;
        }
    }
    // The same through the file: 268 bytes hold products, selections and coins only.
    writeProfile(std::vector<uint8_t>(full.begin(), full.begin() + 268));
    GameState state;
    ASSERT_TRUE(state.load());
    EXPECT_EQ(state.coins, 123456);
    EXPECT_EQ(state.getLevelRecord(1), GameState::kUnplayed);
    EXPECT_EQ(state.getLevelRecord(2), 0);
    EXPECT_EQ(state.getRunCount(), -1);
}

TEST_F(GameStateTest, ALongFileGivesItsFirst676Bytes)
{
    auto bytes = image(played());
    bytes.resize(1000, 0x7f);
    writeProfile(bytes);
    GameState state;
    ASSERT_TRUE(state.load());
    EXPECT_EQ(hex(image(state)), hex(image(played())));
}

TEST_F(GameStateTest, ValuesOutOfRangeFallBackFieldByField)
{
    struct Case {
        size_t value; // index of the 32-bit value in the file
        int32_t stored, loaded;
    } cases[] = {
        {0, 7, 1},        // product 1's flag: owned by default
        {0, 0, 0},        // a valid 0 stays
        {1, 2, 0},        // product 2: not owned
        {10, -1, 1},      // product 11
        {63, INT_MIN, 0}, // product 64
        {64, 14, 0},      // selected wheel
        {64, 13, 13},
        {65, -1, 0}, // selected truck
        {65, 99, 0},
        {66, -5, 0}, // coins
        {66, INT_MAX, GameState::kMaxCoins},
        {66, GameState::kMaxCoins, GameState::kMaxCoins},
        {67, -1, GameState::kUnplayed}, // level 1
        {67, 70000, GameState::kUnplayed},
        {68, 0x10000, 0}, // level 2
        {68, GameState::kUnplayed, GameState::kUnplayed},
        {136, 1500, 1500}, // level 70
        {137, 5, -1},      // sound setting
        {137, 0, 0},
        {138, -7, -1}, // run count
        {138, 99999, 99999},
        {140, 12345, 12345}, // unused misc values are kept
    };
    for (const Case& c : cases) {
        auto bytes = image(GameState());
        setValueAt(bytes, c.value, c.stored);
        GameState state;
        state.decode(bytes.data(), bytes.size());
        EXPECT_EQ(valueAt(image(state), c.value), c.loaded) << "value " << c.value << " stored " << c.stored;
    }
}

TEST_F(GameStateTest, BackupsAreSentAtMostOnceIn300Seconds)
{
    GameState state;
    state.save(); // t 1000: first save backs up
    clock.set(1300);
    state.save(); // 300 s later: not yet
    EXPECT_EQ(backend.count("backupGameInfo"), 1);
    clock.set(1301);
    state.save();
    EXPECT_EQ(backend.count("backupGameInfo"), 2);
}

TEST_F(GameStateTest, TheBackupSplitsTheCoinsAndTheRestoreJoinsThem)
{
    GameState state = played();
    state.backupToCloud();
    const auto& staged = bridgeState().backupValues;
    const std::vector<int32_t> sent(staged.begin(), staged.begin() + GameState::kBackupValues);
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(sent[64], 13);
    EXPECT_EQ(sent[65], 7);
    EXPECT_EQ(sent[66], 12);
    EXPECT_EQ(sent[67], 3456);
    EXPECT_EQ(sent[69], 207);  // level 2
    EXPECT_EQ(sent[137], 0);   // level 70
    EXPECT_EQ(staged[138], 0); // nothing beyond the array
    EXPECT_EQ(backend.count("backupGameInfo"), 1);

    int32_t values[GameState::kBackupValues];
    GameState negative;
    negative.coins = -5;
    negative.backupValues(values);
    EXPECT_EQ(values[66], 0);
    EXPECT_EQ(values[67], -5);

    // Restored into a new player, the values give the same progress; misc stays.
    std::copy(sent.begin(), sent.end(), bridgeState().restoredValues.begin());
    GameState restored;
    bridgeState().restoreStatus = 1;
    ASSERT_TRUE(restored.applyRestore());
    GameState expected = played();
    const GameState fresh;
    std::copy(std::begin(fresh.misc), std::end(fresh.misc), expected.misc);
    EXPECT_EQ(hex(image(restored)), hex(image(expected)));
}

TEST_F(GameStateTest, ARestoreIsTakenOnlyWhenReadyAndNeverOverflows)
{
    GameState state;
    for (int status : {0, -1}) {
        bridgeState().restoreStatus = status;
        EXPECT_FALSE(state.applyRestore());
        EXPECT_EQ(hex(image(state)), hex(image(GameState())));
    }
    auto& restored = bridgeState().restoredValues;
    restored.fill(0);
    restored[66] = INT_MAX; // coins far beyond what 32 bits hold
    restored[67] = 9999;
    restored[65] = 50; // no such truck
    restored[68] = -3; // no such record
    bridgeState().restoreStatus = 1;
    ASSERT_TRUE(state.applyRestore());
    EXPECT_EQ(state.coins, GameState::kMaxCoins);
    EXPECT_EQ(state.selectedTruck, 0);
    EXPECT_EQ(state.getLevelRecord(1), GameState::kUnplayed);
}

TEST_F(GameStateTest, CoinsRecordsAndProducts)
{
    GameState state;
    EXPECT_EQ(state.spendCoins(600), -1);
    EXPECT_EQ(state.coins, 500);
    EXPECT_EQ(state.spendCoins(-10), -1);
    EXPECT_EQ(state.spendCoins(500), 0);

    EXPECT_EQ(state.addCoins(25, false), 25);
    EXPECT_EQ(state.addCoins(INT_MAX, false), GameState::kMaxCoins);
    // spendCoins saved 0 coins; the additions without saving left the file alone.
    GameState fromFile;
    ASSERT_TRUE(fromFile.load());
    EXPECT_EQ(fromFile.coins, 0);

    EXPECT_EQ(state.getLevelRecord(71), 0);
    EXPECT_EQ(state.getLevelRecord(0), 0);
    state.setLevelRecord(71, 5); // ignored
    EXPECT_FALSE(state.isProductOwned(0));
    EXPECT_FALSE(state.isProductOwned(65));
    state.setProductOwned(65); // ignored
    state.setProductOwned(64);
    EXPECT_TRUE(state.isProductOwned(64));

    state.misc[GameState::kSoundSetting] = 0;
    state.addRun();
    state.addRun();
    state.coins = 9;
    state.reset();
    EXPECT_EQ(state.coins, 500);
    EXPECT_FALSE(state.isProductOwned(64));
    EXPECT_EQ(state.misc[GameState::kSoundSetting], 0);
    EXPECT_EQ(state.getRunCount(), 1);
}

TEST_F(GameStateTest, ASaveThatCannotWriteSaysSo)
{
    tern::FileUtils* files = tern::FileUtils::getInstance();
    files->setWritablePath(gametest::writableDir() + "missing/dir/");
    GameState state;
    EXPECT_FALSE(state.save());
    files->setWritablePath(gametest::writableDir());
    EXPECT_TRUE(state.save());
}

// A profile that is there but cannot be read may hold the player's progress:
// the new player's state in memory must never replace it, on disk or in the cloud.
TEST_F(GameStateTest, AProfileThatCannotBeReadIsNeverSavedOver)
{
    namespace fs = std::filesystem;
    const std::string path = GameState::profilePath();
    const struct {
        const char* what;
        void (*make)(const std::string& path);
        bool (*untouched)(const std::string& path);
    } cases[] = {
        {"a read error", [](const std::string& p) { fs::create_directory(p); },
         [](const std::string& p) { return fs::is_directory(fs::symlink_status(p)); }},
        {"an open error", [](const std::string& p) { fs::create_symlink(p, p); },
         [](const std::string& p) { return fs::is_symlink(fs::symlink_status(p)); }},
    };
    for (const auto& c : cases) {
        c.make(path);
        tern::test::LogCapture log;
        GameState state;
        EXPECT_FALSE(state.load()) << c.what;
        EXPECT_TRUE(state.isProfileUnreadable()) << c.what;
        EXPECT_TRUE(log.contains("could not be read")) << c.what;
        state.coins = 502;
        EXPECT_FALSE(state.save()) << c.what;
        EXPECT_FALSE(state.writeFile()) << c.what;
        EXPECT_TRUE(c.untouched(path)) << c.what;
        EXPECT_EQ(backend.count("backupGameInfo"), 0) << c.what;
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

// A child process saves two alternating profiles as fast as it can and is
// killed at a different moment each round: the profile left behind is always
// one of the two, whole.
TEST_F(GameStateTest, AKilledSaveLeavesTheOldOrTheNewProfile)
{
    GameState a = played();
    GameState b;
    b.coins = 777;
    ASSERT_TRUE(a.writeFile());
    const std::string ha = hex(image(a)), hb = hex(image(b));
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen("/dev/null", "w", stdout); // each save logs a line
            for (int i = 0;; ++i)
                (i % 2 ? a : b).writeFile();
        }
        usleep(static_cast<useconds_t>(2000 + 1700 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string got = hex(readFileBytes(GameState::profilePath()));
        ASSERT_TRUE(got == ha || got == hb) << "round " << round << ": " << got.size() / 2 << " bytes";
    }
    // The next start clears the temporary files the killed saves left.
    GameState next;
    EXPECT_TRUE(next.load());
    for (const auto& entry : std::filesystem::directory_iterator(gametest::writableDir()))
        EXPECT_EQ(entry.path().filename().string().rfind(".profiledata.", 0), std::string::npos) << entry.path();
}

} // namespace
