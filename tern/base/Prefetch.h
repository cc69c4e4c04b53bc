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
    const auto first = reinterpret_cast<uintptr_t>(address) & ~(uintptr_t{kCacheLineBytes} - 1);
    const auto end = reinterpret_cast<uintptr_t>(address) + bytes;
    for (uintptr_t line = first; line < end; line += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    // The compiler sees no effect in a prefetch and would drop a whole call
    // that only prefetches; an empty volatile statement keeps it.
    asm volatile("");
}

} // namespace tern
