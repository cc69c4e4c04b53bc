// Layout managers: place the widget children of a Layout during its layout
// pass, from the children's layout parameters. A Layout makes a new manager
// for each pass from its type.
#pragma once

#include "tern/base/Ref.h"
#include "tern/base/Vector.h"
#include "tern/math/Geometry.h"
#include "tern/ui/Widget.h"

namespace tern {
class Node;
}

namespace tern::ui {

class RelativeLayoutParameter;

// What a manager needs of the Layout it places children in.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    // A new manager for the layout's type (autoreleased), or null for an absolute layout.
    virtual class LayoutManager* createLayoutManager() = 0;
    // The area the children are placed in.
    virtual Size getLayoutContentSize() const = 0;
    // The children to place (widgets among them are placed; other nodes are left alone).
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    // Runs a layout pass with a manager from createLayoutManager.
    virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    // Sets the position of every widget child of the layout from its layout parameter.
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Stacks the children top to bottom, each with its parameter's margins and
// horizontal gravity.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Lines the children up left to right, each with its parameter's margins and
// vertical gravity.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Places each child against the parent or a named sibling; a chain of
// references is resolved in as many passes as there are children.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    ~RelativeLayoutManager() override { _widgetChildren.clear(); }
    void doLayout(LayoutProtocol* layout) override;

private:
    void getAllWidgets(LayoutProtocol* layout);
    Widget* getRelativeWidget(Widget* widget);
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    int64_t _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace tern::ui
