// Name resolution: search paths x resolution directories x lookup dictionary,
// the caches, directory resolution and the writable path, over a temporary
// resource tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"
#include "tern/base/FileUtils.h"
#include "tern/base/PropertyList.h"
#include "tern/platform/linux/FileUtilsLinux.h"

namespace tern {
namespace {

using test::TempDirectory;
using Strings = std::vector<std::string>;

// The resource tree every resolution case runs over.
class FileUtilsResolution : public ::testing::Test {
protected:
    // Writes each file with its own relative path as its contents. Several names exist at more
    // than one level, so the path returned shows which candidate won. If init() fails here, the
    // test body does not run.
    void SetUp() override
    {
        for (const char* file :
             {"a.png", "ipad/a.png", "ipad/hd/a.png", "hd/b.png", "ipad/c.png", "other/hd/c.png", "ipad/fonts/f.ttf",
              "fonts/f.ttf", "fonts/g.ttf", "fonts/hd/h.ttf", "fonts/h.ttf", "sub/b2.png"})
            res.write(file, file);
        res.mkdir("ipad/levels");
        res.mkdir("levels");
        outside.write("a.png", "outside");
        files = std::make_unique<FileUtilsLinux>(res.path());
        ASSERT_TRUE(files->init());
    }

    // Members are destroyed in reverse order, so files goes before the directories it resolves in.
    TempDirectory res;
    TempDirectory outside;
    std::unique_ptr<FileUtilsLinux> files;
};

TEST_F(FileUtilsResolution, FindsFilesInSearchOrder)
{
    struct Case {
        const char* what;
        Strings searchPaths;
        Strings resolutions;
        ValueMap lookup;
        std::string name;
        std::string expected; // relative to the resource root; "" for a miss; "/..." as is
    };
    const std::string outsideDir = outside.path();
    // In the two-path row, "c.png" is tried as ipad/hd/c.png, then ipad/c.png, and only then
    // other/hd/c.png. The second one exists, so the hd version in the later path loses.
    const Case cases[] = {
        {"top of the resources", {}, {}, {}, "a.png", "a.png"},
        {"chosen resource set first", {"ipad"}, {}, {}, "a.png", "ipad/a.png"},
        {"then the resource root", {"ipad"}, {}, {}, "fonts/g.ttf", "fonts/g.ttf"},
        {"directory part stays with the name", {"ipad"}, {}, {}, "fonts/f.ttf", "ipad/fonts/f.ttf"},
        {"resolution directory inside the search path", {"ipad"}, {"hd"}, {}, "a.png", "ipad/hd/a.png"},
        {"resolution directory after the name's directory", {}, {"hd"}, {}, "fonts/h.ttf", "fonts/hd/h.ttf"},
        {"all resolutions of a path before the next path", {"ipad", "other"}, {"hd"}, {}, "c.png", "ipad/c.png"},
        {"resolution of the root", {"ipad"}, {"hd"}, {}, "b.png", "hd/b.png"},
        {"absolute search path", {outsideDir}, {}, {}, "a.png", outsideDir + "a.png"},
        {"lookup dictionary substitutes", {}, {}, {{"a.png", Value("sub/b2.png")}}, "a.png", "sub/b2.png"},
        {"substitute goes through the search paths", {"ipad"}, {}, {{"x.png", Value("a.png")}}, "x.png", "ipad/a.png"},
        {"missing name", {"ipad"}, {"hd"}, {}, "nothing.png", ""},
        {"empty name", {}, {}, {}, "", ""},
        {"absolute name returned untested", {}, {}, {}, "/no/such/file.png", "/no/such/file.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three setters run for each row, even with empty values, so no state carries over.
        // The rows ask for "a.png" again and again, so an answer cached under an earlier row's
        // settings would fail here.
        files->setSearchPaths(c.searchPaths);
        files->setSearchResolutionsOrder(c.resolutions);
        files->setFilenameLookupDictionary(c.lookup);
        std::string expected = c.expected;
        if (!expected.empty() && expected[0] != '/') expected = res / expected;
        EXPECT_EQ(files->fullPathForFilename(c.name), expected);
        // An absolute name comes back from fullPathForFilename without a disk check, while
        // isFileExist does look. The one absolute name in the table does not exist, hence false
        // for a leading slash.
        EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty() && c.name[0] != '/');
    }
}

TEST_F(FileUtilsResolution, SettersNormaliseTheLists)
{
    const std::string root = res.path();
    files->setSearchPaths({"/abs/dir", "rel", "ends/"});
    // Relative entries gain the root, each entry gains a missing final slash, and the root is
    // appended as the last resort. The original list keeps the strings as passed.
    EXPECT_EQ(files->getSearchPaths(), (Strings{"/abs/dir/", root + "rel/", root + "ends/", root}));
    EXPECT_EQ(files->getOriginalSearchPaths(), (Strings{"/abs/dir", "rel", "ends/"}));
    files->setSearchPaths({});
    EXPECT_EQ(files->getSearchPaths(), Strings{root});

    files->setSearchResolutionsOrder({"hd"});
    // An empty entry, meaning no resolution directory, is appended only if the list has none. The
    // next case has it first, and it stays first.
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Strings{"hd/", ""}));
    files->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Strings{"", "hd/"}));
    // The flag puts the new entry at the front; without it the entry goes to the back. Duplicates
    // are kept, so "hd/" ends up in the list twice.
    files->addSearchResolutionsOrder("sd", true);
    files->addSearchResolutionsOrder("hd/");
    EXPECT_EQ(files->getSearchResolutionsOrder(), (Strings{"sd/", "", "hd/", "hd/"}));

    // With an empty root an empty entry counts as the root.
    FileUtilsLinux rootless("");
    ASSERT_TRUE(rootless.init());
    EXPECT_EQ(rootless.getSearchPaths(), Strings{""});
    rootless.setSearchPaths({"", "ipad"});
    EXPECT_EQ(rootless.getSearchPaths(), (Strings{"", "ipad/"}));
    rootless.setSearchPaths({"ipad"});
    EXPECT_EQ(rootless.getSearchPaths(), (Strings{"ipad/", ""}));
}

