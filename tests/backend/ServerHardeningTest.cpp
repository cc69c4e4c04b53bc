// The backend itself against hostile and careless clients: requests that used
// to stop it, a stopped process, duplicate backups, out-of-range fields and
// files, request floods, Parse Server's own classes, huge parameters in the
// log, password guessing, the database's own password and the query indexes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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
    // A null body becomes an empty string, while an empty object is still sent as "{}". Tests that
    // only want to use up the write limit rely on the latter. The player's token and source travel
    // separately, so a test can change the calling address and keep the session.
    Request request;
    request.method = method;
    request.path = path;
    request.body = body.is_null() ? "" : body.dump();
    request.sessionToken = player.token;
    request.forwardedFor = forwardedFor;
    request.source = player.source;
    return send(request);
}

// Someone without a session, calling from an address of its own.
Player stranger() { return Player{"", "", freshSource()}; }

Reply post(const std::string& path, const json& body, const Player& player, const std::string& forwardedFor = "")
{
    return sendAs(player, "POST", path, body, forwardedFor);
}

Reply put(const std::string& path, const json& body, const Player& player) { return sendAs(player, "PUT", path, body); }

// Asks for the count alone (limit=0 returns no rows) with the master key, so a row's access list
// cannot hide it from the count. The condition is URL-encoded because it is JSON inside a query
// string. A reply that is no object or has no count gives -1, which matches no count a test
// expects.
int countRows(const std::string& className, const json& where)
{
    Request request;
    request.path = "/classes/" + className + "?count=1&limit=0&where=" + urlEncode(where.dump());
    request.master = true;
    const Reply reply = send(request);
    return reply.body.is_object() ? reply.body.value("count", -1) : -1;
}

// The objectId is what makes the reference a saved one; the first test builds the same shape
// without it to get its unsaved references.
json pointerTo(const Player& player)
{
    return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.id}};
}

// Health is answered beside the Parse mount, not below it: an address ending in ":1337/parse"
// becomes one ending in ":1337/health". The result is a whole URL, where the other requests here
// give a path starting at the mount.
std::string healthUrl()
{
    const std::string url = server().url;
    return url.substr(0, url.rfind("/parse")) + "/health";
}

// One question with no retry: any status but 200 counts as unhealthy. A test that expects the
// server to be away for a while has to poll this itself.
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
        if (stat((serverFolder() + "/server.log" + suffix).c_str(), &info) == 0) total += info.st_size;
    }
    return total;
}

// Sends a reference without an objectId everywhere a client can put one: in a field, an array, a
// batch, an update, an array operation, a whole object and a query. Each has to come back as a
// plain 400 from the same process that was running at the start.
TEST(ServerHardening, RequestsWithUnsavedReferencesAreRefusedAndTheServerKeepsRunning)
{
    const Player player = anonymousPlayer();
    ASSERT_FALSE(player.token.empty());
    const Reply backup = post("/classes/GHGameInfo2", backupRow(player, "iPhone"), player);
    ASSERT_EQ(backup.status, 201) << backup.body.dump();
    // The two PUT cases need a row that exists and belongs to the player; otherwise they would be
    // refused for a missing row or missing rights and show nothing about the reference.
    const std::string backupPath = "/classes/GHGameInfo2/" + backup.body.value("objectId", "");
    // Taken before the bad requests. A health check alone would not notice a crash, because the
    // supervisor would have the server running again.
    const std::string pid = serverPid();

    const json unsaved = {{"__type", "Pointer"}, {"className", "_User"}};
    json scores = backupRow(player, "iPad");
    // Puts the reference in the middle of an otherwise valid list of records, so the server has to
    // look inside arrays and not only at top-level fields.
    scores["Scores"][3] = unsaved;
    const struct {
        const char* what;
        std::string method, path;
        json body;
    } cases[] = {
        {"run owner", "POST", "/classes/GHTruckInfo3", {{"User", unsaved}}},
        {"backup owner", "POST", "/classes/GHGameInfo2", {{"User", unsaved}, {"DeviceType", "iPad"}}},
        {"inside Scores", "POST", "/classes/GHGameInfo2", scores},
        {"in a batch",
         "POST",
         "/batch",
         {{"requests",
           {{{"method", "POST"}, {"path", "/parse/classes/GHTruckInfo3"}, {"body", {{"User", unsaved}}}}}}}},
        {"update of the own backup", "PUT", backupPath, {{"User", unsaved}}},
        {"added to the own backup", "PUT", backupPath, {{"Scores", {{"__op", "Add"}, {"objects", {unsaved}}}}}},
        {"a whole object", "POST", "/classes/GHTruckInfo3", {{"User", {{"__type", "Object"}, {"className", "_User"}}}}},
        {"a query", "GET", "/classes/GHTruckInfo3?where=%7B%22User%22%3A%7B%22__type%22%3A%22Pointer%22%7D%7D",
         nullptr},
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
    // Up to 900 waits of 100 ms give the restart at least 90 seconds. The loop ends as soon as the
    // server is back, so the long limit costs time only when the test fails.
    bool back = false;
    // (Starting takes a few seconds, many more on a loaded machine.)
    for (int i = 0; i < 900 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Both parts are needed: the health answer shows that a server is serving, the changed
        // process id shows that it is a new one and not the old one still running.
        back = healthy() && serverPid() != pid;
    }
    EXPECT_TRUE(back);
    // A sign-up has to create a user and a session, so it shows the new process doing real work
    // beyond its health answer.
    EXPECT_FALSE(anonymousPlayer().token.empty());

    // The supervisor killed: the server does not run on without it.
    const std::string server = serverPid();
    ::kill(std::stoi(shell("cat " + serverFolder() + "/server-1.pid")), SIGKILL);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // (A process that ended may wait as a zombie for a parent to reap it.)
        const std::string state = shell("cut -d' ' -f3 /proc/" + server + "/stat 2>/dev/null");
        // The third field of the process's stat line is its state, provided the command name in
        // the second holds no blank. When the process is gone, cut prints nothing and the text is
        // empty; that test must come first, since state[0] is read only for a text with something
        // in it.
        gone = state.empty() || state[0] == 'Z';
    }
    EXPECT_TRUE(gone) << "the server outlived its supervisor";
    // The tests share one server, and with its supervisor dead nothing else would start it again,
    // so this has to happen before the next test runs.
    resumeServer();
    EXPECT_TRUE(healthy());
}

