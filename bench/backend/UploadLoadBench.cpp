// Upload load benchmark: many players upload runs at once (the run file, then
// its row, as the game does) to a private backend of 1 and of 4 Parse Server
// instances behind HAProxy on one PostgreSQL (scripts/backend.sh, loopback
// only). Prints uploads per second and latency percentiles for each.
//
//   build/release/bench/tern_upload_load_bench [CLIENTS] [UPLOADS_PER_CLIENT] [INSTANCES...]
//   defaults: 32 clients, 25 uploads each, instances 1 and 4; each run stops after 120 s.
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
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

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
    Client(const Backend& backend) : _backend(backend), _curl(curl_easy_init()) {}
    ~Client() { curl_easy_cleanup(_curl); }

    json request(const char* method, const std::string& path, const std::string& body, const char* type,
                 long* status)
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
        if (*status == 0)
            curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, status);
        curl_slist_free_all(headers);
        return json::parse(answer, nullptr, false);
    }

    std::string id, token;

private:
    Backend _backend;
    CURL* _curl;
};

std::string runFileOf(int samples)
{
    auto recorder = std::make_unique<TruckInfo>();
    for (int i = 0; i < samples; ++i) {
        TruckInfoSample sample;
        sample.chassisPosition = tern::Vec2(100.0f + 12.0f * i, 200.0f);
        sample.rearPosition = tern::Vec2(60.0f + 12.0f * i, 170.0f);
        sample.frontPosition = tern::Vec2(140.0f + 12.0f * i, 170.0f);
        sample.rearAngle = sample.frontAngle = -50.0f * i;
        recorder->addSample(sample);
    }
    const std::vector<uint8_t> bytes = recorder->encode(TruckInfo::timeValueOf(samples));
    return std::string(bytes.begin(), bytes.end());
}

struct Result {
    std::vector<double> ms;
    int failures = 0;
    double seconds = 0;
};

Result run(const Backend& backend, int clients, int uploadsEach)
{
    std::vector<std::unique_ptr<Client>> players;
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < clients; ++i) {
        auto player = std::make_unique<Client>(backend);
        char uuid[40];
        std::snprintf(uuid, sizeof(uuid), "%08x-0000-4000-8000-%012x", static_cast<unsigned>(random()), i);
        long status = 0;
        const json user = player->request("POST", "/users", json{{"authData", {{"anonymous", {{"id", uuid}}}}}}.dump(),
                                          "application/json", &status);
        player->id = user.value("objectId", "");
        player->token = user.value("sessionToken", "");
        players.push_back(std::move(player));
    }
    // Files of a few lengths, so that runs differ in time value like real ones.
    std::map<int, std::string> files;
    for (int samples : {400, 600, 800, 1000})
        files[samples] = runFileOf(samples);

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
                const int samples = 400 + 200 * ((c + i) % 4);
                const auto t0 = Clock::now();
                long status = 0;
                const json file = player.request("POST", "/files/truckinfo.bin", files[samples],
                                                 "application/octet-stream", &status);
                if (status != 201) {
                    ++failures;
                    continue;
                }
                const json row = {
                    {"Level", 1 + (c + i) % 70},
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

void report(int instances, int clients, Result result)
{
    auto& ms = result.ms;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    std::printf("%d instance(s), %3d clients: %5zu uploads in %6.2f s: %7.1f/s  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms"
                "  failed %d\n",
                instances, clients, ms.size(), result.seconds, ms.size() / result.seconds, at(0.5), at(0.99),
                ms.empty() ? 0.0 : ms.back(), result.failures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 32;
    const int uploadsEach = argc > 2 ? std::atoi(argv[2]) : 25;
    std::vector<int> instanceCounts;
    for (int i = 3; i < argc; ++i)
        instanceCounts.push_back(std::atoi(argv[i]));
    if (instanceCounts.empty())
        instanceCounts = {1, 4};
    curl_global_init(CURL_GLOBAL_ALL);
    const std::string script = std::string(TERN_SOURCE_DIR) + "/scripts/backend.sh";
    for (int instances : instanceCounts) {
        char folder[] = "/tmp/tern-upload-bench-XXXXXX";
        mkdtemp(folder);
        if (std::system(("\"" + script + "\" start " + folder + " " + std::to_string(instances) + " >/dev/null").c_str()) !=
            0) {
            std::printf("the backend did not start\n");
            return 1;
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
        // A short warm-up: connections, caches and the JIT.
        run(backend, std::min(clients, 8), 3);
        report(instances, clients, run(backend, clients, uploadsEach));
        std::system(("\"" + script + "\" stop " + folder + " >/dev/null; rm -rf " + folder).c_str());
    }
    curl_global_cleanup();
    return 0;
}
