#pragma once
// The yes/no popup that asks whether to quit the program (quit variant) or to
// return to the title. A no or a cancel leads back to the menu in reMenu. A
// quit question whose picture did not load ends as answered yes.

#include "SystemMenu/MenuBase.h"

namespace MENU {

class ExitView : public menuBase {
public:
    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    int32_t OnResetDevice(IGfxDevice* device) override;

    int quitVariant = 1;  // 1 quit, 0 return to the title
    int answer = 0;       // 1 after yes
    int reMenu = 0;       // mode number or request code to go back to

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return item == 0 || item == 1; }

private:
    IFaceHolder<ISprite> itemSprites[2];
};

}  // namespace MENU
