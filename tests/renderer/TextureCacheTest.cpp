// TextureCache on the headless GL context: keys, ETC1 companions, nine-patch
// insets, the debug summary and the asynchronous loader (run these under
// ThreadSanitizer too: --gtest_filter='TextureCache*Async*').
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tern/2d/Scene.h"
#include "tern/base/Configuration.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"
#include "tern/renderer/Image.h"
#include "tern/renderer/NinePatchImageParser.h"
#include "tern/renderer/TextureCache.h"

namespace {

using tern::Texture2D;
using tern::TextureCache;

// The result ends in a slash, so a file name can be appended directly. It serves both as the
// search path and as the prefix of the full paths that tests expect.
std::string imagesDir()
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/images/";
}

// Each test gets its own scheduler and cache, so textures and pending loads don't carry over.
// Relative names resolve against the fixture images only, because the search paths are replaced
// for the duration of the test.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tern::Configuration::getInstance()->gatherGPUInfo();
        auto* files = tern::FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({imagesDir()});
        scheduler = new tern::Scheduler();
        // The cache works with this private scheduler, so a test decides when loaded images are
        // delivered by calling update().
        cache = new TextureCache(scheduler);
    }
    void TearDown() override
    {
        // Loading has to be finished before the cache is released, and the scheduler goes after
        // the cache that was given it.
        cache->waitForQuit();
        cache->release();
        scheduler->release();
        tern::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        tern::Director::getInstance()->setContentScaleFactor(1.0f);
    }

    // Runs frames until done() or a generous deadline.
    template <class Done> void runFramesUntil(Done done)
    {
        // The deadline keeps a lost callback from hanging the run. Reaching it is not reported
        // here, so callers check their condition again afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Finished loads are handed over inside update(), on the test's own thread, so
            // callbacks can touch local variables without a lock. The short sleep leaves the
            // loader time to work between frames.
            scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<std::string> savedSearchPaths;
    tern::Scheduler* scheduler = nullptr;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, RelativeAndAbsoluteNamesReachTheSameTexture)
{
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    Texture2D* first = cache->addImage("rgba.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u); // the cache's reference only
    EXPECT_EQ(cache->addImage("rgba.png"), first);
    // The relative name was resolved to its full path, so asking by that path finds the same entry
    // instead of loading a second texture.
    EXPECT_EQ(cache->addImage(imagesDir() + "rgba.png"), first);
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), first);
    EXPECT_EQ(cache->getTextureFilePath(first), imagesDir() + "rgba.png");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    cache->removeTextureForKey("rgba.png");
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), nullptr);
    EXPECT_EQ(cache->getTextureFilePath(first), "");
}

TEST_F(TextureCacheTest, Etc1ImagesPickUpTheirAlphaCompanion)
{
    Texture2D* withCompanion = cache->addImage("etc1_4x4.pkm");
    ASSERT_NE(withCompanion, nullptr);
    // The companion is found from the image's own name; the test never asks for it.
    EXPECT_NE(withCompanion->getAlphaTextureName(), 0u);
    EXPECT_TRUE(withCompanion->hasPremultipliedAlpha());
    // An image that has no companion still loads, and its alpha name is then 0.
    Texture2D* alone = cache->addImage("etc1_alone.pkm");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getAlphaTextureName(), 0u);
}

TEST_F(TextureCacheTest, NinePatchInsetsFromTheBorderPixels)
{
    // With a factor of 1, insets in pixels and in points would be equal and the conversion would
    // go untested.
    tern::Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D* texture = cache->addImage("button.9.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), tern::Rect(1.0f, 0.5f, 1.5f, 1.0f)); // (2, 1, 3, 2) / 2
    EXPECT_FALSE(cache->addImage("rgba.png")->isContain9PatchInfo());

    EXPECT_TRUE(tern::NinePatchImageParser::isNinePatchImage("a.9.png"));
    // The suffix alone doesn't count: at least one character must come before it.
    EXPECT_FALSE(tern::NinePatchImageParser::isNinePatchImage(".9.png"));
}

TEST_F(TextureCacheTest, NinePatchScanStaysInsideFrameAndNeedsRgba)
{
    // A 3 x 3 frame in the top-left corner of a 4 x 4 image whose markers run
    // to the frame's right edge; the column just past the frame is opaque and
    // must not be read as part of the run.
    std::vector<unsigned char> pixels(4 * 4 * 4, 0);
    // Pixel x of the top row has its alpha at byte x * 4 + 3, so bytes 7, 11 and 15 are set.
    // Columns 1 and 2 lie in the frame and column 3 just outside it.
    for (int x = 1; x < 4; ++x)
        pixels[x * 4 + 3] = 255;
    auto* image = new tern::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 4, 4, 8));
    tern::NinePatchImageParser parser(image, tern::Rect(0, 0, 3, 3), false);
    // The run opens at column 1 and no clear pixel follows it inside the frame, for which the
    // second value is 0.
    EXPECT_EQ(parser.parseHorizontalMargin(), std::make_pair(1, 0));
    // A frame past the image reads nothing.
    parser.setSpriteFrameInfo(image, tern::Rect(3, 3, 8, 8), false);
    // The frame starts at the image's last pixel and would extend to column 11 of an image 4 wide.
    EXPECT_EQ(parser.parseCapInset(), tern::Rect::ZERO);
    image->release();

    // Grey pixels have no alpha byte to read.
    auto* grey = new tern::Image();
    std::vector<unsigned char> bytes;
    {
        std::FILE* f = std::fopen((imagesDir() + "grey.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // An int can hold EOF apart from the byte 0xFF; a char could confuse the two and cut the
        // file short.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    ASSERT_TRUE(grey->initWithImageData(bytes.data(), ssize_t(bytes.size())));
    tern::NinePatchImageParser greyParser(grey, tern::Rect(0, 0, 3, 1), false);
    EXPECT_EQ(greyParser.parseCapInset(), tern::Rect::ZERO);
    grey->release();
}

TEST_F(TextureCacheTest, CachedTextureInfoCountsKilobytes)
{
    std::vector<unsigned char> pixels(64 * 64 * 4, 128);
    auto* image = new tern::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 64, 64, 8));
    Texture2D* texture = cache->addImage(image, "/tn_64");
    ASSERT_NE(texture, nullptr);
    // A key already in the cache returns its texture without making another.
    EXPECT_EQ(cache->addImage(image, "/tn_64"), texture);
    image->release();
    const std::string info = cache->getCachedTextureInfo();
    // The GL name after "id=" depends on the driver, so the line is matched in two pieces around
    // it. The count of 1 is the cache's own reference.
    EXPECT_NE(info.find("\"/tn_64\" rc=1 id="), std::string::npos) << info;
    EXPECT_NE(info.find(" 64 x 64 @ 32 bpp => 16 KB\n"), std::string::npos) << info;
    // 64 x 64 pixels of 4 bytes are 16384 bytes, or 16 KB; 16 / 1024 = 0.0156, printed as 0.02 MB.
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 1 textures, for 16 KB (0.02 MB)\n"), std::string::npos) << info;
}

