// mainSceneGround: the background layer of the level scene. It holds the
// parallax background; the level layer's camera moves it.
//
//     auto* ground = mainSceneGround::create();
//     scene->addChild(ground, 2);
//     ground->levelLayer = level;   // not retained
#pragma once

#include "tern/2d/Layer.h"

class mainSceneLayer;

class mainSceneGround : public tern::Layer {
public:
    static mainSceneGround* create();

    mainSceneLayer* levelLayer = nullptr;
};
