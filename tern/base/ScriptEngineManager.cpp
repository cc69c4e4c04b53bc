/*
 * Creates one manager on the first getInstance call and deletes it, with any engine it holds, in
 * destroyInstance; a later getInstance call makes a fresh one.
 */
#include "tern/base/ScriptEngineManager.h"

namespace tern {

namespace {
ScriptEngineManager* g_scriptEngineManager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (!g_scriptEngineManager) g_scriptEngineManager = new ScriptEngineManager();
    return g_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance()
{
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    delete _scriptEngine;
    _scriptEngine = nullptr;
}

} // namespace tern
