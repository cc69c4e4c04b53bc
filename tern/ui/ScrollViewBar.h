// ScrollViewBar: the scroll indicator of a ScrollView. A rounded bar along the
// right edge (vertical) or the bottom edge (horizontal) whose length shows the
// visible fraction of the content and whose position shows the scroll
// position; shown at every movement, it fades out shortly after.
#pragma once

#include "tern/2d/ProtectedNode.h"
#include "tern/ui/ScrollViewDirection.h"

namespace tern {
class Sprite;
}

namespace tern::ui {

class ScrollView;

class ScrollViewBar : public ProtectedNode {
public:
    // A new bar reporting on the view, autoreleased; null on failure.
    static ScrollViewBar* create(ScrollView* parent, ScrollDirection direction);

    ScrollViewBar(ScrollView* parent, ScrollDirection direction);
    ~ScrollViewBar() override = default;

    bool init() override;
    void onEnter() override;
    void update(float deltaTime) override;
    // The opacity of a shown bar (the displayed opacity follows the fading).
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }

    // Called by the view after a movement or size change, with how far the
    // content is out of bounds: shows the bar, sets its length and position
    // (a bar shortens while the content is pulled past its edge).
    virtual void onScrolled(const Vec2& outOfBoundary);

    // The bar's distance from the view's corner: x from the right edge and y
    // from the bottom for a vertical bar, x from the left and y from the
    // bottom for a horizontal one. Taken at the next onScrolled.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    // The bar's thickness in points.
    void setWidth(float width);
    float getWidth() const;
    // With auto-hide (the default) the bar shows at a movement and fades out
    // after the auto-hide time; without it the bar stays shown.
    void setAutoHideEnabled(bool autoHideEnabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    // The fade-out's length in seconds.
    void setAutoHideTime(float autoHideTime) { _autoHideTime = autoHideTime; }
    float getAutoHideTime() const { return _autoHideTime; }
    // A finger on the view holds a shown bar; lifting it starts the fade again.
    void onTouchBegan();
    void onTouchEnded();

    // The bar's length along its direction (for tests and layouts).
    float getLength() const { return _length; }

private:
    ScrollView* _parent;
    ScrollDirection _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
    float _length = 0.0f;
};

} // namespace tern::ui
