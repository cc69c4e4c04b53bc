// The node heap: aligned blocks that never overlap, a freed block reused by
// the next of its size, regions chained as they fill, the tail of a full
// region kept for a smaller block, large blocks from the general heap, empty
// regions given back, its statistics, nodes of every kind made and freed
// through it, and (under AddressSanitizer) every byte not handed out poisoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "tern/2d/Sprite.h"
#include "tern/base/NodeHeap.h"

using tern::NodeHeap;

namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % NodeHeap::kAlignment == 0; }

// Whether any two of the blocks overlap.
bool anyOverlap(std::vector<std::pair<const char*, std::size_t>> blocks)
{
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i)
        if (blocks[i - 1].first + blocks[i - 1].second > blocks[i].first) return true;
    return false;
}

} // namespace

TEST(NodeHeapTest, BlocksAreAlignedApartAndReusedBySize)
{
    NodeHeap::Arena arena;
    const std::size_t sizes[] = {1, 63, 64, 65, 640, 1216, NodeHeap::kLargest, NodeHeap::kLargest + 1, 100000};
    std::vector<std::pair<const char*, std::size_t>> blocks;
    for (std::size_t size : sizes) {
        for (int copy = 0; copy < 3; ++copy) {
            auto* block = static_cast<char*>(arena.tryAllocate(size));
            ASSERT_NE(block, nullptr) << size;
            EXPECT_TRUE(aligned(block)) << size;
            std::memset(block, 0xA5, size);
            blocks.emplace_back(block, size);
        }
    }
    EXPECT_FALSE(anyOverlap(blocks));

    // A freed block goes to the next request that rounds to its size, not to another size.
    void* sprite = arena.tryAllocate(1216);
    arena.release(sprite, 1216);
    void* other = arena.tryAllocate(640);
    EXPECT_NE(other, sprite);
    EXPECT_EQ(arena.tryAllocate(1200), sprite);
    arena.release(other, 640);
    for (const auto& [block, size] : blocks)
        arena.release(const_cast<char*>(block), size);
}

TEST(NodeHeapTest, RegionsChainAndAFullRegionsTailServesASmallerBlock)
{
    NodeHeap::Arena arena;
    constexpr std::size_t kSize = 1216;
    const std::size_t perRegion = NodeHeap::kRegionUsableBytes / kSize;
    const std::size_t tail = NodeHeap::kRegionUsableBytes - perRegion * kSize; // 704 bytes
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < perRegion * 2 + 5; ++i)
        blocks.push_back(static_cast<char*>(arena.tryAllocate(kSize)));
    EXPECT_EQ(arena.regionCount(), 3u);
    // In the order made, a block after the other within each region.
    EXPECT_EQ(blocks[1] - blocks[0], static_cast<std::ptrdiff_t>(kSize));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[perRegion]) % NodeHeap::kRegionBytes, 0u);
    // The tails of the two full regions, each too short for the next sprite,
    // are the next two blocks of their size, the newest first.
    EXPECT_EQ(arena.tryAllocate(tail), blocks[perRegion] + perRegion * kSize);
    EXPECT_EQ(arena.tryAllocate(tail), blocks[0] + perRegion * kSize);
    std::vector<std::pair<const char*, std::size_t>> spans;
    for (char* b : blocks)
        spans.emplace_back(b, kSize);
    EXPECT_FALSE(anyOverlap(spans));
}

