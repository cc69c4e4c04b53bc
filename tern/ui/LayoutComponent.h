// LayoutComponent: a node component that sizes and positions its owner from
// edge anchoring, margins and percentages of the owner's parent, then refreshes
// the owner's children that carry one too.
//
//     auto* c = widget->getOrCreateLayoutComponent();
//     c->setUsingPercentContentSize(true);
//     c->setPercentContentSize(tern::Vec2(0.5f, 0.25f));
//     c->refreshLayout();   // half the parent's width, a quarter of its height
#pragma once

#include "tern/base/Component.h"
#include "tern/math/Vec2.h"

namespace tern {
class Node;
}

namespace tern::ui {

class LayoutComponent : public Component {
public:
    enum class HorizontalEdge : int32_t { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge : int32_t { None = 0, Bottom = 1, Top = 2, Center = 3 };

    // The name a widget keeps its component under.
    static const char* const COMPONENT_NAME; // "__ui_layout"

    // A new component, autoreleased; null on failure.
    static LayoutComponent* create();

    LayoutComponent();
    ~LayoutComponent() override = default;
    bool init() override { return true; }

    // Sizes the owner by percentages of its parent, on both axes at once.
    void setUsingPercentContentSize(bool used);
    // Sets both percentages (0.5 is half); applied at once when percent sizing
    // is on and the owner has a parent, which also re-measures its margins.
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidth(float percent);
    void setPercentHeight(float percent);
    // Re-measures the margins from where the owner is now, inside its parent
    // (after it was moved or resized by hand).
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    // Sizes and places the owner in its parent by the settings below, then
    // refreshes its children (a page view's pages first). Nothing when the
    // component is inactive or the owner has no parent.
    void refreshLayout();

    // Settings the refresh reads. The edge an axis is pinned to: None places by
    // percentage, Left/Bottom and Right/Top keep that margin, Center places by
    // percentage (or stretches between both margins).
    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    // Distances from the parent's edges in points, kept by a pinned edge.
    void setLeftMargin(float m) { _leftMargin = m; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float m) { _rightMargin = m; }
    float getRightMargin() const { return _rightMargin; }
    void setBottomMargin(float m) { _bottomMargin = m; }
    float getBottomMargin() const { return _bottomMargin; }
    void setTopMargin(float m) { _topMargin = m; }
    float getTopMargin() const { return _topMargin; }
    // The anchor's position as a fraction of the parent's size (turns it on).
    void setPositionPercentX(float p) { _positionPercentX = p, _usingPositionPercentX = true; }
    void setPositionPercentXEnabled(bool on) { _usingPositionPercentX = on; }
    void setPositionPercentY(float p) { _positionPercentY = p, _usingPositionPercentY = true; }
    void setPositionPercentYEnabled(bool on) { _usingPositionPercentY = on; }
    // Stretch: with a Center edge the size fills the space between both
    // margins; otherwise the percentage size is used.
    void setStretchWidthEnabled(bool on) { _usingStretchWidth = on; }
    void setStretchHeightEnabled(bool on) { _usingStretchHeight = on; }
    // Percentage sizing per axis, without applying it now.
    void setPercentWidthEnabled(bool on) { _usingPercentWidth = on; }
    void setPercentHeightEnabled(bool on) { _usingPercentHeight = on; }
    float getPercentWidth() const { return _percentWidth; }
    float getPercentHeight() const { return _percentHeight; }
    // An inactive component leaves its owner alone (active by default).
    void setActiveEnabled(bool on) { _actived = on; }
    // Only unpinned axes (edge None) are refreshed, by percentage alone (no stretch).
    void setPercentOnlyEnabled(bool on) { _isPercentOnly = on; }

private:
    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

// Layout refresh over a node's children.
class Helper {
public:
    // Refreshes every child of the root that carries a layout component.
    static void doLayout(Node* rootNode);
    // Switches the refreshing on and off (on from the start).
    static void setLayoutRefreshActive(bool active) { s_activeLayout = active; }

private:
    static bool s_activeLayout;
};

} // namespace tern::ui
