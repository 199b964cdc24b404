#pragma once
// Key accelerators: turns key presses into key codes and calls the receiver
// registered for each code. Keys that are not accelerators go to the key-down
// fallback (the keyboard latches) or, for Alt combinations, the system-key-down
// fallback; without one they keep their default meaning (Alt+F4 closes).
//
// Key code: the virtual key in the low 16 bits; for an ordinary press bit 30 when
// Ctrl is down and bit 29 when Shift is down; for a system key (pressed with Alt,
// or F10) bit 31 and neither of the other two.

#include <cstdint>
#include <initializer_list>
#include <map>

#include "GameEngine/frame/window/WinMessInterface.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"

constexpr uint32_t kKeyCtrl = 0x40000000;
constexpr uint32_t kKeyShift = 0x20000000;
constexpr uint32_t kKeyAlt = 0x80000000;

class KeyAcceleratorCallBack {
public:
    virtual void OnKey(uint32_t keyCode) = 0;

protected:
    ~KeyAcceleratorCallBack() = default;
};

class KeyAccelerator : public InterfaceBaseNoRef<WinMessInterface> {
public:
    // The one module; the first reference starts it (registers its messages).
    static KeyAccelerator& Instance();

    // The key code of a WM_KEYDOWN or WM_SYSKEYDOWN message, with the Ctrl and
    // Shift state as of that message.
    static uint32_t ComposeKeyCode(uint32_t message, wnd::WParam wParam);

    // False when the code is registered already (the first registration stays).
    static bool Register(KeyAcceleratorCallBack* callback, uint32_t code);
    static void RegisterList(KeyAcceleratorCallBack* callback, int count, const uint32_t* codes);
    static void RegisterList(KeyAcceleratorCallBack* callback, std::initializer_list<uint32_t> codes);
    // Removes the code only when it belongs to that callback.
    static bool Unregister(KeyAcceleratorCallBack* callback, uint32_t code);
    static void UnregisterList(KeyAcceleratorCallBack* callback, int count, const uint32_t* codes);
    static void UnregisterList(KeyAcceleratorCallBack* callback, std::initializer_list<uint32_t> codes);

    // Set only when none is set; cleared only by the handler that is set.
    static bool SetKeyDownFallback(WinMessInterface* handler);
    static bool ClearKeyDownFallback(WinMessInterface* handler);
    static bool SetSysKeyDownFallback(WinMessInterface* handler);
    static bool ClearSysKeyDownFallback(WinMessInterface* handler);

    wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;

protected:
    void Start() override;
    void Stop() override;

private:
    KeyAccelerator() = default;

    CriticalSection m_lock;
    std::map<uint32_t, KeyAcceleratorCallBack*> m_codes;
    WinMessInterface* m_keyDownFallback = nullptr;
    WinMessInterface* m_sysKeyDownFallback = nullptr;
};
