#pragma once
// The program's one top-level window: its class and creation, the window
// procedure, the message pump of the main loop, the wait mode, and the small
// window operations the graphic base uses when it switches display modes.

#include <cstdint>
#include <functional>

#include "platform/core/Sync.h"
#include "platform/window/WindowSystem.h"

constexpr char16_t kScriptWindowClass[] = u"CRV_Class_ScriptWindow";
constexpr char16_t kScriptWindowTitle[] = u"CRV_Engine_ScriptWindow";
constexpr uint32_t kScriptWindowClassStyle = wnd::CS_HREDRAW | wnd::CS_VREDRAW | wnd::CS_OWNDC;  // 0x23
constexpr uint32_t kScriptWindowStyle = 0x90CA0000;  // popup, visible, caption, system menu, minimise box
// Posted by SetWaitMessageMode only to wake the pump; nobody handles it.
constexpr uint32_t kWakeMessage = wnd::WM_APP + 0xFF;

// Registers the class, creates the window with the client size of the engine
// settings centred on the screen, titles it with their "[Name]" and shows it. False when
// the class is registered already or the window cannot be made.
bool CreateScriptWindow(void* instance, wnd::WindowProc proc);
// Destroys the window and unregisters the class (shut-down and tests).
void DestroyScriptWindow();
// Null until created.
wnd::Handle GetMainWindow();

// The window procedure: WM_DESTROY quits, WM_COMMAND is ignored, WM_USER runs the
// comment dialog; every other message goes to the listeners, then to its handler
// or the default handling. The whole body runs under the window mutex.
wnd::LResult MainWindowProc(wnd::Handle hwnd, uint32_t message, wnd::WParam wParam, wnd::LParam lParam);
// The window mutex (re-entrant), held while the window procedure runs.
Mutex& GetWindowMutex();
// Who runs the modal comment dialog on WM_USER (the engine installs it: it picks
// the Japanese or English dialog and hands the text over); the device is in
// dialog-box mode while it runs. Nothing is shown while none is installed.
void SetCommentDialogRunner(std::function<void()> runner);

// One pass of the main loop's pump: with wait, block for one message first; then
// handle everything queued. False when the quit message was taken (*msg holds it).
bool PumpMessages(bool wait, wnd::Msg* msg);
// Whether the pump blocks; posts the wake message so a blocked pump re-reads it.
void SetWaitMessageMode(bool wait);
bool GetWaitMessageMode();

// The title becomes "AppName - text" (at most 2048 characters). Returns 1.
int SetWindowSubTitle(const char16_t* text);
bool ShowMainWindow(int showCommand);
// Clears the style bits applied last time and sets these.
void SetMainWindowStyle(uint32_t style, uint32_t exStyle);
// Outer size for a client size: (0, 0, outer width, outer height). False when a
// size is -1.
bool CalcWindowSize(wnd::Rect* out, int clientWidth, int clientHeight, bool menu);

// Messages to the main window from any thread. A send from another thread blocks
// until the main thread has handled it (it does so inside every wait it makes).
bool PostToMainWindow(uint32_t message, wnd::WParam wParam = 0, wnd::LParam lParam = 0);
wnd::LResult SendToMainWindow(uint32_t message, wnd::WParam wParam = 0, wnd::LParam lParam = 0);
