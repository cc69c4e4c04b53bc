// LabelAtlas: a one-byte string drawn from a grid of equal character cells
// in one texture, without glyph atlas or layout (the statistics display).
//
//     auto* fps = tern::LabelAtlas::create();
//     fps->setIgnoreContentScaleFactor(true);
//     fps->initWithString("60.0", texture, 12, 32, '.');
//     fps->setString("59.9");
#pragma once

#include <string>

#include "tern/2d/AtlasNode.h"
#include "tern/text/LabelProtocol.h"

namespace tern {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An uninitialised label; initWithString makes it usable.
    static LabelAtlas* create();
    // A label over the cells of an image file; null when it does not load.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);

    // Cells of itemWidth x itemHeight points, row by row from the character
    // startCharMap; each byte of the string picks a cell. False when the
    // texture (or the image file) does not load.
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);

    // Rewrites one quad per byte of the string (its cell and the colour).
    void updateAtlasValues() override;
    // Shows another string: grows the quad store when needed, and the content
    // size becomes length x cell width by the cell height.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }
    // Writes the displayed colour and opacity into every quad (premultiplied
    // when the texture is).
    void updateColor() override;
    // "<LabelAtlas | Tag = t, Label = 's'>", for logs.
    std::string getDescription() const override;

protected:
    std::string _string;
    int _mapStartChar = 0;
};

} // namespace tern
