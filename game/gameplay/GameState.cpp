/*
 * Holds the player's progress and converts it between fields in memory, a 676-byte profile file
 * and 138 numbers for the cloud backup. The first getInstance call loads the file; setters such as
 * setLevelRecord change a field and call save, which writes the file and at intervals sends a
 * backup. Both decode and applyBackupValues end in clampToRange, so values from outside are
 * brought into range before use. A profile that exists but cannot be read sets profileUnreadable,
 * which stops save from replacing either the file or the backup.
 */
#include "gameplay/GameState.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/WritableFile.h"
#include "platform/Platform.h"
#include "tern/base/AtomicFileWriter.h"
#include "tern/base/Log.h"

namespace {

// File offsets in values (4 bytes each).
constexpr size_t kProductsAt = 0;
constexpr size_t kWheelAt = 64;
constexpr size_t kTruckAt = 65;
constexpr size_t kCoinsAt = 66;
constexpr size_t kRecordsAt = 67;
constexpr size_t kMiscAt = 137;
// Products fill values 0 to 63, records 67 to 136 and misc 137 to 168, so 169 values of 4 bytes
// make 676. Moving an offset would misread profiles already saved.
constexpr size_t kFileValues = 169;
static_assert(kFileValues * 4 == GameState::kFileSize);

// Backup indices.
constexpr int kBackupWheel = 64;
constexpr int kBackupTruck = 65;
// Coins take two places here but one in the file, so the records start at 68 instead of 67.
constexpr int kBackupCoinsHigh = 66;
constexpr int kBackupCoinsLow = 67;
constexpr int kBackupRecords = 68;
static_assert(kBackupRecords + GameState::kLevels == GameState::kBackupValues);

// Writes the lowest byte first whatever the machine's byte order: 500 is stored as F4 01 00 00 in
// hexadecimal.
void putInt(uint8_t* at, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(u);
    at[1] = static_cast<uint8_t>(u >> 8);
    at[2] = static_cast<uint8_t>(u >> 16);
    at[3] = static_cast<uint8_t>(u >> 24);
}

int32_t getInt(const uint8_t* at)
{
    // Each byte is widened to unsigned before shifting, because a byte of 128 or more shifted by
    // 24 would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

bool productOwnedByDefault(int index)
{
    return index == 0 || index == 10; // truck 0 (product 1) and wheel set 0 (product 11)
}

// Index 0 is level 1, the one level open to a new player.
int32_t defaultRecord(int index) { return index == 0 ? GameState::kUnplayed : GameState::kLocked; }

// Takes 64 bits so that callers can add or subtract first and clamp the true result.
int32_t clampCoins(int64_t coins) { return static_cast<int32_t>(std::clamp<int64_t>(coins, 0, GameState::kMaxCoins)); }

} // namespace

GameState* GameState::getInstance()
{
    static GameState* instance = [] {
        auto* state = new GameState();
        // Loading happens here and not in the constructor, so a GameState made directly holds
        // defaults and touches no file.
        state->load();
        return state;
    }();
    return instance;
}

GameState::GameState()
{
    setProgressDefaults();
    lastBackupTime = 0;
    // -1 marks a value that has not been set.
    std::fill(std::begin(misc), std::end(misc), -1);
}

GameState::~GameState() = default;

void GameState::setProgressDefaults()
{
    for (int i = 0; i < kLevels; ++i)
        levelRecords[i] = defaultRecord(i);
    for (int i = 0; i < kProducts; ++i)
        productOwned[i] = productOwnedByDefault(i) ? 1 : 0;
    selectedWheel = 0;
    selectedTruck = 0;
    coins = 500;
}

std::string GameState::profilePath() { return writableFilePath("/profiledata"); }

void GameState::clampToRange()
{
    // A damaged flag goes back to the product's default, so it cannot grant a product that a new
    // player lacks.
    for (int i = 0; i < kProducts; ++i)
        if (productOwned[i] != 0 && productOwned[i] != 1) productOwned[i] = productOwnedByDefault(i) ? 1 : 0;
    if (selectedWheel < 0 || selectedWheel >= kWheels) selectedWheel = 0;
    if (selectedTruck < 0 || selectedTruck >= kTrucks) selectedTruck = 0;
    coins = clampCoins(coins);
    // A record is locked, unplayed or a positive time value below the unplayed mark.
    for (int i = 0; i < kLevels; ++i)
        if (levelRecords[i] < 0 || levelRecords[i] > kUnplayed) levelRecords[i] = defaultRecord(i);
    if (misc[kSoundSetting] < -1 || misc[kSoundSetting] > 1) misc[kSoundSetting] = -1;
    if (misc[kRunCount] < -1) misc[kRunCount] = -1;
}

void GameState::encode(uint8_t out[kFileSize]) const
{
    for (int i = 0; i < kProducts; ++i)
        putInt(out + 4 * (kProductsAt + i), productOwned[i]);
    putInt(out + 4 * kWheelAt, selectedWheel);
    putInt(out + 4 * kTruckAt, selectedTruck);
    putInt(out + 4 * kCoinsAt, coins);
    for (int i = 0; i < kLevels; ++i)
        putInt(out + 4 * (kRecordsAt + i), levelRecords[i]);
    for (int i = 0; i < kMisc; ++i)
        putInt(out + 4 * (kMiscAt + i), misc[i]);
}

void GameState::decode(const uint8_t* bytes, size_t size)
{
    uint8_t image[kFileSize];
    encode(image); // what the file does not reach keeps its current value
    // Only whole values are copied: 10 bytes give two values, and the 2 left over are ignored.
    std::memcpy(image, bytes, std::min(size / 4 * 4, kFileSize));
    for (int i = 0; i < kProducts; ++i)
        productOwned[i] = getInt(image + 4 * (kProductsAt + i));
    selectedWheel = getInt(image + 4 * kWheelAt);
    selectedTruck = getInt(image + 4 * kTruckAt);
    coins = getInt(image + 4 * kCoinsAt);
    for (int i = 0; i < kLevels; ++i)
        levelRecords[i] = getInt(image + 4 * (kRecordsAt + i));
    for (int i = 0; i < kMisc; ++i)
        misc[i] = getInt(image + 4 * (kMiscAt + i));
    clampToRange();
}

bool GameState::load()
{
    const std::string path = profilePath();
    // Keeps the final slash. With no slash in the path, rfind's npos plus 1 wraps to 0 and the
    // folder is empty.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (const int removed = tern::removeStaleTemporaryFiles(folder))
        tern::log("removed %d temporary files of interrupted saves in %s", removed, folder.c_str());

    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // Saved at once, since the logging call may change errno.
        const int error = errno;
        tern::log("can not open file %s", path.c_str());
        // A missing file just means a new player, and saving stays allowed. Any other error may
        // hide existing progress, so saving is blocked.
        if (error != ENOENT) refuseToSaveOver(path, error);
        return false;
    }
    // One byte more than a profile holds tells a long file from a whole one.
    uint8_t bytes[kFileSize + 1];
    const size_t size = std::fread(bytes, 1, sizeof(bytes), file);
    // Taken before fclose, which can set errno itself.
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    // A partly read profile is not decoded, because defaults would then stand in for progress that
    // is still on disk.
    if (readError) {
        tern::log("can not read file %s", path.c_str());
        refuseToSaveOver(path, readError);
        return false;
    }
    if (size != kFileSize)
        tern::log("profile %s: %s file, %s", path.c_str(), size < kFileSize ? "short" : "long",
                  size < kFileSize ? "missing values keep their defaults" : "bytes beyond 676 ignored");
    decode(bytes, std::min(size, kFileSize));
    tern::log("read data");
    return true;
}

