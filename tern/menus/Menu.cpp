/*
 * Turns single touches into item presses with two states: a touch that begins on an item moves
 * WAITING to TRACKING_TOUCH, moves shift the selection, and an end or cancel goes back to WAITING.
 * The create functions all lead to createWithArray and initWithArray, which adds the items and
 * registers the touch listener. The camera found when the touch begins is kept for the hit tests
 * of its moves. The align functions place only the children present at the call, so add items
 * first.
 */
#include "tern/menus/Menu.h"

#include "tern/2d/Camera.h"
#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/EventListenerTouch.h"
#include "tern/base/StringUtils.h"
#include "tern/base/Touch.h"

namespace tern {

Menu* Menu::create(MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    // Autorelease has not been called on this path, so the failed menu is deleted directly.
    delete menu;
    return nullptr;
}

// The nullptr ends the list that createWithItems reads; a null item gives an empty menu.
Menu* Menu::createWithItem(MenuItem* item) { return create(item, nullptr); }

Menu* Menu::createWithItems(MenuItem* first, va_list args)
{
    Vector<MenuItem*> items;
    // Stops at the first null, so the argument list must end with one.
    for (MenuItem* item = first; item; item = va_arg(args, MenuItem*))
        items.pushBack(item);
    return createWithArray(items);
}

Menu::~Menu() = default;

std::string Menu::getDescription() const { return StringUtils::format("<Menu | Tag = %d>", _tag); }

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init()) return false;
    _enabled = true;
    const Size winSize = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);

    int z = 0;
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas hold a bare this, so the listener must not call them after the menu is gone.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _services->eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::addChild(Node* child) { Layer::addChild(child); }
void Menu::addChild(Node* child, int zOrder) { Layer::addChild(child, zOrder); }
void Menu::addChild(Node* child, int zOrder, int tag) { Layer::addChild(child, zOrder, tag); }
void Menu::addChild(Node* child, int zOrder, const std::string& name) { Layer::addChild(child, zOrder, name); }

void Menu::removeChild(Node* child, bool cleanup)
{
    // The pointer is not retained, so it is dropped before the child can be freed. Tracking
    // continues with nothing selected: a later move may select another item, and an end activates
    // nothing.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onEnter() { Layer::onEnter(); }

void Menu::onExit()
{
    // Without this reset the menu would come back still tracking, and onTouchBegan would refuse
    // every new touch.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
        _selectedWithCamera = nullptr;
    }
    Layer::onExit();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera)
{
    const Vec2 location = touch->getLocation();
    sortAllChildren(); // ascending z-order, ties in order of addition
    // The first hit wins, so where items at z-orders 0 and 1 overlap, the one at 0 is returned.
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size& size = item->getContentSize();
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), Rect(0, 0, size.width, size.height),
                                nullptr)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    const Camera* camera = Camera::getVisitingCamera();
    // Requiring WAITING refuses a second finger while the first is tracked.
    if (_state != State::WAITING || !_visible || !_enabled || !camera) return false;
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    if (_state != State::TRACKING_TOUCH) return;
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    // Staying on the same item, or on none, must not repeat the selection calls.
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*)
{
    if (_state != State::TRACKING_TOUCH) return;
    // An item's callback may remove this menu from the scene.
    retain();
    if (MenuItem* item = _selectedItem) {
        // The callback may also free the item, or reach onExit, which clears _selectedItem; the
        // local pointer and this retain keep the item usable until release.
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    if (_state != State::TRACKING_TOUCH) return;
    // Keeps the menu alive through unselected(); unlike an ended touch, a cancelled one never
    // activates the item.
    retain();
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::alignItemsVerticallyWithPadding(float gap)
{
    if (_children.empty()) return;
    // Starting at -gap cancels the one gap too many that the loop adds. Two items 40 high with gap
    // 10 give 90, so y starts at 45 and they land at 25 and -25.
    float height = -gap;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + gap;
    float y = height / 2.0f;
    for (Node* child : _children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + gap;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float gap)
{
    if (_children.empty()) return;
    // Same sum as for the column, but running left to right: widths 60 and 20 with gap 10 give 90,
    // so x starts at -45 and the items land at -15 and 35.
    float width = -gap;
    for (Node* child : _children)
        width += child->getContentSize().width * child->getScaleX() + gap;
    float x = -width / 2.0f;
    for (Node* child : _children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + gap;
    }
}

} // namespace tern
