// ListView: a scroll view whose widget children are items in one line, top to
// bottom or left to right, with a gravity across the line, paddings around it
// and a margin between items; it can snap an item to a point of the view
// (magnetic scrolling), find the item closest to a point and scroll to an item.
//
//     auto* list = tern::ui::ListView::create();
//     list->setContentSize(tern::Size(200, 300));
//     list->setItemsMargin(4);
//     for (auto* row : rows) list->pushBackCustomItem(row);
//     list->setMagneticType(tern::ui::ListView::MagneticType::CENTER);
#pragma once

#include "tern/ui/ScrollView.h"

namespace tern::ui {

class ListView : public ScrollView {
public:
    enum class Gravity : int32_t { LEFT = 0, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class MagneticType : int32_t { NONE = 0, CENTER, BOTH_END, LEFT, RIGHT, TOP, BOTTOM };
    enum class EventType : int32_t { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;
    using SEL_ListViewEvent = void (Ref::*)(Ref*, int);

    // A new vertical list, autoreleased; null when init fails.
    static ListView* create();

    ListView();
    ~ListView() override;

    std::string getDescription() const override { return "ListView"; }
    bool init() override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setDirection(Direction dir) override;
    void requestDoLayout() override;
    void doLayout() override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;

    // Appends an item the way cloning does.
    void pushBackCustomItem(Widget* item);
    Vector<Widget*>& getItems() { return _items; }
    Widget* getItem(ssize_t index) const;
    ssize_t getIndex(Widget* item) const;
    void setItemModel(Widget* model);
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setGravity(Gravity gravity);
    void setPadding(float left, float top, float right, float bottom);
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    void setScrollDuration(float seconds) { _scrollTime = seconds; }
    float getScrollDuration() const { return _scrollTime; }
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void addEventListener(const ccListViewCallback& callback) { _eventCallback = callback; }
    using ScrollView::addEventListener;
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector)
    {
        _listViewEventListener = target;
        _listViewEventSelector = selector;
    }

    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

protected:
    virtual void onItemListChanged();
    virtual void remedyLayoutParameter(Widget* item);
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void updateInnerContainerSize();
    void remedyVerticalLayoutParameter(LinearLayoutParameter* parameter, ssize_t index);
    void remedyHorizontalLayoutParameter(LinearLayoutParameter* parameter, ssize_t index);
    void startMagneticScroll();
    Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) const;
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    void selectedItemEvent(TouchEventType event);
    static Vec2 anchorOf(MagneticType type);

    Widget* _model = nullptr;
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _leftPadding = 0.0f;
    float _topPadding = 0.0f;
    float _rightPadding = 0.0f;
    float _bottomPadding = 0.0f;
    float _scrollTime = 1.0f;
    ssize_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;
    Ref* _listViewEventListener = nullptr;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ccListViewCallback _eventCallback;
};

} // namespace tern::ui
