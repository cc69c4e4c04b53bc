// The brace text forms of points, sizes and rects that sprite sheets use.
//
//     tern::rectFromString("{{1,2},{3,4}}");   // Rect(1, 2, 3, 4)
//     tern::pointFromString("{1.5,-2}");       // Vec2(1.5, -2)
//     tern::sizeFromString("{64,32}");         // Size(64, 32)
//     tern::rectFromString("{{1,2},{3}}");     // Rect::ZERO: malformed
//
// Malformed text reads as zero; nothing is logged.
#pragma once

#include <string>
#include <vector>

#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

namespace tern {

// Splits "{a,b}" into its two parts; false when the text is not of that form
// (the list is then cleared, or left alone when the braces were already wrong).
bool splitWithForm(const std::string& text, std::vector<std::string>& parts);

// Reads "{{x,y},{w,h}}"; Rect::ZERO when empty or malformed.
Rect rectFromString(const std::string& text);

// Reads "{x,y}"; (0, 0) when malformed.
Vec2 pointFromString(const std::string& text);

// Reads "{w,h}"; (0, 0) when malformed.
Size sizeFromString(const std::string& text);

} // namespace tern
