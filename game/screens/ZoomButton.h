// ZoomButton: the pressable image button of every screen. It grows a little
// while pressed (1.2 then 1.1 times its resting scale) and springs back when
// released; disabled, it turns grey unless it has a picture of its own for that.
//
//     auto* play = ZoomButton::createWithLabel(gm->localizedImage("main_single.png"), "", 28,
//                                              [](tern::Ref*) { startSingle(); });
//     auto* pause = ZoomButton::createWithSpriteFrameNames("pauseboard.png", "", "", onPause);
//     auto* menu = tern::Menu::create(play, nullptr);
//
// The enclosing Menu presses, releases and activates it.
#pragma once

#include <string>

#include "tern/menus/MenuItem.h"

namespace tern {
class Label;
}

class ZoomButton : public tern::MenuItemImage {
public:
    // Tag of the press and release scale actions.
    static constexpr int kZoomActionTag = static_cast<int>(0xc0c06102u);

    // Sprites of frames from the sprite-frame cache; an empty name gives no image.
    static ZoomButton* createWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                                  const std::string& disabled, const tern::MenuCallback& callback);
    // Sprites of image files; an empty name gives no image.
    static ZoomButton* create(const std::string& normalFile, const std::string& selectedFile,
                              const tern::MenuCallback& callback);
    // One image with a white caption centred over it (made even for an empty caption).
    static ZoomButton* createWithLabel(const std::string& imageFile, const std::string& caption, int fontSize,
                                       const tern::MenuCallback& callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    tern::Label* getCaptionLabel() const { return captionLabel; }
    void setIconNode(tern::Node* icon) { iconNode = icon; }
    float getOriginalScale() const { return originalScale; }

    float originalScale = 1.0f;
    tern::Label* captionLabel = nullptr;
    tern::Node* iconNode = nullptr;
    bool zoomDisabled = false;
    bool hideCaptionWhenDisabled = false;
    bool tintWhenPressed = false;

private:
    static ZoomButton* finish(ZoomButton* button, bool ok);
};
