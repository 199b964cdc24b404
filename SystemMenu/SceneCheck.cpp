/*
 * Runs a popup that offers two or four replay variants of one gallery scene. Configure must come
 * before Init, because Init reads the variant count and kind to choose the pictures, the rect
 * table and the label, and then asks the engine for each variant's unlock flag. Process moves the
 * hover with the left and right keys, wrapping at both ends, before the base decide and cancel
 * steps. Select starts only an unlocked variant, through the replay starter.
 */
#include "SystemMenu/SceneCheck.h"

#include "SystemMenu/SceneTable.h"
#include "common/PanelryExports.h"

namespace MENU {

namespace {
// Records of the two popups: the variant highlights, then the labels.
constexpr ItemRect kTwoVariantRects[5] = {
    {232, 337, 164, 35, 1, 1},    {405, 337, 164, 35, 166, 1}, {0, 0, 0, 0, 0, 0},
    {135, 165, 160, 90, 162, 37},  // label of kind 2
    {135, 165, 160, 90, 1, 128},   // label of kind 3
};
// Four highlights in two columns of the chip picture, then the label as record 4, which LabelRect
// picks for kind 0.
constexpr ItemRect kFourVariantRects[5] = {
    {68, 337, 165, 35, 1, 1},   {235, 337, 165, 35, 167, 1}, {401, 337, 165, 35, 1, 37},
    {568, 337, 165, 35, 167, 37}, {135, 165, 160, 90, 1, 73},
};
}  // namespace

const char16_t* SceneCheck::UnlockFlag(int kind, int variant) {
    // The flags belong to the gallery's scene table.
    if (variant < 0 || variant >= kMaxVariants) return nullptr;
    return VariantUnlockFlag(kind, variant);
}

void SceneCheck::Configure(int four, int kind) {
    fourVariants = four;
    variantKind = kind;
}

// Kind 2 gives record 3 and kind 3 gives record 4 of the two-variant table. Kind 0 gives record 4,
// the four-variant table's label. A result outside 0..4 falls back to 4.
const ItemRect& SceneCheck::LabelRect() const {
    // Record kind + 1 for the two-variant kinds, record 4 otherwise.
    int record = variantKind != 0 ? variantKind + 1 : 4;
    if (record < 0 || record > 4) record = 4;
    return rects[record];
}

int32_t SceneCheck::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    replayFlag = 0;  // also when the pictures cannot be loaded
    for (int& a : variantAvailable) a = 0;
    const char16_t* base;
    const char16_t* chip;
    if (fourVariants) {
        base = u"System/Replay/Pop_Replay_4.png";
        chip = u"System/Replay/Pop_Replay_4_Chip.png";
        variantCount = 4;
        rects = kFourVariantRects;
    } else {
        base = u"System/Replay/Pop_Replay_2.png";
        chip = u"System/Replay/Pop_Replay_2_Chip.png";
        variantCount = 2;
        rects = kTwoVariantRects;
    }
    ReleaseImages();
    // On failure no sprite is made and every variant stays unavailable, so nothing can be picked.
    if (!LoadImages(base, chip)) return 0;
    LoadShapedMap();
    for (int i = 0; i < variantCount; ++i) CreateItemSprite(variantHighlights[i], rects[i]);
    CreateItemSprite(labelSprite, LabelRect());
    closeRequest = 0;
    device = newDevice;
    replayFlag = 0;
    // Runs last because it queries the engine stored above, for the kind that Configure set.
    UpdateAvailability();
    return 1;
}

void SceneCheck::LoadShapedMap() {
    LoadShapedClickMap(fourVariants ? u"System/Replay/Pop_Replay_4" : u"System/Replay/Pop_Replay_2");
}

void SceneCheck::UpdateAvailability() {
    for (int i = 0; i < kMaxVariants; ++i) {
        // Slots past variantCount get no flag and stay 0, so IsSelectable's bound of four still
        // rejects variants 2 and 3 of a two-variant popup.
        const char16_t* flag = i < variantCount ? UnlockFlag(variantKind, i) : nullptr;
        variantAvailable[i] = flag && engine->GetSystemBool(flag) ? 1 : 0;
    }
}

int SceneCheck::IsSelectable(int item) const {
    if (item < 0 || item >= kMaxVariants) return 0;
    return variantAvailable[item];
}

int32_t SceneCheck::Term() {
    if (!ReleaseImages()) return 0;
    for (auto& s : variantHighlights) s.Reset();
    labelSprite.Reset();
    return 1;
}

// An unavailable item is ignored and returns 1. Otherwise the starter, if one is set, gets the
// variant and the menu request is cleared.
int32_t SceneCheck::Select(int32_t item) {
    if (!IsSelectable(item)) return 1;
    replayFlag = 1;
    if (startReplay) startReplay(item);
    engine->SetMenuRequest(REQ_NONE);
    return 0;
}

// The value is dropped and closeRequest is cleared, so a close request never ends the popup.
void SceneCheck::SetCloseRequest(int32_t) { closeRequest = 0; }

int32_t SceneCheck::Process() {
    CursorStep();
    if (keyLeft) {
        // With two variants, left from 0 gives 1 and right from 1 gives 0. From -1, left gives the
        // last variant and right gives the first.
        hoverItem = hoverItem - 1 < 0 ? variantCount - 1 : hoverItem - 1;
        keyNavigation = 1;
    } else if (keyRight) {
        hoverItem = hoverItem + 1 >= variantCount ? 0 : hoverItem + 1;
        keyNavigation = 1;
    }
    if (!DecideStep()) return 0;
    if (CancelStep()) {
        return 0;
    }
    return 1;
}

void SceneCheck::PlaceSprites() {
    for (int i = 0; i < variantCount; ++i) PlaceSprite(variantHighlights[i].Get(), rects[i]);
    PlaceSprite(labelSprite.Get(), LabelRect());
}

int32_t SceneCheck::OnResetDevice(IGfxDevice* newDevice) {
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    if (!loaded) return 1;
    LoadShapedMap();
    PlaceSprites();
    return 1;
}

void SceneCheck::DrawContents() {
    if (!BindChipTexture()) return;
    for (int i = 0; i < variantCount; ++i)
        if (i == hoverItem && variantAvailable[i] && variantHighlights[i]) variantHighlights[i]->Draw();
    if (labelSprite) labelSprite->Draw();
}

}  // namespace MENU
