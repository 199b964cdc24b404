/*
 * Runs the in-game menu bar's pictures, hover, clicks and drawing. LoadPictures decodes two PNGs
 * into frame buffers, makes textures and sprites from them and loads a click map chosen by the
 * screen's shape. Each sprite takes its texture corner from a row of kMenuBarRects and its screen
 * rectangle from the same row times scale. Each Process call hit-tests the cursor, moves the
 * highlight and caption, fades the bar through the file-wide g_fadeStart and g_fadeAlpha pair and
 * runs a clicked item; Render then draws the bar texture first and the chip sprites after it.
 * OnLostDevice drops the click map and the textures' device side but keeps the buffers, so
 * OnResetDevice can rebuild without reading files again.
 */
#include "SystemMenu/MenuBar.h"

#include <cstdio>

#include "SystemMenu/DisplayShape.h"
#include "SystemMenu/DrawStates.h"
#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuLog.h"
#include "SystemMenu/SpriteTextures.h"
#include "common/PanelryExports.h"
#include "platform/core/Clock.h"

namespace FILM {

namespace {

using MENU::kKindClickMap;
using MENU::kKindFrameBuffer;
using MENU::kKindSprite;
using MENU::kKindTexture;
using MENU::kSoundDecide;
constexpr uint32_t kSpriteDiffuse = 1;

constexpr GfxColor kOpaqueWhite = 0xFFFFFFFFu;
// White with zero alpha, the colour a finished fade-out leaves on the bar.
constexpr GfxColor kClearWhite = 0x00FFFFFFu;

constexpr uint32_t kFadeInMs = 300;
constexpr uint32_t kFadeOutMs = 1000;
constexpr uint32_t kRewindWindowTicks = 72;  // three seconds at 24 ticks a second

// Rows of the element table.
constexpr int kRowAutoHoverOn = 25;
constexpr int kRowPauseHoverRunning = 26;
constexpr int kRowAutoAnimFirst = 29;
constexpr int kRowAutoOff = 42, kRowAutoOn = 43;
constexpr int kRowPauseRunning = 44, kRowPausePaused = 45;
constexpr int kRowSuperSkip = 46, kRowSpeeds = 47, kRowItemPictures = 48;
constexpr int kRowSuperSkipOff = 65, kRowSpeedsOff = 66;
constexpr int kRowGaugeFrame = 67, kRowReplayLabel = 68;
constexpr int kRowScale = 69, kRowScaleReplay = 70, kRowKnob = 71;
constexpr int kAutoAnimFrames = 13;

// The one bar's fade: when the running fade began (0: none) and the alpha the
// bar's pictures were last given.
uint32_t g_fadeStart = 0;
int g_fadeAlpha = 0;

const BarRect& Row(int i) { return kMenuBarRects[i]; }

// The caption row of an item, -1 for none.
int CaptionRow(int item) {
    // Items 0–4 each have their own caption row (53–57), the five speeds share row 58, items 10–14
    // map to rows 59–63 and the ten opacity steps share row 64. For example, item 12 gives 59 + 2
    // = 61.
    if (item >= 0 && item <= 4) return 53 + item;
    if (item >= 5 && item <= 9) return 58;
    if (item >= 10 && item <= 14) return 59 + item - 10;
    if (item >= 15 && item <= 24) return 64;
    return -1;
}

}  // namespace

int MenuBar::FadeAlpha() { return g_fadeAlpha; }

MenuBar::~MenuBar() = default;

// ---- Placing ----------------------------------------------------------------------

void MenuBar::PlaceScreen(ISprite* sprite, const BarRect& r) {
    // Rows are given for an 800-wide screen, and the half-pixel shift and the one-pixel growth are
    // scaled too. With scale 1.5, a row at x 100 and w 40 lands at 149.25 with width 61.5.
    if (sprite)
        sprite->SetRect(scale * (r.x - 0.5f), scale * (r.y - 0.5f), scale * (r.w + 1), scale * (r.h + 1), 1.0f);
}

void MenuBar::SetTexRect(ISprite* sprite, float srcX, float srcY, float w, float h) {
    // Texture rectangles set here always refer to the chip picture, the gauge parts included; only
    // barSprite uses the bar texture.
    MENU::SetTexturePixels(sprite, chipTexture.Get(), srcX, srcY, w, h);
}

// Only the source corner comes from the row's own texture fields. The width and height are the
// screen ones, because the chip picture holds each element at the same size.
void MenuBar::PlaceTexture(ISprite* sprite, const BarRect& r) { SetTexRect(sprite, r.srcX, r.srcY, r.w, r.h); }

void MenuBar::Place(ISprite* sprite, const BarRect& r) {
    PlaceScreen(sprite, r);
    PlaceTexture(sprite, r);
}

void MenuBar::Draw(IFaceHolder<ISprite>& sprite) {
    if (sprite) sprite->Draw();
}

// ---- Start, pictures and layout -------------------------------------------------------

int32_t MenuBar::Init(IGfxDevice* newDevice, IEngine* newEngine) {
    // Only stores the pointers; the pictures are loaded when Start runs.
    device = newDevice;
    engine = newEngine;
    return 1;
}

void MenuBar::Start() {
    // Cleared first so LoadPictures does not return early on a restart; the flags below are reset
    // whether or not loading succeeds.
    loaded = false;
    LoadPictures();
    opacityStep = 10;
    musicIndex = 0;
    g_fadeStart = 0;
    g_fadeAlpha = 0;
    speedChanged = 0;
    rewindArmed = 0;
    visible = 0;
}

void MenuBar::LoadPictures() {
    if (loaded || !engine) return;
    hoverItem = lastHoverItem = -1;
    opacityStep = 10;
    // All four objects are kept even if a later step fails, so OnResetDevice can retry the
    // textures from these buffers.
    barBuffer.Assign(static_cast<IFBuffer*>(engine->CreateObject(kKindFrameBuffer)));
    chipBuffer.Assign(static_cast<IFBuffer*>(engine->CreateObject(kKindFrameBuffer)));
    barTexture.Assign(static_cast<ITexture*>(engine->CreateObject(kKindTexture)));
    chipTexture.Assign(static_cast<ITexture*>(engine->CreateObject(kKindTexture)));
    // A file that does not open, or a missing buffer, is skipped here without any log.
    auto decode = [this](IFBuffer* buffer, const char16_t* path) {
        IFaceHolder<IFile> file;
        file.Attach(engine->OpenFile(path));
        if (file && buffer) buffer->LoadPNG(file.Get());
    };
    decode(barBuffer.Get(), u"System/MenuBar/MenuBar.png");
    decode(chipBuffer.Get(), u"System/MenuBar/MenuBar_Chip.png");
    LoadClickMap();
    // When a texture cannot be made, no sprites are created and loaded stays false. Process and
    // Render then do nothing until OnResetDevice succeeds.
    if (!CreateTextures()) return;
    CreateSprites();
}

void MenuBar::LoadClickMap() {
    clickMap.Assign(static_cast<ICMap*>(engine->CreateObject(kKindClickMap)));
    const char16_t* path = u"System/MenuBar/MenuBar.cmap";
    // Wide full-screen displays use their own hit map, with a second variant when the engine
    // reports the mini-note type. Layout picks the bar's scale by the same test.
    if (MENU::IsWideFullScreen(engine))
        path = engine->GetTypeMiniNote() ? u"System/MenuBar/MenuBar_Wide_Note.cmap"
                                         : u"System/MenuBar/MenuBar_Wide_Full.cmap";
    IFaceHolder<IFile> file;
    file.Attach(engine->OpenFile(path));
    if (clickMap && file) clickMap->Load(file.Get());
}

bool MenuBar::CreateTextures() {
    if (loaded) return false;
    const std::pair<ITexture*, IFBuffer*> pictures[] = {{barTexture.Get(), barBuffer.Get()},
                                                         {chipTexture.Get(), chipBuffer.Get()}};
    // Both pairs must succeed. The first failure is logged under the name MenuBar and stops the
    // loop, so the chip texture is not tried after a bar texture failure.
    for (auto [texture, buffer] : pictures) {
        if (!texture || !buffer || !texture->CreateFromFrameBuffer(buffer, 1)) {
            MENU::LogTextureError(engine, u"MenuBar");
            return false;
        }
    }
    return true;
}

void MenuBar::CreateSprites() {
    if (loaded) return;
    // make puts a new sprite in the holder and returns its raw pointer, or null when the engine
    // gives none. PlaceScreen ignores a null sprite.
    auto make = [this](IFaceHolder<ISprite>& holder) {
        holder.Assign(static_cast<ISprite*>(engine->CreateObject(kKindSprite)));
        if (holder) holder->Create(kSpriteDiffuse, 1);
        return holder.Get();
    };
    make(highlightSprite);
    make(captionSprite);
    highlightOn = captionOn = 0;
    // These five start fully opaque, while the rest get their colour from the bar's fade.
    for (auto* holder : {&autoAnimSprite, &replayLabelSprite, &scaleSprite, &knobSprite, &speedIndicatorSprite})
        if (ISprite* s = make(*holder)) s->SetColor(kOpaqueWhite);
    PlaceTexture(make(autoButtonSprite), Row(kRowAutoOff));
    PlaceTexture(make(pauseButtonSprite), Row(kRowPauseRunning));
    PlaceTexture(replayLabelSprite.Get(), Row(kRowReplayLabel));
    // The scale picture differs in replay mode, and Layout picks the same row for its screen
    // rectangle.
    PlaceTexture(scaleSprite.Get(), Row(engine->GetReplayMode() ? kRowScaleReplay : kRowScale));
    PlaceTexture(knobSprite.Get(), Row(kRowKnob));
    for (int i = 0; i < 5; ++i) PlaceTexture(make(itemSprites[i]), Row(kRowItemPictures + i));
    PlaceTexture(make(speedSprite), Row(kRowSpeeds));
    PlaceTexture(make(speedOffSprite), Row(kRowSpeedsOff));
    PlaceTexture(make(superSkipSprite), Row(kRowSuperSkip));
    PlaceTexture(make(superSkipOffSprite), Row(kRowSuperSkipOff));
    PlaceTexture(make(gaugeFrameSprite), Row(kRowGaugeFrame));
    // Rows 27 and 28 hold the two feelings' bars and row 72 the balance strip. PlaceGauge later
    // sets their screen rectangles and widths.
    const int gaugeRows[3] = {27, 28, 72};
    for (int i = 0; i < 3; ++i) {
        PlaceTexture(make(gaugeSprites[i]), Row(gaugeRows[i]));
        gaugePartOn[i] = 0;
    }
    MENU::SetWholeTexture(make(barSprite), barTexture.Get());
    visible = 0;
    Layout();
    musicNames.clear();
    if (engine->GetUseMusicBox()) {
        // Builds the names mrbgm04_01 to mrbgm04_41, one per hover sound; %02d keeps two digits.
        for (int i = 1; i <= kHoverMusic; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "BGM/MR_BGM/mrbgm04_%02d", i);
            musicNames.emplace_back(name, name + std::char_traits<char>::length(name));
        }
    }
    // loaded is set only here and in OnResetDevice. It gates Process, Render, UpdatePauseButton
    // and any repeated loading.
    loaded = true;
}

