/*
 * Keeps one instance that maps key codes to actions in m_actions. As the accelerators' key-down
 * fallback, it sets a latch for each mapped WM_KEYDOWN, and the game's Get calls return a latch
 * and clear it. All state is guarded by m_lock, and every access first lets m_clock clear all
 * latches when it has expired. Keys latch only after Start has mapped them.
 */
#include "GameEngine/frame/input/InputKeybord.h"

#include <utility>

#include "GameEngine/frame/input/KeyAccelerator.h"
#include "platform/window/WindowSystem.h"

namespace {
// Default key lists, 0-terminated.
const uint32_t kUp[] = {wnd::VK_UP, wnd::VK_NUMPAD8, 0};
const uint32_t kDown[] = {wnd::VK_DOWN, wnd::VK_NUMPAD2, 0};
const uint32_t kLeft[] = {wnd::VK_LEFT, wnd::VK_NUMPAD4, 0};
const uint32_t kRight[] = {wnd::VK_RIGHT, wnd::VK_NUMPAD6, 0};
const uint32_t kButton0[] = {wnd::VK_RETURN, 0};
const uint32_t kButton1[] = {wnd::VK_BACK, 0};
const uint32_t kButton2[] = {wnd::VK_SHIFT, 0};
const uint32_t kButton3[] = {wnd::VK_SPACE, 0};
// Button 4 has no default key.
const uint32_t kButton4[] = {0};
}  // namespace

InputKeybord& InputKeybord::Instance() {
    static InputKeybord k;
    return k;
}

void InputKeybord::ClearLatches() {
    m_direction.fill(0);
    m_button.fill(0);
}

int32_t InputKeybord::GetDirectionPressed(int direction) {
    if (direction < 0 || direction >= kDirections) return 0;
    InputKeybord& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    if (k.m_clock.Expire()) k.ClearLatches();
    // Returns 1 when the key went down since the last read or clear, then resets it, so each press
    // is reported once.
    return std::exchange(k.m_direction[direction], 0);
}

int32_t InputKeybord::GetButtonPressed(int button) {
    if (button < 0 || button >= kButtons) return 0;
    InputKeybord& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    if (k.m_clock.Expire()) k.ClearLatches();
    return std::exchange(k.m_button[button], 0);
}

bool InputKeybord::MapKeys(std::vector<uint32_t>& list, const uint32_t* keys, int32_t action) {
    list.clear();
    bool all = true;
    for (const uint32_t* k = keys; k && *k; ++k) {
        list.push_back(*k);
        // emplace keeps an existing mapping and reports false. It is evaluated before `all`, so
        // every key is still tried after a failure, and the key is listed even when its mapping
        // failed.
        all = m_actions.emplace(*k, action).second && all;
    }
    return all;
}

bool InputKeybord::SetDirectionKeys(int direction, const uint32_t* keys) {
    if (direction < 0 || direction >= kDirections) return false;
    InputKeybord& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    // Directions are stored as ~d to keep them apart from buttons: up (0) becomes -1 and right (3)
    // becomes -4. OnMessage turns them back with ~.
    return k.MapKeys(k.m_directionKeys[direction], keys, ~direction);
}

bool InputKeybord::SetButtonKeys(int button, const uint32_t* keys) {
    if (button < 0 || button >= kButtons) return false;
    InputKeybord& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    return k.MapKeys(k.m_buttonKeys[button], keys, button);
}

wnd::LResult InputKeybord::OnMessage(wnd::Handle, uint32_t message, wnd::WParam wParam, wnd::LParam) {
    if (message != wnd::WM_KEYDOWN) return 0;
    CriticalSectionLock lock(m_lock);
    if (m_clock.Expire()) ClearLatches();
    // The low 16 bits of wParam hold the virtual key code; keys without a mapping latch nothing.
    auto it = m_actions.find(static_cast<uint32_t>(wParam & 0xFFFF));
    if (it == m_actions.end()) return 0;
    int32_t action = it->second;
    if (action < 0)
        m_direction[~action] = 1;
    else
        m_button[action] = 1;
    return 0;
}

void InputKeybord::Start() {
    {
        // The map is cleared first so the defaults can be inserted. The lock is released before
        // SetDirectionKeys and SetButtonKeys, which take it themselves.
        CriticalSectionLock lock(m_lock);
        m_actions.clear();
        ClearLatches();
    }
    const uint32_t* directions[kDirections] = {kUp, kDown, kLeft, kRight};
    const uint32_t* buttons[kButtons] = {kButton0, kButton1, kButton2, kButton3, kButton4};
    for (int d = 0; d < kDirections; ++d) SetDirectionKeys(d, directions[d]);
    for (int b = 0; b < kButtons; ++b) SetButtonKeys(b, buttons[b]);
    KeyAccelerator::SetKeyDownFallback(this);
    CriticalSectionLock lock(m_lock);
    // The clock restarts only after the mappings are in place.
    m_clock.Restart();
}

void InputKeybord::Stop() { KeyAccelerator::ClearKeyDownFallback(this); }
