/*
 * Fills the base sort data of a command. Depth is measured only under the render-as-3D flag;
 * otherwise it is reset to 0, clearing a value left from an earlier frame.
 */
#include "tern/renderer/RenderCommand.h"

#include "tern/2d/Camera.h"
#include "tern/2d/Node.h"

namespace tern {

RenderCommand::RenderCommand() = default;

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelView, uint32_t flags)
{
    _globalOrder = globalZOrder;
    if (flags & Node::FLAGS_RENDER_AS_3D) {
        if (const Camera* camera = Camera::getVisitingCamera()) _depth = camera->getDepthInView(modelView);
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

} // namespace tern
