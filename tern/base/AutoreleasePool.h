// AutoreleasePool and PoolManager: deferred release of unclaimed objects.
//
// The PoolManager keeps a stack of pools; the top one is current. The first
// pool ("tern autorelease pool") is made on first use. The Director clears
// the current pool after every drawn frame:
//
//     PoolManager::getInstance()->getCurrentPool()->clear();
//
// An object autoreleased while a pool is being cleared lands in the emptied
// pool and is released at the next clear.
#pragma once

#include <string>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

class AutoreleasePool {
public:
    // Makes a pool and pushes it onto the PoolManager's stack.
    explicit AutoreleasePool(const std::string& name);
    // Clears the pool until it is empty and pops it (it must be the top of the stack).
    ~AutoreleasePool();

    // Takes over one reference of object (no duplicate check).
    void addObject(Ref* object);
    // Releases every managed object once, in the order they were added.
    void clear();
    // Whether object is listed (diagnostics and tests).
    bool contains(Ref* object) const;
    // Number of listed objects.
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    // The emptied list of the last clear, kept for its capacity.
    std::vector<Ref*> _releasing;
    std::string _name;
};

class PoolManager {
public:
    // The singleton; the first call makes it and the first pool.
    static PoolManager* getInstance();
    // Drains and deletes every pool and the manager.
    static void destroyInstance();

    // The top of the stack.
    AutoreleasePool* getCurrentPool() const;
    // Whether any pool lists object.
    bool isObjectInPools(Ref* object) const;

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool);
    void pop();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace tern
