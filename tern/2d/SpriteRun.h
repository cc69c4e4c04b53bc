// SpriteRun: a node's visit hands it the runs of plain sprites among its
// children (Sprite itself, no children of their own). Thousands of such
// sprites, a swarm or a particle-like field, cost the frame mostly in
// per-sprite work that touches nothing but the sprite: its matrix, its
// culling test, its command and its quad moved to world space. That work is
// done in one tight loop (runs of a few thousand), or split over the
// ParallelFor pool (longer ones); the quads are then filed in child order on
// this thread, exactly as one draw after another would have filed them.
// Shorter runs, and every other child, are visited one by one as before.
// Where a run ends is remembered from frame to frame while no list of
// children anywhere changes (Node::getChildListsGeneration). A batch node's
// children, whose quads live in its atlas, are updated alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tern/base/Vector.h"
#include "tern/math/Math.h"

namespace tern {

class Node;
class Renderer;
class Sprite;
class TextureAtlas;

class SpriteRun {
public:
    // Runs shorter than this are visited child by child.
    static constexpr size_t kMinPreparedLength = 64;
    // Runs this long are shared with the pool; shorter ones are prepared on
    // this thread alone: waking helpers costs more than it saves (in time
    // and, more so, in processor time).
    static constexpr size_t kMinLength = 1024;
    static constexpr size_t kMinSharedLength = 8192;

    // Whether the child is a plain sprite with no children.
    static bool isPlainSprite(const Node* child);
    // Visits the run of plain sprites that starts at children[from] (with a
    // negative local order only, when `negativeOnly`). A run shorter than
    // kMinPreparedLength is visited child by child here, so that it is not
    // checked again. Returns the index past the children it visited: `from`
    // when there were none (fewer than kMinPreparedLength children left, or
    // the child at `from` not in a run), and the caller visits that child itself.
    static size_t visit(Renderer* renderer, const Vector<Node*>& children, size_t from, bool negativeOnly,
                        const Mat4& parentTransform, uint32_t parentFlags);
    // Brings a batch node's children's quads in its atlas up to date, as
    // their updateTransform would: plain sprites on several threads, written
    // straight to their own atlas slots, then every other child one by one
    // (each child's update touches only its own subtree and slots). False,
    // with nothing done, when there are too few children to share.
    static bool updateBatch(const Vector<Node*>& children, TextureAtlas* atlas);

private:
    // The index past the run of plain sprites that starts at children[from].
    static size_t findRunEnd(const Vector<Node*>& children, size_t from, bool negativeOnly);
    // Starts loading what preparing the sprite a few places ahead reads and
    // writes: the node's transform fields, its matrices, and its texture,
    // command and quad.
    static void prefetchSprite(const Sprite* sprite);
};

} // namespace tern
