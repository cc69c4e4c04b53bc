/*
 * Opens font files through FreeType, measures them and turns single characters into coverage
 * bitmaps for 512-pixel-wide atlas pages. createFontObject takes the file bytes from a shared,
 * counted cache, opens a face on them, picks a character map and sets the size; glyph and kerning
 * calls then read that face. getGlyphBitmap makes an image, blending in a ring when there is an
 * outline, and renderCharAt copies it into a page. An image may sit in a buffer that the next
 * glyph load overwrites, so copy it before asking for another character. Library and cache are
 * process-wide, and a font's destructor completes a waiting shutdown.
 */
#include "tern/text/FontFreeType.h"

#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "tern/base/Data.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/StringUtils.h"
#include "tern/text/FontAtlas.h"
#include "tern/text/FtfModule.h"
#include "tern/text/GlyphCoverage.h"

namespace tern {

namespace {

struct FontData {
    Data bytes;
    // Counts the fonts holding the bytes, including one whose creation is about to fail; the entry
    // is erased when it reaches zero.
    int referenceCount = 0;
};

// Process-wide FreeType state. Faces read their file bytes from the data
// cache, so the cache and the library stay until the last face is gone.
struct FreeTypeState {
    FT_Library library = nullptr;
    bool initialised = false;
    // Set when a shutdown is requested while faces are alive; the destructor that brings liveFaces
    // to zero then carries it out.
    bool shutdownPending = false;
    int liveFaces = 0;
    std::unordered_map<std::string, FontData> fontData;
};

FreeTypeState& state()
{
    static FreeTypeState s;
    return s;
}

// Callers make sure liveFaces is zero first. The state is left as at start-up, so a later
// getFTLibrary call can initialise FreeType again.
void doShutdown()
{
    auto& s = state();
    if (s.initialised) FT_Done_FreeType(s.library);
    s.library = nullptr;
    s.initialised = false;
    s.shutdownPending = false;
    s.fontData.clear();
}

// Encodes the inclusive range as UTF-8 in one- or two-byte forms, so last must stay below 0x800.
// For example 0xE9 becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
std::string utf8Range(char32_t first, char32_t last)
{
    std::string out;
    for (char32_t c = first; c <= last; ++c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

const std::string& neheGlyphs()
{
    // Static, so the c_str() pointer that getGlyphCollection hands out stays valid after the call.
    static const std::string glyphs = utf8Range(0x20, 0x7E);
    return glyphs;
}

const std::string& asciiGlyphs()
{
    static const std::string glyphs = utf8Range(0x20, 0x7E) + utf8Range(0xA1, 0xFE);
    return glyphs;
}

} // namespace

FT_Library FontFreeType::getFTLibrary()
{
    auto& s = state();
    if (!s.initialised) {
        // On failure initialised stays false, so the next call tries again.
        if (FT_Init_FreeType(&s.library) != 0) {
            s.library = nullptr;
            return nullptr;
        }
        s.initialised = true;
        // The module belongs to this library instance, so it has to be registered again after each
        // shutdown and restart.
        ftf::registerModule(s.library);
    }
    return s.library;
}

bool FontFreeType::isFreeTypeInitialised() { return state().initialised; }

int FontFreeType::fontDataUseCount(const std::string& fontName)
{
    auto it = state().fontData.find(fontName);
    return it == state().fontData.end() ? 0 : it->second.referenceCount;
}

void FontFreeType::shutdownFreeType()
{
    auto& s = state();
    if (!s.initialised) return;
    if (s.liveFaces > 0) {
        s.shutdownPending = true;
        return;
    }
    doShutdown();
}

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, static_cast<float>(outline));
    if (!font) return nullptr;
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs) font->_customGlyphs = customGlyphs;
    // createFontObject can fail halfway; the destructor undoes whatever it had acquired by then,
    // so deleting the font is the whole cleanup.
    if (!font->createFontObject(fontName, fontSize)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline) : _distanceFieldEnabled(distanceFieldEnabled)
{
    if (outline > 0.0f) {
        _outlineSize = outline * Director::getInstance()->getContentScaleFactor();
        FT_Library library = getFTLibrary();
        if (library && FT_Stroker_New(library, &_stroker) == 0) {
            // The stroker takes its radius in 26.6 fixed point, 64 units to a pixel: an outline of
            // 2 at content scale 1.5 gives 3 pixels, or 192.
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            _stroker = nullptr;
        }
    }
}

// The order matters: the face is closed before its reference to the file bytes is dropped, since
// FreeType reads from those bytes for as long as the face is open. The pending shutdown comes
// last, once the stroker and face are gone.
FontFreeType::~FontFreeType()
{
    auto& s = state();
    if (s.initialised) {
        if (_stroker) FT_Stroker_Done(_stroker);
        if (_fontRef) {
            FT_Done_Face(_fontRef);
        }
    }
    if (_fontRef) --s.liveFaces;
    if (_holdsFontData) {
        auto it = s.fontData.find(_fontName);
        if (it != s.fontData.end() && --it->second.referenceCount <= 0) s.fontData.erase(it);
    }
    if (s.shutdownPending && s.liveFaces == 0) doShutdown();
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    auto& s = state();
    auto it = s.fontData.find(fontName);
    if (it != s.fontData.end()) {
        ++it->second.referenceCount;
    } else {
        // A file that could not be read gets an entry too. The failed font's destructor removes it
        // again, so a later attempt reads the file afresh.
        it = s.fontData.emplace(fontName, FontData{FileUtils::getInstance()->getDataFromFile(fontName), 1}).first;
    }
    // Set before the first possible failure, so that the destructor gives the reference back on
    // every early return below.
    _holdsFontData = true;
    const Data& bytes = it->second.bytes;
    if (bytes.isNull()) return false;

    FT_Library library = getFTLibrary();
    if (!library) return false;
    FT_Face face = nullptr;
    // FT_New_Memory_Face does not copy the bytes, which is why the cache entry must outlive the
    // face.
    if (FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0)
        return false;
    _fontRef = face;
    ++s.liveFaces;
    // A new face withdraws a waiting shutdown; the library then stays up until shutdownFreeType is
    // called again.
    s.shutdownPending = false;

    if (ftf::attachFace(face) != 0) return false;

    // Without a Unicode map, the first map that has a known encoding is used and remembered in
    // _encoding. A face with no such map is refused.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        int found = -1;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = i;
                break;
            }
        }
        if (found < 0) return false;
        _encoding = face->charmaps[found]->encoding;
        if (FT_Select_Charmap(face, _encoding) != 0) return false;
    }

    // Character sizes are in 26.6 points, and at 72 dpi a point is a pixel: size 24 at content
    // scale 2 gives 3072, or 48 pixels. A size that truncates to zero is refused.
    const int size = static_cast<int>(fontSize * 64 * Director::getInstance()->getContentScaleFactor());
    if (size <= 0 || FT_Set_Char_Size(face, size, size, 72, 72) != 0) return false;

    // The descender is negative below the baseline, so subtracting it adds its depth: 1408 -
    // (-384) = 1792, which is 28 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    if (_fontAtlas) return _fontAtlas;
    _fontAtlas = new (std::nothrow) FontAtlas(*this);
    // A DYNAMIC font starts with an empty atlas; the other collections are prepared here, after
    // _fontAtlas is set.
    if (_fontAtlas && _usedGlyphs != GlyphCollection::DYNAMIC) {
        std::u32string glyphs;
        const char* collection = getGlyphCollection();
        if (collection && StringUtils::UTF8ToUTF32(collection, glyphs)) _fontAtlas->prepareLetterDefinitions(glyphs);
    }
    return _fontAtlas;
}

