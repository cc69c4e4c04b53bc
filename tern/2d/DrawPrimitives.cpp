/*
 * Holds a shared program pointer, a flag and a colour; free releases and nulls the program but
 * leaves the colour unchanged.
 */
#include "tern/2d/DrawPrimitives.h"

#include "tern/renderer/GLProgram.h"

namespace tern::DrawPrimitives {

namespace {
GLProgram* s_shader = nullptr;
bool s_initialized = false;
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

void free()
{
    safeReleaseNull(s_shader);
    s_initialized = false;
}

bool isInitialized() { return s_initialized; }

const Color4F& getColor() { return s_color; }

} // namespace tern::DrawPrimitives
