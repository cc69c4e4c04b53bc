// Ref: the reference-counted base of every engine object.
//
// A new object starts with one reference. retain() adds one, release() drops
// one and deletes the object at zero, autorelease() hands one reference to the
// current AutoreleasePool, which the main loop drains once per frame.
//
//     auto* node = new MyNode();          // count 1
//     if (node->init()) node->autorelease();  // the pool owns that reference
//
// Counts are plain integers: retain/release/autorelease are main-thread only.
#pragma once

#include <cstdint>
#include <new>

namespace tern {

class Ref {
public:
    virtual ~Ref();

    // Adds one reference.
    void retain();
    // Drops one reference; deletes the object when none remain.
    void release();
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    // The current reference count.
    unsigned int getReferenceCount() const { return _referenceCount; }
    // The process-wide id given at construction (the first object gets 1).
    unsigned int getObjectId() const { return _id; }

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    unsigned int _referenceCount;
    unsigned int _id;
};

// Retains p when it is not null.
inline void safeRetain(Ref* p)
{
    if (p) p->retain();
}
// Releases p when it is not null.
inline void safeRelease(Ref* p)
{
    if (p) p->release();
}
// Releases p when it is not null and sets it to null.
template <typename T> inline void safeReleaseNull(T*& p)
{
    if (p) {
        p->release();
        p = nullptr;
    }
}

// Two-phase construction in one step: new T, then T::init(args...); returns
// the object autoreleased, or null after deleting it when init fails.
template <typename T, typename... Args> T* createAutoreleased(Args&&... args)
{
    T* object = new (std::nothrow) T();
    if (object && object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace tern
