/*
 * Keeps process-wide window state in one lock-guarded State and serves it through a message-loop
 * interface: window objects with their procedures, posted messages, messages sent from other
 * threads, timers and key state. The first thread to create a window or pull a message becomes the
 * owner. Windows are created and destroyed only on that thread, and a SendMessage from any other
 * thread parks a record and blocks until the owner runs it. GetMessage and PeekMessage run pending
 * sends, poll the backend, then take a posted message, WM_QUIT or a due timer, sleeping in the
 * backend's WaitInput when nothing is ready. Backend and procedure calls run with the lock
 * released, so they may call back in.
 */
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/ErrorOutput.h"
#include "platform/core/Thread.h"
#include "platform/core/WorkProgress.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/WindowSystemInternal.h"

namespace wnd {

// A window, whose address is its Handle. A Handle counts as a window only while State::windows
// lists it. The geometry is the client area in screen pixels, as last set or reported moved.
struct WindowObject {
    WindowProc proc = nullptr;
    std::u16string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    bool minimized = false;
};

namespace {

// Lives on the sending thread's stack for the length of SendMessage, and the queue holds only its
// address. The owner must not touch it after done is set, because the sender may then return.
struct SentMessage {
    Handle h = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    LResult result = 0;
    Event done{true, false};
};

// next is an absolute TimeGetTime value, compared by signed difference so a wrap of the counter
// keeps the order. interval is at least 10 ms.
struct Timer {
    Handle h = nullptr;
    uintptr_t id = 0;
    uint32_t interval = 0;
    uint32_t next = 0;
};

struct State {
    std::mutex lock;  // everything below but the backend calls
    std::unique_ptr<IWindowBackend> backend;
    // A copy of backend.get() that Backend() and WakeOwner read without the lock, the latter from
    // any thread while the owner waits.
    std::atomic<IWindowBackend*> backendPtr{nullptr};
    std::map<std::u16string, WindowClass> classes;
    uint16_t nextAtom = 0xC000;
    std::vector<std::unique_ptr<WindowObject>> windows;
    std::deque<Msg> posted;
    std::deque<SentMessage*> sent;
    std::vector<Timer> timers;
    // quitPending is cleared when WM_QUIT is taken, whereas quitRequested stays set until
    // ResetWindowSystem and is read without the lock.
    bool quitPending = false;
    std::atomic<bool> quitRequested{false};
    int quitCode = 0;
    // Indexed by the low byte of a key message's wParam and changed only when such a message is
    // removed from the queue. It therefore follows the messages the program has taken, not the
    // device.
    std::array<bool, 256> keyDown{};
    std::thread::id owner;
    bool ownerSet = false;
    // The cursor shows while this is 0 or more. It starts at 0, so one ShowCursor(false) hides the
    // cursor and a matching ShowCursor(true) shows it again.
    int cursorCount = 0;
    // Set by each cross-thread SendMessage so that WaitServicingSends wakes up to run it.
    Event sendArrived{false, false};
};

// A function-local static, built on first use, so callers reach it in any order of static
// initialisation.
State& S() {
    static State s;
    return s;
}

// A linear search by address that never reads through h, so a stale or foreign Handle gives false.
bool IsWindowLocked(State& s, Handle h) {
    if (!h) return false;
    for (auto& w : s.windows)
        if (w.get() == h) return true;
    return false;
}

// The first caller stays the owner until ResetWindowSystem clears ownerSet, and the checks after
// each call refuse other threads.
void ClaimOwnerLocked(State& s) {
    if (!s.ownerSet) {
        s.owner = std::this_thread::get_id();
        s.ownerSet = true;
    }
}

// Opens the default backend on first need. Failing to open it ends the process, so every caller
// gets a backend that is not null.
IWindowBackend* Backend() {
    State& s = S();
    IWindowBackend* b = s.backendPtr.load();
    if (b) return b;
    std::string why;
    if (!OpenDefaultBackend(&why)) {
        // Nothing can be shown, and the program must not go on unseen.
        WriteErrorLinef("meridalune: %s", why.c_str());
        FinishErrorOutput(kErrorOutputFinishNow);
        std::_Exit(1);
    }
    // The pointer is read again because a backend installed by SetBackend meanwhile is the one
    // that stays.
    return s.backendPtr.load();
}

}  // namespace

bool OpenDefaultBackend(std::string* why) {
    State& s = S();
    // Made outside the state's lock: opening a display can take long, or
    // never end when it does not answer, and a quit request (PostQuitMessage)
    // must get through meanwhile.
    static std::mutex opening;
    // Only one thread opens a backend at a time; a second caller waits here and then finds
    // backendPtr set.
    std::lock_guard<std::mutex> one(opening);
    if (s.backendPtr.load()) return true;
    std::unique_ptr<IWindowBackend> made = CreateDefaultBackend(why);
    if (!made) return false;
    std::lock_guard<std::mutex> g(s.lock);
    // One installed meanwhile (SetBackend) stays; this one goes after the lock.
    if (!s.backend) {
        s.backend = std::move(made);
        s.backendPtr = s.backend.get();
    }
    return true;
}

namespace {

// Reads only the atomic pointer, so any thread may call it once the lock is released. With no
// backend yet there is no WaitInput to end.
void WakeOwner() {
    if (IWindowBackend* b = S().backendPtr.load()) b->Wake();
}

// Completes, with result 0, every send still waiting for a window (or for all
// windows when h is null), so no sender stays blocked on a window that is gone.
void AbandonSendsLocked(State& s, Handle h) {
    for (auto it = s.sent.begin(); it != s.sent.end();) {
        if (!h || (*it)->h == h) {
            (*it)->result = 0;
            (*it)->done.Set();
            it = s.sent.erase(it);
        } else {
            ++it;
        }
    }
}

// Only the low byte picks the key, so wParam 0x141 marks key 0x41.
void NoteKeyLocked(State& s, const Msg& m) {
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            s.keyDown[m.wParam & 0xFF] = true;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            s.keyDown[m.wParam & 0xFF] = false;
            break;
        default:
            break;
    }
}

// Takes the next message: posted messages first, then WM_QUIT, then a due timer.
// Returns 1 for a message, 0 for WM_QUIT, -1 for none; sets *waitMs to the time
// until the next timer is due.
int TakeMessage(Msg* out, bool remove, uint32_t* waitMs) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    *waitMs = kInfinite;
    // A quit is taken only once the posted queue is empty, so messages posted even after
    // PostQuitMessage come first.
    if (!s.posted.empty()) {
        Msg m = s.posted.front();
        if (remove) {
            s.posted.pop_front();
            NoteKeyLocked(s, m);
        }
        // With out null the caller only learns whether something is ready, as WaitForInput uses
        // it.
        if (out) *out = m;
        return 1;
    }
    if (s.quitPending) {
        if (remove) s.quitPending = false;
        if (out) {
            *out = Msg{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WParam>(s.quitCode);
            out->time = TimeGetTime();
        }
        return 0;
    }
    uint32_t now = TimeGetTime();
    for (auto& t : s.timers) {
        // With the timer due at 0xFFFFFFF0 and now at 0x10, late is 32, so the timer is due even
        // across the wrap.
        int32_t late = static_cast<int32_t>(now - t.next);
        // The first due timer in list order wins, and the others are left for later calls.
        if (late >= 0) {
            if (out) {
                *out = Msg{};
                out->hwnd = t.h;
                out->message = WM_TIMER;
                out->wParam = t.id;
                out->time = now;
            }
            // Rescheduling from now rather than from the old due time drops missed periods instead
            // of delivering a burst of them.
            if (remove) t.next = now + t.interval;
            return 1;
        }
        // The time left: due at 1050 with now at 1000 gives late -50, so 50 ms.
        uint32_t left = static_cast<uint32_t>(-late);
        *waitMs = std::min(*waitMs, left);
    }
    return -1;
}

}  // namespace

