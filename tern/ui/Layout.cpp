/*
 * Arranges child widgets with a layout manager, clips them to its own rectangle on request and
 * draws a colour, gradient or image behind them. Changes to the children, size or type only raise
 * _doLayoutDirty, and the next visit does the layout before drawing. Clipping queues commands in
 * front of and behind the children's, so their functions run with the renderer's queue and not
 * during the visit. Backgrounds are protected children, made from stored settings and resized in
 * onSizeChanged.
 */
#include "tern/ui/Layout.h"

#include <GLES2/gl2.h>

#include "tern/2d/DrawNode.h"
#include "tern/2d/Layer.h"
#include "tern/2d/StencilStateManager.h"
#include "tern/base/Director.h"
#include "tern/base/ObjectFactory.h"
#include "tern/platform/GLView.h"
#include "tern/renderer/Renderer.h"
#include "tern/ui/Scale9Sprite.h"

namespace tern::ui {

namespace {
Ref* createLayoutByName() { return Layout::create(); }
// Pairs the type name with its maker, so that a Layout can be created from the string "Layout".
const ObjectFactory::TInfo s_layoutType("Layout", &createLayoutByName);

// Both background orders are negative, which puts them before the layout's own draw call; the
// colour, being lower, lies under the image.
constexpr int kBackGroundColorZ = -2;
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundTag = -1;
} // namespace

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout() : _stencilStateManager(new StencilStateManager())
{
    // Clipping works on the stencil and the scissor box, never on depth.
    for (CustomCommand* command : {&_beforeVisitCmdStencil, &_afterDrawStencilCmd, &_afterVisitCmdStencil,
                                   &_beforeVisitCmdScissor, &_afterVisitCmdScissor})
        command->setMayTestDepth(false);
}

Layout::~Layout()
{
    // Gives up the reference taken in setClippingEnabled when the layout goes away with stencil
    // clipping still on.
    if (_clippingStencil) _clippingStencil->release();
    delete _stencilStateManager;
}

bool Layout::init()
{
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The function is bound to this layout through the captured pointer, so it must not be handed
    // to another layout or kept after this one is gone.
    onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    return true;
}

// --- Children ---

void Layout::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

// The child must not be null, since its tag is read here before the child is added.
void Layout::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    // The clipping commands are queued with this global z order. Giving the child the same value
    // keeps its drawing between them.
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child)
{
    if (!child) return;
    // A child that already has the kind of parameter this type needs keeps it with its settings;
    // otherwise it gets a default one. ABSOLUTE needs none.
    switch (_layoutType) {
    case Type::ABSOLUTE:
        break;
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()))
            child->setLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()))
            child->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    }
}

void Layout::setGlobalZOrder(float globalZOrder)
{
    Widget::setGlobalZOrder(globalZOrder);
    // The stencil node is in neither child list, so whatever normally reaches children (z order,
    // camera mask, enter and exit) has to be passed to it by hand.
    if (_clippingStencil) _clippingStencil->setGlobalZOrder(globalZOrder);
    for (Node* child : _children)
        child->setGlobalZOrder(globalZOrder);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

void Layout::onEnter()
{
    Widget::onEnter();
    if (_clippingStencil) _clippingStencil->onEnter();
    // The layout may have entered under a different parent, so both the arrangement and the cached
    // world rectangle have to be worked out again.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

// --- Layout pass ---

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Children added under the old type may lack the parameter the new one needs, so they are
    // given it before the next layout pass.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    }
    _doLayoutDirty = true;
}

void Layout::forceDoLayout()
{
    // doLayout returns at once unless the flag is up, so it has to be raised first.
    requestDoLayout();
    doLayout();
}

void Layout::requestDoLayout() { _doLayoutDirty = true; }

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    // ABSOLUTE has no manager, and doLayout then leaves the children where they are.
    default:
        return nullptr;
    }
}