// The result points into a static string or into _customGlyphs, so the caller must not free it,
// and a custom one lasts only as long as the font.
const char* FontFreeType::getGlyphCollection() const
{
    switch (_usedGlyphs) {
    case GlyphCollection::NEHE:
        return neheGlyphs().c_str();
    case GlyphCollection::ASCII:
        return asciiGlyphs().c_str();
    case GlyphCollection::CUSTOM:
        return _customGlyphs.c_str();
    default:
        return nullptr;
    }
}

// Entry i is the adjustment between letters i - 1 and i, so entry 0 is always zero. The array is
// new[] and the caller's to delete. Empty text gives null with a count of 0; without a face the
// count is not written.
int* FontFreeType::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const
{
    if (!_fontRef) return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) return nullptr;
    auto* sizes = new (std::nothrow) int[outNumLetters]();
    if (!sizes) return nullptr;
    if (FT_HAS_KERNING(_fontRef) && outNumLetters > 1) {
        for (int i = 1; i < outNumLetters; ++i)
            sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    }
    return sizes;
}

// The same values as getHorizontalKerningForTextUTF32, written into a vector the caller can reuse.
// False means no face or empty text; a face without kerning still returns true, with zeros.
bool FontFreeType::fillHorizontalKerning(const std::u32string& text, std::vector<int>& out) const
{
    out.clear();
    if (!_fontRef || text.empty()) return false;
    out.resize(text.size(), 0);
    if (FT_HAS_KERNING(_fontRef))
        for (size_t i = 1; i < text.size(); ++i)
            out[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return true;
}

// Needs an open face, which both callers in this class check first. Glyph index 0 means the
// character is missing from the map in use. The result is 26.6, so -128 becomes -2 pixels.
int FontFreeType::getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const
{
    FT_UInt first = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(firstChar));
    if (!first) return 0;
    FT_UInt second = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(secondChar));
    if (!second) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const
{
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

// Each load replaces the contents of the face's single glyph slot, so bitmaps and metrics from an
// earlier load are no longer valid.
bool FontFreeType::loadGlyph(uint64_t code, FT_Int32 flags)
{
    if (!_fontRef) return false;
    if (ftf::isCompactFace(_fontRef)) return ftf::loadChar(_fontRef, static_cast<FT_ULong>(code), flags) == 0;
    return FT_Load_Char(_fontRef, static_cast<FT_ULong>(code), flags) == 0;
}

unsigned char* FontFreeType::getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance)
{
    // Leaves outWidth and outHeight alone, so callers should go by the returned pointer and the
    // rectangle.
    auto invalid = [&]() -> unsigned char* {
        outRect.size.width = 0;
        outRect.size.height = 0;
        xAdvance = 0;
        return nullptr;
    };
    if (!_fontRef) return invalid();
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (!loadGlyph(theChar, flags)) return invalid();

    const FT_GlyphSlot slot = _fontRef->glyph;
    const auto& metrics = slot->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // FreeType measures the bearing upwards from the baseline while the rectangle's y grows
    // downwards: a top 18 pixels above the baseline becomes -18.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
    outWidth = static_cast<long>(slot->bitmap.width);
    outHeight = static_cast<long>(slot->bitmap.rows);
    unsigned char* bitmap = slot->bitmap.buffer;
    // Only this layout can be passed on as it is, because renderCharAt steps through rows by width
    // and not by pitch.
    const bool plainGrey = slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && slot->bitmap.num_grays == 256 &&
        slot->bitmap.pitch == static_cast<int>(outWidth);
    if (!plainGrey && outWidth > 0 && outHeight > 0) {
        // Bitmap strikes (1-, 2-, 4-bit, colour) and padded rows become one
        // byte of coverage a pixel, width bytes a row, as the pages expect.
        if (!glyphCoverage(slot->bitmap, _compactRows)) return invalid();
        bitmap = _compactRows.data();
    }

    // A glyph without ink, such as a space, leaves here even with an outline set, and keeps its
    // advance.
    if (_outlineSize <= 0.0f || outWidth == 0 || outHeight == 0) return bitmap;

    // The plain glyph, copied before the ring load reuses the slot.
    const long glyphWidth = outWidth;
    const long glyphHeight = outHeight;
    auto* copy = new unsigned char[glyphWidth * glyphHeight];
    std::memcpy(copy, bitmap, static_cast<size_t>(glyphWidth * glyphHeight));

    FT_BBox bbox;
    unsigned char* ring = getGlyphBitmapWithOutline(theChar, bbox);
    if (!ring) {
        delete[] copy;
        return invalid();
    }

    // Both boxes are compared in FreeType's y-up pixels. Say the glyph spans x 1..11, y 0..18 and
    // its ring x -1..13, y -2..20: then left is -1, top 20, width 14 and height 22, and the glyph
    // lands at (2, 2) in the blend.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = static_cast<long>(outRect.origin.x + glyphWidth);
    const long glyphMinY = static_cast<long>(-glyphHeight - outRect.origin.y);
    const long glyphMaxY = static_cast<long>(-outRect.origin.y);
    const long ringMinX = bbox.xMin >> 6, ringMaxX = bbox.xMax >> 6;
    const long ringMinY = bbox.yMin >> 6, ringMaxY = bbox.yMax >> 6;
    const long ringWidth = ringMaxX - ringMinX, ringHeight = ringMaxY - ringMinY;

    const long left = std::min(glyphMinX, ringMinX);
    const long top = std::max(glyphMaxY, ringMaxY);
    const long width = std::max(glyphMaxX, ringMaxX) - left;
    const long height = top - std::min(glyphMinY, ringMinY);

    unsigned char* blend = nullptr;
    if (width > 0 && height > 0) {
        // Two bytes a pixel, the ring's coverage first and the glyph's second; zero-filled because
        // neither source need cover the whole box.
        blend = new unsigned char[width * height * 2]();
        // Each source is clipped to the blend box (rounding can push a glyph
        // box a pixel past the ring's).
        auto place = [&](const unsigned char* src, long srcW, long srcH, long px, long py, int channel) {
            for (long y = 0; y < srcH; ++y) {
                const long by = py + y;
                if (by < 0 || by >= height) continue;
                for (long x = 0; x < srcW; ++x) {
                    const long bx = px + x;
                    if (bx < 0 || bx >= width) continue;
                    blend[(bx + by * width) * 2 + channel] = src[x + y * srcW];
                }
            }
        };
        place(ring, ringWidth, ringHeight, ringMinX - left, top - ringMaxY, 0);
        place(copy, glyphWidth, glyphHeight, glyphMinX - left, top - glyphMaxY, 1);
    }
    outRect.origin.x = static_cast<float>(left);
    // Adding the outline size keeps the baseline where the plain glyph had it: with top 20 and an
    // outline of 2 the origin is -18, as for a glyph 18 pixels high.
    outRect.origin.y = _outlineSize - static_cast<float>(top);
    outRect.size.width = static_cast<float>(width);
    outRect.size.height = static_cast<float>(height);
    outWidth = width;
    outHeight = height;
    delete[] ring;
    delete[] copy;
    if (!blend) return invalid();
    return blend;
}

