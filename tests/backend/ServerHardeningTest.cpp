// The backend itself against hostile and careless clients: requests that used
// to stop it, a stopped process, duplicate backups, out-of-range fields and
// files, request floods, Parse Server's own classes, huge parameters in the
// log, password guessing, the database's own password and the query indexes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "BackendServer.h"
#include "ServerRequests.h"

namespace {

using namespace backendtest;
using nlohmann::json;

// A request in the player's session; a null body sends none.
Reply sendAs(const Player& player, const std::string& method, const std::string& path, const json& body,
             const std::string& forwardedFor = "")
{
    Request request;
    request.method = method;
    request.path = path;
    request.body = body.is_null() ? "" : body.dump();
    request.sessionToken = player.token;
    request.forwardedFor = forwardedFor;
    return send(request);
}

Reply post(const std::string& path, const json& body, const Player& player, const std::string& forwardedFor = "")
{
    return sendAs(player, "POST", path, body, forwardedFor);
}

Reply put(const std::string& path, const json& body, const Player& player)
{
    return sendAs(player, "PUT", path, body);
}

int countRows(const std::string& className, const json& where)
{
    Request request;
    request.path = "/classes/" + className + "?count=1&limit=0&where=" + urlEncode(where.dump());
    request.master = true;
    const Reply reply = send(request);
    return reply.body.is_object() ? reply.body.value("count", -1) : -1;
}

json pointerTo(const Player& player) { return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.id}}; }

std::string healthUrl()
{
    const std::string url = server().url;
    return url.substr(0, url.rfind("/parse")) + "/health";
}

bool healthy()
{
    Request request;
    request.path = healthUrl();
    return send(request).status == 200;
}


long logBytes()
{
    long total = 0;
    for (const char* suffix : {"", ".1", ".2", ".3", ".4"}) {
        struct stat info {};
        if (stat((serverFolder() + "/server.log" + suffix).c_str(), &info) == 0)
            total += info.st_size;
    }
    return total;
}

