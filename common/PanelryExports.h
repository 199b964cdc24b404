#pragma once
// Exported functions of the menu library (libpanelry): the mode protocol that
// tells the host which menu runs for a title-side mode or an in-game request,
// the hand-over of the user settings, and the small getters and setters through
// which the engine reads the settings the menus keep. Text is UTF-16; buffers
// are caller-owned with their capacity in characters. No export throws.

#include <cstdint>

struct IConfig;
struct IEngine;
struct IMenuBase;
struct IMenuBar;

#define PANELRY_API __attribute__((visibility("default")))

// Mode numbers of the title side (SystemInit, getNextMode).
constexpr int MODE_EXIT = -1;       // exit popup, quit variant
constexpr int MODE_START = 0;       // the host's start sequence; no menu here
constexpr int MODE_GAME = 1;        // the game; no menu here
constexpr int MODE_TITLE = 2;       // title screen
constexpr int MODE_LOAD = 3;        // save and load screen, load mode
constexpr int MODE_CONFIG = 4;      // settings screen
constexpr int MODE_REPLAY = 5;      // replay gallery
constexpr int MODE_ROUTEMAP = 6;    // route map from the title side
constexpr int MODE_SOMCON = 7;      // motion device notice popup
constexpr int MODE_SCENECHECK = 8;  // replay variant popup

// Request codes in game (setSystemInit, IEngine::SetMenuRequest).
constexpr int REQ_NONE = 0;        // back to the running game
constexpr int REQ_TITLE = 1;       // exit popup, return-to-title variant
constexpr int REQ_CONFIG = 2;      // settings screen
constexpr int REQ_BACKLOG = 3;     // back-log view
constexpr int REQ_SAVE = 4;        // save and load screen, save mode
constexpr int REQ_LOAD = 5;        // save and load screen, load mode
constexpr int REQ_ROUTEMAP = 6;    // route map in game
constexpr int REQ_SOMCON = 7;      // motion device notice popup
constexpr int REQ_LEAVE_GAME = 8;  // the engine ends the running game
constexpr int REQ_QUIT = 9;        // exit popup, quit variant
constexpr int REQ_SAVEFEEL = 10;   // feeling gauge popup

extern "C" {

// ---- User settings ---------------------------------------------------------
// Reads the library's settings (probing the motion device when it is switched
// on) and takes one reference to each menu.
PANELRY_API void SystemMenuInit(IConfig* config);
// Writes the library's settings, stops and closes the motion device, and drops
// the menus' references. Saving the file is the host's business.
PANELRY_API void SystemMenuExit(IConfig* config);
// Stores the menu bar in *out (no reference added).
PANELRY_API void SetMenuBar(IMenuBar** out);

// ---- Mode protocol ---------------------------------------------------------
// The title-side menu of a mode; *out is left as it was for modes without one.
// Always 1.
PANELRY_API int SystemInit(int mode, IMenuBase** out);
// The in-game menu of a request code; null for codes without one.
PANELRY_API void setSystemInit(int request, IMenuBase** out);
// The mode that follows when the title-side menu of mode has finished.
PANELRY_API int getNextMode(int mode, IEngine* engine);

// ---- Exit popup ------------------------------------------------------------
PANELRY_API int GetResFlag();
PANELRY_API void ResetFlag();
PANELRY_API void SetReMenu(int value);

// ---- Route map -------------------------------------------------------------
PANELRY_API int GetRouteLoad();
PANELRY_API void ResetRouteLoad();

// ---- Replay ----------------------------------------------------------------
// 1 and the next script of the running replay in out (never past capacity,
// always terminated when capacity > 0), or 0 and an empty text.
PANELRY_API int GetNextChapter(char16_t* out, int capacity);
PANELRY_API void SelectReadCheck();
PANELRY_API int GetSelectRead(int column);
PANELRY_API int GetReplay();

// ---- Save and load ---------------------------------------------------------
// The comment of the pending save, from the host's comment dialog.
PANELRY_API void CommentSet(const char16_t* text);

// ---- Settings --------------------------------------------------------------
PANELRY_API int GetMute();
PANELRY_API int GetMenVoice();
PANELRY_API int GetSkipFlag();
PANELRY_API int GetSuperSkipFlag();
PANELRY_API int GetAutoDraw();
PANELRY_API int GetMouseWheel();
PANELRY_API int GetDrawMessage();
PANELRY_API void SetDrawMessage(int value);
PANELRY_API void SetFullFlag(int value);
PANELRY_API int GetFullFlag();
PANELRY_API void SetWideFlag(int value);
PANELRY_API int GetWideFlag();
PANELRY_API void SetVistaDisplay(int value);
PANELRY_API int CheckVistaDisplay();
PANELRY_API void SetPageNo(int page);
PANELRY_API int GetErrorFlag();
PANELRY_API void ResetError(int value);
// (11 - level of kind) x master: kind 0 voice, 1 sound effects, 2 music, 3 the
// fixed level 2.
PANELRY_API float GetMasterVolume(int kind);
PANELRY_API void SetMasterVolume(int up);

// ---- Motion device ---------------------------------------------------------
PANELRY_API int SomMove(int value);
PANELRY_API int SomStop();
PANELRY_API int GetSomFlag();

}  // extern "C"
