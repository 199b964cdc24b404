#pragma once
// Turns device events (keys, pointer, wheel, close and quit requests) into the
// window messages the program reads. Both backends call these; tests call them
// to inject input. Callable from any thread: messages are posted to the window
// that takes input (the first visible window).

#include <cstdint>

namespace wnd {

enum class MouseButton { Left, Right, Middle, X1, X2 };

namespace DeviceInput {

// A key pressed or released (virtual-key code). While Alt is held, or for F10,
// presses arrive as WM_SYSKEYDOWN, as on the desktop.
void Key(uint32_t vk, bool down, bool repeat = false);
// Pointer moved to a client position.
void MouseMove(int32_t x, int32_t y);
void Button(MouseButton button, bool down, int32_t x, int32_t y);
// Wheel turned by delta (120 per notch, positive away from the user).
void Wheel(int32_t delta, int32_t x, int32_t y);
// The window manager asks to close the window.
void Close();
// The session asks the program to end (terminal signal): the pump sees WM_QUIT.
void Quit();
// Focus gained or lost.
void Activate(bool active);
// The window was moved to a new client position.
void Moved(int32_t x, int32_t y);
// Forget which keys and buttons are held (focus lost).
void ReleaseAll();
// Whether the device holds the key down right now.
bool IsPhysicallyDown(uint32_t vk);
// The last pointer position reported (client pixels of the input window).
void LastPointer(int32_t* x, int32_t* y);

}  // namespace DeviceInput
}  // namespace wnd
