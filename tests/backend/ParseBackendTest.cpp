// The backend client against a real Parse Server on PostgreSQL: accounts,
// permissions, recorded runs, backups, the percentile and the remote
// configuration, a server that goes away, and hostile rows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "BackendServer.h"
#include "ServerRequests.h"
#include "app/ads/ADManager.h"
#include "app/backend/ParseBackend.h"
#include "app/bridge/CommandBridge.h"

namespace {

using backendtest::call;
using backendtest::Loop;
using backendtest::runFileFor;
using backendtest::server;

// Title and message of each alert shown, in order. The presenter set in SetUp fills it, and it is
// emptied before each test.
std::vector<std::pair<std::string, std::string>>& alerts()
{
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

std::string uniqueName(const char* stem)
{
    // The tests share one server and its accounts, so a fixed name could already be taken by an
    // earlier test.
    static std::mt19937 random(std::random_device{}());
    return std::string(stem) + std::to_string(random() % 1000000000);
}

// One installation of the game: its own writable folder and client.
struct Device {
    explicit Device(Loop& loop, const std::string& version = "1.10", bool chinese = false)
    {
        char path[] = "/tmp/tern-device-XXXXXX";
        folder = mkdtemp(path);
        options.server.serverURL = server().url;
        options.server.appId = server().appId;
        options.server.clientKey = server().clientKey;
        // Well below the 60 seconds runUntil() waits by default, so a request that times out still
        // reports within the wait.
        options.server.timeoutSeconds = 10;
        options.appVersion = version;
        options.chineseLanguage = chinese;
        options.dataFolder = folder;
        // The client's completions go to the loop, so nothing it reports takes effect until the
        // test pumps the loop.
        client = std::make_unique<ParseBackend>(options, loop.poster());
    }
    // The same installation started again: a new client on the same folder.
    void restart(Loop& loop)
    {
        // The game's pointer must not outlive the client. It is cleared only if it is this
        // device's, since another device may be the current one.
        if (backendClient() == client.get()) setBackendClient(nullptr);
        // Destroyed first on purpose: assigning over it would build the new client while the old
        // one still used the folder.
        client.reset();
        // Built from the present options, so a test can change an option and restart to apply it.
        client = std::make_unique<ParseBackend>(options, loop.poster());
    }
    ~Device()
    {
        // Same order as in restart(), and the folder goes last, once no client is left to use it.
        if (backendClient() == client.get()) setBackendClient(nullptr);
        client.reset();
        std::system(("rm -rf " + folder).c_str());
    }
    // Makes this the game's backend and starts it; true once the user is ready.
    bool start(Loop& loop)
    {
        use();
        // The flag is shared by all devices. Left set by an earlier one, it would end the wait
        // below at once.
        bridgeState().userReady = false;
        // The command reaches whichever client is current, so use() has to come first.
        platformCommand(PlatformCode::INIT_BACKEND);
        return loop.runUntil([] { return bridgeState().userReady; });
    }
    void use() { setBackendClient(client.get()); }
    void writeRun(int level, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // an upload reads them. Level 5 goes to TruckInfo_5.
        std::ofstream(folder + "/TruckInfo_" + std::to_string(level), std::ios::binary) << bytes;
    }
    // Gives "" when the level has no file.
    std::string readRun(int level) const
    {
        std::ifstream file(folder + "/TruckInfo_" + std::to_string(level), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string sessionToken() const
    {
        std::ifstream file(folder + "/backend_session");
        std::ostringstream text;
        text << file.rdbuf();
        // A missing or broken session file throws here, which fails the test.
        return nlohmann::json::parse(text.str())["sessionToken"];
    }

    ParseBackend::Options options;
    std::string folder;
    std::unique_ptr<ParseBackend> client;
};

// Gives each test a clean bridge and one Loop. A test makes Devices, selects one with use() or
// start(), sends it commands through the bridge and pumps the loop until the matching status
// leaves 0. Statuses are shared by the devices, so each must be read before another device starts
// the same kind of request.
class ParseBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installCommandBridge();
        resetBridgeState();
        alerts().clear();
        setAlertPresenter(
            [](const std::string& title, const std::string& message) { alerts().emplace_back(title, message); });
    }
    void TearDown() override
    {
        setBackendClient(nullptr);
        setAlertPresenter(nullptr);
        resetBridgeState();
        // The manager is a singleton, so a configuration it took in one test would show up in the
        // next.
        ADManager::destroyInstance();
        setPlatformCalls({});
    }
    // Signs a started device up under a fresh name; returns the name.
    std::string signUp(Device& device, const std::string& password = "pw-secret-1")
    {
        const std::string name = uniqueName("driver");
        device.use();
        // 2 signs up and 3 logs in. The login status then becomes 1 for a sign-up, 2 for a login
        // or -1 for a failure, and the wait below relies on the call having put it back to 0.
        accountCall(2, name.c_str(), password.c_str());
        EXPECT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_LOGIN_STATUS) != 0; }));
        EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), 1);
        return name;
    }
    // Uploads a run of the given score from a device (started and ready).
    void upload(Device& device, int level, int score, int truck, const std::string& bytes)
    {
        device.use();
        device.writeRun(level, bytes);
        // The second number follows from the truck so that a later download can check both: truck
        // 3 sends 3 and 3, which come back as 303.
        platformCall(PlatformCode::SET_UPLOAD_TRUCK, truck, truck % 14);
        platformCall(PlatformCode::UPLOAD_TRUCK_INFO, level, score);
        // A failed ASSERT leaves only this helper, not the calling test. It also needs a void
        // function, which is why download() uses EXPECT.
        ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; }));
        ASSERT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 1);
    }
    // Returns the final status: 1 when a ghost was stored in the device's folder, -2 when the
    // level has none to offer, -1 when the server could not be reached.
    int download(Device& device, int level, int myTime)
    {
        device.use();
        platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, myTime);
        EXPECT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_DOWNLOAD_STATUS) != 0; }));
        return platformCommand(PlatformCode::GET_DOWNLOAD_STATUS);
    }

    // A fixture member, so it outlives the devices local to a test body, whose clients post to it.
    Loop loop;
};

