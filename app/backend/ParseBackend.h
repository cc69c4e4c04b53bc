// ParseBackend: the game's backend client over the Parse REST protocol. It
// keeps the current user (an automatic, anonymous one until the player signs
// up or logs in), loads the remote ad configuration, uploads and downloads
// recorded runs, backs up and restores progress, and asks how many players a
// run beats. Every operation returns at once; its outcome lands in the
// command bridge's status variables on a later frame.
//
//     ParseBackend backend({serverURL, appId, clientKey});
//     setBackendClient(&backend);
//     platformCommand(PlatformCode::INIT_BACKEND);
//
// The session token lives in a file of the writable folder readable by the
// player alone; neither it nor a password is ever logged.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/backend/ParseRest.h"
#include "app/bridge/CommandBridge.h"

class ParseBackend final : public BackendClient {
public:
    // The number of rows asked for per page, and the most rows read in all.
    static constexpr int kPageSize = 100;
    static constexpr int kMaxRows = 5000;
    // Largest file accepted as a recorded run (16-byte header, 2047 samples of 48 bytes).
    static constexpr size_t kMaxRunFileBytes = 16 + 48 * 2047;
    // The protocol's answer for a session that no longer holds.
    static constexpr int kInvalidSessionToken = 209;
    // The protocol's answer for a value that must be unique (a second backup row).
    static constexpr int kDuplicateValue = 137;

    struct Options {
        ParseRest::Config server;
        std::string deviceType = "iPad"; // "iPad" or "iPhone"
        std::string appVersion = "1.0";
        bool chineseLanguage = false;
        std::string dataFolder; // writable folder; "" uses FileUtils' writable path
    };
    // poster as for ParseRest (tests deliver on their own loop).
    explicit ParseBackend(Options options, ParseRest::Poster poster = nullptr);
    ~ParseBackend() override;

    // Settings keys "backend.server", "backend.app_id", "backend.client_key",
    // "backend.file_host", "backend.device_type"; null when no server is
    // configured or it is refused.
    static std::unique_ptr<ParseBackend> fromSettings();

    void initBackend() override;
    void requestTrackingThenConfig() override;
    void signUp(const std::string& name, const std::string& password) override;
    void logIn(const std::string& name, const std::string& password) override;
    void logOut() override;
    bool isAnonymous() override;
    std::string currentUserName() override;
    void requestBeatPercent(int level, int timeValue) override;
    void uploadTruckInfo(int level, int timeValue) override;
    void downloadTruckInfo(int level, int myTime) override;
    void queryMyRecords() override;
    void backupGameInfo() override;
    void restoreGameInfo() override;

    // The remote configuration query (after the tracking question).
    void queryRemoteConfig();
    // Stores this device's identifier with the current user; makes one first if there is none.
    void saveUserUUID();
    const std::string& deviceIdentifier() const { return _deviceId; }
    const std::string& userId() const { return _userId; }
    // Seconds of a monotonic clock (the my-records throttle); tests install their own.
    void setClock(std::function<int64_t()> clock) { _clock = std::move(clock); }

private:
    // A recorded run on its way to the server.
    struct Upload {
        int level = 0, score = 0, truck = 0, wheel = 0;
        std::string deviceType, bytes;
        bool operator==(const Upload&) const = default;
    };
    void storeRun(const Upload& upload);
    void sendBackup(bool retried);
    void backupDone();
    void stored(int level);
    using Rows = std::function<void(const ParseReply& error, const nlohmann::json& rows)>;
    void enableAutomaticUser();
    void adoptUser(const nlohmann::json& user, bool anonymous);
    void forgetUser();
    void storeSession() const;
    void restoreSession();
    bool usableUser() const;
    std::string path(const std::string& name) const;
    nlohmann::json userPointer() const;
    // Reads every row of a query, page by page, up to kMaxRows.
    void queryAll(const std::string& className, const nlohmann::json& where, const std::string& order,
                  const std::string& keys, Rows done);
    void queryFirst(const std::string& className, const nlohmann::json& where, const std::string& order, Rows done);
    // Runs work later on the main thread, if this backend still exists then.
    void later(std::function<void()> work);
    // Wraps a completion so that it is dropped once this backend is gone.
    ParseRest::Callback guard(ParseRest::Callback done);

    Options _options;
    ParseRest::Poster _poster;
    std::unique_ptr<ParseRest> _rest;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::string _deviceId;
    std::string _userId;
    std::string _userName;
    std::string _sessionToken;
    bool _anonymous = true;
    bool _creatingUser = false;
    int64_t _lastMyRecordsQuery = 0;
    bool _queriedMyRecords = false;
    bool _backupRunning = false;
    bool _backupAgain = false;
    // The last run whose row was sent but never confirmed.
    std::optional<Upload> _unconfirmed;
    // Counts ghost downloads: an answer for an earlier level is dropped.
    int _downloadTicket = 0;
    std::function<int64_t()> _clock;
};

// A version text read as a number, its leading decimal number: "1.10" is 1.1,
// "1.8.2" is 1.8; 0 when it starts with none.
double versionNumber(const std::string& version);
