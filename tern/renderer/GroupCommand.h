// GroupCommand: draws a separate render queue at its place in the order.
//
//     renderer->addCommand(&_groupCommand);
//     renderer->pushGroup(_groupCommand.getRenderQueueID());
//     ... addCommand() the commands of the group ...
//     renderer->popGroup();
//
// The commands of the group are filed and sorted within their own queue.
// Render-queue ids come from the Renderer's GroupCommandManager and go back to
// it when the command is destroyed.
#pragma once

#include <unordered_map>
#include <vector>

#include "tern/base/Ref.h"
#include "tern/renderer/RenderCommand.h"

namespace tern {

// Hands out render-queue ids, reusing the released ones.
class Renderer;

class GroupCommandManager : public Ref {
public:
    // A manager that creates new render queues on the given renderer.
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    // A free render-queue id, or a new render queue when none is free.
    int getGroupID();
    // Gives an id back for reuse.
    void releaseGroupID(int groupID);

protected:
    Renderer* _renderer;
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    // Sets the sort key and re-acquires a render-queue id (normally the same one).
    void init(float globalOrder);

    // The render queue this command draws.
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = 0;
};

} // namespace tern