TEST_F(ParseBackendTest, AnAutomaticUserIsMadeWithThisDevicesIdentifier)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 1);
    // The master key reads the row whatever the user's own permissions are.
    const auto user = call("GET", "/users/" + device.client->userId(), nullptr, true);
    EXPECT_EQ(user.value("UUID", ""), device.client->deviceIdentifier());
    // The session is the player's alone.
    struct stat info {};
    ASSERT_EQ(stat((device.folder + "/backend_session").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode; 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second start finds the stored session and keeps the same user.
    const std::string id = device.client->userId();
    device.restart(loop);
    ASSERT_TRUE(device.start(loop));
    EXPECT_EQ(device.client->userId(), id);
}

// Only the server's answer that the session is invalid ends a stored player;
// a server failing at start (its database down) keeps it.
TEST_F(ParseBackendTest, AStoredPlayerEndsOnlyWithAnInvalidSession)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    // Kept from before the outage, both to compare with and to revoke the session later.
    const std::string id = device.client->userId(), token = device.sessionToken();

    backendtest::stopDatabase();
    device.restart(loop);
    // restart() cleared the game's pointer. start() is not used here because it waits for a ready
    // user, which must not come while the database is down.
    device.use();
    bridgeState().userReady = false;
    // Readiness cannot be the signal, so the test counts deliveries: one more than before means
    // the failed request has reported.
    const size_t before = loop.delivered();
    platformCommand(PlatformCode::INIT_BACKEND);
    ASSERT_TRUE(loop.runUntil([&] { return loop.delivered() > before; }, 60));
    backendtest::startDatabase();
    // Both copies are checked, the id in memory and the token on disk, since losing either would
    // cost the player the account.
    EXPECT_EQ(device.client->userId(), id);
    EXPECT_EQ(device.sessionToken(), token);
    EXPECT_FALSE(bridgeState().userReady);
    // Back up: the same player becomes ready with the next request that needs it.
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().userReady; }, 30));
    EXPECT_EQ(device.client->userId(), id);

    // The session revoked on the server: a new automatic user at the next start.
    call("POST", "/logout", nlohmann::json::object(), false, token);
    device.restart(loop);
    ASSERT_TRUE(device.start(loop));
    EXPECT_NE(device.client->userId(), id);
}