void MenuBar::Layout() {
    if (ISprite* bar = barSprite.Get()) {
        // On a wide full screen the bar spans the screen width and a sixth of the content height,
        // and every element uses the engine's scale. Otherwise the bar keeps its texture's size
        // and scale is 1. scale must be set before the PlaceScreen calls below.
        if (MENU::IsWideFullScreen(engine)) {
            scale = MENU::WideFullScreenScale(engine);
            bar->SetRect(-0.5f, -0.5f, float(engine->GetScreenWidth() + 1),
                         float(engine->GetContentHeight()) / 6 + 1, 1.0f);
        } else {
            scale = 1.0f;
            bar->SetRect(-0.5f, -0.5f, float(barTexture->GetWidth() + 1), float(barTexture->GetHeight() + 1), 1.0f);
        }
    }
    // The animation and the button share the auto-off row's screen rectangle, so the animation
    // covers the button exactly.
    PlaceScreen(autoAnimSprite.Get(), Row(kRowAutoOff));
    PlaceScreen(autoButtonSprite.Get(), Row(kRowAutoOff));
    PlaceScreen(pauseButtonSprite.Get(), Row(kRowPauseRunning));
    for (int i = 0; i < 5; ++i) PlaceScreen(itemSprites[i].Get(), Row(kRowItemPictures + i));
    PlaceScreen(replayLabelSprite.Get(), Row(kRowReplayLabel));
    PlaceScreen(scaleSprite.Get(), Row(engine->GetReplayMode() ? kRowScaleReplay : kRowScale));
    PlaceScreen(speedSprite.Get(), Row(kRowSpeeds));
    PlaceScreen(speedOffSprite.Get(), Row(kRowSpeedsOff));
    PlaceScreen(superSkipSprite.Get(), Row(kRowSuperSkip));
    PlaceScreen(superSkipOffSprite.Get(), Row(kRowSuperSkipOff));
    PlaceScreen(gaugeFrameSprite.Get(), Row(kRowGaugeFrame));
    PlaceKnob();
}