// The uploads' disk full: the upload is refused as a failed file save, no
// file (whole or torn) is left, and the server serves on. The disk is a tiny
// file system mounted over the uploads' folder, which needs root.
TEST(ServerHardening, AFullDiskRefusesUploadsAndKeepsTheServerUp)
{
    const std::string files = serverFolder() + "/files";
    // The word is echoed only if mount succeeds, and mount's own error text is kept for the skip
    // message. The mount hides the files uploaded earlier without deleting them; they are back
    // once it is taken off.
    const std::string mounted = shell("mount -t tmpfs -o size=64k tern-full-disk '" + files + "' 2>&1 && echo mounted");
    if (mounted.find("mounted") == std::string::npos)
        GTEST_SKIP() << "no small file system can be mounted here (root is needed): " << mounted;
    // Unmounts from a destructor, so the tiny disk goes away however the test is left. Left in
    // place, it would make the uploads of later tests fail.
    struct Unmount {
        std::string folder;
        ~Unmount() { shell("umount '" + folder + "'"); }
    } unmount{files};
    // Of the 65536 bytes on the disk the filler takes 61440, which leaves 4096. A run of 400
    // samples is 16 + 48 * 400 = 19216 bytes, so its write can start but cannot finish, the case
    // in which a torn file could remain.
    shell("head -c 61440 /dev/zero > '" + files + "/filler'");
    const Player player = anonymousPlayer();
    const std::string pid = serverPid();
    const std::vector<uint8_t> run = runFile(400);
    // Repeated so that a failed upload which leaves something behind, on disk or in the server's
    // state, has a chance to change the next answer.
    for (int i = 0; i < 3; ++i) {
        const Reply reply = uploadFile(player, run);
        EXPECT_EQ(reply.status, 400) << reply.body.dump();
        EXPECT_EQ(reply.body.value("code", 0), 130) << reply.body.dump();
    }
    // The -A option lists dot files too, so a temporary file under a hidden name would also be
    // noticed.
    EXPECT_EQ(shell("ls -A '" + files + "'"), "filler\n");
    EXPECT_TRUE(healthy());
    EXPECT_EQ(serverPid(), pid) << "the server restarted";
    EXPECT_FALSE(anonymousPlayer().token.empty());

    // Room again: the same upload goes through.
    shell("rm '" + files + "/filler'");
    EXPECT_EQ(uploadFile(player, run).status, 201);
}

