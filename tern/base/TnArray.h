// tnArray: a plain, retaining array of Ref pointers for hot paths.
//
// The Scheduler's timer lists, the action manager's per-target action lists
// and the parallax node's records use it. Each stored item holds one reference.
//
//     tnArray* a = tnArrayNew(0);              // capacity 7
//     tnArrayAppendObjectWithResize(a, timer); // retains timer
//     tnArrayRemoveObjectAtIndex(a, 0);        // releases it
//     tnArrayFree(a);                          // releases the rest; a = null
#pragma once

#include <cstdint>

#include "tern/base/Ref.h"

namespace tern {

struct tnArray {
    int64_t count;    // items in use
    int64_t capacity; // slots allocated
    Ref** items;      // the slots, zero-filled when allocated
};

// A new array with room for capacity items (0 means 7); null when out of memory.
tnArray* tnArrayNew(int64_t capacity);
// Releases every item, frees the array and sets the caller's pointer to null.
void tnArrayFree(tnArray*& array);
// Doubles the capacity.
void tnArrayDoubleCapacity(tnArray* array);
// Doubles the capacity until count + extra items fit.
void tnArrayEnsureExtraCapacity(tnArray* array, int64_t extra);
// The index of the first slot holding object, or -1.
int64_t tnArrayGetIndexOfObject(tnArray* array, Ref* object);
// Whether object is held.
bool tnArrayContainsObject(tnArray* array, Ref* object);
// Retains object and stores it at index count; the caller must have made room.
void tnArrayAppendObject(tnArray* array, Ref* object);
// Makes room for one more item, then appends object.
void tnArrayAppendObjectWithResize(tnArray* array, Ref* object);
// Releases the items from the last to the first; the capacity stays.
void tnArrayRemoveAllObjects(tnArray* array);
// Removes the item at index (releasing it when releaseObject is set) and
// moves the later items down by one.
void tnArrayRemoveObjectAtIndex(tnArray* array, int64_t index, bool releaseObject = true);

} // namespace tern