// ---- Items --------------------------------------------------------------------------

bool MenuBar::IsItemEnabled(int item) {
    // Items 0–3, 13 and 14 are always enabled. Item 4 needs the super-skip flag, no script-list
    // mode and no skip block. Items 5–9 need skipping allowed, 10–12 are barred in script-list
    // mode and 15–24 exist only in replay mode. Any other value, negative hover values included,
    // is disabled.
    if (item >= 0 && item <= 3) return true;
    if (item == 4) return !engine->GetScriptListMode() && !engine->IsSkipBlocked() && GetSuperSkipFlag();
    if (item >= 5 && item <= 9) return !engine->IsSkipBlocked() && engine->IsSkipAllowed();
    if (item >= 10 && item <= 12) return !engine->GetScriptListMode();
    if (item == 13 || item == 14) return true;
    if (item >= 15 && item <= 24) return engine->GetReplayMode() != 0;
    return false;
}

void MenuBar::DoItem(int item) {
    // The enabling test is repeated, so a disabled item does nothing even when called directly.
    if (!IsItemEnabled(item)) return;
    switch (item) {
        case 0: ToggleAutoMode(); break;
        case 1: engine->TogglePause(); break;
        case 2: Rewind(); break;
        case 3: engine->ChangeScript(2); break;
        case 4:
            engine->SetSuperSkip(true);
            engine->ChangeScript(5);
            break;
        // Item 5 sets speed 0 without raising speedChanged, so the speed indicator is not moved
        // for it.
        case 5: engine->SetSpeed(0); break;
        case 6:
        case 7:
        case 8:
        case 9:
            engine->SetSpeed(item - 5);
            speedChanged = 1;
            break;
        case 10: engine->OpenMenu(REQ_SAVE); break;
        case 11: engine->OpenMenu(REQ_LOAD); break;
        case 12: engine->OpenMenu(REQ_BACKLOG); break;
        case 13: engine->OpenMenu(REQ_CONFIG); break;
        case 14: engine->OpenReturnDialog(REQ_TITLE); break;
        // Only items 15–24 get here, since IsItemEnabled rejects every other value outside 0–14.
        default: SetOpacityStep(item); break;
    }
}

