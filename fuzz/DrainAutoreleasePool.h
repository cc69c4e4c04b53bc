// Empties the autorelease pool when one fuzz input is done, as the engine's
// main loop does after every frame: without it every autoreleased object of
// every input stays alive until the fuzzer stops, memory grows without end
// and leaks hide among the pool's objects.
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//     {
//         const DrainAutoreleasePool drain;
//         ...
#pragma once

#include "tern/base/AutoreleasePool.h"

struct DrainAutoreleasePool {
    DrainAutoreleasePool() = default;
    DrainAutoreleasePool(const DrainAutoreleasePool&) = delete;
    DrainAutoreleasePool& operator=(const DrainAutoreleasePool&) = delete;
    ~DrainAutoreleasePool()
    {
        tern::AutoreleasePool* pool = tern::PoolManager::getInstance()->getCurrentPool();
        // Releasing an object may autorelease others: clear until nothing is left.
        for (int round = 0; round < 16 && pool->size() > 0; ++round)
            pool->clear();
    }
};
