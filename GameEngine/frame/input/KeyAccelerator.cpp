/*
 * Turns key-down messages into calls on registered receivers, keyed by the code that
 * ComposeKeyCode builds from the virtual key and the modifier state. Registrations, the two
 * fallback slots and OnMessage all share one lock. A key with no receiver goes to the fallback for
 * its message kind, and without one to default window processing. Start empties the table and both
 * slots, then subscribes to WM_KEYDOWN and WM_SYSKEYDOWN; Stop unsubscribes.
 */
#include "GameEngine/frame/input/KeyAccelerator.h"

#include "GameEngine/frame/window/MessageRegistry.h"
#include "platform/window/WindowSystem.h"

KeyAccelerator& KeyAccelerator::Instance() {
    static KeyAccelerator k;
    return k;
}

// GetKeyState is negative while a key is down. A system key returns early with only the Alt bit,
// so Ctrl and Shift never appear in its code. Example: Ctrl+Shift+S (0x53) gives 0x40000000 |
// 0x20000000 | 0x53 = 0x60000053.
uint32_t KeyAccelerator::ComposeKeyCode(uint32_t message, wnd::WParam wParam) {
    uint32_t code = static_cast<uint32_t>(wParam & 0xFFFF);
    if (message == wnd::WM_SYSKEYDOWN) return code | kKeyAlt;
    if (wnd::GetKeyState(wnd::VK_CONTROL) < 0) code |= kKeyCtrl;
    if (wnd::GetKeyState(wnd::VK_SHIFT) < 0) code |= kKeyShift;
    return code;
}

// emplace never replaces an entry, so .second is false when another receiver, or the same one,
// already holds the code.
bool KeyAccelerator::Register(KeyAcceleratorCallBack* callback, uint32_t code) {
    if (!callback) return false;
    KeyAccelerator& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    return k.m_codes.emplace(code, callback).second;
}

// Each Register result is dropped, so codes that are already taken stay with their owners. A count
// of zero or less registers nothing.
void KeyAccelerator::RegisterList(KeyAcceleratorCallBack* callback, int count, const uint32_t* codes) {
    for (int i = 0; i < count; ++i) Register(callback, codes[i]);
}

void KeyAccelerator::RegisterList(KeyAcceleratorCallBack* callback, std::initializer_list<uint32_t> codes) {
    RegisterList(callback, static_cast<int>(codes.size()), codes.begin());
}

// The owner check keeps one receiver from removing a code that another registered.
bool KeyAccelerator::Unregister(KeyAcceleratorCallBack* callback, uint32_t code) {
    KeyAccelerator& k = Instance();
    CriticalSectionLock lock(k.m_lock);
    auto it = k.m_codes.find(code);
    if (it == k.m_codes.end() || it->second != callback) return false;
    k.m_codes.erase(it);
    return true;
}

void KeyAccelerator::UnregisterList(KeyAcceleratorCallBack* callback, int count, const uint32_t* codes) {
    for (int i = 0; i < count; ++i) Unregister(callback, codes[i]);
}

void KeyAccelerator::UnregisterList(KeyAcceleratorCallBack* callback, std::initializer_list<uint32_t> codes) {
    UnregisterList(callback, static_cast<int>(codes.size()), codes.begin());
}

namespace {
// Fails when the slot is occupied or the handler is null, so the first handler keeps the slot
// until it clears it.
bool SetOnce(CriticalSection& cs, WinMessInterface*& slot, WinMessInterface* handler) {
    CriticalSectionLock lock(cs);
    if (slot || !handler) return false;
    slot = handler;
    return true;
}

// A null handler never matches, because an empty slot fails the first test.
bool ClearIfSame(CriticalSection& cs, WinMessInterface*& slot, WinMessInterface* handler) {
    CriticalSectionLock lock(cs);
    if (!slot || slot != handler) return false;
    slot = nullptr;
    return true;
}
}  // namespace

bool KeyAccelerator::SetKeyDownFallback(WinMessInterface* h) {
    KeyAccelerator& k = Instance();
    return SetOnce(k.m_lock, k.m_keyDownFallback, h);
}

bool KeyAccelerator::ClearKeyDownFallback(WinMessInterface* h) {
    KeyAccelerator& k = Instance();
    return ClearIfSame(k.m_lock, k.m_keyDownFallback, h);
}

bool KeyAccelerator::SetSysKeyDownFallback(WinMessInterface* h) {
    KeyAccelerator& k = Instance();
    return SetOnce(k.m_lock, k.m_sysKeyDownFallback, h);
}

bool KeyAccelerator::ClearSysKeyDownFallback(WinMessInterface* h) {
    KeyAccelerator& k = Instance();
    return ClearIfSame(k.m_lock, k.m_sysKeyDownFallback, h);
}

wnd::LResult KeyAccelerator::OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    // Callbacks run under the lock; it is re-entrant, so they may change
    // registrations themselves.
    CriticalSectionLock lock(m_lock);
    if (message == wnd::WM_KEYDOWN || message == wnd::WM_SYSKEYDOWN) {
        uint32_t code = ComposeKeyCode(message, wParam);
        auto it = m_codes.find(code);
        if (it != m_codes.end()) {
            // Returning 0 marks the key as handled, so DefWindowProc is skipped for it.
            it->second->OnKey(code);
            return 0;
        }
        // WM_KEYDOWN uses the key-down fallback and WM_SYSKEYDOWN the system one. The fallback
        // gets the raw message, not the composed code.
        WinMessInterface* fallback = message == wnd::WM_KEYDOWN ? m_keyDownFallback : m_sysKeyDownFallback;
        if (fallback) return fallback->OnMessage(hwnd, message, wParam, lParam);
    }
    // Reached by other messages and by keys that have neither a receiver nor a fallback.
    return wnd::DefWindowProc(hwnd, message, wParam, lParam);
}

// Clearing before subscribing means a restarted module keeps no receivers or fallbacks from its
// previous run. The lock is released before RegisterMessageHandlers is called.
void KeyAccelerator::Start() {
    {
        CriticalSectionLock lock(m_lock);
        m_keyDownFallback = nullptr;
        m_sysKeyDownFallback = nullptr;
        m_codes.clear();
    }
    RegisterMessageHandlers(this, {wnd::WM_KEYDOWN, wnd::WM_SYSKEYDOWN});
}

void KeyAccelerator::Stop() { UnregisterMessageHandlers(this, {wnd::WM_KEYDOWN, wnd::WM_SYSKEYDOWN}); }
