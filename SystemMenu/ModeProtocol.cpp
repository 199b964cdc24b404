// Which menu belongs to a title-side mode or an in-game request code, and
// which mode follows when a title-side menu has finished.

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"

using MENU::Menus;

extern "C" {

// Gives the menu object for a title-side mode and sets that menu's flags first. The exit popup is
// always the quit variant here, the save/load screen opens for loading, and the route map opens as
// out of game. An unknown mode sets no menu and still returns 1.
PANELRY_API int SystemInit(int mode, IMenuBase** out) {
    MENU::MenuSet& m = Menus();
    IMenuBase* menu = nullptr;
    switch (mode) {
        case MODE_EXIT:
            m.exit.quitVariant = 1;
            menu = &m.exit;
            break;
        case MODE_TITLE: menu = &m.title; break;
        case MODE_LOAD:
            m.saveLoad.saveMode = 0;
            menu = &m.saveLoad;
            break;
        case MODE_CONFIG: menu = &m.config; break;
        case MODE_REPLAY: menu = &m.scene; break;
        case MODE_ROUTEMAP:
            m.routeMap.inGame = 0;
            menu = &m.routeMap;
            break;
        case MODE_SOMCON: menu = &m.somcon; break;
        case MODE_SCENECHECK: menu = &m.sceneCheck; break;
        default: break;
    }
    // *out is written only for a known mode, so for an unknown mode the caller's pointer keeps its
    // value. Modes not listed in the switch are also recorded as reMenu.
    if (menu && out) *out = menu;
    // A quit popup over a popup leads back to the menu under that popup.
    if (mode != MODE_EXIT && mode != MODE_SOMCON && mode != MODE_SCENECHECK) m.exit.reMenu = mode;
    return 1;
}

// The in-game counterpart: title and quit requests share the exit popup and differ only in
// quitVariant, and save and load share one screen. Unlike SystemInit, an unknown request sets *out
// to null.
PANELRY_API void setSystemInit(int request, IMenuBase** out) {
    MENU::MenuSet& m = Menus();
    IMenuBase* menu = nullptr;
    switch (request) {
        case REQ_TITLE:
        case REQ_QUIT:
            m.exit.quitVariant = request == REQ_QUIT;
            menu = &m.exit;
            break;
        case REQ_CONFIG: menu = &m.config; break;
        case REQ_BACKLOG: menu = &m.backLog; break;
        case REQ_SAVE:
        case REQ_LOAD:
            m.saveLoad.saveMode = request == REQ_SAVE;
            menu = &m.saveLoad;
            break;
        case REQ_ROUTEMAP:
            m.routeMap.inGame = 1;
            menu = &m.routeMap;
            break;
        case REQ_SOMCON: menu = &m.somcon; break;
        case REQ_SAVEFEEL: menu = &m.saveFeel; break;
        default: break;
    }
    if (out) *out = menu;
}

PANELRY_API int getNextMode(int mode, IEngine* engine) {
    MENU::MenuSet& m = Menus();
    // A start request of -1 means none; without an engine there is never one.
    const bool startRequest = engine && engine->GetStartRequest() != -1;
    switch (mode) {
        case MODE_TITLE: return m.title.NextMode();
        // A save picked on the load screen goes straight into the game; otherwise the screen's
        // route-map button wins over a close request.
        case MODE_LOAD:
            if (startRequest) return MODE_GAME;
            if (m.saveLoad.toRouteMap) return MODE_ROUTEMAP;
            return m.saveLoad.GetCloseRequest() ? MODE_EXIT : MODE_TITLE;
        case MODE_CONFIG:
            if (m.config.deviceError) return MODE_SOMCON;
            return m.config.GetCloseRequest() ? MODE_EXIT : MODE_TITLE;
        case MODE_REPLAY:
            // A replay that has started or been requested goes into the game; the scene's popup
            // request leads to the scene check.
            if (startRequest || m.scene.replayStarted) return MODE_GAME;
            if (m.scene.popupRequested) return MODE_SCENECHECK;
            return m.scene.GetCloseRequest() ? MODE_EXIT : MODE_TITLE;
        case MODE_ROUTEMAP:
            if (m.routeMap.GetCloseRequest()) return MODE_EXIT;
            return startRequest ? MODE_GAME : MODE_LOAD;
        case MODE_SOMCON: return MODE_CONFIG;
        // The scene check returns to the replay screen unless it started the replay.
        case MODE_SCENECHECK: return m.scene.replayStarted ? MODE_GAME : MODE_REPLAY;
        // The exit popup goes back to the mode that the last SystemInit recorded, which is never
        // the exit, somcon or scene-check mode.
        case MODE_EXIT: return m.exit.reMenu;
        // Any mode not handled above falls back to the title.
        default: return MODE_TITLE;
    }
}

}  // extern "C"
