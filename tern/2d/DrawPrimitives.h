// DrawPrimitives: what is left of the older immediate primitive drawing, a
// shared program reference and colour that the Director's reset clears.
//
//     DrawPrimitives::free();   // done by Director::reset
//
// Nothing in this engine sets the program, so free normally finds nothing.
#pragma once

#include "tern/base/Types.h"

namespace tern {

class GLProgram;

namespace DrawPrimitives {

// Releases the shared program when set and marks the helpers uninitialised.
void free();
// Whether the helpers are initialised (never, in this engine).
bool isInitialized();
// The drawing colour (white).
const Color4F& getColor();

} // namespace DrawPrimitives
} // namespace tern
