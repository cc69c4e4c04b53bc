/*
 * Builds image buttons and animates their scale and colour as they are pressed, released, enabled
 * and disabled. The factories collect the sprites, run the base class's init and hand the result
 * to one shared step that returns an autoreleased button or null. A press records the resting
 * scale in originalScale and a release goes back to it. Both tag their action with kZoomActionTag,
 * so the next press can tell a running animation from a button at rest.
 */
#include "screens/ZoomButton.h"

#include "tern/2d/Sprite.h"
#include "tern/actions/ActionInterval.h"
#include "tern/actions/ScaleTo.h"
#include "tern/text/Label.h"

namespace {

constexpr const char* kCaptionFont = "fonts/Rizor.ttf";
const tern::Color3B kWhite(255, 255, 255);
const tern::Color3B kPressedGrey(128, 128, 128);
const tern::Color3B kDisabledGrey(200, 200, 200);
const tern::Color3B kDisabledCaption(192, 192, 192);

tern::Node* frameSprite(const std::string& name)
{
    // An empty name becomes a null sprite, which is how a caller leaves out the picture for one
    // state.
    return name.empty() ? nullptr : tern::Sprite::createWithSpriteFrameName(name);
}

tern::Node* fileSprite(const std::string& name) { return name.empty() ? nullptr : tern::Sprite::create(name); }

} // namespace

// Ends every factory: a button whose init failed is deleted at once, as nothing else holds it yet,
// and a good one is autoreleased, so the caller must add it to a parent or retain it.
ZoomButton* ZoomButton::finish(ZoomButton* button, bool ok)
{
    if (!ok) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ZoomButton* ZoomButton::createWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                                   const std::string& disabled, const tern::MenuCallback& callback)
{
    auto* button = new ZoomButton();
    const bool ok =
        button->initWithNormalSprite(frameSprite(normal), frameSprite(selected), frameSprite(disabled), callback);
    return finish(button, ok);
}

ZoomButton* ZoomButton::create(const std::string& normalFile, const std::string& selectedFile,
                               const tern::MenuCallback& callback)
{
    auto* button = new ZoomButton();
    const bool ok = button->initWithNormalSprite(fileSprite(normalFile), fileSprite(selectedFile), nullptr, callback);
    return finish(button, ok);
}

ZoomButton* ZoomButton::createWithLabel(const std::string& imageFile, const std::string& caption, int fontSize,
                                        const tern::MenuCallback& callback)
{
    auto* button = new ZoomButton();
    bool ok = button->initWithNormalSprite(fileSprite(imageFile), nullptr, nullptr, callback);
    if (ok) {
        // A missing font leaves the button without a caption rather than without the button.
        button->captionLabel = tern::Label::createWithTTF(caption, kCaptionFont, static_cast<float>(fontSize));
        if (button->captionLabel) {
            button->captionLabel->setColor(kWhite);
            // The size comes from the image, so this has to follow init. A 200 x 80 button gets
            // its caption at (100, 40).
            const tern::Size size = button->getContentSize();
            button->captionLabel->setPosition(size.width / 2.0f, size.height / 2.0f);
            button->addChild(button->captionLabel, 100);
        }
    }
    return finish(button, ok);
}

void ZoomButton::selected()
{
    tern::MenuItemImage::selected();
    // A button with a selected picture shows the press by that picture and does not zoom.
    if (!zoomDisabled && !getSelectedImage()) {
        // A press during a running zoom or release keeps the resting scale it
        // already knows, so quick presses never grow the button further.
        if (tern::Action* running = getActionByTag(kZoomActionTag))
            stopAction(running);
        else
            originalScale = getScale();
        // Both targets are computed from the resting scale, not the present one: at rest 1.0 the
        // button reaches 1.2 after 0.05 s and settles at 1.1 after 0.1 s, wherever it started.
        auto* zoom = tern::Sequence::create(tern::ScaleTo::create(0.05f, originalScale * 1.2f),
                                            tern::ScaleTo::create(0.05f, originalScale * 1.1f), nullptr);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
    if (tintWhenPressed) setColor(kPressedGrey);
}

void ZoomButton::unselected()
{
    tern::MenuItemImage::unselected();
    if (!zoomDisabled) {
        // After a quick tap the press zoom may still be running and would compete with the way
        // back. The new action carries the same tag, so a press within its 0.1 s does not take a
        // half-shrunk scale for the resting one.
        stopActionByTag(kZoomActionTag);
        auto* back = tern::ScaleTo::create(0.1f, originalScale);
        back->setTag(kZoomActionTag);
        runAction(back);
    }
    if (tintWhenPressed) setColor(kWhite);
}

void ZoomButton::setEnabled(bool enabled)
{
    tern::MenuItemImage::setEnabled(enabled);
    // With a disabled picture the tint, the caption and the icon stay as they are.
    if (getDisabledImage()) return;
    setColor(enabled ? kWhite : kDisabledGrey);
    if (captionLabel) {
        captionLabel->setColor(enabled ? kWhite : kDisabledCaption);
        if (hideCaptionWhenDisabled) captionLabel->setVisible(enabled);
    }
    if (iconNode) iconNode->setColor(enabled ? kWhite : kDisabledCaption);
}
