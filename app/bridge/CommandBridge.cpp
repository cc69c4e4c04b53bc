// The command tables and the offline backend.
#include "app/bridge/CommandBridge.h"

#include "app/ads/ADManager.h"
#include "app/settings/Settings.h"
#include "tern/base/Director.h"
#include "tern/base/Log.h"
#include "tern/base/Scheduler.h"
#include "tern/platform/Application.h"

namespace {

// Shared by the commands and the backend's answers. A request clears its status to 0, a later
// frame writes the outcome, and the game polls for it with a separate command.
BridgeState gState;

// Runs on a later frame on the main thread, as a network answer would.
void later(std::function<void()> work)
{
    tern::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}

// The backend when none is configured: every request fails on a later frame,
// the player stays an automatic user and the game plays on.
class OfflineBackend final : public BackendClient {
public:
    void initBackend() override { tern::log("backend: offline (no server configured)"); }
    void requestTrackingThenConfig() override
    {
        // No configuration row: the fallback of an unanswered query, order 1
        // (no ads) for a Chinese-language player and 0 for the others.
        later([] {
            // Without an application object the player counts as not Chinese-speaking and gets
            // order 0.
            auto* app = tern::Application::getInstance();
            const bool chinese = app && app->getCurrentLanguage() == tern::LanguageType::CHINESE;
            ADManager* ads = ADManager::sharedADManager();
            ads->setPara(chinese ? 1 : 0, "", "", "", "", 0, 0);
            ads->showBanner(false, 0);
        });
    }
    void signUp(const std::string&, const std::string&) override { failSignUp(); }
    void logIn(const std::string&, const std::string&) override { failLogIn(); }
    // Answers within the call, unlike the failures below, and leaves the login status alone.
    void logOut() override { showAlert("Warning!", "You just log out or renew the game successfully!"); }
    bool isAnonymous() override { return true; }
    std::string currentUserName() override { return {}; }
    // The percentage stays at the 0 that the command set before calling.
    void requestBeatPercent(int, int) override {}
    void uploadTruckInfo(int, int) override
    {
        // Has to be deferred: the upload command writes 0 after this call returns and would
        // overwrite a failure set here directly.
        later([] { gState.uploadStatus = -1; });
    }
    void downloadTruckInfo(int, int) override
    {
        later([] { gState.downloadStatus = -1; });
    }
    void queryMyRecords() override {}
    void backupGameInfo() override {}
    void restoreGameInfo() override
    {
        later([] { gState.restoreStatus = -1; });
    }

private:
    static void failSignUp()
    {
        // Deferred so that the failure lands after the account command has returned; the alert is
        // shown before the status changes.
        later([] {
            showAlert("Error", "Sign up failed! Name available or network error!");
            gState.loginStatus = -1;
        });
    }
    static void failLogIn()
    {
        later([] {
            showAlert("Error", "Invalid username or password!");
            gState.loginStatus = -1;
        });
    }
};

OfflineBackend gOffline;
// Not owned. A client must stay alive while it is set here; setting null goes back to the offline
// backend.
BackendClient* gBackend = nullptr;

void logAlert(const std::string& title, const std::string& message)
{
    // The texts are passed as arguments, not as the format, so a percent sign in them is printed
    // as it stands.
    tern::log("alert: %s: %s", title.c_str(), message.c_str());
}
// Never null: it starts as logAlert, and the setter puts logAlert back when given null, so
// showAlert calls it unchecked.
void (*gAlertPresenter)(const std::string&, const std::string&) = logAlert;

bool validIndex(int index) { return index >= 0 && index < BridgeState::kValues; }

} // namespace

BridgeState& bridgeState() { return gState; }
// Resets the values only; the chosen backend and alert presenter stay. An answer already queued
// for a later frame still writes into the fresh state.
void resetBridgeState() { gState = BridgeState(); }

void setBackendClient(BackendClient* client) { gBackend = client; }
// Never returns null, so the commands use the result without a check.
BackendClient* backendClient() { return gBackend ? gBackend : &gOffline; }

void setAlertPresenter(void (*presenter)(const std::string&, const std::string&))
{
    gAlertPresenter = presenter ? presenter : logAlert;
}
void showAlert(const std::string& title, const std::string& message) { gAlertPresenter(title, message); }

