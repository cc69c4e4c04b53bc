// Glyph atlases and their cache: sharing and release, purges with labels
// alive, page filling, GBK codes and the FreeType shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "TextTestSupport.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerCustom.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FontCharMap.h"
#include "tern/text/Label.h"

namespace tern::test {
namespace {

using FontAtlasTest = TextTest;

TEST_F(FontAtlasTest, CacheSharesAtlasesByFontSizeAndStyle)
{
    TTFConfig plain(kDejaVuBold, 20);
    TTFConfig outlined(kDejaVuBold, 20, GlyphCollection::DYNAMIC, nullptr, false, 2);
    TTFConfig distance(kDejaVuBold, 20, GlyphCollection::DYNAMIC, nullptr, true, 0);
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&plain);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&plain), a);
    FontAtlas* b = FontAtlasCache::getFontAtlasTTF(&outlined);
    FontAtlas* c = FontAtlasCache::getFontAtlasTTF(&distance);
    EXPECT_NE(b, a);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // A distance field with an outline is the plain outlined request.
    TTFConfig both = outlined;
    // The copy keeps the outline of 2, so the lookup lands on b and the cache still holds three
    // atlases.
    both.distanceFieldEnabled = true;
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&both), b);
    EXPECT_EQ(FontAtlasCache::size(), 3u);

    // Released by its only holder, the entry goes; held elsewhere, it stays.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(c));
    EXPECT_EQ(FontAtlasCache::size(), 2u);
    // The extra reference plays the second holder. The first release only takes a reference back
    // and the entry stays (size 2); the second finds no other holder and removes it, which leaves
    // the outlined atlas alone in the cache (size 1).
    a->retain();
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_EQ(FontAtlasCache::size(), 2u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_EQ(FontAtlasCache::size(), 1u);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasTest, PreparingLettersRendersOnlyNewOnes)
{
    TTFConfig config(kDejaVuBold, 20);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"ab c"));
    // The result tells whether anything had to be rendered: both letters are known from the call
    // before, in whatever order they come.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"ba"));
    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U' ', space));
    // A space has no pixels to place, but it still needs a definition, because its advance moves
    // the next letter.
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'a', a));
    EXPECT_GT(a.width, 0);
    EXPECT_EQ(a.textureID, 0);
}

TEST_F(FontAtlasTest, GlyphsFillNewPagesAndOneNoPageHoldsIsSkipped)
{
    TTFConfig big(kDejaVuBold, 150);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&big);
    atlas->prepareLetterDefinitions(U"ABCDEFGHIJKLMNOP");
    EXPECT_GE(atlas->getCurrentPage(), 1);
    // Page indices start at 0, so a current page of 1 means two textures.
    EXPECT_EQ(atlas->getTextures().size(), static_cast<size_t>(atlas->getCurrentPage() + 1));
    FontLetterDefinition p;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'P', p));
    EXPECT_LE(p.textureID, atlas->getCurrentPage());

    // A glyph taller than a page: skipped with a log line, the advance kept.
    TTFConfig huge(kDejaVuBold, 700);
    FontAtlas* hugeAtlas = FontAtlasCache::getFontAtlasTTF(&huge);
    LogCapture log;
    hugeAtlas->prepareLetterDefinitions(U"W");
    EXPECT_TRUE(log.contains("does not fit a page"));
    FontLetterDefinition w;
    EXPECT_TRUE(hugeAtlas->getLetterDefinitionForChar(U'W', w));
    EXPECT_EQ(w.width, 0);
    EXPECT_GT(w.xAdvance, 0);
    // The refused glyph must not open a page either: the atlas stays on its first.
    EXPECT_EQ(hugeAtlas->getCurrentPage(), 0);
}

TEST_F(FontAtlasTest, PurgeWithAHolderKeepsItAndSendsPurgeThenReset)
{
    TTFConfig config(kDejaVuBold, 20);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    atlas->prepareLetterDefinitions(U"abc");
    const float lineHeight = atlas->getLineHeight();
    // Without this reference the purge would drop the last one and free the atlas before the
    // checks below.
    atlas->retain();
    std::vector<std::string> events;
    auto* purge =
        EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { events.push_back("purge"); });
    auto* reset =
        EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom*) { events.push_back("reset"); });
    // The two listeners wait for different events, so the order in the vector is the order in
    // which the purge sends them.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(purge, 1);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(reset, 1);

    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(events, (std::vector<std::string>{"purge", "reset"}));
    EXPECT_EQ(FontAtlasCache::size(), 0u);
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());
    // The purge drops the letter definitions and leaves one page to start from; the line height
    // read before it must survive.
    EXPECT_EQ(atlas->getTextures().size(), 1u);
    EXPECT_EQ(atlas->getLineHeight(), lineHeight);
    // Both callbacks write to a local vector, so they must go before the test returns.
    director->getEventDispatcher()->removeEventListener(purge);
    director->getEventDispatcher()->removeEventListener(reset);
    atlas->release();
}

