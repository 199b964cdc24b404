/*
 * Names the window-message numbers together with the bit flags carried in their wParam and lParam,
 * and the style, show, window-long and message-box values the window calls take. All are
 * compile-time constants in namespace wnd. The window system and its backends compare and build
 * messages with them.
 */
#pragma once
// Window-message numbers and the flag values that travel with them. The numbers
// are the classic desktop ones, so stored key tables and private message ranges
// keep their meaning.

#include <cstdint>

namespace wnd {

// A message that asks for nothing; DefWindowProc answers 0 to it, as to any message it does not
// handle.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
// DefWindowProc answers this by destroying the window, so a procedure that wants to ask first must
// handle it itself.
constexpr uint32_t WM_CLOSE = 0x0010;
// Never posted to a window. GetMessage makes it from PostQuitMessage's request once the posted
// queue is empty, and returns 0 for it.
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
// Key messages carry the virtual key in wParam. Taking one from the queue records the low byte as
// down or up, which GetKeyState reads back.
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
// Made by the message loop when a SetTimer timer is due, with the timer id in wParam; it is never
// queued.
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
// Numbers from WM_USER up to below WM_APP, and those from WM_APP up, are free for a program's own
// messages.
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// Key-message lParam bits.
constexpr uint32_t kKeyContextAlt = 1u << 29;     // Alt was down
constexpr uint32_t kKeyPreviousDown = 1u << 30;   // auto-repeat
constexpr uint32_t kKeyTransitionUp = 1u << 31;   // key released

// Mouse-message wParam flags.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_XBUTTON1 = 0x0020;
constexpr uint32_t MK_XBUTTON2 = 0x0040;
// Which X button a message is about, in contrast to the MK_ flags, which give the state of every
// button and modifier at once.
constexpr uint32_t XBUTTON1 = 0x0001;
constexpr uint32_t XBUTTON2 = 0x0002;
// One wheel notch; a wheel message's delta counts in these units, so 240 means two notches.
constexpr int32_t WHEEL_DELTA = 120;

// WM_MOUSEACTIVATE answers.
constexpr intptr_t MA_ACTIVATE = 1;
// Activates the window and drops the mouse message that caused it; DefWindowProc answers
// MA_ACTIVATE instead.
constexpr intptr_t MA_ACTIVATEANDEAT = 2;

// WM_ACTIVATE states.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;

// WM_SYSCOMMAND commands.
constexpr uint32_t SC_CLOSE = 0xF060;

// WM_SIZE kinds.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;

// Show commands.
constexpr int SW_HIDE = 0;
// ShowWindow reads SW_HIDE as hidden and both minimize commands as shown and minimized. It reads
// every other value as shown and restored.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
// CreateWindow and SetWindowLong take this bit as the window's shown state, and ShowWindow keeps
// it in step.
constexpr uint32_t WS_VISIBLE = 0x10000000;
// Two bits, one of which is WS_BORDER. The window code tests (style & WS_CAPTION) == WS_CAPTION,
// so a bare border does not count as decorated.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// An extended-style bit. Flipping it through SetWindowLong(GWL_EXSTYLE) asks the backend to keep
// the window above others.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_OWNDC = 0x0020;

// Window-long indices.
constexpr int GWL_STYLE = -16;
// These indices select the two style words; Get/SetWindowLong read any other index as 0 and store
// nothing for it.
constexpr int GWL_EXSTYLE = -20;

// Message-box flags and answers.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_YESNO = 0x0004;
// Icon flags sit above the button-kind bits, so one of each can be or-ed together, e.g. MB_YESNO |
// MB_ICONWARNING = 0x0034.
constexpr uint32_t MB_ICONERROR = 0x0010;
constexpr uint32_t MB_ICONWARNING = 0x0030;
// The answers a message box returns: MB_OKCANCEL gives IDOK or IDCANCEL, and MB_YESNO gives IDYES
// or IDNO.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

}  // namespace wnd
