// Device: the density and the accelerometer switches (the text half is in DeviceText.cpp).
#include <SDL2/SDL.h>

#include "tern/platform/Device.h"
#include "tern/platform/linux/TNAccelerometerDispatcher.h"

namespace tern {

namespace {

// The density assumed where the display tells none.
constexpr int kDefaultDPI = 160;

int cachedDPI = -1;

} // namespace

int Device::getDPI()
{
    if (cachedDPI > 0) return cachedDPI;
    float diagonal = 0.0f;
    // Only known once video is up (a window exists): until then answer the default without keeping it.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) != 0 ||
        diagonal <= 0.0f) {
        return kDefaultDPI;
    }
    cachedDPI = static_cast<int>(diagonal);
    return cachedDPI;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    TNAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    TNAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(interval);
}

} // namespace tern
