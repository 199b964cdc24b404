#pragma once
// The window-message layer: window classes and windows, the message queue of
// the thread that owns the windows, cross-thread sends, timers, key state and
// the desktop services, over one backend (SDL2 or headless).
//
// Semantics follow the classic desktop model the program was built on:
// - posted messages queue up; GetMessage blocks, PeekMessage does not;
// - a send from the owning thread calls the window procedure directly; a send
//   from another thread blocks the sender until the owning thread has handled
//   it, and the owning thread handles pending sends inside every wait it makes
//   (GetMessage, PeekMessage, WaitServicingSends);
// - WM_TIMER is produced when a timer is due and nothing else is queued;
// - WM_QUIT is returned once the posted messages before it are gone.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Sync.h"
#include "platform/window/MessageCodes.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/WindowTypes.h"

namespace wnd {

struct WindowClass {
    std::u16string name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
};

// --- backend -------------------------------------------------------------
// Installs a backend (the previous one is destroyed; windows must be gone).
void SetBackend(std::unique_ptr<IWindowBackend> backend);
// The installed backend; the default one is chosen on first use.
IWindowBackend* GetBackend();
// The default backend: headless when MERIDALUNE_HEADLESS asks for it (1, yes,
// true or on, in any case), else a window on the display (SDL2): 0, no, false,
// off, empty or unset (platform/core/HeadlessChoice.h). Null, and *why set,
// when the variable holds any other value (the line names it and the values
// it takes), or when a window is wanted but none a person can see can be had:
// no display is set, it cannot be opened, or the only video driver left shows
// nothing; that reason ends with how to run without a window.
std::unique_ptr<IWindowBackend> CreateDefaultBackend(std::string* why);
// Installs the default backend unless one is installed; false (and *why) as
// CreateDefaultBackend. The program calls it first thing, so that a start
// that cannot show its window ends before anything else was done. A backend
// first needed without it (tests) is chosen the same way, and the process
// ends with the reason when there is none.
bool OpenDefaultBackend(std::string* why);
// For a program that was asked to end and has not ended: callable from any
// thread, it leaves the display, which may have stopped answering (its server
// stopped, the link to it went silent). The display counts as lost from then
// on and the connections to it are shut down, so that a call that waits on it
// returns, or ends the program from there with its usual shut-down, as when
// the display goes away. Nothing where no display is used.
void AbandonDisplay();
// Destroys every window and class, empties the queue, timers, key state and
// quit request, and drops the backend. Used at process end and between tests.
void ResetWindowSystem();

// --- classes and windows ---------------------------------------------------
// Returns a class atom, or 0 when the name is registered already or invalid.
uint16_t RegisterClass(const WindowClass& cls);
bool UnregisterClass(const std::u16string& name);
// Client geometry in screen pixels. The calling thread owns the window. WM_CREATE
// is sent before the window is returned (a result of -1 refuses the window).
Handle CreateWindow(const std::u16string& className, const std::u16string& title, uint32_t style,
                    uint32_t exStyle, int x, int y, int width, int height);
// Sends WM_DESTROY, then removes the window.
bool DestroyWindow(Handle h);
bool IsWindow(Handle h);
// The window that receives device input (first visible window, else the first one).
Handle GetInputWindow();

bool SetWindowText(Handle h, const std::u16string& text);
std::u16string GetWindowText(Handle h);
// Returns whether the window was visible before.
bool ShowWindow(Handle h, int showCommand);
bool IsWindowVisible(Handle h);
uint32_t GetWindowLong(Handle h, int index);
// Returns the previous value.
uint32_t SetWindowLong(Handle h, int index, uint32_t value);
// Position and size of the client area in screen pixels.
bool SetWindowPos(Handle h, int x, int y, int width, int height);
bool GetClientRect(Handle h, Rect* out);
bool GetWindowRect(Handle h, Rect* out);
// Outer rectangle for a client rectangle. The window manager draws the frame
// here, so the outer size is the client size.
bool AdjustWindowRect(Rect* r, uint32_t style, bool menu, uint32_t exStyle);
Point GetScreenSize();

// --- messages --------------------------------------------------------------
bool PostMessage(Handle h, uint32_t message, WParam wParam, LParam lParam);
LResult SendMessage(Handle h, uint32_t message, WParam wParam, LParam lParam);
// Queues WM_QUIT with the exit code; callable from any thread.
void PostQuitMessage(int exitCode);
// Whether a quit was posted: true from the first PostQuitMessage on, also once
// the pump has taken WM_QUIT, until ResetWindowSystem. A wait for the user (a
// message box) ends early then. Callable from any thread.
bool QuitRequested();
// 1 for a message, 0 for WM_QUIT, -1 when called off the owning thread.
int GetMessage(Msg* out);
// True when a message was taken (or looked at, remove=false).
bool PeekMessage(Msg* out, bool remove = true);
// Nothing to translate here: characters arrive as key codes. Kept for the shape of
// the pump.
void TranslateMessage(const Msg* msg);
LResult DispatchMessage(const Msg* msg);
LResult CallWindowProc(Handle h, uint32_t message, WParam wParam, LParam lParam);
// The default handling: WM_CLOSE destroys the window, Alt+F4 asks to close it,
// WM_MOUSEACTIVATE activates; everything else answers 0.
LResult DefWindowProc(Handle h, uint32_t message, WParam wParam, LParam lParam);
// Runs the sends waiting for the owning thread; true when one ran. No-op off it.
bool ServiceSentMessages();
// WaitForObjects for the owning thread: pending sends are handled while it waits.
// Off the owning thread this is plain WaitForObjects.
uint32_t WaitServicingSends(Waitable* const* objs, size_t count, uint32_t timeoutMs);
// On the owning thread: returns when a message may be waiting (posted, sent, a
// timer due, device input) or after timeoutMs; pending sends are handled first.
// Used to pace a loop without missing input.
void WaitForInput(uint32_t timeoutMs);
// Sends waiting for the owning thread (diagnostics and tests).
size_t PendingSends();
// True on the thread that owns the windows (the one that created the first window,
// or the first caller of GetMessage/PeekMessage when there is none).
bool IsOwnerThread();

// --- timers ----------------------------------------------------------------
// Posts WM_TIMER (wParam = id) every intervalMs; a timer with the same window and
// id is replaced. Returns the id, 0 on failure.
uintptr_t SetTimer(Handle h, uintptr_t id, uint32_t intervalMs);
bool KillTimer(Handle h, uintptr_t id);

// --- keyboard, cursor and desktop services ---------------------------------
// High bit (0x8000) set while the key is down, as of the last key message taken
// from the queue.
int16_t GetKeyState(uint32_t vk);
// Pointer position in screen pixels: the last position the input window's
// pointer events carried (client pixels), placed on the screen by the window's
// client origin.
bool GetCursorPos(Point* out);
bool ScreenToClient(Handle h, Point* p);
// Adds or removes one from the display counter; the cursor shows while it is not
// negative. Returns the new counter.
int ShowCursor(bool show);
int MessageBox(Handle owner, const std::u16string& text, const std::u16string& caption, uint32_t flags);
void SetScreenSaverEnabled(bool enabled);

// --- the end from inside a backend call ---------------------------------------
// The program's shut-down for the case where the process must end from inside
// a backend call that cannot return (the display went away while the call
// waited on it, or inside its graphics driver). Run on the owner thread from
// there, it takes the program down as usual (settings saved, threads
// stopped); the process then ends with exit code 0. Set once at start-up.
void SetEndAtOnce(void (*shutDown)());
// Runs that shut-down (once), tells on stderr of any thread of the program's
// own (Thread.h) still running after it, and ends the process with exit code
// 0. Off the owner thread, where the shut-down cannot run, the process ends
// through exit(0) and its exit handlers.
[[noreturn]] void EndAtOnce();

}  // namespace wnd
