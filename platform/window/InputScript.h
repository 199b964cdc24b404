#pragma once
// Scripted input for the headless backend: a text file of timed device events,
// one per line, that drives the program without a display.
//
//   # comment                 blank lines and comments are ignored
//   wait <ms>                 later events happen <ms> after the previous ones
//   key <key> [ctrl] [shift] [alt]   press and release a key with modifiers
//   down <key> / up <key>     press or release a key alone
//   move <x> <y>              move the pointer (client pixels)
//   click <button> [<x> <y>]  press and release left, right, middle, x1 or x2
//   wheel <delta>             turn the wheel (120 per notch, negative towards the user)
//   close                     the window manager's close button
//   quit                      a request to end the session (like SIGTERM)
//
// <key> is a letter or digit, a name (esc, return, space, back, tab, shift, ctrl,
// alt, up, down, left, right, home, end, pgup, pgdn, insert, delete, f1 .. f24,
// numpad0 .. numpad9) or a virtual-key number (decimal or 0x hex, 1 to 254).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/DeviceInput.h"

namespace wnd {

struct InputEvent {
    enum class Kind { Key, KeyDown, KeyUp, Move, Click, Wheel, Close, Quit };
    uint32_t atMs = 0;  // from the start of the script
    Kind kind = Kind::Close;
    uint32_t vk = 0;
    bool ctrl = false, shift = false, alt = false;
    MouseButton button = MouseButton::Left;
    bool hasPos = false;
    int32_t x = 0, y = 0;
    int32_t delta = 0;
};

class InputScript {
public:
    // Longest script accepted, in bytes and in events.
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxEvents = 100000;
    // Longest single wait and whole script (one day).
    static constexpr uint32_t kMaxTotalMs = 24u * 3600u * 1000u;

    // Parses the text; on failure the script stays empty and *error says which
    // line is wrong and why.
    bool Parse(std::string_view text, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);

    const std::vector<InputEvent>& Events() const { return m_events; }
    bool Empty() const { return m_events.empty(); }

    // Plays one event through DeviceInput.
    static void Play(const InputEvent& e, int32_t pointerX, int32_t pointerY);
    // A key name or number to a virtual-key code; 0 when unknown.
    static uint32_t KeyCode(std::string_view name);

private:
    std::vector<InputEvent> m_events;
};

}  // namespace wnd
