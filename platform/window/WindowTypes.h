#pragma once
// Basic types of the window-message layer: window handles, message records,
// rectangles and the window procedure. The numbers carried in messages follow
// the classic desktop conventions (see MessageCodes.h and VirtualKeys.h), so the
// code above this layer reads input the same way whichever backend runs.

#include <cstdint>

namespace wnd {

struct WindowObject;
using Handle = WindowObject*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Msg {
    Handle hwnd = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
    Point pt;
};

using WindowProc = LResult (*)(Handle, uint32_t, WParam, LParam);

// Packing helpers of the message parameters.
constexpr uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr LParam MakeLParam(int32_t lo, int32_t hi) {
    return static_cast<LParam>(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                                    ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr WParam MakeWParam(uint32_t lo, uint32_t hi) {
    return static_cast<WParam>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
// Signed 16-bit halves (mouse positions, wheel deltas).
constexpr int32_t SignedLoWord(uintptr_t v) { return static_cast<int16_t>(LoWord(v)); }
constexpr int32_t SignedHiWord(uintptr_t v) { return static_cast<int16_t>(HiWord(v)); }

}  // namespace wnd
