/*
 * Shows sprites cut from one sheet and animates them by hand, without actions. The factory creates
 * the node and initWithSize loads the sheet, adds the sprites and starts the updates. From then on
 * update() moves the sprites kept in the members, using the size stored at the start. If the sheet
 * is missing, setup fails before any sprite is made and the factory returns null.
 */
#include "app/demo/SpriteDemo.h"

#include <cmath>
#include <new>
#include <vector>

#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteFrameCache.h"
#include "tern/base/Log.h"

namespace demo {
namespace {

using namespace tern;

class SpriteDemo : public Node {
public:
    bool initWithSize(const Size& size)
    {
        if (!Node::init()) return false;
        _size = size;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("demo/sheet.plist");
        // Looking up one known frame is how a failed load is noticed; the sprites below rely on
        // the sheet's frames.
        if (!SpriteFrameCache::getInstance()->getSpriteFrameByName("hero.png")) {
            log("SpriteDemo: demo/sheet.plist could not be loaded");
            return false;
        }

        // Heroes walking back and forth, mirrored to face where they go.
        for (int i = 0; i < 8; ++i) {
            Sprite* hero = Sprite::createWithSpriteFrameName("hero.png");
            hero->setPosition(40.0f + 50.0f * i, 60.0f + 22.0f * (i % 4));
            addChild(hero);
            _walkers.push_back(hero);
            // Kept at the same index as the hero in _walkers. Speeds run from 60 to 165 units a
            // second, and the sign gives the direction.
            _speeds.push_back(60.0f + 15.0f * i);
        }

        // A rotated frame, spinning; and its three mirror images at rest.
        _spinner = Sprite::createWithSpriteFrameName("arrow.png");
        _spinner->setPosition(size.width * 0.75f, size.height * 0.7f);
        addChild(_spinner);
        const struct {
            bool x, y;
            float dx;
        } mirrors[] = {{false, false, -60}, {true, false, 0}, {false, true, 60}};
        for (const auto& m : mirrors) {
            Sprite* arrow = Sprite::createWithSpriteFrameName("arrow.png");
            arrow->setFlippedX(m.x);
            arrow->setFlippedY(m.y);
            arrow->setPosition(size.width * 0.75f + m.dx, size.height * 0.45f);
            addChild(arrow);
        }

        // Trimmed stars twinkling with their opacity.
        for (int i = 0; i < 5; ++i) {
            Sprite* star = Sprite::createWithSpriteFrameName("star.png");
            star->setPosition(size.width * 0.1f + 40.0f * i, size.height * 0.88f);
            addChild(star);
            _stars.push_back(star);
        }

        // A nine-sliced panel breathing in width; only its centre stretches.
        _panel = Sprite::createWithSpriteFrameName("panel.png");
        // The rectangle is in fractions of the frame: a quarter on each side keeps its size and
        // the middle half stretches.
        _panel->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
        _panel->setPosition(size.width * 0.3f, size.height * 0.55f);
        addChild(_panel);

        // Comes last because update() uses _spinner and _panel without checking them.
        scheduleUpdate();
        return true;
    }

    void update(float dt) override
    {
        _time += dt;
        for (size_t i = 0; i < _walkers.size(); ++i) {
            Sprite* hero = _walkers[i];
            float x = hero->getPositionX() + _speeds[i] * dt;
            // Turns the hero round 20 units from either edge. The clamp matters: at width 960 an x
            // of 945 becomes 940, whereas a hero left outside could be reversed again on the next
            // frame and get stuck.
            if (x > _size.width - 20 || x < 20) {
                _speeds[i] = -_speeds[i];
                x = std::fmin(std::fmax(x, 20.0f), _size.width - 20);
            }
            hero->setPosition(x, hero->getPositionY());
            hero->setFlippedX(_speeds[i] < 0);
        }
        _spinner->setRotation(_spinner->getRotation() + 90.0f * dt);
        // Opacity swings between 55 and 255, which fits a byte; adding i shifts each star by one
        // radian so they don't twinkle together.
        for (size_t i = 0; i < _stars.size(); ++i)
            _stars[i]->setOpacity(static_cast<uint8_t>(155 + 100 * std::sin(_time * 3.0f + i)));
        // The width moves between 60 and 260 while the height stays at 96.
        _panel->setContentSize(Size(160.0f + 100.0f * std::sin(_time), 96.0f));
    }

private:
    Size _size;
    float _time = 0.0f;
    // Plain pointers to sprites that are also children of this node; removing such a child must
    // also remove it here.
    std::vector<Sprite*> _walkers;
    std::vector<float> _speeds;
    std::vector<Sprite*> _stars;
    Sprite* _spinner = nullptr;
    Sprite* _panel = nullptr;
};

} // namespace

tern::Node* createSpriteDemo(const tern::Size& visibleSize)
{
    auto* node = new (std::nothrow) SpriteDemo();
    if (node && node->initWithSize(visibleSize)) {
        node->autorelease();
        return node;
    }
    // Reached with a null node or one whose setup failed; deleting null does nothing.
    delete node;
    return nullptr;
}

} // namespace demo
