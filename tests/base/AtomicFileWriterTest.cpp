// Temporary files of atomic writes: a writer killed mid-way leaves one behind;
// only those of writers that no longer run are cleared.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TempDirectory.h"
#include "tern/base/AtomicFileWriter.h"

namespace {

// The id of a process that has ended.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(AtomicFileWriterTest, OnlyTemporaryFilesOfEndedWritersAreRemoved)
{
    tern::test::TempDirectory dir;
    const std::string dead = std::to_string(endedProcess());
    const std::string live = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".profiledata." + dead + ".3.tmp", true},
        {".save.plist." + dead + ".0.tmp", true},   // a target name with dots
        {".profiledata." + live + ".4.tmp", false}, // a save under way
        {"profiledata", false},
        {".profiledata.tmp", false},
        {".profiledata." + dead + ".x.tmp", false},
        {"." + dead + ".1.tmp", false},
        {".notes." + dead + ".1.tmp.bak", false},
    };
    for (const auto& c : cases)
        dir.write(c.name, "bytes");

    int expected = 0;
    for (const auto& c : cases)
        expected += c.removed ? 1 : 0;
    EXPECT_EQ(tern::removeStaleTemporaryFiles(dir.path()), expected);
    for (const auto& c : cases)
        EXPECT_EQ(access((dir / c.name).c_str(), F_OK) != 0, c.removed) << c.name;

    // A write still works beside what was kept, and leaves nothing of its own.
    ASSERT_TRUE(tern::writeFileAtomically(dir / "profiledata", "new", 3));
    EXPECT_EQ(tern::test::readFile(dir / "profiledata"), "new");
    EXPECT_EQ(tern::removeStaleTemporaryFiles(dir.path()), 0);
}

} // namespace
