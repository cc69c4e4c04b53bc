/*
 * Drives one real backend for the whole test program through scripts/backend.sh, pg_ctl and
 * process signals. The first call of server() starts it and reads its address and keys from the
 * env file in a temporary folder; the functions that pause, freeze or stop parts of it take that
 * folder from server(), so they start the backend too if it is not yet up. Loop is a locked queue:
 * poster() hands out a function that adds work, and runUntil() runs that work on the test's
 * thread. call() goes round the Loop with its own blocking curl request, so tests can check rows
 * while completions wait.
 */
#include "BackendServer.h"

#include "ServerRequests.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace backendtest {
namespace {

std::string repo() { return TERN_SOURCE_DIR; }

// Null until a start has fully succeeded, so after a failed start the next server() call tries
// again with a new folder.
Server* gServer = nullptr;

class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        // A run whose tests never asked for the server has nothing to stop.
        if (!gServer) return;
        std::system(("\"" + repo() + "/scripts/backend.sh\" stop \"" + gServer->folder + "\"").c_str());
        std::system(("rm -rf \"" + gServer->folder + "\"").c_str());
        delete gServer;
        gServer = nullptr;
    }
};
// Registered during static initialization, so before the tests run. GoogleTest owns the object and
// deletes it.
const auto* gEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

size_t collect(char* data, size_t size, size_t count, void* user)
{
    // curl may deliver one answer in several pieces, without a terminating zero, so each piece is
    // appended by its length.
    static_cast<std::string*>(user)->append(data, size * count);
    // Any other count would make curl abort the transfer as a write error.
    return size * count;
}

} // namespace

const Server& server()
{
    if (gServer) return *gServer;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/tern-backend-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
    const std::string command = "\"" + repo() + "/scripts/backend.sh\" start \"" + folder + "\" > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the backend did not start");
    auto* started = new Server;
    started->folder = folder;
    std::ifstream env(std::string(folder) + "/env");
    for (std::string line; std::getline(env, line);) {
        // Splits at the first '=' only, so a value that holds one stays whole: "TERN_APP_ID=a=b"
        // gives "a=b".
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "TERN_SERVER_URL") started->url = value;
        if (key == "TERN_APP_ID") started->appId = value;
        if (key == "TERN_CLIENT_KEY") started->clientKey = value;
        if (key == "TERN_MASTER_KEY") started->masterKey = value;
    }
    gServer = started;
    return *gServer;
}

void pauseServer() { std::system(("\"" + repo() + "/scripts/backend.sh\" pause \"" + server().folder + "\"").c_str()); }

void resumeServer()
{
    std::system(("\"" + repo() + "/scripts/backend.sh\" resume \"" + server().folder + "\"").c_str());
}

namespace {

std::string postgresCommand(const std::string& arguments)
{
    const std::string pgctl = "/usr/lib/postgresql/15/bin/pg_ctl";
    // pg_ctl refuses to run as root, so root hands the command to the postgres user.
    const std::string prefix = getuid() == 0 ? "runuser -u postgres -- " : "";
    return prefix + pgctl + " -D \"" + server().folder + "/pg/data\" " + arguments;
}

void signalServer(const char* signal)
{
    const std::string pid = serverPid();
    if (!pid.empty()) std::system(("kill -" + std::string(signal) + " " + pid).c_str());
}

} // namespace

// Fast mode drops open connections instead of waiting for them, and -w returns only after the
// shutdown.
void stopDatabase() { std::system(postgresCommand("-m fast -w stop > /dev/null").c_str()); }

void startDatabase()
{
    // The options it last ran with, without the program's own path.
    std::ifstream opts(server().folder + "/pg/data/postmaster.opts");
    std::string line;
    std::getline(opts, line);
    // Cuts at the first space, so the program's path goes and the quoted options stay.
    const std::string options = line.substr(line.find(' ') + 1);
    std::string quoted;
    // The options sit inside a double-quoted shell argument, so their own quotes are escaped: "-p"
    // becomes \"-p\".
    for (char c : options)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    std::system(
        postgresCommand("-w -l \"" + server().folder + "/pg/log\" -o \"" + quoted + "\" start > /dev/null").c_str());
}

std::string serverPid()
{
    // The supervisor's only child is the server.
    std::string pid = shell("pgrep -P \"$(cat \"" + server().folder + "/server-1.pid\")\" | head -1");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    return pid;
}

void freezeServer() { signalServer("STOP"); }
void thawServer() { signalServer("CONT"); }

bool Loop::waitForWork()
{
    std::unique_lock<std::mutex> guard(_lock);
    // Returns at once if work is already queued; the predicate also keeps a spurious wake-up from
    // ending the wait.
    return _queued.wait_for(guard, std::chrono::minutes(2), [this] { return !_queue.empty(); });
}

size_t Loop::pending()
{
    std::lock_guard<std::mutex> guard(_lock);
    return _queue.size();
}

ParseRest::Poster Loop::poster()
{
    // The function keeps a pointer to this Loop, so the Loop must outlive each client that holds
    // it.
    return [this](std::function<void()> work) {
        std::lock_guard<std::mutex> guard(_lock);
        _queue.push_back(std::move(work));
        _queued.notify_all();
    };
}

bool Loop::runUntil(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> guard(_lock);
            // The queue is emptied under the lock but run without it, because an item may post
            // more work and would deadlock on this mutex. Such work runs in the next round.
            work.swap(_queue);
        }
        for (auto& item : work) {
            item();
            ++_delivered;
        }
        // Checked after a round of deliveries, so queued work runs even if done() was true on
        // entry or the time is zero.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body, bool master,
                    const std::string& sessionToken, long* status)
{
    const Server& s = server();
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    const std::string app = "X-Parse-Application-Id: " + s.appId;
    const std::string key = master ? "X-Parse-Master-Key: " + s.masterKey : "X-Parse-Client-Key: " + s.clientKey;
    const std::string token = "X-Parse-Session-Token: " + sessionToken;
    headers = curl_slist_append(headers, app.c_str());
    headers = curl_slist_append(headers, key.c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    if (!sessionToken.empty()) headers = curl_slist_append(headers, token.c_str());
    // A full address, such as one the server gave for a file, is used as it stands.
    const std::string url = path.rfind("http", 0) == 0 ? path : s.url + path;
    // Must live until the request is done: CURLOPT_POSTFIELDS keeps the pointer and does not copy
    // the text.
    const std::string text = body.is_null() ? std::string() : body.dump();
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(curl);
    // Stays 0 when no answer came, which tells a lost connection from an HTTP error.
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (status) *status = code;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // With exceptions off, text that is not JSON, an empty answer included, gives a discarded
    // value instead of a throw.
    return nlohmann::json::parse(answer, nullptr, false);
}

} // namespace backendtest
