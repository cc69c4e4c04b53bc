// Box2DSprite: a sprite that stands for one Box2D body (a truck part, a
// pick-up). Whoever builds the body stores the sprite on it (setBodyNode), so
// contacts lead back to the node and its tag.
//
//     auto* wheel = Box2DSprite::create("wheel.png");
//     wheel->body = world->CreateBody(&def);
//     setBodyNode(wheel->body, wheel);
//     ...each frame: wheel->syncFromBody();
#pragma once

#include <string>

#include "tern/2d/Sprite.h"

class b2Body;

class Box2DSprite : public tern::Sprite {
public:
    // Pixels per metre of the game's physics.
    static constexpr float kPixelsPerMetre = 64.0f;
    // Node rotation in degrees per body angle in radians (clockwise against counter-clockwise).
    static constexpr float kDegreesPerRadian = -57.29578f;

    // A sprite of an image file; null when the image cannot be loaded.
    static Box2DSprite* create(const std::string& file);
    // A sprite of a cached sprite frame; null when the frame is unknown.
    static Box2DSprite* createWithSpriteFrameName(const std::string& name);

    // Places the sprite where its body is (position x 64, angle x -57.29578); nothing without a body.
    void syncFromBody();

    // The body it follows (not owned: the world owns bodies); null until a builder sets it.
    b2Body* body = nullptr;
};
