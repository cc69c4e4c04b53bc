/*
 * Creates autoreleased sprites and, on request, copies a body's position and angle onto them in
 * the node tree's units and rotation sense.
 */
#include "gameplay/Box2DSprite.h"

#include <box2d/box2d.h>

Box2DSprite* Box2DSprite::create(const std::string& file)
{
    auto* sprite = new Box2DSprite();
    if (!sprite->initWithFile(file)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Box2DSprite* Box2DSprite::createWithSpriteFrameName(const std::string& name)
{
    auto* sprite = new Box2DSprite();
    if (!sprite->initWithSpriteFrameName(name)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void Box2DSprite::syncFromBody()
{
    if (!body) return;
    // A body at (2, 3) turned by 0.5 rad puts the sprite at (128, 192) with rotation about -28.65.
    const b2Vec2& p = body->GetPosition();
    setPosition(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
    setRotation(body->GetAngle() * kDegreesPerRadian);
}
