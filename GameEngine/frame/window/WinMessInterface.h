#pragma once
// Receiver of window messages: modules register one per message number as its
// handler (whose answer is the window procedure's result) or as a listener.

#include <cstdint>

#include "platform/window/WindowTypes.h"

class WinMessInterface {
public:
    virtual wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) = 0;

protected:
    ~WinMessInterface() = default;
};