TEST_F(FileUtilsResolution, CachesHitsUntilTheSearchStateChanges)
{
    files->setSearchPaths({"ipad"});
    const std::string first = files->fullPathForFilename("a.png");
    ASSERT_EQ(first, res / "ipad/a.png");
    EXPECT_EQ(files->getFullPathCache().at("a.png"), first);

    // The cached answer stands even once the file is gone...
    std::remove(first.c_str());
    EXPECT_EQ(files->fullPathForFilename("a.png"), first);
    // ...and across an added resolution directory or an unchanged list.
    files->addSearchResolutionsOrder("hd", true);
    // A fresh search would now give ipad/hd/a.png, so this answer can only come from the cache.
    EXPECT_EQ(files->fullPathForFilename("a.png"), first);
    files->setSearchResolutionsOrder(files->getSearchResolutionsOrder());
    EXPECT_EQ(files->fullPathForFilename("a.png"), first);
    // A different list empties the caches.
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->fullPathForFilename("a.png"), res / "ipad/hd/a.png");
    files->purgeCachedEntries();
    EXPECT_TRUE(files->getFullPathCache().empty());

    // Misses are not cached: a file made later is found.
    EXPECT_EQ(files->fullPathForFilename("late.png"), "");
    res.write("late.png", "x");
    EXPECT_EQ(files->fullPathForFilename("late.png"), res / "late.png");

    // A substitute's answer is cached under the requested name.
    files->setFilenameLookupDictionary({{"alias.png", Value("late.png")}});
    EXPECT_EQ(files->fullPathForFilename("alias.png"), res / "late.png");
    EXPECT_EQ(files->getFullPathCache().count("alias.png"), 1u);
    // "late.png" was cached a moment ago, so a count of zero also shows that setting the
    // dictionary emptied the cache.
    EXPECT_EQ(files->getFullPathCache().count("late.png"), 0u);
}

TEST_F(FileUtilsResolution, ResolvesDirectories)
{
    files->setSearchPaths({"ipad"});
    EXPECT_EQ(files->fullPathForDirectory("levels"), res / "ipad/levels/");
    EXPECT_EQ(files->fullPathForDirectory("fonts/"), res / "ipad/fonts/");
    EXPECT_EQ(files->fullPathForDirectory("missing"), "");
    EXPECT_EQ(files->fullPathForDirectory(""), "");
    // An absolute directory is returned as given, neither tested nor given a final slash.
    EXPECT_EQ(files->fullPathForDirectory("/any/where"), "/any/where");

    EXPECT_TRUE(files->isDirectoryExist("levels"));
    EXPECT_TRUE(files->isDirectoryExist("hd"));
    EXPECT_FALSE(files->isDirectoryExist("a.png"));
    EXPECT_FALSE(files->isDirectoryExist("missing"));
    // Unlike fullPathForDirectory, isDirectoryExist checks absolute paths on disk, and a plain
    // file does not count.
    EXPECT_TRUE(files->isDirectoryExist(res.path()));
    EXPECT_FALSE(files->isDirectoryExist(res / "a.png"));
}