TEST(ServerHardening, OneBackupPerPlayerAndDeviceTypeEvenWhenSentTogether)
{
    const Player player = anonymousPlayer();
    // Each thread writes only its own element and the replies are read after the joins, so no lock
    // is needed.
    Reply replies[4];
    {
        std::vector<std::thread> senders;
        // Here reply is a reference to an array element, so capturing it by reference binds to
        // that element and stays valid after the loop has moved on.
        for (auto& reply : replies)
            senders.emplace_back([&] { reply = post("/classes/GHGameInfo2", backupRow(player, "iPad"), player); });
        for (auto& sender : senders)
            sender.join();
    }
    // Which of the four requests wins is up to timing, so only the number of winners is checked.
    // The losers must carry 137, Parse's code for a duplicate value; a refusal for another reason
    // would not show that the uniqueness rule was at work.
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
    // Changing the iPhone row to iPad would give the player two iPad rows by way of an update, so
    // the rule has to hold for updates as well as for new rows.
    EXPECT_EQ(put("/classes/GHGameInfo2/" + phone.body.value("objectId", ""), {{"DeviceType", "iPad"}}, player).status,
              400);
    EXPECT_EQ(countRows("GHGameInfo2", {{"User", pointerTo(player)}}), 2);
}

TEST(ServerHardening, SetUpKeepsTheNewestOfBackupsStoredTwiceBefore)
{
    // A database from before the one-backup rule, with a player's backup stored twice.
    ASSERT_EQ(psql(R"(DROP INDEX "GHGameInfo2_owner")"), "");
    // Two iPad rows an hour apart and one iPhone row older than both. If set-up kept the newest
    // row of each player instead of each player and device type, twicePhone would be deleted too,
    // so the old phone row is what tells the two apart. The $$ pairs are PostgreSQL's dollar
    // quotes.
    const char* rows =
        R"(INSERT INTO "GHGameInfo2" ("objectId", "createdAt", "updatedAt", "User", "DeviceType", "Coins") VALUES )"
        R"(($$twiceOld$$, now(), now() - interval $$1 hour$$, $$twiceUser$$, $$iPad$$, 1), )"
        R"(($$twiceNew$$, now(), now(), $$twiceUser$$, $$iPad$$, 2), )"
        R"(($$twicePhone$$, now(), now() - interval $$2 hours$$, $$twiceUser$$, $$iPhone$$, 3))";
    ASSERT_EQ(psql(rows), "");
    const Server& s = server();
    // Runs the real set-up script against the database the tests are using. The password and the
    // port are read from the server's folder by the shell when the command runs. The output is
    // compared as a whole, so any warning or error beside the final line fails the test.
    const std::string setup = "cd " + std::string(TERN_SOURCE_DIR) + "/server && TERN_SERVER_URL=" + s.url +
        " TERN_APP_ID=" + s.appId + " TERN_MASTER_KEY=" + s.masterKey +
        " TERN_DATABASE_URI=postgres://postgres:$(cat " + serverFolder() + "/dbpass)@127.0.0.1:$(cat " +
        serverFolder() + "/pgport)/tern node setup.js 2>&1";
    EXPECT_EQ(shell(setup), "setup: classes ready\n");
    EXPECT_EQ(psql(R"(SELECT "objectId" FROM "GHGameInfo2" WHERE "User" = $$twiceUser$$ ORDER BY "objectId")"),
              "twiceNew\ntwicePhone\n");
    // An index that is missing gives an empty result, so this one search covers both that set-up
    // made the index again and that it is unique. Later tests need it back.
    EXPECT_NE(psql(R"(SELECT indexdef FROM pg_indexes WHERE indexname = $$GHGameInfo2_owner$$)").find("UNIQUE"),
              std::string::npos);
}

