// DirectorBridge: how the platform layer and the GL programs reach the Director.
//
// The Director fills these hooks when it starts and clears them when it is
// purged; until then every hook is empty and its caller does without:
//
//     directorBridge().mainLoop = [](float dt) { Director::getInstance()->mainLoop(dt); };
//
// Keeping them here lets the window, the frame driver, the GL view and the GL
// programs be built and tested without a Director.
#pragma once

#include <cstddef>
#include <functional>

namespace tern {

class Event;
class EventDispatcher;
class Mat4;
class Rect;

struct DirectorBridge {
    // Director::mainLoop(dt): one frame (the frame driver).
    std::function<void(float dt)> mainLoop;
    // Director::isValid() and then Director::drawScene() (a redraw after the surface resized).
    std::function<void()> redrawIfValid;
    // Director::end(): the window was closed.
    std::function<void()> end;
    // The Director's EventDispatcher::dispatchEvent (touch and keyboard events).
    std::function<void(Event* event)> dispatchEvent;
    // The Director's EventDispatcher (listeners of services the Director does not own).
    std::function<EventDispatcher*()> getEventDispatcher;
    // The GL view's design resolution changed: the Director takes the view's
    // design size as its window size, marks its statistics stale and applies
    // its current projection again.
    std::function<void()> designResolutionChanged;
    // Camera::setDefaultViewport with (left, bottom, width, height) in pixels.
    std::function<void(const Rect& viewport)> setDefaultViewport;
    // Director::resetMatrixStack (GL::invalidateStateCache).
    std::function<void()> resetMatrixStack;
    // The top of the Director's model-view stack.
    std::function<const Mat4&()> getModelViewMatrix;
    // The top of the Director's projection stack number index.
    std::function<const Mat4&(size_t index)> getProjectionMatrix;
    // The number of projection stacks.
    std::function<size_t()> getProjectionMatrixStackSize;
    // Director::getTotalFrames.
    std::function<unsigned int()> getTotalFrames;
    // Director::getAnimationInterval (seconds).
    std::function<float()> getAnimationInterval;
};

// The process-wide bridge (main thread only).
DirectorBridge& directorBridge();

} // namespace tern
