// GCControllerConnectionEventHandler: tells its owner when game controllers
// are plugged in or out.
//
//     GCControllerConnectionEventHandler::getInstance()->observerConnection(
//         [](const GameController& c) { /* connected */ },
//         [](const GameController& c) { /* disconnected */ });
//     ...
//     GCControllerConnectionEventHandler::destroyInstance();
//
// The window's SDL event pump turns SDL's controller add/remove events into
// the two notifications below (postControllerDeviceEvent); observing starts
// SDL's game-controller subsystem so that those events are produced.
#pragma once

#include <functional>
#include <string>

#include "tern/audio/NotificationCenter.h"
#include "tern/base/Ref.h"

union SDL_Event;

namespace TernSound {

extern const char* const kControllerDidConnectNotification;
extern const char* const kControllerDidDisconnectNotification;

// A controller as the notifications carry it (their object).
struct GameController {
    int instanceId = -1; // SDL's joystick instance id
    std::string name;    // empty when SDL no longer knows it
};

// Posts the notification for an SDL controller add or remove event; other events are ignored.
void postControllerDeviceEvent(const SDL_Event& event);

class GCControllerConnectionEventHandler : public tern::Ref {
public:
    using ControllerBlock = std::function<void(const GameController&)>;

    static GCControllerConnectionEventHandler* getInstance();
    static void destroyInstance();

    ~GCControllerConnectionEventHandler() override;
    bool init() { return true; }

    // Stores both blocks and starts observing connections and disconnections.
    void observerConnection(ControllerBlock connection, ControllerBlock disconnection);
    void onControllerConnected(const tern::Notification& notification);
    void onControllerDisconnected(const tern::Notification& notification);

private:
    ControllerBlock _connectionBlock;
    ControllerBlock _disconnectionBlock;
    bool _startedControllers = false;
};

} // namespace TernSound
