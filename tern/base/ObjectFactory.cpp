/*
 * Keeps a table from class name to creator record, filled as records are constructed with a name
 * and read back by name.
 */
#include "tern/base/ObjectFactory.h"

namespace tern {

namespace {
// Constant-initialised, so records registered by static objects before main
// find it in a defined state.
ObjectFactory* g_objectFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance instance) : _class(type), _fun(instance)
{
    // The table copies the record now, so later changes to this one do not reach it.
    ObjectFactory::getInstance()->registerType(*this);
}

// Copying does not register, so storing the copy cannot re-enter registerType.
ObjectFactory::TInfo::TInfo(const TInfo& other) = default;

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) = default;

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    if (!g_objectFactory) g_objectFactory = new ObjectFactory();
    return g_objectFactory;
}

void ObjectFactory::destroyInstance()
{
    // Static records do not register again, so their names stay absent from the next registry.
    delete g_objectFactory;
    g_objectFactory = nullptr;
}

ObjectFactory::ObjectFactory() { _typeMap.max_load_factor(1.0f); }

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

void ObjectFactory::registerType(const TInfo& info)
{
    _typeMap.emplace(info._class, info); // an existing record is kept
}

const ObjectFactory::TInfo* ObjectFactory::getTypeInfo(const std::string& type) const
{
    auto it = _typeMap.find(type);
    // The pointer survives later registrations, even a rehash, but not destroyInstance.
    return it == _typeMap.end() ? nullptr : &it->second;
}

} // namespace tern
