// Prefetch: asks the processor to start loading memory that a loop will read a
// few steps later, so that walking thousands of scattered objects (children of
// a node, queued render commands) is not one cache miss after another.
//
//     for (size_t i = 0; i < n; ++i) {
//         if (i + 2 < n) prefetchBytes(items[i + 2], sizeof(Item));
//         process(items[i]);
//     }
//
// A prefetch never faults and changes no result: an address past an object's
// end only loads a line that nobody reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tern {

inline constexpr size_t kCacheLineBytes = 64;

// Starts loading every cache line of [address, address + bytes).
inline void prefetchBytes(const void* address, size_t bytes)
{
    if (bytes == 0) return;
    // One address a line apart reaches each next line whatever the alignment,
    // and the last byte the one line more an unaligned start may need. With
    // a constant size the loop unrolls into bare prefetches.
    const auto start = reinterpret_cast<uintptr_t>(address);
    for (size_t offset = 0; offset < bytes; offset += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
    __builtin_prefetch(reinterpret_cast<const void*>(start + bytes - 1));
    // The compiler sees no effect in a prefetch and would drop a whole call
    // that only prefetches; an empty volatile statement keeps it.
    asm volatile("");
}

} // namespace tern
