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

    // A widget child becomes the last item; other nodes are plain children of the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // A removed item leaves the list; the selected index follows the items after it.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // VERTICAL or HORIZONTAL lays the items out in that line.
    void setDirection(Direction dir) override;
    // The items are placed again at the next visit (or the next jump or scroll to an item).
    void requestDoLayout() override;
    // Places the items now, if a change asked for it, and sizes the container to hold them.
    void doLayout() override;
    // The jumps place pending items first, so a list filled this frame lands where asked.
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
    // With magnetic scrolling (and it allowed out of bounds) the edges lie where the first
    // and last items can reach the magnetic point.
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;
    // Also selects the item a touch began or ended on, and reports it while that item is highlighted.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;

    // Appends an item the way cloning does.
    void pushBackCustomItem(Widget* item);
    Vector<Widget*>& getItems() { return _items; }
    // Null out of range.
    Widget* getItem(ssize_t index) const;
    // -1 when the widget is not an item.
    ssize_t getIndex(Widget* item) const;
    // A model item the list keeps (and passes on to its clones).
    void setItemModel(Widget* model);
    // Space between neighbouring items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    // Where items sit across the line (LEFT, RIGHT, CENTER_HORIZONTAL in a vertical list; TOP,
    // BOTTOM, CENTER_VERTICAL in a horizontal one).
    void setGravity(Gravity gravity);
    // Space between the container's edges and the items.
    void setPadding(float left, float top, float right, float bottom);
    // After a drag, the list glides so that the nearest item's matching point (its centre, an
    // edge, or for BOTH_END the nearer end) meets the view's; NONE: it stops where it stops.
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // Whether the first and last items may be snapped to the magnetic point past the list's ends (yes by default).
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    // How long scrollToItem and the magnetic snap take (1 s by default).
    void setScrollDuration(float seconds) { _scrollTime = seconds; }
    float getScrollDuration() const { return _scrollTime; }
    // The item last touched, or -1.
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    // Item selection events (one callback; the scroll view's events have their own).
    void addEventListener(const ccListViewCallback& callback) { _eventCallback = callback; }
    using ScrollView::addEventListener;
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector)
    {
        _listViewEventListener = target;
        _listViewEventSelector = selector;
    }

    // The item whose point at itemAnchorPoint (0..1 of its size) is nearest a point of the container.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    // The same for a point of the view given as fractions of its size (0.5, 0.5: its centre).
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    // Scrolls (over the scroll duration, or timeInSec) until the item's anchor point meets the
    // view's point at positionRatioInView; nothing for an index out of range.
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float timeInSec);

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
