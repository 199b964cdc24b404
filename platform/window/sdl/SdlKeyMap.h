#pragma once
// SDL key codes to virtual-key codes.

#include <SDL.h>

#include <cstdint>

namespace wnd {

// 0 for keys the program has no code for.
uint32_t SdlKeyToVirtualKey(SDL_Keycode key, SDL_Scancode scancode);

}  // namespace wnd
