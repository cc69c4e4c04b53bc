// PageView: a list view whose items are pages, each resized to the view and
// laid out horizontally by default. A slow release centres the nearest page; a
// fast flick turns to the neighbouring page. An optional indicator shows one
// dot per page and marks the current one.
//
//     auto* pages = tern::ui::PageView::create();
//     pages->setContentSize(tern::Size(300, 200));
//     pages->addPage(first);
//     pages->addPage(second);
//     pages->setIndicatorEnabled(true);
#pragma once

#include "tern/2d/ProtectedNode.h"
#include "tern/2d/Sprite.h"
#include "tern/ui/ListView.h"

namespace tern::ui {

// One dot per page; the marker sits over the current page's dot.
class PageViewIndicator : public ProtectedNode {
public:
    static PageViewIndicator* create();

    PageViewIndicator() = default;
    ~PageViewIndicator() override = default;
    bool init() override;

    // Lines the dots up across a horizontal view, down a vertical one.
    void setDirection(ScrollDirection direction);
    // One dot per page.
    void reset(ssize_t numberOfTotalPages);
    // Marks the page's dot as the current one; out of range: nothing.
    void indicate(ssize_t index);

    // The distance between neighbouring dots' centres, in points.
    void setSpaceBetweenIndexNodes(float space) { _spaceBetweenIndexNodes = space, rearrange(); }
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesColor(const Color3B& color) { _indexNodesColor = color; }
    void setIndexNodesScale(float scale) { _indexNodesScale = scale; }
    void setIndexNodesOpacity(uint8_t opacity) { _indexNodesOpacity = opacity; }
    // Dots from an image file (LOCAL) or sprite-frame name (PLIST) instead of the circle.
    void setIndexNodesTexture(const std::string& file, TextureResType type);
    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }
    Sprite* getCurrentOverlappingIndexNode() const { return _currentOverlappingIndexNode; }

private:
    void rearrange();
    void increaseNumberOfPages();
    void decreaseNumberOfPages();

    ScrollDirection _direction = ScrollDirection::HORIZONTAL;
    Vector<Sprite*> _indexNodes;
    Sprite* _currentIndexNode = nullptr;
    Sprite* _currentOverlappingIndexNode = nullptr;
    float _spaceBetweenIndexNodes = 23.0f;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor{255, 255, 255};
    uint8_t _indexNodesOpacity = 255;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    TextureResType _indexNodesTexType = TextureResType::LOCAL;
};

class PageView : public ListView {
public:
    // A new horizontal page view snapping to the centre, autoreleased; null when init fails.
    static PageView* create();

    PageView() = default;
    ~PageView() override = default;

    std::string getDescription() const override { return "PageView"; }
    bool init() override;
    void setDirection(Direction direction) override;
    void doLayout() override;
    void onSizeChanged() override;

    void addPage(Widget* page) { pushBackCustomItem(page); }
    void removePage(Widget* page) { removeChild(page); }
    ssize_t getCurrentPageIndex() const { return _currentPageIndex; }
    // Turns to the page over the list's scroll time.
    void scrollToPage(ssize_t index) { scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f)); }
    // A row of dots over the view, one per page, the current one marked.
    void setIndicatorEnabled(bool enabled);
    PageViewIndicator* getIndicator() const { return _indicator; }
    // Where the indicator sits, as fractions of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }

protected:
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }
    void onItemListChanged() override;
    void remedyLayoutParameter(Widget* item) override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void refreshIndicatorPosition();

    PageViewIndicator* _indicator = nullptr;
    Vec2 _indicatorPositionAsAnchorPoint{0.5f, 0.1f};
    ssize_t _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;
    bool _isTouchBegin = false;
};

} // namespace tern::ui
