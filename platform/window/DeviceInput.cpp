/*
 * Turns device events from the window backend into messages posted to the input window. Held keys,
 * mouse buttons and the last pointer position are kept in atomics so they can be read without a
 * lock. Key and button state is updated before each message is built, so the message's flags
 * already reflect the change.
 */
#include "platform/window/DeviceInput.h"

#include <array>
#include <atomic>

#include "platform/window/MessageCodes.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowSystemInternal.h"

namespace wnd::DeviceInput {
namespace {

// Holds one flag per virtual-key code; every index is masked to 0-255 first.
std::array<std::atomic<bool>, 256> g_keys{};
std::atomic<uint32_t> g_buttons{0};  // MK_ button bits held
// LastPointer unpacks the 16-bit words with sign, so negative positions survive within 16 bits.
std::atomic<uint32_t> g_pointer{0};  // last client position, x low, y high (16 bits each)

void NotePointer(int32_t x, int32_t y) { g_pointer = static_cast<uint32_t>(MakeLParam(x, y)); }

// Combines the held mouse buttons with Shift and Control, which is the wParam that mouse messages
// carry.
uint32_t ModifierFlags() {
    uint32_t f = g_buttons.load();
    if (g_keys[VK_SHIFT]) f |= MK_SHIFT;
    if (g_keys[VK_CONTROL]) f |= MK_CONTROL;
    return f;
}

void PostToInputWindow(uint32_t message, WParam w, LParam l) {
    if (Handle h = GetInputWindow()) PostMessage(h, message, w, l);
}

struct ButtonInfo {
    uint32_t down, up, flag, x;
};

ButtonInfo Info(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0};
        case MouseButton::Right:
            return {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0};
        case MouseButton::Middle:
            return {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0};
        case MouseButton::X1:
            return {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1};
        case MouseButton::X2:
        default:
            return {WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2};
    }
}

}  // namespace

void Key(uint32_t vk, bool down, bool repeat) {
    vk &= 0xFF;
    // Alt is read before this key's state is stored, so Alt's own press does not get
    // kKeyContextAlt.
    bool alt = g_keys[VK_MENU];
    bool wasDown = g_keys[vk];
    g_keys[vk] = down;
    // Alt combinations and F10 are system keys; Alt itself too.
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    uint32_t l = 1;
    if (alt && vk != VK_MENU) l |= kKeyContextAlt;
    if (down) {
        // A press counts as previously down when the backend marks it a repeat or the key was
        // already held.
        if (repeat || wasDown) l |= kKeyPreviousDown;
        PostToInputWindow(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, static_cast<LParam>(static_cast<int32_t>(l)));
    } else {
        // Every release carries both the previously-down and the transition-up bits.
        l |= kKeyPreviousDown | kKeyTransitionUp;
        PostToInputWindow(system ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LParam>(static_cast<int32_t>(l)));
    }
}

void MouseMove(int32_t x, int32_t y) {
    NotePointer(x, y);
    PostToInputWindow(WM_MOUSEMOVE, ModifierFlags(), MakeLParam(x, y));
}

void Button(MouseButton button, bool down, int32_t x, int32_t y) {
    ButtonInfo i = Info(button);
    NotePointer(x, y);
    if (down)
        g_buttons |= i.flag;
    else
        g_buttons &= ~i.flag;
    WParam w = ModifierFlags();
    // For X buttons, the low word holds the modifier flags and the high word names which X button
    // it was.
    if (i.x) w = MakeWParam(static_cast<uint32_t>(w), i.x);
    PostToInputWindow(down ? i.down : i.up, w, MakeLParam(x, y));
}

void Wheel(int32_t delta, int32_t x, int32_t y) {
    Handle h = GetInputWindow();
    if (!h) return;
    Rect r;
    // Client coordinates are offset by the window's screen position: client (10, 20) in a window
    // at (100, 200) becomes (110, 220).
    GetWindowRect(h, &r);
    // The wheel message carries screen coordinates.
    PostMessage(h, WM_MOUSEWHEEL, MakeWParam(ModifierFlags(), static_cast<uint32_t>(delta)),
                MakeLParam(x + r.left, y + r.top));
}

void Close() { PostToInputWindow(WM_CLOSE, 0, 0); }

void Quit() { PostQuitMessage(0); }

void Activate(bool active) {
    // Releasing keys first means the window receives their up messages before the deactivation
    // messages.
    if (!active) ReleaseAll();
    PostToInputWindow(WM_ACTIVATEAPP, active ? 1 : 0, 0);
    PostToInputWindow(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

void Moved(int32_t x, int32_t y) {
    Handle h = GetInputWindow();
    if (!h) return;
    // The recorded native position is updated before WM_MOVE is posted.
    internal::NoteNativeMove(h, x, y);
    PostMessage(h, WM_MOVE, 0, MakeLParam(x, y));
}

void ReleaseAll() {
    for (uint32_t vk = 0; vk < 256; ++vk)
        if (g_keys[vk]) Key(vk, false);
    g_buttons = 0;
}

bool IsPhysicallyDown(uint32_t vk) { return g_keys[vk & 0xFF]; }

void LastPointer(int32_t* x, int32_t* y) {
    uint32_t p = g_pointer.load();
    *x = SignedLoWord(p);
    *y = SignedHiWord(p);
}

}  // namespace wnd::DeviceInput
