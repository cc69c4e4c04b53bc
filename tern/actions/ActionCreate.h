// ActionCreate: the two-phase creation shared by the concrete action kinds.
//
//     return createAction<MoveBy>([&](MoveBy* a) { return a->initWithDuration(d, delta); });
//
// A failed init deletes the half-built action and gives null.
#pragma once

#include <new>

namespace tern {

// New T, initialised by init(T*); autoreleased, or null (deleted) when init fails.
template <typename T, typename Init> T* createAction(Init init)
{
    T* result = new (std::nothrow) T();
    if (result && init(result)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

} // namespace tern