TEST_F(ParseBackendTest, SignUpLogInAndLogOut)
{
    Device first(loop), second(loop);
    // start() also makes the device current, so the commands down to the second device's start act
    // for the first.
    ASSERT_TRUE(first.start(loop));
    const std::string firstId = first.client->userId();
    const std::string name = signUp(first);
    EXPECT_EQ(first.client->userId(), firstId); // the automatic user became the named one
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 0);
    EXPECT_EQ(getUserName(1), name);
    EXPECT_EQ(alerts().back().first, "Welcome!");

    // The same name from another device: refused, the current user unchanged.
    ASSERT_TRUE(second.start(loop));
    // From here the second device is current, and the account calls below act for it.
    const std::string secondId = second.client->userId();
    accountCall(2, name.c_str(), "another");
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_LOGIN_STATUS) != 0; }));
    // The failure is told by the status and the alert, while the id below shows that the automatic
    // user survived it.
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), -1);
    EXPECT_EQ(alerts().back().second, "Sign up failed! Name available or network error!");
    EXPECT_EQ(second.client->userId(), secondId);

    accountCall(3, name.c_str(), "wrong password");
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_LOGIN_STATUS) != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), -1);
    EXPECT_EQ(alerts().back().second, "Invalid username or password!");

    accountCall(3, name.c_str(), "pw-secret-1");
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_LOGIN_STATUS) != 0; }));
    // 2 and not 1: this was a login to an existing account.
    EXPECT_EQ(platformCommand(PlatformCode::GET_LOGIN_STATUS), 2);
    EXPECT_EQ(alerts().back(),
              std::make_pair(std::string("Warning!"),
                             std::string("You just log in the same account with multiple devices!")));
    // The first device's automatic user turned into the named one, so logging in to that name
    // gives the first device's id.
    EXPECT_EQ(second.client->userId(), firstId);

    // Logging out leaves a fresh automatic user, ready once its identifier is stored.
    platformCommand(PlatformCode::LOG_OUT);
    // Read without pumping the loop: the log-out takes effect at once, and only the new user's
    // readiness has to wait for the server.
    EXPECT_FALSE(bridgeState().userReady);
    EXPECT_EQ(platformCommand(PlatformCode::IS_ANONYMOUS), 1);
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().userReady; }));
    EXPECT_NE(second.client->userId(), firstId);
    EXPECT_EQ(alerts().back().second, "You just log out or renew the game successfully!");
}

TEST_F(ParseBackendTest, BackupsBelongToTheirOwnerAndConfigurationIsReadOnly)
{
    Device owner(loop), other(loop);
    ASSERT_TRUE(owner.start(loop));
    // Gives the slots a 0, 1, 0, 1 pattern that the restore can be checked against. Slots 66 and
    // 67 hold the coins and slot 68 is the first score.
    for (int i = 0; i < 138; ++i)
        platformCall(PlatformCode::SET_BACKUP_VALUE, i, i % 2);
    platformCall(PlatformCode::SET_BACKUP_VALUE, 66, 12);
    // The coins are split at ten thousand: 12 * 10000 + 3456 = 123456, the value the row must
    // hold.
    platformCall(PlatformCode::SET_BACKUP_VALUE, 67, 3456);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    nlohmann::json rows;
    // Each round delivers the client's completions and then asks the server directly. The last
    // answer stays in rows for the checks that follow.
    ASSERT_TRUE(loop.runUntil([&] {
        rows = call(
            "GET",
            "/classes/GHGameInfo2?where=" +
                nlohmann::json(
                    {{"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", owner.client->userId()}}}})
                    .dump(),
            nullptr, true)["results"];
        return rows.size() == 1;
    }));
    EXPECT_EQ(rows[0]["Coins"], 123456);
    const std::string rowId = rows[0]["objectId"];

    ASSERT_TRUE(other.start(loop));
    const std::string token = other.sessionToken();
    long status = 0;
    call("GET", "/classes/GHGameInfo2/" + rowId, nullptr, false, token, &status);
    // The row exists, but to a player without read access it is reported as not found.
    EXPECT_EQ(status, 404);
    // A query hides such rows too: it succeeds with an empty list.
    EXPECT_TRUE(call("GET", "/classes/GHGameInfo2", nullptr, false, token)["results"].empty());
    call("PUT", "/classes/GHGameInfo2/" + rowId, {{"Coins", 999999}}, false, token, &status);
    EXPECT_GE(status, 400);
    // Read back with the master key, to show that the refused write really changed nothing.
    EXPECT_EQ(call("GET", "/classes/GHGameInfo2/" + rowId, nullptr, true)["Coins"], 123456);
    // Nobody writes the configuration or makes rows in another's name.
    call("POST", "/classes/SystemConfig2", {{"GameName", "Gravelhoppers"}}, false, token, &status);
    EXPECT_GE(status, 400);
    // The token belongs to the other player while the pointer names the owner, so the server has
    // to compare the two.
    call("POST", "/classes/GHTruckInfo3",
         {{"Level", 1},
          {"Score", 1},
          {"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", owner.client->userId()}}}},
         false, token, &status);
    EXPECT_GE(status, 400);
    // Players cannot add a class by writing to it.
    call("POST", "/classes/NewClass", {{"a", 1}}, false, token, &status);
    EXPECT_GE(status, 400);

    // The owner's backup comes back whole; a second backup updates the same row.
    owner.use();
    // Only this slot is set again. The rest keep the values of the first backup, which is why 12
    // and 3456 are still expected after the restore.
    platformCall(PlatformCode::SET_BACKUP_VALUE, 68, 777);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    // Looks the row up by its first id, so it passes only if the second backup changed that row.
    ASSERT_TRUE(
        loop.runUntil([&] { return call("GET", "/classes/GHGameInfo2/" + rowId, nullptr, true)["Scores"][0] == 777; }));
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().restoreStatus != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 1);
    // The slot is the last argument. Slot 1 is odd, so the pattern above put a 1 there.
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 1), 1);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 66), 12);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 67), 3456);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 68), 777);
    // Still one row after two backups.
    EXPECT_EQ(
        call("GET",
             "/classes/GHGameInfo2?where=" +
                 nlohmann::json(
                     {{"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", owner.client->userId()}}}})
                     .dump(),
             nullptr, true)["results"]
            .size(),
        1u);
}

