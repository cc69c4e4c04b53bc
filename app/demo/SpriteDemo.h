// The sprite part of the demo scene: frames of resources/demo/sheet.plist,
// moving, flipped, rotated, trimmed and nine-sliced.
//
//     scene->addChild(demo::createSpriteDemo(director->getVisibleSize()));
//
#pragma once

#include "tern/2d/Node.h"

namespace demo {

// A node holding the demo's sprites, animated by its own update; null when the
// sheet cannot be loaded.
tern::Node* createSpriteDemo(const tern::Size& visibleSize);

} // namespace demo
