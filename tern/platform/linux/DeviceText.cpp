// Device, text half: system-font text through fontconfig and FreeType into
// premultiplied RGBA pixels.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/StringUtils.h"
#include "tern/platform/Device.h"
#include "tern/text/FontDefinition.h"
#include "tern/text/FontFreeType.h"
#include "tern/text/FtfModule.h"
#include "tern/text/GlyphCoverage.h"

namespace tern {

namespace {

// Stands in for "no limit" as a width or a height, yet it is still a number: a line without a
// width of its own breaks at 10000 pixels (640000 in the 26.6 units of layoutLines).
constexpr float kUnbounded = 10000.0f;
// The largest side of a text bitmap: what a texture can be made of at most.
// Larger requests would ask for gigabytes (200000 x 200000 is 160 GB).
constexpr int kMaxBitmapSide = 16384;

// The font file for a font name: a font file the program ships, else the
// system family fontconfig picks for it (one that covers the text).
std::string resolveFontFile(const std::string& fontName, const std::u32string& text)
{
    // Both kinds of slash end the directory part: "fonts/Title.ttf" gives the base "Title.ttf" and
    // the stem "Title". A name without a dot, such as "Sans", is not looked for as a file and goes
    // straight to fontconfig.
    const size_t slash = fontName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);

    if (dot != std::string::npos) {
        auto* files = FileUtils::getInstance();
        // The name as given wins over the same file name under fonts/.
        for (const std::string& candidate : {fontName, "fonts/" + base}) {
            if (files->isFileExist(candidate)) return files->fullPathForFilename(candidate);
        }
    }

    // Never finished with FcFini: other libraries of the process (the web
    // view's toolkit) may still hold fontconfig's caches at exit.
    static const bool fontconfigReady = FcInit();
    if (!fontconfigReady) return "";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(stem.c_str()));
    FcCharSet* charset = FcCharSetCreate();
    // Control characters and the space are left out, so a newline in the text does not count
    // against a font that lacks a glyph for it.
    for (char32_t c : text)
        if (c > 0x20) FcCharSetAddChar(charset, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // fontconfig wants both substitutions done before FcFontMatch: the configured rules and
    // aliases first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The file name belongs to the match pattern, so it is copied into path before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    return path;
}

// A range of indexes into the text rather than a copy, so it holds only with the string it was
// laid out from. The newline that ends a paragraph is in no line.
struct Line {
    size_t begin = 0; // characters [begin, end) of the text
    size_t end = 0;
    FT_Pos width = 0; // 26.6, trailing spaces excluded
};

// Borrows the face: renderText opens and frees it. All metrics follow the size last given to
// setSize, so measuring and drawing must happen at the same size.
class TextFace {
public:
    explicit TextFace(FT_Face face) : _face(face) {}

    bool setSize(int pixels) { return pixels > 0 && FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixels)) == 0; }
    FT_Face face() const { return _face; }
    int ascender() const { return static_cast<int>(_face->size->metrics.ascender >> 6); }
    // FreeType's descender is negative below the baseline, so subtracting it adds the depth: an
    // ascender of 928 and a descender of -224 give 1152, which is 18 pixels.
    int lineHeight() const
    {
        return static_cast<int>((_face->size->metrics.ascender - _face->size->metrics.descender) >> 6);
    }

    // Loads the glyph into the face's single slot, replacing what was there. A character that
    // fails to load takes no width. Layout and drawing both step by this value, so drawn lines
    // match their measured widths.
    FT_Pos advance(char32_t c)
    {
        if (ftf::loadChar(_face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP) != 0) return 0;
        return _face->glyph->advance.x;
    }

    // Adjustment between two neighbours in 26.6 units, usually negative; zero for a face without
    // kerning data that FreeType reads.
    FT_Pos kerning(char32_t left, char32_t right) const
    {
        if (!FT_HAS_KERNING(_face)) return 0;
        FT_Vector k{0, 0};
        FT_Get_Kerning(_face, FT_Get_Char_Index(_face, left), FT_Get_Char_Index(_face, right), FT_KERNING_DEFAULT, &k);
        return k.x;
    }

