/*
 * Draws a scroll indicator from three protected sprites, a stretched body between two half-circle
 * caps. The view reports each movement through onScrolled, which works out length and position and
 * restarts the auto-hide countdown; update then runs the countdown down and fades the node, and
 * the touch calls hold it while a finger is down. The opacity chosen by the owner lives in
 * _opacity, while the fade writes the node's displayed opacity through ProtectedNode::setOpacity.
 */
#include "tern/ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>

#include "tern/2d/Sprite.h"
#include "tern/2d/SpriteBase64.h"
#include "tern/ui/BuiltinImages.h"
#include "tern/ui/ScrollView.h"

namespace tern::ui {

namespace {
const Color3B kDefaultColor(52, 65, 87);
}

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollDirection direction)
{
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollDirection direction) : _parent(parent), _direction(direction)
{
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init()) return false;
    _upperHalfCircle = utils::createSpriteFromBase64Cached(builtin::kHalfCircleImage, "/__halfCircleImage");
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    // The lower cap shares the upper cap's texture and is mirrored by a negative Y scale about its
    // bottom-centre anchor, so it extends downwards from the bar's origin.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body = utils::createSpriteFromBase64Cached(builtin::kBodyImage, "/__bodyImage");
    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kDefaultColor);
    // Needs all three sprites, so it comes after them. With auto-hide on it also shows the bar and
    // arms the countdown; the next two lines undo that, so a new bar starts hidden.
    onScrolled(Vec2::ZERO);
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0.0f;
    // Length is computed along the local Y axis in both cases; the quarter turn lays the bar along
    // X.
    if (_direction == ScrollDirection::HORIZONTAL) setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::setPositionFromCorner(const Vec2& p)
{
    if (_direction == ScrollDirection::VERTICAL) {
        _marginFromBoundary = p.x;
        _marginForLength = p.y;
    } else {
        _marginFromBoundary = p.y;
        _marginForLength = p.x;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    return _direction == ScrollDirection::VERTICAL ? Vec2(_marginFromBoundary, _marginForLength)
                                                   : Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width)
{
    // The body is scaled in X alone because onScrolled sets its Y scale. The caps scale evenly to
    // stay round, the lower one negatively to stay mirrored.
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool autoHideEnabled)
{
    _autoHideEnabled = autoHideEnabled;
    if (_autoHideEnabled)
        ProtectedNode::setOpacity(0);
    else if (!_touching && _autoHideRemainingTime <= 0.0f)
        ProtectedNode::setOpacity(_opacity);
}

void ScrollViewBar::onTouchBegan()
{
    if (_autoHideEnabled) _touching = true;
}

void ScrollViewBar::onTouchEnded()
{
    if (!_autoHideEnabled) return;
    _touching = false;
    // A countdown still running starts again in full once the finger lifts; a bar already faded
    // out has 0 left and stays hidden.
    if (_autoHideRemainingTime > 0.0f) _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::update(float deltaTime)
{
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) return;
    _autoHideRemainingTime -= deltaTime;
    if (_autoHideRemainingTime <= _autoHideTime) {
        // Clamped so that a long frame cannot put a negative value into the cast. With 0.2 s,
        // opacity 102 and a step of 0.05 s, 0.15 / 0.2 * 102 gives 76.
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        ProtectedNode::setOpacity(static_cast<uint8_t>((_autoHideRemainingTime / _autoHideTime) * _opacity));
    }
}

// A view without content (0 / 0) gives a bar of no length at the near end
// rather than positions that are not numbers.
void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }
    Layout* inner = _parent->getInnerContainer();
    const bool vertical = _direction == ScrollDirection::VERTICAL;
    const float innerMeasure = vertical ? inner->getContentSize().height : inner->getContentSize().width;
    const float viewMeasure = vertical ? _parent->getContentSize().height : _parent->getContentSize().width;
    const float out = vertical ? outOfBoundary.y : outOfBoundary.x;
    const float innerPos = vertical ? -inner->getPositionY() : -inner->getPositionX();

    // View 200, content 400 and margin 20 give 160 * 200 / 400 = 80. Pulled 10 past the edge, the
    // denominator grows to 600 and the bar shrinks to about 53.
    float denominator = innerMeasure;
    if (out != 0.0f) denominator += std::abs(out) * 20.0f;
    float length = denominator > 0.0f ? std::abs(viewMeasure - 2 * _marginForLength) * viewMeasure / denominator : 0.0f;

    // The divisor is the distance the content can travel. With the numbers above and the content
    // moved by 100, the ratio is 0.5 and the position (200 - 80 - 40) * 0.5 + 20 = 60.
    const float divisor = innerMeasure - viewMeasure + std::abs(out);
    float ratio = divisor != 0.0f ? std::clamp(innerPos / divisor, 0.0f, 1.0f) : 0.0f;
    if (std::isnan(ratio)) ratio = 0.0f;
    const float position = (viewMeasure - length - 2 * _marginForLength) * ratio + _marginForLength;
    _length = length;

    const float bodyHeight = _body->getTextureRect().size.height;
    // The body stretches from the origin and the upper cap moves to its far end; the lower cap
    // stays at the origin.
    _body->setScaleY(bodyHeight > 0.0f ? length / bodyHeight : 0.0f);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);

    if (vertical)
        setPosition(_parent->getContentSize().width - _marginFromBoundary, position);
    else
        setPosition(position, _marginFromBoundary);
}

} // namespace tern::ui