void MenuBar::PlaceCaption(int item) {
    const int row = CaptionRow(item);
    if (row >= 0) Place(captionSprite.Get(), Row(row));
}

void MenuBar::SetOpacityStep(int item) {
    // Item 15 gives step 0 and items 16–24 give steps 2–10; step 1 is never chosen. The label's
    // alpha is step × 25, so step 10 gives 250 and step 0 hides it.
    opacityStep = item == 15 ? 0 : item - 14;
    if (replayLabelSprite) replayLabelSprite->SetColor(GfxColor(opacityStep * 25) << 24 | 0xFFFFFFu);
    PlaceKnob();
}

void MenuBar::PlaceKnob() {
    BarRect r = Row(kRowKnob);
    // Step 0 puts the knob at x 676, and steps 2–10 run from 688 to 784 in 12-pixel steps. For
    // example, step 5 gives 760 + (5 − 8) × 12 = 724.
    r.x = opacityStep == 0 ? 676.0f : 760.0f + float(opacityStep - 8) * 12;
    PlaceScreen(knobSprite.Get(), r);
}

// ---- One tick ------------------------------------------------------------------------

int32_t MenuBar::Process(uint32_t now) {
    // Nothing runs while a choice is pending, so hover, fade and clicks stay frozen.
    if (!loaded || !engine || engine->IsSelectPending()) return 1;
    // An armed rewind is dropped once the value passed in goes past kRewindWindowTicks. Until
    // then, a second rewind click takes Rewind's other branch.
    if (rewindArmed && now > kRewindWindowTicks) rewindArmed = 0;
    if (clickMap) {
        const EngineCursorPos pos = engine->GetCursorPos();
        // The map's result is shifted down by one, so a 0 from the map gives -1. The fade below
        // treats only -2 as the cursor leaving the bar.
        hoverItem = clickMap->HitTest(pos.x, pos.y) - 1;
    }
    if (hoverItem != lastHoverItem) {
        if (hoverItem < 0) {
            highlightOn = captionOn = 0;
            lastHoverItem = -1;
        } else {
            if (IsItemEnabled(hoverItem)) {
                int row = hoverItem;
                // Auto and pause choose their highlight row by state: row 25 while auto is on and
                // row 26 while play runs. Every other item uses the row equal to its number.
                if (hoverItem == 0) row = engine->GetAutoMode() ? kRowAutoHoverOn : 0;
                if (hoverItem == 1) row = engine->IsPaused() ? 1 : kRowPauseHoverRunning;
                highlightOn = captionOn = 1;
                Place(highlightSprite.Get(), Row(row));
                // Each newly entered enabled item plays the next hover sound in turn, wrapping
                // after 41.
                if (engine->GetUseMusicBox() && musicIndex < int(musicNames.size())) {
                    engine->PlaySe(musicNames[musicIndex].c_str());
                    musicIndex = (musicIndex + 1) % kHoverMusic;
                }
            } else {
                highlightOn = captionOn = 0;
            }
            lastHoverItem = hoverItem;
        }
        PlaceCaption(hoverItem);
    }
    // Any hover value other than -2 fades the bar in over 300 ms. At -2 it fades out over 1000 ms
    // and is hidden only once the alpha reaches 0.
    if (hoverItem != -2) {
        if (g_fadeAlpha != 255) Fade(true, kFadeInMs);
        visible = 1;
    } else if (g_fadeAlpha != 0) {
        Fade(false, kFadeOutMs);
    } else {
        visible = 0;
    }
    // Input 0 during hover triggers the item. The decide sound plays only for enabled items, and
    // DoItem checks the item again.
    if (hoverItem >= 0 && engine->GetInputState(0)) {
        if (IsItemEnabled(hoverItem)) engine->PlaySystemSe(kSoundDecide);
        DoItem(hoverItem);
    }
    if (engine->GetScriptListMode() && engine->IsCancelInput()) {
        engine->SetStartRequest(-1);
        engine->OpenMenu(REQ_LEAVE_GAME);
    }
    // The indicator moves on the tick after a speed click, and only while skipping is allowed.
    // Speed index 0–4 maps to rows 5–9.
    if (speedChanged && !engine->IsSkipBlocked() && engine->IsSkipAllowed()) {
        const int index = engine->GetSpeedIndex();
        if (index >= 0 && index <= 4) Place(speedIndicatorSprite.Get(), Row(5 + index));
        speedChanged = 0;
    }
    if (engine->GetState() == 1) UpdatePauseButton();
    return 1;
}