unsigned char* FontFreeType::getGlyphBitmapWithOutline(uint64_t code, FT_BBox& bbox)
{
    if (!_stroker || !loadGlyph(code, FT_LOAD_NO_BITMAP)) return nullptr;
    FT_GlyphSlot slot = _fontRef->glyph;
    // Only vector glyphs can be stroked; a bitmap glyph gets no ring.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return nullptr;
    unsigned char* ret = nullptr;
    // Keeps the outside border only (0) and destroys the unstroked glyph (1), leaving glyph
    // pointing to the replacement.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        const long width = (bbox.xMax - bbox.xMin) >> 6;
        const long rows = (bbox.yMax - bbox.yMin) >> 6;
        if (width > 0 && rows > 0) {
            ret = new unsigned char[width * rows]();
            FT_Bitmap bitmap;
            FT_Bitmap_Init(&bitmap);
            bitmap.buffer = ret;
            bitmap.width = static_cast<unsigned>(width);
            bitmap.rows = static_cast<unsigned>(rows);
            bitmap.pitch = static_cast<int>(width);
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            FT_Raster_Params params;
            std::memset(&params, 0, sizeof(params));
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the ring's lower left corner to the origin, where the bitmap begins; bbox
            // keeps the old position for the caller to align by.
            FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
            FT_Outline_Render(getFTLibrary(), outline, &params);
        } else {
            // An empty ring: a zero-sized image still counts as a ring.
            ret = new unsigned char[1]();
            bbox.xMax = bbox.xMin;
            bbox.yMax = bbox.yMin;
        }
    }
    FT_Done_Glyph(glyph);
    return ret;
}

