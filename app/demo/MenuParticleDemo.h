// The engine demo's menu and particles: a gravity fountain and a radius vortex
// (read from property lists with embedded textures), and a menu whose items
// restart both systems and switch the statistics display.
#pragma once

#include "tern/math/Geometry.h"

namespace tern {
class Node;
}

namespace demo {

// A node of the visible size holding the menu and the two particle systems.
tern::Node* createMenuParticleDemo(const tern::Size& visibleSize);

} // namespace demo
