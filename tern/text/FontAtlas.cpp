/*
 * Packs glyph bitmaps into texture pages and records where each letter landed.
 * prepareLetterDefinitions() drives the work: it collects the characters without a definition,
 * draws their glyphs line by line into a memory copy of the current page, and uploads the changed
 * rows. The page number, the pen origin and the line height persist between calls, so later text
 * continues where earlier text stopped. Only the current page has a memory copy; a full page must
 * be uploaded before the copy is cleared for the next. Resetting drops pages and definitions
 * together, because the definitions point into the pages.
 */
#include "tern/text/FontAtlas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tern/base/Director.h"
#include "tern/base/EventDispatcher.h"
#include "tern/base/Log.h"
#include "tern/renderer/Texture2D.h"
#include "tern/text/FontFreeType.h"

namespace tern {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__tn_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__tn_RESET_FONTATLAS";

namespace {
// iconv_open reports failure with this value rather than with null, so both have to be told apart
// from a real descriptor.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));
}

// Only a FreeType font gets its metrics here. For other fonts _fontFreeType stays null, and
// prepareLetterDefinitions() and purgeTexturesAtlas() do nothing. No page is made yet; the first
// prepareLetterDefinitions() does that.
FontAtlas::FontAtlas(Font& font) : _font(&font)
{
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(&font);
    if (_fontFreeType) {
        _lineHeight = static_cast<float>(_font->getFontMaxHeight());
        _fontAscender = _fontFreeType->getFontAscender();
        _letterEdgeExtend = 2;
        _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    }
}

FontAtlas::~FontAtlas()
{
    _font->release();
    releaseTextures();
    delete[] _currentPageData;
    if (_iconv && _iconv != kNoIconv) iconv_close(_iconv);
}

void FontAtlas::reset()
{
    releaseTextures();
    _currLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _letterDefinitions.clear();
    reinit();
}

// Gives back the reference addTexture() took on each page; clearing the map keeps getTexture()
// from returning a released pointer.
void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures)
        page.second->release();
    _atlasTextures.clear();
}

void FontAtlas::reinit()
{
    // Read before the buffer is deleted, since a missing buffer is what marks the first set-up.
    const bool firstSetUp = _currentPageData == nullptr;
    delete[] _currentPageData;
    _currentPageData = nullptr;

    const bool outlined = _fontFreeType && _fontFreeType->getOutlineSize() > 0;
    // An outlined font needs two bytes per pixel (AI88), others one (A8). uploadRows() and
    // openNextPage() work the format out again from this size.
    _currentPageDataSize = CacheTextureWidth * CacheTextureHeight * (outlined ? 2 : 1);
    const auto format = outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    _currentPageData = new unsigned char[_currentPageDataSize]();

    auto* texture = new Texture2D();
    texture->initWithData(_currentPageData, _currentPageDataSize, format, CacheTextureWidth, CacheTextureHeight,
                          Size(CacheTextureWidth, CacheTextureHeight));
    addTexture(texture, 0);
    // addTexture() has retained the texture, so dropping the creating reference leaves the map as
    // its owner.
    texture->release();

    // Added once only, or the line height would grow with every reset. An outline of 2 adds 4, for
    // the top and bottom sides.
    if (outlined && firstSetUp) _lineHeight += 2 * _fontFreeType->getOutlineSize();
}

void FontAtlas::purgeTexturesAtlas()
{
    if (!_fontFreeType) return;
    // Resetting comes before the events, so listeners already find an empty first page and no
    // letter definitions.
    reset();
    // A listener may give the atlas back; it stays alive until both events are out.
    retain();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    release();
}

void FontAtlas::addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition)
{
    _letterDefinitions[utf32Char] = letterDefinition;
}

// Returns false both for an unknown character and for a stored definition marked invalid; the
// output is overwritten only in the second case.
bool FontAtlas::getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition)
{
    auto it = _letterDefinitions.find(utf32Char);
    if (it == _letterDefinitions.end()) return false;
    letterDefinition = it->second;
    return letterDefinition.validDefinition;
}

void FontAtlas::scaleFontLetterDefinition(float scale)
{
    for (auto& entry : _letterDefinitions) {
        auto& d = entry.second;
        d.width *= scale;
        d.height *= scale;
        d.offsetX *= scale;
        d.offsetY *= scale;
        // The advance is a whole number, so scaling truncates: 7 at scale 0.5 becomes 3. Repeated
        // calls build on the already scaled values.
        d.xAdvance = static_cast<int>(static_cast<float>(d.xAdvance) * scale);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    // Retained before the old texture is released, so putting the same texture into its slot again
    // cannot free it.
    texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end()) it->second->release();
    _atlasTextures[slot] = texture;
}