TEST(ServerHardening, RunRowsHoldOnlyWhatTheGameRecords)
{
    const Player player = anonymousPlayer(), other = anonymousPlayer();
    const int samples = 300, score = timeValueOf(samples);
    const Reply file = uploadFile(player, runFile(samples));
    ASSERT_EQ(file.status, 201) << file.body.dump();
    // Both uploads must succeed although they ask for the same number of samples. As a file
    // belongs to its first uploader, this needs runFile to give different bytes on each call.
    const Reply othersFile = uploadFile(other, runFile(samples));
    ASSERT_EQ(othersFile.status, 201);

    // Each case changes one thing in a copy of this row, so a refusal can be put down to that
    // change. The unchanged row is posted only after the cases: a file makes one run, so posting
    // it first would have every later case refused for the used file.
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
             // Name and address are changed together so that they agree with each other; what is
             // left to refuse is that no such file was uploaded.
             row["File"]["name"] = "0123456789abcdef_truckinfo.bin";
             row["File"]["url"] = server().url + "/files/" + server().appId + "/0123456789abcdef_truckinfo.bin";
         }},
        {"another player's file", [&](json& row) { row["File"] = runRow(other, othersFile.body, 1, 1)["File"]; }},
        {"another player's row", [&](json& row) { row["User"] = pointerTo(other); }},
    };
    for (const auto& c : cases) {
        json row = valid;
        c.change(row);
        // With the 14 cases, the valid row twice and the three later runs, this player posts 19
        // rows. The write-limit test finds the 21st post in a row answered with 429, so two more
        // cases here could turn the last, accepted run into a refusal.
        const Reply reply = post("/classes/GHTruckInfo3", row, player);
        EXPECT_GE(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    EXPECT_EQ(post("/classes/GHTruckInfo3", valid, player).status, 201);
    // A file makes one run only.
    EXPECT_GE(post("/classes/GHTruckInfo3", valid, player).status, 400);
    // The player keeps one run of the level, the fastest: a slower or equal
    // one is refused, a faster one takes its place.
    for (const int later : {samples, samples + 4, samples - 4}) {
        // Each run gets a fresh upload, so a refusal comes from comparing times and not from a
        // used file. With 300 samples stored, 300 is equal and 304 slower, both refused; 296 is
        // faster and replaces the stored run. The faster one must come last, or the row counted
        // below would be a different one.
        const Reply again = uploadFile(player, runFile(later));
        ASSERT_EQ(again.status, 201);
        EXPECT_EQ(post("/classes/GHTruckInfo3", runRow(player, again.body, 12, timeValueOf(later)), player).status,
                  later < samples ? 201 : 400)
            << later;
    }
    const json mine = {{"User", pointerTo(player)}};
    EXPECT_EQ(countRows("GHTruckInfo3", mine), 1);
    // The count of one above would also hold if the old row had stayed and the new one had been
    // dropped; the score shows that the row left is the one of 296 samples.
    EXPECT_EQ(countRows("GHTruckInfo3", {{"User", pointerTo(player)}, {"Score", timeValueOf(samples - 4)}}), 1);
}

// Runs sent at once by one player for one level: one row stays, the fastest,
// whatever order the database takes them in.
TEST(ServerHardening, TheFastestOfRunsSentAtOnceIsTheOneKept)
{
    // The order in which the requests arrive changes from round to round, so several rounds try
    // more than one order. A new player each time starts without a stored run.
    for (int round = 0; round < 3; ++round) {
        const Player player = anonymousPlayer();
        const int counts[] = {400, 380, 360, 340, 320, 300};
        std::vector<json> rows;
        // All files are uploaded before any thread starts, so the race is between the rows alone.
        for (const int samples : counts) {
            const Reply file = uploadFile(player, runFile(samples));
            ASSERT_EQ(file.status, 201) << file.body.dump();
            rows.push_back(runRow(player, file.body, 14, timeValueOf(samples)));
        }
        std::vector<std::thread> senders;
        // Sized before the threads start, since growing it would move the elements they write to.
        std::vector<long> statuses(rows.size());
        // The index is captured by value because the loop goes on changing it; rows and statuses
        // outlive the threads and can be shared by reference.
        for (size_t i = 0; i < rows.size(); ++i)
            senders.emplace_back([&, i] { statuses[i] = post("/classes/GHTruckInfo3", rows[i], player).status; });
        for (auto& sender : senders)
            sender.join();
        const json mine = {{"User", pointerTo(player)}, {"Level", 14}};
        EXPECT_EQ(countRows("GHTruckInfo3", mine), 1) << round;
        EXPECT_EQ(countRows("GHTruckInfo3", {{"User", pointerTo(player)}, {"Score", timeValueOf(300)}}), 1) << round;
        // The last row has the fewest samples, 300, and so must be accepted in any order. The
        // other statuses are left unchecked: a slower run is stored and later replaced if it
        // arrives first, but refused if it arrives after a faster one.
        EXPECT_EQ(statuses.back(), 201) << round;
    }
}

// Poses and rows that no truck could drive: each refused, as the file is
// uploaded or as the run naming a level is stored.
TEST(ServerHardening, ARunIsADriveOfItsLevel)
{
    const Player player = anonymousPlayer();
    const json& level = runLimits()["levels"]["20"];
    // An upload does not name a level, so a step can be refused at that point only if it is too
    // long for each of them. Hence the largest of all the levels' limits.
    float maxStep = 0.0f;
    for (const auto& each : runLimits()["levels"])
        maxStep = std::max(maxStep, each["maxStep"].get<float>());
    const int minSamples = level["minSamples"].get<int>();
    // Returns a changed copy, so the base run can be used for the next case. After a 16-byte
    // header each sample takes 48 bytes: three parts (chassis, then two wheels) of four floats,
    // with x, y and the angle first. Sample 17, part 1, field 0 is at 16 + 48 * 17 + 16 = 848. The
    // word is written lowest byte first, and nothing checks that the offset lies within the file.
    auto withFloat = [](std::vector<uint8_t> bytes, int sample, int part, int field, float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        const size_t at = 16 + 48 * static_cast<size_t>(sample) + 16 * static_cast<size_t>(part) + 4 * field;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
        return bytes;
    };
    // Reads in the machine's own byte order, so it matches withFloat on a little-endian machine.
    auto floatAt = [](const std::vector<uint8_t>& bytes, int sample, int part, int field) {
        float value;
        std::memcpy(&value, bytes.data() + 16 + 48 * sample + 16 * part + 4 * field, 4);
        return value;
    };
    // Every pose moved by d along x (field 0) or y (field 1) from sample `from` on.
    auto shifted = [&](std::vector<uint8_t> bytes, int from, float d, int field = 0) {
        // The inverse of the file layout: (19216 - 16) / 48 = 400 samples. Moving all three parts
        // by the same amount keeps the truck's shape, so only its place changes. With a start at
        // sample 200 the one step from 199 to 200 grows by d; with a start at 0 no step changes.
        const int n = static_cast<int>((bytes.size() - 16) / 48);
        for (int i = from; i < n; ++i)
            for (int part = 0; part < 3; ++part)
                bytes = withFloat(bytes, i, part, field, floatAt(bytes, i, part, field) + d);
        return bytes;
    };
    const std::vector<uint8_t> base = runFile(400);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"two samples a world apart", runFile(2)},
        {"too few samples for any level", runFile(minSamples - 10)},
        {"beyond the run clock", runFile(2000)},
        {"a wheel 9e6 px off", withFloat(base, 17, 1, 0, 9.0e6f)},
        {"a wheel on the chassis",
         withFloat(withFloat(base, 40, 2, 0, floatAt(base, 40, 0, 0)), 40, 2, 1, floatAt(base, 40, 0, 1))},
        {"a wheel stretched away", withFloat(base, 41, 2, 1, floatAt(base, 41, 2, 1) - 60.0f)},
        {"a jump of a thousand pixels", shifted(base, 200, 1000.0f)},
        {"a step past the top speed", shifted(base, 100, maxStep)},
        {"an angle that is no number", withFloat(base, 3, 0, 2, std::nanf(""))},
    };
    for (const auto& f : files) {
        // These are refused at the upload itself, before a row could name a level. The step case
        // adds maxStep to the step the run already makes there, which takes that single step over
        // the limit.
        const Reply reply = uploadFile(player, f.bytes);
        EXPECT_EQ(reply.status, 400) << f.what << ": " << reply.body.dump();
    }

    // Files that pass as drives of somewhere, but not of the level they name.
    auto stored = [&](const std::vector<uint8_t>& bytes) {
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns one.
        const Reply file = uploadFile(player, bytes);
        EXPECT_EQ(file.status, 201) << file.body.dump();
        return file.body;
    };
    const int samples = 400;
    // Each drive is moved as a whole from its first sample, so its steps and the truck's shape
    // stay valid and the upload passes. Only the comparison with the level named in the row can
    // find the wrong start or finish.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"starting half-way", shifted(runFile(samples), 0, 8000.0f)},
        {"ending before the finish", shifted(runFile(samples), 0, -250.0f)},
        {"starting below the road", shifted(runFile(samples), 0, -900.0f, 1)},
    };
    for (const auto& r : rows) {
        const json file = stored(r.bytes);
        const Reply reply = post("/classes/GHTruckInfo3", runRow(player, file, 20, timeValueOf(samples)), player);
        EXPECT_EQ(reply.status, 400) << r.what << ": " << reply.body.dump();
    }
    // The honest drive is taken, from the first to the last sample the run clock allows.
    for (const int n : {minSamples + 2, 1999}) {
        // The two lengths go to different levels, since a player keeps only the fastest run of a
        // level and the run of 1999 samples would be refused as slower. 1999 is the longest taken;
        // 2000 is refused above.
        const json file = stored(runFile(n));
        EXPECT_EQ(
            post("/classes/GHTruckInfo3", runRow(player, file, n == 1999 ? 21 : 22, timeValueOf(n)), player).status,
            201)
            << n;
    }
}

