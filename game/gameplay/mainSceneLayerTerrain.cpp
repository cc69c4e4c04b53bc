// The playing field of the level layer: physics bodies of the terrain, walls
// and modules, the drawn terrain window, scenery and pick-ups, the parallax
// background and the HUD's mini profile.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gameplay/BodyNode.h"
#include "gameplay/Box2DSprite.h"
#include "gameplay/FilledPolygon.h"
#include "gameplay/GameManager.h"
#include "gameplay/mainSceneGround.h"
#include "gameplay/mainSceneLayer.h"
#include "tern/2d/ParallaxNode.h"
#include "tern/2d/Sprite.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/RotateTo.h"
#include "tern/base/Director.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"

using tern::Vec2;

namespace {

constexpr float kPixelsPerMetre = 64.0f;

tern::Size windowSize() { return tern::Director::getInstance()->getWinSize(); }

// The default definition gives a static body at the origin without rotation, so shape coordinates
// on it are world metres.
b2Body* createStaticBody(b2World* world)
{
    b2BodyDef def;
    return world->CreateBody(&def);
}

// A two-sided edge with the terrain's filter (category 1, every mask bit).
void addEdge(b2Body* body, const b2Vec2& a, const b2Vec2& b, float friction)
{
    b2EdgeShape shape;
    // Two-sided edges collide from both sides, so the order of the points does not matter.
    // CreateFixture copies the shape, which may therefore live on the stack.
    shape.SetTwoSided(a, b);
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = friction;
    def.restitution = 0.0f;
    def.density = 0.0f;
    body->CreateFixture(&def);
}

// All random choices of the level building come through here. For a given seed the level depends
// on the order of the draws, so adding, dropping or moving one changes everything placed after it.
int randomDraw() { return std::rand(); }

} // namespace

void mainSceneLayer::createGroundBody() { groundBody = createStaticBody(world); }

// addModule hangs its edges on this body, so it has to be created before the first module.
void mainSceneLayer::createModuleBody() { moduleBody = createStaticBody(world); }

// Uses levelEnd for the right wall, so all terrain segments must have been added before.
void mainSceneLayer::createWalls()
{
    wallsBody = createStaticBody(world);
    // Twenty window heights: a window 640 high gives walls of 200 metres.
    const float top = 20.0f * windowSize().height / kPixelsPerMetre;
    const float end = levelEnd / kPixelsPerMetre;
    addEdge(wallsBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, top), 0.2f);
    addEdge(wallsBody, b2Vec2(end, 0.0f), b2Vec2(end, top), 0.2f);
}

void mainSceneLayer::createGroundChain()
{
    // Calling this again replaces the old ground; otherwise both sets of edges would collide.
    if (terrainBody) world->DestroyBody(terrainBody);
    terrainBody = createStaticBody(world);
    for (int i = 0; i + 1 < terrainPointCount; ++i) {
        const Vec2 a = terrainPoints[i] / kPixelsPerMetre;
        const Vec2 b = terrainPoints[i + 1] / kPixelsPerMetre;
        // Both ends must be at or below 0. An edge falling from 100 to 0 is still built and forms
        // the side of the pit.
        if (a.y <= 0.0f && b.y <= 0.0f) continue; // a pit: no ground there
        addEdge(terrainBody, b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), 1.0f);
    }
}