// --- backend ---------------------------------------------------------------

void SetBackend(std::unique_ptr<IWindowBackend> backend) {
    // Installs a backend and takes ownership of it. A later OpenDefaultBackend then keeps this
    // one.
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.backend = std::move(backend);
    s.backendPtr = s.backend.get();
}

IWindowBackend* GetBackend() { return Backend(); }

// Returns everything to its first state. Windows and backend are moved out under the lock and torn
// down after it, so native windows are destroyed with no lock held and without WM_DESTROY.
void ResetWindowSystem() {
    State& s = S();
    std::vector<std::unique_ptr<WindowObject>> windows;
    std::unique_ptr<IWindowBackend> backend;
    {
        std::lock_guard<std::mutex> g(s.lock);
        windows.swap(s.windows);
        // Senders blocked on any window are released with result 0 before the windows go.
        AbandonSendsLocked(s, nullptr);
        s.posted.clear();
        s.timers.clear();
        s.classes.clear();
        s.quitPending = false;
        s.quitRequested = false;
        s.quitCode = 0;
        s.keyDown.fill(false);
        s.ownerSet = false;
        s.cursorCount = 0;
        // With the pointer cleared, a later Backend() opens a fresh backend instead of reaching
        // the one being destroyed.
        s.backendPtr = nullptr;
        backend = std::move(s.backend);
    }
    if (backend) {
        for (auto& w : windows) {
            backend->DestroyNativeWindow(w.get());
            NoteProgress();  // of the program's end (WorkProgress.h)
            EndStepBegins();
        }
        backend->SetCursorVisible(true);
    }
    // Cleared so that a send notice left from before does not wake the next WaitServicingSends.
    s.sendArrived.Reset();
    backend.reset();
    NoteProgress();
}