private:
    FT_Face _face;
};

bool isBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Greedy word wrapping; a word longer than the width is broken between characters.
std::vector<Line> layoutLines(TextFace& face, const std::u32string& text, float maxWidth)
{
    const FT_Pos limit = static_cast<FT_Pos>(maxWidth * 64);
    std::vector<Line> lines;
    size_t paragraphStart = 0;
    // The comparison includes the end of the text, so an empty text or one ending in a newline
    // still yields a last, empty line: "a\n" gives two lines. The result therefore holds at least
    // one line, which measure relies on.
    while (paragraphStart <= text.size()) {
        size_t paragraphEnd = text.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos) paragraphEnd = text.size();
        Line line{paragraphStart, paragraphStart, 0};
        FT_Pos pen = 0;
        size_t lastBreak = std::u32string::npos;
        for (size_t i = paragraphStart; i < paragraphEnd; ++i) {
            const char32_t c = text[i];
            FT_Pos step = face.advance(c);
            if (i > line.begin) step += face.kerning(text[i - 1], c);
            // Spaces may run past the limit, since they do not count in the width. Demanding that
            // the line already has a character puts at least one on each line, so a limit narrower
            // than a glyph cannot loop forever.
            if (!isBreakSpace(c) && pen + step > limit && i > line.begin) {
                // Goes back to the start of the word that did not fit. With advances of 10 pixels,
                // no kerning and a limit of 40, "ab cd" overflows at d; lastBreak is 3, so the
                // line becomes [0, 3) and c is laid out again on the next one.
                if (lastBreak != std::u32string::npos && lastBreak > line.begin) i = lastBreak;
                line.end = i;
                lines.push_back(line);
                // Spaces at the break are dropped.
                while (i < paragraphEnd && isBreakSpace(text[i]))
                    ++i;
                line = Line{i, i, 0};
                pen = 0;
                lastBreak = std::u32string::npos;
                // Cancels the loop's own increment, so the new line starts with the character at
                // line.begin. The index is at least 1 here, because a break lies after the
                // beginning of its line.
                --i;
                continue;
            }
            pen += step;
            if (isBreakSpace(c))
                lastBreak = i + 1;
            else
                line.width = pen;
            line.end = i + 1;
        }
        // Also closes an empty paragraph, for which the loop above never ran.
        line.end = paragraphEnd;
        lines.push_back(line);
        paragraphStart = paragraphEnd + 1;
    }
    // Line widths without trailing spaces.
    for (auto& line : lines) {
        // Measured anew because a line broken at a space still carries the width of the word part
        // that moved on: in "ab cd" above, 40 pixels were noted after c, while "ab" takes 20.
        FT_Pos pen = 0, width = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            pen += face.advance(text[i]) + (i > line.begin ? face.kerning(text[i - 1], text[i]) : 0);
            if (!isBreakSpace(text[i])) width = pen;
        }
        line.width = width;
    }
    return lines;
}

// The lines that are kept and the box around them in whole pixels, without any stroke.
struct Measured {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
};

// Lays the text out within maxWidth x maxHeight (lines that do not fit
// below are dropped, keeping at least one).
Measured measure(TextFace& face, const std::u32string& text, float maxWidth, float maxHeight, float lineSpacing)
{
    Measured m;
    m.lines = layoutLines(face, text, maxWidth);
    const float step = static_cast<float>(face.lineHeight()) + lineSpacing;
    size_t visible = m.lines.size();
    // The last line needs no spacing below it. With a line height of 20, a spacing of 4 and a
    // limit of 60, three lines need 2 x 24 + 20 = 68 and are cut to two, which need 44.
    while (visible > 1 && (visible - 1) * step + face.lineHeight() > maxHeight)
        --visible;
    m.lines.resize(visible);
    FT_Pos widest = 0;
    for (const auto& line : m.lines)
        widest = std::max(widest, line.width);
    // Rounds up to whole pixels, so the last partial pixel keeps its column: 1281 units give 21
    // pixels, 1280 give 20.
    m.width = static_cast<int>((widest + 63) >> 6);
    m.height = static_cast<int>(std::ceil((visible - 1) * step + face.lineHeight()));
    return m;
}

