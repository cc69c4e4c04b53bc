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

    // The view's out-of-bounds amount after a movement or size change.
    virtual void onScrolled(const Vec2& outOfBoundary);

    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool autoHideEnabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float autoHideTime) { _autoHideTime = autoHideTime; }
    float getAutoHideTime() const { return _autoHideTime; }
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
