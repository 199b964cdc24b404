/*
 * Keeps the single top-level window's state in one function-local WindowState and builds every
 * window operation on it. CreateScriptWindow registers the class and makes a centred window sized
 * from the settings. MainWindowProc handles three messages itself and passes the rest to the
 * message registry. PumpMessages drives that procedure from the main loop. The handle is cleared
 * by DestroyScriptWindow and by WM_DESTROY, and the helpers that use it check it first. The stored
 * style pair is what CalcWindowSize measures with and what SetMainWindowStyle strips before
 * applying new bits.
 */
#include "GameEngine/frame/window/MainWindow.h"

#include <atomic>

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/frame/window/UserMessages.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "platform/core/Format.h"

namespace {

struct WindowState {
    void* instance = nullptr;
    wnd::WindowProc proc = nullptr;
    // Nonzero while the class is registered, which stops a second registration.
    uint16_t atom = 0;
    wnd::Handle hwnd = nullptr;
    // The style bits applied last. SetMainWindowStyle removes exactly these before adding new
    // ones.
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Mutex mutex;
    // Atomic, so it is read and written without taking the mutex.
    std::atomic<bool> wait{false};
    std::function<void()> commentDialog;
};

WindowState& W() {
    static WindowState w;
    return w;
}

// A configured size below 1 (the settings may say -1) cannot be centred or
// made: the window takes the default size then.
int UsableSize(int v, int fallback) { return v >= 1 ? v : fallback; }

}  // namespace

bool CreateScriptWindow(void* instance, wnd::WindowProc proc) {
    WindowState& w = W();
    w.instance = instance;
    w.proc = proc;
    // User message numbers are freed on every call, ahead of any early return.
    ClearUserMessages();
    if (w.atom) return false;
    w.atom = wnd::RegisterClass(wnd::WindowClass{kScriptWindowClass, proc, kScriptWindowClassStyle});
    if (!w.atom) return false;
    if (w.hwnd) return false;

    w.style = kScriptWindowStyle;
    w.exStyle = 0;
    // Settings sizes below 1 fall back to 800 x 600. If CalcWindowSize fails, the client size is
    // used as the outer size.
    int cw = UsableSize(GetClientWidth(), 800), ch = UsableSize(GetClientHeight(), 600);
    wnd::Rect r;
    int outerW = cw, outerH = ch;
    if (CalcWindowSize(&r, cw, ch, false)) {
        outerW = r.right;
        outerH = r.bottom;
    }
    wnd::Point screen = wnd::GetScreenSize();
    // For example, a 1920 x 1080 screen with an 816 x 639 outer size gives left (1920 - 816) / 2 =
    // 552 and top (1080 - 639) / 2 = 220.
    int left = (screen.x - outerW) / 2, top = (screen.y - outerH) / 2;
    w.hwnd = wnd::CreateWindow(kScriptWindowClass, kScriptWindowTitle, w.style, w.exStyle, left, top, outerW, outerH);
    if (!w.hwnd) {
        // The class is unregistered and the atom cleared, so a later call can start again from
        // scratch.
        wnd::UnregisterClass(kScriptWindowClass);
        w.atom = 0;
        return false;
    }
    // The title given at creation is replaced at once by the settings' name.
    wnd::SetWindowText(w.hwnd, GetAppName());
    wnd::ShowWindow(w.hwnd, wnd::SW_SHOW);
    return true;
}

void DestroyScriptWindow() {
    WindowState& w = W();
    if (w.hwnd) wnd::DestroyWindow(w.hwnd);
    w.hwnd = nullptr;
    if (w.atom) wnd::UnregisterClass(kScriptWindowClass);
    w.atom = 0;
    w.wait = false;
    ClearUserMessages();
}

wnd::Handle GetMainWindow() { return W().hwnd; }

Mutex& GetWindowMutex() { return W().mutex; }

void SetCommentDialogRunner(std::function<void()> runner) { W().commentDialog = std::move(runner); }

