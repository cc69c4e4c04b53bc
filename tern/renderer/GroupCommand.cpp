/*
 * Gives group commands render queues of their own by recycling queue ids. A command takes an id
 * from the Renderer's manager when constructed, swaps it in init and returns it when destroyed,
 * holding a reference to the manager throughout. Without a Renderer there is no manager, and the
 * id stays 0.
 */
#include "tern/renderer/GroupCommand.h"

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/Renderer.h"

namespace tern {

namespace {

GroupCommandManager* directorGroupManager()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}

} // namespace

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID()
{
    int groupID;
    if (!_unusedIDs.empty()) {
        groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
    } else {
        groupID = _renderer->createRenderQueue();
    }
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    // An id must come back only once per issue; pushed twice, it would go to two commands.
    _groupMapping[groupID] = false;
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    // The id goes back to the manager that issued it, even when the Director is gone by then.
    _manager = directorGroupManager();
    if (_manager) {
        _manager->retain();
        _renderQueueID = _manager->getGroupID();
    }
}

GroupCommand::~GroupCommand()
{
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    if (_manager) {
        // Ids are reused last in, first out: a command holding 5 pushes 5 and pops it straight
        // back.
        _manager->releaseGroupID(_renderQueueID);
        _renderQueueID = _manager->getGroupID();
    }
}

} // namespace tern
