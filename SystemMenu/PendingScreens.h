#pragma once
// Screens whose behaviour is still to come: each carries the state that the
// mode protocol reads and sets, and for now ends at once, handing back to the
// game (in game) or to the title (title side). Each will move to a file of its
// own when it is built.

#include <string>

#include "SystemMenu/MenuBar.h"
#include "SystemMenu/BackLogView.h"
#include "SystemMenu/MenuBase.h"
#include "SystemMenu/RouteMap.h"
#include "SystemMenu/SaveFeelView.h"
#include "SystemMenu/SaveLoad.h"
#include "SystemMenu/SceneCheck.h"
#include "SystemMenu/SceneView.h"
#include "common/IMenuBar.h"
#include "common/PanelryExports.h"

namespace MENU {

// A screen that shows nothing and finishes at its first tick.
class PendingMenu : public menuBase {
public:
    int32_t Init(IGfxDevice* newDevice, IEngine* newEngine) override {
        device = newDevice;
        engine = newEngine;
        closeRequest = 0;
        return 1;
    }
    int32_t Select(int32_t) override { return 1; }
    int32_t Process() override {
        engine->SetMenuRequest(REQ_NONE);
        return 0;
    }

protected:
    void DrawContents() override {}
};

}  // namespace MENU
