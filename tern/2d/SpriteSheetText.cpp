/*
 * Parses brace-enclosed number pairs. Points and sizes go straight through splitWithForm; a rect
 * first loses its outer braces and is cut into two pairs that take the same path. Failure gives a
 * zero value, so callers cannot tell malformed text from a written zero.
 */
#include "tern/2d/SpriteSheetText.h"

#include "tern/base/Utils.h"

namespace tern {

bool splitWithForm(const std::string& text, std::vector<std::string>& parts)
{
    // The first brace of each kind decides, and text outside them is ignored: "a{1,2}b" splits
    // into "1" and "2".
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || left > right) return false;
    const std::string content = text.substr(left + 1, right - left - 1);
    if (content.empty() || content.find('{') != std::string::npos || content.find('}') != std::string::npos)
        return false;

    parts.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = content.find(',', start);
        // The piece after the last comma is added even when empty, so "{1,}" gives "1" and "" and
        // is refused below, as is "{1,2,3}" with its three pieces.
        parts.push_back(content.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        parts.clear();
        return false;
    }
    return true;
}

Rect rectFromString(const std::string& text)
{
    if (text.empty()) return Rect::ZERO;
    const size_t left = text.find('{');
    size_t right = text.find('}');
    // Steps on to the third closing brace, the outer one in "{{1,2},{3,4}}"; with fewer than
    // three, right ends as npos.
    for (int i = 1; i < 3 && right != std::string::npos; ++i)
        right = text.find('}', right + 1);
    if (left == std::string::npos || right == std::string::npos || right <= left) return Rect::ZERO;

    const std::string content = text.substr(left + 1, right - left - 1);
    const size_t firstClose = content.find('}');
    if (firstClose == std::string::npos) return Rect::ZERO;
    // Searching from the first closing brace skips the comma inside the point. For the content
    // "{1,2},{3,4}" the brace is at 4 and the comma at 5, leaving "{1,2}" and "{3,4}".
    const size_t pointEnd = content.find(',', firstClose);
    if (pointEnd == std::string::npos) return Rect::ZERO;

    std::vector<std::string> point;
    std::vector<std::string> size;
    if (!splitWithForm(content.substr(0, pointEnd), point) || !splitWithForm(content.substr(pointEnd + 1), size))
        return Rect::ZERO;
    return Rect(static_cast<float>(utils::atof(point[0].c_str())), static_cast<float>(utils::atof(point[1].c_str())),
                static_cast<float>(utils::atof(size[0].c_str())), static_cast<float>(utils::atof(size[1].c_str())));
}

Vec2 pointFromString(const std::string& text)
{
    std::vector<std::string> parts;
    if (!splitWithForm(text, parts)) return Vec2::ZERO;
    return Vec2(static_cast<float>(utils::atof(parts[0].c_str())), static_cast<float>(utils::atof(parts[1].c_str())));
}

Size sizeFromString(const std::string& text)
{
    std::vector<std::string> parts;
    if (!splitWithForm(text, parts)) return Size::ZERO;
    return Size(static_cast<float>(utils::atof(parts[0].c_str())), static_cast<float>(utils::atof(parts[1].c_str())));
}

} // namespace tern
