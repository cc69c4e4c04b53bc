/*
 * Reads a bitmap-font description, as text or binary, into a BMFontConfiguration and builds a
 * FontAtlas from it. FontFNT::create gets the configuration through FNTConfigLoadFile, which keeps
 * parsed files in a map, and checks that the page images load; createFontAtlas later turns the
 * parsed glyphs into letter definitions and attaches the pages. Both parsers fill the same
 * dictionaries, so the code after them does not depend on the format. Configurations are reference
 * counted: the map and each font hold their own reference.
 */
#include "tern/text/FontFNT.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/renderer/Texture2D.h"
#include "tern/renderer/TextureCache.h"
#include "tern/text/FontAtlas.h"

namespace tern {

namespace {

using ConfigMap = std::unordered_map<std::string, BMFontConfiguration*>;
// Returns a reference to the pointer itself, so that purgeCachedData can set it back to null and
// FNTConfigLoadFile can make a new map afterwards.
ConfigMap*& configurations()
{
    static ConfigMap* map = nullptr;
    return map;
}

// The text after key in line, searched from *cursor on; the cursor moves past
// the key. Null when the key is missing.
const char* valueAfter(const char* line, const char*& cursor, const char* key)
{
    const char* found = std::strstr(cursor, key);
    if (!found) return nullptr;
    // Moving past the key means callers must ask for keys in the order they stand on the line; one
    // behind the cursor is not found. A missing key leaves the cursor alone, so later keys can
    // still match.
    cursor = found + std::strlen(key);
    return cursor;
}

// These readers assemble little-endian values byte by byte, so neither alignment nor the host's
// byte order matters. Bytes 34 12 (hex) give 0x1234, and FE FF read as signed gives -2.
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t readS16(const unsigned char* p) { return static_cast<int16_t>(readU16(p)); }
uint32_t readU32(const unsigned char* p)
{
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would not fit
    // after moving up 24 bits.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& file)
{
    auto*& map = configurations();
    if (!map) map = new ConfigMap();
    auto it = map->find(file);
    if (it != map->end()) return it->second;
    BMFontConfiguration* config = BMFontConfiguration::create(file);
    if (config) {
        // create returns an autoreleased object, so the map needs its own reference to keep it.
        config->retain();
        (*map)[file] = config;
    }
    return config;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    const std::string contents = FileUtils::getInstance()->getStringFromFile(fntFile);
    return createWithContents(contents, fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithContents(const std::string& contents, const std::string& path)
{
    auto* config = new BMFontConfiguration();
    config->_characterSet = config->parseConfigFile(contents, path);
    // Null means the contents were empty or began with a zero byte. Text without a single known
    // line still gives a configuration with an empty set, and createFontAtlas then returns null.
    if (!config->_characterSet) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

BMFontConfiguration::~BMFontConfiguration() { delete _characterSet; }

// Chooses the binary parser when the contents start with "BMF"; otherwise handles one line at a
// time by its opening words and ignores lines it does not know. The returned set is new and
// belongs to the caller, here the configuration, which deletes it in its destructor.
std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& contents, const std::string& path)
{
    if (contents.empty()) return nullptr;
    if (contents.size() >= 3 && contents.compare(0, 3, "BMF") == 0)
        return parseBinaryConfigFile(reinterpret_cast<const unsigned char*>(contents.data()), contents.size(), path);
    if (contents[0] == '\0') return nullptr;

    auto* validCharsString = new std::set<unsigned int>();
    char line[512];
    size_t start = 0;
    while (true) {
        const size_t end = contents.find('\n', start);
        if (end == std::string::npos) break; // text after the last line feed is not parsed
        // Long lines are cut to what the buffer holds.
        const size_t length = std::min(end - start, sizeof(line) - 1);
        std::memcpy(line, contents.data() + start, length);
        line[length] = '\0';
        start = end + 1;

        if (std::strncmp(line, "info face", 9) == 0) {
            parseInfoArguments(line);
        } else if (std::strncmp(line, "common lineHeight", 17) == 0) {
            parseCommonArguments(line);
        } else if (std::strncmp(line, "page id", 7) == 0) {
            parseImageFileName(line, path);
        } else if (std::strncmp(line, "chars c", 7) == 0) {
            // the count line carries nothing we need
        } else if (std::strncmp(line, "char", 4) == 0) {
            unsigned int id = 0;
            const char* cursor = line;
            const char* value = valueAfter(line, cursor, "id=");
            // A line without a readable id is dropped here, before it can reach either the glyph
            // dictionary or the set.
            if (!value || std::sscanf(value, "%u", &id) != 1) continue;
            parseCharacterDefinition(line);
            validCharsString->insert(id);
        } else if (std::strncmp(line, "kerning first", 13) == 0) {
            parseKerningEntry(line);
        }
    }
    return validCharsString;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& path)
{
    auto* validCharsString = new std::set<unsigned int>();
    // Skips the "BMF" mark and the byte after it. From there each block is one id byte, a
    // four-byte size and that many bytes of data.
    size_t remains = size > 4 ? size - 4 : 0;
    const unsigned char* p = data + 4;
    while (remains >= 5) {
        const unsigned char blockId = p[0];
        const uint32_t blockSize = readU32(p + 1);
        p += 5;
        remains -= 5;
        // A block that runs past the data is cut at its end.
        const size_t available = std::min<size_t>(blockSize, remains);
        // The left padding is the byte at index 10, hence at least 11 bytes.
        if (blockId == 1 && available >= 11) {
            _fontSize = readS16(p);
            _padding.top = p[7];
            _padding.right = p[8];
            _padding.bottom = p[9];
            _padding.left = p[10];
        } else if (blockId == 2 && available >= 2) {
            _commonHeight = readU16(p);
        } else if (blockId == 3 && available > 0) {
            // One zero-terminated name per page, in page order.
            size_t offset = 0;
            for (int page = 0; offset < available; ++page) {
                const char* name = reinterpret_cast<const char*>(p) + offset;
                // The search stops at the block's end, so a last name without its zero stays
                // inside the data. Two 7-letter names start at offsets 0 and 8.
                const size_t nameLength = strnlen(name, available - offset);
                addPage(page, std::string(name, nameLength), path);
                offset += nameLength + 1;
            }
        } else if (blockId == 4) {
            // Glyph records are 20 bytes long and an incomplete one at the end is skipped: 50
            // bytes give 2 glyphs. A repeated character code replaces the earlier glyph.
            for (size_t i = 0; i + 20 <= available; i += 20) {
                const unsigned char* c = p + i;
                BMFontDef def;
                def.charID = readU32(c);
                def.rect = Rect(readU16(c + 4), readU16(c + 6), readU16(c + 8), readU16(c + 10));
                def.xOffset = readS16(c + 12);
                def.yOffset = readS16(c + 14);
                def.xAdvance = readS16(c + 16);
                def.page = c[18];
                _fontDefDictionary[def.charID] = def;
                validCharsString->insert(def.charID);
            }
        } else if (blockId == 5) {
            for (size_t i = 0; i + 10 <= available; i += 10) {
                const unsigned char* k = p + i;
                // The first character fills the upper 32 bits and the second the lower, so 'A'
                // (0x41) before 'V' (0x56) is 0x4100000056. The text parser and both kerning
                // lookups must build the key in the same way.
                const uint64_t key = (static_cast<uint64_t>(readU32(k)) << 32) | readU32(k + 4);
                _kerningDictionary[key] = readS16(k + 8);
            }
        }
        // Unknown or too short blocks are stepped over here as well, which keeps p at the start of
        // the next block.
        p += available;
        remains -= available;
    }
    return validCharsString;
}

void BMFontConfiguration::parseImageFileName(const char* line, const std::string& fntFile)
{
    int pageId = 0;
    if (std::sscanf(line, "page id=%d", &pageId) != 1) return;
    const char* open = std::strchr(line, '"');
    if (!open) return;
    const char* close = std::strchr(open + 1, '"');
    // Without a closing quote the name runs to the end of the line.
    size_t length = close ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
    if (length > 254) length = 254;
    addPage(pageId, std::string(open + 1, length), fntFile);
}

void BMFontConfiguration::addPage(int pageId, const std::string& fileName, const std::string& fntFile)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathFromRelativeFile(fileName, fntFile);
    // Keeps the atlas name on the lowest page number, whatever the order of the pages: for 1, 0, 2
    // it is set at 1, replaced at 0 and kept at 2. The test has to come before the insertion,
    // which would change the lowest number.
    if (_pageFiles.empty() || pageId < _pageFiles.begin()->first) _atlasName = fullPath;
    _pageFiles[pageId] = fullPath;
}

void BMFontConfiguration::parseInfoArguments(const char* line)
{
    const char* cursor = line;
    if (const char* v = valueAfter(line, cursor, "size=")) std::sscanf(v, "%d", &_fontSize);
    // Fills the sides from the left as far as numbers are found: "padding=1,2" sets top and right
    // and leaves the others as they were.
    if (const char* v = valueAfter(line, cursor, "padding="))
        std::sscanf(v, "%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom, &_padding.left);
}

void BMFontConfiguration::parseCommonArguments(const char* line)
{
    const char* cursor = line;
    if (const char* v = valueAfter(line, cursor, "lineHeight=")) std::sscanf(v, "%d", &_commonHeight);
}

void BMFontConfiguration::parseCharacterDefinition(const char* line)
{
    BMFontDef def;
    const char* cursor = line;
    const char* v = valueAfter(line, cursor, "id=");
    if (!v || std::sscanf(v, "%u", &def.charID) != 1) return;
    // Rectangle values that are missing stay 0. The keys are listed in line order because the
    // cursor only moves forward.
    float values[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x=", "y=", "width=", "height="};
    for (int i = 0; i < 4; ++i) {
        if (const char* value = valueAfter(line, cursor, keys[i])) std::sscanf(value, "%f", &values[i]);
    }
    def.rect = Rect(values[0], values[1], values[2], values[3]);
    short* shorts[3] = {&def.xOffset, &def.yOffset, &def.xAdvance};
    const char* shortKeys[3] = {"xoffset=", "yoffset=", "xadvance="};
    for (int i = 0; i < 3; ++i) {
        if (const char* value = valueAfter(line, cursor, shortKeys[i])) std::sscanf(value, "%hd", shorts[i]);
    }
    // Without a page the glyph is on the first one.
    if (const char* value = valueAfter(line, cursor, "page=")) std::sscanf(value, "%d", &def.page);
    _fontDefDictionary[def.charID] = def;
}

void BMFontConfiguration::parseKerningEntry(const char* line)
{
    int first = 0, second = 0, amount = 0;
    const char* cursor = line;
    const char* v = valueAfter(line, cursor, "first=");
    if (!v || std::sscanf(v, "%d", &first) != 1) return;
    v = valueAfter(line, cursor, "second=");
    if (!v || std::sscanf(v, "%d", &second) != 1) return;
    v = valueAfter(line, cursor, "amount=");
    if (!v || std::sscanf(v, "%d", &amount) != 1) return;
    // Both codes pass through uint32_t first. Widened directly, a negative second code would set
    // the upper 32 bits too and wipe out the first.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
    _kerningDictionary[key] = amount;
}

// --- FontFNT ---

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* config = FNTConfigLoadFile(fntFilePath);
    if (!config) return nullptr;
    auto* cache = Director::getInstance()->getTextureCache();
    // Loading the images now lets a missing one fail before a font exists. The atlas name is tried
    // on its own because the page list may be empty, in which case createFontAtlas uses it as page
    // 0.
    if (!cache || !cache->addImage(config->getAtlasName())) return nullptr;
    for (const auto& page : config->_pageFiles)
        if (!cache->addImage(page.second)) return nullptr;
    auto* font = new FontFNT(config, imageOffset);
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* config, const Vec2& imageOffset)
    : _configuration(config),
      _imageOffset(imageOffset / Director::getInstance()->getContentScaleFactor()),
      _fontSize(static_cast<float>(config->_fontSize))
{
    _configuration->retain();
}

FontFNT::~FontFNT() { _configuration->release(); }

// Drops the map's references only. A living font keeps its configuration through its own, while
// the next load of the same file parses it again.
void FontFNT::purgeCachedData()
{
    auto*& map = configurations();
    if (!map) return;
    for (auto& entry : *map)
        entry.second->release();
    delete map;
    map = nullptr;
}

int FontFNT::getOriginalFontSize() const { return _configuration->_fontSize; }

int* FontFNT::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) return nullptr;
    // Starts as all zeros, and the caller must free it with delete[]. Entry i is the adjustment
    // between letters i - 1 and i, so the first stays 0: "AV" with a pair amount of -2 gives 0,
    // -2.
    auto* sizes = new int[outNumLetters]();
    const auto& kerning = _configuration->_kerningDictionary;
    if (kerning.empty()) return sizes;
    for (int i = 1; i < outNumLetters; ++i) {
        const uint64_t key = (static_cast<uint64_t>(text[i - 1]) << 32) | text[i];
        auto it = kerning.find(key);
        if (it != kerning.end()) sizes[i] = it->second;
    }
    return sizes;
}

// Same result as getHorizontalKerningForTextUTF32, but in the caller's vector, so there is nothing
// to free. Empty text clears the vector and returns false.
bool FontFNT::fillHorizontalKerning(const std::u32string& text, std::vector<int>& out) const
{
    out.clear();
    if (text.empty()) return false;
    out.resize(text.size(), 0);
    const auto& kerning = _configuration->_kerningDictionary;
    if (kerning.empty()) return true;
    for (size_t i = 1; i < text.size(); ++i) {
        auto it = kerning.find((static_cast<uint64_t>(text[i - 1]) << 32) | text[i]);
        if (it != kerning.end()) out[i] = it->second;
    }
    return true;
}

FontAtlas* FontFNT::createFontAtlas()
{
    if (_configuration->_fontDefDictionary.empty() || !_configuration->_characterSet ||
        _configuration->_characterSet->empty() || _configuration->_commonHeight == 0)
        return nullptr;

    auto* atlas = new FontAtlas(*this);
    const float configSize = static_cast<float>(_configuration->_fontSize);
    // Equal sizes give exactly 1, which also avoids dividing 0 by 0 when both are zero. A font at
    // 48 from a file made at 32 gives 1.5, turning a line height of 40 into 60.
    const float factor = std::fabs(_fontSize - configSize) < FLT_EPSILON ? 1.0f : _fontSize / configSize;
    atlas->setLineHeight(static_cast<float>(_configuration->_commonHeight) * factor);

    // Every page image must load; a file without page lines uses the atlas name as page 0.
    auto* cache = Director::getInstance()->getTextureCache();
    std::map<int, std::string> pages = _configuration->_pageFiles;
    if (pages.empty()) pages[0] = _configuration->getAtlasName();
    std::map<int, Texture2D*> textures;
    for (const auto& [pageId, file] : pages) {
        Texture2D* texture = cache ? cache->addImage(file) : nullptr;
        if (!texture) {
            // Drops the only reference, which destroys the half-built atlas.
            atlas->release();
            return nullptr;
        }
        textures[pageId] = texture;
    }

    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const auto& [code, fontDef] : _configuration->_fontDefDictionary) {
        // Higher codes get no definition in the atlas, although they remain in the configuration.
        if (code > 65535) continue;
        // A glyph on a page the file does not name cannot be drawn.
        if (!textures.count(fontDef.page)) continue;
        const Rect rect(fontDef.rect.origin.x / scale, fontDef.rect.origin.y / scale, fontDef.rect.size.width / scale,
                        fontDef.rect.size.height / scale);
        FontLetterDefinition def;
        // The rectangle is already in points here, as is the offset. At content scale 2, x = 64
        // and an offset of 8 pixels give U = 32 + 4 = 36.
        def.U = rect.origin.x + _imageOffset.x;
        def.V = rect.origin.y + _imageOffset.y;
        def.width = rect.size.width;
        def.height = rect.size.height;
        // Offsets and advance are passed on as the file gives them, not divided by the content
        // scale.
        def.offsetX = fontDef.xOffset;
        def.offsetY = fontDef.yOffset;
        def.textureID = fontDef.page;
        def.validDefinition = true;
        def.xAdvance = fontDef.xAdvance;
        atlas->addLetterDefinition(code, def);
    }
    // The slot is the file's page number, the same value stored as textureID above, so gaps in the
    // numbering do no harm.
    for (const auto& [pageId, texture] : textures)
        atlas->addTexture(texture, pageId);
    return atlas;
}

} // namespace tern