void Layout::doLayout()
{
    if (!_doLayoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    // Cleared after the manager has run, so a request raised during the pass is dropped too and
    // does not cause another pass on the next frame.
    _doLayoutDirty = false;
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    // The stencil polygon is drawn from the content size, so it has to be made anew for the new
    // one.
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        // With scale 9 on, the image is stretched over the whole layout; otherwise it keeps its
        // texture's size and is only centred.
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

// --- Visit and clipping ---

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) return;
    adaptRenderers();
    // Done before drawing, so that children are visited at their new positions in this same frame.
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (_clippingType == ClippingType::STENCIL)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else
        scissorClippingVisit(renderer, parentTransform, parentFlags);
}

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    // Scissor clipping needs no node of its own, so there the flag alone is enough.
    if (_clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        _clippingStencil = DrawNode::create();
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // A node outside the child lists does not enter with its parent, so in a running layout it
        // is entered here, and left again when clipping goes off.
        if (_running) _clippingStencil->onEnter();
        // create gives an autoreleased node, and no parent holds this one. The reference is given
        // back in the branch below or in the destructor.
        _clippingStencil->retain();
        // This reads _clippingEnabled, which is why the flag is set at the top.
        setStencilClippingSize();
    } else {
        if (_running) _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType) return;
    const bool enabled = _clippingEnabled;
    // Clipping goes off under the old type and on again under the new one. Changing the type
    // directly would leave a stencil node behind, or have the stencil path run without one.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 corners[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f), Vec2(_contentSize.width, _contentSize.height),
                             Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Without this, the old polygon would stay, and a layout that shrank would still clip to its
    // former area.
    _clippingStencil->clear();
    // The corners are in the layout's own space. The model-view transform is applied when the node
    // is visited, so this clip turns and skews with the layout, unlike the scissor box, which
    // stays parallel to the screen.
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Comes first because it brings _modelViewTransform up to date, and the matrix stack, the
    // stencil and the children below all use it.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _services->director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _services->director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // From here to popGroup, commands go into the group's own queue, which keeps the stencil
    // set-up, the children and the clean-up together. The push and pop calls must stay paired.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this] { _stencilStateManager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    // Has to lie between the two stencil commands: what is drawn here forms the mask, and what
    // follows _afterDrawStencilCmd is drawn against it.
    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { _stencilStateManager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    auto visitChild = [&](Node* child) {
        // The extra reference keeps the child alive if its own visit takes it out of the layout.
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    };
    // Drawn in this order: children below zero, protected children below zero (the backgrounds
    // among them), the layout itself, the other protected children, the other children. A child
    // with z order -1 therefore lies behind the background, and one with 0 in front of it.
    size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i)
        visitChild(_children.at(i));
    size_t j = 0;
    for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j)
        visitChild(_protectedChildren.at(j));
    draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j)
        visitChild(_protectedChildren.at(j));
    for (; i < _children.size(); ++i)
        visitChild(_children.at(i));

    // Queued after the last child, so that the children are all drawn before the stencil state is
    // put back.
    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this] { _stencilStateManager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    _services->director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A move of this Layout itself counts as well as one of an ancestor.
    if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated || _contentSizeDirty) _clippingRectDirty = true;
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);
    // Queues the layout and its children between the two scissor commands. No group is opened
    // here, unlike in the stencil path.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor()
{
    GLView* view = _services->director->getOpenGLView();
    if (!view) return;
    // Runs when the queue is drawn. The earlier state is remembered so that a layout inside
    // another clipped area can put that area back afterwards.
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
    const Rect rect = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    // An unchanged rectangle needs no new call; onAfterVisitScissor makes the same comparison
    // before it restores.
    if (!rect.equals(_clippingOldRect))
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void Layout::onAfterVisitScissor()
{
    GLView* view = _services->director->getOpenGLView();
    if (!view) return;
    // If clipping was already on, the outer rectangle comes back and the test stays on; otherwise
    // the test is switched off.
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect))
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// The origin of the node's own space is its lower-left corner in the world,
// the anchor already accounted for by the transform; the rectangle is cut to
// the nearest clipping ancestor's.
const Rect& Layout::getClippingRect()
{
    if (!_clippingRectDirty) return _clippingRect;
    const Vec2 world = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // For a node that is not rotated, t.a and t.d are its x and y scale in the world: a width of
    // 200 at scale 0.5 gives 100.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    _clippingParent = nullptr;
    for (Node* parent = getParent(); parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        // The search climbs only through an unbroken chain of Layout parents and ends at the first
        // node of another kind.
        if (!layout) break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    Rect rect(world.x, world.y, scissorWidth, scissorHeight);
    if (_clippingParent) {
        // The parent's rectangle has already been cut to its own clipping parent's, so cutting to
        // the nearest one takes in the whole chain.
        const Rect p = _clippingParent->getClippingRect();
        // Say this layout covers x 50 to 250 and the parent 100 to 220. leftOffset is -50, which
        // moves x to 100 and cuts the width to 150; rightOffset is 30, which leaves 120, so the
        // result runs from 100 to 220.
        const float leftOffset = world.x - p.origin.x;
        if (leftOffset < 0.0f) {
            rect.origin.x = p.origin.x;
            rect.size.width += leftOffset;
        }
        const float rightOffset = (world.x + scissorWidth) - (p.origin.x + p.size.width);
        if (rightOffset > 0.0f) rect.size.width -= rightOffset;
        // The origin is at the bottom, so a part above the parent only costs height, while a part
        // below it also moves the origin up.
        const float topOffset = (world.y + scissorHeight) - (p.origin.y + p.size.height);
        if (topOffset > 0.0f) rect.size.height -= topOffset;
        const float bottomOffset = world.y - p.origin.y;
        if (bottomOffset < 0.0f) {
            rect.origin.y = p.origin.y;
            rect.size.height += bottomOffset;
        }
        // A layout wholly outside the parent comes out with a negative size. Zero clips everything
        // away, whereas OpenGL rejects a negative scissor size.
        if (rect.size.width < 0.0f) rect.size.width = 0.0f;
        if (rect.size.height < 0.0f) rect.size.height = 0.0f;
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

// --- Background ---

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (_colorType == type) return;
    // Takes out the node that belonged to the old type and clears its pointer. The setters test
    // these pointers, so they then only store their values.
    switch (_colorType) {
    case BackGroundColorType::NONE:
    case BackGroundColorType::SOLID:
    case BackGroundColorType::GRADIENT:
        if (_colorRender && _colorType != BackGroundColorType::GRADIENT) {
            removeProtectedChild(_colorRender, true);
            _colorRender = nullptr;
        }
        if (_gradientRender && _colorType != BackGroundColorType::SOLID) {
            removeProtectedChild(_gradientRender, true);
            _gradientRender = nullptr;
        }
        break;
    }
    _colorType = type;
    // The new node is built from the stored settings, so colours, opacity or a direction set while
    // no such node existed take effect now.
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorRender = LayerColor::create();
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_cOpacity);
        _colorRender->setColor(_cColor);
        addProtectedChild(_colorRender, kBackGroundColorZ, kBackGroundTag);
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_cOpacity);
        _gradientRender->setStartColor(_gStartColor);
        _gradientRender->setEndColor(_gEndColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender, kBackGroundColorZ, kBackGroundTag);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _cColor = color;
    if (_colorRender) _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _gStartColor = startColor;
    if (_gradientRender) _gradientRender->setStartColor(startColor);
    // Stored even without a gradient node, for setBackGroundColorType to use later.
    _gEndColor = endColor;
    if (_gradientRender) _gradientRender->setEndColor(endColor);
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::GRADIENT && _gradientRender) _gradientRender->setOpacity(opacity);
    if (_colorType == BackGroundColorType::SOLID && _colorRender) _colorRender->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender) _gradientRender->setVector(vector);
}

