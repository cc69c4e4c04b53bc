// Reading, writing, directories and zip members, with their failure cases.
#include <gtest/gtest.h>

#include <dirent.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "tern/base/FileUtils.h"

namespace tern {
namespace {

using test::readFile;
using test::TempDirectory;
using Strings = std::vector<std::string>;

// Entry names in the order the directory delivers them, without . and ..
Strings rawOrder(const std::string& path)
{
    Strings names;
    DIR* d = ::opendir(path.c_str());
    // If opendir failed, the conditional yields null, the loop body is skipped and the result is
    // empty.
    while (struct dirent* e = d ? ::readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    if (d) ::closedir(d);
    return names;
}

class FileUtilsIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        // Relative names in the tests resolve inside the temporary directory through this search
        // path.
        files->setSearchPaths({dir.path()});
    }
    // Dropping the shared instance keeps one test's search paths from reaching the next.
    void TearDown() override { FileUtils::destroyInstance(); }

    // Files (not "." or "..") left in the temporary directory.
    Strings entries() const
    {
        Strings names;
        for (const auto& path : files->listFiles(dir.path())) {
            // listFiles returns full paths. Cutting off the directory's own path, which has to end
            // in a slash, leaves "./" and "../" for the two special entries.
            std::string name = path.substr(dir.path().size());
            if (name != "./" && name != "../") names.push_back(name);
        }
        // A directory delivers its entries in no fixed order, so sorting makes the result
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDirectory dir;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsIO, GetContentsReportsWhatHappened)
{
    dir.write("text.txt", "hello");
    dir.mkdir("folder");
    struct Case {
        std::string name;
        FileUtils::Status status;
        std::string contents;
    } const cases[] = {
        {"", FileUtils::Status::NotExists, ""},
        {"missing.txt", FileUtils::Status::NotExists, ""},
        {"folder", FileUtils::Status::NotRegularFileType, ""},
        {"text.txt", FileUtils::Status::OK, "hello"},
        {dir / "text.txt", FileUtils::Status::OK, "hello"},
    };
    // Each name is read through both buffer adapters, which must agree on the status. On failure
    // both buffers stay empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string s;
        ResizableBufferAdapter<std::string> stringBuffer(&s);
        EXPECT_EQ(files->getContents(c.name, &stringBuffer), c.status);
        EXPECT_EQ(s, c.contents);
        Data d;
        ResizableBufferAdapter<Data> dataBuffer(&d);
        EXPECT_EQ(files->getContents(c.name, &dataBuffer), c.status);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d.getBytes()), static_cast<size_t>(d.getSize())), c.contents);
    }
}

TEST_F(FileUtilsIO, ReadsStringsDataAndBlocks)
{
    // The explicit length keeps the embedded zero byte; without it the string would end after "a".
    const std::string binary("a\0b\xff", 4);
    dir.write("bin", binary);
    dir.write("empty", "");
    EXPECT_EQ(files->getStringFromFile("bin"), binary);
    Data d = files->getDataFromFile("bin");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.getBytes()), 4), binary);

    // Starts at -1 so that the value found afterwards must have been written by the call.
    ssize_t size = -1;
    unsigned char* block = files->getFileData("bin", "rb", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(block, binary.data(), 4), 0);
    // The block belongs to the caller and is released with free().
    std::free(block);

    EXPECT_EQ(files->getStringFromFile("empty"), "");
    EXPECT_TRUE(files->getDataFromFile("empty").isNull());
    size = -1;
    // An empty file gives the same answer as a missing one, null with size 0, so this call can't
    // tell them apart. getContents can, through its status.
    EXPECT_EQ(files->getFileData("empty", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    size = -1;
    EXPECT_EQ(files->getFileData("missing", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsIO, ResourceTagBecomesPngSignatureForRelativeNames)
{
    const std::string tag(reinterpret_cast<const char*>(FileUtils::RESOURCE_TAG), 4);
    // The four bytes after the tag are the second half of the PNG signature, so replacing the tag
    // completes it.
    const std::string tagged = dir.write("tagged.png", tag + "\r\n\x1a\n");
    dir.write("four.png", tag);

    Data relative = files->getDataFromFile("tagged.png");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(relative.getBytes()), 8), "\x89PNG\r\n\x1a\n");
    // Read by absolute path, the same file comes back unchanged.
    Data absolute = files->getDataFromFile(tagged);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(absolute.getBytes()), 8), tag + "\r\n\x1a\n");
    // A file made of nothing but the four tag bytes is left as it is, even under a relative name.
    Data four = files->getDataFromFile("four.png");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(four.getBytes()), 4), tag);
}

