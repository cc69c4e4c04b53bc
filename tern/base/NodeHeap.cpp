#include "tern/base/NodeHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TERN_NODE_HEAP_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERN_NODE_HEAP_BYPASS 1
#endif
#endif

namespace tern {

namespace {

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
    return reinterpret_cast<char*>(aligned);
}

NodeHeap::Arena& sharedArena()
{
    static auto* arena = new NodeHeap::Arena;
    return *arena;
}

} // namespace

NodeHeap::Arena::~Arena()
{
    for (char* region : _regions) munmap(region, kRegionBytes);
}

void NodeHeap::Arena::pushFree(void* block, std::size_t rounded)
{
    auto* free = static_cast<FreeBlock*>(block);
    FreeBlock*& head = _free[rounded / kAlignment - 1];
    free->next = head;
    head = free;
}

void* NodeHeap::Arena::tryAllocate(std::size_t size) noexcept
{
    const std::size_t rounded = roundedSize(size);
    if (rounded > kLargest) return ::operator new(size, std::align_val_t(kAlignment), std::nothrow);
    std::lock_guard<std::mutex> lock(_mutex);
    FreeBlock*& head = _free[rounded / kAlignment - 1];
    if (head != nullptr) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    if (static_cast<std::size_t>(_limit - _cursor) < rounded) {
        char* region = mapRegion();
        if (region == nullptr) return nullptr;
        try {
            _regions.push_back(region);
        } catch (...) {
            munmap(region, kRegionBytes);
            return nullptr;
        }
        // The old region's tail (a whole number of lines, smaller than this
        // block) still serves a smaller node later.
        if (_limit > _cursor) pushFree(_cursor, static_cast<std::size_t>(_limit - _cursor));
        _cursor = region;
        _limit = region + kRegionBytes;
    }
    void* block = _cursor;
    _cursor += rounded;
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
    std::lock_guard<std::mutex> lock(_mutex);
    pushFree(block, rounded);
}

std::size_t NodeHeap::Arena::regionCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _regions.size();
}

void* NodeHeap::tryAllocate(std::size_t size) noexcept
{
#ifdef TERN_NODE_HEAP_BYPASS
    return ::operator new(size, std::align_val_t(kAlignment), std::nothrow);
#else
    return sharedArena().tryAllocate(size);
#endif
}

void* NodeHeap::allocate(std::size_t size)
{
    void* block = tryAllocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void NodeHeap::release(void* block, std::size_t size) noexcept
{
#ifdef TERN_NODE_HEAP_BYPASS
    (void)size;
    ::operator delete(block, std::align_val_t(kAlignment));
#else
    sharedArena().release(block, size);
#endif
}

} // namespace tern
