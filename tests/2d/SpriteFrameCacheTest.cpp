// The sprite-frame cache: sheets from files and dictionaries, aliases, frames
// kept from the first sheet that names them, and refused sheets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SpriteTestSupport.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrame.h"
#include "tern/2d/SpriteFrameCache.h"

namespace tern::test {
namespace {

using SpriteFrameCacheTest = SpriteTest;

// Without the environment variable the path is relative, so the tests then depend on the directory
// they are started from.
std::string dataPath(const char* name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/sprites/" + name;
}

// Builds a sheet with a single 4 x 4 frame in a 16 x 16 texture. The rect is text of the form
// {{x,y},{width,height}}, and aliases are further names for the same frame.
ValueMap format3Sheet(const char* frameName, ValueVector aliases, const char* rect = "{{0,0},{4,4}}")
{
    ValueMap frame{{"spriteSize", Value("{4,4}")}, {"textureRect", Value(rect)}, {"aliases", Value(aliases)}};
    ValueMap metadata{{"format", Value(3)}, {"size", Value("{16,16}")}};
    return ValueMap{{"frames", Value(ValueMap{{frameName, Value(frame)}})}, {"metadata", Value(metadata)}};
}

TEST_F(SpriteFrameCacheTest, SheetFileWithRotatedAndTrimmedFrames)
{
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dataPath("sheet.plist"));
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded(dataPath("sheet.plist")));

    SpriteFrame* arrow = cache->getSpriteFrameByName("arrow.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isRotated());
    // Being rotated, the frame covers an area 24 wide and 40 high in the texture, while the rect
    // reports 40 x 24.
    EXPECT_TRUE(arrow->getRect().equals(Rect(28, 0, 40, 24))); // size in sprite orientation
    ASSERT_NE(arrow->getTexture(), nullptr);
    EXPECT_EQ(arrow->getTexture()->getPixelsWide(), 128);

    SpriteFrame* star = cache->getSpriteFrameByName("star.png");
    ASSERT_NE(star, nullptr);
    // A trimmed frame keeps its untrimmed size and the offset of the trimmed part, so that a
    // sprite can still be laid out as if nothing had been cut off.
    EXPECT_EQ(star->getOriginalSize(), Size(32, 32));
    EXPECT_EQ(star->getOffset(), Vec2(-2, 3));
    // Frames of one sheet share a single texture object.
    EXPECT_EQ(star->getTexture(), arrow->getTexture());

    Sprite* sprite = Sprite::createWithSpriteFrameName("hero.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(26, 37));
}

TEST_F(SpriteFrameCacheTest, AliasesAndFirstFrameWins)
{
    auto* cache = SpriteFrameCache::getInstance();
    Texture2D* texture = makeTexture(16, 16, true);
    // The last argument is the name the sheet is remembered under, which matters when it is added
    // again below.
    cache->addSpriteFramesWithDictionary(format3Sheet("hero", {Value("a"), Value("b")}), texture, "one.plist");
    SpriteFrame* hero = cache->getSpriteFrameByName("hero");
    ASSERT_NE(hero, nullptr);
    // Compared as pointers: an alias leads to the very same frame object and not to a copy.
    EXPECT_EQ(cache->getSpriteFrameByName("a"), hero);
    EXPECT_EQ(cache->getSpriteFrameByName("b"), hero);
    EXPECT_EQ(cache->getSpriteFrameByName("c"), nullptr);

    // A later frame claiming alias "b" takes it; "hero" itself is not replaced.
    cache->addSpriteFramesWithDictionary(format3Sheet("villain", {Value("b")}), texture, "two.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("b"), cache->getSpriteFrameByName("villain"));
    // Offers "hero" again with its rect at (8, 8), so the origin checked below tells which of the
    // two frames was kept.
    cache->addSpriteFramesWithDictionary(format3Sheet("hero", {}, "{{8,8},{4,4}}"), texture, "three.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("hero"), hero);
    EXPECT_TRUE(hero->getRect().origin.equals(Vec2::ZERO));

    // Loading a sheet twice retains its frames once.
    const auto before = hero->getReferenceCount();
    cache->addSpriteFramesWithDictionary(format3Sheet("hero", {Value("a")}), texture, "one.plist");
    // The name one.plist is already loaded, so adding it again must leave the reference count as
    // it was.
    EXPECT_EQ(hero->getReferenceCount(), before);
}

TEST_F(SpriteFrameCacheTest, RefusedSheetsAreNotMarkedLoaded)
{
    auto* cache = SpriteFrameCache::getInstance();
    Texture2D* texture = makeTexture(16, 16, true);
    ValueMap frame{{"spriteSize", Value("{4,4}")},
                   {"vertices", Value("0 0 4 0 4 4")},
                   {"verticesUV", Value("0 0 4 0 4 4")},
                   {"triangles", Value("0 1 7")}}; // index 7 of 3 vertices
    // One broken frame refuses the whole sheet: the other frame is not cached either, and the name
    // is not marked as loaded, so a corrected sheet could still be added under it.
    ValueMap sheet{{"frames", Value(ValueMap{{"bad", Value(frame)}, {"good", Value(ValueMap{})}})},
                   {"metadata", Value(ValueMap{{"format", Value(3)}, {"size", Value("{16,16}")}})}};
    cache->addSpriteFramesWithDictionary(sheet, texture, "bad.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("bad"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("good"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("bad.plist"));

    // A file that cannot be found is refused in the same way, and its name stays unloaded.
    cache->addSpriteFramesWithFile(dataPath("missing.plist"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(dataPath("missing.plist")));

    // The same mesh with a valid index loads, and sprites draw it as a polygon.
    frame["triangles"] = Value("0 1 2");
    // The sheet was built from the earlier state of the frame, so the corrected one has to be put
    // in again.
    sheet["frames"] = Value(ValueMap{{"mesh", Value(frame)}});
    cache->addSpriteFramesWithDictionary(sheet, texture, "good.plist");
    SpriteFrame* mesh = cache->getSpriteFrameByName("mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->hasPolygonInfo());
    // A frame with its own triangles switches the sprite from the plain quad to the polygon mode.
    EXPECT_EQ(Sprite::createWithSpriteFrame(mesh)->getRenderMode(), Sprite::RenderMode::POLYGON);
}

} // namespace
} // namespace tern::test
