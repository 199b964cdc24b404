/*
 * Latches mouse clicks (left, right, middle, X1 and X2 as buttons 0 to 4) and sums wheel deltas
 * for the game to read and clear, and hides the cursor after a set time without mouse activity.
 * Main-window messages drive it: button and wheel messages set latches under m_latchLock, while
 * moves and clicks reset the idle time under m_hideLock. A periodic WM_TIMER hides the cursor when
 * it is due. Visibility is a count under m_showLock, entered with m_hideLock held. The resulting
 * change is sent as a private message whose handler calls ShowCursor on the main thread. Start and
 * Stop allocate and free that message and the timer.
 */
#include "GameEngine/frame/input/InputMouse.h"

#include <utility>

#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/frame/window/UserMessages.h"
#include "platform/core/Clock.h"
#include "platform/window/WindowSystem.h"

namespace {
constexpr uint32_t kMouseMessages[] = {wnd::WM_MOUSEMOVE,   wnd::WM_MOUSEACTIVATE, wnd::WM_LBUTTONDOWN,
                                       wnd::WM_RBUTTONDOWN, wnd::WM_MBUTTONDOWN,   wnd::WM_MOUSEWHEEL,
                                       wnd::WM_XBUTTONDOWN};
constexpr int kMouseMessageCount = static_cast<int>(sizeof(kMouseMessages) / sizeof(kMouseMessages[0]));
}  // namespace

InputMouse& InputMouse::Instance() {
    static InputMouse m;
    return m;
}

void InputMouse::ClearLatchesLocked() {
    m_click.fill(0);
    m_wheel = 0;
}

int32_t InputMouse::GetClick(int button) {
    if (button < 0 || button >= kButtons) return 0;
    InputMouse& m = Instance();
    CriticalSectionLock lock(m.m_latchLock);
    if (m.m_clock.Expire()) m.ClearLatchesLocked();
    // Gives 1 once per click since the last read, then clears it.
    return std::exchange(m.m_click[button], 0);
}

int32_t InputMouse::GetWheel() {
    InputMouse& m = Instance();
    CriticalSectionLock lock(m.m_latchLock);
    if (m.m_clock.Expire()) m.ClearLatchesLocked();
    // The wheel latch is the sum of signed deltas since the last read: deltas 120, 120 and -120
    // give 120.
    return std::exchange(m.m_wheel, 0);
}

bool InputMouse::GetCursorPos(wnd::Point* out) {
    wnd::Handle h = GetMainWindow();
    if (!out || !h) return false;
    wnd::Point p;
    if (!wnd::GetCursorPos(&p) || !wnd::ScreenToClient(h, &p)) return false;
    *out = p;
    return true;
}

bool InputMouse::GetCursorPosNormalized(float out[2]) {
    wnd::Point p;
    if (!out || !GetCursorPos(&p)) return false;
    InputMouse& m = Instance();
    // These are fractions of the client size from the last UpdateClientSize; a cursor outside the
    // client area gives values below 0 or above 1.
    out[0] = static_cast<float>(p.x) / m.m_clientWidth;
    out[1] = static_cast<float>(p.y) / m.m_clientHeight;
    return true;
}

bool InputMouse::UpdateClientSize() {
    wnd::Rect r;
    if (!wnd::GetClientRect(GetMainWindow(), &r)) return false;
    InputMouse& m = Instance();
    // A zero-sized client area (minimised) keeps the division defined.
    m.m_clientWidth = static_cast<float>(r.right > 0 ? r.right : 1);
    m.m_clientHeight = static_cast<float>(r.bottom > 0 ? r.bottom : 1);
    return true;
}

bool InputMouse::IsSamePointF(const float a[2], const float b[2]) { return a[0] == b[0] && a[1] == b[1]; }

int InputMouse::ChangeShowCount(bool show) {
    CriticalSectionLock lock(m_showLock);
    // Kept like ShowCursor's display counter: the cursor is shown while the count is at least 0.
    // From 0, a hide gives -1 and returns 0; another hide gives -2 and kNoChange; a show then
    // gives -1, still hidden, and kNoChange.
    m_showCount += show ? 1 : -1;
    bool wanted = m_showCount >= 0;
    if (wanted == m_shown) return kNoChange;
    m_shown = wanted;
    return wanted ? 1 : 0;
}

int InputMouse::AutoShow() {
    // m_shownByUs lets this class add at most one show step to the count, and AutoHide takes back
    // only that step, so repeated wakes or ticks do not pile up. Callers hold m_hideLock.
    if (m_shownByUs) return kNoChange;
    m_shownByUs = true;
    return ChangeShowCount(true);
}

int InputMouse::AutoHide() {
    if (!m_shownByUs) return kNoChange;
    m_shownByUs = false;
    return ChangeShowCount(false);
}

void InputMouse::ApplyShow(int change) {
    // ShowCursor must run on the main thread: a send runs it there. It is sent
    // with no lock held, so a main thread waiting for one of them cannot block a
    // sender on another thread.
    if (change != kNoChange && m_cursorMessage) SendToMainWindow(m_cursorMessage, 0, change);
}

void InputMouse::SetCursorAutoHide(uint32_t ms) {
    InputMouse& m = Instance();
    int change;
    {
        CriticalSectionLock lock(m.m_hideLock);
        change = m.AutoShow();
        wnd::Point p;
        // The current position becomes the reference, so a WM_MOUSEMOVE at the same place does not
        // count as activity. ms 0 turns hiding off, since the move and timer handlers then do
        // nothing.
        if (GetCursorPos(&p)) m.m_lastPos = p;
        m.m_lastActivity = TimeGetTime();
        m.m_hideDelay = ms;
    }
    m.ApplyShow(change);
}