TEST_F(FileUtilsIO, SizesAndExtensions)
{
    dir.write("five.txt", "12345");
    EXPECT_EQ(files->getFileSize("five.txt"), 5);
    EXPECT_EQ(files->getFileSize(dir / "five.txt"), 5);
    EXPECT_EQ(files->getFileSize("missing.txt"), 0);
    // A missing file reports 0 under a relative name but -1 under an absolute one, so callers have
    // to handle both.
    EXPECT_EQ(files->getFileSize(dir / "missing.txt"), -1);

    // The extension runs from the last dot in the whole path and is lowercased. "a.tar.GZ" gives
    // ".gz", and "dir.old/file" gives ".old/file" because the slash does not stop the search.
    const std::pair<const char*, const char*> extensions[] = {
        {"Images/Title.PNG", ".png"}, {"noext", ""}, {"dir.old/file", ".old/file"}, {"a.tar.GZ", ".gz"}};
    for (const auto& [path, extension] : extensions)
        EXPECT_EQ(files->getFileExtension(path), extension) << path;
}

TEST_F(FileUtilsIO, WritersReplaceFilesWhole)
{
    const std::string path = dir / "out.bin";
    ASSERT_TRUE(files->writeStringToFile("first version", path));
    EXPECT_EQ(readFile(path), "first version");
    ::chmod(path.c_str(), 0640);

    Data data;
    // The leading zero byte shows that the size decides how much is written, not a terminator.
    const unsigned char bytes[] = {0, 1, 2};
    data.copy(bytes, 3);
    ASSERT_TRUE(files->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), std::string("\0\1\2", 3));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";

    // Writing an empty Data succeeds and leaves a file of length zero.
    ASSERT_TRUE(files->writeDataToFile(Data(), path));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(entries(), Strings{"out.bin"}) << "no temporary file is left behind";
}

TEST_F(FileUtilsIO, WritersReportFailure)
{
    EXPECT_FALSE(files->writeStringToFile("x", dir / "no/such/dir/file"));
    const std::string file = dir.write("plain", "x");
    EXPECT_FALSE(files->writeStringToFile("x", file + "/child")) << "a file is not a directory";
    dir.mkdir("taken");
    // The target name is an existing directory, which must survive the failed write.
    EXPECT_FALSE(files->writeStringToFile("x", dir / "taken"));
    EXPECT_TRUE(files->isDirectoryExist(dir / "taken"));
}

TEST_F(FileUtilsIO, ShortWriteFailsAndKeepsTheOldFile)
{
    const std::string path = dir.write("save.dat", "old contents");
    // 64 KiB is well past the 4096-byte limit set below, so the write can't complete.
    const std::string big(64 * 1024, 'x');

    // The file-size limit makes every write past 4 KiB come up short.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With it ignored, the
    // write reports an error that the code under test can handle.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit allows an unprivileged process to raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a variable so that the limit and the signal handler are restored
    // before an assertion can leave the test or write output.
    const bool written = files->writeStringToFile(big, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(entries(), Strings{"save.dat"});
}

TEST_F(FileUtilsIO, CreatesRemovesAndRenames)
{
    const std::string nested = dir / "a/b/c";
    EXPECT_TRUE(files->createDirectory(nested));
    EXPECT_TRUE(files->isDirectoryExist(nested));
    EXPECT_TRUE(files->createDirectory(nested)) << "an existing directory is fine";
    // The parent is a regular file, so no directory can be made beneath it.
    EXPECT_FALSE(files->createDirectory(dir.write("file", "x") + "/sub"));

    dir.write("a/b/c/leaf.txt", "x");
    dir.write("a/top.txt", "x");
    // Removal takes the whole tree, including the files at two depths. A second attempt then fails
    // because nothing is left.
    EXPECT_TRUE(files->removeDirectory(dir / "a"));
    EXPECT_FALSE(files->isDirectoryExist(dir / "a"));
    EXPECT_FALSE(files->removeDirectory(dir / "a"));
    EXPECT_FALSE(files->removeDirectory(""));

    dir.write("r/one", "1");
    EXPECT_TRUE(files->renameFile(dir / "r/", "one", "two"));
    EXPECT_EQ(readFile(dir / "r/two"), "1");
    dir.write("rone", "2");
    // "r" and "one" form "rone", a sibling of the directory r, and the new name becomes "rthree".
    // The earlier call stayed inside r because it passed "r/".
    EXPECT_TRUE(files->renameFile(dir / "r", "one", "three")) << "parts are joined without a separator";
    EXPECT_EQ(readFile(dir / "rthree"), "2");
    EXPECT_TRUE(files->renameFile(dir / "rthree", dir / "r/two")) << "renaming replaces the target";
    EXPECT_EQ(readFile(dir / "r/two"), "2");
    EXPECT_FALSE(files->renameFile(dir / "gone", dir / "r/x"));

    EXPECT_TRUE(files->removeFile(dir / "r/two"));
    EXPECT_FALSE(files->removeFile(dir / "r/two"));
}

TEST_F(FileUtilsIO, ListsDirectories)
{
    dir.write("x/f", "1");
    dir.write("x/d/inner", "2");
    // A link whose status can't be read is skipped and the listing goes on:
    // add files until the directory delivers at least one after the link.
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "x/dangling").c_str()), 0);
    const std::string x = dir / "x";
    // Directories, including the two special entries, are listed with a trailing slash and files
    // without one.
    Strings expected{x + "/../", x + "/./", x + "/d/", x + "/f"};
    // Each round adds a file and checks again whether the link still comes last. The cap of 50
    // keeps the loop finite, and the assertion after it stops the test if the order never changed.
    for (int i = 0; i < 50 && rawOrder(x).back() == "dangling"; ++i)
        expected.push_back(dir.write("x/g" + std::to_string(i), "3"));
    ASSERT_NE(rawOrder(x).back(), "dangling");
    std::sort(expected.begin(), expected.end());

    // The trailing slash in the argument must not produce a doubled slash in the results.
    Strings listed = files->listFiles(dir / "x/");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(files->listFiles("x").size(), expected.size()) << "relative directories resolve through the search paths";
    EXPECT_TRUE(files->listFiles(dir / "missing").empty());

    Strings tree;
    files->listFilesRecursively("x", &tree);
    // The recursive listing loses two entries, . and .., and gains d/inner, hence one fewer than
    // expected.
    ASSERT_EQ(tree.size(), expected.size() - 1) << "no . or .., plus d/inner";
    // Gives the position of a path, or tree.size() when it is absent, which is why the checks
    // below compare with the size.
    auto at = [&](const std::string& p) { return std::find(tree.begin(), tree.end(), p) - tree.begin(); };
    EXPECT_LT(at(x + "/d/"), static_cast<long>(tree.size()));
    EXPECT_EQ(at(x + "/d/inner"), at(x + "/d/") + 1) << "a directory's contents follow it";
    EXPECT_LT(at(x + "/f"), static_cast<long>(tree.size()));
}

