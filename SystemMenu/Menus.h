#pragma once
// The library's eleven static objects. They are members of one object so that
// they are built in this order at load and destroyed in reverse at unload.

#include "SystemMenu/BackLogView.h"
#include "SystemMenu/ConfigMenu.h"
#include "SystemMenu/ExitView.h"
#include "SystemMenu/MenuBar.h"
#include "SystemMenu/RouteMap.h"
#include "SystemMenu/SaveFeelView.h"
#include "SystemMenu/SaveLoad.h"
#include "SystemMenu/SceneCheck.h"
#include "SystemMenu/SceneView.h"
#include "SystemMenu/SomconSet.h"
#include "SystemMenu/TitleView.h"

namespace MENU {

struct MenuSet {
    ConfigMenu config;
    BackLogView backLog;
    SaveLoad saveLoad;
    TitleView title;
    SceneView scene;
    RouteMap routeMap;
    SomconSet somcon;
    ExitView exit;
    SaveFeelView saveFeel;
    SceneCheck sceneCheck;
    FILM::MenuBar menuBar;
};

MenuSet& Menus();

}  // namespace MENU