// A run is its first uploader's: another player's run, downloaded and sent
// again (at once or later, by one or by many), is nobody else's record.
TEST(ServerHardening, AnotherPlayersRunCannotBeClaimed)
{
    const Player owner = anonymousPlayer();
    const std::vector<uint8_t> bytes = runFile(500);
    const Reply file = uploadFile(owner, bytes);
    ASSERT_EQ(file.status, 201);
    ASSERT_EQ(post("/classes/GHTruckInfo3", runRow(owner, file.body, 30, timeValueOf(500)), owner).status, 201);
    std::vector<Player> copiers;
    for (int i = 0; i < 4; ++i)
        copiers.push_back(anonymousPlayer());
    std::vector<std::thread> senders;
    std::vector<Reply> replies(copiers.size());
    for (size_t i = 0; i < copiers.size(); ++i)
        senders.emplace_back([&, i] { replies[i] = uploadFile(copiers[i], bytes); });
    for (auto& sender : senders)
        sender.join();
    for (const Reply& reply : replies) {
        EXPECT_EQ(reply.status, 400);
        // 119 is Parse's code for a forbidden operation, which tells a refusal over whose run it
        // is from one over a malformed file.
        EXPECT_EQ(reply.body.value("code", 0), 119) << reply.body.dump();
    }
    // Its owner may send it again (an upload whose answer was lost).
    EXPECT_EQ(uploadFile(owner, bytes).status, 201);

    // Sent by two new players at once: one of them has it.
    const std::vector<uint8_t> fresh = runFile(510);
    const Player first = anonymousPlayer(), second = anonymousPlayer();
    long a = 0, b = 0;
    std::thread one([&] { a = uploadFile(first, fresh).status; });
    std::thread two([&] { b = uploadFile(second, fresh).status; });
    one.join();
    two.join();
    // Each comparison counts as 0 or 1, so the sum is 1 only if exactly one upload was taken. Two
    // accepted would give 2, two refused 0.
    EXPECT_EQ((a == 201) + (b == 201), 1) << a << " " << b;
}