// Builds a zip archive of stored (uncompressed) members.
std::string makeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // EXPECT is used here because the ASSERT macros return without a value and can't be used in a
    // function that returns a string.
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, contents] : members) {
        zip_fileinfo info{};
        // The two final zeros select method 0 and level 0, so the contents appear byte for byte in
        // the archive. RejectsDamagedZipMembers relies on this to find the payload.
        EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return readFile(path);
}

TEST_F(FileUtilsIO, ReadsZipMembers)
{
    const std::string path = dir / "pack.zip";
    makeZip(path, {{"docs/readme.txt", "zipped text"}, {"empty", ""}});

    ssize_t size = -1;
    unsigned char* bytes = files->getFileDataFromZip(path, "docs/readme.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), "zipped text");
    std::free(bytes);

    bytes = files->getFileDataFromZip(path, "empty", &size);
    // An empty member yields a non-null block of size 0, which sets it apart from a failure and
    // still has to be freed.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);

    // Member names are matched with case, so the uppercase spelling fails just like a missing
    // member, a missing archive or an empty archive path.
    for (const auto& [archive, member] : std::vector<std::pair<std::string, std::string>>{
             {path, "DOCS/README.TXT"}, {path, "missing"}, {dir / "missing.zip", "x"}, {"", "x"}}) {
        size = -1;
        EXPECT_EQ(files->getFileDataFromZip(archive, member, &size), nullptr) << archive << " " << member;
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileUtilsIO, RejectsDamagedZipMembers)
{
    const std::string contents = "payload that will be damaged";
    const std::string good = makeZip(dir / "good.zip", {{"m", contents}});

    // A flipped byte in the stored data no longer matches the CRC.
    std::string corrupt = good;
    size_t at = corrupt.find(contents);
    ASSERT_NE(at, std::string::npos);
    // Turns the "l" of "payload" into "L": the length stays the same, so only the checksum can
    // reveal the change.
    corrupt[at + 3] ^= 0x20;
    dir.write("corrupt.zip", corrupt);

    // A central directory that promises one byte more than is stored.
    std::string longer = good;
    size_t central = longer.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Offset 24 of a central directory header is the low byte of the uncompressed size. The
    // contents are 28 bytes long, so the header now says 29 and no carry into the next byte is
    // needed.
    longer[central + 24] = static_cast<char>(longer[central + 24] + 1);
    dir.write("short.zip", longer);

    for (const char* name : {"corrupt.zip", "short.zip"}) {
        ssize_t size = -1;
        // Neither archive may hand back partial data: the result is null and the size is reset to
        // 0.
        EXPECT_EQ(files->getFileDataFromZip(dir / name, "m", &size), nullptr) << name;
        EXPECT_EQ(size, 0);
    }
}

} // namespace
} // namespace tern