// --- classes and windows -----------------------------------------------------

uint16_t RegisterClass(const WindowClass& cls) {
    // An empty name, a missing procedure or a name already registered gives 0. Otherwise the class
    // gets the next atom counting up from 0xC000.
    if (cls.name.empty() || !cls.proc) return 0;
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.classes.count(cls.name)) return 0;
    s.classes[cls.name] = cls;
    return s.nextAtom++;
}

bool UnregisterClass(const std::u16string& name) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.classes.erase(name) != 0;
}

// Backend() runs before the lock so a first window can open the display. The window is listed only
// once its native window exists, and WM_CREATE comes last, where an answer of -1 undoes the whole
// creation.
Handle CreateWindow(const std::u16string& className, const std::u16string& title, uint32_t style,
                    uint32_t exStyle, int x, int y, int width, int height) {
    State& s = S();
    IWindowBackend* b = Backend();
    auto w = std::make_unique<WindowObject>();
    {
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.classes.find(className);
        if (it == s.classes.end()) return nullptr;
        ClaimOwnerLocked(s);
        // Only the owner thread may create windows; any other thread gets null.
        if (s.owner != std::this_thread::get_id()) return nullptr;
        w->proc = it->second.proc;
    }
    w->title = title;
    w->style = style;
    w->exStyle = exStyle;
    w->x = x;
    w->y = y;
    // Sizes are kept at 1 or more for both the object and the backend, so 0 x 480 becomes 1 x 480.
    w->width = std::max(width, 1);
    w->height = std::max(height, 1);
    w->visible = (style & WS_VISIBLE) != 0;
    Handle h = w.get();
    // If this fails, w is still owned here and is freed on return, so nothing is left listed.
    if (!b->CreateNativeWindow(h, title, w->x, w->y, w->width, w->height, w->visible,
                               (style & WS_CAPTION) == WS_CAPTION))
        return nullptr;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.windows.push_back(std::move(w));
    }
    if (CallWindowProc(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    return h;
}

// Sends WM_DESTROY while the window is still valid. It then unlists the window, drops its posted
// messages, timers and pending sends, and destroys the native window last. The object lives on in
// gone until the function returns.
bool DestroyWindow(Handle h) {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h) || s.owner != std::this_thread::get_id()) return false;
    }
    CallWindowProc(h, WM_DESTROY, 0, 0);
    std::unique_ptr<WindowObject> gone;
    {
        std::lock_guard<std::mutex> g(s.lock);
        auto it = std::find_if(s.windows.begin(), s.windows.end(), [h](auto& w) { return w.get() == h; });
        if (it == s.windows.end()) return false;  // destroyed while handling WM_DESTROY
        gone = std::move(*it);
        s.windows.erase(it);
        std::erase_if(s.posted, [h](const Msg& m) { return m.hwnd == h; });
        std::erase_if(s.timers, [h](const Timer& t) { return t.h == h; });
        AbandonSendsLocked(s, h);
    }
    Backend()->DestroyNativeWindow(h);
    return true;
}