TEST_F(TextureCacheTest, AsyncCachedAndMissingFilesCallBackAtOnce)
{
    Texture2D* cached = cache->addImage("rgb.png");
    ASSERT_NE(cached, nullptr);
    std::vector<Texture2D*> results;
    // A cached texture needs no loading, so the callback runs before addImageAsync() returns. The
    // missing file is answered the same way, with null.
    cache->addImageAsync("rgb.png", [&](Texture2D* t) { results.push_back(t); });
    cache->addImageAsync("missing.png", [&](Texture2D* t) { results.push_back(t); });
    ASSERT_EQ(results.size(), 2u); // before any frame runs
    EXPECT_EQ(results[0], cached);
    EXPECT_EQ(results[1], nullptr);
}

TEST_F(TextureCacheTest, AsyncDuplicateRequestsShareOneTexture)
{
    std::vector<Texture2D*> results;
    cache->addImageAsync("rgba.png", [&](Texture2D* t) { results.push_back(t); });
    cache->addImageAsync("rgba.png", [&](Texture2D* t) { results.push_back(t); });
    cache->addImageAsync("type2_24.tga", [&](Texture2D* t) { results.push_back(t); });
    // An existing file that isn't cached is never answered within the call, only from a later
    // frame.
    EXPECT_TRUE(results.empty());
    runFramesUntil([&] { return results.size() == 3; });
    ASSERT_EQ(results.size(), 3u);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], cache->getTextureForKey("rgba.png"));
    // Indexing the results this way relies on callbacks arriving in the order of the requests.
    EXPECT_EQ(results[2], cache->getTextureForKey("type2_24.tga"));
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
}

TEST_F(TextureCacheTest, AsyncUnboundRequestsStillLoadButCallNothing)
{
    int calls = 0;
    cache->addImageAsync(
        "grey.png", [&](Texture2D*) { ++calls; }, "menu");
    cache->addImageAsync(
        "rgb.webp", [&](Texture2D*) { ++calls; }, "other");
    // No frame has run yet, so the "menu" callback cannot have been called. Unbinding drops the
    // callback but not the load.
    cache->unbindImageAsync("menu");
    // Both conditions are needed, since the unbound image announces itself only by appearing in
    // the cache and the other one by its callback.
    runFramesUntil([&] { return cache->getTextureForKey("grey.png") && calls == 1; });
    EXPECT_EQ(calls, 1);
    EXPECT_NE(cache->getTextureForKey("grey.png"), nullptr);

    cache->addImageAsync("rgba.webp", [&](Texture2D*) { ++calls; });
    cache->unbindAllImageAsync();
    runFramesUntil([&] { return cache->getTextureForKey("rgba.webp") != nullptr; });
    EXPECT_NE(cache->getTextureForKey("rgba.webp"), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(TextureCacheTest, AsyncFailedDecodeCallsBackWithNull)
{
    // The file must exist, or the request would be answered at once as missing and never reach the
    // decoder.
    const std::string path = ::testing::TempDir() + "tern_not_an_image.png";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    bool called = false;
    // A non-null start value, never dereferenced, so that a null result can only have come from
    // the callback.
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync(path, [&](Texture2D* t) {
        called = true;
        result = t;
    });
    runFramesUntil([&] { return called; });
    std::remove(path.c_str());
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
    // A failed load leaves no entry behind under its path.
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
}

} // namespace