// Nothing is checked against the page's bounds, so the caller must leave room at (posX, posY). A
// distance map needs 3 more pixels on each side: a 10 x 18 glyph fills 16 x 24.
void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight)
{
    constexpr int pageWidth = 512;
    if (_distanceFieldEnabled) {
        unsigned char* map = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        const long width = bitmapWidth + 2 * DistanceMapSpread;
        const long height = bitmapHeight + 2 * DistanceMapSpread;
        for (long y = 0; y < height; ++y)
            std::memcpy(dest + posX + (posY + y) * pageWidth, map + y * width, static_cast<size_t>(width));
        delete[] map;
    } else if (_outlineSize > 0) {
        for (long y = 0; y < bitmapHeight; ++y) {
            // Outlined pages hold two bytes a pixel, so both the page offset and the row length
            // are doubled.
            std::memcpy(dest + 2 * (posX + (posY + y) * pageWidth), bitmap + y * bitmapWidth * 2,
                        static_cast<size_t>(bitmapWidth * 2));
        }
        delete[] bitmap;
    } else {
        // The bitmap is not freed here: it belongs to FreeType's slot or to _compactRows.
        for (long y = 0; y < bitmapHeight; ++y)
            std::memcpy(dest + posX + (posY + y) * pageWidth, bitmap + y * bitmapWidth,
                        static_cast<size_t>(bitmapWidth));
    }
}

} // namespace tern