bool IsWindow(Handle h) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return IsWindowLocked(s, h);
}

// Gives the first visible window in creation order, else the first window, else null. GetCursorPos
// places the pointer relative to it.
Handle GetInputWindow() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    for (auto& w : s.windows)
        if (w->visible) return w.get();
    return s.windows.empty() ? nullptr : s.windows.front().get();
}

bool SetWindowText(Handle h, const std::u16string& text) {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return false;
        h->title = text;
    }
    Backend()->SetTitle(h, text);
    return true;
}

std::u16string GetWindowText(Handle h) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return IsWindowLocked(s, h) ? h->title : std::u16string();
}

// Returns whether the window was visible before. The WS_VISIBLE bit of the style is kept in step
// with the flag.
bool ShowWindow(Handle h, int cmd) {
    State& s = S();
    bool was, visible, minimized;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return false;
        was = h->visible;
        switch (cmd) {
            case SW_HIDE:
                h->visible = false;
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                h->visible = true;
                h->minimized = true;
                break;
            default:
                h->visible = true;
                h->minimized = false;
                break;
        }
        h->style = h->visible ? (h->style | WS_VISIBLE) : (h->style & ~WS_VISIBLE);
        visible = h->visible;
        minimized = h->minimized;
    }
    Backend()->SetVisible(h, visible, minimized);
    return was;
}

bool IsWindowVisible(Handle h) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return IsWindowLocked(s, h) && h->visible;
}

uint32_t GetWindowLong(Handle h, int index) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsWindowLocked(s, h)) return 0;
    if (index == GWL_STYLE) return h->style;
    if (index == GWL_EXSTYLE) return h->exStyle;
    return 0;
}

// A style write applies WS_VISIBLE at once and always passes the decoration on. Visibility goes to
// the backend only when that bit changed, and always as not minimized. An exStyle write calls
// SetTopmost only when WS_EX_TOPMOST flipped.
uint32_t SetWindowLong(Handle h, int index, uint32_t value) {
    State& s = S();
    uint32_t old = 0;
    bool visible = false, decorated = false, styleChanged = false, exChanged = false;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return 0;
        if (index == GWL_STYLE) {
            old = h->style;
            h->style = value;
            h->visible = (value & WS_VISIBLE) != 0;
            styleChanged = true;
        } else if (index == GWL_EXSTYLE) {
            old = h->exStyle;
            h->exStyle = value;
            exChanged = ((old ^ value) & WS_EX_TOPMOST) != 0;
        }
        visible = h->visible;
        decorated = (h->style & WS_CAPTION) == WS_CAPTION;
    }
    if (styleChanged) {
        Backend()->SetDecorated(h, decorated);
        if (((old & WS_VISIBLE) != 0) != visible) Backend()->SetVisible(h, visible, false);
    }
    if (exChanged) Backend()->SetTopmost(h, (value & WS_EX_TOPMOST) != 0);
    return old;
}

bool SetWindowPos(Handle h, int x, int y, int width, int height) {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return false;
        h->x = x;
        h->y = y;
        h->width = std::max(width, 1);
        h->height = std::max(height, 1);
        width = h->width;
        height = h->height;
    }
    Backend()->SetGeometry(h, x, y, width, height);
    return true;
}

// The client origin is always 0,0, and right and bottom are the width and height.
bool GetClientRect(Handle h, Rect* out) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!out || !IsWindowLocked(s, h)) return false;
    *out = Rect{0, 0, h->width, h->height};
    return true;
}

