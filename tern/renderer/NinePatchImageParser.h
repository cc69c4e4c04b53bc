// NinePatchImageParser: reads nine-patch cap insets from the marker pixels
// on the top row and left column of an image or sprite-sheet frame.
//
//     if (NinePatchImageParser::isNinePatchImage("button.9.png")) {
//         NinePatchImageParser parser(image, Rect(0, 0, w, h), false);
//         texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
//     }
//
// Markers are non-transparent runs in the alpha channel of RGBA8888 pixels.
#pragma once

#include <string>
#include <utility>

#include "tern/math/Geometry.h"

namespace tern {

class Image;

class NinePatchImageParser {
public:
    // True when path is longer than 6 characters and ends in ".9.png".
    static bool isNinePatchImage(const std::string& path);

    NinePatchImageParser();
    // The same as setSpriteFrameInfo.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser();

    // The image (not owned), the frame in pixels and whether it is stored rotated.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);
    // Cap insets in points; zero when there is no RGBA8888 image.
    Rect parseCapInset() const;

    // The marker run of the top row as (start, end); (start, 0) without an end.
    std::pair<int, int> parseHorizontalMargin() const;
    // The marker run of the left column.
    std::pair<int, int> parseVerticalMargin() const;

private:
    // Scans count alpha bytes from pixel (x, y), stepping dx, dy pixels.
    std::pair<int, int> scan(int x, int y, int count, int dx, int dy) const;

    Image* _image;
    Rect _imageFrame;
    bool _isRotated;
};

} // namespace tern
