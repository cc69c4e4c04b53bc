// SpriteBatchNode: draws many sprites of one texture with a single command.
// It owns a TextureAtlas holding one quad per batched sprite, in drawing order;
// sprites added under it switch to batch mode and write their transformed quads
// into the atlas instead of drawing themselves.
//
//     auto* batch = tern::SpriteBatchNode::create(sheetTexture, 100);
//     auto* ball = tern::Sprite::createWithTexture(sheetTexture, tern::Rect(0, 0, 26, 37));
//     batch->addChild(ball);          // quad 0 of the atlas
//     scene->addChild(batch);
//
// Children are not visited: the batch node refreshes dirty quads and queues one
// batch command for the whole atlas.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "tern/2d/Node.h"
#include "tern/2d/TextureProtocol.h"
#include "tern/renderer/BatchCommand.h"

namespace tern {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // Quads reserved when no capacity is given.
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // A batch node of the texture with room for capacity quads; null on failure.
    static SpriteBatchNode* create(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode();
    ~SpriteBatchNode() override;

    // Sets up the atlas and the program; false for a null texture.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // A batch node of an empty texture.
    bool init() override;

    // The atlas texture.
    Texture2D* getTexture() const override;
    // Replaces the atlas texture and picks the blend function.
    void setTexture(Texture2D* texture) override;
    // Sets the blend function.
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    // The blend function.
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The atlas.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // The batched sprites in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Grows the atlas to n quads when it is smaller.
    void reserveCapacity(ssize_t newCapacity);
    // Puts the sprite's quad at index without adding it as a child.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // Adds the sprite and its children to the atlas.
    void appendChild(Sprite* sprite);
    // Takes the sprite and its children out of the atlas.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Marks the children for sorting and renumbering.
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Picks the blend function from the texture's premultiplied flag.
    void updateBlendFunc();

    std::string getDescription() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

protected:
    void growAtlas();
    void updateAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
};

} // namespace tern
