// FontFreeType: a TrueType/OpenType face read through FreeType, sized for the
// screen, rendering single glyphs (plain, with an outline ring, or as a
// signed distance field) into the pages of its glyph atlas.
//
//     auto* font = tern::FontFreeType::create("fonts/Rizor.ttf", 24, tern::GlyphCollection::DYNAMIC,
//                                             nullptr, false, 0);
//     FontAtlas* atlas = font->createFontAtlas();   // the atlas retains the font
//
// Font files are read once and shared by every face made from them.
// Main thread only.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <string>
#include <vector>

#include "tern/math/Geometry.h"
#include "tern/text/Font.h"

namespace tern {

class FontFreeType : public Font {
public:
    // Distance-map spread in pixels on each side of a glyph.
    static constexpr int DistanceMapSpread = 3;

    // A face of the file at fontSize points (times the content scale), with
    // the glyphs its atlas renders up front (customGlyphs for CUSTOM) and an
    // outline ring in pixels (0: none). Takes the Unicode character map, or the
    // first other one. Autoreleased; null when the file, the face or the size
    // does not load.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled, int outline);

    // Shuts the library down and forgets the font files. While faces are
    // alive the shutdown waits for the last one to go.
    static void shutdownFreeType();
    // The library, initialised on first use (null when FreeType fails).
    static FT_Library getFTLibrary();
    // Whether the library is initialised (for tests).
    static bool isFreeTypeInitialised();
    // How many faces made from the file are alive (0 when none; for tests).
    static int fontDataUseCount(const std::string& fontName);

    // The face's one atlas (made on the first call, the same one afterwards),
    // with the chosen collection rendered.
    FontAtlas* createFontAtlas() override;
    // The face's kerning, one entry per letter (zeros for a face without any).
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    // Ascender minus descender in pixels.
    int getFontMaxHeight() const override { return _lineHeight; }
    bool fillHorizontalKerning(const std::u32string& text, std::vector<int>& out) const override;

    // The kerning of a pair in whole pixels; 0 when either has no glyph.
    int getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const;
    // The ascender in pixels at the face's size.
    int getFontAscender() const;
    // The characters rendered up front, as UTF-8; null for DYNAMIC.
    const char* getGlyphCollection() const;
    // The path the face was made from.
    const std::string& getFontName() const { return _fontName; }
    // The character map in use (Unicode unless the face has none). With a
    // GB2312 map the atlas looks characters up by their GBK codes; with any
    // other it renders nothing.
    FT_Encoding getEncoding() const { return _encoding; }
    float getOutlineSize() const { return _outlineSize; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // FreeType's face, for code that needs more than this class offers.
    FT_Face getFace() const { return _fontRef; }

    // The coverage image of one character. The result is FreeType's own
    // buffer for plain glyphs and a new[] buffer (two bytes a pixel) for
    // outlined ones; null with a zero rectangle and advance when invalid.
    unsigned char* getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect, int& xAdvance);
    // Copies a glyph image into a 512-pixel-wide page at (x, y) and frees what
    // getGlyphBitmap allocated.
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

protected:
    FontFreeType(bool distanceFieldEnabled, float outline);
    ~FontFreeType() override;

    bool createFontObject(const std::string& fontName, float fontSize);
    // The outline ring of a glyph as a new[] gray bitmap, its box in 26.6.
    unsigned char* getGlyphBitmapWithOutline(uint64_t code, FT_BBox& bbox);
    // Loads a glyph into the face's slot (a compact-glyph face decodes its
    // program here); true when the slot holds the glyph.
    bool loadGlyph(uint64_t code, FT_Int32 flags);

private:
    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    bool _holdsFontData = false;
    std::vector<unsigned char> _compactRows;
};

// The signed distance map of an 8-bit coverage image of width x height:
// (width + 6) x (height + 6) bytes (new[]), 128 on the edge.
unsigned char* makeDistanceMap(const unsigned char* img, long width, long height);

} // namespace tern
