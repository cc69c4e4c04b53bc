// The REST client's transport against a server of our own that takes
// connections and never answers, and file addresses on another host.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "BackendServer.h"
#include "ServerRequests.h"
#include "app/backend/ParseRest.h"

namespace {

// Listens on a loopback port, accepts every connection and never answers.
class SilentServer {
public:
    SilentServer()
    {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        ::listen(_socket, 64);
        _thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(_socket, nullptr, nullptr);
                if (client < 0 || _stopping) break;
                _clients.push_back(client);
                ++accepted;
            }
        });
    }
    ~SilentServer()
    {
        _stopping = true;
        ::shutdown(_socket, SHUT_RDWR);
        _thread.join();
        ::close(_socket);
        for (int client : _clients)
            ::close(client);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/parse"; }
    // How many accepted connections the client has closed by now: past the
    // request it sent (read and dropped), the end of its stream has arrived.
    // Read once accepted stops growing.
    int closedByClient() const
    {
        int closed = 0;
        for (int client : _clients) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {}
            if (got == 0) ++closed;
        }
        return closed;
    }

    std::atomic<int> accepted{0};

private:
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::vector<int> _clients;
    std::thread _thread;
};

TEST(ParseRestTest, ASilentServerHoldsUpNothingAndQuittingDoesNotWaitForIt)
{
    SilentServer silent;
    backendtest::Loop loop;
    int answered = 0;
    auto rest = std::make_unique<ParseRest>(ParseRest::Config{silent.url(), "app", "key", 3600, ""}, loop.poster());
    for (int i = 0; i < 7; ++i)
        rest->request("GET", "/classes/GHTruckInfo3?limit=1", nullptr, [&](const ParseReply&) { ++answered; });
    // All seven are sent side by side, none waits behind another.
    ASSERT_TRUE(loop.runUntil([&] { return silent.accepted == 7; }, 60)) << silent.accepted;

    // Quitting drops them without waiting for their hour-long timeout: when it
    // returns, every connection is closed (waiting would hang the test instead).
    EXPECT_EQ(silent.closedByClient(), 0);
    rest.reset();
    EXPECT_EQ(silent.closedByClient(), 7);
    loop.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(answered, 0);
}

// The server's files may live on a host of their own (a shared store behind
// several servers): accepted from that host when it is configured, refused
// from any other.
TEST(ParseRestTest, FilesComeFromTheServerOrTheConfiguredFileHost)
{
    const auto& server = backendtest::server();
    backendtest::Loop loop;
    std::string stored;
    {
        const auto user =
            backendtest::call("POST", "/users", {{"authData", {{"anonymous", {{"id", "file-host-probe"}}}}}}, false);
        ParseRest rest({server.url, server.appId, server.clientKey, 10, ""}, loop.poster());
        rest.setSessionToken(user.value("sessionToken", ""));
        bool done = false;
        rest.uploadFile("truckinfo.bin", backendtest::runFileFor(300, 99), [&](const ParseReply& r) {
            stored = r.body.is_object() ? r.body.value("url", "") : "";
            done = true;
        });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        ASSERT_FALSE(stored.empty());
    }
    // The same server under another name: its file addresses are on another host.
    std::string other = server.url;
    other.replace(other.find("127.0.0.1"), 9, "localhost");
    const std::string fileHost = server.url.substr(0, server.url.find("/parse"));

    const struct {
        std::string fileHost;
        bool accepted;
    } cases[] = {{"", false}, {fileHost, true}, {"http://127.0.0.2:1", false}};
    for (const auto& each : cases) {
        ParseRest rest({other, server.appId, server.clientKey, 10, each.fileHost}, loop.poster());
        ParseReply reply;
        bool done = false;
        rest.download(stored, [&](const ParseReply& r) { reply = r, done = true; });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        EXPECT_EQ(reply.ok(), each.accepted) << each.fileHost << ": " << reply.error;
    }
}

} // namespace

namespace {

// Plain http is for this machine only: a host that merely begins like a
// loopback address is somebody else's.
TEST(ParseRestTest, PlainHttpOnlyToLoopbackAddresses)
{
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://game.example/parse", true},
        {"http://127.0.0.1:1337/parse", true},
        {"http://127.45.6.254/parse", true},
        {"http://LOCALHOST:8080/parse", true},
        {"http://[::1]:1337/parse", true},
        {"http://127.attacker.example/parse", false},
        {"http://127.0.0.1.attacker.example/parse", false},
        {"http://127.0.0.1@attacker.example/parse", false},
        {"http://127.0.0.256/parse", false},
        {"http://127.0.1/parse", false},
        {"http://1270.0.0.1/parse", false},
        {"http://128.0.0.1/parse", false},
        {"http://game.example/parse", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ParseRest::acceptableServer(c.url, &why), c.accepted) << c.url;
        EXPECT_EQ(why.empty(), c.accepted) << c.url;
    }
}

} // namespace
