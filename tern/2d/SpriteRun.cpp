#include "tern/2d/SpriteRun.h"

#include <atomic>
#include <typeinfo>
#include <vector>

#include "tern/2d/Camera.h"
#include "tern/2d/Sprite.h"
#include "tern/base/ParallelFor.h"
#include "tern/base/Prefetch.h"
#include "tern/renderer/Renderer.h"
#include "tern/renderer/TextureAtlas.h"

namespace tern {

namespace {

// What a sprite's share of the work left for the filing pass, read there
// instead of the sprite itself. The commands stand apart, in a row, so that a
// span of staged quads is filed with one copy of its commands.
struct Prepared {
    enum State : uint8_t { NOTHING, STAGED, COMMAND };
    uint32_t materialID;
    float globalOrder;
    State state;
};

// Per-sprite results, reused from frame to frame (runs are visited on the
// rendering thread only, one at a time; a nested run cannot start inside one).
struct PreparedBuffer {
    std::vector<Prepared> prepared;
    std::vector<TrianglesCommand*> commands;
};
PreparedBuffer& preparedBuffer()
{
    static PreparedBuffer buffer;
    return buffer;
}

// Which children of a block belong to the run, found by several threads.
std::vector<uint8_t>& plainBuffer()
{
    static std::vector<uint8_t> buffer;
    return buffer;
}

// Runs found in earlier frames, valid while no list of children changes:
// the same parents are visited frame after frame, and finding a long run
// reads two lines of every sprite in it.
struct KnownRun {
    const Vector<Node*>* children;
    size_t from;
    bool negativeOnly;
    uint64_t generation;
    size_t end;
};
constexpr size_t kKnownRuns = 8;
KnownRun g_knownRuns[kKnownRuns];
size_t g_nextKnownRun = 0;

KnownRun* knownRun(const Vector<Node*>& children, size_t from, bool negativeOnly)
{
    const uint64_t generation = Node::getChildListsGeneration();
    for (KnownRun& run : g_knownRuns)
        if (run.children == &children && run.from == from && run.negativeOnly == negativeOnly &&
            run.generation == generation)
            return &run;
    return nullptr;
}

void rememberRun(const Vector<Node*>& children, size_t from, bool negativeOnly, size_t end)
{
    g_knownRuns[g_nextKnownRun] = {&children, from, negativeOnly, Node::getChildListsGeneration(), end};
    g_nextKnownRun = (g_nextKnownRun + 1) % kKnownRuns;
}

constexpr size_t kGrain = 256;
constexpr size_t kPrepareAhead = 4;
constexpr size_t kScanAhead = 16;
// A run this long is likely to reach the pool's share: the helpers wake while the rest is checked.
constexpr size_t kWakeAfter = SpriteRun::kMinLength / 2;

// Calls body(0, count) on this thread for runs shorter than kMinSharedLength, else shares it with the pool.
template <typename Body> void prepareAll(size_t count, Body&& body)
{
    if (count < SpriteRun::kMinSharedLength)
        body(size_t{0}, count);
    else
        ParallelFor::getInstance()->run(count, kGrain, body);
}

} // namespace

void SpriteRun::prefetchSprite(const Sprite* sprite)
{
    const auto bytesBetween = [](const void* from, const void* to) {
        return static_cast<size_t>(static_cast<const char*>(to) - static_cast<const char*>(from));
    };
    // The node's head up to its cached model-view, then the sprite's
    // material and flags, its command and its quad, as one span of lines.
    prefetchBytes(&sprite->_position, bytesBetween(&sprite->_position, &sprite->_quad + 1));
}

bool SpriteRun::isPlainSprite(const Node* child)
{
    return typeid(*child) == typeid(Sprite) && child->_children.empty();
}

size_t SpriteRun::findRunEnd(const Vector<Node*>& children, size_t from, bool negativeOnly)
{
    const size_t size = children.size();
    ParallelFor* pool = ParallelFor::getInstance();
    const std::vector<Node*>& list = children.data();
    const auto inRun = [&](const Node* child) {
        return (!negativeOnly || child->_localZOrder < 0) && isPlainSprite(child);
    };
    // The first kMinLength children here, one by one: a short run costs no
    // more than its own length to find.
    size_t end = from;
    while (end < size && end - from < kMinLength) {
        // Each check reads two lines of the child (its kind and its children).
        if (end + kScanAhead < size) prefetchBytes(list[end + kScanAhead], 2 * kCacheLineBytes);
        if (!inRun(list[end])) break;
        if (++end - from == kWakeAfter && size - from >= SpriteRun::kMinSharedLength) pool->wake();
    }
    if (end - from < kMinLength) return end;
    // The rest on every thread, in blocks as long as the run so far: checking
    // past its end costs at most as much again.
    std::vector<uint8_t>& plain = plainBuffer();
    while (end < size) {
        const size_t block = std::min(size - end, end - from);
        if (plain.size() < block) plain.resize(block);
        const size_t start = end;
        pool->run(block, kGrain, [&](size_t begin, size_t stop) {
            for (size_t k = begin; k < stop; ++k) {
                if (k + kScanAhead < stop) prefetchBytes(list[start + k + kScanAhead], 2 * kCacheLineBytes);
                plain[k] = inRun(list[start + k]);
            }
        });
        size_t k = 0;
        while (k < block && plain[k])
            ++k;
        end += k;
        if (k < block) break;
    }
    return end;
}

size_t SpriteRun::visit(Renderer* renderer, const Vector<Node*>& children, size_t from, bool negativeOnly,
                        const Mat4& parentTransform, uint32_t parentFlags)
{
    const size_t size = children.size();
    if (size - from < kMinPreparedLength) return from;
    const std::vector<Node*>& list = children.data();
    // Where the run ends, as found in an earlier frame when no list of
    // children has changed since, or found now.
    KnownRun* known = knownRun(children, from, negativeOnly);
    size_t end;
    if (known != nullptr) {
        end = known->end;
    } else {
        end = findRunEnd(children, from, negativeOnly);
        rememberRun(children, from, negativeOnly, end);
    }
    if (end - from < kMinPreparedLength) {
        // Too short to prepare apart: visit it here, so the caller does not scan it again.
        for (size_t i = from; i < end; ++i) {
            Node* child = children.at(i);
            child->retain();
            child->visit(renderer, parentTransform, parentFlags);
            child->release();
        }
        return end;
    }
    const size_t count = end - from;

    // Culling is set up by the first test of a pass, which writes the
    // renderer's culling state; the threads below only read it
    // (Sprite::prepareQuad takes isCullingFor's branch). So the first test is
    // made here, on this thread, before the run is shared out; setting culling
    // up inside a body is an assertion failure (Renderer::prepareCulling).
    const Camera* camera = Camera::getVisitingCamera();
    if (camera != nullptr) renderer->checkVisibility(Mat4::IDENTITY, Size::ZERO);

    PreparedBuffer& buffer = preparedBuffer();
    if (buffer.prepared.size() < count) {
        buffer.prepared.resize(count);
        buffer.commands.resize(count);
    }
    Prepared* const prepared = buffer.prepared.data();
    TrianglesCommand** const commands = buffer.commands.data();
    V3F_C4B_T2F* room = renderer->reserveStagedQuads(static_cast<int>(count));
    Node* const* sprites = list.data() + from;

    prepareAll(count, [&](size_t begin, size_t stop) {
        for (size_t k = begin; k < stop; ++k) {
            if (k + kPrepareAhead < stop) prefetchSprite(static_cast<const Sprite*>(sprites[k + kPrepareAhead]));
            auto* sprite = static_cast<Sprite*>(sprites[k]);
            Prepared& out = prepared[k];
            out.state = Prepared::NOTHING;
            // As Node::visit does for a child without children.
            if (!sprite->_visible) continue;
            const bool visitable = sprite->isVisitableByVisitingCamera();
            const uint32_t flags = sprite->processParentFlags(parentTransform, parentFlags, visitable);
            if (!visitable || !sprite->prepareQuad(renderer, sprite->_modelViewTransform, flags)) continue;
            TrianglesCommand* command = &sprite->_trianglesCommand;
            commands[k] = command;
            if (renderer->stagesQuad(*command)) {
                Renderer::transformQuad(room + 4 * k, *command);
                out.materialID = command->getMaterialID();
                out.globalOrder = command->getGlobalOrder();
                out.state = Prepared::STAGED;
            } else {
                out.state = Prepared::COMMAND;
            }
        }
    });

    // File in child order, as the draws one by one would have: each span of
    // staged quads that share material and order at once.
    for (size_t k = 0; k < count;) {
        const Prepared& p = prepared[k];
        if (p.state == Prepared::STAGED) {
            size_t next = k + 1;
            while (next < count && prepared[next].state == Prepared::STAGED &&
                   prepared[next].materialID == p.materialID && prepared[next].globalOrder == p.globalOrder)
                ++next;
            renderer->addStagedQuads(commands + k, static_cast<int>(next - k), p.materialID, p.globalOrder,
                                     room + 4 * k);
            k = next;
            continue;
        }
        if (p.state == Prepared::COMMAND) renderer->addCommand(commands[k]);
        ++k;
    }
    return end;
}

bool SpriteRun::updateBatch(const Vector<Node*>& children, TextureAtlas* atlas)
{
    const size_t count = children.size();
    if (count < kMinLength || atlas == nullptr) return false;
    const std::vector<Node*>& list = children.data();
    // Edited in place: the atlas stays marked changed only when a quad was written.
    const bool wasDirty = atlas->isDirty();
    V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    const ssize_t total = atlas->getTotalQuads();
    std::atomic<bool> written{false};
    // Children left for this thread, in order.
    static std::vector<uint8_t> later;
    if (later.size() < count) later.resize(count);
    prepareAll(count, [&](size_t begin, size_t stop) {
        bool wrote = false;
        for (size_t k = begin; k < stop; ++k) {
            if (k + kScanAhead < stop) prefetchBytes(list[k + kScanAhead], 2 * kCacheLineBytes);
            Node* child = list[k];
            later[k] = 0;
            if (!isPlainSprite(child)) {
                later[k] = 1;
                continue;
            }
            auto* sprite = static_cast<Sprite*>(child);
            if (sprite->_textureAtlas != atlas || sprite->_atlasIndex < 0 || sprite->_atlasIndex >= total) {
                later[k] = 1;
                continue;
            }
            // As Sprite::updateTransform does, with the atlas slot written here.
            if (!sprite->_dirty) continue;
            sprite->updateBatchQuad();
            quads[sprite->_atlasIndex] = sprite->_quad;
            sprite->_recursiveDirty = false;
            sprite->_dirty = false;
            wrote = true;
        }
        if (wrote) written.store(true, std::memory_order_relaxed);
    });
    atlas->setDirty(wasDirty || written.load(std::memory_order_relaxed));
    for (size_t k = 0; k < count; ++k)
        if (later[k]) children.at(k)->updateTransform();
    return true;
}

} // namespace tern
