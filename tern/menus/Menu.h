// Menu: a window-sized layer that turns single touches into presses of its items.
//
//     auto* menu = tern::Menu::create(playItem, optionsItem, nullptr);
//     menu->alignItemsVerticallyWithPadding(12);   // a centred column, first item on top
//     scene->addChild(menu);
//
// The menu claims (and swallows) a touch that begins on an enabled, visible
// item: the item is selected while the finger is on it, unselected when the
// finger leaves it, and activated when the touch ends on it. Touches that
// begin elsewhere are refused, so listeners below the menu get them.
#pragma once

#include <cstdarg>
#include <string>

#include "tern/2d/Layer.h"
#include "tern/base/Vector.h"
#include "tern/menus/MenuItem.h"

namespace tern {

class Camera;

class Menu : public Layer {
public:
    enum class State { WAITING = 0, TRACKING_TOUCH = 1 };

    // A menu of the null-terminated list of items (it may be empty: a first argument of null).
    static Menu* create(MenuItem* item, ...);
    // An empty menu.
    static Menu* create();
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithItems(MenuItem* first, va_list args);

    Menu() = default;
    ~Menu() override;

    // "<Menu | Tag = %d>".
    std::string getDescription() const override;
    // initWithArray without items.
    bool init() override;
    // Window-sized and centred, the items as children (item i at z-order i), a swallowing touch listener.
    bool initWithArray(const Vector<MenuItem*>& items);

    // Centres the items on the menu's origin in a column, the first on top, gap points apart.
    void alignItemsVerticallyWithPadding(float gap);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5.0f); }
    // Centres the items on the menu's origin in a row, the first on the left.
    void alignItemsHorizontallyWithPadding(float gap);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.0f); }

    // --- Operations added by Menu ---

    virtual bool isEnabled() const { return _enabled; }
    // A disabled menu takes no touches.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The first visible, enabled item (in child order) under the touch seen through the camera.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    // --- Overrides ---

    using Layer::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    // Forgets the selected item when it is the child removed.
    void removeChild(Node* child, bool cleanup = true) override;

    void onEnter() override;
    // Unselects a pressed item and stops tracking before the node exits.
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A menu never multiplies its colour by its opacity.
    void setOpacityModifyRGB(bool value) override {}
    bool isOpacityModifyRGB() const override { return false; }

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr; // a child, not retained
    const Camera* _selectedWithCamera = nullptr;
};

} // namespace tern
