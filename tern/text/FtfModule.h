// The compact glyph module "ftf": TrueType faces whose head table has the
// glyph data format 0x4654 keep their outlines as glyph programs (tables
// FTFH and FTFG, found through the loca table) instead of a glyf table.
//
// The module is registered into a FreeType library with FT_Add_Module; its
// interface is two hooks, a face hook and a glyph-load hook. FreeType's own
// TrueType driver does not call them: the engine's font loader does, through
// attachFace (after FT_New_Memory_Face) and loadGlyph/loadChar (in place of
// FT_Load_Glyph/FT_Load_Char). A compact glyph is decoded into the slot's
// FT_Outline and rendered with FreeType's outline API, so stroking and
// distance fields work as on any face.
//
//     FT_Init_FreeType(&library);
//     tern::ftf::registerModule(library);
//     FT_New_Memory_Face(library, bytes, size, 0, &face);
//     if (tern::ftf::attachFace(face) == 0)               // 0 for ordinary faces too
//         tern::ftf::loadChar(face, 'A', FT_LOAD_RENDER);  // FT_Load_Char for ordinary faces
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tern::ftf {

// Error codes (FreeType's numbering).
constexpr FT_Error ErrInvalidVersion = 0x04;
constexpr FT_Error ErrInvalidGlyphIndex = 0x10;
constexpr FT_Error ErrInvalidGlyphFormat = 0x12;
constexpr FT_Error ErrInvalidComposite = 0x15;
constexpr FT_Error ErrTooManyExtensions = 0x31;
constexpr FT_Error ErrInvalidPPem = 0x97;

// References followed from one glyph before it counts as a loop.
constexpr int MaxReferenceDepth = 16;

// Adds the module to the library; a library that has it already keeps it.
FT_Error registerModule(FT_Library library);
// Runs the module's face hook on a face just opened: nothing for ordinary
// faces, the module's state (freed with the face) for compact ones.
FT_Error attachFace(FT_Face face);
// Whether attachFace made the face a compact one.
bool isCompactFace(FT_Face face);
// FT_Load_Glyph / FT_Load_Char that reach the glyph-load hook for compact
// faces (and are FreeType's own for the others).
FT_Error loadGlyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags);
FT_Error loadChar(FT_Face face, FT_ULong code, FT_Int32 flags);

} // namespace tern::ftf
