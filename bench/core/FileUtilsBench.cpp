// Resolving names that are already in the full-path cache: the cost every
// repeated resource load pays.
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tern/base/FileUtils.h"

namespace {

// The argument is the number of cached names, so the two registered sizes show how lookup cost
// changes as the cache grows.
void BM_FullPathForFilenameCacheHit(benchmark::State& state)
{
    char pattern[] = "/tmp/tern-bench-XXXXXX";
    const std::string root = std::string(::mkdtemp(pattern)) + "/";
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("sprite_" + std::to_string(i) + ".png");
        std::ofstream(root + names.back()) << "x";
    }

    tern::FileUtils* files = tern::FileUtils::getInstance();
    // The files lie directly in root, the second search path, and no "ipad" folder is created.
    files->setSearchPaths({root + "ipad", root});
    files->setSearchResolutionsOrder({"hd"});
    for (const auto& name : names)
        files->fullPathForFilename(name); // fill the cache

    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(files->fullPathForFilename(names[i]));
        // Wraps by comparison, which keeps a division out of the timed loop.
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());

    // Drops the instance with its temporary search paths, so later benchmarks do not inherit them.
    // FTW_DEPTH then visits files before their folder, since remove() needs a directory to be
    // empty.
    tern::FileUtils::destroyInstance();
    ::nftw(
        root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
}
BENCHMARK(BM_FullPathForFilenameCacheHit)->Arg(16)->Arg(1024);

} // namespace
