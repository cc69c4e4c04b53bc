// Upload load benchmark: many players upload runs at once (the run file, then
// its row, as the game does) to a private backend of 1, 2 and 4 Parse Server
// instances (more than one behind HAProxy) on one PostgreSQL
// (scripts/backend.sh, loopback only), one after the other in the same run.
// Each player calls from an address of its own on the loopback (the server
// limits each address) and uploads a run of another level each time (it
// keeps one run a player and level). Prints, for each instance count,
// uploads per second, latency percentiles and the CPU time of every process
// (each Parse Server, HAProxy, PostgreSQL) per upload, which shows where the
// scaling stops.
//
//   build/release/bench/tern_upload_load_bench [CLIENTS] [UPLOADS_PER_CLIENT] [INSTANCES...]
//   defaults: 64 clients, 10 uploads each, instances 1, 2 and 4; each run stops after 120 s.
//
// TERN_BENCH_TREES=DIR:DIR... runs the backend of each of these source trees
// (their scripts/ and server/) in turn for every instance count, so that two
// versions of the server compare in the same minutes of a shared machine;
// TERN_BENCH_ROUNDS=N repeats the whole set N times. Defaults: this tree, once.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "DriveFile.h"
#include "gameplay/TruckInfo.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Backend {
    std::string url, appId, clientKey;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One player's connection: keeps its socket between requests like the game's client.
class Client {
public:
    Client(const Backend& backend, const std::string& source) : _backend(backend), _curl(curl_easy_init())
    {
        _source = "host!" + source;
        curl_easy_setopt(_curl, CURLOPT_INTERFACE, _source.c_str());
    }
    ~Client() { curl_easy_cleanup(_curl); }

    json request(const char* method, const std::string& path, const std::string& body, const char* type, long* status)
    {
        curl_slist* headers = nullptr;
        const std::string lines[] = {"X-Parse-Application-Id: " + _backend.appId,
                                     "X-Parse-Client-Key: " + _backend.clientKey, std::string("Content-Type: ") + type,
                                     "X-Parse-Session-Token: " + token, "Expect:"};
        for (const auto& line : lines)
            if (line.find("Token: ") == std::string::npos || !token.empty())
                headers = curl_slist_append(headers, line.c_str());
        std::string answer;
        const std::string url = _backend.url + path;
        curl_easy_setopt(_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(_curl, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(_curl, CURLOPT_TIMEOUT, 30L);
        *status = curl_easy_perform(_curl) == CURLE_OK ? 0 : -1;
        if (*status == 0) curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, status);
        curl_slist_free_all(headers);
        return json::parse(answer, nullptr, false);
    }

    std::string id, token;

private:
    Backend _backend;
    CURL* _curl;
    std::string _source;
};

struct Result {
    std::vector<double> ms;
    int failures = 0;
    double seconds = 0;
};

Result run(const Backend& backend, int clients, int uploadsEach, int round)
{
    std::vector<std::unique_ptr<Client>> players;
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < clients; ++i) {
        const std::string source = "127.20." + std::to_string(round % 250) + "." + std::to_string(1 + i % 250);
        auto player = std::make_unique<Client>(backend, source);
        char uuid[40];
        std::snprintf(uuid, sizeof(uuid), "%08x-0000-4000-8000-%012x", static_cast<unsigned>(random()), i);
        long status = 0;
        const json user = player->request("POST", "/users", json{{"authData", {{"anonymous", {{"id", uuid}}}}}}.dump(),
                                          "application/json", &status);
        player->id = user.value("objectId", "");
        player->token = user.value("sessionToken", "");
        players.push_back(std::move(player));
    }
    // Every upload its own file, of a few lengths like real runs; made beforehand.
    auto samplesOf = [](int c, int i) { return 400 + 200 * ((c + i) % 4); };
    std::vector<std::vector<std::string>> files(clients);
    for (int c = 0; c < clients; ++c)
        for (int i = 0; i < uploadsEach; ++i) {
            const std::vector<uint8_t> bytes = benchdrive::driveFile(samplesOf(c, i), round * 100000 + c * 100 + i);
            files[c].emplace_back(bytes.begin(), bytes.end());
        }

    Result result;
    std::vector<std::vector<double>> times(clients);
    std::atomic<int> failures{0};
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Client& player = *players[c];
            for (int i = 0; i < uploadsEach && Clock::now() < deadline; ++i) {
                const int samples = samplesOf(c, i);
                const auto t0 = Clock::now();
                long status = 0;
                const json file =
                    player.request("POST", "/files/truckinfo.bin", files[c][i], "application/octet-stream", &status);
                if (status != 201) {
                    ++failures;
                    continue;
                }
                const json row = {
                    {"Level", 1 + i % 70},
                    {"Score", TruckInfo::timeValueOf(samples)},
                    {"TruckIndex", c % 14},
                    {"WheelIndex", i % 14},
                    {"DeviceType", "iPad"},
                    {"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.id}}},
                    {"File", {{"__type", "File"}, {"name", file.value("name", "")}, {"url", file.value("url", "")}}},
                    {"ACL", {{player.id, {{"read", true}, {"write", true}}}, {"*", {{"read", true}}}}}};
                player.request("POST", "/classes/GHTruckInfo3", row.dump(), "application/json", &status);
                if (status != 201) {
                    ++failures;
                    continue;
                }
                times[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& own : times)
        result.ms.insert(result.ms.end(), own.begin(), own.end());
    result.failures = failures;
    return result;
}

// CPU seconds (user + system) a process has used so far, with its children
// that ended when asked; 0 when it is gone.
double cpuSeconds(int pid, bool endedChildren = false)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 17 && fields >> field; ++i)
        if (i == 14 || i == 15 || (endedChildren && (i == 16 || i == 17))) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<int> pidsOf(const std::string& command)
{
    std::vector<int> pids;
    FILE* pipe = popen(command.c_str(), "r");
    for (int pid; pipe && std::fscanf(pipe, "%d", &pid) == 1;)
        pids.push_back(pid);
    if (pipe) pclose(pipe);
    return pids;
}

// The processes of one backend, by role: each Parse Server, HAProxy, PostgreSQL (all its processes).
struct Processes {
    std::vector<std::pair<std::string, std::vector<int>>> roles;