TEST_F(ParseBackendTest, GhostChoiceRecordsAndPercentile)
{
    const int level = 5;
    Device a(loop), b(loop), c(loop), me(loop);
    // Scores are times, so lower is better. Each run belongs to a different automatic user, and
    // the fourth device has none of its own.
    ASSERT_TRUE(a.start(loop));
    upload(a, level, 900, 1, runFileFor(900));
    ASSERT_TRUE(b.start(loop));
    upload(b, level, 700, 2, runFileFor(700));
    ASSERT_TRUE(c.start(loop));
    upload(c, level, 500, 3, runFileFor(500));
    // The third device is still current, and its upload alone has set the flag.
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, level, 0), 1);

    ASSERT_TRUE(me.start(loop));
    const struct {
        int myTime;
        int truck;
        int ghost;
    } cases[] = {{800, 2, 700}, {400, 3, 500}, {1000, 1, 900}};
    // The ghost is the slowest run that still beats the player's time: for 800 both 700 and 500
    // are faster and 700 is nearer, for 1000 it is 900. Nobody beats 400, so the fastest run, 500,
    // is given.
    for (const auto& each : cases) {
        ASSERT_EQ(download(me, level, each.myTime), 1) << each.myTime;
        // Truck and second number in one value: truck 2 gives 2 * 100 + 2 = 202.
        EXPECT_EQ(platformCommand(PlatformCode::GET_GHOST_INFO), each.truck * 100 + each.truck % 14) << each.myTime;
        EXPECT_EQ(me.readRun(level), runFileFor(each.ghost)) << each.myTime;
    }
    EXPECT_EQ(download(me, 6, 500), -2); // nobody ran level 6

    // Moving on to another level before the ghost arrives drops the first level's answer.
    platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, 800);
    EXPECT_EQ(download(me, 6, 500), -2);
    // Always runs the full second, giving a late answer for level 5 the chance to do harm before
    // the status is read again.
    loop.runUntil([] { return false; }, 1.0);
    EXPECT_EQ(platformCommand(PlatformCode::GET_DOWNLOAD_STATUS), -2);

    // The player's own run: the ghost is marked as its own.
    c.use();
    // 400 is faster than all three runs, so the choice falls on the fastest, which is this
    // player's own 500.
    ASSERT_EQ(download(c, level, 400), 1);
    // An own run adds 10000 to the usual value: truck 3 gives 10000 + 303.
    EXPECT_GE(platformCommand(PlatformCode::GET_GHOST_INFO), 10000);

    // 600 beats the 700 and 900 runs of three.
    platformCall(PlatformCode::REQUEST_BEAT_PERCENT, level, 600);
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_BEAT_PERCENT) != 0; }));
    // Two of three is 66.67 percent, cut to a whole number.
    EXPECT_EQ(platformCommand(PlatformCode::GET_BEAT_PERCENT), 66);

    // My records: flags for the levels with a stored run of mine.
    b.use();
    // The flags are shared by the devices and the third one's upload set level 5. Cleared, the
    // flag can come back only from the query.
    bridgeState().myRecords.fill(0);
    platformCommand(PlatformCode::QUERY_MY_RECORDS);
    ASSERT_TRUE(loop.runUntil([=] { return platformCall(PlatformCode::HAS_MY_RECORD, level, 0) == 1; }));
}

