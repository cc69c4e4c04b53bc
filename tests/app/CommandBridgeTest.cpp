// The command bridge's tables, status protocol and offline backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ads/ADManager.h"
#include "app/bridge/CommandBridge.h"
#include "tern/base/Director.h"
#include "tern/base/Scheduler.h"

namespace {

// Records what the game asked of the backend.
class RecordingBackend final : public BackendClient {
public:
    // One text entry per request, with arguments set apart by single spaces, so comparing the
    // vector checks order, count and arguments at once. The queries isAnonymous and
    // currentUserName leave no entry.
    std::vector<std::string> calls;
    bool anonymous = true;

    void initBackend() override { calls.push_back("init"); }
    void requestTrackingThenConfig() override { calls.push_back("tracking"); }
    void signUp(const std::string& n, const std::string& p) override { calls.push_back("signUp " + n + " " + p); }
    void logIn(const std::string& n, const std::string& p) override { calls.push_back("logIn " + n + " " + p); }
    void logOut() override { calls.push_back("logOut"); }
    bool isAnonymous() override { return anonymous; }
    std::string currentUserName() override { return "driver"; }
    void requestBeatPercent(int l, int t) override { record("beat", l, t); }
    void uploadTruckInfo(int l, int t) override
    {
        record("upload", l, t);
        // The 7 is planted to be wiped: the upload poll in
        // StartingCommandsResetTheirStatusAndPassTheirArguments expects 0, which holds only if the
        // bridge clears the status after this method returns.
        bridgeState().uploadStatus = 7; // a completion can never land inside the call
    }
    void downloadTruckInfo(int l, int t) override { record("download", l, t); }
    void queryMyRecords() override { calls.push_back("myRecords"); }
    void backupGameInfo() override { calls.push_back("backup"); }
    void restoreGameInfo() override { calls.push_back("restore"); }

private:
    void record(const char* what, int a, int b)
    {
        calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

class CommandBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetBridgeState();
        setBackendClient(&backend);
    }
    void TearDown() override
    {
        // The bridge was given a pointer to the fixture's own member, so it must be detached
        // before the fixture is destroyed.
        setBackendClient(nullptr);
        resetBridgeState();
        ADManager::destroyInstance();
    }
    RecordingBackend backend;
};

TEST_F(CommandBridgeTest, CommandsOutsideTheTablesAnswerZeroAndDoNothing)
{
    for (int code : {0, 1, 19, 23, 27, 28, 52, 89, 92, 256, 300, -5}) {
        EXPECT_EQ(platformCall(code, 30, 0), 0) << code;
        EXPECT_EQ(platformCommand(code), 0) << code;
    }
    // A zero answer alone proves little, since starting commands such as DOWNLOAD_TRUCK_INFO
    // answer 0 as well. The empty log shows that no code in the loop reached the backend.
    EXPECT_TRUE(backend.calls.empty());
    for (int code : {0, 9, 100})
        EXPECT_EQ(adCall(code), 0) << code;
    // The counter-check: a known code answers 1, so the zeros above do not come from a bridge that
    // is not responding.
    EXPECT_EQ(platformCommand(PlatformCode::IS_AVAILABLE), 1);
}

TEST_F(CommandBridgeTest, PlatformCommandPassesSmallCodesOnly)
{
    platformCommand(PlatformCode::INIT_BACKEND);
    // This code has the same low byte as INIT_BACKEND. If it were cut down to a byte, a second
    // "init" would stand between the two expected entries.
    platformCommand(PlatformCode::INIT_BACKEND + 256);
    platformCommand(PlatformCode::REQUEST_TRACKING);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"init", "tracking"}));
}

