/*
 * Builds the layer in two phases and returns it autoreleased, or null.
 */
#include "gameplay/mainSceneGround.h"

mainSceneGround* mainSceneGround::create()
{
    auto* layer = new mainSceneGround();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}
