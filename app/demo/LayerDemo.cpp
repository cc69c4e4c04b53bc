/*
 * Makes the gradient background of the first scene and the timed change to the second. Both scenes
 * draw their octagon through makeOutline, which takes the centre in the draw node's own
 * coordinates. The change is an action on the first scene: a delay, then a callback that builds
 * the second scene, lets the caller fill it and hands it to the Director inside a fade.
 */
#include "app/demo/LayerDemo.h"

#include "tern/2d/DrawNode.h"
#include "tern/2d/Layer.h"
#include "tern/2d/Transition.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/CallFunc.h"
#include "tern/actions/RotateTo.h"
#include "tern/base/Director.h"

namespace demo {

namespace {

// A star-like octagon centred at (cx, cy).
tern::DrawNode* makeOutline(float cx, float cy, float radius, const tern::Color4F& fill)
{
    auto* draw = tern::DrawNode::create(2.0f);
    // The diagonal corners use 0.7, close to the cosine of 45 degrees, so the shape is nearly
    // regular: radius 90 puts them 63 from the centre on both axes.
    const tern::Vec2 points[] = {
        {cx, cy + radius}, {cx + radius * 0.7f, cy + radius * 0.7f},
        {cx + radius, cy}, {cx + radius * 0.7f, cy - radius * 0.7f},
        {cx, cy - radius}, {cx - radius * 0.7f, cy - radius * 0.7f},
        {cx - radius, cy}, {cx - radius * 0.7f, cy + radius * 0.7f},
    };
    draw->drawPolygon(points, 8, fill, 3.0f, tern::Color4F(1, 1, 1, 1));
    draw->drawLine(tern::Vec2(cx - radius, cy), tern::Vec2(cx + radius, cy), tern::Color4F(1, 1, 1, 1));
    return draw;
}

} // namespace

tern::Node* createLayerDemo(const tern::Size& visibleSize)
{
    auto* background = tern::LayerGradient::create();
    background->setStartColor(tern::Color3B(40, 60, 110));
    background->setEndColor(tern::Color3B(10, 10, 30));
    background->addChild(
        makeOutline(visibleSize.width * 0.5f, visibleSize.height * 0.5f, 90.0f, tern::Color4F(0.2f, 0.4f, 0.8f, 0.6f)));
    return background;
}

void fadeToSecondScene(tern::Scene* scene, float delay, const std::function<void(tern::Scene*)>& populate)
{
    // Captures populate by value, because the callback runs after this function has returned and
    // the caller's function object may be gone.
    auto* switchScene = tern::CallFunc::create([populate] {
        auto* director = tern::Director::getInstance();
        const tern::Size size = director->getVisibleSize();
        tern::Scene* second = tern::Scene::create();
        second->addChild(tern::LayerColor::create(tern::Color4B(120, 40, 60, 255)));
        tern::DrawNode* outline =
            makeOutline(size.width * 0.5f, size.height * 0.5f, 150.0f, tern::Color4F(0.9f, 0.6f, 0.1f, 0.8f));
        // With the size of the screen and a middle anchor, the node turns about the octagon's
        // centre: for 960x640 both are at (480, 320). Otherwise the shape would swing around
        // another point.
        outline->setAnchorPoint(tern::Vec2(0.5f, 0.5f));
        outline->setContentSize(size);
        outline->setPosition(size.width * 0.5f, size.height * 0.5f);
        outline->runAction(tern::RotateBy::create(4.0f, 360.0f));
        second->addChild(outline);
        if (populate) populate(second);
        director->replaceScene(tern::TransitionFade::create(0.5f, second));
    });
    scene->runAction(tern::Sequence::create(tern::DelayTime::create(delay), switchScene, nullptr));
}

} // namespace demo