TEST_F(ParseBackendTest, AnUploadWithoutAReadyUserIsLostAndLeavesTheStatusPending)
{
    Device device(loop);
    // Made current but not started, so there is no user yet.
    device.use();
    device.writeRun(4, "run");
    // Set to a finished state first, so the 0 expected below shows that the upload reset it and is
    // not just the initial value.
    bridgeState().uploadStatus = 1;
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, 4, 100);
    // The upload only readies the user; nothing reports on it.
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().userReady; }));
    // Half a second more, in case a report comes after the user is ready.
    loop.runUntil([] { return false; }, 0.5);
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 0);
    EXPECT_TRUE(
        call("GET", "/classes/GHTruckInfo3?where=" + nlohmann::json({{"Level", 4}}).dump(), nullptr, true)["results"]
            .empty());
}

// An upload whose row was stored although its answer never came: sent again,
// it is reported stored and not stored twice.
TEST_F(ParseBackendTest, ARetriedUploadIsNotStoredTwice)
{
    Device device(loop);
    device.options.server.timeoutSeconds = 2;
    // The client was built with the longer timeout, so it is made anew. Two seconds keep the wait
    // on the frozen server short.
    device.restart(loop);
    ASSERT_TRUE(device.start(loop));
    const int level = 13;
    device.writeRun(level, runFileFor(1200));
    platformCall(PlatformCode::SET_UPLOAD_TRUCK, 3, 1);
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, level, 1200);
    // The file is stored; the row goes to a server that takes it but does not answer in time.
    ASSERT_TRUE(loop.waitForWork());
    // Exactly one item: only the file's answer is waiting, and the row has not been sent.
    ASSERT_EQ(loop.pending(), 1u);
    // A stopped process keeps its listening socket, so the system still takes the connection and
    // the request, and the client can only time out.
    backendtest::freezeServer();
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), -1);
    backendtest::thawServer();
    const std::string rows = "/classes/GHTruckInfo3?where=" + nlohmann::json({{"Level", level}}).dump();
    // Once running again the server works through the request it had received. The row must be
    // there before the retry, or the retry would test nothing.
    ASSERT_TRUE(loop.runUntil([&] { return call("GET", rows, nullptr, true)["results"].size() == 1; }));

    // Same level, same score and same file as before, as a player trying again would send.
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, level, 1200);
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 1);
    EXPECT_EQ(platformCall(PlatformCode::HAS_MY_RECORD, level, 0), 1);
    EXPECT_EQ(call("GET", rows, nullptr, true)["results"].size(), 1u);

    // A faster run of the level is stored as usual, in the slower one's place.
    device.writeRun(level, runFileFor(1000));
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, level, 1000);
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), 1);
    const auto kept = call("GET", rows, nullptr, true)["results"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["Score"], 1000);
}