namespace {

// Requests return 0 at once and their result is fetched by a GET command. The backend is looked up
// on each call, so a newly set one takes effect with the next command.
int runPlatformCall(int code, int a, int b)
{
    BackendClient* backend = backendClient();
    switch (code) {
    case PlatformCode::REQUEST_BEAT_PERCENT:
        // Cleared first so that the percentage of an earlier run is not taken for this one's.
        gState.beatPercent = 0;
        backend->requestBeatPercent(a, b);
        return 0;
    case PlatformCode::GET_BEAT_PERCENT:
        // A negative value reads as 0, the same as no answer yet.
        return gState.beatPercent > 0 ? gState.beatPercent : 0;
    case PlatformCode::LOG_OUT:
        backend->logOut();
        return 0;
    case PlatformCode::UPLOAD_TRUCK_INFO:
        backend->uploadTruckInfo(a, b);
        // Clearing after the call works because a backend reports its outcome on a later frame; a
        // status written during the call would be lost.
        gState.uploadStatus = 0;
        return 0;
    case PlatformCode::GET_UPLOAD_STATUS:
        return gState.uploadStatus;
    case PlatformCode::DOWNLOAD_TRUCK_INFO:
        gState.downloadStatus = 0;
        backend->downloadTruckInfo(a, b);
        return 0;
    case PlatformCode::GET_DOWNLOAD_STATUS:
        return gState.downloadStatus;
    case PlatformCode::SET_UPLOAD_TRUCK:
        gState.uploadTruck = a;
        gState.uploadWheel = b;
        return 0;
    case PlatformCode::GET_GHOST_INFO:
        // Packs three values into one int: an own ghost with truck 3 and wheel 7 gives 10000 + 300
        // + 7 = 10307. Truck and wheel must each stay below 100 to be separable again.
        return (gState.ghostOwn ? 10000 : 0) + gState.ghostTruck * 100 + gState.ghostWheel;
    case PlatformCode::QUERY_MY_RECORDS:
        backend->queryMyRecords();
        return 0;
    case PlatformCode::HAS_MY_RECORD:
        // Levels count from 1 while the array counts from 0, so level 1 reads entry 0. Level 0 or
        // one above kLevels gives 0.
        return a >= 1 && a <= BridgeState::kLevels ? gState.myRecords[a - 1] : 0;
    case PlatformCode::BACKUP_GAME_INFO:
        backend->backupGameInfo();
        return 0;
    case PlatformCode::RESTORE_GAME_INFO:
        gState.restoreStatus = 0;
        backend->restoreGameInfo();
        return 0;
    case PlatformCode::GET_RESTORE_STATUS: {
        // Reading consumes the status: a failed restore returns -1 once and 0 after that. The
        // login, upload and download statuses keep their value when read.
        const int status = gState.restoreStatus;
        gState.restoreStatus = 0;
        return status;
    }
    case PlatformCode::SET_BACKUP_VALUE:
        // The index is in a and the value in b; an index out of range is ignored.
        if (validIndex(a)) gState.backupValues[a] = b;
        return 0;
    case PlatformCode::GET_RESTORED_VALUE:
        // Here the index is in b, not in a as for SET_BACKUP_VALUE.
        return validIndex(b) ? gState.restoredValues[b] : 0;
    case PlatformCode::IS_ANONYMOUS:
        return backend->isAnonymous() ? 1 : 0;
    case PlatformCode::GET_LOGIN_STATUS:
        return gState.loginStatus;
    case PlatformCode::IS_AVAILABLE:
        return 1;
    case PlatformCode::INIT_BACKEND:
        backend->initBackend();
        return 0;
    case PlatformCode::REQUEST_TRACKING:
        backend->requestTrackingThenConfig();
        return 0;
    default:
        return 0; // NOTIFY_PEDAL, NOTIFY_TIMER, BACK_KEY_OVERRIDE and unknown codes
    }
}

// Availability takes two steps: a CHECK command asks the ad manager and stores the answer, and the
// matching HAS command returns what was stored without asking again.
int runAdCall(int code)
{
    ADManager* ads = ADManager::sharedADManager();
    switch (code) {
    case AdCode::HIDE_BANNER:
        ads->showBanner(false);
        return 0;
    case AdCode::SHOW_BANNER:
        ads->showBanner(true);
        return 0;
    case AdCode::CHECK_INTERSTITIAL:
        gState.cachedInterstitial = ads->havingInterstitial(true) ? 1 : 0;
        // The 1 says only that the check ran; the answer itself is in the cached value.
        return 1;
    case AdCode::SHOW_INTERSTITIAL:
        ads->showInterstitalReal();
        return 0;
    case AdCode::CHECK_REWARD_VIDEO:
        gState.cachedRewardVideo = ads->havingRewardVideo() ? 1 : 0;
        return 1;
    case AdCode::SHOW_REWARD_VIDEO:
        ads->showRewardVideo();
        return 0;
    case AdCode::HAS_INTERSTITIAL:
        return gState.cachedInterstitial;
    case AdCode::HAS_REWARD_VIDEO:
        return gState.cachedRewardVideo;
    default:
        return 0;
    }
}

// Op 1 shows an alert with a as title and b as message, 2 signs up and 3 logs in, both with a as
// name and b as password. The return value is 0 in every case, so a login's outcome has to be read
// with GET_LOGIN_STATUS.
int runAccountCall(int op, const char* a, const char* b)
{
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
    const std::string first = a ? a : "";
    const std::string second = b ? b : "";
    switch (op) {
    case 1:
        showAlert(first, second);
        break;
    case 2:
        // Cleared before the call so that the outcome of an earlier attempt is not read as this
        // one's.
        gState.loginStatus = 0;
        backendClient()->signUp(first, second);
        break;
    case 3:
        gState.loginStatus = 0;
        backendClient()->logIn(first, second);
        break;
    default:
        break;
    }
    return 0;
}

// Only 1 asks the backend; other values give the fixed text.
std::string userName(int which) { return which == 1 ? backendClient()->currentUserName() : std::string("hello"); }

void openInBrowser(const char* url)
{
    // Does nothing for a null address or before an application exists.
    if (url && tern::Application::getInstance()) tern::Application::getInstance()->openURL(url);
}

ADManager* adManager() { return ADManager::sharedADManager(); }

std::string setting(const std::string& key) { return Settings::instance().get(key); }

} // namespace

// The functions above are local to this file, so the game reaches them through this table.
// Installing it again leaves the bridge state and the chosen backend as they are.
void installCommandBridge()
{
    PlatformCalls calls;
    calls.platformCall = runPlatformCall;
    calls.adCall = runAdCall;
    calls.accountCall = runAccountCall;
    calls.getUserName = userName;
    calls.openURL = openInBrowser;
    calls.getADManager = adManager;
    calls.setting = setting;
    setPlatformCalls(calls);
}