TEST_F(CommandBridgeTest, StartingCommandsResetTheirStatusAndPassTheirArguments)
{
    BridgeState& state = bridgeState();
    // Stale non-zero results are planted so that the zeros polled below prove a reset. The upload
    // status needs none, because the recording backend writes its own during the call.
    state.beatPercent = 45;
    state.downloadStatus = -2;
    state.restoreStatus = 1;
    EXPECT_EQ(platformCall(PlatformCode::REQUEST_BEAT_PERCENT, 3, 812), 0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_BEAT_PERCENT), 0);
    EXPECT_EQ(platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, 4, 900), 0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_DOWNLOAD_STATUS), 0);
    EXPECT_EQ(platformCall(PlatformCode::UPLOAD_TRUCK_INFO, 5, 700), 0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 0); // written after the start
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 0);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"beat 3 812", "download 4 900", "upload 5 700", "restore"}));
}

TEST_F(CommandBridgeTest, PollsReadTheStatusVariables)
{
    BridgeState& state = bridgeState();
    // A negative percentage is polled as 0, so a caller cannot tell it from a request still under
    // way; 45 comes through unchanged.
    state.beatPercent = -3;
    EXPECT_EQ(platformCommand(PlatformCode::GET_BEAT_PERCENT), 0);
    state.beatPercent = 45;
    EXPECT_EQ(platformCommand(PlatformCode::GET_BEAT_PERCENT), 45);
    // The first poll takes the 1 and leaves 0 behind, so a caller that drops the answer cannot ask
    // for it again.
    state.restoreStatus = 1;
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 1);
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 0); // reported once
    state.loginStatus = 2;
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), 2);
    state.ghostOwn = true;
    platformCall(PlatformCode::SET_UPLOAD_TRUCK, 9, 4);
    EXPECT_EQ(state.uploadTruck, 9);
    EXPECT_EQ(state.uploadWheel, 4);
    state.ghostTruck = 13;
    state.ghostWheel = 7;
    // Three values are packed into one decimal number: ghostOwn 1 * 10000 + ghostTruck 13 * 100 +
    // ghostWheel 7 = 11307. The wheel has two digits to itself, so 100 or more would spill into
    // the truck.
    EXPECT_EQ(platformCommand(PlatformCode::GET_GHOST_INFO), 11307);
    // The answer follows the backend's current value, with no reset or new request between the two
    // polls.
    backend.anonymous = false;
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 0);
    backend.anonymous = true;
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 1);
}

TEST_F(CommandBridgeTest, IndexedValuesStayInsideTheirArrays)
{
    BridgeState& state = bridgeState();
    // The index comes first and the value second. Indices 0 and 1023 are the two ends of the
    // accepted range.
    platformCall(PlatformCode::SET_BACKUP_VALUE, 0, 11);
    platformCall(PlatformCode::SET_BACKUP_VALUE, 1023, 12);
    platformCall(PlatformCode::SET_BACKUP_VALUE, 1024, 13);
    platformCall(PlatformCode::SET_BACKUP_VALUE, -1, 14);
    EXPECT_EQ(state.backupValues[0], 11);
    EXPECT_EQ(state.backupValues[1023], 12);
    // The whole array is searched for 13 and 14, so a rejected index that was clamped or wrapped
    // into another slot would be caught too.
    int others = 0;
    for (int v : state.backupValues)
        others += v == 13 || v == 14;
    EXPECT_EQ(others, 0);

    state.restoredValues[1023] = 5;
    // Here the index is the second argument, unlike in SET_BACKUP_VALUE. An index outside 0 to
    // 1023 answers 0, the same as a stored zero.
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 1023), 5);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 1024), 0);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, -1), 0);

    // Records are asked for by numbers from 1, one above their slot: 1 reads slot 0 and 70 reads
    // slot 69. Numbers 0 and 71 fall just outside and answer 0.
    state.myRecords[0] = 1;
    state.myRecords[69] = 1;
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, 1, 0), 1);
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, 70, 0), 1);
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, 0, 0), 0);
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, 71, 0), 0);
}