// Two rows for one player and device type, as a database from before the
// server kept one may hold them: a restore reads the newest, and a backup
// updates it.
TEST_F(ParseBackendTest, ARestoreReadsTheNewestBackup)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    const nlohmann::json user = {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", device.client->userId()}};
    // Writes a backup row directly with the master key and returns its id, or "" if the server
    // refused it. The ACL gives the player access, without which the client could not read or
    // update the row.
    auto backup = [&](int coins) {
        const nlohmann::json acl = {{device.client->userId(), {{"read", true}, {"write", true}}}};
        return call("POST", "/classes/GHGameInfo2",
                    {{"User", user},
                     {"DeviceType", "iPad"},
                     {"ACL", acl},
                     {"GetProducts", std::vector<int>(64, 0)},
                     {"WheelIndex", 0},
                     {"TruckIndex", 0},
                     {"Coins", coins},
                     {"Scores", std::vector<int>(70, 0)}},
                    true)
            .value("objectId", "");
    };
    auto restoredCoins = [&] {
        platformCommand(PlatformCode::RESTORE_GAME_INFO);
        EXPECT_TRUE(loop.runUntil([] { return bridgeState().restoreStatus != 0; }));
        EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 1);
        // Joins the two coin slots again: 2 and 2 give 2 * 10000 + 2 = 20002.
        return platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 66) * 10000 +
            platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 67);
    };
    const std::string older = backup(10001);
    ASSERT_FALSE(older.empty());
    // An error answer has no objectId, so the refused row shows as an empty id.
    EXPECT_TRUE(backup(20002).empty()) << "the server keeps one backup per player and device type";
    // Without the server's index the second row is stored; the index comes back afterwards.
    ASSERT_EQ(backendtest::psql(R"(DROP INDEX "GHGameInfo2_owner")"), "");
    std::string newer;
    // Puts the index back however the test ends, since a failed ASSERT returns early and the later
    // tests rely on it. The extra row goes first, because a unique index cannot be built over
    // duplicates. It holds a reference because the id is known only after the guard exists.
    struct RestoreIndex {
        std::string& newer;
        ~RestoreIndex()
        {
            if (!newer.empty()) call("DELETE", "/classes/GHGameInfo2/" + newer, nullptr, true);
            EXPECT_EQ(
                backendtest::psql(R"(CREATE UNIQUE INDEX "GHGameInfo2_owner" ON "GHGameInfo2" ("User", "DeviceType"))"),
                "");
        }
    } restoreIndex{newer};
    newer = backup(20002);
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(restoredCoins(), 20002);
    // Touching the older row makes it the last updated, so the next restore must choose by update
    // time and not by creation.
    call("PUT", "/classes/GHGameInfo2/" + older, {{"Coins", 30003}}, true);
    EXPECT_EQ(restoredCoins(), 30003);

    platformCall(PlatformCode::SET_BACKUP_VALUE, 66, 4);
    // 4 * 10000 + 4 = 40004, expected in the row updated last, which is now the older one.
    platformCall(PlatformCode::SET_BACKUP_VALUE, 67, 4);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    ASSERT_TRUE(
        loop.runUntil([&] { return call("GET", "/classes/GHGameInfo2/" + older, nullptr, true)["Coins"] == 40004; }));
    EXPECT_EQ(restoredCoins(), 40004);
}

// Backups started before the first is answered: one row, the last values.
TEST_F(ParseBackendTest, BackupsAtOnceLeaveOneRowWithTheLastValues)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    const std::string mine = "/classes/GHGameInfo2?where=" +
        nlohmann::json(
            {{"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", device.client->userId()}}}})
            .dump();
    // The loop is not pumped between the three, so no answer has been handled when the second and
    // third start. Slot 67 is the low part of the coins, so the row ends at 3.
    for (int coins : {1, 2, 3}) {
        platformCall(PlatformCode::SET_BACKUP_VALUE, 67, coins);
        platformCommand(PlatformCode::BACKUP_GAME_INFO);
    }
    nlohmann::json rows;
    ASSERT_TRUE(loop.runUntil([&] {
        rows = call("GET", mine, nullptr, true)["results"];
        // Waits for the last value and not just for a row, since an earlier backup may be stored
        // first.
        return !rows.empty() && rows.back()["Coins"] == 3;
    }));
    EXPECT_EQ(rows.size(), 1u);
}

// The player's row made elsewhere (another device) between the client's look
// for it and its create: the refused create becomes an update of that row.
TEST_F(ParseBackendTest, ABackupRowMadeMeanwhileIsUpdated)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    const nlohmann::json user = {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", device.client->userId()}};
    platformCall(PlatformCode::SET_BACKUP_VALUE, 67, 7);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    // The look found no row; its answer waits for the next frame.
    ASSERT_TRUE(loop.waitForWork());
    ASSERT_EQ(loop.pending(), 1u);
    const nlohmann::json acl = {{device.client->userId(), {{"read", true}, {"write", true}}}};
    // Takes the place the client is about to fill. User and DeviceType are what the unique index
    // compares, so both must equal the client's for its create to be refused.
    const std::string elsewhere = call("POST", "/classes/GHGameInfo2",
                                       {{"User", user},
                                        {"DeviceType", "iPad"},
                                        {"ACL", acl},
                                        {"GetProducts", std::vector<int>(64, 0)},
                                        {"WheelIndex", 0},
                                        {"TruckIndex", 0},
                                        {"Coins", 5},
                                        {"Scores", std::vector<int>(70, 0)}},
                                       true)
                                      .value("objectId", "");
    ASSERT_FALSE(elsewhere.empty());
    // Pumping the loop lets the client act on its outdated answer. Coins going from 5 to 7 in this
    // very row shows the update.
    EXPECT_TRUE(
        loop.runUntil([&] { return call("GET", "/classes/GHGameInfo2/" + elsewhere, nullptr, true)["Coins"] == 7; }));
    EXPECT_EQ(
        call("GET", "/classes/GHGameInfo2?where=" + nlohmann::json({{"User", user}}).dump(), nullptr, true)["results"]
            .size(),
        1u);
}

