/*
 * Runs a one-button notice popup. Init loads its pictures, shaped click map and the button's
 * sprite; Process moves the cursor and lets DecideStep pick; Select of item 0 asks the engine for
 * the settings menu and returns 0. A device reset reloads the click map and places the sprite
 * again.
 */
#include "SystemMenu/SomconSet.h"

#include "common/PanelryExports.h"

namespace MENU {

namespace {
constexpr ItemRect kConfirm = {320, 338, 162, 32, 1, 1};
constexpr char16_t kClickMapStem[] = u"System/Option/Pop_Som";
}  // namespace

int32_t SomconSet::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    // The popup may be opened again without Term.
    ReleaseImages();
    if (!LoadImages(u"System/Option/Pop_Som.png", u"System/Option/Pop_Som_Chip.png")) return 0;
    LoadShapedClickMap(kClickMapStem);
    CreateItemSprite(itemSprite, kConfirm);
    closeRequest = 0;
    device = newDevice;
    return 1;
}

int32_t SomconSet::Term() {
    int32_t result = menuBase::Term();
    itemSprite.Reset();
    return result;
}

int32_t SomconSet::Select(int32_t item) {
    if (item != 0) return 1;
    engine->SetMenuRequest(REQ_CONFIG);
    return 0;
}

int32_t SomconSet::Process() {
    CursorStep();
    if (keyUp || keyDown || keyLeft || keyRight) {
        // Any arrow key puts the highlight on the only item and marks the choice as made by keys.
        hoverItem = 0;
        keyNavigation = 1;
    }
    if (!DecideStep()) return 0;
    return closeRequest ? 0 : 1;
}

int32_t SomconSet::OnResetDevice(IGfxDevice* newDevice) {
    menuBase::OnResetDevice(newDevice);
    if (!loaded) return 1;
    LoadShapedClickMap(kClickMapStem);
    PlaceSprite(itemSprite.Get(), kConfirm);
    return 1;
}

void SomconSet::DrawContents() {
    if (!BindChipTexture()) return;
    if (hoverItem == 0 && itemSprite) itemSprite->Draw();
}

}  // namespace MENU