TEST_F(CommandBridgeTest, AccountCallsResetTheLoginStatusAndNameTheUser)
{
    // The -1 stands for an earlier failure; without the reset, the next login poll would report it
    // as the result of the new request.
    bridgeState().loginStatus = -1;
    EXPECT_EQ(accountCall(2, "ann", "secret"), 0);
    EXPECT_EQ(bridgeState().loginStatus, 0);
    bridgeState().loginStatus = -1;
    accountCall(3, "ann", "secret");
    EXPECT_EQ(bridgeState().loginStatus, 0);
    // Code 7 names no account action and leaves no entry in the log. Null texts reach the backend
    // as empty strings, hence the two spaces that end "signUp  ".
    accountCall(7, "x", "y");
    accountCall(2, nullptr, nullptr);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"signUp ann secret", "logIn ann secret", "signUp  "}));
    // An argument of 1 gives the backend's name for the user, while 0 gives the fixed text
    // "hello".
    EXPECT_EQ(getUserName(1), "driver");
    EXPECT_EQ(getUserName(0), "hello");
}

TEST_F(CommandBridgeTest, AdCommandsCacheWhatTheChecksFound)
{
    // Unconfigured ads: the checks answer 1, the findings are 0.
    EXPECT_EQ(adCall(AdCode::CHECK_INTERSTITIAL), 1);
    // The check's 1 does not mean that an ad was found; the finding has to be read with the
    // matching HAS command afterwards.
    EXPECT_EQ(adCall(AdCode::HAS_INTERSTITIAL), 0);
    EXPECT_EQ(adCall(AdCode::CHECK_REWARD_VIDEO), 1);
    EXPECT_EQ(adCall(AdCode::HAS_REWARD_VIDEO), 0);
    EXPECT_EQ(adCall(AdCode::SHOW_BANNER), 0);
    EXPECT_EQ(adCall(AdCode::SHOW_REWARD_VIDEO), 0);
}

TEST(OfflineBackendTest, RequestsFailOnALaterFrame)
{
    resetBridgeState();
    setBackendClient(nullptr);
    auto* scheduler = tern::Director::getInstance()->getScheduler();
    platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, 1, 100);
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, 1, 100);
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    accountCall(3, "ann", "secret");
    // Before a frame has run, 0 means that the request is still pending.
    EXPECT_EQ(platformCommand(PlatformCode::GET_DOWNLOAD_STATUS), 0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), 0);
    // The failures arrive through the scheduler. Reported inside the starting call, the upload's
    // -1 would be wiped by the reset that follows that call.
    scheduler->update(1.0f / 60);
    EXPECT_EQ(platformCommand(PlatformCode::GET_DOWNLOAD_STATUS), -1);
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), -1);
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), -1);
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), -1);
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 1);
    // There is no fixture here to clean up, and the -1 results would otherwise stay in the shared
    // state for later tests.
    resetBridgeState();
}

// With no configuration row the ads fall back as an unanswered query does:
// order 1 (no ads) for a Chinese-language player, 0 for the others.
TEST(OfflineBackendTest, TheAdOrderFallsBackByLanguage)
{
    AppDelegate app;
    const char* kept = std::getenv("LANGUAGE");
    // The text is copied before the loop because setenv may invalidate the pointer from getenv.
    // Afterwards kept serves just to tell an unset variable from an empty one.
    const std::string previous = kept ? kept : "";
    setBackendClient(nullptr);
    const struct {
        const char* language;
        int order;
    } cases[] = {{"zh_CN", 1}, {"en_US", 0}, {"de", 0}};
    for (const auto& each : cases) {
        // Dropping the manager keeps the order found for one language from carrying over to the
        // next case.
        ADManager::destroyInstance();
        setenv("LANGUAGE", each.language, 1);
        platformCommand(PlatformCode::REQUEST_TRACKING);
        // The fallback is looked at after a frame, since the offline backend answers its requests
        // from the scheduler.
        tern::Director::getInstance()->getScheduler()->update(1.0f / 60);
        EXPECT_EQ(ADManager::sharedADManager()->adIndex(), each.order) << each.language;
    }
    if (kept)
        setenv("LANGUAGE", previous.c_str(), 1);
    else
        unsetenv("LANGUAGE");
    ADManager::destroyInstance();
}

} // namespace
