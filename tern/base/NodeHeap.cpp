#include "tern/base/NodeHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TERN_NODE_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERN_NODE_HEAP_POISON 1
#endif
#endif

#ifdef TERN_NODE_HEAP_POISON
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// The free lists' links live in poisoned blocks: the functions that walk them
// read and write there without the checks that guard everyone else.
#define TERN_HEAP_INTERNALS __attribute__((no_sanitize("address")))
#else
#define TERN_HEAP_INTERNALS
#endif

namespace tern {

namespace {

void poison(const void* p, std::size_t bytes)
{
#ifdef TERN_NODE_HEAP_POISON
    ASAN_POISON_MEMORY_REGION(p, bytes);
#else
    (void)p, (void)bytes;
#endif
}

void unpoison(const void* p, std::size_t bytes)
{
#ifdef TERN_NODE_HEAP_POISON
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    (void)p, (void)bytes;
#endif
}

std::size_t roundedSize(std::size_t size)
{
    if (size == 0) size = 1;
    return (size + NodeHeap::kAlignment - 1) / NodeHeap::kAlignment * NodeHeap::kAlignment;
}

// A fresh region aligned to its size, so that the system can back it with one
// huge page; null when the system has no memory left.
char* mapRegion()
{
    constexpr std::size_t bytes = NodeHeap::kRegionBytes;
    void* mapped = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(bytes - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    const std::uintptr_t end = start + 2 * bytes;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    // Only advice: without huge pages the region works the same, in small pages.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    auto* region = reinterpret_cast<char*>(aligned);
#ifdef TERN_NODE_HEAP_POISON
    // Nodes hold the only pointers to much of the general heap: the leak
    // checker must read them where they live.
    __lsan_register_root_region(region, bytes);
#endif
    return region;
}

void unmapRegion(char* region)
{
    // The shadow of poisoned bytes outlives the mapping; whatever the system
    // maps here next must start clean.
    unpoison(region, NodeHeap::kRegionBytes);
#ifdef TERN_NODE_HEAP_POISON
    __lsan_unregister_root_region(region, NodeHeap::kRegionBytes);
#endif
    munmap(region, NodeHeap::kRegionBytes);
}

NodeHeap::Arena& sharedArena()
{
    static auto* arena = new NodeHeap::Arena;
    return *arena;
}

} // namespace

// A free block, in two lists at once: its size class's (where allocation
// takes it from) and its region's (so that a region found empty can take all
// of its blocks out of the class lists without searching them).
struct NodeHeap::Arena::FreeBlock {
    FreeBlock* next;
    FreeBlock* prev;
    FreeBlock* regionNext;
    FreeBlock* regionPrev;
    std::size_t bytes;
};

// A region's bookkeeping, in its last line (a block's address rounded down to
// the region size, plus kRegionUsableBytes, finds it).
struct NodeHeap::Arena::Region {
    Region* next;
    Region* prev;
    FreeBlock* free;
    std::size_t liveBlocks;
};

namespace {

template <typename Region> Region* regionOf(const void* block)
{
    const auto base = reinterpret_cast<std::uintptr_t>(block) & ~(NodeHeap::kRegionBytes - 1);
    return reinterpret_cast<Region*>(base + NodeHeap::kRegionUsableBytes);
}

template <typename Region> char* regionStart(Region* region)
{
    return reinterpret_cast<char*>(region) - NodeHeap::kRegionUsableBytes;
}

} // namespace

NodeHeap::Arena::~Arena()
{
    while (_regions != nullptr) {
        Region* region = _regions;
        _regions = region->next;
        unmapRegion(regionStart(region));
    }
}

TERN_HEAP_INTERNALS void NodeHeap::Arena::pushFree(Region* region, void* block, std::size_t rounded)
{
    static_assert(sizeof(FreeBlock) <= kAlignment, "the links fit in the smallest block");
    poison(block, rounded);
    auto* free = static_cast<FreeBlock*>(block);
    FreeBlock*& head = _free[rounded / kAlignment - 1];
    free->bytes = rounded;
    free->prev = nullptr;
    free->next = head;
    if (head != nullptr) head->prev = free;
    head = free;
    free->regionPrev = nullptr;
    free->regionNext = region->free;
    if (region->free != nullptr) region->free->regionPrev = free;
    region->free = free;
    _freeBytes += rounded;
}

TERN_HEAP_INTERNALS void NodeHeap::Arena::unlinkFree(FreeBlock* block)
{
    if (block->prev != nullptr)
        block->prev->next = block->next;
    else
        _free[block->bytes / kAlignment - 1] = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    Region* region = regionOf<Region>(block);
    if (block->regionPrev != nullptr)
        block->regionPrev->regionNext = block->regionNext;
    else
        region->free = block->regionNext;
    if (block->regionNext != nullptr) block->regionNext->regionPrev = block->regionPrev;
    _freeBytes -= block->bytes;
}

TERN_HEAP_INTERNALS bool NodeHeap::Arena::startRegion()
{
    char* start = mapRegion();
    if (start == nullptr) return false;
    poison(start, kRegionUsableBytes);
    auto* region = regionOf<Region>(start);
    *region = Region{_regions, nullptr, nullptr, 0};
    if (_regions != nullptr) _regions->prev = region;
    _regions = region;
    ++_regionCount;
    // The old region's tail (a whole number of lines, smaller than the block
    // asked for) still serves a smaller node later.
    if (_limit > _cursor) pushFree(_carving, _cursor, static_cast<std::size_t>(_limit - _cursor));
    _carving = region;
    _cursor = start;
    _limit = start + kRegionUsableBytes;
    return true;
}

// No block of the region is in use: its free blocks leave the class lists,
// and the region goes back to the system, or, when it is the one being
// carved, starts over (a scene that makes and frees a node at a time would
// otherwise map and unmap a region each time).
TERN_HEAP_INTERNALS void NodeHeap::Arena::regionEmptied(Region* region)
{
    for (FreeBlock* block = region->free; block != nullptr; block = block->regionNext)
        unlinkFree(block);
    region->free = nullptr;
    if (region == _carving) {
        _cursor = regionStart(region);
        return;
    }
    if (region->prev != nullptr)
        region->prev->next = region->next;
    else
        _regions = region->next;
    if (region->next != nullptr) region->next->prev = region->prev;
    --_regionCount;
    unmapRegion(regionStart(region));
}

TERN_HEAP_INTERNALS void* NodeHeap::Arena::tryAllocate(std::size_t size) noexcept
{
    const std::size_t rounded = roundedSize(size);
    if (rounded > kLargest) return ::operator new(size, std::align_val_t(kAlignment), std::nothrow);
    std::lock_guard<std::mutex> lock(_mutex);
    void* block;
    if (FreeBlock* free = _free[rounded / kAlignment - 1]) {
        unlinkFree(free);
        block = free;
    } else {
        if (static_cast<std::size_t>(_limit - _cursor) < rounded && !startRegion()) return nullptr;
        block = _cursor;
        _cursor += rounded;
    }
    ++regionOf<Region>(block)->liveBlocks;
    // Only the bytes asked for: the padding to the next line stays poisoned.
    unpoison(block, size);
    return block;
}

void NodeHeap::Arena::release(void* block, std::size_t size) noexcept
{
    if (block == nullptr) return;
    const std::size_t rounded = roundedSize(size);
    if (rounded > kLargest) {
        ::operator delete(block, std::align_val_t(kAlignment));
        return;
    }
#ifdef TERN_NODE_HEAP_POISON
    // A block handed out is open from its first byte; a free one is not.
    if (__asan_address_is_poisoned(block)) {
        std::fprintf(stderr, "NodeHeap: %p released twice, or never allocated\n", block);
        std::abort();
    }
#endif
    std::lock_guard<std::mutex> lock(_mutex);
    Region* region = regionOf<Region>(block);
    pushFree(region, block, rounded);
    if (--region->liveBlocks == 0) regionEmptied(region);
}

std::size_t NodeHeap::Arena::regionCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _regionCount;
}

NodeHeap::Stats NodeHeap::Arena::stats() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    Stats stats;
    stats.regions = _regionCount;
    stats.bytesMapped = _regionCount * kRegionBytes;
    stats.bytesFree = _freeBytes + static_cast<std::size_t>(_limit - _cursor);
    return stats;
}

void* NodeHeap::tryAllocate(std::size_t size) noexcept { return sharedArena().tryAllocate(size); }

void* NodeHeap::allocate(std::size_t size)
{
    void* block = tryAllocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void NodeHeap::release(void* block, std::size_t size) noexcept { sharedArena().release(block, size); }

NodeHeap::Stats NodeHeap::stats() { return sharedArena().stats(); }

} // namespace tern
