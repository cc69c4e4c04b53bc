// GameState: the player's saved progress (level records, owned products,
// selections, coins, sound setting and run count), kept in "/profiledata".
//
//     GameState* state = GameState::getInstance();   // loads the file once
//     if (state->spendCoins(GameManager::getInstance()->getPrice(12)) >= 0)
//         state->setProductOwned(12);                // saves
//     state->misc[GameState::kSoundSetting] = 0;      // memory only until the next save
//
// The file is 676 bytes of little-endian int32 values: 64 product flags, the
// selected wheel set, the selected truck, the coins, 70 level records, 32 misc
// values. A save replaces it atomically and, at most once in 300 s, hands the
// same values to the command bridge as a cloud backup. A profile that exists
// but cannot be read is never saved over (nor backed up in its place): the
// player's progress may still be in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GameState {
public:
    static constexpr int kLevels = 70;
    static constexpr int kProducts = 64;
    static constexpr int kMisc = 32;
    static constexpr int kTrucks = 14;
    static constexpr int kWheels = 14;
    // Level record values besides a time value.
    static constexpr int32_t kLocked = 0;
    static constexpr int32_t kUnplayed = 0xffff;
    // misc indices.
    static constexpr int kSoundSetting = 0;
    static constexpr int kRunCount = 1;
    // The file and the cloud backup.
    static constexpr size_t kFileSize = 676;
    static constexpr int kBackupValues = 138;
    static constexpr int kBackupSeconds = 300;
    // Coins never go beyond this (nor below 0 when read from outside): a total
    // that the backup's two values carry and that additions cannot overflow.
    static constexpr int32_t kMaxCoins = 999'999'999;

    // The one instance: first-run defaults, then the file.
    static GameState* getInstance();

    // A state with the first-run defaults, not loaded.
    GameState();
    virtual ~GameState();

    // "/profiledata" in the writable directory.
    static std::string profilePath();

    // Removes what killed saves left behind, then reads the file over the current
    // values (see decode); false when there is none or it cannot be read.
    bool load();
    // Replaces the file with the current values; false (and a log line) on failure
    // or when the profile could not be read.
    bool writeFile();
    // writeFile, then the throttled cloud backup; false when the file was not written.
    bool save();
    // Hands the 138 backup values and the backup command to the bridge.
    bool backupToCloud();
    // Asks the bridge for this user's backup.
    bool requestRestore();
    // Takes a finished restore into memory; false while none is ready.
    bool applyRestore();
    // Back to a new player's progress (misc and the backup time stay); memory only.
    void reset();

    int getLevelRecord(int level) const;
    void setLevelRecord(int level, int value);
    int getCoins() const { return coins; }
    int addCoins(int delta, bool saveNow);
    int spendCoins(int amount);
    bool isProductOwned(int product) const;
    void setProductOwned(int product);
    int getRunCount() const { return misc[kRunCount]; }
    void addRun();

    // The file image of the current values.
    void encode(uint8_t out[kFileSize]) const;
    // Takes the values of a file image of any length: whole values as far as the
    // bytes reach (the rest keep their current values), bytes beyond 676 ignored,
    // and every value out of range replaced by its first-run default.
    void decode(const uint8_t* bytes, size_t size);
    // The backup array of the current values.
    void backupValues(int32_t out[kBackupValues]) const;
    // Takes a backup array, values out of range replaced by their defaults.
    void applyBackupValues(const int32_t values[kBackupValues]);
    // The profile exists but could not be read: nothing is saved over it.
    bool isProfileUnreadable() const { return profileUnreadable; }

    // Fields in declaration order.
    int32_t levelRecords[kLevels];
    int32_t productOwned[kProducts];
    int32_t selectedWheel;
    int32_t selectedTruck;
    int32_t coins;
    int32_t lastBackupTime;
    int32_t misc[kMisc];

private:
    bool profileUnreadable = false;

    void refuseToSaveOver(const std::string& path, int error);
    void setProgressDefaults();
    void clampToRange();
};
