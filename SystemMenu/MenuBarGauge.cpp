// The menu bar's feeling gauge: the balance between the feelings "001" and
// "002". At rest it shows the current balance; when the route library notes a
// change of feelings it slides to the new balance over 1500 ms with a rising or
// falling sound, holds it for 2000 ms and clears the note.

#include <algorithm>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuBar.h"
#include "platform/core/Clock.h"

namespace FILM {

namespace {

using MENU::kSoundFall;
using MENU::kSoundRise;
constexpr float kPixelsPerPoint = 2.5f;
constexpr float kCentre = 208.5f;     // half the balance window
constexpr float kSwitch = 417.0f;     // the balance window's width
constexpr float kLongestBar = 485.0f;
constexpr uint32_t kSlideMs = 1500;
constexpr uint32_t kHoldMs = 2000;

enum GaugeState { kIdle = 0, kCompare = 1, kSliding = 2, kHolding = 3, kFinishing = 4 };

constexpr int kRow002Bar = 27, kRow001Bar = 28, kRowBalance = 72;

}  // namespace

int32_t MenuBar::SetFeelGauge(IEngine* from) {
    if (!from) return 1;
    shown001 = float(from->GetGameInt(u"001"));
    shown002 = float(from->GetGameInt(u"002"));
    gaugeState = kIdle;
    gaugeTimer = 0;
    lead001 = (shown001 - shown002) * kPixelsPerPoint;
    lead002 = (shown002 - shown001) * kPixelsPerPoint;
    PlaceGauge();
    from->SetFeelingChanged(0);
    return 1;
}

int32_t MenuBar::PreRender() {
    if (engine && engine->GetFeelingChanged()) {
        UpdateFeelGauge();
        PlaceGauge();
    }
    return 1;
}

void MenuBar::UpdateFeelGauge() {
    const uint32_t now = TimeGetTime();
    switch (gaugeState) {
        case kIdle:
            // The bar's fade may have left the gauge transparent.
            if (gaugeFrameSprite) gaugeFrameSprite->SetColor(0xFFFFFFFFu);
            for (auto& s : gaugeSprites)
                if (s) s->SetColor(0xFFFFFFFFu);
            target002 = float(engine->GetGameInt(u"002"));
            target001 = float(engine->GetGameInt(u"001"));
            leadStart001 = lead001;
            leadStart002 = lead002;
            change001 = target001 - shown001;
            change002 = target002 - shown002;
            gaugeState = kCompare;
            break;
        case kCompare:
            if (target001 == shown001 && target002 == shown002) {
                gaugeState = kHolding;  // nothing to show: the hold ends at once
                break;
            }
            gaugeState = kSliding;
            gaugeTimer = now;
            if (target001 != shown001)
                engine->PlaySystemSe(target001 > shown001 ? kSoundRise : kSoundFall);
            else
                engine->PlaySystemSe(target002 > shown002 ? kSoundRise : kSoundFall);
            break;
        case kSliding: {
            const uint32_t elapsed = now - gaugeTimer;
            if (elapsed < kSlideMs) {
                const float t = float(elapsed) / float(kSlideMs);
                lead001 = leadStart001 + (change001 - change002) * kPixelsPerPoint * t;
                lead002 = leadStart002 + (change002 - change001) * kPixelsPerPoint * t;
            } else {
                lead001 = (target001 - target002) * kPixelsPerPoint;
                lead002 = (target002 - target001) * kPixelsPerPoint;
                gaugeTimer = now;
                gaugeState = kHolding;
            }
            break;
        }
        case kHolding:
            // Without a slide the timer is 0 and the hold is over at once.
            if (gaugeTimer == 0 || now - gaugeTimer >= kHoldMs) gaugeState = kFinishing;
            break;
        default:
            gaugeTimer = 0;
            gaugeState = kIdle;
            shown001 = target001;
            shown002 = target002;
            engine->SetFeelingChanged(0);
            break;
    }
}

void MenuBar::PlaceGauge() {
    // Gauge part 0: "002" ahead, the bar grows to the right from x 188.
    float a = lead002 + kCentre;
    gaugePartOn[0] = a > kSwitch;
    if (gaugePartOn[0]) {
        a = std::min(a, kLongestBar);
        BarRect r = kMenuBarRects[kRow002Bar];
        r.w = a;
        PlaceScreen(gaugeSprites[0].Get(), r);
        SetTexRect(gaugeSprites[0].Get(), 1 + (kLongestBar - a), r.srcY, a, r.h);
    }
    // Gauge part 1: "001" ahead, the bar's right end stays at 603 and it grows to the left.
    a = lead001 + kCentre;
    gaugePartOn[1] = a > kSwitch;
    if (gaugePartOn[1]) {
        a = std::min(a, kLongestBar);
        BarRect r = kMenuBarRects[kRow001Bar];
        r.x = 603 - a;
        r.w = a;
        PlaceScreen(gaugeSprites[1].Get(), r);
        SetTexRect(gaugeSprites[1].Get(), r.srcX, r.srcY, a, r.h);
    }
    // Gauge part 2: the balance, a 417-pixel window sliding along the strip.
    gaugePartOn[2] = lead001 + kCentre <= kSwitch && lead002 + kCentre <= kSwitch;
    if (gaugePartOn[2]) {
        const BarRect& r = kMenuBarRects[kRowBalance];
        if (ISprite* s = gaugeSprites[2].Get())
            s->SetRect(scale * (188 - 0.5f), scale * (9 - 0.5f), scale * 418, scale * 10, 1.0f);
        SetTexRect(gaugeSprites[2].Get(), 188 - lead002, r.srcY, kSwitch, r.h);
    }
}

void MenuBar::DrawGauge() {
    Draw(gaugeFrameSprite);
    for (int i = 0; i < 3; ++i)
        if (gaugePartOn[i]) Draw(gaugeSprites[i]);
}

}  // namespace FILM
