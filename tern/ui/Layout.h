// Layout: the container widget. Places its widget children with a layout
// manager chosen by its type, draws an optional background (colour, gradient,
// image that may be nine-sliced), clips its children to its rectangle by
// stencil or scissor, and moves focus among its children by direction.
//
//     auto* column = tern::ui::Layout::create();
//     column->setLayoutType(tern::ui::Layout::Type::VERTICAL);
//     column->setContentSize(tern::Size(200, 300));
//     column->setClippingEnabled(true);
//     column->addChild(button);   // stacked from the top at the next visit
#pragma once

#include "tern/renderer/CustomCommand.h"
#include "tern/renderer/GroupCommand.h"
#include "tern/ui/LayoutManager.h"
#include "tern/ui/Widget.h"

namespace tern {
class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;
} // namespace tern

namespace tern::ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int32_t { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int32_t { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // A new Layout, autoreleased; null when init fails.
    static Layout* create();

    Layout();
    ~Layout() override;

    std::string getDescription() const override { return "Layout"; }
    bool init() override;

    // --- Node operations ---
    // The children (and the clipping stencil) take the same global order.
    void setGlobalZOrder(float globalZOrder) override;
    // A widget child gets the layout parameter its layout type needs if it lacks one, and the
    // layout's global order; any change of children lays them out again at the next visit.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // --- Widget operations ---
    // Moves focus among the children by direction (vertical and horizontal layouts), entering
    // nested layouts and, with loop focus, wrapping around at the ends.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Also resizes the background and the clipping area and lays the children out again.
    void onSizeChanged() override;

    // --- Layout operations ---
    // Children drawn only inside the layout's rectangle (see setClippingType).
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // How the children are placed: where they are put (ABSOLUTE), stacked, lined up, or relative.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Places the children now.
    virtual void forceDoLayout();
    // Places the children at the next visit.
    virtual void requestDoLayout();
    // Places the children if something asked for it.
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutElements() const override { return _children; }

    // --- Background ---
    // A plain colour (SOLID), a gradient between two colours (GRADIENT), or none.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    // The gradient's two colours.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    // The gradient's direction.
    void setBackGroundColorVector(const Vec2& vector);
    // A picture behind the children, from a file or a sprite frame (PLIST); empty names are ignored.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Stretches the picture over the whole layout by nine slices (with the cap insets).
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    void setBackGroundImageOpacity(uint8_t opacity);
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }
    LayerColor* getBackGroundColorRenderer() const { return _colorRender; }
    LayerGradient* getBackGroundGradientRenderer() const { return _gradientRender; }

    // --- Clipping ---
    // STENCIL clips to the rectangle as transformed (rotation included); SCISSOR to its
    // screen-aligned box, intersected with the clipping layouts above it.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor box in world space.
    const Rect& getClippingRect();
    DrawNode* getClippingStencil() const { return _clippingStencil; }

    // --- Focus ---
    // Focus moving past the last child comes back to the first (and the other way).
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // Focus entering the layout goes on to one of its children.
    void setPassFocusToChild(bool pass) { _passFocusToChildEnabled = pass; }
    bool isPassFocusToChild() const { return _passFocusToChildEnabled; }

    // Chooses the child index that receives focus entering this Layout.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void supplyTheLayoutParameterLackToChild(Widget* child);
    void addBackGroundImage();
    void setStencilClippingSize();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // Focus search.
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex();
    Widget* findFirstNonLayoutWidget();
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* getChildWidgetByIndex(ssize_t index) const;
    bool checkFocusEnabledChild() const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    Widget* focusThrough(Widget* candidate, FocusDirection direction, Widget* current);

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor{255, 255, 255};
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _cColor{255, 255, 255};
    Color3B _gStartColor{255, 255, 255};
    Color3B _gEndColor{255, 255, 255};
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
    StencilStateManager* _stencilStateManager = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChildEnabled = true;
    bool _isFocusPassing = false;
};

} // namespace tern::ui
