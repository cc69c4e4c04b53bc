// The asynchronous forms: work on the I/O worker, results on the main thread
// in the order queued.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"
#include "tern/base/AsyncTaskPool.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"

namespace tern {
namespace {

using test::TempDirectory;

class FileUtilsAsync : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Results are delivered through Scheduler updates, so the pool needs its scheduler before
        // a test queues work.
        AsyncTaskPool::setScheduler(&scheduler);
        files = FileUtils::getInstance();
        files->setSearchPaths({dir.path()});
    }
    void TearDown() override
    {
        // The pool goes first, while the scheduler and FileUtils that its tasks use still exist.
        AsyncTaskPool::destroyInstance();
        AsyncTaskPool::setScheduler(nullptr);
        FileUtils::destroyInstance();
    }

    // Runs Scheduler updates until done() holds.
    template <class Done> void updateUntil(Done done)
    {
        // There is no time limit, so done() must become true eventually. Yielding gives the worker
        // a chance to run between updates.
        while (!done()) {
            scheduler.update(0.016f);
            std::this_thread::yield();
        }
    }

    Scheduler scheduler;
    TempDirectory dir;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsAsync, DeliversResultsOnTheMainThreadInOrder)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> events;
    bool allOnMain = true;
    // Stays false once a callback has run on another thread, so one check at the end covers all
    // deliveries.
    auto note = [&](std::string event) {
        events.push_back(std::move(event));
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
    };

    const std::string tag(reinterpret_cast<const char*>(FileUtils::RESOURCE_TAG), 4);
    dir.write("tagged.png", tag + "rest");
    // The requests build on each other: the read needs the finished write, and the listing finds
    // "deeper" only after the directory is created and before it is removed. The expected results
    // therefore check the order of the work as well as that of delivery.
    files->writeStringToFile("hello", dir / "a.txt", [&](bool ok) { note(ok ? "wrote" : "write failed"); });
    files->getStringFromFile(dir / "a.txt", [&](std::string s) { note("read " + s); });
    files->getFileSize("missing.txt", [&](long size) { note("missing size " + std::to_string(size)); });
    files->getDataFromFile("tagged.png",
                           [&](Data d) { note("png " + std::string(reinterpret_cast<char*>(d.getBytes()), 4)); });
    files->createDirectory(dir / "sub/deeper", [&](bool ok) { note(ok ? "made dir" : "no dir"); });
    files->listFilesRecursivelyAsync(
        dir / "sub", [&](std::vector<std::string> found) { note("listed " + std::to_string(found.size())); });
    files->removeDirectory(dir / "sub", [&](bool ok) { note(ok ? "removed dir" : "kept dir"); });
    files->isDirectoryExist(dir / "sub", [&](bool exists) { note(exists ? "dir still there" : "dir gone"); });

    EXPECT_TRUE(events.empty()) << "nothing is delivered before a Scheduler update";
    // One event for each of the eight requests above.
    updateUntil([&] { return events.size() >= 8; });
    EXPECT_EQ(events,
              (std::vector<std::string>{"wrote", "read hello", "missing size 0", "png \x89PNG", "made dir", "listed 1",
                                        "removed dir", "dir gone"}));
    EXPECT_TRUE(allOnMain);
}

} // namespace
} // namespace tern
