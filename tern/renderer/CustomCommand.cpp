/*
 * Tags the command as CUSTOM_COMMAND at construction, sets its sort key, and runs the owner's
 * function, doing nothing when func is empty.
 */
#include "tern/renderer/CustomCommand.h"

namespace tern {

CustomCommand::CustomCommand() { _type = Type::CUSTOM_COMMAND; }

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalZOrder, const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelView, flags);
}

void CustomCommand::init(float globalZOrder) { _globalOrder = globalZOrder; }

void CustomCommand::execute()
{
    if (func) func();
}

} // namespace tern