TEST(ServerHardening, RunFilesAreReadAsTheGameReadsThem)
{
    const Player player = anonymousPlayer();
    // Like withFloat above, but it takes a byte offset and raw bits, so it can change the header
    // as well as a sample. The version word is at offset 8.
    auto withWord = [](std::vector<uint8_t> bytes, size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
        return bytes;
    };
    const std::vector<uint8_t> good = runFile(300);
    std::vector<uint8_t> shortened = good;
    // Cuts off exactly one sample, from 14416 to 14368 bytes, and leaves the header as it was for
    // 300. The length still fits whole samples, so only a comparison with the header shows that
    // one is missing.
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
    // Taken after the cases, under the proper name: this shows that the file used for the wrong
    // name and for the changed copies was acceptable by itself.
    EXPECT_EQ(uploadFile(player, good).status, 201);
    EXPECT_EQ(uploadFile(player, runFile(1999)).status, 201);
    // Nobody but a player uploads.
    EXPECT_GE(uploadFile(stranger(), good).status, 400);
    EXPECT_TRUE(healthy());
}

TEST(ServerHardening, BackupsHoldOnlyWhatTheGameBacksUp)
{
    const Player player = anonymousPlayer();
    // The cases each break one thing in a copy of this row. Taking one product away leaves 63 and
    // adding one record makes 71, so the full lists hold 64 and 70.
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
        {"public access",
         [&](json& row) {
             // Adds public reading beside the owner's own access, which stays in place, so the
             // extra entry alone must be enough for a refusal.
             row["ACL"]["*"] = {{"read", true}};
         }},
    };
    for (const auto& c : cases) {
        json row = valid;
        c.change(row);
        const Reply reply = post("/classes/GHGameInfo2", row, player);
        EXPECT_GE(reply.status, 400) << c.what << ": " << reply.body.dump();
    }
    // Also shows that no refused case left a row behind, because a second iPad backup of this
    // player would be turned down as a duplicate.
    const Reply stored = post("/classes/GHGameInfo2", valid, player);
    ASSERT_EQ(stored.status, 201) << stored.body.dump();
    const std::string path = "/classes/GHGameInfo2/" + stored.body.value("objectId", "");
    // Updates are checked the same way, and only plain values are taken.
    EXPECT_GE(put(path, {{"Coins", -5}}, player).status, 400);
    // An increment names an amount and not the resulting value, so a check of plain ranges would
    // not see where the coins end up; the operation itself is refused.
    EXPECT_GE(put(path, {{"Coins", {{"__op", "Increment"}, {"amount", 1000000000}}}}, player).status, 400);
    EXPECT_EQ(put(path, {{"Coins", 99}}, player).status, 200);
}

