#pragma once
// One picture file shown over the picture area, with an alpha fade, a reveal
// (the whole picture drawn into a growing height) or a wipe. Used for the logo
// and title backgrounds, the system base picture behind popups and the screen
// switch, the chapter title and the loading picture. A member of its owner,
// registered under the key its user gives; the decoded picture stays in memory
// so that a device reset rebuilds the texture without reading the file again.

#include <cstdint>
#include <string>

#include "common/DXGraphicModule.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"

namespace MENU {

class BaseSheet : public InterfaceBaseNoRef<DXGraphicModule> {
public:
    BaseSheet() = default;
    ~BaseSheet() override = default;

    // Loads the picture (BMP when the name ends in ".bmp", else PNG); 1 on success.
    int Load(const std::u16string& path);
    // 0 when it was not loaded, else 1.
    int Unload();
    void SetVisible(int visible) { m_visible = visible; }

    // Alpha fades (white with a varying alpha); 1 when done, 0 while not loaded.
    int FadeByFrames(int fadeIn, uint32_t elapsed, uint32_t duration);
    int FadeByTime(int fadeIn, uint32_t durationMs);
    // The shape animations, on the millisecond clock shared with FadeByTime.
    int Reveal(uint32_t durationMs);
    int Wipe(uint32_t durationMs, int fromBottom);

    // The click latches of the left and right mouse buttons.
    void ReadClicks();
    int NoClick() const { return m_clickLeft == 0 && m_clickRight == 0 ? 1 : 0; }

    // Observers (tests and the engine's telop).
    bool IsLoaded() const { return m_loaded != 0; }
    int IsVisible() const { return m_visible; }
    uint32_t GetColour() const { return m_colour; }
    float GetDrawnHeight() const { return m_drawnHeight; }
    float GetScrollOffset() const { return m_scrollOffset; }
    float GetFullHeight() const { return m_fullHeight; }
    const std::u16string& GetFileName() const { return m_fileName; }

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

protected:
    void Start() override {}
    void Stop() override {}

private:
    void Layout();
    void SetAlpha(uint32_t alpha);

    IFaceHolder<ITexture> m_texture;
    IFaceHolder<ISprite> m_sprite;
    IFaceHolder<IFBuffer> m_frameBuffer;
    std::u16string m_fileName;
    int m_loaded = 0;
    int m_visible = 1;
    float m_yOffset = 0.0f;
    float m_scrollOffset = 0.0f;
    uint32_t m_animStart = 0;
    float m_drawnHeight = 0.0f;
    float m_width = 0.0f;
    float m_fullHeight = 0.0f;
    uint32_t m_colour = 0xFFFFFFFFu;
    int m_clickLeft = 0;
    int m_clickRight = 0;
};

}  // namespace MENU
