// ScriptEngineManager: the slot for a script engine, which stays empty.
//
// The system has no script engine, so no script notification of nodes,
// actions, components or reference counting is ever sent.
//
//     if (auto* engine = ScriptEngineManager::getInstance()->getScriptEngine()) { ... }  // never
#pragma once

namespace tern {

// The interface a script engine would implement; none exists here.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
};

class ScriptEngineManager {
public:
    // The manager, made with no engine on first use.
    static ScriptEngineManager* getInstance();
    // Deletes the engine (none) and the manager.
    static void destroyInstance();

    ~ScriptEngineManager();

    // The installed engine: always null.
    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }

private:
    ScriptEngineManager() = default;

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace tern