void Layout::addBackGroundImage()
{
    _backGroundImage = Scale9Sprite::create();
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, kBackGroundImageZ, kBackGroundTag);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    if (fileName.empty()) return;
    if (!_backGroundImage) {
        // The sprite is made once and used again: a later file is loaded into the same node.
        addBackGroundImage();
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    if (texType == TextureResType::LOCAL)
        _backGroundImage->initWithFile(fileName);
    else
        _backGroundImage->initWithSpriteFrameName(fileName);
    // Read straight after loading, while the sprite still has its natural size. The
    // setPreferredSize call below may stretch it, and the natural size is needed again when scale
    // 9 is switched off.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    // Puts on the stored colour and opacity, so values set before there was an image are not lost.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (_backGroundScale9Enabled == enabled) return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        // Makes the sprite even if no file was named yet; setBackGroundImage ignores an empty
        // name, and a file given later goes into this sprite.
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    // Insets given while scale 9 was off were only stored, so they are passed on to the sprite
    // now.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) _backGroundImage->setOpacity(opacity);
}

// --- Cloning ---

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copyClonedWidgetChildren(Widget* model) { Widget::copyClonedWidgetChildren(model); }

void Layout::copySpecialProperties(Widget* widget)
{
    // A model that is not a Layout has none of these settings, so nothing is copied.
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    // Goes through the setters, not the members, so that the clone builds background nodes of its
    // own. The scale 9 mode comes first, and the image is then loaded and sized for it.
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_cColor);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    // May follow the enabling above, because setClippingType switches clipping off and on again
    // when the type differs.
    setClippingType(model->_clippingType);
    _isInterceptTouch = model->_isInterceptTouch;
    _loopFocus = model->_loopFocus;
    _passFocusToChildEnabled = model->_passFocusToChildEnabled;
}

} // namespace tern::ui
