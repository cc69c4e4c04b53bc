// SDL key codes to engine key codes.
//
//     EventKeyboard event(keyCodeFromSDL(sdlEvent.key.keysym.sym), true);
#pragma once

#include <SDL2/SDL_keycode.h>

#include "tern/base/EventKeyboard.h"

namespace tern {

// The engine's code for an SDL key; KEY_NONE for keys it does not know.
EventKeyboard::KeyCode keyCodeFromSDL(SDL_Keycode key);

} // namespace tern