bool MenuBar::Fade(bool in, uint32_t duration) {
    const uint32_t now = TimeGetTime();
    // A zero start means no fade is running, so the first call starts one. In and out share this
    // start, so turning round midway keeps the old start time.
    if (g_fadeStart == 0) g_fadeStart = now;
    const uint32_t elapsed = now - g_fadeStart;
    if (elapsed < duration) {
        // The alpha grows linearly: 150 ms into a 300 ms fade-in gives 150 × 255 / 300 = 127. A
        // fade-out subtracts this from 255.
        int a = int(elapsed * 255 / duration);
        if (!in) a = 255 - a;
        g_fadeAlpha = a;
        SetBarColour(GfxColor(a) << 24 | 0xFFFFFFu);
        return false;
    }
    // Once the duration has passed, the end colour is set, the start is cleared and true is
    // returned.
    SetBarColour(in ? kOpaqueWhite : kClearWhite);
    g_fadeAlpha = in ? 255 : 0;
    g_fadeStart = 0;
    return true;
}

void MenuBar::SetBarColour(GfxColor colour) {
    for (auto* holder : {&barSprite, &highlightSprite, &autoButtonSprite, &pauseButtonSprite, &speedSprite,
                         &speedOffSprite, &superSkipSprite, &superSkipOffSprite, &captionSprite, &scaleSprite,
                         &knobSprite})
        if (*holder) (*holder)->SetColor(colour);
    for (auto& s : itemSprites)
        if (s) s->SetColor(colour);
    // The auto animation is left out of the fade while GetAutoDraw is set. The gauge is left out
    // while a feeling change is being shown, since UpdateFeelGauge makes it opaque then.
    if (!GetAutoDraw() && autoAnimSprite) autoAnimSprite->SetColor(colour);
    if (!engine->GetFeelingChanged()) {
        if (gaugeFrameSprite) gaugeFrameSprite->SetColor(colour);
        for (auto& s : gaugeSprites)
            if (s) s->SetColor(colour);
    }
}

