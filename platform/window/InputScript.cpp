/*
 * Turns script text into a list of InputEvent, each with an absolute time, and plays single events
 * through DeviceInput. Parse reads the text line by line, cuts off comments and splits each line
 * into words. A running clock moves forward only on wait lines; every other line becomes one event
 * stamped with that clock. KeyCode maps key names and numbers to virtual-key codes for the key,
 * down and up commands. Play turns key and click events into press and release pairs.
 */
#include "platform/window/InputScript.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/window/VirtualKeys.h"

namespace wnd {
namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char keeps tolower defined for bytes above 127. Only ASCII letters
    // change.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Splits on runs of whitespace, so "  key  a " gives "key" and "a", with no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

// A decimal integer within [lo, hi].
bool ParseInt(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
    int64_t v = 0;
    // from_chars takes a leading minus but not a plus sign or spaces, and the whole word must be
    // used: "+5", " 5" and "12x" all fail.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseButton(std::string_view s, MouseButton* out) {
    // Button names are matched without regard to case.
    std::string b = Lower(s);
    if (b == "left") *out = MouseButton::Left;
    else if (b == "right") *out = MouseButton::Right;
    else if (b == "middle") *out = MouseButton::Middle;
    else if (b == "x1") *out = MouseButton::X1;
    else if (b == "x2") *out = MouseButton::X2;
    else return false;
    return true;
}

struct Named {
    const char* name;
    uint32_t vk;
};
// Names are compared after lowercasing, and several aliases share one code. Here "left" and
// "right" are arrow keys; mouse buttons go through ParseButton.
constexpr Named kNames[] = {
    {"esc", VK_ESCAPE},   {"escape", VK_ESCAPE}, {"return", VK_RETURN},  {"enter", VK_RETURN},
    {"space", VK_SPACE},  {"back", VK_BACK},     {"backspace", VK_BACK}, {"tab", VK_TAB},
    {"shift", VK_SHIFT},  {"ctrl", VK_CONTROL},  {"control", VK_CONTROL}, {"alt", VK_MENU},
    {"up", VK_UP},        {"down", VK_DOWN},     {"left", VK_LEFT},      {"right", VK_RIGHT},
    {"home", VK_HOME},    {"end", VK_END},       {"pgup", VK_PRIOR},     {"pgdn", VK_NEXT},
    {"insert", VK_INSERT}, {"delete", VK_DELETE},
};

}  // namespace

uint32_t InputScript::KeyCode(std::string_view name) {
    if (name.empty()) return 0;
    // One letter or digit gives its uppercase character code: "a" gives 'A'. So "5" is the digit
    // key, not virtual-key 5, and a decimal code needs at least two digits.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string n = Lower(name);
    for (const Named& k : kNames)
        if (n == k.name) return k.vk;
    int64_t v = 0;
    // "f12" gives VK_F1 + 11. "f0" and "f25" fall through, fail the later checks and give 0.
    if (n.size() >= 2 && n[0] == 'f' && ParseInt(std::string_view(n).substr(1), 1, 24, &v))
        return VK_F1 + static_cast<uint32_t>(v) - 1;
    if (n.rfind("numpad", 0) == 0 && ParseInt(std::string_view(n).substr(6), 0, 9, &v))
        return VK_NUMPAD0 + static_cast<uint32_t>(v);
    // "0x1b" gives 27. A bare "0x", bad hex or a value out of range gives 0 without trying
    // decimal.
    if (n.rfind("0x", 0) == 0) {
        uint32_t h = 0;
        auto r = std::from_chars(n.data() + 2, n.data() + n.size(), h, 16);
        if (r.ec == std::errc() && r.ptr == n.data() + n.size() && n.size() > 2 && h >= 1 && h <= 254) return h;
        return 0;
    }
    // "65" gives 65. Values outside 1 to 254 give 0, which callers treat as unknown.
    if (ParseInt(n, 1, 254, &v)) return static_cast<uint32_t>(v);
    return 0;
}

