// The library's static objects and the hand-over of the user settings.

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {
MenuSet g_menus;

// The ten menus in the order they take and drop the library's reference.
template <class F>
void ForEachMenu(F f) {
    MenuSet& m = g_menus;
    IMenuBase* order[] = {&m.config, &m.backLog,  &m.saveLoad, &m.scene,    &m.title,
                          &m.routeMap, &m.somcon, &m.exit,     &m.saveFeel, &m.sceneCheck};
    for (IMenuBase* menu : order) f(menu);
}
}  // namespace

MenuSet& Menus() { return g_menus; }

}  // namespace MENU

using MENU::Menus;

extern "C" {

PANELRY_API void SystemMenuInit(IConfig* config) {
    Menus().config.LoadSettings(config);
    MENU::ForEachMenu([](IMenuBase* menu) { menu->AddRef(); });
}

PANELRY_API void SystemMenuExit(IConfig* config) {
    Menus().config.SaveSettings(config);
    MENU::ForEachMenu([](IMenuBase* menu) { menu->Release(); });
}

PANELRY_API void SetMenuBar(IMenuBar** out) {
    if (out) *out = &Menus().menuBar;
}

}  // extern "C"
