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

    // The drawing function, set by the owner.
    std::function<void()> func;
};

} // namespace tern
