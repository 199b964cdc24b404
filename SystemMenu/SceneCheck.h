#pragma once
// The replay variant popup: the variants of one gallery scene as buttons over
// a label picture of the scene. Picking an unlocked variant starts its replay
// through the gallery; cancel returns to the gallery. A request to close the
// program does not end the popup.

#include <functional>

#include "SystemMenu/MenuBase.h"

namespace MENU {

class SceneCheck : public menuBase {
public:
    static constexpr int kMaxVariants = 4;

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    void SetCloseRequest(int32_t value) override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    // Set by the gallery before the popup opens: the four-variant popup (1) or
    // a two-variant one (0), and the variant kind (0, 2 or 3).
    void Configure(int fourVariants, int variantKind);
    // Who starts the replay of a variant (the gallery).
    void SetReplayStarter(std::function<void(int variant)> starter) { startReplay = std::move(starter); }
    // The system flag that unlocks variant i of a kind; null outside the table.
    static const char16_t* UnlockFlag(int variantKind, int variant);

    int VariantCount() const { return variantCount; }
    bool IsAvailable(int variant) const { return IsSelectable(variant) != 0; }

    int replayFlag = 0;  // a variant was started from the popup

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return IsSelectable(item) != 0; }

private:
    void LoadShapedMap();
    void UpdateAvailability();
    int IsSelectable(int item) const;
    const ItemRect& LabelRect() const;
    void PlaceSprites();

    IFaceHolder<ISprite> variantHighlights[kMaxVariants];
    IFaceHolder<ISprite> labelSprite;
    const ItemRect* rects = nullptr;  // the records of the popup in use
    int variantCount = 2;
    int variantKind = 0;
    int fourVariants = 0;
    int variantAvailable[kMaxVariants] = {0, 0, 0, 0};
    std::function<void(int)> startReplay;
};

}  // namespace MENU