void InputMouse::WakeCursor() {
    InputMouse& m = Instance();
    int change;
    {
        CriticalSectionLock lock(m.m_hideLock);
        change = m.AutoShow();
        m.m_lastActivity = TimeGetTime();
    }
    m.ApplyShow(change);
}

bool InputMouse::IsCursorShown() {
    InputMouse& m = Instance();
    CriticalSectionLock lock(m.m_showLock);
    return m.m_shown;
}

void InputMouse::Latch(int button) {
    CriticalSectionLock lock(m_latchLock);
    if (m_clock.Expire()) ClearLatchesLocked();
    m_click[button] = 1;
}

wnd::LResult InputMouse::OnMessage(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    if (m_cursorMessage && message == m_cursorMessage) {
        // lParam is the 1 or 0 that ApplyShow passed as the change.
        wnd::ShowCursor(lParam != 0);
        return 0;
    }
    switch (message) {
        case wnd::WM_LBUTTONDOWN:
            WakeCursor();
            Latch(0);
            return 0;
        case wnd::WM_RBUTTONDOWN:
            WakeCursor();
            Latch(1);
            return 0;
        case wnd::WM_MBUTTONDOWN:
            WakeCursor();
            Latch(2);
            return 0;
        case wnd::WM_XBUTTONDOWN: {
            WakeCursor();
            uint32_t which = wnd::HiWord(wParam);
            if (which == wnd::XBUTTON1) {
                Latch(3);
            } else if (which == wnd::XBUTTON2) {
                Latch(4);
            } else {
                // An unknown X button latches nothing but still lets an expired clock clear the
                // latches.
                CriticalSectionLock lock(m_latchLock);
                if (m_clock.Expire()) ClearLatchesLocked();
            }
            return 0;
        }
        case wnd::WM_MOUSEWHEEL: {
            WakeCursor();
            CriticalSectionLock lock(m_latchLock);
            if (m_clock.Expire()) ClearLatchesLocked();
            m_wheel += wnd::SignedHiWord(wParam);
            return 0;
        }
        case wnd::WM_MOUSEMOVE: {
            int change;
            {
                CriticalSectionLock lock(m_hideLock);
                // Moves are tracked only while a hide delay is set. The coordinates are read as
                // signed words, since positions left of or above the client area are negative.
                if (!m_hideDelay) return 0;
                wnd::Point p{wnd::SignedLoWord(static_cast<uintptr_t>(lParam)),
                             wnd::SignedHiWord(static_cast<uintptr_t>(lParam))};
                // Moved when either coordinate changed.
                if (p.x == m_lastPos.x && p.y == m_lastPos.y) return 0;
                change = AutoShow();
                m_lastPos = p;
                m_lastActivity = TimeGetTime();
            }
            ApplyShow(change);
            return 0;
        }
        case wnd::WM_MOUSEACTIVATE:
            // The click that activates the window is not delivered.
            return wnd::MA_ACTIVATEANDEAT;
        case wnd::WM_TIMER: {
            if (wParam != m_timerId || !m_timerId) return 0;
            int change = kNoChange;
            {
                CriticalSectionLock lock(m_hideLock);
                // Example: with m_hideDelay 3000, the cursor is hidden at the first tick after
                // 3000 ms without activity. m_shownByUs stops an already hidden cursor from being
                // hidden again.
                if (m_hideDelay && m_shownByUs && ElapsedMs(TimeGetTime(), m_lastActivity) > m_hideDelay)
                    change = AutoHide();
            }
            ApplyShow(change);
            return 0;
        }
        default:
            return wnd::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void InputMouse::Start() {
    {
        CriticalSectionLock lock(m_latchLock);
        ClearLatchesLocked();
        m_clock.Restart();
    }
    {
        CriticalSectionLock lock(m_showLock);
        // The cursor starts visible with count 0, and setting m_shownByUs below marks that step as
        // this class's, so AutoHide can later take it away.
        m_shown = true;
        m_showCount = 0;
    }
    UpdateClientSize();
    RegisterMessageHandlers(this, kMouseMessageCount, kMouseMessages);
    {
        CriticalSectionLock lock(m_hideLock);
        m_shownByUs = true;
        m_hideDelay = 0;
    }
    if (AllocUserMessage(&m_cursorMessage)) RegisterMessageHandler(this, m_cursorMessage);
    // The timer id is taken from AllocUserMessage; without one no timer runs and the cursor is
    // never hidden.
    if (AllocUserMessage(&m_timerId)) {
        AddMessageListener(this, wnd::WM_TIMER);
        wnd::SetTimer(GetMainWindow(), m_timerId, kTimerMs);
    }
}

void InputMouse::Stop() {
    // The timer is stopped first so that no tick can hide the cursor again after the show below.
    if (m_timerId) {
        wnd::KillTimer(GetMainWindow(), m_timerId);
        RemoveMessageListener(this, wnd::WM_TIMER);
        FreeUserMessage(m_timerId);
        m_timerId = 0;
    }
    int change;
    {
        CriticalSectionLock lock(m_hideLock);
        change = AutoShow();
        m_hideDelay = 0;
    }
    // Applied before m_cursorMessage is freed, since ApplyShow needs that message to reach the
    // main thread.
    ApplyShow(change);
    if (m_cursorMessage) {
        UnregisterMessageHandler(this, m_cursorMessage);
        FreeUserMessage(m_cursorMessage);
        m_cursorMessage = 0;
    }
    UnregisterMessageHandlers(this, kMouseMessageCount, kMouseMessages);
}