// Versions are numbers: "1.10" is 1.1 and "1.8.2" is 1.8, as the rows keep them.
TEST_F(ParseBackendTest, RemoteConfigurationReadsVersionsAsNumbers)
{
    const nlohmann::json base = {{"GameName", "Gravelhoppers"},
                                 {"FunId", 1},
                                 {"ParaInt1", 2},
                                 {"ParaInt3", 45},
                                 {"ParaInt4", 0},
                                 {"ParaStr1", "p1"},
                                 {"ParaStr2", "p2"},
                                 {"ParaStr3", "p3"},
                                 {"ParaStr4", "p4"}};
    // The order is passed as JSON and not as a number, so that one row can hold text.
    auto row = [&](double low, double high, const nlohmann::json& order) {
        nlohmann::json r = base;
        r["MinVer"] = low;
        r["MaxVer"] = high;
        r["ParaInt2"] = order;
        call("POST", "/classes/SystemConfig2", r, true);
    };
    // Both ends of a range count: "1.10" reads as 1.1 and fits a range from 1.1 to 1.1.
    row(1.1, 1.1, 7);
    row(1.8, 1.9, 9);
    // This range covers each version tested except 0.5, so it competes with the valid rows and has
    // to be passed over for them to be found.
    row(1.0, 2.0, "45"); // hostile: the order is text
    // Version 1.0 fits only this row and the hostile one, so 24 shows that the search went on to a
    // usable row.
    row(1.0, 1.05, 24);
    const struct {
        const char* version;
        bool chinese;
        int order;
    } cases[] = {
        {"1.10", false, 7}, {"1.1", false, 7},  {"1.8.2", false, 9},
        {"1.9", false, 9},  {"1.0", false, 24}, {"0.5", false, 0}, // no row: the built-in order
        {"1.10", true, 1},                                         // no row for Chinese: no ads
    };
    for (const auto& each : cases) {
        // The manager would otherwise keep the previous case's order, and the wait below would end
        // at once with it.
        ADManager::destroyInstance();
        // Version and language are fixed when the client is built, so each case gets its own
        // device. It is never started: the configuration needs no user.
        Device device(loop, each.version, each.chinese);
        device.use();
        platformCommand(PlatformCode::REQUEST_TRACKING);
        // The built-in orders count as configured too, so the wait also ends for the cases without
        // a row.
        ASSERT_TRUE(loop.runUntil([] { return getADManager()->adIndex() != ADManager::kUnconfigured; }));
        EXPECT_EQ(getADManager()->adIndex(), each.order) << each.version << (each.chinese ? " zh" : "");
        if (each.order == 7) {
            // The interval comes from the same row, which holds 45 in ParaInt3.
            EXPECT_EQ(getADManager()->minimumInterval(), 45);
        }
    }
}

TEST_F(ParseBackendTest, HostileRowsChangeNothing)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    const nlohmann::json user = {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", device.client->userId()}};
    // Runs the game cannot show (a truck out of range, no file) are never
    // chosen; the master key stores what the server refuses from players.
    const backendtest::Reply file = backendtest::uploadFile(backendtest::anonymousPlayer(), backendtest::runFile(300));
    ASSERT_EQ(file.status, 201);
    // Each row has a single fault. Packed as truck * 100, the first one's index would be
    // 100000000000, far beyond an int.
    const nlohmann::json hostile[] = {
        {{"Level", 9},
         {"Score", 100},
         {"TruckIndex", 1000000000},
         {"WheelIndex", 1},
         {"DeviceType", "iPad"},
         {"File", {{"__type", "File"}, {"name", file.body.value("name", "")}, {"url", file.body.value("url", "")}}}},
        {{"Level", 9}, {"Score", 100}, {"TruckIndex", 1}, {"WheelIndex", 1}, {"DeviceType", "iPad"}}};
    // The rows must really be stored, or the -2 below would only mean an empty level.
    for (const auto& row : hostile)
        ASSERT_FALSE(call("POST", "/classes/GHTruckInfo3", row, true).value("objectId", "").empty()) << row.dump();
    // Both rows have score 100, which beats 500, so by time alone they would be candidates.
    EXPECT_EQ(download(device, 9, 500), -2);
    device.writeRun(9, "my own run");
    EXPECT_EQ(device.readRun(9), "my own run");

    // A backup too large for the game's arrays is refused and nothing is restored.
    bridgeState().restoredValues[0] = 42;
    // 2000 scores, where the rows elsewhere carry 70.
    call("POST", "/classes/GHGameInfo2",
         {{"User", user},
          {"DeviceType", "iPad"},
          {"GetProducts", std::vector<int>(64, 1)},
          {"WheelIndex", 1},
          {"TruckIndex", 1},
          {"Coins", 5},
          {"Scores", std::vector<int>(2000, 1)}},
         true);
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().restoreStatus != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), -1);
    EXPECT_EQ(bridgeState().restoredValues[0], 42);
}

