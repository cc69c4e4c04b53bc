/*
 * Turns SDL controller events into notifications and hands those to two stored callbacks.
 * postControllerDeviceEvent works without a handler, while the shared handler hears nothing until
 * observerConnection has subscribed it. Creation and destruction of the shared handler take no
 * lock, so they belong on one thread.
 */
#include "tern/audio/GCControllerConnectionEventHandler.h"

#include <SDL.h>

namespace TernSound {

const char* const kControllerDidConnectNotification = "GCControllerDidConnectNotification";
const char* const kControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

namespace {
GCControllerConnectionEventHandler* s_sharedHandler = nullptr;
}

void postControllerDeviceEvent(const SDL_Event& event)
{
    // Lives on the stack and is passed by address, so a receiver that needs the data after its
    // callback returns must copy it.
    GameController controller;
    const char* name = nullptr;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // An added device is named by its device index; the others by instance id.
        controller.instanceId = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
        // For example, device index 0 may have instance id 3. The removal event carries 3
        // directly, so both notifications report instanceId 3 and a receiver can match them.
        name = SDL_GameControllerNameForIndex(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        controller.instanceId = event.cdevice.which;
    } else {
        return;
    }
    // The name is null for a removal and may be null for an addition. Assigning null to a
    // std::string is undefined, so the empty default stays.
    if (name) controller.name = name;
    tern::NotificationCenter::getInstance()->postNotification(event.type == SDL_CONTROLLERDEVICEADDED
                                                                  ? kControllerDidConnectNotification
                                                                  : kControllerDidDisconnectNotification,
                                                              &controller);
}

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance()
{
    if (!s_sharedHandler) {
        s_sharedHandler = new GCControllerConnectionEventHandler();
        s_sharedHandler->init();
    }
    return s_sharedHandler;
}

void GCControllerConnectionEventHandler::destroyInstance() { tern::safeReleaseNull(s_sharedHandler); }

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler()
{
    tern::NotificationCenter::getInstance()->removeObserver(this);
    _connectionBlock = nullptr;
    _disconnectionBlock = nullptr;
    // SDL counts subsystem starts, so this balances the one successful start and leaves other
    // users of the subsystem running.
    if (_startedControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GCControllerConnectionEventHandler::observerConnection(ControllerBlock connection, ControllerBlock disconnection)
{
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    auto* center = tern::NotificationCenter::getInstance();
    // Dropping the old subscriptions first keeps a second call from delivering each event twice;
    // the new blocks simply replace the old ones.
    center->removeObserver(this);
    center->addObserver(this, kControllerDidConnectNotification,
                        [this](const tern::Notification& n) { onControllerConnected(n); });
    center->addObserver(this, kControllerDidDisconnectNotification,
                        [this](const tern::Notification& n) { onControllerDisconnected(n); });
    // Started at most once per handler, to match the single quit in the destructor. A failed start
    // leaves the flag false, so the next call tries again.
    if (!_startedControllers) _startedControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void GCControllerConnectionEventHandler::onControllerConnected(const tern::Notification& notification)
{
    // Either block may be empty, and a notification without an object is ignored. The cast relies
    // on posters of this name passing a GameController.
    if (_connectionBlock && notification.object)
        _connectionBlock(*static_cast<const GameController*>(notification.object));
}

void GCControllerConnectionEventHandler::onControllerDisconnected(const tern::Notification& notification)
{
    if (_disconnectionBlock && notification.object)
        _disconnectionBlock(*static_cast<const GameController*>(notification.object));
}

} // namespace TernSound