// The points are metres from the centre of the box, while box and offset are pixels. With offset
// (1000, 0), a box of 128 x 64 and scale 1, the point (1, 0) is drawn at (1128, 32). The outline
// in pixels is for drawing, the edges in metres are for physics, and both take terrainScale so
// that they match.
void mainSceneLayer::addModule(const Vec2* points, int count, const tern::Size& box, int textureIndex, Vec2 offset)
{
    const Vec2 centre = offset + Vec2(box.width * 0.5f, box.height * 0.5f);
    std::vector<Vec2> outline;
    // A negative count would turn into a huge size_t, so it reserves nothing.
    outline.reserve(count > 0 ? size_t(count) : 0);
    for (int i = 0; i < count; ++i) {
        const Vec2 v = centre + points[i] * kPixelsPerMetre;
        outline.emplace_back(v.x * terrainScale.x, v.y * terrainScale.y);
    }
    const int level = GameManager::getInstance()->level;
    const Vec2 centreMetres = centre / kPixelsPerMetre;
    for (int i = 0; i + 1 < count; ++i) {
        const Vec2 p1 = centreMetres + points[i];
        const Vec2 p2 = centreMetres + points[i + 1];
        const b2Vec2 e1(p1.x * terrainScale.x, p1.y * terrainScale.y);
        const b2Vec2 e2(p2.x * terrainScale.x, p2.y * terrainScale.y);
        addEdge(moduleBody, e1, e2, 1.0f);
        // Only edges running more than 64 pixels to the right carry a pick-up; short, steep and
        // leftward ones are skipped before any draw.
        if ((e2.x - e1.x) * kPixelsPerMetre <= 64.0f) continue;
        // 16, 32 or 48 pixels above the middle of the edge.
        const float lift = float((randomDraw() % 3) * 16 + 16);
        const int r = randomDraw();
        const float x = (e1.x + e2.x) * kPixelsPerMetre * 0.5f;
        const float y = (e1.y + e2.y) * kPixelsPerMetre * 0.5f + lift;
        // One chance in 8 for the small pick-up, otherwise one in 35 at level 1, rising to one in
        // 17 at level 70 through integer division.
        if (r % 8 == 1)
            addPickup(1, x, y);
        else if (randomDraw() % ((70 - level / 2) / 2) == 1)
            addPickup(2, x, y);
    }
    // A single point has no edge and encloses nothing to fill.
    if (count < 2) return;
    char name[32];
    std::snprintf(name, sizeof name, "terrain%d.png", textureIndex);
    tern::Texture2D* texture = tern::Director::getInstance()->getTextureCache()->addImage(name);
    if (!texture) return; // a missing image draws nothing; the edges still collide
    if (FilledPolygon* polygon = FilledPolygon::create(texture, outline, true)) addChild(polygon, -1);
}

Box2DSprite* mainSceneLayer::addPickup(int type, float x, float y)
{
    const bool big = type == 2;
    Box2DSprite* sprite = Box2DSprite::createWithSpriteFrameName(big ? "reward2.png" : "reward.png");
    const int rotation = randomDraw() % 360; // drawn even without the sprite, to keep the order
    if (!sprite) return nullptr;
    sprite->setTag(big ? TAG_PICKUP_BIG : TAG_PICKUP);
    // The position must be set before createPickupBody, which reads it from the sprite to place
    // the body.
    sprite->setPosition(x, y);
    addChild(sprite, -20);
    createPickupBody(sprite);
    sprite->setRotation(float(rotation));
    // Half a turn in 5 seconds, repeated without end. Only the sprite is told to turn; the body is
    // a circle, so its angle makes no difference.
    sprite->runAction(tern::RepeatForever::create(tern::RotateBy::create(5.0f, 180.0f)));
    return sprite;
}

void mainSceneLayer::createPickupBody(Box2DSprite* sprite)
{
    b2BodyDef def;
    def.position.Set(sprite->getPositionX() / kPixelsPerMetre, sprite->getPositionY() / kPixelsPerMetre);
    // The link to the sprite goes into the definition before CreateBody, because Box2D copies the
    // definition at that point.
    setBodyNode(def, sprite);
    b2Body* body = world->CreateBody(&def);
    sprite->body = body;
    b2CircleShape circle;
    // Half the picture's width: a sprite 64 pixels wide gets a radius of 0.5 metres.
    circle.m_radius = sprite->getContentSize().width * 0.5f / kPixelsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = 1.0f;
    // A sensor reports contacts but does not push, so the truck passes through it. The body is
    // static, so the density adds no mass.
    fixture.isSensor = true;
    body->CreateFixture(&fixture);
}