TEST(ServerHardening, RequestsWithUnsavedReferencesAreRefusedAndTheServerKeepsRunning)
{
    const Player player = anonymousPlayer();
    ASSERT_FALSE(player.token.empty());
    const Reply backup = post("/classes/GHGameInfo2", backupRow(player, "iPhone"), player);
    ASSERT_EQ(backup.status, 201) << backup.body.dump();
    const std::string backupPath = "/classes/GHGameInfo2/" + backup.body.value("objectId", "");
    const std::string pid = serverPid();

    const json unsaved = {{"__type", "Pointer"}, {"className", "_User"}};
    json scores = backupRow(player, "iPad");
    scores["Scores"][3] = unsaved;
    const struct {
        const char* what;
        std::string method, path;
        json body;
    } cases[] = {
        {"run owner", "POST", "/classes/GHTruckInfo3", {{"User", unsaved}}},
        {"backup owner", "POST", "/classes/GHGameInfo2", {{"User", unsaved}, {"DeviceType", "iPad"}}},
        {"inside Scores", "POST", "/classes/GHGameInfo2", scores},
        {"in a batch", "POST", "/batch",
         {{"requests", {{{"method", "POST"}, {"path", "/parse/classes/GHTruckInfo3"}, {"body", {{"User", unsaved}}}}}}}},
        {"update of the own backup", "PUT", backupPath, {{"User", unsaved}}},
        {"added to the own backup", "PUT", backupPath,
         {{"Scores", {{"__op", "Add"}, {"objects", {unsaved}}}}}},
        {"a whole object", "POST", "/classes/GHTruckInfo3",
         {{"User", {{"__type", "Object"}, {"className", "_User"}}}}},
        {"a query", "GET", "/classes/GHTruckInfo3?where=%7B%22User%22%3A%7B%22__type%22%3A%22Pointer%22%7D%7D", nullptr},
    };
    for (const auto& c : cases) {
        const Reply reply = sendAs(player, c.method, c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    EXPECT_TRUE(healthy());
    EXPECT_EQ(serverPid(), pid) << "the server restarted";
}

TEST(ServerHardening, TheSupervisorStartsAStoppedServerAgain)
{
    const std::string pid = serverPid();
    ASSERT_FALSE(pid.empty());
    ::kill(std::stoi(pid), SIGKILL);
    bool back = false;
    for (int i = 0; i < 150 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        back = healthy() && serverPid() != pid;
    }
    EXPECT_TRUE(back);
    EXPECT_FALSE(anonymousPlayer().token.empty());
}

TEST(ServerHardening, OneBackupPerPlayerAndDeviceTypeEvenWhenSentTogether)
{
    const Player player = anonymousPlayer();
    Reply replies[4];
    {
        std::vector<std::thread> senders;
        for (auto& reply : replies)
            senders.emplace_back([&] { reply = post("/classes/GHGameInfo2", backupRow(player, "iPad"), player); });
        for (auto& sender : senders)
            sender.join();
    }
    int stored = 0;
    for (const auto& reply : replies) {
        if (reply.status == 201)
            ++stored;
        else
            EXPECT_EQ(reply.body.value("code", 0), 137) << reply.body.dump();
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(countRows("GHGameInfo2", {{"User", pointerTo(player)}}), 1);

    // The other device type has a row of its own; a row never moves to another.
    const Reply phone = post("/classes/GHGameInfo2", backupRow(player, "iPhone"), player);
    ASSERT_EQ(phone.status, 201);
    EXPECT_EQ(put("/classes/GHGameInfo2/" + phone.body.value("objectId", ""), {{"DeviceType", "iPad"}}, player).status,
              400);
    EXPECT_EQ(countRows("GHGameInfo2", {{"User", pointerTo(player)}}), 2);
}

TEST(ServerHardening, SetUpKeepsTheNewestOfBackupsStoredTwiceBefore)
{
    // A database from before the one-backup rule, with a player's backup stored twice.
    ASSERT_EQ(psql(R"(DROP INDEX "GHGameInfo2_owner")"), "");
    const char* rows = R"(INSERT INTO "GHGameInfo2" ("objectId", "createdAt", "updatedAt", "User", "DeviceType", "Coins") VALUES )"
                       R"(($$twiceOld$$, now(), now() - interval $$1 hour$$, $$twiceUser$$, $$iPad$$, 1), )"
                       R"(($$twiceNew$$, now(), now(), $$twiceUser$$, $$iPad$$, 2), )"
                       R"(($$twicePhone$$, now(), now() - interval $$2 hours$$, $$twiceUser$$, $$iPhone$$, 3))";
    ASSERT_EQ(psql(rows), "");
    const Server& s = server();
    const std::string setup = "cd " + std::string(TERN_SOURCE_DIR) + "/server && TERN_SERVER_URL=" + s.url +
                              " TERN_APP_ID=" + s.appId + " TERN_MASTER_KEY=" + s.masterKey +
                              " TERN_DATABASE_URI=postgres://postgres:$(cat " + serverFolder() +
                              "/dbpass)@127.0.0.1:$(cat " + serverFolder() + "/pgport)/tern node setup.js 2>&1";
    EXPECT_EQ(shell(setup), "setup: classes ready\n");
    EXPECT_EQ(psql(R"(SELECT "objectId" FROM "GHGameInfo2" WHERE "User" = $$twiceUser$$ ORDER BY "objectId")"),
              "twiceNew\ntwicePhone\n");
    EXPECT_NE(psql(R"(SELECT indexdef FROM pg_indexes WHERE indexname = $$GHGameInfo2_owner$$)").find("UNIQUE"),
              std::string::npos);
}

TEST(ServerHardening, RunRowsHoldOnlyWhatTheGameRecords)
{
    const Player player = anonymousPlayer(), other = anonymousPlayer();
    const int samples = 300, score = timeValueOf(samples);
    const Reply file = uploadFile(player, runFile(samples));
    ASSERT_EQ(file.status, 201) << file.body.dump();
    const Reply othersFile = uploadFile(other, runFile(samples));
    ASSERT_EQ(othersFile.status, 201);

    const json valid = runRow(player, file.body, 12, score);
    const struct {
        const char* what;
        std::function<void(json&)> change;
    } cases[] = {
        {"score 0", [](json& row) { row["Score"] = 0; }},
        {"negative score", [](json& row) { row["Score"] = -50; }},
        {"fractional score", [](json& row) { row["Score"] = 1.5; }},
        {"score faster than the file", [&](json& row) { row["Score"] = score - 1; }},
        {"level 999", [](json& row) { row["Level"] = 999; }},
        {"level 0", [](json& row) { row["Level"] = 0; }},
        {"truck 1e9", [](json& row) { row["TruckIndex"] = 1e9; }},
        {"wheel -1", [](json& row) { row["WheelIndex"] = -1; }},
        {"unknown device type", [](json& row) { row["DeviceType"] = "Android"; }},
        {"a field of its own", [](json& row) { row["Cheat"] = 1; }},
        {"no wheel", [](json& row) { row.erase("WheelIndex"); }},
        {"a file never uploaded",
         [](json& row) {
             row["File"]["name"] = "0123456789abcdef_truckinfo.bin";
             row["File"]["url"] = server().url + "/files/" + server().appId + "/0123456789abcdef_truckinfo.bin";
         }},
        {"another player's file", [&](json& row) { row["File"] = runRow(other, othersFile.body, 1, 1)["File"]; }},
        {"another player's row", [&](json& row) { row["User"] = pointerTo(other); }},
    };
    for (const auto& c : cases) {
        json row = valid;
        c.change(row);
        const Reply reply = post("/classes/GHTruckInfo3", row, player);
        EXPECT_GE(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    EXPECT_EQ(post("/classes/GHTruckInfo3", valid, player).status, 201);
    // A file makes one run only.
    EXPECT_GE(post("/classes/GHTruckInfo3", valid, player).status, 400);
    // Each further run of the level is the player's fastest.
    for (const int later : {samples, samples + 1, samples - 1}) {
        const Reply again = uploadFile(player, runFile(later));
        ASSERT_EQ(again.status, 201);
        EXPECT_EQ(post("/classes/GHTruckInfo3", runRow(player, again.body, 12, timeValueOf(later)), player).status,
                  later < samples ? 201 : 400)
            << later;
    }
    EXPECT_EQ(countRows("GHTruckInfo3", {{"User", pointerTo(player)}}), 2);
}

TEST(ServerHardening, RunFilesAreReadAsTheGameReadsThem)
{
    const Player player = anonymousPlayer();
    auto withWord = [](std::vector<uint8_t> bytes, size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
        return bytes;
    };
    const std::vector<uint8_t> good = runFile(50);
    std::vector<uint8_t> shortened = good;
    shortened.resize(good.size() - 48);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string name;
    } cases[] = {
        {"garbage", std::vector<uint8_t>(5000, 'g'), "truckinfo.bin"},
        {"header only", withWord(std::vector<uint8_t>(16, 0), 8, 1), "truckinfo.bin"},
        {"another version", withWord(good, 8, 2), "truckinfo.bin"},
        {"a sample missing", shortened, "truckinfo.bin"},
        {"not a number", withWord(good, 16 + 48 * 7 + 4, 0x7fc00000), "truckinfo.bin"},
        {"far outside any level", withWord(good, 16 + 48 * 9, 0x4cbebc20 /* 1e8 */), "truckinfo.bin"},
        {"more samples than a run holds", runFile(2048), "truckinfo.bin"},
        {"19 MB", std::vector<uint8_t>(19 << 20, 'x'), "truckinfo.bin"},
        {"another name", good, "page.html"},
    };
    for (const auto& c : cases) {
        const Reply reply = uploadFile(player, c.bytes, c.name);
        EXPECT_GE(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    EXPECT_EQ(uploadFile(player, good).status, 201);
    EXPECT_EQ(uploadFile(player, runFile(2047)).status, 201);
    // Nobody but a player uploads.
    EXPECT_GE(uploadFile(Player{}, good).status, 400);
    EXPECT_TRUE(healthy());
}

TEST(ServerHardening, BackupsHoldOnlyWhatTheGameBacksUp)
{
    const Player player = anonymousPlayer();
    const json valid = backupRow(player, "iPad");
    const struct {
        const char* what;
        std::function<void(json&)> change;
    } cases[] = {
        {"63 products", [](json& row) { row["GetProducts"].erase(0); }},
        {"a product flag of 2", [](json& row) { row["GetProducts"][5] = 2; }},
        {"negative coins", [](json& row) { row["Coins"] = -1; }},
        {"coins beyond the purse", [](json& row) { row["Coins"] = 1e10; }},
        {"fractional coins", [](json& row) { row["Coins"] = 1.5; }},
        {"71 records", [](json& row) { row["Scores"].push_back(0); }},
        {"a record beyond unplayed", [](json& row) { row["Scores"][0] = 70000; }},
        {"a text record", [](json& row) { row["Scores"][0] = "1"; }},
        {"truck 14", [](json& row) { row["TruckIndex"] = 14; }},
        {"unknown device type", [](json& row) { row["DeviceType"] = "Android"; }},
        {"a field of its own", [](json& row) { row["Cheat"] = true; }},
        {"public access", [&](json& row) { row["ACL"]["*"] = {{"read", true}}; }},
    };
    for (const auto& c : cases) {
        json row = valid;
        c.change(row);
        const Reply reply = post("/classes/GHGameInfo2", row, player);
        EXPECT_GE(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    const Reply stored = post("/classes/GHGameInfo2", valid, player);
    ASSERT_EQ(stored.status, 201) << stored.body.dump();
    const std::string path = "/classes/GHGameInfo2/" + stored.body.value("objectId", "");
    // Updates are checked the same way, and only plain values are taken.
    EXPECT_GE(put(path, {{"Coins", -5}}, player).status, 400);
    EXPECT_GE(put(path, {{"Coins", {{"__op", "Increment"}, {"amount", 1000000000}}}}, player).status, 400);
    EXPECT_EQ(put(path, {{"Coins", 99}}, player).status, 200);
}

TEST(ServerHardening, WritesAndSignUpsAreLimitedPerPlayerAndAddress)
{
    // Clients come through a proxy on this machine, which forwards their address.
    const std::string address = "198.51.100.7";
    const Player player = anonymousPlayer();
    int refusedBeforeLimit = 0;
    for (int i = 0; i < 20; ++i)
        refusedBeforeLimit += post("/classes/GHTruckInfo3", json::object(), player, address).status == 429;
    EXPECT_EQ(refusedBeforeLimit, 0);
    EXPECT_EQ(post("/classes/GHTruckInfo3", json::object(), player, address).status, 429);
    // Another player of the same address still writes.
    const Player neighbour = anonymousPlayer();
    EXPECT_EQ(post("/classes/GHGameInfo2", backupRow(neighbour, "iPad"), neighbour, address).status, 201);

    // Sign-ups: 60 from one address in ten minutes (refused ones count too).
    const json weak = {{"username", "flood"}, {"password", "x"}};
    for (int i = 0; i < 60; ++i)
        EXPECT_NE(post("/users", weak, Player{}, "198.51.100.9").status, 429) << i;
    EXPECT_EQ(post("/users", weak, Player{}, "198.51.100.9").status, 429);
    EXPECT_NE(post("/users", weak, Player{}, "198.51.100.10").status, 429);
}

TEST(ServerHardening, ParseServersOwnClassesAndTheSchemaAreLocked)
{
    const Player player = anonymousPlayer();
    const struct {
        std::string method, path;
        json body;
    } cases[] = {
        {"POST", "/classes/_Installation", {{"deviceType", "ios"}, {"installationId", "a1b2c3"}}},
        {"POST", "/installations", {{"deviceType", "ios"}, {"installationId", "a1b2c4"}}},
        {"POST", "/roles", {{"name", "admins"}, {"ACL", {{"*", {{"read", true}}}}}}},
        {"POST", "/classes/_Role", {{"name", "owners"}, {"ACL", {{"*", {{"read", true}}}}}}},
        {"GET", "/classes/_Session", nullptr},
        {"GET", "/sessions", nullptr},
        {"GET", "/classes/RunFile", nullptr},
        {"POST", "/classes/Scribbles", {{"text", "hello"}}},
        {"PUT", "/schemas/_Installation", {{"className", "_Installation"}, {"fields", {{"x", {{"type", "String"}}}}}}},
        {"POST", "/schemas/Scribbles", {{"className", "Scribbles"}}},
        {"PUT", "/users/" + player.id, {{"Nickname", "x"}}},
        {"DELETE", "/users/" + player.id, nullptr},
        {"POST", "/functions/somethingElse", json::object()},
        {"PUT", "/config", {{"params", {{"x", 1}}}}},
    };
    for (const auto& c : cases) {
        const Reply reply = sendAs(player, c.method, c.path, c.body);
        EXPECT_GE(reply.status, 400) << c.method << " " << c.path << ": " << reply.body.dump();
    }
    EXPECT_EQ(countRows("_Installation", json::object()), 0);
    EXPECT_EQ(countRows("_Role", json::object()), 0);
    Request schema;
    schema.path = "/schemas/_User";
    schema.master = true;
    EXPECT_FALSE(send(schema).body["fields"].contains("Nickname"));
    schema.path = "/schemas/Scribbles";
    EXPECT_EQ(send(schema).status, 400);
}

TEST(ServerHardening, RefusedRequestsAndHugeParametersDoNotReachTheLog)
{
    const long before = logBytes();
    for (int i = 0; i < 20; ++i) {
        post("/login", {{"username", "nobody"}, {"password", "wrong-password"}}, Player{});
        post("/classes/GHTruckInfo3", {{"Level", i}}, Player{});
        post("/classes/Scribbles", {{"text", std::string(1000, 'x')}}, Player{});
        Request locked;
        locked.path = "/classes/_Session/" + std::string(1000, 'y');
        send(locked);
    }
    const std::string huge(5 << 20, 'A');
    post("/functions/beatPercent", {{"level", huge}, {"devicetype", "iPad"}, {"score", 1}}, Player{});
    post("/login", {{"username", huge}, {"password", "secret1"}}, Player{});
    post("/classes/GHTruckInfo3", {{"Level", huge}}, Player{});
    Request query;
    query.path = "/classes/GHTruckInfo3?where=" + std::string(1 << 20, 'B');
    send(query);
    EXPECT_TRUE(healthy());
    EXPECT_LT(logBytes() - before, 1024);
}

TEST(ServerHardening, TheLogIsRotatedAndLongLinesAreCut)
{
    char path[] = "/tmp/tern-log-XXXXXX";
    const std::string folder = mkdtemp(path);
    const std::string log = folder + "/server.log";
    // 2000 lines of 100 characters, then one line of 100,000.
    const std::string talker =
        "node -e \"for (let i = 0; i < 2000; ++i) console.log('l'.repeat(99)); console.log('y'.repeat(100000)); "
        "console.log('done'); setTimeout(() => {}, 30000)\"";
    const std::string command = "cd " + folder + " && TERN_LOG_MAX_BYTES=20000 TERN_LOG_FILES=2 node " +
                                std::string(TERN_SOURCE_DIR) + "/server/supervise.js " + log + " -- " + talker +
                                " > /dev/null 2>&1 & echo $!";
    const int supervisor = std::stoi(shell(command));
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = shell("grep -c '^done$' " + log + " 2>/dev/null").find('1') == 0;
    }
    ::kill(supervisor, SIGTERM);
    EXPECT_TRUE(done);
    for (int i = 0; i < 50 && ::kill(supervisor, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(::kill(supervisor, 0), 0) << "the supervisor did not stop";

    EXPECT_EQ(shell("ls " + folder + " | wc -l"), "3\n") << shell("ls -l " + folder);
    for (const char* suffix : {"", ".1", ".2"}) {
        struct stat info {};
        ASSERT_EQ(stat((log + suffix).c_str(), &info), 0) << suffix;
        EXPECT_LE(info.st_size, 20000) << suffix;
    }
    EXPECT_EQ(shell("awk 'length > 2100' " + log + "*"), "");
    std::system(("rm -rf " + folder).c_str());
}

TEST(ServerHardening, PasswordsAreGuardedAndOfTheGamesLength)
{
    const struct {
        const char* password;
        bool accepted;
    } cases[] = {{"a", false}, {"12345", false}, {"123456", true}, {"12345678901234567890", true},
                 {"123456789012345678901", false}};
    int n = 0;
    for (const auto& c : cases) {
        const json body = {{"username", "pwlen" + std::to_string(++n) + std::to_string(::getpid())},
                           {"password", c.password}};
        EXPECT_EQ(post("/users", body, Player{}).status == 201, c.accepted) << c.password;
    }
    // The game's own sign-up names its automatic user.
    const Player player = anonymousPlayer();
    EXPECT_GE(put("/users/" + player.id, {{"username", "pwshort" + std::to_string(::getpid())}, {"password", "a"}},
                  player).status,
              400);

    // Ten wrong passwords lock the account for a while, the right one included.
    const std::string name = "guessed" + std::to_string(::getpid());
    ASSERT_EQ(post("/users", {{"username", name}, {"password", "right-one"}}, Player{}).status, 201);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(post("/login", {{"username", name}, {"password", "wrong-" + std::to_string(i)}}, Player{}).status, 404);
    EXPECT_EQ(post("/login", {{"username", name}, {"password", "right-one"}}, Player{}).status, 404);
}

TEST(ServerHardening, TheDatabaseAsksEveryoneForItsPassword)
{
    EXPECT_EQ(psql("SELECT 40 + 2"), "42\n");
    EXPECT_NE(psql("SELECT 40 + 2", false), "42\n");
    // Local users of the machine, on the database's socket, too.
    const std::string folder = serverFolder();
    EXPECT_NE(shell("runuser -u postgres -- psql -w -X -A -t -h " + folder + "/pg -p \"$(cat " + folder +
                    "/pgport)\" -U postgres tern -c 'SELECT 40 + 2' 2>&1"),
              "42\n");
}

TEST(ServerHardening, TheGamesQueriesHaveIndexes)
{
    const struct {
        const char* query;
        const char* index;
    } cases[] = {
        {R"(SELECT * FROM "GHTruckInfo3" WHERE "Level" = 3 AND "DeviceType" = $$iPad$$ ORDER BY "Score" DESC)",
         "GHTruckInfo3_ghosts"},
        {R"(SELECT count(*) FROM "GHTruckInfo3" WHERE "Level" = 3 AND "DeviceType" = $$iPad$$ AND "Score" > 10)",
         "GHTruckInfo3_ghosts"},
        {R"(SELECT "Level" FROM "GHTruckInfo3" WHERE "User" = $$u$$ AND "DeviceType" = $$iPad$$ ORDER BY "Level")",
         "GHTruckInfo3_owner"},
        {R"(SELECT * FROM "GHGameInfo2" WHERE "User" = $$u$$ AND "DeviceType" = $$iPad$$)", "GHGameInfo2_owner"},
        {R"(SELECT * FROM "_Session" WHERE "sessionToken" = $$r:x$$)", "_Session_token"},
    };
    for (const auto& c : cases) {
        const std::string plan = psql(std::string("SET enable_seqscan = off; EXPLAIN ") + c.query);
        EXPECT_NE(plan.find(c.index), std::string::npos) << c.query << "\n" << plan;
    }
}

TEST(ServerHardening, TheBeatenShareCountsPlayersNotRuns)
{
    const int level = 63;
    auto store = [&](const Player& player, int samples) {
        const Reply file = uploadFile(player, runFile(samples));
        ASSERT_EQ(file.status, 201);
        json row = runRow(player, file.body, level, timeValueOf(samples));
        row["DeviceType"] = "iPhone";
        ASSERT_EQ(post("/classes/GHTruckInfo3", row, player).status, 201);
    };
    const Player slow = anonymousPlayer(), fast = anonymousPlayer();
    for (int samples : {220, 210, 200})
        store(slow, samples);
    store(fast, 100);
    const Reply reply =
        post("/functions/beatPercent", {{"level", level}, {"devicetype", "iPhone"}, {"score", 100}}, Player{});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_DOUBLE_EQ(reply.body.value("result", -1.0), 0.5);
}

} // namespace
