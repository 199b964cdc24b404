#pragma once
// Mouse latches (clicks, wheel), the cursor position, and cursor auto-hide.
// Latches are set on the main thread from window messages and read and cleared by
// the game; the cursor is hidden after a period without movement, checked by a
// 500 ms window timer, and shown again on the next movement or click. The cursor
// is shown and hidden only on the main thread, through a private message.

#include <array>
#include <cstdint>

#include "GameEngine/frame/input/LatchClock.h"
#include "GameEngine/frame/window/WinMessInterface.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/window/WindowTypes.h"

class InputMouse : public InterfaceBaseNoRef<WinMessInterface> {
public:
    static constexpr int kButtons = 5;  // left, right, middle, first and second extra
    static constexpr uint32_t kTimerMs = 500;

    static InputMouse& Instance();

    // The click latch, read and cleared; 0 out of range.
    static int32_t GetClick(int button);
    // Sum of wheel deltas since the last call (120 a notch), then cleared.
    static int32_t GetWheel();
    // Cursor in client pixels of the main window.
    static bool GetCursorPos(wnd::Point* out);
    // Cursor divided by the client size (0 to 1 inside the client area).
    static bool GetCursorPosNormalized(float out[2]);
    static bool UpdateClientSize();
    // True only when both coordinates are equal.
    static bool IsSamePointF(const float a[2], const float b[2]);
    // Hide the cursor after this many ms without movement (0 never hides); shows it
    // now if it is hidden.
    static void SetCursorAutoHide(uint32_t ms);
    // Shows the cursor if it is hidden and restarts the idle time.
    static void WakeCursor();
    // Whether the cursor is currently wanted on screen.
    static bool IsCursorShown();
    // The private numbers taken at start (0 while stopped).
    static uint32_t CursorMessage() { return Instance().m_cursorMessage; }
    static uint32_t TimerId() { return Instance().m_timerId; }

    wnd::LResult OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) override;

protected:
    void Start() override;
    void Stop() override;

private:
    InputMouse() = default;
    void Latch(int button);
    void ClearLatchesLocked();
    // Show counter: the cursor is wanted while it is not negative. These return
    // the new wanted state (1 shown, 0 hidden) when it changed, else kNoChange;
    // ApplyShow then carries it out, with no lock held.
    static constexpr int kNoChange = -1;
    int ChangeShowCount(bool show);
    int AutoShow();  // under m_hideLock
    int AutoHide();  // under m_hideLock
    void ApplyShow(int change);

    CriticalSection m_latchLock;
    std::array<int32_t, kButtons> m_click{};
    int32_t m_wheel = 0;
    LatchClock m_clock;

    float m_clientWidth = 1.0f;
    float m_clientHeight = 1.0f;

    CriticalSection m_hideLock;   // auto-hide state
    CriticalSection m_showLock;   // show counter and state
    uint32_t m_hideDelay = 0;
    uint32_t m_lastActivity = 0;
    wnd::Point m_lastPos;
    bool m_shownByUs = true;
    int m_showCount = 0;
    bool m_shown = true;

    uint32_t m_cursorMessage = 0;
    uint32_t m_timerId = 0;
};
