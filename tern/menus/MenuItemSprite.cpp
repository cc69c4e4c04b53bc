/*
 * Shows at most one of three image children, according to the pressed and enabled state. The
 * setters swap a child through replaceImage() and then call updateImagesVisibility(), which picks
 * between the normal and disabled images; selected() alone brings up the selected image, and
 * unselected() returns to the common rule. An item made from file names creates its sprites first
 * and then follows the same path.
 */
#include "tern/2d/Sprite.h"
#include "tern/menus/MenuItem.h"

namespace tern {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback)
{
    auto* item = new MenuItemSprite();
    item->initWithNormalSprite(normal, selected, disabled, callback);
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback)
{
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback)
{
    // Runs first because it sets _enabled: with the default false, setDisabledImage() would leave
    // the disabled image showing.
    initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // setNormalImage() returns early when given the image it already holds, so the size is set
    // again here for a repeated init.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// slot refers to the member itself, so assigning to it updates the item; a null image just empties
// the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2::ZERO);
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (image == _normalImage) return;
    replaceImage(_normalImage, image);
    if (image) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    // A node already serving as the normal image is refused, as one child with one visibility flag
    // cannot show two states.
    if (image == _normalImage || image == _selectedImage) return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (image == _normalImage || image == _disabledImage) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage) _normalImage->setVisible(!showDisabled);
    // A refresh puts the pressed image away, even while _selected is true; selected() is what
    // shows it.
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    // Without a normal image the press changes just the flag, and the other images keep their
    // visibility.
    if (!_normalImage) return;
    if (_disabledImage) _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// MenuItemImage

MenuItemImage* MenuItemImage::create()
{
    auto* item = new MenuItemImage();
    item->init();
    item->autorelease();
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const MenuCallback& callback)
{
    return create(normal, selected, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const MenuCallback& callback)
{
    auto* item = new MenuItemImage();
    item->initWithNormalImage(normal, selected, disabled, callback);
    item->autorelease();
    return item;
}

bool MenuItemImage::init() { return initWithNormalImage("", "", "", nullptr); }

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, const MenuCallback& callback)
{
    auto spriteOf = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
    return initWithNormalSprite(spriteOf(normal), spriteOf(selected), spriteOf(disabled), callback);
}

} // namespace tern