wnd::LResult MainWindowProc(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    WindowState& w = W();
    // The lock is held across the listeners, the handler and the dialog runner.
    MutexLock lock(w.mutex);
    switch (message) {
        case wnd::WM_DESTROY:
            // The quit message is posted for every WM_DESTROY reaching this procedure, but the
            // stored handle is cleared only for the main window.
            if (hwnd == w.hwnd) w.hwnd = nullptr;
            wnd::PostQuitMessage(0);
            return 0;
        case wnd::WM_COMMAND:
            return 0;
        case wnd::WM_USER:
            // The device shows dialogs over its frames while the modal dialog runs.
            DX9GraphicBase::SetDialogBoxMode(1);
            // With no runner installed, the mode is still switched on and back off.
            if (w.commentDialog) w.commentDialog();
            DX9GraphicBase::SetDialogBoxMode(0);
            return 0;
        default:
            break;
    }
    // Listeners see the message before its handler. Both are skipped for the three messages above.
    BroadcastToMessageListeners(hwnd, message, wParam, lParam);
    wnd::LResult result = 0;
    if (DispatchToMessageHandler(&result, hwnd, message, wParam, lParam)) return result;
    return wnd::DefWindowProc(hwnd, message, wParam, lParam);
}

bool PumpMessages(bool wait, wnd::Msg* msg) {
    wnd::Msg local;
    if (!msg) msg = &local;
    if (wait) {
        // A result of 0 means WM_QUIT arrived. A negative result dispatches nothing and falls
        // through to the drain below.
        int r = wnd::GetMessage(msg);
        if (r == 0) return false;
        if (r > 0) {
            wnd::TranslateMessage(msg);
            wnd::DispatchMessage(msg);
        }
    }
    // Draining with removal empties the queue. A WM_QUIT found here also returns false and stays
    // in *msg.
    while (wnd::PeekMessage(msg, true)) {
        if (msg->message == wnd::WM_QUIT) return false;
        wnd::TranslateMessage(msg);
        wnd::DispatchMessage(msg);
    }
    return true;
}

void SetWaitMessageMode(bool wait) {
    WindowState& w = W();
    w.wait = wait;
    // The wake message makes a blocked GetMessage return, so the next pass reads the new mode.
    if (w.hwnd) wnd::PostMessage(w.hwnd, kWakeMessage, 0, 0);
}

bool GetWaitMessageMode() { return W().wait.load(); }

int SetWindowSubTitle(const char16_t* text) {
    // A null text gives "AppName - ".
    std::u16string title = FormatLimited(2048, u"%s - %s", GetAppName(), std::u16string(text ? text : u""));
    if (W().hwnd) wnd::SetWindowText(W().hwnd, title);
    return 1;
}

bool ShowMainWindow(int showCommand) {
    WindowState& w = W();
    if (!w.hwnd) return false;
    return wnd::ShowWindow(w.hwnd, showCommand);
}

void SetMainWindowStyle(uint32_t style, uint32_t exStyle) {
    WindowState& w = W();
    if (!w.hwnd) {
        // With no window the pair is only stored. CalcWindowSize measures with it.
        w.style = style;
        w.exStyle = exStyle;
        return;
    }
    uint32_t s = wnd::GetWindowLong(w.hwnd, wnd::GWL_STYLE);
    // Only the previous pair's bits are cleared from the live style, so bits set elsewhere
    // survive, and the new bits are ORed in.
    wnd::SetWindowLong(w.hwnd, wnd::GWL_STYLE, (s & ~w.style) | style);
    uint32_t e = wnd::GetWindowLong(w.hwnd, wnd::GWL_EXSTYLE);
    wnd::SetWindowLong(w.hwnd, wnd::GWL_EXSTYLE, (e & ~w.exStyle) | exStyle);
    w.style = style;
    w.exStyle = exStyle;
}

bool CalcWindowSize(wnd::Rect* out, int clientWidth, int clientHeight, bool menu) {
    // Only -1 is rejected. Zero and other negative sizes go on to AdjustWindowRect.
    if (!out || clientWidth == -1 || clientHeight == -1) return false;
    wnd::Rect r{0, 0, clientWidth, clientHeight};
    WindowState& w = W();
    if (!wnd::AdjustWindowRect(&r, w.style, menu, w.exStyle)) return false;
    *out = wnd::Rect{0, 0, r.right - r.left, r.bottom - r.top};
    return true;
}

bool PostToMainWindow(uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    wnd::Handle h = W().hwnd;
    // With no window nothing is posted, and the result is false.
    return h && wnd::PostMessage(h, message, wParam, lParam);
}

wnd::LResult SendToMainWindow(uint32_t message, wnd::WParam wParam, wnd::LParam lParam) {
    wnd::Handle h = W().hwnd;
    return h ? wnd::SendMessage(h, message, wParam, lParam) : 0;
}
