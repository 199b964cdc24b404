/*
 * Runs the feeling gauge popup. Init loads the pictures, reads the two game values and resets both
 * timers. Each DrawContents call steps the gauge state machine (and, outside a replay, the
 * countdown), moves the bar sprites to the current fill and draws them. Process reads keys and the
 * cursor, and it ends the popup once either timer has set closeRequest. Select turns yes into a
 * save request. The timers advance only when the popup is drawn, so Process can close by timer
 * only after drawing has stepped them.
 */
#include "SystemMenu/SaveFeelView.h"

#include <algorithm>

#include "common/PanelryExports.h"
#include "platform/core/Clock.h"

namespace MENU {

namespace {

// Time for both bars to grow from empty to their full share.
constexpr uint32_t kFillMs = 1500;
// In a replay, how long the full bars stay on screen before the popup closes.
constexpr uint32_t kReplayHoldMs = 1000;
// Length of the save question's countdown; the digits count down from 30 once per second.
constexpr uint32_t kCountdownMs = 30000;
// Source width of a full bar; PlaceGaugeBars multiplies one more than this by the fill share.
constexpr float kBarLength = 604;

// Rows: 0, 1 highlights of yes and no; 2 the "002" bar; 3 the "001" bar;
// 4 + d the units digit d; 14 + d the tens digit d.
ItemRect FeelRect(int row) {
    // Fields run screen x, y, width, height, then chip source x and y.
    static const ItemRect fixed[4] = {
        {232, 274, 164, 35, 1, 1}, {405, 274, 163, 35, 166, 1}, {150, 371, 604, 18, 1, 37}, {150, 398, 604, 17, 1, 56}};
    if (row < 4) return fixed[row];
    if (row < 14) return {394, 150, 59, 66, 1.0f + 60 * (row - 4), 74};
    return {348, 151, 57, 63, 1.0f + 60 * (row - 14), 141};
}

// Turns a value on a 0 to 100 scale into a bar share clamped to 0..1: 45 gives 0.45, 130 gives 1
// and -5 gives 0.
float Share(float value) { return std::clamp(value / 100.0f, 0.0f, 1.0f); }

}  // namespace

int32_t SaveFeelView::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    engine = newEngine;
    ResetHighlight();
    selectedItem = -1;
    // Read once per opening, this fixes the picture, how the gauge ends and whether the countdown
    // runs.
    replay = engine->GetReplayMode() ? 1 : 0;
    ReleaseImages();
    // Without the pictures Init returns 0 before any sprite or timer is set up.
    if (!LoadImages(replay ? u"System/SaveLoad/Pop_View_Feel.png" : u"System/SaveLoad/Pop_Save_Feel.png",
                    u"System/SaveLoad/Pop_Save_Feel_Chip.png"))
        return 0;
    ChooseClickMap();
    // Pair i holds the highlight of item i, bar i (the 002 bar, then the 001 bar) and a digit
    // sprite that starts on digit 0 of the units strip or of the tens strip.
    for (int i = 0; i < 2; ++i) {
        CreateItemSprite(itemHighlights[i], FeelRect(i));
        CreateItemSprite(gaugeBars[i], FeelRect(2 + i));
        CreateItemSprite(digitSprites[i], FeelRect(i == 0 ? 4 : 14));
    }
    // The values are read now, so the bars are first placed at their full share; the first gauge
    // step then sets them back to empty.
    ReadFeelings();
    closeRequest = 0;
    device = newDevice;
    gaugeTimer = countdownTimer = 0;
    gaugeState = countdownState = 0;
    // Both timers start with the first draw; while gaugeRunning is set, neither answer can be
    // picked.
    gaugeRunning = countdownRunning = 1;
    return 1;
}

void SaveFeelView::ChooseClickMap() {
    LoadClickMap(ShapedClickMapPath(u"System/SaveLoad/Pop_Save_Feel").c_str());
    // Picks the selection again from the newly loaded map and hands control back to the cursor.
    selectedItem = HitTest();
    keyNavigation = 0;
}

void SaveFeelView::ReadFeelings() {
    value001 = float(engine->GetGameInt(u"001"));
    value002 = float(engine->GetGameInt(u"002"));
    fill001 = Share(value001);
    fill002 = Share(value002);
    PlaceGaugeBars();
}

void SaveFeelView::PlaceGaugeBars() {
    // Bar sprite 0 is the 002 bar and sprite 1 the 001 bar, matching FeelRect rows 2 and 3.
    const float fills[2] = {fill002, fill001};
    for (int i = 0; i < 2; ++i) {
        const ItemRect r = FeelRect(2 + i);
        // Width follows the share: a share of 0.5 gives 0.5 * 605 = 302.5 before scaling.
        if (gaugeBars[i])
            gaugeBars[i]->SetRect(scale * (r.x - 0.5f), scale * (offsetY + r.y - 0.5f),
                                  scale * (fills[i] * (kBarLength + 1)), scale * (r.h + 1), 1.0f);
    }
}

