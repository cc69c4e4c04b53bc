// FontAtlas: the letter definitions and page textures of one font at one
// size and style, shared by every label that uses them.
//
//     FontAtlas* atlas = tern::FontAtlasCache::getFontAtlasTTF(&config);
//     atlas->prepareLetterDefinitions(U"Score");   // renders the new glyphs
//     FontLetterDefinition d;
//     if (atlas->getLetterDefinitionForChar(U'S', d)) { /* d.U, d.V, d.textureID ... */ }
//
// TrueType atlases render glyphs on demand into 512 x 512 pages (A8, or AI88
// with an outline); bitmap-font and char-map atlases are filled once by their
// font. Main thread only.
#pragma once

#include <iconv.h>

#include <string>
#include <unordered_map>

#include "tern/base/Ref.h"

namespace tern {

class Font;
class FontFreeType;
class Texture2D;

// One letter: its rectangle in page textureID (U, V, width, height), how it
// sits on the line (offsets) and how far the pen moves after it (xAdvance).
// An invalid definition is a character the font has no glyph for.
struct FontLetterDefinition {
    float U = 0;
    float V = 0;
    float width = 0;
    float height = 0;
    float offsetX = 0;
    float offsetY = 0;
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;
};

class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Pages one atlas may open; glyphs beyond them are skipped.
    static constexpr int MaxPages = 256;
    // Custom events sent (with the atlas as data) when its pages are purged:
    // labels drop their letter sprites, then lay themselves out again.
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    // An empty atlas of the font (retained); a TrueType font's atlas opens
    // its first page at the first prepareLetterDefinitions.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    // Sets (or replaces) a character's definition; fonts filled once use it.
    void addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition);
    // False when the character has no definition; else its valid flag.
    bool getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition);
    // Renders the text's characters that have no definition yet; false when
    // none was new or the atlas renders nothing.
    bool prepareLetterDefinitions(const std::u32string& utf32Text);

    // The pages by number (a definition's textureID).
    const std::unordered_map<ssize_t, Texture2D*>& getTextures() const { return _atlasTextures; }
    // Puts a page in a slot (retained), releasing the one it replaces.
    void addTexture(Texture2D* texture, int slot);
    // The page in a slot; null when there is none.
    Texture2D* getTexture(int slot);
    // The distance between baselines in points (an outline adds twice its size).
    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    // A TrueType font's file name without its folders; empty for other fonts.
    std::string getFontName() const;
    Font* getFont() const { return _font; }

    // Back to one blank page; tells listening labels (purge, then reset).
    void purgeTexturesAtlas();
    // Filtering of the pages opened from now on: linear (the default) or nearest.
    void setAntiAliasTexParameters() { _antialiasEnabled = true; }
    void setAliasTexParameters() { _antialiasEnabled = false; }
    // Multiplies sizes, offsets and advances of every definition (a label
    // shrinking its text to fit swaps in a scaled copy and back).
    void scaleFontLetterDefinition(float scale);

    // Every definition by character; the mutable form lets a label swap a
    // scaled set in and out without copying.
    const std::unordered_map<char32_t, FontLetterDefinition>& getLetterDefinitions() const
    {
        return _letterDefinitions;
    }
    void setLetterDefinitions(const std::unordered_map<char32_t, FontLetterDefinition>& definitions)
    {
        _letterDefinitions = definitions;
    }
    std::unordered_map<char32_t, FontLetterDefinition>& letterDefinitions() { return _letterDefinitions; }

    // The page new glyphs go to (pages before it are full).
    int getCurrentPage() const { return _currentPage; }

protected:
    void reinit();
    void reset();
    void releaseTextures();
    // Characters of the text without a definition, each with its glyph code.
    void findNewCharacters(const std::u32string& u32Text, std::unordered_map<unsigned int, unsigned int>& charCodeMap);
    // The GBK code of each character (one entry per character).
    void conversionU32TOGB2312(const std::u32string& u32Text,
                               std::unordered_map<unsigned int, unsigned int>& charCodeMap);
    // Opens a fresh page after the current one; false when no more pages may be opened.
    bool openNextPage(int& startY);
    void uploadRows(int startY, int height);

    std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    iconv_t _iconv = nullptr;
    bool _iconvFailed = false;
    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

} // namespace tern
