#pragma once
// The in-game menu bar: the strip of buttons at the top of the screen during
// play (auto mode, pause, rewind, skip, super skip, five speeds, save, load,
// back log, settings, return to title), a feeling gauge, a speed indicator, an
// auto-mode animation and, in replay mode, a replay label with a ten-step
// opacity scale. It fades in while the cursor is over its click map and out
// when the cursor leaves. Unlike the menus it keeps its decoded pictures, so a
// device reset re-creates the textures without reading the files again.

#include <cstdint>
#include <string>
#include <vector>

#include "common/GraphicResources.h"
#include "common/ICMap.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "common/IMenuBar.h"
#include "common/InterfaceBase.h"

namespace FILM {

// An element of the bar: its place on an 800-pixel-wide screen and its corner on
// the chip picture (the element has the same size there).
struct BarRect {
    float x, y, w, h;
    float srcX, srcY;
};

class MenuBar : public InterfaceBaseNoRef<IMenuBar> {
public:
    static constexpr int kItems = 25;
    static constexpr int kHoverMusic = 41;

    MenuBar() = default;
    ~MenuBar() override;

    // Render module.
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

    // IMenuBar.
    int32_t Init(IGfxDevice* device, IEngine* engine) override;
    int32_t Process(uint32_t now) override;
    int32_t SetSpeedChanged(int32_t flag) override;
    int32_t SetRewindArmed(int32_t flag) override;
    int32_t UpdatePauseButton() override;
    int32_t Rewind() override;
    int32_t ToggleAutoMode() override;
    int32_t SetFeelGauge(IEngine* engine) override;

    // State the tests look at.
    bool IsLoaded() const { return loaded; }
    int Visible() const { return visible; }
    int HoverItem() const { return hoverItem; }
    int OpacityStep() const { return opacityStep; }
    int RewindArmed() const { return rewindArmed; }
    int SpeedChanged() const { return speedChanged; }
    int GaugeState() const { return gaugeState; }
    float Lead001() const { return lead001; }
    bool GaugePartOn(int i) const { return i >= 0 && i < 3 && gaugePartOn[i]; }
    static int FadeAlpha();

protected:
    // The first AddRef loads the pictures; the last Release gives them up.
    void Start() override;
    void Stop() override;

private:
    void LoadPictures();
    void LoadClickMap();
    bool CreateTextures();
    void CreateSprites();
    void Layout();
    bool IsItemEnabled(int item);
    void DoItem(int item);
    bool Fade(bool in, uint32_t duration);
    void SetBarColour(GfxColor colour);
    void PlaceCaption(int item);
    void PlaceKnob();
    void SetOpacityStep(int item);
    void ReleaseAll();

    // Placing by the rectangle rule: screen rectangle, texture rectangle or both.
    void PlaceScreen(ISprite* sprite, const BarRect& r);
    void PlaceTexture(ISprite* sprite, const BarRect& r);
    void Place(ISprite* sprite, const BarRect& r);
    void SetTexRect(ISprite* sprite, float srcX, float srcY, float w, float h);
    void Draw(IFaceHolder<ISprite>& sprite);

    // The feeling gauge.
    void UpdateFeelGauge();
    void PlaceGauge();
    void DrawGauge();

    bool loaded = false;
    IGfxDevice* device = nullptr;
    IEngine* engine = nullptr;
    IFaceHolder<ITexture> barTexture;
    IFaceHolder<ITexture> chipTexture;
    IFaceHolder<IFBuffer> barBuffer;
    IFaceHolder<IFBuffer> chipBuffer;
    IFaceHolder<ICMap> clickMap;
    float change001 = 0, change002 = 0;
    float shown001 = 0, target001 = 0, shown002 = 0, target002 = 0;
    int gaugeState = 0;
    float lead001 = 0, lead002 = 0, leadStart001 = 0, leadStart002 = 0;
    uint32_t gaugeTimer = 0;
    IFaceHolder<ISprite> barSprite;
    IFaceHolder<ISprite> highlightSprite;
    IFaceHolder<ISprite> autoButtonSprite;
    IFaceHolder<ISprite> speedSprite;
    IFaceHolder<ISprite> speedOffSprite;
    IFaceHolder<ISprite> pauseButtonSprite;
    IFaceHolder<ISprite> superSkipSprite;
    IFaceHolder<ISprite> superSkipOffSprite;
    IFaceHolder<ISprite> captionSprite;
    IFaceHolder<ISprite> gaugeFrameSprite;
    IFaceHolder<ISprite> autoAnimSprite;
    IFaceHolder<ISprite> speedIndicatorSprite;
    IFaceHolder<ISprite> scaleSprite;
    IFaceHolder<ISprite> knobSprite;
    IFaceHolder<ISprite> replayLabelSprite;
    IFaceHolder<ISprite> gaugeSprites[3];
    IFaceHolder<ISprite> itemSprites[5];
    int highlightOn = 0;
    int visible = 0;
    int captionOn = 0;
    int gaugePartOn[3] = {0, 0, 0};
    float scale = 1.0f;
    int hoverItem = -1;
    int lastHoverItem = -1;
    int speedChanged = 0;
    int rewindArmed = 0;
    int musicIndex = 0;
    int opacityStep = 10;
    std::vector<std::u16string> musicNames;
};

// The 73 elements of the bar.
extern const BarRect kMenuBarRects[73];

}  // namespace FILM