// Walks the finished terrain table and scatters objects along it, then places the start and finish
// signs. It needs at least one terrain point, as it reads the first and the last.
void mainSceneLayer::createScenery()
{
    const int level = GameManager::getInstance()->level;
    for (int i = 1; i < terrainPointCount; ++i) {
        const Vec2 a = terrainPoints[i - 1];
        const Vec2 b = terrainPoints[i];
        // Vertical and backward steps have no ground to stand on; the next test leaves out pits as
        // createGroundChain does.
        if (!(b.x > a.x)) continue;
        if (a.y <= 0.0f && b.y <= 0.0f) continue;
        // Number of places on this stretch: 200 pixels give 3 places about 67 apart, and less than
        // 64 gives none.
        const int n = int(std::fabs(b.x - a.x) / 64.0f);
        if (n < 1) continue;
        const Vec2 step((b.x - a.x) / float(n), (b.y - a.y) / float(n));
        for (int j = 0; j < n; ++j) {
            const Vec2 q = a + step * float(j);
            // 32, 64 or 96 pixels above the ground at q. The big pick-up's chance rises from one
            // in 140 at level 1 to one in 94 at level 70.
            const float lift = float((randomDraw() % 3) * 32 + 32);
            if (randomDraw() % 8 == 1)
                addPickup(1, q.x + 64.0f, q.y + lift);
            else if (randomDraw() % ((70 - level / 3) * 2) == 1)
                addPickup(2, q.x + 64.0f, q.y + lift);
            if (randomDraw() % 16 == 1) {
                char name[32];
                std::snprintf(name, sizeof name, "tree%d.png", randomDraw() % 16 + 1);
                // Both layers lie below the terrain fill at -1. This draw is made before the
                // sprite is created, so a missing picture does not shift the later ones.
                const int z = randomDraw() % 2 == 1 ? -20 : -5;
                if (tern::Sprite* tree = tern::Sprite::createWithSpriteFrameName(name)) {
                    // An anchor a little above the bottom edge sinks the foot of the tree into the
                    // ground, which hides gaps on slopes.
                    tree->setAnchorPoint(Vec2(0.5f, 0.1f));
                    tree->setPosition(q);
                    addChild(tree, z, TAG_TREE);
                }
            }
            if (randomDraw() % 128 == 1) {
                char name[32];
                std::snprintf(name, sizeof name, "sign%d.png", randomDraw() % 5 + 1);
                if (tern::Sprite* sign = tern::Sprite::createWithSpriteFrameName(name)) {
                    sign->setAnchorPoint(Vec2(0.5f, 0.2f));
                    sign->setPosition(q);
                    addChild(sign, -20, TAG_SIGN);
                }
            }
        }
    }

    const tern::Size win = windowSize();
    const Vec2 last = terrainPoints[terrainPointCount - 1];
    if (tern::Sprite* go = tern::Sprite::createWithSpriteFrameName("go.png")) {
        go->setAnchorPoint(Vec2(0.0f, 0.0f));
        go->setPosition(0.43f * win.width, terrainPoints[0].y);
        addChild(go, -20);
    }
    tern::Sprite* dest = tern::Sprite::createWithSpriteFrameName("dest.png");
    if (dest) {
        const tern::Size size = dest->getContentSize();
        // Anchored at its lower right corner: a picture 200 wide ends 50 pixels past levelEnd and
        // begins 150 before it.
        dest->setAnchorPoint(Vec2(1.0f, 0.0f));
        dest->setPosition(levelEnd + 0.25f * size.width, last.y - 0.04f * size.height);
        addChild(dest, -20);
    }
    if (tern::Sprite* stop = tern::Sprite::createWithSpriteFrameName("stop.png")) {
        // Since dest is anchored on the right, its x less its width is its left edge, and stop
        // ends exactly there. Without dest it ends at levelEnd.
        const float destX = dest ? dest->getPositionX() : levelEnd;
        const float destWidth = dest ? dest->getContentSize().width : 0.0f;
        stop->setAnchorPoint(Vec2(1.0f, 0.0f));
        stop->setPosition(destX - destWidth, last.y);
        addChild(stop, -20);
    }
}

void mainSceneLayer::createBackground()
{
    if (!groundLayer) return;
    const tern::Size win = windowSize();
    auto* parallax = tern::ParallaxNode::create();
    if (tern::Sprite* back = tern::Sprite::create("background_game.png")) {
        back->setAnchorPoint(Vec2(0.0f, 0.0f));
        screens::coverWidth(back, win.width); // a window wider than the picture shows no band
        // A ratio of 0 keeps the picture still while the layer scrolls.
        parallax->addChild(back, 10, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f));
        backgroundPicture = back;
    }
    auto strip = [](const char* file) -> tern::Sprite* {
        tern::Sprite* sprite = tern::Sprite::create(file);
        if (!sprite) return nullptr;
        // Horizontal repeat lets the very wide rectangle below tile the picture. Plain OpenGL ES
        // 2.0 repeats only textures with power-of-two sides, so keep to such sizes when replacing
        // these images.
        sprite->getTexture()->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE});
        sprite->setAnchorPoint(Vec2(0.0f, 0.0f));
        const tern::Size size = sprite->getContentSize();
        // 512 copies side by side: a picture 1024 wide covers 524288 pixels.
        sprite->setTextureRect(tern::Rect(0.0f, 0.0f, 512.0f * size.width, size.height));
        return sprite;
    };
    foreground0 = strip("foreground_game_0.png");
    // The smaller horizontal ratio makes this strip look further away: a scroll of 1000 pixels
    // moves it by 40, the nearer one by 80.
    if (foreground0) parallax->addChild(foreground0, 11, Vec2(0.04f, -0.02f), Vec2(0.0f, 0.04f * win.height));
    foreground1 = strip("foreground_game_1.png");
    if (foreground1) parallax->addChild(foreground1, 20, Vec2(0.08f, 0.0f), Vec2(0.0f, 0.0f));
    groundLayer->addChild(parallax, 0);
}

