#pragma once
// The feeling gauge popup, shown when a route of the story has ended: the two
// feelings "001" and "002" as bars that fill over 1500 ms, then a question
// whether to save (yes, item 0; no, item 1) with a 30-second countdown after
// which it closes by itself. During a replay it only shows the bars and closes
// 1000 ms after they are full. A request to close the program does not close it.
// Without its pictures it ends at once.

#include <cstdint>

#include "SystemMenu/MenuBase.h"

namespace MENU {

class SaveFeelView : public menuBase {
public:
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Term() override;
    int32_t Select(int32_t item) override;
    int32_t Process() override;
    void SetCloseRequest(int32_t) override { closeRequest = 0; }

    int SelectedItem() const { return selectedItem; }
    bool GaugeRunning() const { return gaugeRunning != 0; }
    float Fill001() const { return fill001; }
    float Fill002() const { return fill002; }

protected:
    void DrawContents() override;
    bool IsItemValid(int item) override { return IsSelectable(item); }

private:
    void ChooseClickMap();
    void ReadFeelings();
    void PlaceGaugeBars();
    void StepGauge();
    void StepCountdown();
    bool IsSelectable(int item);

    IFaceHolder<ISprite> itemHighlights[2];
    IFaceHolder<ISprite> gaugeBars[2];    // "002", "001"
    IFaceHolder<ISprite> digitSprites[2];  // units, tens
    int selectedItem = -1;
    int gaugeState = 0;
    int countdownState = 0;
    float value001 = 0, value002 = 0;
    float fill001 = 0, fill002 = 0;
    uint32_t gaugeTimer = 0;
    uint32_t countdownTimer = 0;
    int gaugeRunning = 0;
    int countdownRunning = 0;
    int replay = 0;
};

}  // namespace MENU
