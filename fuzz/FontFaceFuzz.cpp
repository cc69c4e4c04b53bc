// libFuzzer target: the engine's font loader on arbitrary face bytes. The
// face is opened through FreeType with the compact glyph module registered
// and attached (as FontFreeType does), then every glyph of the first 128 is
// loaded and rendered at two sizes, and the first few are stroked. Seed it
// with compact faces (resources/fonts/Rizor.ttf, tests/data/text/ftf-fixture.ttf)
// to reach the glyph programs; -max_len must hold them.
//
//   cmake --build build/fuzz --target font_fuzz
//   mkdir -p /tmp/font-corpus && cp resources/fonts/Rizor.ttf tests/data/text/ftf-fixture.ttf /tmp/font-corpus
//   build/fuzz/fuzz/font_fuzz -max_total_time=300 -max_len=65536 /tmp/font-corpus
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cstdint>
#include <initializer_list>

#include "DrainAutoreleasePool.h"
#include "tern/text/FtfModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DrainAutoreleasePool drain;
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        FT_Init_FreeType(&lib);
        tern::ftf::registerModule(lib);
        return lib;
    }();
    static FT_Stroker stroker = [] {
        FT_Stroker s = nullptr;
        FT_Stroker_New(library, &s);
        FT_Stroker_Set(s, 2 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        return s;
    }();

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return 0;
    if (tern::ftf::attachFace(face) == 0) {
        const FT_UInt glyphs = face->num_glyphs < 128 ? static_cast<FT_UInt>(face->num_glyphs) : 128;
        for (FT_UInt ppem : {9u, 48u}) {
            if (FT_Set_Pixel_Sizes(face, 0, ppem) != 0) continue;
            for (FT_UInt g = 0; g < glyphs; ++g)
                tern::ftf::loadGlyph(face, g, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
        }
        for (FT_UInt g = 0; g < glyphs && g < 8; ++g) {
            if (tern::ftf::loadGlyph(face, g, FT_LOAD_NO_BITMAP) != 0) continue;
            FT_Glyph glyph = nullptr;
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Get_Glyph(face->glyph, &glyph) == 0) {
                FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
                FT_Done_Glyph(glyph);
            }
        }
    }
    FT_Done_Face(face);
    return 0;
}
