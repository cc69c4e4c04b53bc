// NodeHeap: where scene-graph nodes live. A frame reads a few lines of every
// node it draws; with tens of thousands of nodes spread over the general heap
// in 4 KB pages, most of those reads also miss the processor's address cache
// (one page walk per node). Here nodes are carved, in the order they are made,
// from 2 MB regions that the system may back with huge pages, each node on its
// own cache lines; a freed node's lines go to the next node of the same size.
//
//     void* p = tern::NodeHeap::allocate(sizeof(Sprite));   // 64-byte aligned
//     ...
//     tern::NodeHeap::release(p, sizeof(Sprite));          // the same size
//     tern::NodeHeap::stats().bytesMapped;                 // what the heap holds
//
// Node's own operator new and delete call these; nothing else needs to.
// Blocks larger than kLargest come from the general heap. A region whose
// blocks are all free again (a scene's nodes gone) goes back to the system,
// except the one being carved, which starts over. Under AddressSanitizer
// the heap is the same, with every byte not handed out poisoned: free blocks,
// a block's padding past its size and the unused rest of a region, so a use
// after free of a node is reported (until its lines serve the next node of
// its size). Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>

namespace tern {

class NodeHeap {
public:
    // Alignment of every block handed out.
    static constexpr std::size_t kAlignment = 64;
    // Bytes of one region: one huge page.
    static constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
    // Bytes of a region that blocks are carved from (its last line is its bookkeeping).
    static constexpr std::size_t kRegionUsableBytes = kRegionBytes - kAlignment;
    // Larger blocks come from the general heap.
    static constexpr std::size_t kLargest = 16 * 1024;

    struct Stats {
        std::size_t regions = 0;
        // Bytes of the regions mapped now.
        std::size_t bytesMapped = 0;
        // Bytes of those regions not handed out: free blocks and uncarved space.
        std::size_t bytesFree = 0;
    };

    // A block of `size` bytes from the shared heap; throws std::bad_alloc when memory runs out.
    static void* allocate(std::size_t size);
    // As allocate, but null when memory runs out.
    static void* tryAllocate(std::size_t size) noexcept;
    // Gives back a block from allocate or tryAllocate, with the size asked for then.
    static void release(void* block, std::size_t size) noexcept;
    // The shared heap's regions (blocks from the general heap are not counted).
    static Stats stats();

    // One heap of regions and free lists. The shared one is never destroyed
    // (nodes may be released while statics are torn down); one of your own
    // gives its regions back when it goes.
    class Arena {
    public:
        Arena() = default;
        ~Arena();
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;

        // A 64-byte aligned block, or null when memory runs out.
        void* tryAllocate(std::size_t size) noexcept;
        // Gives back a block of this arena, with the size asked for.
        void release(void* block, std::size_t size) noexcept;
        // Regions mapped now.
        std::size_t regionCount() const;
        Stats stats() const;

    private:
        struct FreeBlock;
        struct Region;
        static constexpr std::size_t kClasses = kLargest / kAlignment;

        void pushFree(Region* region, void* block, std::size_t rounded);
        void unlinkFree(FreeBlock* block);
        bool startRegion();
        void regionEmptied(Region* region);

        mutable std::mutex _mutex;
        FreeBlock* _free[kClasses] = {}; // by size class: bytes / kAlignment - 1
        Region* _regions = nullptr;      // every mapped region, newest first
        Region* _carving = nullptr;      // the region blocks are carved from
        char* _cursor = nullptr;
        char* _limit = nullptr;
        std::size_t _regionCount = 0;
        std::size_t _freeBytes = 0; // in free lists (not the uncarved space)
    };
};

} // namespace tern