TEST_F(FontAtlasTest, PurgeWhileLabelsHoldTheAtlasLeavesThemDrawing)
{
    // Two labels share the atlas; answering the purge they give it back,
    // which must not free it while it is still dispatching.
    Scene* scene = Scene::create();
    Label* first = Label::createWithTTF("Purge", kDejaVuBold, 24);
    Label* second = Label::createWithTTF("Purge", kDejaVuBold, 24);
    first->setPosition(100, 100);
    second->setPosition(100, 160);
    scene->addChild(first);
    scene->addChild(second);
    // A letter sprite handed out before the purge has to be the same object after it, since
    // callers may keep the pointer.
    Sprite* letter = first->getLetter(0);
    ASSERT_NE(letter, nullptr);
    EXPECT_GT(litPixels(renderFrame(scene)), 100);

    FontAtlasCache::purgeCachedData();
    EXPECT_NE(first->getFontAtlas(), nullptr);
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    EXPECT_EQ(first->getLetter(0), letter);
    // One more frame after the purge shows that the labels draw from the atlas they hold now.
    director->mainLoop(1 / 60.0f);
    EXPECT_GT(
        litPixels(flipRows(readPixels(0, 0, kGLContextWidth, kGLContextHeight), kGLContextWidth, kGLContextHeight)),
        100);
}

// Exposes the GBK conversion.
class GbkAtlas : public FontAtlas {
public:
    using FontAtlas::FontAtlas;
    std::unordered_map<unsigned int, unsigned int> codes(const std::u32string& text)
    {
        std::unordered_map<unsigned int, unsigned int> map;
        conversionU32TOGB2312(text, map);
        return map;
    }
};

TEST_F(FontAtlasTest, GbkCodesStayAlignedPastMultiByteCharacters)
{
    std::vector<unsigned char> pixels(16 * 16 * 4, 0);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 16, 16,
                          Size(16, 16));
    FontCharMap* font = FontCharMap::create(texture, 16, 16, 0);
    // Made directly and not through the cache, so the test owns the reference and releases it at
    // the end.
    auto* atlas = new GbkAtlas(*font);
    // U+00B7 is two bytes in GBK: the characters after it keep their own codes.
    auto codes = atlas->codes(U"a\u00b7\u4e2d\u6587");
    EXPECT_EQ(codes[U'a'], static_cast<unsigned int>('a'));
    EXPECT_EQ(codes[0x00B7], 0xB7u);
    // In GBK the text is the bytes 61, A1 A4, D6 D0, CE C4. A reader that took U+00B7 for a single
    // byte would pair A4 with D6 and shift the codes after it.
    EXPECT_EQ(codes[0x4E2D], 0xD6D0u);
    EXPECT_EQ(codes[0x6587], 0xCEC4u);
    atlas->release();
    texture->release();
}

TEST_F(FontAtlasTest, FreeTypeShutsDownOnlyWhenNoFaceIsAlive)
{
    auto* font = FontFreeType::create(kDejaVuBold, 12, GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    // Keeps this font alive when the pool is cleared; the second has no such reference and goes
    // with the pool.
    font->retain();
    auto* second = FontFreeType::create(kDejaVuBold, 14, GlyphCollection::DYNAMIC, nullptr, false, 0);
    // The two sizes share one copy of the file's data, and each font object counts as one user.
    EXPECT_EQ(FontFreeType::fontDataUseCount(kDejaVuBold), 2);
    PoolManager::getInstance()->getCurrentPool()->clear(); // drops the second
    EXPECT_EQ(FontFreeType::fontDataUseCount(kDejaVuBold), 1);
    (void)second;

    FontFreeType::shutdownFreeType();
    // With a face alive the shutdown is put off; the last release carries it out, as the check
    // after it shows.
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialised());
    int count = 0;
    int* kerning = font->getHorizontalKerningForTextUTF32(U"AV", count); // the face still works
    EXPECT_EQ(count, 2);
    // The array has one entry a character and belongs to the caller.
    delete[] kerning;
    font->release();
    EXPECT_FALSE(FontFreeType::isFreeTypeInitialised());
    EXPECT_EQ(FontFreeType::fontDataUseCount(kDejaVuBold), 0);
}

} // namespace
} // namespace tern::test
