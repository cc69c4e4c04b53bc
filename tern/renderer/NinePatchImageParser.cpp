// Nine-patch marker scanning. The scans stay inside the frame and the image,
// and only RGBA8888 pixels carry the alpha they read.
#include "tern/renderer/NinePatchImageParser.h"

#include "tern/2d/Scene.h"
#include "tern/base/Director.h"
#include "tern/renderer/Image.h"

namespace tern {

bool NinePatchImageParser::isNinePatchImage(const std::string& path)
{
    static const std::string suffix = ".9.png";
    // The length test comes first because sizes are unsigned and the subtraction would wrap on a
    // short path. For "a.9.png", 7 characters, the tail is compared from index 1.
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NinePatchImageParser::NinePatchImageParser() : _image(nullptr), _imageFrame(Rect::ZERO), _isRotated(false) {}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image), _imageFrame(frameRect), _isRotated(rotated)
{}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    // Only the pointer is kept, so the image must stay alive until parsing is done.
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

// Walks the alpha values and notes where they change; the first drop to 0 ends the run. Alphas 0,
// 0, 255, 255, 0 give (2, 4), with the end exclusive. Positions count from the starting pixel, not
// from the image edge. A change between two non-zero alphas restarts the run, and a run that
// reaches the last pixel gives an end of 0.
std::pair<int, int> NinePatchImageParser::scan(int x, int y, int count, int dx, int dy) const
{
    if (!_image || _image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888 || !_image->getData()) return {0, 0};
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0};
    // Clip the run to the image.
    const int room = dx ? width - x : height - y;
    // A row of 20 starting at x = 90 in an image 100 wide is cut to 10 pixels.
    if (count > room) count = room;
    if (count <= 0) return {0, 0};

    auto alphaAt = [&](int i) {
        const long px = x + long(i) * dx, py = y + long(i) * dy;
        return _image->getData()[(py * width + px) * 4 + 3];
    };
    int start = 0;
    unsigned char previous = alphaAt(0);
    for (int i = 1; i < count; ++i) {
        const unsigned char alpha = alphaAt(i);
        if (alpha != previous) {
            // previous differs from alpha, so it is non-zero here and a run really was open.
            if (alpha == 0) return {start, i};
            start = i;
            previous = alpha;
        }
    }
    return {start, 0};
}

std::pair<int, int> NinePatchImageParser::parseHorizontalMargin() const
{
    // A rotated frame keeps its unrotated size but lies on its side: one of 30 x 50 covers 50
    // pixels across in the image.
    const int length = int(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
    return scan(int(_imageFrame.origin.x), int(_imageFrame.origin.y), length, 1, 0);
}

std::pair<int, int> NinePatchImageParser::parseVerticalMargin() const
{
    const int length = int(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
    int column = int(_imageFrame.origin.x);
    // When rotated, the marker column is the last one of the stored area: x = 10 with a frame
    // height of 50 gives column 59.
    if (_isRotated) column += int(_imageFrame.size.height) - 1;
    return scan(column, int(_imageFrame.origin.y), length, 0, 1);
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!_image || _image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888) return Rect::ZERO;
    const auto [hs, he] = parseHorizontalMargin();
    const auto [vs, ve] = parseVerticalMargin();
    Rect insets;
    if (!_isRotated) {
        insets = Rect(float(hs), float(vs), float(he - hs), float(ve - vs));
    } else {
        // Rotation swaps the axes, and the stored row runs against the frame's y axis, so y is
        // measured from the far end: height 50 with a run of 10 to 20 gives y = 30 and height 10.
        insets = Rect(float(vs), _imageFrame.size.height - float(he), float(ve - vs), float(he - hs));
    }
    // The scans work in pixels; at a scale factor of 2, an inset of 30 pixels becomes 15 points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

} // namespace tern
