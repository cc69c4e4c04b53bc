// The engine demo's labels: one of each kind (TrueType plain, outlined,
// shadowed and glowing, bitmap font, character map, system font).
#pragma once

#include "tern/math/Geometry.h"

namespace tern {
class Node;
}

namespace demo {

// A node of the visible size holding the labels.
tern::Node* createLabelDemo(const tern::Size& visibleSize);

} // namespace demo