TEST_F(ParseBackendTest, AServerThatGoesAwayGivesNegativeStatusesUntilItIsBack)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    const std::string run = runFileFor(300);
    device.writeRun(7, run);
    backendtest::pauseServer();
    // -1 and not -2: a server that cannot be reached must not look like a level without runs.
    EXPECT_EQ(download(device, 7, 500), -1);
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, 7, 300);
    ASSERT_TRUE(loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_UPLOAD_STATUS), -1);
    EXPECT_EQ(device.readRun(7), run); // nothing local is lost
    backendtest::resumeServer();
    // Uses the same client without a restart, and upload() itself asserts the status 1.
    upload(device, 7, 300, 4, run);
}

} // namespace

namespace {

// What our client writes, the JavaScript SDK reads, and the other way round.
TEST_F(ParseBackendTest, AnotherClientReadsAndWritesTheSameRecords)
{
    Device device(loop);
    ASSERT_TRUE(device.start(loop));
    // The password is given because the script below logs in to the same account with it.
    const std::string name = signUp(device, "interop-pw");
    for (int i = 0; i < 138; ++i)
        platformCall(PlatformCode::SET_BACKUP_VALUE, i, 0);
    platformCall(PlatformCode::SET_BACKUP_VALUE, 66, 3);
    platformCall(PlatformCode::SET_BACKUP_VALUE, 67, 42);
    platformCommand(PlatformCode::BACKUP_GAME_INFO);
    ASSERT_TRUE(loop.runUntil([&] {
        // 3 * 10000 + 42 = 30042. The script is given this value, so the row has to be stored
        // before it runs.
        return !call("GET", "/classes/GHGameInfo2?where=" + nlohmann::json({{"Coins", 30042}}).dump(), nullptr,
                     true)["results"]
                    .empty();
    }));
    // Two different scores, so the two runs cannot be mistaken for each other when compared.
    const std::string mine = runFileFor(321), theirs = runFileFor(432);
    upload(device, 11, 321, 5, mine);
    std::ofstream(device.folder + "/expected.bin", std::ios::binary) << mine;
    std::ofstream(device.folder + "/theirs.bin", std::ios::binary) << theirs;

    // Passes the account, the coins to expect, level 11 with our run, and level 12 with the run to
    // store and its score.
    const std::string command = "node \"" + std::string(TERN_SOURCE_DIR) + "/tests/backend/interop.js\" \"" +
        server().url + "\" " + server().appId + " " + server().clientKey + " " + name + " interop-pw 30042 11 \"" +
        device.folder + "/expected.bin\" 12 \"" + device.folder + "/theirs.bin\" 432";
    // Exit status 0 is the script's only report back, and the checks below need what it wrote.
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(download(device, 12, 1000), 1);
    EXPECT_EQ(device.readRun(12), theirs);
    // The script uses the same account, so its run counts as the player's own: 10000, plus truck 6
    // as 600, plus 2.
    EXPECT_EQ(platformCommand(PlatformCode::GET_GHOST_INFO), 10000 + 6 * 100 + 2);
    platformCommand(PlatformCode::RESTORE_GAME_INFO);
    ASSERT_TRUE(loop.runUntil([] { return bridgeState().restoreStatus != 0; }));
    EXPECT_EQ(platformCommand(PlatformCode::GET_RESTORE_STATUS), 1);
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 66), 3);
    // One more than was backed up: the script changed the coins to 30043, and the restore brings
    // that value here.
    EXPECT_EQ(platformCall(PlatformCode::GET_RESTORED_VALUE, 0, 67), 43);
}

} // namespace