void SaveFeelView::StepGauge() {
    const uint32_t now = TimeGetTime();
    // State 0 starts the fill, 1 grows the bars, 3 holds full bars in a replay, and 2 ends the
    // gauge.
    switch (gaugeState) {
        case 0:
            fill001 = fill002 = 0;
            gaugeTimer = now;
            gaugeState = 1;
            break;
        case 1: {
            const uint32_t elapsed = now - gaugeTimer;
            if (elapsed < kFillMs) {
                // Growth is linear: at 750 ms a value of 80 gives 750 * 80 / 1500 = 40, so a share
                // of 0.4.
                fill001 = Share(float(elapsed) * value001 / kFillMs);
                fill002 = Share(float(elapsed) * value002 / kFillMs);
                break;
            }
            // Set to the exact final share, so the last frame does not depend on frame timing.
            fill001 = Share(value001);
            fill002 = Share(value002);
            if (replay) {
                gaugeTimer = now;
                gaugeState = 3;
            } else {
                // Outside a replay the gauge ends on the next frame, and the answers become
                // selectable.
                gaugeState = 2;
            }
            break;
        }
        case 2:
            gaugeTimer = 0;
            gaugeState = 0;
            gaugeRunning = 0;
            // Only in a replay does the gauge close the popup; otherwise the countdown or an
            // answer closes it.
            if (replay) closeRequest = 1;
            break;
        default:
            // Used only by state 3: once the hold has passed, the next frame ends the gauge.
            if (now - gaugeTimer >= kReplayHoldMs) gaugeState = 2;
            break;
    }
}

void SaveFeelView::StepCountdown() {
    const uint32_t now = TimeGetTime();
    switch (countdownState) {
        case 0:
            countdownTimer = now;
            countdownState = 1;
            break;
        case 1: {
            const uint32_t elapsed = now - countdownTimer;
            int units = 0, tens = 0;
            if (elapsed < kCountdownMs) {
                // Whole seconds left, rounded up: at 12400 ms, 30 - 12 = 18 gives tens 1 and units
                // 8.
                const int remaining = 30 - int(elapsed / 1000);
                units = remaining % 10;
                tens = remaining / 10;
            } else {
                // Once time is out the digits show 00, and the next step sets the close request.
                countdownState = 2;
            }
            const ItemRect u = FeelRect(4 + units), t = FeelRect(14 + tens);
            // Points each digit sprite at its cell in the chip picture.
            SetChipRect(digitSprites[0].Get(), u.srcX, u.srcY, u.w, u.h);
            SetChipRect(digitSprites[1].Get(), t.srcX, t.srcY, t.w, t.h);
            break;
        }
        default:
            countdownTimer = 0;
            countdownState = 0;
            countdownRunning = 0;
            closeRequest = 1;
            break;
    }
}

void SaveFeelView::DrawContents() {
    if (gaugeRunning) {
        StepGauge();
        PlaceGaugeBars();
    }
    // The countdown starts on the first draw, so it runs while the bars are still filling.
    if (!replay && countdownRunning) StepCountdown();
    // Stepping comes before the bind, so the timers advance even when the chip texture cannot be
    // bound.
    if (!BindChipTexture()) return;
    for (int i = 0; i < 2; ++i) {
        // A highlight shows only while its item can be picked, so nothing lights up during the
        // fill or in a replay.
        if (i == selectedItem && IsSelectable(i) && itemHighlights[i]) itemHighlights[i]->Draw();
        if (gaugeBars[i]) gaugeBars[i]->Draw();
        if (!replay && digitSprites[i]) digitSprites[i]->Draw();
    }
}

bool SaveFeelView::IsSelectable(int item) {
    return (item == 0 || item == 1) && !engine->GetReplayMode() && !gaugeRunning;
}

int32_t SaveFeelView::Process() {
    // Without its pictures the popup shows neither the bars nor the question,
    // and its timers, which run as it is drawn, would never run: it ends at
    // once, leaving no request, as when its countdown runs out. The game goes
    // on (or, at an ending, the title comes) as after that.
    if (!loaded) return 0;
    PollInput();
    // A still cursor chooses by hit test unless keys were used last; moving the cursor hands
    // control back to the mouse.
    if (CursorStill()) {
        if (!keyNavigation) selectedItem = HitTest();
    } else {
        keyNavigation = 0;
    }
    if (keyLeft) {
        keyNavigation = 1;
        // Left and right wrap between the two answers; from no selection (-1), left goes to 1 and
        // right to 0.
        if (--selectedItem < 0) selectedItem = 1;
    } else if (keyRight) {
        keyNavigation = 1;
        if (++selectedItem > 1) selectedItem = 0;
    }
    hoverItem = selectedItem;
    if (!DecideStep()) return 0;
    // A close request from a timer ends the popup even when no answer was given.
    return closeRequest ? 0 : 1;
}

int32_t SaveFeelView::Select(int32_t item) {
    if (!IsSelectable(item)) return 1;
    // Yes asks the engine for a save; no leaves no request.
    engine->SetMenuRequest(item == 0 ? REQ_SAVE : REQ_NONE);
    return 0;
}

int32_t SaveFeelView::Term() {
    // If the base images cannot be released, Term reports failure and keeps every sprite.
    if (!ReleaseImages()) return 0;
    for (auto& s : itemHighlights) s.Reset();
    for (auto& s : gaugeBars) s.Reset();
    // Nothing draws the digits once the popup has ended.
    for (auto& s : digitSprites) s.Reset();
    return 1;
}

int32_t SaveFeelView::OnResetDevice(IGfxDevice* newDevice) {
    // A popup that never loaded has nothing to rebuild, so it reports success.
    if (!loaded) return 1;
    if (!menuBase::OnResetDevice(newDevice)) return 0;
    // The click map is loaded again for the reset device before the sprites are placed at the
    // current scale.
    ChooseClickMap();
    for (int i = 0; i < 2; ++i) PlaceSprite(itemHighlights[i].Get(), FeelRect(i));
    PlaceGaugeBars();
    return 1;
}

}  // namespace MENU
