#pragma once
// Screens whose behaviour is still to come: each carries the state that the
// mode protocol reads and sets, and for now ends at once, handing back to the
// game (in game) or to the title (title side). Each will move to a file of its
// own when it is built.

#include <string>

#include "SystemMenu/MenuBase.h"
#include "SystemMenu/SaveLoad.h"
#include "SystemMenu/SceneCheck.h"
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

class BackLogView : public PendingMenu {};

class SceneView : public PendingMenu {
public:
    int replayStarted = 0;
    int popupRequested = 0;
    int selectRead[3] = {0, 0, 0};
};

class RouteMap : public PendingMenu {
public:
    int inGame = 0;
    int routeLoad = 0;
};

class SaveFeelView : public PendingMenu {};

}  // namespace MENU

namespace FILM {

// The in-game menu bar; for now it shows nothing.
class MenuBar : public InterfaceBaseNoRef<IMenuBar> {
public:
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice* newDevice) override {
        device = newDevice;
        return 1;
    }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }
    int32_t Init(IGfxDevice* newDevice, IEngine* newEngine) override {
        device = newDevice;
        engine = newEngine;
        return 1;
    }
    int32_t Process(uint32_t) override { return 1; }
    int32_t SetSpeedChanged(int32_t) override { return 1; }
    int32_t SetRewindArmed(int32_t) override { return 1; }
    int32_t UpdatePauseButton() override { return 1; }
    int32_t Rewind() override { return 1; }
    int32_t ToggleAutoMode() override { return 1; }
    int32_t SetFeelGauge(IEngine*) override { return 1; }

private:
    IGfxDevice* device = nullptr;
    IEngine* engine = nullptr;
};

}  // namespace FILM
