// The compact glyph module "ftf": TrueType faces whose head table has the
// glyph data format 0x4654 keep their outlines as glyph programs (tables
// FTFH and FTFG) instead of a glyf table. The module is registered into a
// FreeType library; the engine's font loader attaches each face to it and
// loads glyphs through it, so that such faces render, stroke and make
// distance fields like any other.
//
//     FT_Init_FreeType(&library);
//     tern::ftf::registerModule(library);
//     FT_New_Memory_Face(library, bytes, size, 0, &face);
//     tern::ftf::attachFace(face);                 // 0 for ordinary faces too
//     tern::ftf::loadChar(face, 'A', FT_LOAD_RENDER);
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tern::ftf {

// Adds the module to the library (once; a second call is harmless).
FT_Error registerModule(FT_Library library);
// Runs the module's face hook: nothing for ordinary faces, the module's state
// for compact ones. Returns the hook's error.
FT_Error attachFace(FT_Face face);
// Frees what attachFace kept for the face.
void forgetFace(FT_Face face);
// Whether attachFace made the face a compact one.
bool isCompactFace(FT_Face face);
// FT_Load_Char for a compact face: the glyph program is decoded into the
// slot's outline (rendered when flags ask for it).
FT_Error loadChar(FT_Face face, FT_ULong code, FT_Int32 flags);
FT_Error loadGlyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags);

} // namespace tern::ftf