// The returned pointer is not retained for the caller, and the atlas drops its own reference on
// reset.
Texture2D* FontAtlas::getTexture(int slot)
{
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

std::string FontAtlas::getFontName() const
{
    if (!_fontFreeType) return "";
    std::string name = _fontFreeType->getFontName();
    // Strips the directory: "fonts/Rizor.ttf" gives "Rizor.ttf". Backslashes are tried only when
    // there is no forward slash.
    size_t pos = name.rfind('/');
    if (pos != std::string::npos) return name.substr(pos + 1);
    pos = name.rfind('\\');
    if (pos != std::string::npos) return name.substr(pos + 1);
    return name;
}

// Every character gets an entry, with code 0 when it cannot be converted, so it still receives a
// letter definition and is not looked up again for later text.
void FontAtlas::conversionU32TOGB2312(const std::u32string& u32Text,
                                      std::unordered_map<unsigned int, unsigned int>& charCodeMap)
{
    // The converter is opened at the first need and kept until the destructor; a failure is
    // remembered so that it is not tried again.
    if (!_iconv && !_iconvFailed) {
        _iconv = iconv_open("GBK//TRANSLIT", "UTF-32LE");
        if (_iconv == kNoIconv) _iconvFailed = true;
    }
    for (char32_t c : u32Text) {
        if (c <= 255) {
            charCodeMap[c] = c;
            continue;
        }
        unsigned int code = 0;
        if (!_iconvFailed) {
            // One conversion per character, so a character that converts to
            // one byte or three cannot shift the codes of those after it.
            unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                   static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
            unsigned char out[8] = {};
            char* inPtr = reinterpret_cast<char*>(in);
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = sizeof(in), outLeft = sizeof(out);
            // A call with null buffers returns the converter to its initial state, so a failed
            // character leaves nothing behind for the next one.
            iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
            const size_t result = iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
            const size_t produced = sizeof(out) - outLeft;
            // The first byte becomes the high one: B0 A1 gives 0xB0A1.
            if (result != static_cast<size_t>(-1) && produced == 2)
                code = (out[0] << 8) | out[1];
            else if (result != static_cast<size_t>(-1) && produced == 1)
                code = out[0];
        }
        charCodeMap[c] = code;
    }
}

// Maps each character without a definition to the code its font's charmap expects. Duplicates in
// the text collapse in the map. An encoding with no case below leaves the map empty, and
// prepareLetterDefinitions() then returns false.
void FontAtlas::findNewCharacters(const std::u32string& u32Text,
                                  std::unordered_map<unsigned int, unsigned int>& charCodeMap)
{
    std::u32string newChars;
    if (_letterDefinitions.empty()) {
        newChars = u32Text;
    } else {
        for (char32_t c : u32Text) {
            if (_letterDefinitions.find(c) == _letterDefinitions.end()) newChars.push_back(c);
        }
    }
    if (newChars.empty()) return;

    switch (_fontFreeType->getEncoding()) {
    case FT_ENCODING_UNICODE:
        for (char32_t c : newChars)
            charCodeMap[c] = c;
        break;
    case FT_ENCODING_GB2312:
        conversionU32TOGB2312(newChars, charCodeMap);
        break;
    default:
        break;
    }
}

void FontAtlas::uploadRows(int startY, int height)
{
    // The last line of a page may reach past its bottom, so the row count is cut to what the page
    // has.
    height = std::min(height, CacheTextureHeight - startY);
    if (height <= 0) return;
    const int bytesPerPixel = _currentPageDataSize / (CacheTextureWidth * CacheTextureHeight);
    _atlasTextures[_currentPage]->updateWithData(_currentPageData + CacheTextureWidth * bytesPerPixel * startY, 0,
                                                 startY, CacheTextureWidth, height);
}

bool FontAtlas::openNextPage(int& startY)
{
    // Tested before anything changes, so a refusal leaves the current page and startY intact.
    if (_currentPage + 1 >= MaxPages) return false;
    // The rows drawn since the last upload exist only in memory; they must reach the old texture
    // before the buffer is cleared below.
    uploadRows(startY, CacheTextureHeight - startY);
    // The caller's startY restarts too, so that its final upload covers the new page from the top.
    startY = 0;
    _currentPageOrigY = 0;
    std::memset(_currentPageData, 0, static_cast<size_t>(_currentPageDataSize));
    ++_currentPage;
    auto* texture = new Texture2D();
    if (_antialiasEnabled)
        texture->setAntiAliasTexParameters();
    else
        texture->setAliasTexParameters();
    const bool outlined = _currentPageDataSize > CacheTextureWidth * CacheTextureHeight;
    texture->initWithData(_currentPageData, _currentPageDataSize,
                          outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8, CacheTextureWidth,
                          CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    addTexture(texture, _currentPage);
    texture->release();
    return true;
}

// Returns true when new characters were handled, even if some glyphs were skipped, and false when
// there was nothing to add. The map has no fixed order, so glyphs need not be placed in text
// order.
bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text)
{
    if (!_fontFreeType) return false;
    if (!_currentPageData) reinit();

    std::unordered_map<unsigned int, unsigned int> codeMap;
    findNewCharacters(utf32Text, codeMap);
    if (codeMap.empty()) return false;

    const int padding = _letterPadding;
    const int edge = _letterEdgeExtend;
    const int halfPadding = padding / 2;
    const int halfEdge = edge / 2;
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    // Uploading begins at the current line, not below it, because new glyphs may join that line.
    int startY = static_cast<int>(_currentPageOrigY);
    const bool ownsBitmaps = _fontFreeType->getOutlineSize() > 0;
    // The distance map adds its spread on every side of the glyph.
    const int imageGrowth = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;

    for (const auto& [charCode, glyphCode] : codeMap) {
        long bitmapWidth = 0, bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(glyphCode, bitmapWidth, bitmapHeight, rect, xAdvance);
        FontLetterDefinition def;

        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            // The cell is the area a letter's quad will show. Without a distance field the padding
            // is 0 and the edge 2, so a glyph 10 wide gets a cell of 12.
            const int cellW = static_cast<int>(rect.size.width) + padding + edge;
            const int cellH = static_cast<int>(rect.size.height) + padding + edge;
            const int imageW = static_cast<int>(bitmapWidth) + imageGrowth;
            const int imageH = static_cast<int>(bitmapHeight) + imageGrowth;
            // A cell or image that no page can hold is skipped.
            const int needW = std::max(cellW, imageW + halfEdge);
            // The bitmap is drawn halfEdge inside the cell and may be larger than the glyph's
            // rectangle, so the larger of both sizes must fit.
            const int needH = std::max(cellH, imageH + halfEdge);
            bool placed = needW <= CacheTextureWidth && needH <= CacheTextureHeight;
            if (placed) {
                // The quad starts at the cell's corner, so it is moved back by the margin to keep
                // the glyph itself in place; with an edge of 2 and no padding that is 1 pixel.
                def.offsetX = rect.origin.x - halfPadding - halfEdge;
                def.offsetY = _fontAscender + rect.origin.y - halfPadding - halfEdge;
                def.validDefinition = true;
                def.xAdvance = xAdvance;

                // Starts a new line below the tallest cell of the current one when this glyph
                // would cross the right border.
                if (_currentPageOrigX + cellW > CacheTextureWidth || _currentPageOrigX + needW > CacheTextureWidth) {
                    _currentPageOrigY += _currLineHeight;
                    _currLineHeight = 0;
                    _currentPageOrigX = 0;
                }
                // A new page is opened when a full text line no longer fits, even if this glyph
                // alone would, or when the glyph itself is too tall for the rest.
                if (_currentPageOrigY + _lineHeight + padding + edge >= CacheTextureHeight ||
                    _currentPageOrigY + needH > CacheTextureHeight) {
                    placed = openNextPage(startY);
                    if (placed) {
                        _currentPageOrigX = 0;
                        _currLineHeight = 0;
                    }
                }
            }
            if (!placed) {
                log("FontAtlas: the glyph of U+%04X does not fit a page and is skipped", charCode);
                if (ownsBitmaps) delete[] bitmap;
                // Clears the offsets set above. A skipped glyph keeps its advance, so the letters
                // after it are still spaced correctly.
                def = FontLetterDefinition();
                def.validDefinition = xAdvance != 0;
                def.xAdvance = xAdvance;
            } else {
                _currLineHeight = std::max(_currLineHeight, static_cast<int>(bitmapHeight) + padding + edge);
                _fontFreeType->renderCharAt(_currentPageData, static_cast<int>(_currentPageOrigX) + halfEdge,
                                            static_cast<int>(_currentPageOrigY) + halfEdge, bitmap, bitmapWidth,
                                            bitmapHeight);
                // Pixels become points here: a cell at x = 100 with scale factor 2 is stored as
                // 50.
                def.U = _currentPageOrigX / scaleFactor;
                def.V = _currentPageOrigY / scaleFactor;
                def.width = static_cast<float>(cellW) / scaleFactor;
                def.height = static_cast<float>(cellH) / scaleFactor;
                def.textureID = _currentPage;
                // One free pixel separates neighbouring cells: a cell 12 wide at 0 puts the next
                // one at 13.
                _currentPageOrigX += cellW + 1;
            }
        } else {
            // A character without a bitmap, such as a space, is still valid when it moves the pen.
            def.validDefinition = xAdvance != 0;
            def.xAdvance = xAdvance;
            _currentPageOrigX += 1;
        }
        // Stored even when invalid, so that findNewCharacters() does not pick the same character
        // up again.
        _letterDefinitions[charCode] = def;
    }

    // Covers every line touched on the current page: with startY 40, the last line at 100 and a
    // line height of 30, 90 rows are sent.
    uploadRows(startY, static_cast<int>(_currentPageOrigY) - startY + _currLineHeight);
    return true;
}

} // namespace tern
