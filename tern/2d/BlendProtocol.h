// BlendProtocol: the interface of nodes whose blend function can be set.
//
//     void fadeAdditive(BlendProtocol* node) { node->setBlendFunc(BlendFunc::ADDITIVE); }
//
// Layers, draw nodes and sprites implement it.
#pragma once

#include "tern/base/Types.h"

namespace tern {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    // The blend pair used by the next draw.
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    // The blend pair.
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace tern
