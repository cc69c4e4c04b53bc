// Font: the abstract source of a label's letters (a FreeType face, a bitmap
// font or a character map), and the TrueType request a label makes.
//
//     tern::TTFConfig config("fonts/Rizor.ttf", 24);
//     config.outlineSize = 2;
//     FontAtlas* atlas = tern::FontAtlasCache::getFontAtlasTTF(&config);
//
// Each font makes the one glyph atlas its labels share (createFontAtlas).
#pragma once

#include <string>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

class FontAtlas;

// Which glyphs a TrueType atlas renders before any label asks.
enum class GlyphCollection { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };

// A TrueType request: file, size in points, glyphs rendered up front, and
// effects. An outline turns the distance field off (they cannot be combined).
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    TTFConfig(const std::string& filePath = "", float size = 12.0f,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC, const char* customGlyphCollection = nullptr,
              bool useDistanceField = false, int outline = 0, bool useItalics = false, bool useBold = false,
              bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline),
          italics(useItalics),
          bold(useBold),
          underline(useUnderline),
          strikethrough(useStrikethrough)
    {
        if (outline > 0) distanceFieldEnabled = false;
    }
};

// What a label asks of any font: its atlas and the kerning between letters.
class Font : public Ref {
public:
    // The atlas this font fills; null on failure.
    virtual FontAtlas* createFontAtlas() = 0;
    // One int per letter (caller frees with delete[]): entry i is the
    // adjustment between letters i - 1 and i, entry 0 is 0. Null for none.
    virtual int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const = 0;
    // The height of a line in pixels; 0 when the font does not know it.
    virtual int getFontMaxHeight() const { return 0; }
    // The same kerning into out (its storage reused); false, out empty, for none.
    virtual bool fillHorizontalKerning(const std::u32string& text, std::vector<int>& out) const
    {
        int count = 0;
        int* kerning = getHorizontalKerningForTextUTF32(text, count);
        if (!kerning) {
            out.clear();
            return false;
        }
        out.assign(kerning, kerning + count);
        delete[] kerning;
        return true;
    }
};

} // namespace tern
