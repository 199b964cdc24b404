#pragma once
// The title screen: new game, load, replay gallery, settings and exit in a
// row. The gallery is offered only once the story has been cleared. The screen
// records the mode that follows; the host reads it through getNextMode.

#include "SystemMenu/MenuBase.h"

namespace MENU {

class TitleView : public menuBase {
public:
    static constexpr int kItemCount = 5;
    static constexpr int kReplayItem = 2;

    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    void SetCloseRequest(int32_t value) override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    // The mode chosen on the screen (2 until something is chosen).
    int NextMode() const { return nextMode; }

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override;
    bool PicksWithoutPicture() const override { return true; }

private:
    void PlaceSprites(float itemGrow, float lockedGrow);

    IFaceHolder<ISprite> itemSprites[kItemCount];
    IFaceHolder<ISprite> lockedSprite;
    int nextMode = 2;
    int itemCount = kItemCount;
    int cleared = 0;  // the cleared version's pictures and rectangles are in use
};

}  // namespace MENU
