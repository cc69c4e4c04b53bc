// Text alignments, and FontDefinition: the description of a system-font text
// that a label hands to Texture2D::initWithString.
//
//     tern::FontDefinition def;
//     def._fontName = "Helvetica";
//     def._fontSize = 24;
//     texture->initWithString("Hello", def);
#pragma once

#include <string>

#include "tern/base/Types.h"
#include "tern/math/Geometry.h"

namespace tern {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// A drop shadow under the text: offset in points, blur radius, opacity 0-1.
struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0;
    float _shadowOpacity = 0;
};

// An outline around the letters, of the given size in points.
struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0;
};

// Everything a system-font texture needs: font and size, alignment inside the
// dimensions (zero: as large as the text), colour, effects and wrapping.
struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    float _lineSpacing = 0;
    Size _dimensions;
    Color3B _fontFillColor = Color3B::WHITE;
    uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    // 0 none, 1 clamp, 2 shrink.
    int _overflow = 0;
};

} // namespace tern
