// The layer part of the demo: a gradient background with a drawn outline,
// and a second scene that the demo fades to.
//
//     scene->addChild(demo::createLayerDemo(visibleSize), -1);
//     demo::fadeToSecondScene(scene, 0.75f, [](tern::Scene* next) { /* more content */ });
//
#pragma once

#include <functional>

#include "tern/2d/Scene.h"

namespace demo {

// A coloured layer with a draw node's filled, outlined polygon on it.
tern::Node* createLayerDemo(const tern::Size& visibleSize);
// After delay seconds, replaces the running scene with a second scene (a coloured
// layer and a turning draw node, then whatever populate adds) through a 0.5 s fade.
void fadeToSecondScene(tern::Scene* scene, float delay, const std::function<void(tern::Scene*)>& populate);

} // namespace demo