void mainSceneLayer::createMiniProfile()
{
    miniProfileCount = 0;
    if (terrainPointCount <= 0) return;
    // Starting from zero keeps the origin inside the bounds even when all points lie to its right
    // or above it.
    Vec2 lo(0.0f, 0.0f), hi(0.0f, 0.0f);
    for (int i = 0; i < terrainPointCount; ++i) {
        lo.x = std::min(lo.x, terrainPoints[i].x);
        lo.y = std::min(lo.y, terrainPoints[i].y);
        hi.x = std::max(hi.x, terrainPoints[i].x);
        hi.y = std::max(hi.y, terrainPoints[i].y);
    }
    // Terrain units per profile unit, for a profile of 500 x 20. A table 10000 wide gives 20, so a
    // point at 2000 lands at 100.
    const Vec2 scale((hi.x - lo.x) / 500.0f, (hi.y - lo.y) / 20.0f);
    // A flat or zero-width table would divide by zero: that axis stays at 0.
    auto scaled = [](float v, float s) { return s > 0.0f ? v / s : 0.0f; };
    Vec2 last;
    for (int i = 0; i < terrainPointCount; ++i) {
        const Vec2 q(scaled(terrainPoints[i].x - lo.x, scale.x), scaled(terrainPoints[i].y - lo.y, scale.y));
        // Drops points within 10 units, across plus up, of the last one kept. The first always
        // stays, and the profile never gets more points than the terrain has.
        if (i == 0 || std::fabs(q.x - last.x) + std::fabs(q.y - last.y) > 10.0f) {
            miniProfile[miniProfileCount++] = q;
            last = q;
        }
    }
    const tern::Size win = windowSize();
    // Centres the profile: a window of 960 x 640 shifts it by 230 across and 25.6 up.
    const Vec2 shift((win.width - 500.0f) * 0.5f, float(double(win.height) * 0.04));
    for (int i = 0; i < miniProfileCount; ++i)
        miniProfile[i] += shift;
}

// Picks the stretch of terrain around the camera and refills one polygon with it, so the cost
// depends on the window and not on the level's length.
void mainSceneLayer::updateTerrainPolygon()
{
    const int count = terrainPointCount;
    if (count <= 0) return;
    // Zooming out makes the scale smaller, so the distances divided by it below cover more
    // terrain.
    const float s = getScaleX();
    const float width = windowSize().width;
    const Vec2* p = terrainPoints;
    // Both searches only go forward, so they restart 32 points behind the last window. That lets
    // the window follow a camera moving back without scanning the whole table.
    int start = terrainWindowStart < 32 ? 0 : terrainWindowStart - 32;
    int end = terrainWindowEnd < 32 ? 0 : terrainWindowEnd - 32;
    while (start < count - 1 && p[start + 1].x < cameraX - width * 0.125f / s)
        ++start;
    float furthest = 0.0f;
    while (end < count - 1 && p[end + 1].x < cameraX + 2.0f * width / s) {
        ++end;
        furthest = std::max(furthest, p[end].x);
    }
    // Takes one more point when the search stood still, or when the last point passed lies left of
    // an earlier one.
    if (p[end].x != furthest && end < count - 1) ++end; // never past the table's last point
    terrainWindowStart = start;
    terrainWindowEnd = end;
    // An unchanged window keeps the present polygon and saves the rebuild.
    if (start == end || (start == builtWindowStart && end == builtWindowEnd)) return;

    outlineScratch.clear();
    // Closes the outline along y = 0: points (100, 50) and (200, 80) become (100, 0), (100, 50),
    // (200, 80), (200, 0). A point already at 0 needs no extra corner, which would only double it.
    if (p[start].y != 0.0f) outlineScratch.emplace_back(p[start].x, 0.0f);
    for (int i = start; i <= end; ++i)
        outlineScratch.push_back(p[i]);
    if (p[end].y != 0.0f) outlineScratch.emplace_back(p[end].x, 0.0f);

    if (terrainPolygon) {
        terrainPolygon->setPoints(outlineScratch, false);
    } else {
        terrainFillTexture = tern::Director::getInstance()->getTextureCache()->addImage("terrain2.png");
        if (terrainFillTexture) {
            // Our own reference keeps the texture alive even if the cache lets go of it.
            terrainFillTexture->retain();
            terrainPolygon = FilledPolygon::create(terrainFillTexture, outlineScratch, false);
            if (terrainPolygon) addChild(terrainPolygon, -1);
        }
    }
    // Noted even when the texture failed to load, so the next attempt waits until the window
    // changes.
    builtWindowStart = start;
    builtWindowEnd = end;
}