void GameState::refuseToSaveOver(const std::string& path, int error)
{
    profileUnreadable = true;
    tern::log("profile %s exists but could not be read (%s): progress will not be saved over it", path.c_str(),
              std::strerror(error));
}

bool GameState::writeFile()
{
    const std::string path = profilePath();
    if (profileUnreadable) {
        tern::log("not saving: the profile %s could not be read and may hold the player's progress", path.c_str());
        return false;
    }
    uint8_t bytes[kFileSize];
    encode(bytes);
    if (!tern::writeFileAtomically(path, bytes, sizeof(bytes))) {
        tern::log("can not create file %s", path.c_str());
        return false;
    }
    tern::log("write data done");
    return true;
}

bool GameState::save()
{
    const bool written = writeFile();
    // A backup now would replace the player's cloud copy with a new player's state.
    if (profileUnreadable) return false;
    // A failed write does not stop the backup; only an unreadable profile does.
    const int32_t now = GameManager::getInstance()->getTime();
    // The difference wraps like the 32-bit clock itself.
    const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastBackupTime));
    // lastBackupTime starts at 0 and is not in the profile, so with an ordinary wall clock the
    // first save of a session also sends a backup.
    if (elapsed > kBackupSeconds) {
        lastBackupTime = now;
        backupToCloud();
    }
    return written;
}

