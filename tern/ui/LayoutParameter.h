// Layout parameters: small records a widget keeps (one per kind) that a
// Layout's manager reads when it places the widget.
//
//     auto* lp = tern::ui::LinearLayoutParameter::create();
//     lp->setGravity(tern::ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
//     lp->setMargin(tern::ui::Margin(4, 8, 4, 0));
//     widget->setLayoutParameter(lp);
#pragma once

#include <string>

#include "tern/base/Ref.h"

namespace tern::ui {

// Left, top, right, bottom distances in points.
struct Margin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // Exact comparison of all four sides.
    bool equals(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    static const Margin ZERO;
};

// The base kind (NONE): only a margin, which every manager honours.
class LayoutParameter : public Ref {
public:
    enum class Type : int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // A new parameter of kind NONE, autoreleased.
    static LayoutParameter* create();

    LayoutParameter() = default;
    ~LayoutParameter() override = default;

    // Space kept clear around the widget when it is placed.
    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    // The kind, which names the manager that reads it (fixed at construction).
    Type getLayoutType() const { return _layoutParameterType; }

    // A new parameter of the same kind with this one's properties (autoreleased).
    LayoutParameter* clone();
    // A new, empty parameter of the same kind (autoreleased).
    virtual LayoutParameter* createCloneInstance();
    // Takes the margin, and the kind's own fields when the model is of the same kind.
    virtual void copyProperties(LayoutParameter* model);

protected:
    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

// Read by the vertical and horizontal managers: the margin and the gravity.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    // A new parameter of kind LINEAR with no gravity, autoreleased.
    static LinearLayoutParameter* create();

    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    // Where the widget sits across the line: LEFT, RIGHT or CENTER_HORIZONTAL
    // in a column, TOP, BOTTOM or CENTER_VERTICAL in a row; others are ignored.
    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    // Takes the margin, and the gravity from a linear model.
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearGravity _linearGravity = LinearGravity::NONE;
};

// Read by the relative manager: the margin, an alignment in the parent
// (PARENT_*, CENTER_IN_PARENT) or beside a named sibling (LOCATION_*).
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign : int32_t {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN,
    };

    // A new parameter of kind RELATIVE with no alignment, autoreleased.
    static RelativeLayoutParameter* create();

    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

    // Where the widget goes; LOCATION_* aligns also need the sibling's name.
    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The name of the sibling this widget is placed against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // This widget's own name for its siblings to refer to.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }
    // Placed in the current relative pass (the relative manager's flag).
    bool isPut() const { return _put; }
    void setPut(bool put) { _put = put; }

    LayoutParameter* createCloneInstance() override;
    // Takes the margin, and the alignment and both names from a relative model
    // (not the pass's placed flag).
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;
};

// What a widget offers the layout managers: its parameter in force.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    // The parameter of the kind last set on the widget; null when none was set.
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace tern::ui
