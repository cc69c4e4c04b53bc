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
//
// Node's own operator new and delete call these; nothing else needs to.
// Blocks larger than kLargest come from the general heap. Under
// AddressSanitizer every request does, so that a use after free is still
// caught. Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace tern {

class NodeHeap {
public:
    // Alignment of every block handed out.
    static constexpr std::size_t kAlignment = 64;
    // Bytes of one region: one huge page.
    static constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
    // Larger blocks come from the general heap.
    static constexpr std::size_t kLargest = 16 * 1024;

    // A block of `size` bytes from the shared heap; throws std::bad_alloc when memory runs out.
    static void* allocate(std::size_t size);
    // As allocate, but null when memory runs out.
    static void* tryAllocate(std::size_t size) noexcept;
    // Gives back a block from allocate or tryAllocate, with the size asked for then.
    static void release(void* block, std::size_t size) noexcept;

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
        // Regions mapped so far.
        std::size_t regionCount() const;

    private:
        struct FreeBlock {
            FreeBlock* next;
        };
        static constexpr std::size_t kClasses = kLargest / kAlignment;

        void pushFree(void* block, std::size_t rounded);

        mutable std::mutex _mutex;
        FreeBlock* _free[kClasses] = {};  // by size class: bytes / kAlignment - 1
        char* _cursor = nullptr;
        char* _limit = nullptr;
        std::vector<char*> _regions;
    };
};

} // namespace tern