// A view over pixels owned elsewhere: four bytes each in RGBA order, top row first, no padding
// between rows. coverageRows is scratch memory kept from glyph to glyph.
struct Canvas {
    int width;
    int height;
    unsigned char* pixels;
    std::vector<unsigned char> coverageRows;

    // Source-over of a glyph bitmap (any FreeType pixel mode) in a premultiplied colour.
    void blend(const FT_Bitmap& bitmap, int left, int top, const Color3B& color, uint8_t alpha)
    {
        if (!glyphCoverage(bitmap, coverageRows)) return;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        const unsigned char* coverage = coverageRows.data();
        const int pitch = w;
        for (int y = 0; y < h; ++y) {
            const int py = top + y;
            // Clipping is done here, pixel by pixel, and callers count on it: glyphs may overhang
            // their line, and text larger than the bitmap gets negative origins.
            if (py < 0 || py >= height) continue;
            for (int x = 0; x < w; ++x) {
                const int px = left + x;
                if (px < 0 || px >= width) continue;
                const int k = coverage[y * pitch + x];
                if (!k) continue;
                // Combines the colour's opacity with the glyph's coverage into 0..1: alpha 128 at
                // full coverage 255 gives about 0.502. On a clear pixel a red of 200 is then
                // stored as 100 with alpha 128.
                const float a = alpha * k / (255.0f * 255.0f);
                unsigned char* d = &pixels[(static_cast<size_t>(py) * width + px) * 4];
                const float keep = 1.0f - a;
                // The stored colour is already multiplied by its alpha, so it is only scaled by
                // what the new layer lets through.
                d[0] = static_cast<unsigned char>(std::lround(color.r * a + d[0] * keep));
                d[1] = static_cast<unsigned char>(std::lround(color.g * a + d[1] * keep));
                d[2] = static_cast<unsigned char>(std::lround(color.b * a + d[2] * keep));
                d[3] = static_cast<unsigned char>(std::lround(255.0f * a + d[3] * keep));
            }
        }
    }
};

// Draws the lines, each aligned inside the text rectangle; with a stroker
// the glyphs' stroked borders are drawn instead of the glyphs.
void drawText(TextFace& face, const std::u32string& text, const Measured& m, int lowNibble, int originX, int originY,
              float lineSpacing, Canvas& canvas, const Color3B& color, uint8_t alpha, FT_Stroker stroker)
{
    // Must be the same step as in measure, or the lines would not fill the height computed there.
    const float step = static_cast<float>(face.lineHeight()) + lineSpacing;
    for (size_t n = 0; n < m.lines.size(); ++n) {
        const Line& line = m.lines[n];
        const int lineWidth = static_cast<int>((line.width + 63) >> 6);
        int x = originX;
        // Aligns the line within the widest line; renderText has already placed that block in the
        // bitmap by the same nibble. For a block of 100 and a line of 40, 2 (right) adds 60, 3
        // (centre) adds 30, and other values stay left.
        if (lowNibble == 2)
            x += m.width - lineWidth;
        else if (lowNibble == 3)
            x += (m.width - lineWidth) / 2;
        // Rounded from the first line each time, so fractions do not pile up: a step of 20.5 puts
        // the lines at 0, 21 and 41.
        const int baseline = originY + static_cast<int>(std::lround(n * step)) + face.ascender();
        // The pen keeps 26.6 fractions along the line; only its whole pixels place a glyph.
        FT_Pos pen = static_cast<FT_Pos>(x) * 64;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += face.kerning(text[i - 1], text[i]);
            FT_Face f = face.face();
            if (!stroker) {
                if (ftf::loadChar(f, text[i], FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) == 0) {
                    // bitmap_top counts upward from the baseline while rows count downward, hence
                    // the subtraction.
                    canvas.blend(f->glyph->bitmap, static_cast<int>(pen >> 6) + f->glyph->bitmap_left,
                                 baseline - f->glyph->bitmap_top, color, alpha);
                }
            } else if (ftf::loadChar(f, text[i], FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT) == 0 &&
                       f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                // A copy of the slot's glyph, owned here. The stroke and bitmap calls replace it
                // only when they succeed and otherwise leave it as it was, so the one
                // FT_Done_Glyph below fits every outcome.
                FT_Glyph glyph = nullptr;
                if (FT_Get_Glyph(f->glyph, &glyph) == 0) {
                    if (FT_Glyph_Stroke(&glyph, stroker, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
                        canvas.blend(bg->bitmap, static_cast<int>(pen >> 6) + bg->left, baseline - bg->top, color,
                                     alpha);
                    }
                    FT_Done_Glyph(glyph);
                }
            }
            // Comes after the drawing because advance reloads the slot that held the glyph's
            // picture.
            pen += face.advance(text[i]);
        }
    }
}

} // namespace

