// Two Parse Server instances on one database behind HAProxy, as an operator
// runs several: files uploaded through one are served by the other under the
// public address, and an instance told to stop answers what it has begun
// while the balancer sends everything else to the other one; a player's
// requests all reach one instance.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ServerRequests.h"

namespace {

using namespace backendtest;

class SeveralInstances : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char path[] = "/tmp/tern-instances-XXXXXX";
        cluster = new Server;
        cluster->folder = mkdtemp(path);
        // A stopping instance waits long for its requests in flight: the test of
        // a stop sends the second half of an upload only after a few sign-ups,
        // which a loaded machine may make slowly.
        const std::string command = "TERN_STOP_SECONDS=600 " + std::string(TERN_SOURCE_DIR) +
            "/scripts/backend.sh start " + cluster->folder + " 2 > /dev/null";
        started = std::system(command.c_str()) == 0;
        std::ifstream env(cluster->folder + "/env");
        for (std::string line; std::getline(env, line);) {
            const auto eq = line.find('=');
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "TERN_SERVER_URL") cluster->url = value;
            if (key == "TERN_APP_ID") cluster->appId = value;
            if (key == "TERN_CLIENT_KEY") cluster->clientKey = value;
            if (key == "TERN_MASTER_KEY") cluster->masterKey = value;
        }
        std::ifstream(cluster->folder + "/ports") >> ports[0] >> ports[1];
    }
    static void TearDownTestSuite()
    {
        std::system((std::string(TERN_SOURCE_DIR) + "/scripts/backend.sh stop " + cluster->folder).c_str());
        std::system(("rm -rf " + cluster->folder).c_str());
        delete cluster;
        cluster = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << "the instances did not start"; }

    // The same backend reached through one instance, not the balancer.
    static Server instance(int i)
    {
        Server direct = *cluster;
        direct.url = "http://127.0.0.1:" + std::to_string(ports[i]) + "/parse";
        return direct;
    }

    static Server* cluster;
    static bool started;
    static int ports[2];
};
Server* SeveralInstances::cluster = nullptr;
bool SeveralInstances::started = false;
int SeveralInstances::ports[2] = {0, 0};

std::string body(const Reply& reply) { return reply.body.dump(); }

TEST_F(SeveralInstances, AFileUploadedThroughOneIsServedByEveryOneUnderThePublicAddress)
{
    const Server first = instance(0), second = instance(1);
    const Player player = anonymousPlayer(&first);
    ASSERT_FALSE(player.token.empty());
    const std::vector<uint8_t> bytes = runFile(300);
    const Reply file = uploadFile(player, bytes, "truckinfo.bin", &first);
    ASSERT_EQ(file.status, 201) << body(file);
    const std::string url = file.body.value("url", "");
    EXPECT_EQ(url.rfind(cluster->url + "/files/", 0), 0u) << url;

    const std::string expected(bytes.begin(), bytes.end());
    const std::string tail = url.substr(cluster->url.size());
    for (const std::string& base : {second.url, first.url, cluster->url, cluster->url}) {
        const std::string fetched = shell("curl -sf '" + base + tail + "'");
        EXPECT_EQ(fetched.size(), expected.size()) << base;
        EXPECT_TRUE(fetched == expected) << base;
    }
    // The run row stored through the other instance finds the upload.
    Request row;
    row.method = "POST";
    row.path = "/classes/GHTruckInfo3";
    row.body = runRow(player, file.body, 2, timeValueOf(300)).dump();
    row.sessionToken = player.token;
    row.target = &second;
    EXPECT_EQ(send(row).status, 201);
}

// Behind the balancer a client is known by its own address: whatever it puts
// in X-Forwarded-For, its sign-ups count for it (each instance counts 60 in
// ten minutes), and another address is not held up by them.
TEST_F(SeveralInstances, TheBalancerHandsOnTheClientsOwnAddress)
{
    const std::string source = freshSource();
    int taken = 0;
    for (int i = 0; i < 130; ++i) {
        Request request;
        request.method = "POST";
        request.path = "/users";
        request.body = R"({"username": "flood", "password": "x"})";
        request.forwardedFor = "198.51.100." + std::to_string(i);
        request.source = source;
        request.target = cluster;
        taken += send(request).status != 429;
    }
    EXPECT_LE(taken, 120);
    EXPECT_FALSE(anonymousPlayer(cluster).token.empty());
}

// A player's requests all reach one instance behind the balancer, whose limits
// then count every one of them (20 run rows a minute), not a share on each.
TEST_F(SeveralInstances, APlayersRequestsReachOneInstanceWhoseLimitsCountThemAll)
{
    const Player player = anonymousPlayer(cluster);
    ASSERT_FALSE(player.token.empty());
    int refused = 0;
    for (int i = 0; i < 21; ++i) {
        Request request;
        request.method = "POST";
        request.path = "/classes/GHTruckInfo3";
        request.body = "{}";
        request.sessionToken = player.token;
        request.source = player.source;
        request.target = cluster;
        refused += send(request).status == 429;
    }
    EXPECT_EQ(refused, 1);
}

