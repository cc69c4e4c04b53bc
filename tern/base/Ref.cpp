/*
 * Counts references and numbers objects: each Ref starts with one reference and a fresh id, and
 * deletes itself when the count reaches zero.
 */
#include "tern/base/Ref.h"

#include "tern/base/AutoreleasePool.h"

namespace tern {

namespace {
unsigned int g_lastObjectId = 0; // wraps at 2^32
}

Ref::Ref() : _referenceCount(1), _id(++g_lastObjectId) {}

Ref::~Ref() = default;

void Ref::retain() { ++_referenceCount; }

void Ref::release()
{
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace tern
