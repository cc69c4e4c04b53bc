#include "screens/WindowFit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tern/2d/Layer.h"
#include "tern/2d/Scene.h"
#include "tern/2d/Transition.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/Scheduler.h"

namespace screens {

namespace {

// Sizes within this many points count as equal (a window's width in points
// is a whole number; layers keep the float they were given).
constexpr float kSameWidth = 0.5f;

bool spans(const tern::Node* layer, float width)
{
    return std::fabs(layer->getContentSize().width - width) < kSameWidth;
}

void followNode(tern::Node* node, float from, float to)
{
    // Screens and overlays sit at the origin and span the window: their
    // children follow. Anything else (a menu, a button) moves as a whole.
    const bool screenLayer = dynamic_cast<tern::Layer*>(node) && node->getPosition() == tern::Vec2::ZERO;
    if (screenLayer && spans(node, from)) node->setContentSize(tern::Size(to, node->getContentSize().height));
    if (auto* follower = dynamic_cast<WidthFollower*>(node)) {
        follower->followWidth(from, to);
        return;
    }
    if (screenLayer) {
        followWidth(node, from, to);
        return;
    }
    node->setPositionX(node->getPositionX() + widthShare(node->getPositionX(), from) * (to - from));
}

} // namespace

float widthShare(float x, float from)
{
    if (x < from / 3.0f) return 0.0f;
    if (x > 2.0f * from / 3.0f) return 1.0f;
    return 0.5f;
}

void followWidth(tern::Node* parent, float from, float to)
{
    if (!parent) return;
    // A copy: a follower may add or remove children while it moves.
    const tern::Vector<tern::Node*> children = parent->getChildren();
    for (tern::Node* child : children)
        followNode(child, from, to);
}

void fitScene(tern::Scene* scene, float from, float to)
{
    if (!scene) return;
    if (auto* transition = dynamic_cast<tern::TransitionScene*>(scene)) {
        fitScene(transition->getInScene(), from, to);
        fitScene(transition->getOutScene(), from, to);
        return;
    }
    if (spans(scene, from)) scene->setContentSize(tern::Size(to, scene->getContentSize().height));
    followWidth(scene, from, to);
}

void keepScreensWhole()
{
    tern::Director* director = tern::Director::getInstance();
    // The width the running scene was laid out for.
    auto laidOutFor = std::make_shared<float>(director->getWinSize().width);
    auto check = [laidOutFor] {
        tern::Director* d = tern::Director::getInstance();
        const float to = d->getWinSize().width;
        const float from = *laidOutFor;
        if (to <= 0.0f || std::fabs(to - from) < kSameWidth) return;
        *laidOutFor = to;
        if (from > 0.0f) fitScene(d->getRunningScene(), from, to);
    };
    // At once when the view applies its policy again; and every frame, for a
    // resize the dispatcher did not deliver (it is off while a scene fades in).
    director->getEventDispatcher()->addCustomEventListener(tern::Director::EVENT_PROJECTION_CHANGED,
                                                           [check](tern::EventCustom*) { check(); });
    director->getScheduler()->schedule([check](float) { check(); }, director, 0.0f, false, "screens.windowFit");
}

void coverWidth(tern::Node* picture, float windowWidth)
{
    if (!picture) return;
    const float width = picture->getContentSize().width;
    picture->setScaleX(width > 0.0f ? std::max(1.0f, windowWidth / width) : 1.0f);
}

} // namespace screens