    explicit Processes(const std::string& folder, int instances)
    {
        for (int i = 1; i <= instances; ++i)
            roles.push_back({"server " + std::to_string(i),
                             pidsOf("pgrep -P \"$(cat " + folder + "/server-" + std::to_string(i) + ".pid)\"")});
        if (instances > 1) roles.push_back({"haproxy", pidsOf("cat " + folder + "/haproxy.pid")});
        std::vector<int> postgres = pidsOf("head -1 " + folder + "/pg/data/postmaster.pid");
        if (!postgres.empty()) {
            for (const int child : pidsOf("pgrep -P " + std::to_string(postgres[0])))
                postgres.push_back(child);
        }
        roles.push_back({"postgres", postgres});
    }
    std::vector<double> cpu() const
    {
        std::vector<double> seconds;
        for (const auto& role : roles) {
            double sum = 0;
            // PostgreSQL's first process is the parent of the others: it also
            // counts the ones that ended (a connection's process may end).
            for (size_t i = 0; i < role.second.size(); ++i)
                sum += cpuSeconds(role.second[i], role.first == "postgres" && i == 0);
            seconds.push_back(sum);
        }
        return seconds;
    }
};

void report(const std::string& label, int instances, int clients, Result result, const Processes& processes,
            const std::vector<double>& before, const std::vector<double>& after)
{
    auto& ms = result.ms;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    std::printf(
        "%s%d instance(s), %3d clients: %5zu uploads in %6.2f s: %7.1f/s  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms"
        "  failed %d\n",
        label.c_str(), instances, clients, ms.size(), result.seconds, ms.size() / result.seconds, at(0.5), at(0.99),
        ms.empty() ? 0.0 : ms.back(), result.failures);
    const double uploads = std::max<double>(1.0, static_cast<double>(ms.size()));
    double servers = 0;
    std::printf("    CPU:");
    for (size_t i = 0; i < processes.roles.size(); ++i) {
        const double used = after[i] - before[i];
        if (processes.roles[i].first.rfind("server", 0) == 0) servers += used;
        std::printf("  %s %.2f s (%.0f%%)", processes.roles[i].first.c_str(), used, 100.0 * used / result.seconds);
    }
    std::printf("\n    Parse Server CPU per upload: %.2f ms\n", 1000.0 * servers / uploads);
    std::fflush(stdout);
}

std::vector<std::string> sourceTrees()
{
    std::vector<std::string> trees;
    const char* list = std::getenv("TERN_BENCH_TREES");
    std::istringstream parts(list ? list : "");
    for (std::string tree; std::getline(parts, tree, ':');)
        if (!tree.empty()) trees.push_back(tree);
    if (trees.empty()) trees.push_back(TERN_SOURCE_DIR);
    return trees;
}

// Starts the backend of one source tree with that many instances, loads it
// and reports; false when it did not start.
bool measure(const std::string& tree, const std::string& label, int instances, int clients, int uploadsEach, int& round)
{
    const std::string script = tree + "/scripts/backend.sh";
    char folder[] = "/tmp/tern-upload-bench-XXXXXX";
    mkdtemp(folder);
    if (std::system(("\"" + script + "\" start " + folder + " " + std::to_string(instances) + " >/dev/null").c_str()) !=
        0) {
        std::printf("the backend of %s did not start\n", tree.c_str());
        return false;
    }
    Backend backend;
    std::ifstream env(std::string(folder) + "/env");
    for (std::string line; std::getline(env, line);) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "TERN_SERVER_URL") backend.url = value;
        if (key == "TERN_APP_ID") backend.appId = value;
        if (key == "TERN_CLIENT_KEY") backend.clientKey = value;
    }
    // A warm-up of every player's connection, the caches and the JIT, so that
    // the measured uploads show a server that has been running.
    run(backend, clients, 3, round++);
    const Processes processes(folder, instances);
    const std::vector<double> before = processes.cpu();
    const Result result = run(backend, clients, uploadsEach, round++);
    report(label, instances, clients, result, processes, before, processes.cpu());
    std::system(("\"" + script + "\" stop " + folder + " >/dev/null; rm -rf " + folder).c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 64;
    const int uploadsEach = argc > 2 ? std::atoi(argv[2]) : 10;
    std::vector<int> instanceCounts;
    for (int i = 3; i < argc; ++i)
        instanceCounts.push_back(std::atoi(argv[i]));
    if (instanceCounts.empty()) instanceCounts = {1, 2, 4};
    const std::vector<std::string> trees = sourceTrees();
    const int rounds = std::max(1, std::getenv("TERN_BENCH_ROUNDS") ? std::atoi(std::getenv("TERN_BENCH_ROUNDS")) : 1);
    curl_global_init(CURL_GLOBAL_ALL);
    int round = 0;
    for (int repeat = 0; repeat < rounds; ++repeat)
        for (int instances : instanceCounts)
            for (const std::string& tree : trees) {
                const std::string label = trees.size() > 1 ? "[" + tree + "] " : "";
                if (!measure(tree, label, instances, clients, uploadsEach, round)) return 1;
            }
    curl_global_cleanup();
    return 0;
}
