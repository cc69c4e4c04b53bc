// Texture atlases and sprite batch nodes: quad insertion, removal and
// resizing, atlas indices in drawing order, growth and index shifts.
#include <gtest/gtest.h>

#include <vector>

#include "SpriteTestSupport.h"
#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBatchNode.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern::test {
namespace {

using SpriteBatchTest = SpriteTest;

TEST_F(SpriteBatchTest, AtlasGrowthAndAppendOrder)
{
    Texture2D* texture = makeTexture(32, 32, true);
    // A capacity of 0 is replaced by 29, so a batch always starts with room for quads here.
    SpriteBatchNode* batch = SpriteBatchNode::create(texture, 0);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // Fills the atlas to its last slot without growing it. The next child needs slot 29, and the
    // growth to 40 leaves ten slots spare.
    for (int i = 0; i < 29; ++i)
        batch->addChild(Sprite::createWithTexture(texture, Rect(0, 0, 4, 4)));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(Sprite::createWithTexture(texture, Rect(0, 0, 4, 4)));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);

    // A sprite with two children: parent, child, child.
    SpriteBatchNode* family = SpriteBatchNode::create(texture);
    Sprite* parent = Sprite::createWithTexture(texture);
    Sprite* a = Sprite::createWithTexture(texture);
    Sprite* b = Sprite::createWithTexture(texture);
    // The children are attached before their parent joins the batch, so adding the parent has to
    // take in its whole subtree.
    parent->addChild(a);
    parent->addChild(b);
    family->addChild(parent);
    // Children of z 0 come after their parent, in the order they were added, without an explicit
    // sort.
    EXPECT_EQ(parent->getAtlasIndex(), 0);
    EXPECT_EQ(a->getAtlasIndex(), 1);
    EXPECT_EQ(b->getAtlasIndex(), 2);
    // The batch also takes over sprites that are not its direct children: they get its render mode
    // and point back to it.
    EXPECT_EQ(a->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
    EXPECT_EQ(a->getBatchNode(), family);

    // insertQuadFromSprite on a full atlas grows it first.
    SpriteBatchNode* letters = SpriteBatchNode::create(texture, 29);
    // Counts all 29 slots as used without adding sprites, so index 29 is one past the last slot
    // and the insertion has to make room.
    letters->getTextureAtlas()->increaseTotalQuadsWith(29);
    Sprite* letter = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
    letters->insertQuadFromSprite(letter, 29);
    EXPECT_EQ(letters->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(letters->getTextureAtlas()->getTotalQuads(), 30);
    EXPECT_EQ(letter->getAtlasIndex(), 29);
}

// A sprite with another parent is refused by the batch and by a batched
// sprite before either puts it into the atlas.
TEST_F(SpriteBatchTest, ASpriteWithAnotherParentStaysOutOfTheAtlas)
{
    Texture2D* texture = makeTexture(32, 32, true);
    SpriteBatchNode* batch = SpriteBatchNode::create(texture);
    // A sprite already in the batch, needed to try the second way in: a child added to it would
    // join the same atlas.
    Sprite* batched = Sprite::createWithTexture(texture);
    batch->addChild(batched);
    Node* owner = Node::create();
    Sprite* stray = Sprite::createWithTexture(texture);
    owner->addChild(stray);

    batch->addChild(stray);
    batched->addChild(stray);
    EXPECT_EQ(stray->getParent(), owner);
    EXPECT_EQ(stray->getBatchNode(), nullptr);
    // One descendant and one quad, both belonging to the batched sprite. The two counts must
    // agree, as a quad without its descendant would shift later indices.
    EXPECT_EQ(batch->getDescendants().size(), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
}

TEST_F(SpriteBatchTest, RemovalShiftsLaterIndices)
{
    Texture2D* texture = makeTexture(32, 32, true);
    SpriteBatchNode* batch = SpriteBatchNode::create(texture);
    Sprite* s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
        s[i]->setPosition(10.0f * i, 0);
        batch->addChild(s[i]);
    }
    // The sprite is inspected after the batch has let go of it, so the test holds its own
    // reference until then.
    s[0]->retain();
    batch->removeChild(s[0], true);
    // Removing the first sprite moves both later ones down by one, from 1 and 2 to 0 and 1, which
    // keeps the used slots contiguous.
    EXPECT_EQ(s[1]->getAtlasIndex(), 0);
    EXPECT_EQ(s[2]->getAtlasIndex(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    // The removed sprite draws itself again.
    EXPECT_EQ(s[0]->getBatchNode(), nullptr);
    EXPECT_EQ(s[0]->getRenderMode(), Sprite::RenderMode::QUAD);
    // -1 means that the sprite has no slot in an atlas.
    EXPECT_EQ(s[0]->getAtlasIndex(), -1);
    s[0]->release();

    batch->removeAllChildrenWithCleanup(true);
    // Quads and descendants must be emptied together, since the descendants are indexed by atlas
    // slot.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
}

TEST_F(SpriteBatchTest, ZOrderDecidesAtlasOrder)
{
    Texture2D* texture = makeTexture(32, 32, true);
    // The expected values are slots listed by sprite, not sprites listed by slot. In the last row
    // second (-1) takes slot 0, the parent slot 1 and first (1) slot 2, which reads {1, 2, 0}.
    struct Case {
        int firstZ, secondZ;
        std::vector<int> expected; // atlas index of parent, first, second
    } cases[] = {
        {-2, -1, {2, 0, 1}}, // only negative children: the parent after them
        {0, 1, {0, 1, 2}},   // first child at 0: the parent before them
        {-1, 1, {1, 0, 2}},  // the parent between
        {1, -1, {1, 2, 0}},  // reordered by z, not by insertion
    };
    for (const auto& c : cases) {
        SpriteBatchNode* batch = SpriteBatchNode::create(texture);
        Sprite* parent = Sprite::createWithTexture(texture);
        batch->addChild(parent);
        Sprite* first = Sprite::createWithTexture(texture);
        Sprite* second = Sprite::createWithTexture(texture);
        parent->addChild(first, c.firstZ);
        parent->addChild(second, c.secondZ);
        // Adding a child does not settle the order by z; the sort does, so the indices are read
        // after it.
        batch->sortAllChildren();
        // The indices are ssize_t, and a braced vector of int does not accept a narrowing
        // conversion, hence the casts.
        EXPECT_EQ(
            (std::vector<int>{int(parent->getAtlasIndex()), int(first->getAtlasIndex()), int(second->getAtlasIndex())}),
            c.expected)
            << c.firstZ << " " << c.secondZ;
        // The descendants follow the atlas.
        const auto& d = batch->getDescendants();
        // The invariant behind index shifts: the descendant at position i owns quad i.
        for (size_t i = 0; i < d.size(); ++i)
            EXPECT_EQ(d[i]->getAtlasIndex(), static_cast<ssize_t>(i));
    }
}

TEST_F(SpriteBatchTest, DrawRefreshesQuadsAndHidesInvisibleSprites)
{
    Texture2D* texture = makeTexture(32, 32, true);
    SpriteBatchNode* batch = SpriteBatchNode::create(texture);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
    // With the anchor at the lower-left corner the quad starts exactly at the sprite's position,
    // so a 4 x 4 sprite at (10, 20) ends at (14, 24).
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(10, 20);
    batch->addChild(sprite);
    Renderer* renderer = director->getRenderer();
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // The pointer is reused after the next draw, which holds as long as the atlas does not grow in
    // between.
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    expectXY(quads[0].bl.vertices, 10, 20, "moved");
    expectXY(quads[0].tr.vertices, 14, 24, "moved");

    sprite->setVisible(false);
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // A hidden sprite keeps its slot and has its quad collapsed, so the indices of other sprites
    // do not move.
    expectXY(quads[0].tr.vertices, 0, 0, "hidden");
    renderer->clean();

    // An invisible batch node neither sorts nor draws.
    Sprite* under = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
    batch->addChild(under, -1);
    batch->setVisible(false);
    batch->visit(renderer, Mat4::IDENTITY, 0);
    // Appended at slot 1 in spite of its z of -1, and left there by the visit because the batch is
    // invisible. The visible visit below sorts it to slot 0.
    EXPECT_EQ(under->getAtlasIndex(), 1);
    batch->setVisible(true);
    batch->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(under->getAtlasIndex(), 0);
    renderer->clean();
}

TEST_F(SpriteBatchTest, BatchedQuadsFollowFlipsRectsAndTheAtlasTexture)
{
    SpriteBatchNode* batch = SpriteBatchNode::create(makeTexture(32, 32, true));
    Sprite* sprite = Sprite::createWithTexture(batch->getTexture(), Rect(0, 0, 4, 4));
    batch->addChild(sprite);
    Renderer* renderer = director->getRenderer();
    // Draws first, because quads are refreshed there, then returns the quad by value. Each result
    // is a snapshot that later draws do not change.
    const auto drawn = [&] {
        batch->draw(renderer, Mat4::IDENTITY, 0);
        return batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()];
    };
    V3F_C4B_T2F_Quad quad = drawn();
    // 4 of 32 pixels is 0.125. The v coordinate runs downwards from the top of the texture, so the
    // bottom corner has 0.125 and the top corner 0.
    expectTex(quad.bl.texCoords, 0.0f, 0.125f, "as made");
    expectTex(quad.tr.texCoords, 0.125f, 0.0f, "as made");

    sprite->setFlippedX(true);
    quad = drawn();
    // A horizontal flip swaps the u coordinates of left and right and leaves v alone.
    expectTex(quad.bl.texCoords, 0.125f, 0.125f, "flipped");
    expectTex(quad.tr.texCoords, 0.0f, 0.0f, "flipped");
    sprite->setPosition(5, 5);
    quad = drawn();
    // Moving the sprite makes its quad be worked out again, which must not lose the flip.
    expectTex(quad.bl.texCoords, 0.125f, 0.125f, "flipped, then moved");

    // Fractions of the new texture's size, from the sprite's next update.
    batch->setTexture(makeTexture(64, 64, true));
    // The move makes the sprite update, and with it the coordinates. The same 4 pixels are now 4 /
    // 64 = 0.0625, and the flip still puts the larger u on the left.
    sprite->setPosition(6, 6);
    quad = drawn();
    expectTex(quad.bl.texCoords, 0.0625f, 0.0625f, "on a larger texture");
    sprite->setVertexRect(Rect(8, 0, 4, 8));
    // Marked dirty by hand so that the next draw works out the quad again from the new rect.
    sprite->setDirty(true);
    quad = drawn();
    // The sprite is still flipped, so the right corner takes the rect's left edge: u is 8 / 64 =
    // 0.125, and v is 8 / 64 = 0.125. Unflipped, u would be 12 / 64 = 0.1875.
    expectTex(quad.br.texCoords, 0.125f, 0.125f, "another rect");
    renderer->clean();
}

TEST_F(SpriteBatchTest, BatchedChildrenArePlacedThroughTheirParents)
{
    Texture2D* texture = makeTexture(32, 32, true);
    SpriteBatchNode* batch = SpriteBatchNode::create(texture);
    // The zero anchor makes a sprite's position its lower-left corner, and also the origin that
    // its children are measured from.
    const auto makeSprite = [&](float x, float y) {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(x, y);
        return sprite;
    };
    Sprite* parent = makeSprite(10, 20);
    batch->addChild(parent);
    Renderer* renderer = director->getRenderer();
    // The parent's quad is worked out while it has no children yet.
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // Added after the parent's quad was made, so these two must be worked out although the parent
    // itself has not moved.
    Sprite* child = makeSprite(1, 2);
    Sprite* grandchild = makeSprite(1, 1);
    parent->addChild(child);
    child->addChild(grandchild);
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // Offsets add up along the chain: (10, 20) + (1, 2) = (11, 22), and the grandchild adds (1, 1)
    // to that.
    expectXY(quads[child->getAtlasIndex()].bl.vertices, 11, 22, "child");
    expectXY(quads[grandchild->getAtlasIndex()].bl.vertices, 12, 23, "grandchild");

    parent->setScale(2.0f);
    parent->setPosition(30, 40);
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // The parent's scale covers its own size and its descendants' offsets and sizes. Its far
    // corner is 30 + 4 x 2 = 38, the child starts at 30 + 1 x 2 = 32 and ends at 32 + 4 x 2 = 40,
    // and the grandchild starts at 32 + 1 x 2 = 34.
    expectXY(quads[parent->getAtlasIndex()].tr.vertices, 38, 48, "parent moved and scaled");
    expectXY(quads[child->getAtlasIndex()].bl.vertices, 32, 44, "child follows");
    expectXY(quads[child->getAtlasIndex()].tr.vertices, 40, 52, "child follows");
    expectXY(quads[grandchild->getAtlasIndex()].bl.vertices, 34, 46, "grandchild follows");

    // Taken out of the chain: the grandchild now hangs from the parent alone.
    child->removeChild(grandchild, true);
    grandchild = makeSprite(3, 3);
    parent->addChild(grandchild);
    batch->draw(renderer, Mat4::IDENTITY, 0);
    // 30 + 3 x 2 = 36 and 40 + 3 x 2 = 46. Were the child still in the chain, the result would be
    // (38, 50).
    expectXY(quads[grandchild->getAtlasIndex()].bl.vertices, 36, 46, "re-parented");
    renderer->clean();
}

} // namespace
} // namespace tern::test
