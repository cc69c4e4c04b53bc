// The command bridge: how the game's portable code reaches the backend, the
// player's account and the ads. A command number and integers go in, one
// integer comes out; work that takes time only starts here and leaves its
// outcome in a status variable that the game polls on later frames.
//
//     platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, myTime);   // starts, answers 0
//     ...later frames...
//     int status = platformCommand(PlatformCode::GET_DOWNLOAD_STATUS);  // 0 pending, 1 done, <0 failed
//     if (adCall(AdCode::CHECK_REWARD_VIDEO) && adCall(AdCode::HAS_REWARD_VIDEO)) adCall(AdCode::SHOW_REWARD_VIDEO);
//
// Everything here runs on the main thread. The backend work sits behind
// `BackendClient` (set by the application shell); without one the game runs
// offline and every request fails on a later frame.
#pragma once

#include <array>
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

// The bridge's process-wide state: written by the commands and by the
// backend's completions, read by the poll commands. Never saved.
struct BridgeState {
    static constexpr int kLevels = 70;
    static constexpr int kValues = 1024;

    int loginStatus = 0;
    bool userReady = false;
    int beatPercent = 0;
    int uploadStatus = 0;
    int uploadTruck = 0;
    int uploadWheel = 0;
    std::array<int, kLevels> myRecords{};
    int downloadStatus = 0;
    int ghostTruck = 0;
    int ghostWheel = 0;
    bool ghostOwn = false;
    int lastMyRecordsQuery = 0;
    std::array<int, kValues> backupValues{};
    int restoreStatus = 0;
    std::array<int, kValues> restoredValues{};
    int cachedInterstitial = 0;
    int cachedRewardVideo = 0;
};

// The one bridge state of the process.
BridgeState& bridgeState();
// Back to the start values (tests).
void resetBridgeState();

// The work behind the backend commands. Each operation returns at once and
// finishes later on the main thread, writing the bridge state.
class BackendClient {
public:
    virtual ~BackendClient() = default;
    virtual void initBackend() = 0;
    virtual void requestTrackingThenConfig() = 0;
    virtual void signUp(const std::string& name, const std::string& password) = 0;
    virtual void logIn(const std::string& name, const std::string& password) = 0;
    virtual void logOut() = 0;
    // True for an automatic (anonymous) user or when there is no user.
    virtual bool isAnonymous() = 0;
    // The current user's name; empty when there is none.
    virtual std::string currentUserName() = 0;
    virtual void requestBeatPercent(int level, int timeValue) = 0;
    virtual void uploadTruckInfo(int level, int timeValue) = 0;
    virtual void downloadTruckInfo(int level, int myTime) = 0;
    virtual void queryMyRecords() = 0;
    virtual void backupGameInfo() = 0;
    virtual void restoreGameInfo() = 0;
};

// Installs the backend client (not owned; null goes back to offline).
void setBackendClient(BackendClient* client);
// The installed client, or the offline one.
BackendClient* backendClient();

// Shows a message to the player (title, text, one "Done" button). The shell
// installs how; the default writes it to the log.
void setAlertPresenter(void (*presenter)(const std::string& title, const std::string& message));
void showAlert(const std::string& title, const std::string& message);

// Runs a backend, account or tracking command (the PlatformCode table).
int platformCall(int code, int a, int b);
// platformCall(code, 0, 0) for codes up to 256; larger codes answer 0.
int platformCommand(int code);
// Runs an ad command (the AdCode table) on the ADManager.
int adCall(int code);
// 1: alert (title a, message b); 2: sign up (name a, password b); 3: log in. Always 0.
int accountCall(int op, const char* a, const char* b);
// "hello", or for 1 the current backend user's name.
std::string getUserName(int which);
// Opens a web address in the browser (http and https only).
void openURL(const char* url);
// The ad mediation singleton, made on first use.
ADManager* getADManager();
