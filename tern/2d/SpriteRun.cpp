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
// instead of the sprite itself.
struct Prepared {
    enum State : uint8_t { NOTHING, STAGED, COMMAND };
    TrianglesCommand* command;
    uint32_t materialID;
    float globalOrder;
    State state;
};

// Per-sprite results, reused from frame to frame (runs are visited on the
// rendering thread only, one at a time; a nested run cannot start inside one).
std::vector<Prepared>& preparedBuffer()
{
    static std::vector<Prepared> buffer;
    return buffer;
}

// Which children of a block belong to the run, found by several threads.
std::vector<uint8_t>& plainBuffer()
{
    static std::vector<uint8_t> buffer;
    return buffer;
}

constexpr size_t kGrain = 256;
constexpr size_t kPrepareAhead = 4;
constexpr size_t kScanAhead = 16;
constexpr size_t kWakeAfter = 64;

} // namespace

void SpriteRun::prefetchSprite(const Sprite* sprite)
{
    const auto bytesBetween = [](const void* from, const void* to) {
        return static_cast<size_t>(static_cast<const char*>(to) - static_cast<const char*>(from));
    };
    prefetchBytes(&sprite->_position, bytesBetween(&sprite->_position, &sprite->_children));
    prefetchBytes(&sprite->_modelViewTransform, 2 * sizeof(Mat4));
    prefetchBytes(&sprite->_texture, bytesBetween(&sprite->_texture, &sprite->_quad + 1));
}

bool SpriteRun::isPlainSprite(const Node* child)
{
    return typeid(*child) == typeid(Sprite) && child->_children.empty();
}

size_t SpriteRun::visit(Renderer* renderer, const Vector<Node*>& children, size_t from, bool negativeOnly,
                        const Mat4& parentTransform, uint32_t parentFlags)
{
    const size_t size = children.size();
    if (size - from < kMinLength) return from;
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
        // A run is likely now: the helpers wake while the rest is checked.
        if (++end - from == kWakeAfter) pool->wake();
    }
    if (end - from < kMinLength) {
        // Too short to share: visit it here, so the caller does not scan it again.
        for (size_t i = from; i < end; ++i) {
            Node* child = children.at(i);
            child->retain();
            child->visit(renderer, parentTransform, parentFlags);
            child->release();
        }
        return end;
    }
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
        while (k < block && plain[k]) ++k;
        end += k;
        if (k < block) break;
    }
    const size_t count = end - from;

    // Culling is set up by the first test of a pass: take it now, before
    // several threads test at once.
    const Camera* camera = Camera::getVisitingCamera();
    if (camera != nullptr) renderer->checkVisibility(Mat4::IDENTITY, Size::ZERO);

    std::vector<Prepared>& prepared = preparedBuffer();
    if (prepared.size() < count) prepared.resize(count);
    V3F_C4B_T2F* room = renderer->reserveStagedQuads(static_cast<int>(count));
    Node* const* sprites = list.data() + from;

    pool->run(count, kGrain, [&](size_t begin, size_t stop) {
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
            out.command = command;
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

    // File in child order, as the draws one by one would have.
    for (size_t k = 0; k < count; ++k) {
        const Prepared& p = prepared[k];
        if (p.state == Prepared::STAGED)
            renderer->addStagedQuad(p.command, p.materialID, p.globalOrder, room + 4 * k);
        else if (p.state == Prepared::COMMAND)
            renderer->addCommand(p.command);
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
    ParallelFor::getInstance()->run(count, kGrain, [&](size_t begin, size_t stop) {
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