namespace {

// Finds the font, lays the text out, fixes the bitmap's size, then draws stroke and fill. When
// nothing can be drawn it returns empty Data and leaves width, height and hasPremultipliedAlpha as
// they were; they are set only at the end.
Data renderText(const char* text, const FontDefinition& textDefinition, Device::TextAlign align, int& width,
                int& height, bool& hasPremultipliedAlpha)
{
    Data result;
    if (!text || !*text) return result;
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(text, utf32)) return result;

    const std::string fontFile = resolveFontFile(textDefinition._fontName, utf32);
    FT_Library library = FontFreeType::getFTLibrary();
    if (fontFile.empty() || !library) return result;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &ftFace) != 0) return result;
    // The Unicode charmap is required, since glyphs are looked up by the code points of the
    // decoded text.
    if (ftf::attachFace(ftFace) != 0 || FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(ftFace);
        return result;
    }
    TextFace face(ftFace);

    const int alignValue = static_cast<int>(align);
    // The low four bits align across, the high four down: 0x32 means right (2) and vertically
    // centred (3).
    const int lowNibble = alignValue & 0x0F;
    const int highNibble = (alignValue >> 4) & 0x0F;
    const Size& dims = textDefinition._dimensions;
    const float lineSpacing = textDefinition._lineSpacing;
    int fontSize = textDefinition._fontSize;
    Measured m;
    bool measured = false;

    if (textDefinition._overflow == 2) {
        // Shrink: the largest size at which the text fits the dimensions.
        float boxWidth = dims.width, boxHeight = dims.height;
        for (; fontSize > 0; --fontSize) {
            if (!face.setSize(fontSize)) break;
            m = measure(face, utf32, textDefinition._enableWrap && boxWidth > 0 ? boxWidth : kUnbounded, kUnbounded,
                        lineSpacing);
            // A dimension that is not given takes the text's size at the full font size, so it
            // does not force shrinking by itself. With neither given, the first size fits at once.
            if (boxWidth <= 0) boxWidth = static_cast<float>(m.width);
            if (boxHeight <= 0) boxHeight = static_cast<float>(m.height);
            measured = true;
            if (m.width <= boxWidth && m.height <= boxHeight) break;
        }
        // Not even size 1 fitted, so the last measurement must not be used.
        if (fontSize <= 0) measured = false;
    } else if (face.setSize(fontSize)) {
        float maxWidth = dims.width > 0 ? dims.width : kUnbounded;
        float maxHeight = dims.height > 0 ? dims.height : kUnbounded;
        // Here the height drops no lines and the width wraps only when wrapping is on; what
        // exceeds the bitmap is cut off while blending. Other values wrap at any given width and
        // drop the lines that do not fit.
        if (textDefinition._overflow == 1) {
            maxWidth = textDefinition._enableWrap && dims.width > 0 ? dims.width : kUnbounded;
            maxHeight = kUnbounded;
        }
        m = measure(face, utf32, maxWidth, maxHeight, lineSpacing);
        measured = true;
    }
    // Text made only of spaces, tabs or newlines has no width and ends here.
    if (!measured || m.width <= 0 || m.height <= 0) {
        FT_Done_Face(ftFace);
        return result;
    }

    // Sides are checked before any conversion: a huge or infinite float does not fit an int.
    auto side = [](float dimension, int measuredSide) {
        // Written as a negation so that NaN also falls back to the measured side. Fractions are
        // cut: 100.9 gives 100, and 0.5 gives 0, which the check below refuses.
        if (!(dimension > 0)) return measuredSide;
        return dimension <= static_cast<float>(kMaxBitmapSide) ? static_cast<int>(dimension) : kMaxBitmapSide + 1;
    };
    const int bitmapWidth = side(dims.width, m.width);
    const int bitmapHeight = side(dims.height, m.height);
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapWidth > kMaxBitmapSide || bitmapHeight > kMaxBitmapSide) {
        // Printed as floats because a refused dimension may be too large for an int.
        log("Device::getTextureDataForText: a %s x %s bitmap is beyond %d pixels a side, no text drawn",
            std::to_string(dims.width > 0 ? dims.width : static_cast<float>(m.width)).c_str(),
            std::to_string(dims.height > 0 ? dims.height : static_cast<float>(m.height)).c_str(), kMaxBitmapSide);
        FT_Done_Face(ftFace);
        return result;
    }
    int offsetY = 0, offsetX = 0;
    // An offset is negative when the text is larger than the bitmap: 80 rows of text in 50 give
    // -15 centred, cutting both ends, or -30 at the bottom, cutting the top.
    if (highNibble == 3)
        offsetY = (bitmapHeight - m.height) / 2;
    else if (highNibble == 2)
        offsetY = bitmapHeight - m.height;
    if (lowNibble == 2)
        offsetX = bitmapWidth - m.width;
    else if (lowNibble == 3)
        offsetX = (bitmapWidth - m.width) / 2;

    // Widened before multiplying; at the largest sides this is 16384 x 16384 x 4, or 1 GB. calloc
    // matters as well: blend mixes with what is there, so the pixels must start out transparent.
    const size_t byteCount = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight) * 4;
    auto* bytes = static_cast<unsigned char*>(std::calloc(byteCount, 1));
    if (!bytes) {
        FT_Done_Face(ftFace);
        return result;
    }
    // The Data takes the pixels now, so every later exit frees them.
    result.fastSet(bytes, static_cast<ssize_t>(byteCount));
    Canvas canvas{bitmapWidth, bitmapHeight, bytes, {}};
    // The stroke goes first, so that the fill covers the half of the border lying inside the
    // glyphs. If no stroker can be made, the text is drawn without a border.
    if (textDefinition._stroke._strokeEnabled && textDefinition._stroke._strokeSize > 0) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library, &stroker) == 0) {
            // FreeType takes a radius in 26.6 units, half the line's thickness: a stroke size of 2
            // gives 64, one pixel to each side of the outline.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(textDefinition._stroke._strokeSize * 32),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            drawText(face, utf32, m, lowNibble, offsetX, offsetY, lineSpacing, canvas,
                     textDefinition._stroke._strokeColor, textDefinition._stroke._strokeAlpha, stroker);
            FT_Stroker_Done(stroker);
        }
    }
    drawText(face, utf32, m, lowNibble, offsetX, offsetY, lineSpacing, canvas, textDefinition._fontFillColor,
             textDefinition._fontAlpha, nullptr);
    FT_Done_Face(ftFace);

    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    return result;
}

} // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    // Never raises: anything thrown on the way (memory for the layout) is an empty result.
    try {
        return renderText(text, textDefinition, align, width, height, hasPremultipliedAlpha);
    } catch (const std::exception& e) {
        log("Device::getTextureDataForText: %s, no text drawn", e.what());
        return Data();
    }
}

} // namespace tern
