/*
 * Forwards the game's platform requests to one installed table of function pointers, with a
 * neutral answer wherever an entry is null.
 */
#include "platform/Platform.h"

namespace {
// Every entry starts null, so calls made before setPlatformCalls are already answered.
PlatformCalls gCalls;
}

void setPlatformCalls(const PlatformCalls& calls) { gCalls = calls; }

int platformCall(int code, int a, int b) { return gCalls.platformCall ? gCalls.platformCall(code, a, b) : 0; }

int platformCommand(int code) { return code <= 256 ? platformCall(code, 0, 0) : 0; }

int adCall(int code) { return gCalls.adCall ? gCalls.adCall(code) : 0; }

int accountCall(int op, const char* a, const char* b)
{
    // The entry's own result is dropped.
    if (gCalls.accountCall) gCalls.accountCall(op, a, b);
    return 0;
}

std::string getUserName(int which)
{
    if (gCalls.getUserName) return gCalls.getUserName(which);
    return which == 1 ? std::string() : std::string("hello");
}

void openURL(const char* url)
{
    // A null address stops here and never reaches the shell.
    if (gCalls.openURL && url) gCalls.openURL(url);
}

ADManager* getADManager() { return gCalls.getADManager ? gCalls.getADManager() : nullptr; }

std::string platformSetting(const std::string& key) { return gCalls.setting ? gCalls.setting(key) : std::string(); }