void GameState::backupValues(int32_t out[kBackupValues]) const
{
    for (int i = 0; i < kProducts; ++i)
        out[i] = productOwned[i];
    out[kBackupWheel] = selectedWheel;
    out[kBackupTruck] = selectedTruck;
    // 123456 coins are sent as 12 and 3456; applyBackupValues joins them again.
    out[kBackupCoinsHigh] = coins / 10000;
    out[kBackupCoinsLow] = coins % 10000;
    for (int i = 0; i < kLevels; ++i)
        out[kBackupRecords + i] = levelRecords[i];
}

void GameState::applyBackupValues(const int32_t values[kBackupValues])
{
    for (int i = 0; i < kProducts; ++i)
        productOwned[i] = values[i];
    selectedWheel = values[kBackupWheel];
    selectedTruck = values[kBackupTruck];
    // Joined in 64 bits: two values from outside cannot overflow the total.
    coins = clampCoins(int64_t{values[kBackupCoinsHigh]} * 10000 + values[kBackupCoinsLow]);
    for (int i = 0; i < kLevels; ++i)
        levelRecords[i] = values[kBackupRecords + i];
    clampToRange();
}

bool GameState::backupToCloud()
{
    int32_t values[kBackupValues];
    backupValues(values);
    // The values are handed over one by one, and only then does the command ask for them to be
    // stored. Platform results are not examined, so true means sent, not stored.
    for (int i = 0; i < kBackupValues; ++i)
        platformCall(PlatformCode::SET_BACKUP_VALUE, i, values[i]);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    return true;
}

bool GameState::requestRestore()
{
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    return true;
}

bool GameState::applyRestore()
{
    // Any status but 1 leaves the present progress untouched.
    if (platformCommand(PlatformCode::GET_RESTORE_STATUS) != 1) return false;
    int32_t values[kBackupValues];
    for (int i = 0; i < kBackupValues; ++i)
        values[i] = platformCall(PlatformCode::GET_RESTORED_VALUE, 0, i);
    // Applied only after all values are fetched. Nothing is saved here: the restored state reaches
    // the file with the next save.
    applyBackupValues(values);
    return true;
}

// The misc values, including run count and sound setting, survive a reset, and the file is
// unchanged until a later save.
void GameState::reset() { setProgressDefaults(); }

int GameState::getLevelRecord(int level) const { return level >= 1 && level <= kLevels ? levelRecords[level - 1] : 0; }

void GameState::setLevelRecord(int level, int value)
{
    if (level < 1 || level > kLevels) return;
    // Stored as given, without a range check; an invalid value would be replaced by the default
    // only at the next load or restore.
    levelRecords[level - 1] = value;
    save();
}

int GameState::addCoins(int delta, bool saveNow)
{
    // Added in 64 bits so the sum cannot overflow. A large negative delta stops at 0: 100 coins
    // with -300 leave 0.
    coins = clampCoins(int64_t{coins} + delta);
    if (saveNow) save();
    return coins;
}

int GameState::spendCoins(int amount)
{
    // A negative amount is refused because subtracting it would add coins. The -1 differs from 0,
    // which is a valid balance after spending everything.
    if (amount < 0 || coins < amount) return -1;
    coins = clampCoins(int64_t{coins} - amount);
    save();
    return coins;
}

bool GameState::isProductOwned(int product) const
{
    return product >= 1 && product <= kProducts && productOwned[product - 1] == 1;
}

void GameState::setProductOwned(int product)
{
    if (product < 1 || product > kProducts) return;
    productOwned[product - 1] = 1;
    save();
}

void GameState::addRun()
{
    // A count still at -1 becomes 0 with the first run. It stops at INT32_MAX, as going further
    // would be undefined behaviour, and it is not saved here.
    if (misc[kRunCount] < INT32_MAX) ++misc[kRunCount];
}
