// The SDL key table (only built with SDL).
#include <gtest/gtest.h>

#if MERIDALUNE_HAVE_SDL
#include "platform/window/VirtualKeys.h"
#include "platform/window/sdl/SdlKeyMap.h"

using namespace wnd;

// Each case gives both a keycode and a scancode, and the expected virtual key shows which one
// decides. Letters and digits map to their character codes ('S', '0'), F13 lands at VK_F1 + 12,
// both Return keys give VK_RETURN, and SDLK_UP with the keypad 8 scancode still gives VK_NUMPAD8,
// so on the keypad the scancode wins.
TEST(SdlKeyMap, KeysMapToVirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        uint32_t vk;
    } cases[] = {
        {SDLK_s, SDL_SCANCODE_S, 'S'},           {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_F10, SDL_SCANCODE_F10, VK_F10},    {SDLK_F13, SDL_SCANCODE_F13, VK_F1 + 12},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN}, {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},  {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},       {SDLK_KP_8, SDL_SCANCODE_KP_8, VK_NUMPAD8},
        {SDLK_UP, SDL_SCANCODE_KP_8, VK_NUMPAD8},  // keypad by position, lock off
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    // The keycode is streamed on failure to identify the row; unknown input expects 0.
    for (const Case& c : cases) EXPECT_EQ(SdlKeyToVirtualKey(c.key, c.scan), c.vk) << c.key;
}
#endif
