// TSAudioInterruptTargetGroup: one mute and one enable switch for a set of
// sound objects (sources, the engine, music channels, other groups).
//
//     auto* group = TSAudioInterruptTargetGroup::create();
//     group->addAudioInterruptTarget(source);   // takes the group's switches at once
//     group->setMute(true);                      // every child muted
#pragma once

#include <cstddef>
#include <vector>

#include "tern/audio/TSAudioInterruptTarget.h"

namespace TernSound {

class TSAudioInterruptTargetGroup : public TSAudioInterruptTarget {
public:
    static TSAudioInterruptTargetGroup* create();
    ~TSAudioInterruptTargetGroup() override;
    bool init();

    // Applies the group's mute and enabled values to target, then keeps (retains) it.
    void addAudioInterruptTarget(TSAudioInterruptTarget* target);
    // Forgets that very object.
    void removeAudioInterruptTarget(TSAudioInterruptTarget* target);
    size_t childCount() const { return _children.size(); }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    std::vector<TSAudioInterruptTarget*> _children;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace TernSound
