#include "tern/base/AutoreleasePool.h"

#include <algorithm>

namespace tern {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name)
{
    _managedObjects.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    // Objects autoreleased by destructors during a clear land in this pool
    // again; drain until nothing is left so that none outlives the pool.
    while (!_managedObjects.empty())
        clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear()
{
    // Move the list out first: objects autoreleased by destructors during the
    // releases below land in the (now empty) pool for the next clear.
    // The two lists trade places each time, so a steady frame allocates nothing.
    std::vector<Ref*> releasing;
    releasing.swap(_releasing);
    releasing.swap(_managedObjects);
    if (_managedObjects.capacity() < 150) _managedObjects.reserve(150);
    for (Ref* object : releasing)
        object->release();
    releasing.clear();
    if (_releasing.empty() && releasing.capacity() > _releasing.capacity()) _releasing.swap(releasing);
}

bool AutoreleasePool::contains(Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

namespace {
PoolManager* g_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance()
{
    if (!g_poolManager) {
        g_poolManager = new PoolManager();
        new AutoreleasePool("tern autorelease pool"); // pushes itself
    }
    return g_poolManager;
}

void PoolManager::destroyInstance()
{
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(10); }

PoolManager::~PoolManager()
{
    // Each pool drains itself and pops itself off the stack.
    while (!_releasePoolStack.empty())
        delete _releasePoolStack.back();
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(Ref* object) const
{
    for (const AutoreleasePool* pool : _releasePoolStack)
        if (pool->contains(object)) return true;
    return false;
}

void PoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }

void PoolManager::pop() { _releasePoolStack.pop_back(); }

} // namespace tern
