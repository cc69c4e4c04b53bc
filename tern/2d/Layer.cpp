/*
 * Provides window-sized layers that can receive input, and coloured layers that draw one quad. The
 * input switches create or remove a listener on the event dispatcher, and the listener forwards
 * events to the layer's overridable handlers. A coloured layer keeps its quad in member arrays:
 * setContentSize writes the corners, updateColor the corner colours, and draw turns the corners
 * into world space and queues a command whose onDraw reads both arrays. The gradient reuses all of
 * this and just replaces the corner colours, so a change of colour, opacity or direction must pass
 * through updateColor to show.
 */
#include "tern/2d/Layer.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerAcceleration.h"
#include "tern/base/EventListenerKeyboard.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/platform/Device.h"
#include "tern/renderer/GLProgram.h"
#include "tern/renderer/GLProgramState.h"
#include "tern/renderer/GLStateCache.h"
#include "tern/renderer/Renderer.h"

namespace tern {

namespace {

std::string describe(const char* kind, int tag)
{
    char buffer[64];
    // snprintf cuts the text to 63 characters plus the terminator, so a long kind shortens the
    // result instead of overrunning the buffer.
    std::snprintf(buffer, sizeof(buffer), "<%s | Tag = %d>", kind, tag);
    return buffer;
}

// Init is passed in as a callable so that each create can choose its own init overload. A node
// whose init fails is deleted and null is returned; a good one is autoreleased, so the caller must
// retain it or add it to a parent to keep it.
template <typename T, typename Init> T* createNode(Init init)
{
    T* node = new (std::nothrow) T();
    if (node && init(node)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

} // namespace

// Layer

Layer* Layer::create()
{
    return createNode<Layer>([](Layer* l) { return l->init(); });
}

Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

std::string Layer::getDescription() const { return describe("Layer", _tag); }

bool Layer::init()
{
    setContentSize(_services->director->getWinSize());
    return true;
}

// Empty defaults for subclasses to override. The listeners built in setTouchEnabled call the
// onTouch handlers, not the tnTouch ones.
bool Layer::tnTouchBegan(Touch*, Event*) { return false; }
void Layer::tnTouchMoved(Touch*, Event*) {}
void Layer::tnTouchEnded(Touch*, Event*) {}
void Layer::tnTouchCancelled(Touch*, Event*) {}
void Layer::tnTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::tnTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::tnTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::tnTouchesCancelled(const std::vector<Touch*>&, Event*) {}
// Returning true accepts the touch, so a one-by-one layer that overrides nothing still claims the
// touches its listener offers.
bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::didAccelerate(Acceleration*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::registerWithTouchDispatcher() {}
void Layer::keyPressed(int) {}
void Layer::keyReleased(int) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
void Layer::keyBackClicked() {}
void Layer::keyMenuClicked() {}

// Shares the keyboard's flag and listener, so switching the keypad off also switches the keyboard
// off.
void Layer::setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

void Layer::setTouchEnabled(bool enabled)
{
    // Repeating the current value does nothing, which is why the setters below must go through
    // false before true to rebuild the listener.
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (!enabled) {
        _services->eventDispatcher->removeEventListener(_touchListener);
        // Cleared so that the next enable builds a new listener instead of stopping at the check
        // below.
        _touchListener = nullptr;
        return;
    }
    if (_touchListener) return;
    // Mode and swallowing are read once, while the listener is built; swallowing applies to the
    // one-by-one kind alone. The lambdas hold a plain pointer to the layer, so the listener must
    // not be called after the layer is gone.
    if (_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = listener;
    }
    _services->eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(Touch::DispatchMode mode)
{
    if (_touchMode == mode) return;
    _touchMode = mode;
    // The mode decides the listener's type, so an active listener is replaced. While touch is off
    // the mode is just stored for the next enable.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    // The running listener holds its own copy of the setting, so it is rebuilt. The replacement is
    // registered anew with the dispatcher.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // The old listener is removed and the pointer cleared before a new one is made, so the layer
    // holds at most one.
    if (_accelerationListener) _services->eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        _accelerationListener =
            EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
        _services->eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
    }
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not stored: a call made before the accelerometer is enabled or before the
    // layer is running has no effect and must be repeated later.
    if (_accelerometerEnabled && isRunning()) Device::setAccelerometerInterval(static_cast<float>(interval));
}

// Press and release share one listener, rebuilt on each switch to true; a repeated value returns
// early and keeps the registration as it is.
void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    if (_keyboardListener) _services->eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        _keyboardListener = EventListenerKeyboard::create();
        _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
        _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
        _services->eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
    }
}

// LayerColor

LayerColor* LayerColor::create()
{
    return createNode<LayerColor>([](LayerColor* l) { return l->init(); });
}

LayerColor* LayerColor::create(const Color4B& color)
{
    return createNode<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED)
{
    // Flat drawing: it never tests depth.
    _customCommand.setMayTestDepth(false);
}

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const { return describe("LayerColor", _tag); }

bool LayerColor::init()
{
    const Size& win = _services->director->getWinSize();
    // Black with zero alpha, so the layer shows nothing until it gets a colour and an opacity.
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& win = _services->director->getWinSize();
    initWithColor(color, win.width, win.height);
    return true;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) return false;
    // updateColor writes colours that are not multiplied by their alpha, so the blend function has
    // to do that; the constructor's premultiplied default would draw translucent layers too
    // bright.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Real and displayed values are set together and directly, so updateColor, which reads the
    // displayed ones, sees the new colour at once.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // setContentSize fills corners 1 to 3 and leaves corner 0 alone, so the origin is set here,
    // before that call.
    for (Vec2& corner : _squareVertices)
        corner = Vec2::ZERO;
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

// The order suits a triangle strip: for 100 x 50 the corners are (0, 0), (100, 0), (0, 50) and
// (100, 50), giving the triangles 0-1-2 and 1-2-3. The gradient's weights in updateColor follow
// the same order.
void LayerColor::setContentSize(const Size& size)
{
    _squareVertices[1] = Vec2(size.width, 0.0f);
    _squareVertices[2] = Vec2(0.0f, size.height);
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes become fractions: an opacity of 128 gives an alpha of about 0.502.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    // The corners go to GL in world space: the program applies only the projection.
    for (int i = 0; i < 4; ++i) {
        Vec4 p;
        // These vertices must be ready before the renderer runs the command, since onDraw hands
        // their address to GL. The division by w matters for a transform with perspective; for an
        // affine one w is 1.
        _modelViewTransform.transformVector(Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f), &p);
        _noMVPVertices[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t)
{
    GLProgram* program = getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, GL reads the pointers below as addresses of the member arrays. A
    // buffer left bound would turn them into offsets into that buffer. Stride 0 means tightly
    // packed elements.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = _services->director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// LayerGradient

LayerGradient* LayerGradient::create()
{
    return createNode<LayerGradient>([](LayerGradient* l) { return l->init(); });
}

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const { return describe("LayerGradient", _tag); }

// Opaque black at both ends, running downwards from the top edge.
bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // The gradient's own fields are set first because the base call reaches updateColor, which
    // reads them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The start alpha is kept in _startOpacity while the layer's own opacity begins at 255. That
    // opacity then scales both ends alike: a start alpha of 128 at layer opacity 128 gives about
    // 0.25.
    LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
    return true;
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    const float h = _alongVector.length();
    // A zero vector has no direction and could not be normalised, so the layer keeps the flat
    // colour the base has just written.
    if (h == 0.0f) return;

    constexpr float c = 1.4142135f;
    constexpr float twoC = 2.828427f;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Stretches u until |u.x| + |u.y| equals the square root of 2, so that in any direction
        // one corner gets the pure start colour and the opposite one the pure end colour.
        // Uncompressed, a vertical vector would give weights of about 0.146 and 0.854 instead of 0
        // and 1.
        const float scale = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * scale, u.y * scale);
    }

    const float opacity = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacity / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);
    // Weight of the start colour at each corner, 1 being all start and 0 all end. For the vector
    // (0, -1), u becomes (0, -1.414): the bottom corners get (1.414 - 1.414) / 2.828 = 0 and the
    // top ones 1. For (1, 1) the weights are 1, 0.5, 0.5 and 0, so the colour runs from bottom
    // left to top right.
    const float k[4] = {
        (c + u.x + u.y) / twoC,
        (c - u.x + u.y) / twoC,
        (c + u.x - u.y) / twoC,
        (c - u.x - u.y) / twoC,
    };
    for (int i = 0; i < 4; ++i) {
        _squareColors[i] = Color4F(E.r + (S.r - E.r) * k[i], E.g + (S.g - E.g) * k[i], E.b + (S.b - E.b) * k[i],
                                   E.a + (S.a - E.a) * k[i]);
    }
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

// The length of the vector does not matter, as updateColor normalises it; a zero vector makes the
// layer flat.
void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

} // namespace tern
