#include "SystemMenu/ExitView.h"

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {
constexpr ItemRect kItems[2] = {
    {230, 334, 166, 39, 1, 1},    // yes
    {404, 334, 167, 39, 168, 1},  // no
};
constexpr char16_t kClickMapStem[] = u"System/Exit/Popup";
}  // namespace

int32_t ExitView::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    const char16_t* base =
        quitVariant ? u"System/Exit/Popup_Exit.png" : u"System/Exit/Popup_Title.png";
    if (!LoadImages(base, u"System/Exit/Popup_Chip.png")) return 0;
    LoadShapedClickMap(kClickMapStem);
    for (int i = 0; i < 2; ++i) CreateItemSprite(itemSprites[i], kItems[i]);
    closeRequest = 0;
    device = newDevice;
    return 1;
}

int32_t ExitView::Term() {
    int32_t result = menuBase::Term();
    for (auto& sprite : itemSprites) sprite.Reset();
    return result;
}

int32_t ExitView::Select(int32_t item) {
    if (item == 0) {
        answer = 1;
        engine->SetMenuRequest(quitVariant ? REQ_QUIT : REQ_TITLE);
        return 0;
    }
    if (item == 1) {
        answer = 0;
        // A replay variant that was started is abandoned with the no.
        Menus().sceneCheck.replayFlag = 0;
        engine->SetMenuRequest(reMenu);
        return 0;
    }
    return 1;
}

int32_t ExitView::Process() {
    // The quit question is opened only by a request to quit (the close button,
    // the quit key, the title's exit item). Where it cannot be shown, it cannot
    // be answered either: the request stands as confirmed and the program ends
    // the way a yes ends it, rather than leaving the player no way out.
    if (!loaded && quitVariant) return Select(0);
    CursorStep();
    if (keyLeft) {
        hoverItem = hoverItem - 1 < 0 ? 0 : hoverItem - 1;
        keyNavigation = 1;
    } else if (keyRight) {
        hoverItem = hoverItem + 1 > 1 ? 1 : hoverItem + 1;
        keyNavigation = 1;
    }
    if (!DecideStep()) return 0;
    if (CancelStep()) {
        engine->SetMenuRequest(reMenu);
        return 0;
    }
    return closeRequest ? 0 : 1;
}

int32_t ExitView::OnResetDevice(IGfxDevice* newDevice) {
    menuBase::OnResetDevice(newDevice);
    if (!loaded) return 1;
    LoadShapedClickMap(kClickMapStem);
    for (int i = 0; i < 2; ++i) PlaceSprite(itemSprites[i].Get(), kItems[i]);
    return 1;
}

void ExitView::DrawContents() {
    if (!BindChipTexture()) return;
    if (IsItemValid(hoverItem) && itemSprites[hoverItem]) itemSprites[hoverItem]->Draw();
}

}  // namespace MENU