// ---- Drawing ---------------------------------------------------------------------------

int32_t MenuBar::Render() {
    if (!loaded || !engine) return 1;
    // The engine's states go first and stage 0 is then set up here. The bar texture is bound for
    // barSprite and the chip texture for everything drawn after it.
    engine->ApplyRenderStates();
    if (device) {
        device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopDisable);
        device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopDisable);
        MENU::BlendBySourceAlpha(device);
        MENU::ModulateStageZero(device);
        MENU::BindTexture(device, barTexture.Get());
        MENU::DisableStageOne(device);
        MENU::BlendBySourceAlpha(device);
    }
    // While a choice is on screen, only the speed indicator, the replay label and the auto
    // animation are drawn.
    const bool choiceShowing = engine->IsSelectShowing() != 0;
    if (!choiceShowing && visible) Draw(barSprite);
    MENU::BindTexture(device, chipTexture.Get());
    if (!choiceShowing) {
        const bool feelingChanged = engine->GetFeelingChanged() != 0;
        if (visible) {
            for (auto& s : itemSprites) Draw(s);
            if (engine->IsSkipBlocked()) {
                Draw(speedOffSprite);
                Draw(superSkipOffSprite);
            } else {
                Draw(engine->IsSkipAllowed() ? speedSprite : speedOffSprite);
                Draw(GetSuperSkipFlag() ? superSkipSprite : superSkipOffSprite);
                Draw(scaleSprite);
            }
            Draw(pauseButtonSprite);
            if (!engine->GetAutoMode()) Draw(autoButtonSprite);
            if (!feelingChanged) DrawGauge();
        }
        // While a feeling change is shown, the gauge is drawn even with the bar hidden; the check
        // above keeps it from being drawn twice.
        if (feelingChanged) DrawGauge();
    }
    if (engine->GetSpeed() >= 2.0f) Draw(speedIndicatorSprite);
    if (engine->GetReplayMode()) Draw(replayLabelSprite);
    if (engine->GetAutoMode()) {
        if (!engine->IsPaused()) {
            int index = engine->GetSpeedIndex();
            if (index < 0 || index > 4) index = 0;
            // The animation runs 13 frames of 1000 / (index + 1) ms each. At index 2 a frame lasts
            // 333 ms, so 2000 ms after auto starts gives frame 2000 / 333 % 13 = 6.
            const uint32_t frameMs = 1000u / uint32_t(index + 1);
            const uint32_t since = TimeGetTime() - uint32_t(engine->GetAutoModeStart());
            PlaceTexture(autoAnimSprite.Get(), Row(kRowAutoAnimFirst + int(since / frameMs % kAutoAnimFrames)));
        }
        if (GetAutoDraw() || visible) Draw(autoAnimSprite);
    }
    if (!choiceShowing) {
        if (highlightOn) {
            Draw(highlightSprite);
            if (captionOn) Draw(captionSprite);
        }
        if (visible && !engine->IsSkipBlocked() && engine->GetReplayMode()) Draw(knobSprite);
    }
    // Unbinds the chip texture so later drawing does not pick it up.
    if (device) device->SetTexture(0, nullptr);
    return 1;
}

// ---- Commands from the engine ---------------------------------------------------------------

int32_t MenuBar::SetSpeedChanged(int32_t flag) {
    // Set by the engine; a nonzero flag makes the next Process move the speed indicator.
    speedChanged = flag;
    return 1;
}

