/*
 * Implements a growable array of Ref pointers on malloc memory. Slots below count are live and
 * each holds a reference taken on append; slots from count up to capacity are spare. Growing is a
 * separate step from appending, so a caller either makes room first or uses the resizing append.
 */
#include "tern/base/TnArray.h"

#include <cstdlib>
#include <cstring>

#include "tern/base/Log.h"

namespace tern {

tnArray* tnArrayNew(int64_t capacity)
{
    if (capacity < 0) {
        log("tnArrayNew error: negative capacity %lld", static_cast<long long>(capacity));
        return nullptr;
    }
    // Capacity grows by doubling, so a zero would stay zero and tnArrayEnsureExtraCapacity would
    // loop forever.
    if (capacity == 0) capacity = 7;
    auto* array = static_cast<tnArray*>(std::malloc(sizeof(tnArray)));
    if (!array) return nullptr;
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->items) {
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void tnArrayFree(tnArray*& array)
{
    // Null is accepted, and the caller's own pointer is cleared at the end, so freeing through it
    // twice is harmless.
    if (!array) return;
    tnArrayRemoveAllObjects(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void tnArrayDoubleCapacity(tnArray* array)
{
    int64_t capacity = array->capacity * 2;
    auto* items = static_cast<Ref**>(std::realloc(array->items, static_cast<size_t>(capacity) * sizeof(Ref*)));
    if (!items) {
        // Callers append right after making room; there is no way to go on.
        log("tnArrayDoubleCapacity error: out of memory for %lld items", static_cast<long long>(capacity));
        std::abort();
    }
    // realloc leaves the added part uninitialized; growing from 7 to 14 zeroes slots 7 to 13.
    std::memset(items + array->capacity, 0, static_cast<size_t>(capacity - array->capacity) * sizeof(Ref*));
    array->items = items;
    array->capacity = capacity;
}

void tnArrayEnsureExtraCapacity(tnArray* array, int64_t extra)
{
    while (array->capacity < array->count + extra)
        tnArrayDoubleCapacity(array);
}

int64_t tnArrayGetIndexOfObject(tnArray* array, Ref* object)
{
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) return i;
    }
    return -1;
}

bool tnArrayContainsObject(tnArray* array, Ref* object) { return tnArrayGetIndexOfObject(array, object) != -1; }

// Does not check capacity: at least one spare slot must exist. The same object may be added
// repeatedly, with one retain each time.
void tnArrayAppendObject(tnArray* array, Ref* object)
{
    object->retain();
    array->items[array->count] = object;
    ++array->count;
}

void tnArrayAppendObjectWithResize(tnArray* array, Ref* object)
{
    tnArrayEnsureExtraCapacity(array, 1);
    tnArrayAppendObject(array, object);
}

void tnArrayRemoveAllObjects(tnArray* array)
{
    // Count drops before each release, so a destructor that looks at the
    // array never sees an item that is already gone.
    while (array->count > 0) {
        safeRelease(array->items[--array->count]);
    }
}

// The index must be below count, as it is not checked. With releaseObject false the array's
// reference is not given up and becomes the caller's to release.
void tnArrayRemoveObjectAtIndex(tnArray* array, int64_t index, bool releaseObject)
{
    if (releaseObject) safeRelease(array->items[index]);
    --array->count;
    // Removing index 1 of 5 leaves count 4 and tail 3, so three pointers shift down and order is
    // kept; removing the last item moves nothing.
    int64_t tail = array->count - index;
    if (tail > 0) {
        std::memmove(array->items + index, array->items + index + 1, static_cast<size_t>(tail) * sizeof(Ref*));
    }
}

} // namespace tern
