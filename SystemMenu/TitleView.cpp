/*
 * Runs the title screen's row of five buttons in a normal or a cleared version, chosen at Init by
 * IsEndClear(0). Init loads that version's pictures and shaped click map and creates one sprite
 * per button, plus one for the locked replay cover. Process moves the highlight with the left and
 * right keys, skipping a locked replay, and lets DecideStep pick. Select records the chosen mode,
 * which NextMode returns. A device reset reloads the click map and places the sprites again.
 */
#include "SystemMenu/TitleView.h"

#include "common/PanelryExports.h"

namespace MENU {

namespace {
// Content rectangles of the normal version; the cleared version sits 52 lower.
constexpr ItemRect kItems[TitleView::kItemCount] = {
    {112, 353, 116, 38, 1, 1},   {230, 353, 116, 38, 118, 1}, {348, 353, 115, 38, 235, 1},
    {465, 353, 116, 38, 351, 1}, {582, 353, 116, 38, 468, 1},
};
constexpr ItemRect kLocked = {348, 353, 115, 38, 235, 40};
// Distance between the two versions' rectangles is 52, so the first button's y of 353 becomes 405
// in the cleared version.
constexpr float kClearedDrop = 405 - 353;
constexpr int kItemModes[TitleView::kItemCount] = {MODE_GAME, MODE_LOAD, MODE_REPLAY, MODE_CONFIG,
                                                   MODE_EXIT};

ItemRect ForVersion(ItemRect r, int cleared) {
    if (cleared) r.y += kClearedDrop;
    return r;
}
}  // namespace

bool TitleView::IsItemValid(int item) {
    if (item < 0 || item >= kItemCount) return false;
    // Replay opens on IsEndClear(1), while the picture version follows IsEndClear(0), so the two
    // need not agree.
    return item != kReplayItem || engine->IsEndClear(1) != 0;
}

void TitleView::PlaceSprites(float itemGrow, float lockedGrow) {
    for (int i = 0; i < kItemCount; ++i)
        PlaceSprite(itemSprites[i].Get(), ForVersion(kItems[i], cleared), itemGrow);
    PlaceSprite(lockedSprite.Get(), ForVersion(kLocked, cleared), lockedGrow);
}

int32_t TitleView::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    // The choice, the highlight, the close request and the start request of an
    // earlier visit are dropped first, so a screen without pictures (where the
    // keys still pick) does not act on them.
    ResetHighlight();
    closeRequest = 0;
    nextMode = MODE_TITLE;
    engine->SetStartRequest(-1);
    cleared = engine->IsEndClear(0) != 0;
    const char16_t* base = cleared ? u"System/Title/Title_Clear.png" : u"System/Title/Title.png";
    const char16_t* chip =
        cleared ? u"System/Title/Title_Clear_Chip.png" : u"System/Title/Title_Chip.png";
    if (!LoadImages(base, chip)) return 0;
    LoadShapedClickMap(cleared ? u"System/Title/Title_Clear" : u"System/Title/Title");
    // The first placing is two pixels smaller than the rule's; a device reset
    // places the items by the rule.
    for (int i = 0; i < kItemCount; ++i)
        CreateItemSprite(itemSprites[i], ForVersion(kItems[i], cleared), -1.0f);
    CreateItemSprite(lockedSprite, ForVersion(kLocked, cleared), -1.0f);
    device = newDevice;
    return 1;
}

int32_t TitleView::Term() {
    int32_t result = menuBase::Term();
    for (auto& sprite : itemSprites) sprite.Reset();
    lockedSprite.Reset();
    return result;
}

int32_t TitleView::Select(int32_t item) {
    if (!IsItemValid(item)) return 1;
    // A locked replay or an out-of-range item records nothing and returns 1.
    nextMode = kItemModes[item];
    return 0;
}

void TitleView::SetCloseRequest(int32_t value) {
    closeRequest = value;
    // Clearing the request also withdraws the exit mode.
    nextMode = value ? MODE_EXIT : MODE_TITLE;
}

int32_t TitleView::Process() {
    CursorStep();
    const bool replayOpen = IsItemValid(kReplayItem);
    if (keyLeft) {
        --hoverItem;
        keyNavigation = 1;
        // With replay locked, left from item 3 lands on 1; the wrap check comes after the skip, so
        // left from 0 still wraps to 4.
        if (!replayOpen && hoverItem == kReplayItem) --hoverItem;
        if (hoverItem < 0) hoverItem = itemCount - 1;
    } else if (keyRight) {
        ++hoverItem;
        keyNavigation = 1;
        if (!replayOpen && hoverItem == kReplayItem) ++hoverItem;
        if (hoverItem > itemCount - 1) hoverItem = 0;
    }
    if (!DecideStep()) return 0;
    return closeRequest ? 0 : 1;
}

int32_t TitleView::OnResetDevice(IGfxDevice* newDevice) {
    menuBase::OnResetDevice(newDevice);
    if (!loaded) return 1;
    LoadShapedClickMap(cleared ? u"System/Title/Title_Clear" : u"System/Title/Title");
    // Items grow by 1 and the locked cover by -1, unlike Init, which uses -1 for both.
    PlaceSprites(1.0f, -1.0f);
    return 1;
}

void TitleView::DrawContents() {
    if (!BindChipTexture()) return;
    if (IsItemValid(hoverItem) && itemSprites[hoverItem]) itemSprites[hoverItem]->Draw();
    if (!IsItemValid(kReplayItem) && lockedSprite) lockedSprite->Draw();
}

}  // namespace MENU
