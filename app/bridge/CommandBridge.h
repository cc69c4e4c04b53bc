// The command bridge: how the game's portable code reaches the backend, the
// player's account and the ads. The game owns the calls it makes
// (game/platform/Platform.h); this module provides the work behind them and
// installs it at start-up:
//
//     installCommandBridge();                                            // once, by the shell
//     platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, myTime);   // starts, answers 0
//     ...later frames...
//     int status = platformCommand(PlatformCode::GET_DOWNLOAD_STATUS);  // 0 pending, 1 done, <0 failed
//
// Everything here runs on the main thread. The backend work sits behind
// `BackendClient` (set by the application shell); without one the game runs
// offline and every request fails on a later frame.
#pragma once

#include <array>
#include <string>

#include "game/platform/Platform.h"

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

// Provides the bridge's commands to the game (the calls of platform/Platform.h),
// with the settings as the game's configuration values.
void installCommandBridge();