TEST(ServerHardening, WritesAndSignUpsAreLimitedPerPlayerAndAddress)
{
    const Player player = anonymousPlayer();
    int refusedBeforeLimit = 0;
    // The empty rows are refused for their content but still count as writes. The comparison adds
    // 1 for each 429, so zero means that none of the first 20 met the limit.
    for (int i = 0; i < 20; ++i)
        refusedBeforeLimit += post("/classes/GHTruckInfo3", json::object(), player).status == 429;
    EXPECT_EQ(refusedBeforeLimit, 0);
    EXPECT_EQ(post("/classes/GHTruckInfo3", json::object(), player).status, 429);
    // Another player of the same address still writes.
    Player neighbour = anonymousPlayer();
    // Same address, different session: if writes were counted by address alone, this player would
    // be refused along with the first.
    neighbour.source = player.source;
    EXPECT_EQ(post("/classes/GHGameInfo2", backupRow(neighbour, "iPad"), neighbour).status, 201);

    // Sign-ups: 60 from one address in ten minutes (refused ones count too),
    // whatever address the caller claims to forward: this server has no proxy.
    const json weak = {{"username", "flood"}, {"password", "x"}};
    // The password is too short, so no user is created and the same name can be sent again and
    // again. Each request claims a different forwarded address; if the server believed it, the
    // 61st would start a count of its own and not get 429.
    const Player flooder = stranger();
    for (int i = 0; i < 60; ++i)
        EXPECT_NE(post("/users", weak, flooder, "198.51.100." + std::to_string(i)).status, 429) << i;
    EXPECT_EQ(post("/users", weak, flooder, "198.51.100.200").status, 429);
    // The same request from another real address must not get 429, which shows that the limit is
    // counted per address and not for the whole server.
    EXPECT_NE(post("/users", weak, stranger()).status, 429);
}

// This machine's own address has the same limits as any other.
TEST(ServerHardening, LoopbackItselfIsLimited)
{
    Player player = anonymousPlayer();
    // Changed only after the sign-up, so only the writes come from loopback. Of 21 posts, 20 pass
    // the limit and one is refused; an exemption for local callers would give 0.
    player.source = "127.0.0.1";
    int refused = 0;
    for (int i = 0; i < 21; ++i)
        refused += post("/classes/GHTruckInfo3", json::object(), player).status == 429;
    EXPECT_EQ(refused, 1);
}

TEST(ServerHardening, PasswordsAreGuardedAndOfTheGamesLength)
{
    // The bounds from both sides: 5 characters are refused and 6 taken, 20 taken and 21 refused.
    const struct {
        const char* password;
        bool accepted;
    } cases[] = {{"a", false},
                 {"12345", false},
                 {"123456", true},
                 {"12345678901234567890", true},
                 {"123456789012345678901", false}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter keeps the names apart within the test and the process id keeps them apart
        // between runs, so a sign-up cannot fail because its name is taken.
        const json body = {{"username", "pwlen" + std::to_string(++n) + std::to_string(::getpid())},
                           {"password", c.password}};
        EXPECT_EQ(post("/users", body, stranger()).status == 201, c.accepted) << c.password;
    }
    // The game's own sign-up names its automatic user.
    const Player player = anonymousPlayer();
    // A password can also be set by an update of the user, so the length rule is tried there too.
    EXPECT_GE(
        put("/users/" + player.id, {{"username", "pwshort" + std::to_string(::getpid())}, {"password", "a"}}, player)
            .status,
        400);

    // Guessing: after ten wrong passwords the guesser's address gets every
    // answer refused, the right password's too; the player, elsewhere, logs in.
    const std::string name = "guessed" + std::to_string(::getpid());
    const std::string unknown = "nobodyhere" + std::to_string(::getpid());
    ASSERT_EQ(post("/users", {{"username", name}, {"password", "right-one"}}, stranger()).status, 201);
    const Player guesser = stranger();
    // One list of answers for the existing name and one for the unknown name, filled in turn in
    // each round. Status and whole body are kept, so any difference in wording would show as well.
    std::vector<std::string> answers[2];
    for (int i = 0; i < 12; ++i) {
        int k = 0;
        for (const std::string& who : {name, unknown}) {
            const Reply reply =
                post("/login", {{"username", who}, {"password", "wrong-" + std::to_string(i)}}, guesser);
            answers[k++].push_back(std::to_string(reply.status) + " " + reply.body.dump());
        }
    }
    // The answers never tell an existing name from an unknown one.
    EXPECT_EQ(answers[0], answers[1]);
    // The first answer comes before the limit and the last, after 24 wrong passwords, well past
    // it. Since they are equal, the guesser cannot tell when the refusing began.
    EXPECT_EQ(answers[0].front(), answers[0].back());
    EXPECT_EQ(post("/login", {{"username", name}, {"password", "right-one"}}, guesser).status, 404);
    EXPECT_EQ(post("/login", {{"username", name}, {"password", "right-one"}}, stranger()).status, 200);

    // Guesses from many addresses slow the account down, never lock it.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(post("/login", {{"username", name}, {"password", "x" + std::to_string(i)}}, stranger()).status, 404);
    EXPECT_EQ(post("/login", {{"username", name}, {"password", "right-one"}}, stranger()).status, 200);
}

