#pragma once
// What the graphic base needs from the rest of the program, as replaceable
// functions: the settings text, the user settings, the main window and the
// display system. Start-up wires the real ones; every member has a working
// default (software display of 1920 x 1080, no window, settings defaults), so the
// module runs alone in tests and headless.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/IConfig.h"
#include "platform/gfx/GfxDevice.h"

class IPresentTarget;

// Show commands for showWindow.
constexpr int kShowMinimized = 2;
constexpr int kShowRestore = 9;

struct GraphicBaseHost {
    // The graphics settings text: the file named by the engine settings key
    // "[DXGraphicBase]", read whole through the game file system and converted
    // from the system code page. False when it cannot be read.
    std::function<bool(std::u16string* text)> readSettingsText;
    // Settings-text lookups by pattern ("[Key]=" and a double quote); booleans
    // come back as -1 / 0.
    std::function<int32_t(std::u16string_view text, std::u16string_view pattern, int32_t def)> textGetInt;
    std::function<int32_t(std::u16string_view text, std::u16string_view pattern, int32_t def)> textGetBool;
    // The engine's "[Width]" and "[Height]".
    int32_t engineWidth = 800;
    int32_t engineHeight = 600;
    // The user settings; null reads the defaults and stores nothing.
    IConfig* config = nullptr;
    // The display system, with one reference for the caller.
    std::function<IGfxSystem*()> createSystem;
    // Where frames are presented (the main window's target, or memory).
    IPresentTarget* presentTarget = nullptr;

    // The main window.
    std::function<void(int showCommand)> showWindow;
    std::function<void(uint32_t style, uint32_t exStyle)> setWindowStyle;
    // Outer window size for a client size.
    std::function<void(int clientWidth, int clientHeight, int* width, int* height)> calcWindowSize;
    // The window's current top-left; false without a window.
    std::function<bool(int* x, int* y)> getWindowTopLeft;
    std::function<void(int x, int y, int width, int height, bool topmost)> placeWindow;
    // The back-buffer size changed: the mouse's client size and the click-map
    // screen size follow it.
    std::function<void(int width, int height)> screenSizeChanged;
    std::function<void(uint32_t ms)> sleep;
};

// Fills every empty member with its default.
void CompleteGraphicBaseHost(GraphicBaseHost* host);