// The screen rectangle of the client area itself, since no frame is added around it.
bool GetWindowRect(Handle h, Rect* out) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!out || !IsWindowLocked(s, h)) return false;
    *out = Rect{h->x, h->y, h->x + h->width, h->y + h->height};
    return true;
}

// Leaves the rectangle as it is, because window and client rectangles coincide here; only a null
// pointer fails.
bool AdjustWindowRect(Rect* r, uint32_t, bool, uint32_t) { return r != nullptr; }

Point GetScreenSize() { return Backend()->GetScreenSize(); }

// Keeps x and y in step with moves the native window reports. It changes no size and posts no
// WM_MOVE.
void internal::NoteNativeMove(Handle h, int x, int y) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsWindowLocked(s, h)) return;
    h->x = x;
    h->y = y;
}

// --- messages ----------------------------------------------------------------

bool PostMessage(Handle h, uint32_t message, WParam wParam, LParam lParam) {
    // Works from any thread, but posting to an unlisted Handle fails. The owner is woken so that a
    // blocked GetMessage sees the message.
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return false;
        Msg m;
        m.hwnd = h;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = TimeGetTime();
        s.posted.push_back(m);
    }
    WakeOwner();
    return true;
}

// On the owner thread the procedure runs at once. From any other thread the record is queued, and
// the sender blocks until the owner runs it or the window goes, which gives 0.
LResult SendMessage(Handle h, uint32_t message, WParam wParam, LParam lParam) {
    State& s = S();
    SentMessage rec;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return 0;
        if (s.owner == std::this_thread::get_id()) {
            // Same thread: a direct call, outside the lock.
        } else {
            rec.h = h;
            rec.message = message;
            rec.wParam = wParam;
            rec.lParam = lParam;
            s.sent.push_back(&rec);
        }
    }
    // rec.h doubles as the flag for the queued path, since it is set only there.
    if (!rec.h) return CallWindowProc(h, message, wParam, lParam);
    // Both wake paths matter: sendArrived reaches an owner blocked in WaitServicingSends, and Wake
    // reaches one blocked in the backend's WaitInput.
    s.sendArrived.Set();
    WakeOwner();
    rec.done.Wait();
    return rec.result;
}

// Callable from any thread. A second call before the quit is taken only replaces the exit code.
void PostQuitMessage(int exitCode) {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.quitPending = true;
        s.quitCode = exitCode;
    }
    s.quitRequested = true;
    WakeOwner();
}

bool QuitRequested() { return S().quitRequested.load(); }

// Runs queued sends one by one, each popped under the lock and run without it, so a procedure may
// send or post in turn. Returns true if any ran, and false at once on any thread but the owner.
bool ServiceSentMessages() {
    State& s = S();
    bool any = false;
    for (;;) {
        SentMessage* rec;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (!s.ownerSet || s.owner != std::this_thread::get_id() || s.sent.empty()) return any;
            rec = s.sent.front();
            s.sent.pop_front();
        }
        rec->result = CallWindowProc(rec->h, rec->message, rec->wParam, rec->lParam);
        rec->done.Set();
        any = true;
    }
}

namespace {
// Returns -2 off the owner thread, which GetMessage reports as -1 and PeekMessage as nothing.
int NextMessage(Msg* out, bool wait, bool remove) {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        ClaimOwnerLocked(s);
        if (s.owner != std::this_thread::get_id()) return -2;
    }
    IWindowBackend* b = Backend();
    for (;;) {
        // Each round runs sends, turns device input into posted messages and then takes one
        // message, so input polled in this round is already visible to the take.
        ServiceSentMessages();
        b->PollInput();
        uint32_t waitMs;
        int r = TakeMessage(out, remove, &waitMs);
        if (r >= 0) return r;
        if (!wait) return -1;
        {
            // A send that arrived after the service above must not wait for input.
            std::lock_guard<std::mutex> g(s.lock);
            if (!s.sent.empty()) continue;
        }
        // waitMs is the time to the next timer, or kInfinite with none, so a timer ends the wait
        // on time.
        b->WaitInput(waitMs);
    }
}
}  // namespace

