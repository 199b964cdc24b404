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

PANELRY_API int GetNextChapter(char16_t* out, int capacity) {
    // No replay list is kept yet: there is never a next script.
    if (out && capacity > 0) out[0] = 0;
    return 0;
}

PANELRY_API void SelectReadCheck() {
    auto& read = Menus().scene.selectRead;
    std::fill(std::begin(read), std::end(read), 0);
}

PANELRY_API int GetSelectRead(int column) {
    // Callers keep to 0..2; anything else reads as not read.
    if (column < 0 || column > 2) return 0;
    return Menus().scene.selectRead[column];
}

PANELRY_API int GetReplay() { return Menus().sceneCheck.replayFlag; }

PANELRY_API void CommentSet(const char16_t* text) {
    Menus().saveLoad.SetComment(text);
}

}  // extern "C"