bool InputScript::Parse(std::string_view text, std::string* error) {
    m_events.clear();
    // Events collect here and replace m_events only when the whole text parses.
    std::vector<InputEvent> events;
    auto fail = [&](size_t line, const std::string& why) {
        if (error) *error = "input script line " + std::to_string(line) + ": " + why;
        return false;
    };
    if (text.size() > kMaxBytes) return fail(0, "script larger than 1 MiB");
    uint32_t now = 0;
    size_t lineNo = 0;
    size_t pos = 0;
    // The test is <= so that a last line without a newline is still read. Each path then breaks
    // once end reaches the text size, and empty text ends on its one empty line.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // A # anywhere starts a comment, even after words.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        std::string cmd = Lower(w[0]);
        InputEvent e;
        e.atMs = now;
        int64_t a = 0, b = 0;
        if (cmd == "wait") {
            if (w.size() != 2 || !ParseInt(w[1], 0, kMaxTotalMs, &a)) return fail(lineNo, "wait needs milliseconds");
            // The sum is done in 64 bits, so it cannot overflow. Two waits of 50,000,000 fail on
            // the second, because 100,000,000 is more than 86,400,000.
            if (now + a > kMaxTotalMs) return fail(lineNo, "script runs longer than a day");
            now += static_cast<uint32_t>(a);
            if (end == text.size()) break;
            continue;
        } else if (cmd == "key") {
            // KeyCode returns 0 for an unknown key, so the assignment is also the check. A
            // modifier named twice is accepted.
            if (w.size() < 2 || !(e.vk = KeyCode(w[1]))) return fail(lineNo, "unknown key");
            e.kind = InputEvent::Kind::Key;
            for (size_t i = 2; i < w.size(); ++i) {
                std::string m = Lower(w[i]);
                if (m == "ctrl") e.ctrl = true;
                else if (m == "shift") e.shift = true;
                else if (m == "alt") e.alt = true;
                else return fail(lineNo, "unknown modifier");
            }
        } else if (cmd == "down" || cmd == "up") {
            if (w.size() != 2 || !(e.vk = KeyCode(w[1]))) return fail(lineNo, "unknown key");
            e.kind = cmd == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        } else if (cmd == "move") {
            if (w.size() != 3 || !ParseInt(w[1], -32768, 32767, &a) || !ParseInt(w[2], -32768, 32767, &b))
                return fail(lineNo, "move needs x and y");
            e.kind = InputEvent::Kind::Move;
            e.x = static_cast<int32_t>(a);
            e.y = static_cast<int32_t>(b);
            e.hasPos = true;
        } else if (cmd == "click") {
            // A click takes a button alone or a button with both coordinates; three words fail.
            if ((w.size() != 2 && w.size() != 4) || !ParseButton(w[1], &e.button))
                return fail(lineNo, "click needs a button (left, right, middle, x1, x2)");
            e.kind = InputEvent::Kind::Click;
            if (w.size() == 4) {
                if (!ParseInt(w[2], -32768, 32767, &a) || !ParseInt(w[3], -32768, 32767, &b))
                    return fail(lineNo, "click position must be two integers");
                e.x = static_cast<int32_t>(a);
                e.y = static_cast<int32_t>(b);
                e.hasPos = true;
            }
        } else if (cmd == "wheel") {
            if (w.size() != 2 || !ParseInt(w[1], -32768, 32767, &a)) return fail(lineNo, "wheel needs a delta");
            e.kind = InputEvent::Kind::Wheel;
            e.delta = static_cast<int32_t>(a);
        } else if (cmd == "close" || cmd == "quit") {
            if (w.size() != 1) return fail(lineNo, cmd + " takes no arguments");
            e.kind = cmd == "close" ? InputEvent::Kind::Close : InputEvent::Kind::Quit;
        } else {
            // The echoed command is cut to 32 characters, which keeps the message short.
            return fail(lineNo, "unknown command '" + std::string(w[0].substr(0, 32)) + "'");
        }
        // The limit is checked before each push, so at most kMaxEvents are kept.
        if (events.size() >= kMaxEvents) return fail(lineNo, "too many events");
        events.push_back(e);
        if (end == text.size()) break;
    }
    m_events = std::move(events);
    return true;
}

bool InputScript::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open input script " + path;
        return false;
    }
    std::string text;
    // Reading one byte past the limit makes an oversize file fail on size in Parse instead of
    // being silently cut short.
    text.resize(kMaxBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return Parse(text, error);
}

void InputScript::Play(const InputEvent& e, int32_t px, int32_t py) {
    // Events without their own position use the pointer position the caller passes.
    int32_t x = e.hasPos ? e.x : px;
    int32_t y = e.hasPos ? e.y : py;
    switch (e.kind) {
        case InputEvent::Kind::Key:
            // Modifiers go down in the order ctrl, shift, alt and come up in reverse, so the key
            // sees them all held. With Alt held, the key arrives as a system key.
            if (e.ctrl) DeviceInput::Key(VK_CONTROL, true);
            if (e.shift) DeviceInput::Key(VK_SHIFT, true);
            if (e.alt) DeviceInput::Key(VK_MENU, true);
            DeviceInput::Key(e.vk, true);
            DeviceInput::Key(e.vk, false);
            if (e.alt) DeviceInput::Key(VK_MENU, false);
            if (e.shift) DeviceInput::Key(VK_SHIFT, false);
            if (e.ctrl) DeviceInput::Key(VK_CONTROL, false);
            break;
        case InputEvent::Kind::KeyDown:
            DeviceInput::Key(e.vk, true);
            break;
        case InputEvent::Kind::KeyUp:
            DeviceInput::Key(e.vk, false);
            break;
        case InputEvent::Kind::Move:
            DeviceInput::MouseMove(x, y);
            break;
        case InputEvent::Kind::Click:
            // A click with a position moves the pointer first, so a move message comes before the
            // button messages.
            if (e.hasPos) DeviceInput::MouseMove(x, y);
            DeviceInput::Button(e.button, true, x, y);
            DeviceInput::Button(e.button, false, x, y);
            break;
        case InputEvent::Kind::Wheel:
            DeviceInput::Wheel(e.delta, x, y);
            break;
        case InputEvent::Kind::Close:
            DeviceInput::Close();
            break;
        case InputEvent::Kind::Quit:
            DeviceInput::Quit();
            break;
    }
}

}  // namespace wnd
