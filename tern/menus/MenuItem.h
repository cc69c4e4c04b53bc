// Menu items: pressable nodes that a Menu selects, unselects and activates.
//
//     auto* play = tern::MenuItemImage::create("play.png", "play_down.png", [](tern::Ref*) { startGame(); });
//     auto* sound = tern::MenuItemToggle::createWithCallback(
//         [](tern::Ref* sender) { setSound(static_cast<tern::MenuItemToggle*>(sender)->getSelectedIndex() == 0); },
//         onItem, offItem, nullptr);
//     auto* menu = tern::Menu::create(play, sound, nullptr);
//
// A label item zooms while pressed, a sprite item swaps which of its images
// shows, a toggle shows one of its sub-items and steps to the next on each
// activation (its callback already sees the new index).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "tern/2d/Node.h"
#include "tern/base/Vector.h"

namespace tern {

// What an item calls when activated; the sender is the item.
using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    // A bare item with the callback, autoreleased.
    static MenuItem* create(const MenuCallback& callback = nullptr);

    MenuItem() = default;
    ~MenuItem() override;

    // "<MenuItem | tag = %d>".
    std::string getDescription() const override;

    // Anchor (0.5, 0.5), the callback, enabled and not selected; true.
    bool initWithCallback(const MenuCallback& callback);

    // --- Operations added by MenuItem ---

    // Calls the callback with this item when enabled.
    virtual void activate();
    // Pressed.
    virtual void selected();
    // Released or dragged off.
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const MenuCallback& callback) { _callback = callback; }
    const MenuCallback& getCallback() const { return _callback; }

protected:
    bool _selected = false;
    bool _enabled = false;
    MenuCallback _callback;
};

// An item showing a label (any node) that zooms to 1.2 times its size while pressed.
class MenuItemLabel : public MenuItem {
public:
    // The action tag of the zoom feedback.
    static constexpr int ZOOM_ACTION_TAG = static_cast<int>(0xC0C05002u);
    static constexpr float ZOOM_FACTOR = 1.2f;
    static constexpr float ZOOM_DURATION = 0.1f;

    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);

    MenuItemLabel() = default;
    ~MenuItemLabel() override;

    bool initWithLabel(Node* label, const MenuCallback& callback);

    // The label node: anchored at (0, 0), it gives the item its size.
    void setLabel(Node* label);
    Node* getLabel() const { return _label; }

    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    // Greys the item out, or restores the colour it had.
    void setEnabled(bool enabled) override;

protected:
    Color3B _colorBackup = Color3B::WHITE;
    float _originalScale = 1.0f;
    Color3B _disabledColor{126, 126, 126};
    Node* _label = nullptr;
};

// An item of three image nodes: normal, selected (pressed) and disabled; any may be null.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);

    MenuItemSprite() = default;

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    // Replaces the normal image; the item takes its content size.
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // --- Operation added by MenuItemSprite ---

    // Shows the disabled image alone when disabled and present, else the normal one.
    virtual void updateImagesVisibility();

protected:
    // Swaps the image in slot for image: adds the new one, removes the old one.
    void replaceImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// A sprite item made from image files; an empty name leaves that state without an image.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 const MenuCallback& callback = nullptr);

    MenuItemImage() = default;

    // Three empty names and no callback; true.
    bool init() override;
    // Sprites of the non-empty names (a file that cannot be loaded gives no image); true.
    bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             const MenuCallback& callback);
};

// An item that shows one of its sub-items and moves to the next on each activation.
class MenuItemToggle : public MenuItem {
public:
    // The index before any sub-item was shown.
    static constexpr uint32_t NO_INDEX = UINT32_MAX;

    // Sub-items from a null-terminated list; index 0 shown.
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, MenuItem* item, ...);
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items);
    // A toggle of one item (more can be added), no callback.
    static MenuItemToggle* create(MenuItem* item);

    MenuItemToggle() = default;
    ~MenuItemToggle() override;

    bool initWithCallback(const MenuCallback& callback, MenuItem* item, va_list args);
    bool initWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items);

    // Appends a sub-item; the first one added is shown.
    void addSubItem(MenuItem* item);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }
    MenuItem* getSelectedItem() const { return _selectedItem; }
    uint32_t getSelectedIndex() const { return _selectedIndex; }
    // Shows sub-item index; an index past the last sub-item is ignored (and logged).
    void setSelectedIndex(uint32_t index);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Cleans up every sub-item, the hidden ones included.
    void cleanup() override;

protected:
    uint32_t _selectedIndex = NO_INDEX;
    MenuItem* _selectedItem = nullptr;
    Vector<MenuItem*> _subItems;
};

} // namespace tern
