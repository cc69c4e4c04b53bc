// Backend benchmark: 200 run uploads and 200 ghost downloads through the game's
// backend client against a private Parse Server on PostgreSQL (started here on
// loopback with scripts/backend.sh). Prints throughput and latency percentiles.
//
//   build/release/bench/tern_backend_bench [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/backend/ParseBackend.h"
#include "app/bridge/CommandBridge.h"
#include "DriveFile.h"
#include "gameplay/TruckInfo.h"

namespace {

using Clock = std::chrono::steady_clock;

// Work posted through poster() waits in the queue until runUntil() runs it, on the thread that
// called runUntil(). The poster captures this, so a Loop must outlive whatever holds its poster.
struct Loop {
    std::mutex lock;
    std::vector<std::function<void()>> queue;
    ParseRest::Poster poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(std::move(work));
        };
    }
    void runUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            std::vector<std::function<void()>> work;
            {
                // The queue is emptied under the lock but its items run after the lock is
                // released, so an item can post more work without deadlock; that work runs in the
                // next pass, after done() is asked again.
                std::lock_guard<std::mutex> guard(lock);
                work.swap(queue);
            }
            for (auto& item : work)
                item();
        }
    }
};

void report(const char* what, std::vector<double> ms, double seconds)
{
    std::sort(ms.begin(), ms.end());
    // Picks by rank in the sorted times: of 200 values, 0.5 reads index 100 and 0.99 reads index
    // 198. The min keeps a q of 1 inside the vector, which must hold at least one value.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    std::printf("%-10s %4zu in %6.2f s: %6.1f/s  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, ms.size(), seconds,
                ms.size() / seconds, at(0.5), at(0.99), ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    char folder[] = "/tmp/tern-backend-bench-XXXXXX";
    // mkdtemp() writes the final name into the array itself, so folder names the new directory
    // from here on.
    mkdtemp(folder);
    const std::string script = std::string(TERN_SOURCE_DIR) + "/scripts/backend.sh";
    if (std::system(("\"" + script + "\" start " + folder + " >/dev/null").c_str()) != 0) {
        std::printf("the backend did not start\n");
        return 1;
    }
    ParseBackend::Options options;
    std::ifstream env(std::string(folder) + "/env");
    for (std::string line; std::getline(env, line);) {
        // Splits at the first '=', so a value may contain others. On a line without one, npos + 1
        // wraps to 0 and the whole line is both key and value, which matches none of the names
        // below.
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "TERN_SERVER_URL") options.server.serverURL = value;
        if (key == "TERN_APP_ID") options.server.appId = value;
        if (key == "TERN_CLIENT_KEY") options.server.clientKey = value;
    }
    options.dataFolder = folder;
    installCommandBridge();
    Loop loop;
    {
        // The inner block destroys the backend while the loop it posts to still exists, and before
        // the server is stopped and its folder removed.
        ParseBackend backend(options, loop.poster());
        setBackendClient(&backend);
        platformCommand(PlatformCode::INIT_BACKEND);
        loop.runUntil([] { return bridgeState().userReady; });
        // Run files as the game records them.
        auto writeRun = [&](int samples) {
            // The sample count is also the variant, so runs of different lengths differ in
            // position as well.
            const std::vector<uint8_t> bytes = benchdrive::driveFile(samples, samples);
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the run file is complete before the upload is requested.
            std::ofstream(std::string(folder) + "/TruckInfo_1", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return TruckInfo::timeValueOf(samples);
        };

        std::vector<double> uploads, downloads;
        int refused = 0;
        auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            // Each run of the player faster than the last, as the game uploads them
            // (the server stores no other): 4 samples fewer is 3 time units less.
            const int score = writeRun(std::max(200, 1990 - 4 * i));
            const auto t0 = Clock::now();
            platformCall(PlatformCode::UPLOAD_TRUCK_INFO, 1, score);
            // Status 0 means still under way. The loop turns without sleeping, so no sleep
            // interval is added to the measured latency; afterwards 1 counts as stored and any
            // other status as refused.
            loop.runUntil([] { return platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 0; });
            uploads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            refused += platformCommand(PlatformCode::GET_UPLOAD_STATUS) != 1;
        }
        report("uploads", uploads, std::chrono::duration<double>(Clock::now() - start).count());
        if (refused > 0)
            std::printf("%d uploads not stored (only the first 510 are each faster than the last)\n", refused);
        start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const auto t0 = Clock::now();
            // 7 and 300 share no factor, so the scores asked for do not repeat within 300
            // downloads: 300, 307, 314 and so on, wrapping at i = 43 from 594 to 301.
            platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, 1, 300 + (i * 7) % 300);
            loop.runUntil([] { return platformCommand(PlatformCode::GET_DOWNLOAD_STATUS) != 0; });
            downloads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        report("downloads", downloads, std::chrono::duration<double>(Clock::now() - start).count());
        // Clears the registered pointer while the backend is still alive, so it is not left
        // pointing at a destroyed object.
        setBackendClient(nullptr);
    }
    std::system(("\"" + script + "\" stop " + folder + " >/dev/null; rm -rf " + folder).c_str());
    return 0;
}
