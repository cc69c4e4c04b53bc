/*
 * Forwards each command to one of two handlers held for the whole process, answering 0 while that
 * handler is null.
 */
#include "gameplay/CommandBridge.h"

namespace {
PlatformCallHandler s_platform = nullptr;
AdCallHandler s_ad = nullptr;
} // namespace

void setCommandHandlers(PlatformCallHandler platform, AdCallHandler ad)
{
    s_platform = platform;
    s_ad = ad;
}

int platformCall(int code, int a, int b)
{
    return s_platform ? s_platform(code, a, b) : 0;
}

int adCall(int code)
{
    return s_ad ? s_ad(code) : 0;
}
