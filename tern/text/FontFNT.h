// FontFNT: a bitmap font described by an AngelCode BMFont file (.fnt, text
// or binary form) next to its page images; each glyph is cut from its own page.
//
//     auto* font = tern::FontFNT::create("fonts/stats.fnt", tern::Vec2::ZERO);
//     FontAtlas* atlas = font->createFontAtlas();
//
// Parsed configurations are kept per path until FontFNT::purgeCachedData.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "tern/base/Ref.h"
#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"
#include "tern/text/Font.h"

namespace tern {

// One character of the file: its rectangle in pixels of its page image and
// how it sits on the line.
struct BMFontDef {
    unsigned int charID = 0;
    Rect rect;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
    int page = 0; // the page image the rectangle is cut from
};

// The padding the file declares around each glyph (read, not applied).
struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What one .fnt file says: characters, kerning pairs, line height and pages.
class BMFontConfiguration : public Ref {
public:
    // Parses the file; null when it cannot be read.
    static BMFontConfiguration* create(const std::string& fntFile);
    // Parses bytes as if read from path (page names resolve next to it).
    static BMFontConfiguration* createWithContents(const std::string& contents, const std::string& path);

    ~BMFontConfiguration() override;

    std::map<unsigned int, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0; // the line height in pixels
    BMFontPadding _padding;
    std::string _atlasName;                     // the first page's image
    std::map<int, std::string> _pageFiles;      // page id -> full path of its image
    std::map<uint64_t, int> _kerningDictionary; // (first << 32 | second) -> amount
    std::set<unsigned int>* _characterSet = nullptr;
    int _fontSize = 0; // the size the glyphs were drawn at

    // The codes the file defines (owned by the configuration).
    std::set<unsigned int>* getCharacterSet() const { return _characterSet; }
    const std::string& getAtlasName() const { return _atlasName; }

private:
    std::set<unsigned int>* parseConfigFile(const std::string& contents, const std::string& path);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& path);
    void parseCharacterDefinition(const char* line);
    void parseInfoArguments(const char* line);
    void parseCommonArguments(const char* line);
    void parseImageFileName(const char* line, const std::string& fntFile);
    void addPage(int pageId, const std::string& fileName, const std::string& fntFile);
    void parseKerningEntry(const char* line);
};

// The configuration of a .fnt path, parsed once and kept.
BMFontConfiguration* FNTConfigLoadFile(const std::string& file);

class FontFNT : public Font {
public:
    // The font of a .fnt file, its glyphs moved by imageOffset within the page
    // images (for a font packed into a larger sheet). Autoreleased; null when
    // the file or one of its page images does not load.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every parsed configuration.
    static void purgeCachedData();

    // The file's kerning pairs, one entry per letter (all zero when it has none).
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    bool fillHorizontalKerning(const std::u32string& text, std::vector<int>& out) const override;
    // Every page and every character up to U+FFFF, the line height scaled to
    // the size set; null for a file without characters or line height, or
    // when a page does not load.
    FontAtlas* createFontAtlas() override;
    // The size labels ask for; only the atlas's line height follows it (a
    // label scales the glyphs itself).
    void setFontSize(float fontSize) { _fontSize = fontSize; }
    // The size the file's glyphs were drawn at.
    int getOriginalFontSize() const;
    BMFontConfiguration* getConfiguration() const { return _configuration; }

protected:
    FontFNT(BMFontConfiguration* config, const Vec2& imageOffset);
    ~FontFNT() override;

private:
    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;
    float _fontSize;
};

} // namespace tern