// One idle round of GetMessage that takes nothing. It returns at once if a message, quit, due
// timer or send is ready, and otherwise waits at most the shorter of timeoutMs and the next timer.
// Off the owner it returns at once.
void WaitForInput(uint32_t timeoutMs) {
    if (!IsOwnerThread()) return;
    ServiceSentMessages();
    IWindowBackend* b = Backend();
    b->PollInput();
    uint32_t timerMs;
    if (TakeMessage(nullptr, false, &timerMs) >= 0) return;
    {
        State& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.sent.empty()) return;
    }
    b->WaitInput(std::min(timeoutMs, timerMs));
}

// Returns 1 for a message, 0 for WM_QUIT and -1 off the owner thread, and blocks otherwise.
int GetMessage(Msg* out) {
    int r = NextMessage(out, true, true);
    if (r == -2) return -1;
    return r;
}

// With remove false the message stays, and a due timer is not rescheduled either, so the same
// timer shows up again.
bool PeekMessage(Msg* out, bool remove) { return NextMessage(out, false, remove) >= 0; }

// Does nothing, so no WM_CHAR is made here from key messages.
void TranslateMessage(const Msg*) {}

// A message without a window, WM_QUIT among them, is not dispatched and gives 0.
LResult DispatchMessage(const Msg* msg) {
    if (!msg || !msg->hwnd) return 0;
    return CallWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The procedure is read under the lock and called after it is released, so it may call any
// function here. A window already gone gives 0.
LResult CallWindowProc(Handle h, uint32_t message, WParam wParam, LParam lParam) {
    WindowProc proc;
    {
        State& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h)) return 0;
        proc = h->proc;
    }
    return proc ? proc(h, message, wParam, lParam) : DefWindowProc(h, message, wParam, lParam);
}

// Alt+F4 on a system key-down becomes WM_SYSCOMMAND with SC_CLOSE, which becomes WM_CLOSE, which
// destroys the window. Each step is sent to the window's own procedure, so that procedure can stop
// the chain.
LResult DefWindowProc(Handle h, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(h);
            return 0;
        case WM_SYSKEYDOWN:
            if ((wParam & 0xFFFF) == VK_F4 && (static_cast<uint32_t>(lParam) & kKeyContextAlt))
                SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off, so 0xF061 still counts as a close.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(h, WM_CLOSE, 0, 0);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        default:
            return 0;
    }
}

// Waits on the caller's objects plus sendArrived. On the owner, a send wakes the wait, is run, and
// the wait resumes with what is left of timeoutMs: 100 ms with 30 spent goes on for 70. Results
// for the caller's objects pass through unchanged.
uint32_t WaitServicingSends(Waitable* const* objs, size_t count, uint32_t timeoutMs) {
    if (!IsOwnerThread()) return WaitForObjects(objs, count, timeoutMs);
    State& s = S();
    std::vector<Waitable*> all(objs, objs + count);
    all.push_back(&s.sendArrived);
    uint32_t start = TimeGetTime();
    for (;;) {
        ServiceSentMessages();
        uint32_t left = timeoutMs;
        if (timeoutMs != kInfinite) {
            uint32_t spent = TimeGetTime() - start;
            left = spent >= timeoutMs ? 0 : timeoutMs - spent;
        }
        uint32_t r = WaitForObjects(all.data(), all.size(), left);
        if (r == kWaitObject0 + count) continue;  // a send arrived: handle it, wait on
        return r;
    }
}

size_t PendingSends() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.sent.size();
}

// Before any owner is claimed, both IsOwnerThread and OnOtherThread give false.
bool IsOwnerThread() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.ownerSet && s.owner == std::this_thread::get_id();
}

bool internal::OnOtherThread() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.ownerSet && s.owner != std::this_thread::get_id();
}

// --- timers --------------------------------------------------------------------

