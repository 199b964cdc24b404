#pragma once
// The notice popup shown when switching the motion device on found no device.
// Its one button leads back to the settings screen; a window close does not
// end it.

#include "SystemMenu/MenuBase.h"

namespace MENU {

class SomconSet : public menuBase {
public:
    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    void SetCloseRequest(int32_t) override { closeRequest = 0; }
    int32_t OnResetDevice(IGfxDevice* device) override;

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return item == 0; }
    bool PicksWithoutPicture() const override { return true; }

private:
    IFaceHolder<ISprite> itemSprite;
};

}  // namespace MENU
