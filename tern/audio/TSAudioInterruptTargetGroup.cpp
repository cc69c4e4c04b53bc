/*
 * Passes a mute and an enable switch on to a list of retained children, which can be groups
 * themselves, so one call can reach a whole tree.
 */
#include "tern/audio/TSAudioInterruptTargetGroup.h"

#include <algorithm>

namespace TernSound {

TSAudioInterruptTargetGroup* TSAudioInterruptTargetGroup::create()
{
    return tern::createAutoreleased<TSAudioInterruptTargetGroup>();
}

bool TSAudioInterruptTargetGroup::init()
{
    _children.reserve(32);
    return true;
}

TSAudioInterruptTargetGroup::~TSAudioInterruptTargetGroup()
{
    for (TSAudioInterruptTarget* child : _children)
        child->release();
}

void TSAudioInterruptTargetGroup::addAudioInterruptTarget(TSAudioInterruptTarget* target)
{
    if (!target) return;
    // Joining overrides the target's own switches; leaving the group does not restore them.
    target->setMute(_mute);
    target->setEnabled(_enabled);
    target->retain();
    _children.push_back(target);
}

void TSAudioInterruptTargetGroup::removeAudioInterruptTarget(TSAudioInterruptTarget* target)
{
    const auto found = std::find(_children.begin(), _children.end(), target);
    if (found == _children.end()) return;
    // Drops one entry and one reference, the counterpart of one add, so a target added twice must
    // be removed twice.
    _children.erase(found);
    target->release();
}

void TSAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value is not sent again, so a child switched on its own keeps its setting until
    // the group's value changes.
    if (mute == _mute) return;
    _mute = mute;
    for (TSAudioInterruptTarget* child : _children)
        child->setMute(mute);
}

void TSAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    for (TSAudioInterruptTarget* child : _children)
        child->setEnabled(enabled);
}

} // namespace TernSound