uintptr_t SetTimer(Handle h, uintptr_t id, uint32_t intervalMs) {
    // Setting an id the window already has restarts that timer with the new interval. Id 0 is
    // refused, since 0 is the failure result, and intervals below 10 ms become 10. The owner is
    // woken so its wait shortens to the new timer.
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!IsWindowLocked(s, h) || id == 0) return 0;
        intervalMs = std::max<uint32_t>(intervalMs, 10);
        uint32_t next = TimeGetTime() + intervalMs;
        auto it = std::find_if(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return t.h == h && t.id == id; });
        if (it != s.timers.end()) {
            it->interval = intervalMs;
            it->next = next;
        } else {
            s.timers.push_back(Timer{h, id, intervalMs, next});
        }
    }
    WakeOwner();
    return id;
}

// True only if a matching timer was there to remove.
bool KillTimer(Handle h, uintptr_t id) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return std::erase_if(s.timers, [&](const Timer& t) { return t.h == h && t.id == id; }) != 0;
}

// --- keyboard, cursor and desktop services --------------------------------------

int16_t GetKeyState(uint32_t vk) {
    // Reports only the down bit, 0x8000, which reads as a negative int16, and keeps no toggle
    // state.
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.keyDown[vk & 0xFF] ? static_cast<int16_t>(0x8000) : 0;
}

bool GetCursorPos(Point* out) {
    if (!out) return false;
    // The pointer where the input window's own motion and button events last
    // put it; a desktop's global pointer state does not always follow them.
    int32_t x, y;
    DeviceInput::LastPointer(&x, &y);
    Rect r;
    // The pointer is in client pixels of the input window, and adding that window's position gives
    // screen pixels: (10, 20) in a window at (100, 50) becomes (110, 70). With no window the
    // client value is returned as it is.
    if (Handle h = GetInputWindow(); h && GetWindowRect(h, &r)) {
        x += r.left;
        y += r.top;
    }
    *out = Point{x, y};
    return true;
}

bool ScreenToClient(Handle h, Point* p) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!p || !IsWindowLocked(s, h)) return false;
    // The inverse of that offset: the window's stored position is subtracted.
    p->x -= h->x;
    p->y -= h->y;
    return true;
}

// Returns the new count. The backend is told only when the count crosses between -1 and 0, so two
// hides and then one show leave -1 and the cursor hidden.
int ShowCursor(bool show) {
    State& s = S();
    int count;
    bool visibleBefore, visibleAfter;
    {
        std::lock_guard<std::mutex> g(s.lock);
        visibleBefore = s.cursorCount >= 0;
        s.cursorCount += show ? 1 : -1;
        count = s.cursorCount;
        visibleAfter = count >= 0;
    }
    if (visibleBefore != visibleAfter) Backend()->SetCursorVisible(visibleAfter);
    return count;
}

// The owner window is not passed on; the backend shows the box on its own.
int MessageBox(Handle, const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    return Backend()->MessageBox(text, caption, flags);
}

void SetScreenSaverEnabled(bool enabled) { Backend()->SetScreenSaverEnabled(enabled); }

namespace {
// Atomic so that the shut-down may be set and read from different threads.
std::atomic<void (*)()> g_endAtOnce{nullptr};
}  // namespace

void SetEndAtOnce(void (*shutDown)()) { g_endAtOnce = shutDown; }

void EndAtOnce() {
    // Whatever the shut-down meets on its way (another call that cannot
    // return) ends the process without running it again.
    static std::atomic<bool> ending{false};
    // Only the first caller runs the shut-down, and any later or nested caller goes straight to
    // _Exit.
    if (!ending.exchange(true)) {
        // Off the owner thread, std::exit takes the normal way out, with exit handlers and static
        // destructors, instead of the shut-down.
        if (!IsOwnerThread()) std::exit(0);
        if (void (*shutDown)() = g_endAtOnce.load()) shutDown();
        // The graphics driver's threads end with the process (the call the
        // loss was met in still holds them); every thread of the program's own
        // must have ended by now, as at any other end.
        if (const int left = Thread::CountRunning(); left > 0)
            WriteErrorLinef("meridalune: %d threads still running at exit (the program's own)", left);
    }
    // The call this came from never returns, and no exit handler or static
    // destructor runs with it half-way: what had to be written was written,
    // and the lines go out within a bound.
    FinishErrorOutput(kErrorOutputFinish);
    std::_Exit(0);
}

}  // namespace wnd
