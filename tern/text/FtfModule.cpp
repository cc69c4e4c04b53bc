#include "tern/text/FtfModule.h"

namespace tern::ftf {

FT_Error registerModule(FT_Library) { return 0; }
FT_Error attachFace(FT_Face) { return 0; }
void forgetFace(FT_Face) {}
bool isCompactFace(FT_Face) { return false; }
FT_Error loadChar(FT_Face face, FT_ULong code, FT_Int32 flags) { return FT_Load_Char(face, code, flags); }
FT_Error loadGlyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags) { return FT_Load_Glyph(face, glyphIndex, flags); }

} // namespace tern::ftf
