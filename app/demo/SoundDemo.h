// The sound part of the demo: looping menu music from the first scene on,
// and a click on every touch or mouse press.
//
//     scene->addChild(demo::createSoundDemo());
//
// Without a sound device it stays silent (the sound layer logs one line).
#pragma once

#include "tern/2d/Node.h"

namespace demo {

tern::Node* createSoundDemo();

} // namespace demo
