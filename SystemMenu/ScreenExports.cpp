// Exports that read and set the state of the exit popup, the route map, the
// replay screens and the save screen.

#include <algorithm>

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"

using MENU::Menus;

extern "C" {

PANELRY_API int GetResFlag() { return Menus().exit.answer; }
PANELRY_API void ResetFlag() { Menus().exit.answer = 0; }
PANELRY_API void SetReMenu(int value) { Menus().exit.reMenu = value; }

PANELRY_API int GetRouteLoad() { return Menus().routeMap.routeLoad; }
PANELRY_API void ResetRouteLoad() { Menus().routeMap.routeLoad = 0; }

PANELRY_API int GetNextChapter(char16_t* out, int capacity) { return Menus().scene.NextChapter(out, capacity); }

PANELRY_API void SelectReadCheck() { Menus().scene.SelectReadCheck(); }

PANELRY_API int GetSelectRead(int column) { return Menus().scene.GetSelectRead(column); }

PANELRY_API int GetReplay() { return Menus().sceneCheck.replayFlag; }

PANELRY_API void CommentSet(const char16_t* text) {
    Menus().saveLoad.SetComment(text);
}

}  // extern "C"