TEST(ServerHardening, TheDatabaseAsksEveryoneForItsPassword)
{
    // Shows that the database is up and answers this query, so the missing "42" in the next two
    // checks is not due to a stopped database.
    EXPECT_EQ(psql("SELECT 40 + 2"), "42\n");
    EXPECT_NE(psql("SELECT 40 + 2", false), "42\n");
    // Local users of the machine, on the database's socket, too.
    const std::string folder = serverFolder();
    // A folder given as the host makes psql use the Unix socket there. The postgres account is the
    // one that a rule trusting local system users would let in, and -w makes psql fail instead of
    // waiting for a password to be typed.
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
        {R"(SELECT * FROM "GHTruckInfo3" WHERE "Level" = 3 AND "DeviceType" = $$iPad$$ AND "Accepted" = true )"
         R"(ORDER BY "Score" DESC)",
         "GHTruckInfo3_accepted"},
        {R"(SELECT count(*) FROM "GHTruckInfo3" WHERE "Level" = 3 AND "DeviceType" = $$iPad$$ AND "Accepted" = true)",
         "GHTruckInfo3_accepted"},
        {R"(SELECT "Level" FROM "GHTruckInfo3" WHERE "User" = $$u$$ AND "DeviceType" = $$iPad$$ ORDER BY "Level")",
         "GHTruckInfo3_best"},
        {R"(SELECT * FROM "GHGameInfo2" WHERE "User" = $$u$$ AND "DeviceType" = $$iPad$$)", "GHGameInfo2_owner"},
        {R"(SELECT * FROM "_Session" WHERE "sessionToken" = $$r:x$$)", "_Session_token"},
    };
    for (const auto& c : cases) {
        // On tables this small the planner would prefer to read everything, whatever indexes
        // exist. With sequential scans turned off it takes an index if one fits the query. EXPLAIN
        // only shows the plan, and the setting has to be in the same call to apply to it.
        const std::string plan = psql(std::string("SET enable_seqscan = off; EXPLAIN ") + c.query);
        EXPECT_NE(plan.find(c.index), std::string::npos) << c.query << "\n" << plan;
    }
}

TEST(ServerHardening, TheBeatenShareCountsPlayersNotRuns)
{
    // No other test here stores a run on this level, so the rows counted below are this test's
    // own.
    const int level = 63;
    auto store = [&](const Player& player, int samples) {
        const Reply file = uploadFile(player, runFile(samples));
        ASSERT_EQ(file.status, 201);
        json row = runRow(player, file.body, level, timeValueOf(samples));
        row["DeviceType"] = "iPhone";
        ASSERT_EQ(post("/classes/GHTruckInfo3", row, player).status, 201);
    };
    const Player slow = anonymousPlayer(), fast = anonymousPlayer();
    // From slowest to fastest, because a run slower than the stored one is refused and store
    // expects 201 each time. Only the run of 400 samples is left in the end.
    for (int samples : {420, 410, 400})
        store(slow, samples);
    store(fast, 300);
    // Runs the server never checked (stored with the master key, or by an
    // older server) count for nobody.
    for (const int score : {1, 1000}) {
        // Made-up owners, one for each score, so if these rows counted they would count as two
        // more players, one very fast and one very slow.
        const json forged = {
            {"Level", level},
            {"Score", score},
            {"TruckIndex", 1},
            {"WheelIndex", 1},
            {"DeviceType", "iPhone"},
            {"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", "f" + std::to_string(score)}}}};
        Request request;
        request.method = "POST";
        request.path = "/classes/GHTruckInfo3";
        request.body = forged.dump();
        request.master = true;
        ASSERT_EQ(send(request).status, 201);
    }
    // Sent without the master key, as a player's query for ghosts would be. The two rows are the
    // best runs of slow and fast; the two stored with the master key do not appear.
    Request ghosts;
    ghosts.path = "/classes/GHTruckInfo3?where=" + urlEncode(json({{"Level", level}}).dump());
    EXPECT_EQ(send(ghosts).body["results"].size(), 2u);
    const Reply reply =
        post("/functions/beatPercent", {{"level", level}, {"devicetype", "iPhone"}, {"score", 250}}, stranger());
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    // Of the two players, 250 beats slow but not fast, which is 1 / 2. Counting all four accepted
    // runs would give 3 / 4. The default of -1 stands apart from any real share.
    EXPECT_DOUBLE_EQ(reply.body.value("result", -1.0), 0.5);
}

} // namespace
