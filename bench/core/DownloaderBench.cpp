// 100 downloads of 1 MB each, all at once, from a server on 127.0.0.1
// (tests/network/http_test_server.py): throughput and the peak memory added.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../../tests/network/LocalServer.h"
#include "tern/network/DownloaderImpl.h"

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not fall when memory is
// freed.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_HundredConcurrentMegabyteDownloads(benchmark::State& state)
{
    const std::string script = std::string(TERN_SOURCE_DIR) + "/tests/network/http_test_server.py";
    tern::test::LocalServer server("", "", script);
    if (server.port() == 0) {
        state.SkipWithError("the test server did not start");
        return;
    }
    constexpr int kDownloads = 100;
    constexpr int kBytes = 1 << 20;
    const long peakBefore = peakKilobytes();
    int64_t received = 0;
    for (auto _ : state) {
        // The callback refers to these counters, so they are declared before the downloader and
        // outlive it.
        int finished = 0, failed = 0;
        tern::network::DownloaderImpl::Owner owner;
        owner.onTaskFinish = [&](const tern::network::DownloadTask&, int code, int, const std::string& message,
                                 std::vector<unsigned char>& data) {
            ++finished;
            // A failed download also counts as finished; otherwise the wait below would not end
            // after a failure.
            failed += code != 0;
            if (code != 0) std::fprintf(stderr, "failed: %s\n", message.c_str());
            received += static_cast<int64_t>(data.size());
        };
        tern::network::DownloaderHints hints;
        // The limit equals the number of tasks, so no download has to queue behind another.
        hints.countOfMaxProcessingTasks = kDownloads;
        tern::network::DownloaderImpl downloader(owner, hints, "/tmp");
        for (int i = 0; i < kDownloads; ++i)
            downloader.createDataTask(std::make_shared<tern::network::DownloadTask>(
                tern::network::DownloadTask{std::to_string(i), server.url("/bytes/" + std::to_string(kBytes)), ""}));
        while (finished < kDownloads)
            downloader.poll(10);
        if (failed) state.SkipWithError("some downloads failed");
    }
    // received adds up over all iterations, as the library expects a total: three iterations of
    // 100 full downloads make 314,572,800 bytes.
    state.SetBytesProcessed(received);
    // Shows only how far the peak rose: if something earlier in the process had already used more
    // memory, this is 0.
    state.counters["peak_rss_added_MB"] = (peakKilobytes() - peakBefore) / 1024.0;
}

// Rates use wall time, because much of a download is spent waiting, which CPU time would leave
// out.
BENCHMARK(BM_HundredConcurrentMegabyteDownloads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