int32_t MenuBar::SetRewindArmed(int32_t flag) {
    rewindArmed = flag;
    return 1;
}

int32_t MenuBar::UpdatePauseButton() {
    if (!loaded || !engine) return 1;
    const bool paused = engine->IsPaused() != 0;
    PlaceTexture(pauseButtonSprite.Get(), Row(paused ? kRowPausePaused : kRowPauseRunning));
    // While pause is hovered, the highlight follows the new state. It takes the screen rectangle
    // of the paused or running row and the texture of row 1 or row 26.
    if (hoverItem == 1) {
        highlightOn = captionOn = 1;
        PlaceScreen(highlightSprite.Get(), Row(paused ? kRowPausePaused : kRowPauseRunning));
        PlaceTexture(highlightSprite.Get(), Row(paused ? 1 : kRowPauseHoverRunning));
    }
    return 1;
}

// Skip mode is turned off in every case. An unarmed click calls ChangeScript(1) and arms rewind
// outside script-list and replay modes. An armed click there calls ChangeScript(2), then
// RequestBackSelect(false), and disarms; in those modes an armed click does nothing more.
int32_t MenuBar::Rewind() {
    if (!engine) return 1;
    engine->SetSkipMode(false);
    const bool listOrReplay = engine->GetScriptListMode() || engine->GetReplayMode();
    if (!rewindArmed) {
        engine->ChangeScript(1);
        if (!listOrReplay) rewindArmed = 1;
    } else if (!listOrReplay) {
        engine->ChangeScript(2);
        engine->RequestBackSelect(false);
        rewindArmed = 0;
    }
    return 1;
}

int32_t MenuBar::ToggleAutoMode() {
    if (!engine) return 1;
    engine->ToggleAutoMode();
    const bool on = engine->GetAutoMode();
    // The highlight moves to the row for the new auto state, and the caption is hidden.
    Place(highlightSprite.Get(), Row(on ? kRowAutoHoverOn : 0));
    highlightOn = 1;
    captionOn = 0;
    Place(autoButtonSprite.Get(), Row(on ? kRowAutoOn : kRowAutoOff));
    return 1;
}

// ---- Device loss and the end -----------------------------------------------------------------

int32_t MenuBar::OnLostDevice() {
    // Buffers and sprites are kept; the textures are invalidated and the click map released.
    // loaded drops to false so that Process and Render stop until a reset.
    if (!loaded) return 1;
    barTexture->Invalidate();
    chipTexture->Invalidate();
    clickMap.Reset();
    loaded = false;
    highlightOn = captionOn = 0;
    return 1;
}

int32_t MenuBar::OnResetDevice(IGfxDevice* newDevice) {
    // Needs the decoded buffers from LoadPictures; without them there is nothing to rebuild.
    if (loaded || !engine || !barBuffer || !chipBuffer) return 1;
    LoadClickMap();
    if (!CreateTextures()) return 1;
    if (!barSprite) {
        // The textures failed at Start, so the sprites were never made.
        CreateSprites();
    } else {
        Layout();
        loaded = true;
    }
    // PlaceGauge re-derives the gauge rectangles from the current lead values. Alpha 0 makes the
    // bar fade in again from transparent.
    PlaceGauge();
    g_fadeAlpha = 0;
    device = newDevice;
    return 1;
}

void MenuBar::Stop() {
    // Frees everything only while loaded is true.
    if (!loaded) return;
    ReleaseAll();
}

// Frees the sprites first, then the textures and the click map, and last the buffers the textures
// were made from.
void MenuBar::ReleaseAll() {
    for (auto* holder : {&barSprite, &highlightSprite, &autoButtonSprite, &speedSprite, &speedOffSprite,
                         &pauseButtonSprite, &superSkipSprite, &superSkipOffSprite, &captionSprite,
                         &gaugeFrameSprite, &autoAnimSprite, &speedIndicatorSprite, &scaleSprite, &knobSprite,
                         &replayLabelSprite})
        holder->Reset();
    for (auto& s : gaugeSprites) s.Reset();
    for (auto& s : itemSprites) s.Reset();
    barTexture.Reset();
    chipTexture.Reset();
    loaded = false;
    clickMap.Reset();
    barBuffer.Reset();
    chipBuffer.Reset();
}

}  // namespace FILM
