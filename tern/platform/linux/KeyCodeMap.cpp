/*
 * Translates SDL key codes into the engine's own. Letters, digits and F1 to F12 are handled by
 * offset from the first key of their run; the other keys go through a table that is built once and
 * then only read. A key in neither comes back as KEY_NONE, so a caller has to expect that value.
 */
#include "tern/platform/linux/KeyCodeMap.h"

#include <unordered_map>

namespace tern {

using KeyCode = EventKeyboard::KeyCode;

EventKeyboard::KeyCode keyCodeFromSDL(SDL_Keycode key)
{
    // Relies on both sets of codes running without a gap: SDLK_c is 2 past SDLK_a, so it becomes
    // KEY_A + 2. Putting another value between KEY_A and KEY_Z would shift the letters after it.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (key - SDLK_0));
    }
    // F13 and up are outside this range and not in the table, so they give KEY_NONE.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    }
    // Built on the first call that gets past the ranges, and kept after that. Keypad digits have
    // SDL codes of their own and no entry here, so they give KEY_NONE rather than KEY_0 to KEY_9.
    static const std::unordered_map<SDL_Keycode, KeyCode> table = {
        {SDLK_ESCAPE, KeyCode::KEY_ESCAPE},
        {SDLK_AC_BACK, KeyCode::KEY_BACK},
        {SDLK_BACKSPACE, KeyCode::KEY_BACKSPACE},
        {SDLK_TAB, KeyCode::KEY_TAB},
        {SDLK_RETURN, KeyCode::KEY_ENTER},
        {SDLK_KP_ENTER, KeyCode::KEY_KP_ENTER},
        {SDLK_SPACE, KeyCode::KEY_SPACE},
        {SDLK_CAPSLOCK, KeyCode::KEY_CAPS_LOCK},
        {SDLK_LSHIFT, KeyCode::KEY_LEFT_SHIFT},
        {SDLK_RSHIFT, KeyCode::KEY_RIGHT_SHIFT},
        {SDLK_LCTRL, KeyCode::KEY_LEFT_CTRL},
        {SDLK_RCTRL, KeyCode::KEY_RIGHT_CTRL},
        {SDLK_LALT, KeyCode::KEY_LEFT_ALT},
        {SDLK_RALT, KeyCode::KEY_RIGHT_ALT},
        {SDLK_MENU, KeyCode::KEY_MENU},
        {SDLK_PAUSE, KeyCode::KEY_PAUSE},
        {SDLK_SCROLLLOCK, KeyCode::KEY_SCROLL_LOCK},
        {SDLK_PRINTSCREEN, KeyCode::KEY_PRINT},
        {SDLK_INSERT, KeyCode::KEY_INSERT},
        {SDLK_HOME, KeyCode::KEY_HOME},
        {SDLK_PAGEUP, KeyCode::KEY_PG_UP},
        {SDLK_DELETE, KeyCode::KEY_DELETE},
        {SDLK_END, KeyCode::KEY_END},
        {SDLK_PAGEDOWN, KeyCode::KEY_PG_DOWN},
        {SDLK_LEFT, KeyCode::KEY_LEFT_ARROW},
        {SDLK_RIGHT, KeyCode::KEY_RIGHT_ARROW},
        {SDLK_UP, KeyCode::KEY_UP_ARROW},
        {SDLK_DOWN, KeyCode::KEY_DOWN_ARROW},
        {SDLK_NUMLOCKCLEAR, KeyCode::KEY_NUM_LOCK},
        {SDLK_KP_PLUS, KeyCode::KEY_KP_PLUS},
        {SDLK_KP_MINUS, KeyCode::KEY_KP_MINUS},
        {SDLK_KP_MULTIPLY, KeyCode::KEY_KP_MULTIPLY},
        {SDLK_KP_DIVIDE, KeyCode::KEY_KP_DIVIDE},
        {SDLK_QUOTE, KeyCode::KEY_APOSTROPHE},
        {SDLK_COMMA, KeyCode::KEY_COMMA},
        {SDLK_MINUS, KeyCode::KEY_MINUS},
        {SDLK_PERIOD, KeyCode::KEY_PERIOD},
        {SDLK_SLASH, KeyCode::KEY_SLASH},
        {SDLK_SEMICOLON, KeyCode::KEY_SEMICOLON},
        {SDLK_EQUALS, KeyCode::KEY_EQUAL},
        {SDLK_LEFTBRACKET, KeyCode::KEY_LEFT_BRACKET},
        {SDLK_BACKSLASH, KeyCode::KEY_BACK_SLASH},
        {SDLK_RIGHTBRACKET, KeyCode::KEY_RIGHT_BRACKET},
        {SDLK_BACKQUOTE, KeyCode::KEY_GRAVE},
    };
    auto it = table.find(key);
    return it == table.end() ? KeyCode::KEY_NONE : it->second;
}

} // namespace tern
