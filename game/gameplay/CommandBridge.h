// platformCall / adCall: the two calls through which gameplay code reaches the
// backend, the player's account and the ad layer.
//
//     platformCall(PlatformCode::SET_BACKUP_VALUE, index, value);
//     if (adCall(AdCode::CHECK_INTERSTITIAL) != 0) { ... }
//
// The bridge that answers them is installed with setCommandHandlers; until one
// is installed every command answers 0 and does nothing, which is what the
// bridge itself answers for a command it does not know. Tests install fakes.
#pragma once

namespace PlatformCode {
enum : int {
    REQUEST_BEAT_PERCENT = 4,
    GET_BEAT_PERCENT = 5,
    LOG_OUT = 6,
    UPLOAD_TRUCK_INFO = 7,
    GET_UPLOAD_STATUS = 8,
    DOWNLOAD_TRUCK_INFO = 9,
    GET_DOWNLOAD_STATUS = 10,
    SET_UPLOAD_TRUCK = 11,
    GET_GHOST_INFO = 12,
    QUERY_MY_RECORDS = 13,
    HAS_MY_RECORD = 14,
    BACKUP_GAME_INFO = 15,
    RESTORE_GAME_INFO = 16,
    GET_RESTORE_STATUS = 17,
    SET_BACKUP_VALUE = 18,
    GET_RESTORED_VALUE = 20,
    IS_ANONYMOUS = 21,
    GET_LOGIN_STATUS = 22,
    NOTIFY_PEDAL = 27,
    NOTIFY_TIMER = 28,
    IS_AVAILABLE = 51,
    BACK_KEY_OVERRIDE = 52,
    INIT_BACKEND = 90,
    REQUEST_TRACKING = 91,
};
} // namespace PlatformCode

namespace AdCode {
enum : int {
    HIDE_BANNER = 1,
    SHOW_BANNER = 2,
    CHECK_INTERSTITIAL = 3,
    SHOW_INTERSTITIAL = 4,
    CHECK_REWARD_VIDEO = 5,
    SHOW_REWARD_VIDEO = 6,
    HAS_INTERSTITIAL = 7,
    HAS_REWARD_VIDEO = 8,
};
} // namespace AdCode

using PlatformCallHandler = int (*)(int code, int a, int b);
using AdCallHandler = int (*)(int code);

// Installs the bridge (null restores the silent default).
void setCommandHandlers(PlatformCallHandler platform, AdCallHandler ad);

// Runs one backend or account command; 0 when no bridge is installed.
int platformCall(int code, int a = 0, int b = 0);
// Runs one ad command; 0 when no bridge is installed.
int adCall(int code);
