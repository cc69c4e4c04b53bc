// Device: static helpers through which portable code reaches the device:
// screen density, the accelerometer switch and rate, and system-font text
// rendered into a bitmap.
//
//     int w = 0, h = 0;
//     bool premultiplied = false;
//     tern::Data pixels = tern::Device::getTextureDataForText("Hello", definition,
//                                                            tern::Device::TextAlign::CENTER, w, h, premultiplied);
//
// Each half lives in its own file under the platform folder.
#pragma once

#include "tern/base/Data.h"

namespace tern {

struct FontDefinition;

class Device {
public:
    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble
    // horizontal (1 left, 2 right, 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Screen density in dots per inch.
    static int getDPI();
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // The text as width x height RGBA pixels (premultiplied, top row first);
    // empty on failure, leaving the out values untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

} // namespace tern
