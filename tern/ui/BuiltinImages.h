// The widget kit's built-in images as base64 PNG text (written into
// generated/BuiltinImages.cpp by tools/uiimages/make_ui_images.py).
#pragma once

namespace tern::ui::builtin {

// 12 x 6 white half disc, its flat side the bottom row: the scroll bar's caps.
extern const char* const kHalfCircleImage;
// 12 x 1 opaque white: the scroll bar's body.
extern const char* const kBodyImage;
// 32 x 32 grey-with-alpha white disc: the page indicator's dots.
extern const char* const kCircleImage;

} // namespace tern::ui::builtin