TEST_F(FileUtilsResolution, RelativeFilesAndLookupDictionaryFiles)
{
    // The result is the directory part of the second argument plus the name. No search takes
    // place: fonts/img.png is not in the tree.
    EXPECT_EQ(files->fullPathFromRelativeFile("img.png", "fonts/title.fnt"), "fonts/img.png");
    EXPECT_EQ(files->fullPathFromRelativeFile("img.png", "title.fnt"), "img.png");
    files->setFilenameLookupDictionary({{"img.png", Value("img-hd.png")}});
    // The dictionary is applied to the bare name before the directory is put in front.
    EXPECT_EQ(files->fullPathFromRelativeFile("img.png", "/abs/title.fnt"), "/abs/img-hd.png");
    EXPECT_EQ(files->getNewFilename("img.png"), "img-hd.png");
    EXPECT_EQ(files->getNewFilename("other.png"), "other.png");

    // Writes a property list with a version under "metadata" and one substitution under
    // "filenames". Only the version differs between the two files, so it alone decides whether the
    // names load.
    auto writeLookup = [&](const char* name, int version) {
        ValueMap meta{{"version", Value(version)}};
        ValueMap names{{"logo.png", Value("sub/b2.png")}};
        std::string xml;
        EXPECT_TRUE(valueToPropertyList(Value(ValueMap{{"metadata", Value(meta)}, {"filenames", Value(names)}}), xml));
        res.write(name, xml);
    };
    writeLookup("lookup-v2.plist", 2);
    writeLookup("lookup.plist", 1);

    files->setFilenameLookupDictionary({});
    files->loadFilenameLookupDictionaryFromFile("lookup-v2.plist");
    // Version 2 is ignored, as is a file that cannot be found; neither changes the dictionary.
    EXPECT_EQ(files->getNewFilename("logo.png"), "logo.png");
    files->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(files->getNewFilename("logo.png"), "logo.png");
    files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(files->getNewFilename("logo.png"), "sub/b2.png");
    EXPECT_EQ(files->fullPathForFilename("logo.png"), res / "sub/b2.png");
    FileUtils::destroyInstance();
}

TEST_F(FileUtilsResolution, ResolvesFromTwoThreadsAtOnce)
{
    // The texture loader resolves on its own thread while the main thread
    // resolves, purges and changes the search state.
    files->setSearchPaths({"ipad"});
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            // This font exists only under the root's fonts directory, so it is found whichever
            // resolution the main thread has set.
            EXPECT_FALSE(files->fullPathForFilename("fonts/g.ttf").empty());
            files->isDirectoryExist("levels");
        }
    });
    for (int i = 0; i < 200; ++i) {
        files->fullPathForFilename("a.png");
        if (i % 10 == 0) {
            files->purgeCachedEntries();
            // Runs at i = 0, 10, 20 and so on, alternating "hd" and "sd", so each call really
            // changes the list and empties the caches under the loader.
            files->setSearchResolutionsOrder({i % 20 == 0 ? "hd" : "sd"});
            (void)files->getFullPathCache();
        }
    }
    // The lambda uses files by reference, so the thread must end before the fixture is torn down.
    loader.join();
}

TEST(FileUtilsWritablePath, UsesTheDataHomeUnlessSet)
{
    TempDirectory home;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards saved serves only
    // to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);

    FileUtilsLinux files("");
    files.init();
    const std::string writable = files.getWritablePath();
    EXPECT_EQ(writable, home / "data/tern/");
    // The test never creates "data" itself, so the directories must have been made while finding
    // the writable path.
    EXPECT_TRUE(files.isDirectoryExist(writable));

    // A path set by hand is returned unchanged: no final slash is added and it need not exist.
    files.setWritablePath("/somewhere/else");
    EXPECT_EQ(files.getWritablePath(), "/somewhere/else");

    // The checks above are non-fatal, so the environment is restored even when one fails.
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(FileUtilsSingleton, LooksForResourcesBesideTheExecutable)
{
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(FileUtils::getInstance(), files);
    const Strings paths = files->getSearchPaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], FileUtilsLinux::executableResourceRoot());
    // "/resources/" is 11 characters long, so this compares the end of the path.
    EXPECT_EQ(paths[0].substr(paths[0].size() - 11), "/resources/");
    EXPECT_EQ(files->getSearchResolutionsOrder(), Strings{""});
    // The instance is shared by the whole process; destroying it lets later tests start with a new
    // one.
    FileUtils::destroyInstance();
}

} // namespace
} // namespace tern