namespace {

int connectTo(int port, const std::string& from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the other side has closed the connection (or answered and closed).
bool closedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char buffer[512];
    return ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0 || (p.revents & (POLLHUP | POLLERR));
}

} // namespace

// One address holding hundreds of connections open with a header line now
// and then, while 128 players upload runs at once from addresses of their
// own: every player is answered (slower, perhaps), none with "no server
// available", and the balancer drops the slow connections on its own.
TEST_F(SeveralInstances, SlowClientsAndManyUploadersDoNotStarveThePlayers)
{
    const int port = std::stoi(cluster->url.substr(cluster->url.rfind(':') + 1));
    const std::string slowSource = freshSource();
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(port, slowSource);
        if (fd >= 0) {
            const std::string start = "GET /parse/classes/GHTruckInfo3 HTTP/1.1\r\nHost: x\r\n";
            ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int round = 0; round < 40 && trickling; ++round) {
            for (const int fd : slow)
                ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    constexpr int kUploaders = 128;
    std::vector<long> statuses(kUploaders * 3, 0);
    std::vector<std::thread> players;
    for (int i = 0; i < kUploaders; ++i) {
        players.emplace_back([&, i] {
            const Player player = anonymousPlayer(cluster);
            statuses[3 * i] = player.token.empty() ? 0 : 201;
            const Reply file = uploadFile(player, runFile(300 + i), "truckinfo.bin", cluster);
            statuses[3 * i + 1] = file.status;
            Request row;
            row.method = "POST";
            row.path = "/classes/GHTruckInfo3";
            row.body = runRow(player, file.body, 3, timeValueOf(300 + i)).dump();
            row.sessionToken = player.token;
            row.source = player.source;
            row.target = cluster;
            statuses[3 * i + 2] = send(row).status;
        });
    }
    for (auto& player : players)
        player.join();
    int answered = 0, unavailable = 0;
    for (const long status : statuses) {
        answered += status == 201;
        unavailable += status == 503;
    }
    EXPECT_EQ(unavailable, 0);
    EXPECT_EQ(answered, kUploaders * 3);

    // The slow connections do not stay: the balancer closes each of them.
    bool allClosed = false;
    for (int i = 0; i < 300 && !allClosed; ++i) {
        allClosed = std::all_of(slow.begin(), slow.end(), closedByPeer);
        if (!allClosed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    trickling = false;
    trickle.join();
    EXPECT_TRUE(allClosed);
    for (const int fd : slow)
        ::close(fd);
}

TEST_F(SeveralInstances, AStoppingInstanceFinishesWhatItBeganAndTheOtherTakesTheRest)
{
    const Server second = instance(1);
    const Player player = anonymousPlayer(cluster);
    ASSERT_FALSE(player.token.empty());
    const std::vector<uint8_t> bytes = runFile(500);

    // An upload to the second instance, cut in two around the stop.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(ports[1]));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    std::ostringstream head;
    head << "POST /parse/files/truckinfo.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         << "X-Parse-Application-Id: " << cluster->appId << "\r\nX-Parse-Client-Key: " << cluster->clientKey
         << "\r\nX-Parse-Session-Token: " << player.token << "\r\nContent-Type: application/octet-stream\r\n"
         << "Content-Length: " << bytes.size() << "\r\n\r\n";
    const std::string start = head.str();
    const size_t half = bytes.size() / 2;
    ASSERT_EQ(::write(socket, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ASSERT_EQ(::write(socket, bytes.data(), half), static_cast<ssize_t>(half));

    const int supervisor = std::stoi(shell("cat " + cluster->folder + "/server-2.pid"));
    ASSERT_EQ(::kill(supervisor, SIGTERM), 0);
    // The stop has begun once the instance takes no new connection.
    bool refusing = false;
    for (int i = 0; i < 1200 && !refusing; ++i) {
        const int probe = connectTo(ports[1], "127.0.0.1");
        refusing = probe < 0;
        if (probe >= 0) ::close(probe);
        if (!refusing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(refusing) << "the instance still takes connections";
    // Meanwhile the balancer sends new players to the first instance.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(anonymousPlayer(cluster).token.empty()) << i;

    ASSERT_EQ(::write(socket, bytes.data() + half, bytes.size() - half), static_cast<ssize_t>(bytes.size() - half));
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(socket, buffer, sizeof(buffer))) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(socket);
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;

    bool stopped = false;
    for (int i = 0; i < 1200 && !stopped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stopped = ::kill(supervisor, 0) != 0;
    }
    EXPECT_TRUE(stopped) << "the instance did not stop";
    Request health;
    health.path = "http://127.0.0.1:" + std::to_string(ports[1]) + "/health";
    health.target = cluster;
    EXPECT_NE(send(health).status, 200);
    EXPECT_FALSE(anonymousPlayer(cluster).token.empty());
}

// Instances on several machines keep uploads in an S3-compatible store: two
// more instances on the test backend's database share one bucket of a real
// S3-compatible server on loopback (s3rver, signed requests with its test
// keys); the second hands out addresses on the store's file host.
class ObjectStore : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int pid : pids)
            ::kill(pid, SIGTERM);
        std::system(("rm -rf " + folder).c_str());
    }
    static int freePort()
    {
        return std::stoi(shell("python3 -c 'import socket; s=socket.socket(); s.bind((\"127.0.0.1\", 0)); "
                               "print(s.getsockname()[1])'"));
    }
    int background(const std::string& command)
    {
        const int pid = std::stoi(shell("cd " + folder + " && " + command + " > /dev/null 2>&1 & echo $!"));
        pids.push_back(pid);
        return pid;
    }
    // Waits for an answer; an instance loading the S3 client takes several
    // seconds alone, and many more while the other test programs load the machine.
    static bool answers(const std::string& url)
    {
        for (int i = 0; i < 600; ++i) {
            if (shell("curl -sf -o /dev/null -w '%{http_code}' " + url) == "200") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string folder;
    std::vector<int> pids;
};

TEST_F(ObjectStore, AFileUploadedThroughOneInstanceIsServedByAnotherAndByTheFileHost)
{
    const Server& main = server();
    char path[] = "/tmp/tern-store-XXXXXX";
    folder = mkdtemp(path);
    const int storePort = freePort();
    const std::string store = "http://127.0.0.1:" + std::to_string(storePort);
    background("node " + std::string(TERN_SOURCE_DIR) + "/tests/backend/s3_store.js " + std::to_string(storePort) +
               " " + folder + " runs");
    ASSERT_TRUE(answers(store + "/runs")) << "the object store did not start";
    const std::string env = "TERN_DATABASE_URI=postgres://postgres:$(cat " + main.folder + "/dbpass)@127.0.0.1:$(cat " +
        main.folder + "/pgport)/tern TERN_APP_ID=" + main.appId + " TERN_CLIENT_KEY=" + main.clientKey +
        " TERN_MASTER_KEY=" + main.masterKey + " TERN_S3_BUCKET=runs" + " TERN_S3_ENDPOINT=" + store +
        " AWS_ACCESS_KEY_ID=S3RVER AWS_SECRET_ACCESS_KEY=S3RVER";
    const std::string server = " node " + std::string(TERN_SOURCE_DIR) + "/server/index.js";
    Server instances[2] = {main, main};
    for (int i = 0; i < 2; ++i) {
        const int port = freePort();
        instances[i].url = "http://127.0.0.1:" + std::to_string(port) + "/parse";
        background(env + " TERN_PORT=" + std::to_string(port) + (i == 1 ? " TERN_FILES_URL=" + store + "/runs" : "") +
                   server);
    }
    for (const Server& instance : instances)
        ASSERT_TRUE(answers(instance.url.substr(0, instance.url.size() - 6) + "/health"));

    const Player player = anonymousPlayer(&instances[0]);
    const std::vector<uint8_t> bytes = runFile(300);
    const std::string expected(bytes.begin(), bytes.end());
    const Reply file = uploadFile(player, bytes, "truckinfo.bin", &instances[0]);
    ASSERT_EQ(file.status, 201) << body(file);
    const std::string url = file.body.value("url", ""), name = file.body.value("name", "");
    ASSERT_EQ(url.rfind(instances[0].url + "/files/", 0), 0u) << url;
    EXPECT_TRUE(shell("curl -sf '" + instances[1].url + url.substr(instances[0].url.size()) + "'") == expected);
    EXPECT_TRUE(shell("curl -sf '" + store + "/runs/" + name + "'") == expected);

    const Reply hosted = uploadFile(player, bytes, "truckinfo.bin", &instances[1]);
    ASSERT_EQ(hosted.status, 201) << body(hosted);
    const std::string hostedUrl = hosted.body.value("url", "");
    EXPECT_EQ(hostedUrl.rfind(store + "/runs/", 0), 0u) << hostedUrl;
    EXPECT_TRUE(shell("curl -sf '" + hostedUrl + "'") == expected);

    // The game fetches it from the store only when its settings name that file host.
    Loop loop;
    const struct {
        std::string fileHost;
        bool accepted;
    } cases[] = {{store, true}, {"", false}};
    for (const auto& each : cases) {
        ParseRest rest({instances[1].url, main.appId, main.clientKey, 10, each.fileHost}, loop.poster());
        ParseReply reply;
        bool done = false;
        rest.download(hostedUrl, [&](const ParseReply& r) { reply = r, done = true; });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        EXPECT_EQ(reply.ok(), each.accepted) << "file host \"" << each.fileHost << "\": " << reply.error;
        EXPECT_EQ(reply.ok() ? reply.bytes : expected, expected);
    }
}

} // namespace
