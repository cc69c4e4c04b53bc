// TSAudioInterruptTarget: anything a mute or enable switch can reach (the
// sound engine, a sound source, a long audio source, a group of them).
#pragma once

#include "tern/base/Ref.h"

namespace TernSound {

class TSAudioInterruptTarget : public tern::Ref {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace TernSound
