// Layer, LayerColor and LayerGradient: window-sized nodes for screens.
//
//     auto* dim = LayerColor::create(Color4B(0, 0, 0, 128));   // half-dark veil
//     scene->addChild(dim);
//     auto* sky = LayerGradient::create();
//     sky->setStartColor(Color3B(80, 120, 255));   // on top
//     sky->setEndColor(Color3B::WHITE);            // at the bottom
//
// A layer covers the window and its position places its lower-left corner.
// Its virtual touch, key and acceleration callbacks can be wired to event
// listeners with setTouchEnabled, setKeyboardEnabled and setAccelerometerEnabled.
#pragma once

#include <vector>

#include "tern/2d/BlendProtocol.h"
#include "tern/2d/Node.h"
#include "tern/base/EventKeyboard.h"
#include "tern/base/Touch.h"
#include "tern/renderer/CustomCommand.h"

namespace tern {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;

class Layer : public Node {
public:
    // A new layer, autoreleased; null when init fails.
    static Layer* create();

    Layer();
    ~Layer() override;

    // "<Layer | Tag = %d>".
    std::string getDescription() const override;
    // Content size := the Director's window size; true.
    bool init() override;

    // Older single-touch callbacks; tnTouchBegan answers false.
    virtual bool tnTouchBegan(Touch* touch, Event* event);
    virtual void tnTouchMoved(Touch* touch, Event* event);
    virtual void tnTouchEnded(Touch* touch, Event* event);
    virtual void tnTouchCancelled(Touch* touch, Event* event);
    // Older multi-touch callbacks; nothing.
    virtual void tnTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void tnTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void tnTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void tnTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // One-by-one touch callbacks; onTouchBegan claims the touch (true).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All-at-once touch callbacks; nothing.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // Older acceleration callback; nothing.
    virtual void didAccelerate(Acceleration* acceleration);
    // Acceleration callback; nothing.
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    // Older registration hook; nothing.
    virtual void registerWithTouchDispatcher();

    // Chooses one-by-one or all-at-once touches (re-creates an enabled listener).
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    // Whether a claimed touch is hidden from lower listeners (re-creates an enabled listener).
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Registers (or removes) the acceleration listener bound to onAcceleration.
    virtual void setAccelerometerEnabled(bool enabled);
    // Passes the interval to the device while enabled and running (no device here).
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    // Registers (or removes) the keyboard listener bound to onKeyPressed and onKeyReleased.
    virtual void setKeyboardEnabled(bool enabled);
    // Older key callbacks; nothing.
    virtual void keyPressed(int keyCode);
    virtual void keyReleased(int keyCode);
    // Key callbacks; nothing.
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    // Same as isKeyboardEnabled.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    // Same as setKeyboardEnabled.
    virtual void setKeypadEnabled(bool enabled);
    // Older key callbacks; nothing.
    virtual void keyBackClicked();
    virtual void keyMenuClicked();

    // Registers (or removes) the touch listener of the current mode.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // The registered touch listener, or null.
    EventListener* getTouchListener() const { return _touchListener; }

protected:
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// A layer filled with one colour and opacity, drawn with one custom command.
class LayerColor : public Layer, public BlendProtocol {
public:
    // A transparent black layer of the window's size.
    static LayerColor* create();
    // A layer of the colour, window-sized.
    static LayerColor* create(const Color4B& color);

    LayerColor();
    ~LayerColor() override;

    // "<LayerColor | Tag = %d>".
    std::string getDescription() const override;
    // initWithColor (0, 0, 0, 0) over the window.
    bool init() override;
    // initWithColor over the window; true.
    bool initWithColor(const Color4B& color);
    // Colour, opacity, size and the position-colour program; true.
    bool initWithColor(const Color4B& color, float width, float height);

    // Moves corners 1 to 3 to the new size.
    void setContentSize(const Size& size) override;
    // Every corner := the displayed colour and opacity.
    void updateColor() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // The corner colours, in corner order (0, 0), (w, 0), (0, h), (w, h).
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners in node space, same order.
    const Vec2* getSquareVertices() const { return _squareVertices; }

protected:
    // Draws the four corners computed by draw (run by the renderer).
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

// A layer that blends a start colour (the node's colour) into an end colour along a vector.
class LayerGradient : public LayerColor {
public:
    // Black to black, top to bottom.
    static LayerGradient* create();

    LayerGradient() = default;
    ~LayerGradient() override;

    // "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;
    // Black to black along (0, -1).
    bool init() override;
    // start to end along the vector, compressed interpolation.
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;

    // Corner colours from the start and end colours and the vector.
    void updateColor() override;

    // The start colour is the node's colour.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    // The direction from the start colour to the end colour.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }

protected:
    Color3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace tern
