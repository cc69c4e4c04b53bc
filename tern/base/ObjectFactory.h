// ObjectFactory: the registry of class names and their creator functions.
//
// A class registers itself before main by defining a static TInfo:
//
//     static Ref* createButton() { return new Button(); }
//     static ObjectFactory::TInfo s_buttonInfo("Button", &createButton);
//
// The first record under a name wins; later ones are ignored.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace tern {

class Ref;

class ObjectFactory {
public:
    // A plain creator function: returns a new object.
    using Instance = Ref* (*)();
    // A creator function object.
    using InstanceFunc = std::function<Ref*()>;

    // One registered class.
    struct TInfo {
        TInfo();
        // Stores the name and creator and registers a copy in the factory.
        TInfo(const std::string& type, Instance instance);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        // Empties name, creator and function object.
        ~TInfo();

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // The registry, made empty on first use.
    static ObjectFactory* getInstance();
    // Deletes the registry; the next getInstance starts afresh.
    static void destroyInstance();

    virtual ~ObjectFactory();

    // Registers a copy of info under its class name unless one is there.
    void registerType(const TInfo& info);
    // The record under a class name, or null.
    const TInfo* getTypeInfo(const std::string& type) const;

private:
    ObjectFactory();

    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace tern