TEST(NodeHeapTest, ThreadsMakeAndFreeBlocksTogether)
{
    NodeHeap::Arena arena;
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::vector<char*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                auto* block = static_cast<char*>(arena.tryAllocate(64 * (1 + i % 5)));
                block[0] = static_cast<char>(t);
                if (i % 3 == 0)
                    arena.release(block, 64 * (1 + i % 5));
                else
                    kept[t].push_back(block);
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<char*> all;
    for (int t = 0; t < kThreads; ++t)
        for (char* block : kept[t]) {
            EXPECT_EQ(block[0], static_cast<char>(t));
            all.push_back(block);
        }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(NodeHeapTest, NodesOfEveryKindLiveThereAligned)
{
    std::vector<tern::Node*> nodes;
    for (int i = 0; i < 100; ++i) {
        tern::Node* node = i % 2 ? static_cast<tern::Node*>(new tern::Sprite()) : new tern::Node();
        EXPECT_TRUE(aligned(node));
        nodes.push_back(node);
    }
    for (tern::Node* node : nodes)
        node->release();
    // Freed nodes are made again from the same blocks.
    tern::Node* again = new tern::Sprite();
    EXPECT_TRUE(aligned(again));
    again->release();
}

TEST(NodeHeapTest, EmptyRegionsGoBackAndTheCarvedOneStartsOver)
{
    NodeHeap::Arena arena;
    constexpr std::size_t kSize = 1216, kRounded = 1216; // 19 lines
    const std::size_t perRegion = NodeHeap::kRegionUsableBytes / kSize;
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < perRegion * 3; ++i)
        blocks.push_back(static_cast<char*>(arena.tryAllocate(kSize)));
    ASSERT_EQ(arena.regionCount(), 3u);
    auto stats = arena.stats();
    EXPECT_EQ(stats.bytesMapped, 3 * NodeHeap::kRegionBytes);
    // The tails of the two full regions, and the uncarved end of the third.
    EXPECT_EQ(stats.bytesFree, 3 * (NodeHeap::kRegionUsableBytes - perRegion * kRounded));

    // One live block keeps its region; the others of the first two go back.
    for (std::size_t i = 1; i < perRegion * 2; ++i)
        arena.release(blocks[i], kSize);
    EXPECT_EQ(arena.regionCount(), 2u);
    // Its free blocks still serve: the first region's, not a fresh one.
    char* again = static_cast<char*>(arena.tryAllocate(kSize));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again) & ~(NodeHeap::kRegionBytes - 1),
              reinterpret_cast<std::uintptr_t>(blocks[0]));
    arena.release(again, kSize);
    arena.release(blocks[0], kSize);
    EXPECT_EQ(arena.regionCount(), 1u);

    // The region being carved stays mapped, empty, and is carved from its start again.
    for (std::size_t i = perRegion * 2; i < blocks.size(); ++i)
        arena.release(blocks[i], kSize);
    stats = arena.stats();
    EXPECT_EQ(stats.regions, 1u);
    EXPECT_EQ(stats.bytesMapped, NodeHeap::kRegionBytes);
    EXPECT_EQ(stats.bytesFree, NodeHeap::kRegionUsableBytes);
    EXPECT_EQ(arena.tryAllocate(640), blocks[perRegion * 2]);
    EXPECT_EQ(arena.stats().bytesFree, NodeHeap::kRegionUsableBytes - 640);
}

TEST(NodeHeapTest, ASceneOfSpritesGivesItsRegionsBack)
{
    const auto before = NodeHeap::stats();
    std::vector<tern::Sprite*> sprites;
    for (int i = 0; i < 5000; ++i)
        sprites.push_back(new tern::Sprite());
    const auto full = NodeHeap::stats();
    EXPECT_GE(full.bytesMapped - before.bytesMapped, 5000 * sizeof(tern::Sprite) - NodeHeap::kRegionBytes);
    for (tern::Sprite* sprite : sprites)
        sprite->release();
    // What stays mapped is what other nodes pin, plus at most the region being carved.
    EXPECT_LE(NodeHeap::stats().bytesMapped, before.bytesMapped + NodeHeap::kRegionBytes);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(NodeHeapDeathTest, PoisonReportsUseAfterFreePaddingAndDoubleRelease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*run)();
        const char* report;
    } cases[] = {
        {"a node read after its release",
         [] {
             tern::Node* node = new tern::Node();
             node->release();
             std::printf("%d\n", node->getTag());
         },
         "use-after-poison"},
        {"a write past the bytes asked for",
         [] {
             auto* block = static_cast<volatile char*>(NodeHeap::allocate(100));
             block[100] = 1;
         },
         "use-after-poison"},
        {"a block released twice",
         [] {
             void* block = NodeHeap::allocate(100);
             NodeHeap::release(block, 100);
             NodeHeap::release(block, 100);
         },
         "released twice"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(c.run(), c.report) << c.name;
}
#endif
