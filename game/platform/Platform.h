// The game's way out to the platform: the backend, the player's account, the
// ads and the browser. The game calls the free functions below with a command
// number and integers and gets one integer back; the application shell
// provides the work behind them at start-up (setPlatformCalls), so the game
// itself depends on no shell code.
//
//     platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, myTime);   // starts, answers 0
//     ...later frames...
//     int status = platformCommand(PlatformCode::GET_DOWNLOAD_STATUS);  // 0 pending, 1 done, <0 failed
//     if (adCall(AdCode::CHECK_REWARD_VIDEO) && adCall(AdCode::HAS_REWARD_VIDEO)) adCall(AdCode::SHOW_REWARD_VIDEO);
//
// Until the shell provides its calls every command answers 0, names are
// empty and nothing opens.
#pragma once

#include <string>

class ADManager;

namespace PlatformCode {
constexpr int REQUEST_BEAT_PERCENT = 4;
constexpr int GET_BEAT_PERCENT = 5;
constexpr int LOG_OUT = 6;
constexpr int UPLOAD_TRUCK_INFO = 7;
constexpr int GET_UPLOAD_STATUS = 8;
constexpr int DOWNLOAD_TRUCK_INFO = 9;
constexpr int GET_DOWNLOAD_STATUS = 10;
constexpr int SET_UPLOAD_TRUCK = 11;
constexpr int GET_GHOST_INFO = 12;
constexpr int QUERY_MY_RECORDS = 13;
constexpr int HAS_MY_RECORD = 14;
constexpr int BACKUP_GAME_INFO = 15;
constexpr int RESTORE_GAME_INFO = 16;
constexpr int GET_RESTORE_STATUS = 17;
constexpr int SET_BACKUP_VALUE = 18;
constexpr int GET_RESTORED_VALUE = 20;
constexpr int IS_ANONYMOUS = 21;
constexpr int GET_LOGIN_STATUS = 22;
constexpr int NOTIFY_PEDAL = 27;
constexpr int NOTIFY_TIMER = 28;
constexpr int IS_AVAILABLE = 51;
constexpr int BACK_KEY_OVERRIDE = 52;
constexpr int INIT_BACKEND = 90;
constexpr int REQUEST_TRACKING = 91;
} // namespace PlatformCode

namespace AdCode {
constexpr int HIDE_BANNER = 1;
constexpr int SHOW_BANNER = 2;
constexpr int CHECK_INTERSTITIAL = 3;
constexpr int SHOW_INTERSTITIAL = 4;
constexpr int CHECK_REWARD_VIDEO = 5;
constexpr int SHOW_REWARD_VIDEO = 6;
constexpr int HAS_INTERSTITIAL = 7;
constexpr int HAS_REWARD_VIDEO = 8;
} // namespace AdCode

// What the shell provides; a null entry answers as if nothing was there.
struct PlatformCalls {
    int (*platformCall)(int code, int a, int b) = nullptr;
    int (*adCall)(int code) = nullptr;
    int (*accountCall)(int op, const char* a, const char* b) = nullptr;
    std::string (*getUserName)(int which) = nullptr;
    void (*openURL)(const char* url) = nullptr;
    ADManager* (*getADManager)() = nullptr;
    // A configuration value (web addresses and the like); "" when unset.
    std::string (*setting)(const std::string& key) = nullptr;
};

// Installs the shell's calls (a default PlatformCalls removes them).
void setPlatformCalls(const PlatformCalls& calls);

// Runs a backend, account or tracking command (the PlatformCode table).
int platformCall(int code, int a, int b);
// platformCall(code, 0, 0) for codes up to 256; larger codes answer 0.
int platformCommand(int code);
// Runs an ad command (the AdCode table).
int adCall(int code);
// 1: alert (title a, message b); 2: sign up (name a, password b); 3: log in. Always 0.
int accountCall(int op, const char* a, const char* b);
// "hello", or for 1 the current backend user's name.
std::string getUserName(int which);
// Opens a web address in the browser.
void openURL(const char* url);
// The ad mediation singleton, made on first use (null without a shell).
ADManager* getADManager();
// The configuration value under key, "" when unset or without a shell.
std::string platformSetting(const std::string& key);
