// CustomCommand: a function called at its place in the render order.
//
//     _customCommand.init(_globalZOrder, transform, flags);
//     _customCommand.func = [this, transform] { onDraw(transform); };
//     renderer->addCommand(&_customCommand);
//
// The Renderer draws the triangles queued before it first, so a custom command
// always splits a batch.
#pragma once

#include <functional>

#include "tern/renderer/RenderCommand.h"

namespace tern {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Sets the sort key, the 3D flag and depth as RenderCommand::init does.
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags);
    // Sets only the sort key; the 3D flag and depth keep their values.
    void init(float globalZOrder);

    // Calls func when it is set.
    void execute();

    // Whether func may switch depth testing on with GL calls of its own; then
    // the renderer first carries out a depth clear the frame put off. True
    // unless the owner knows its drawing is flat (the engine's 2D nodes).
    void setMayTestDepth(bool may) { _mayTestDepth = may; }
    bool mayTestDepth() const { return _mayTestDepth; }

    // The drawing function, set by the owner.
    std::function<void()> func;

private:
    bool _mayTestDepth = true;
};

} // namespace tern
