#pragma once
// The software device: states, resources, scene and present.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/SoftwareGfx.h"
#include "platform/gfx/soft/DeviceStates.h"
#include "platform/gfx/soft/FrameRecord.h"
#include "platform/gfx/soft/SoftResources.h"

namespace gfxsoft {

// Which states a state block carries.
struct StateMask {
    std::array<bool, kGfxRenderStateCount> render{};
    std::array<std::array<bool, kGfxSamplerStateCount>, kGfxMaxSamplers> sampler{};
    std::array<std::array<bool, kGfxTextureStageStateCount>, kGfxMaxTextureStages> stage{};
    std::array<bool, kGfxMaxTextureStages> texture{};
    bool fvf = false;

    void SetAll();
};

class SoftStateBlock;

class SoftDevice final : public InterfaceBase<IGfxDevice> {
public:
    SoftDevice(IGfxSystem* system, const GfxDisplayConfig& config, uint32_t adapter);

    // Creates the back buffer for the parameters; false when they are unusable.
    GfxResult Init(const GfxPresentParams& params);

    GfxResult TestCooperativeLevel() override;
    GfxResult Reset(GfxPresentParams* params) override;
    GfxResult Present(const GfxRect* src, const GfxRect* dst) override;
    GfxResult GetDeviceCaps(GfxCaps* caps) override;
    GfxResult SetDialogBoxMode(bool on) override;

    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            GfxFormat format, GfxPool pool, IGfxTexture** texture) override;
    GfxResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, GfxFormat format,
                                          GfxPool pool, IGfxSurface** surface) override;

    GfxResult GetBackBuffer(IGfxSurface** surface) override;
    GfxResult GetRenderTarget(uint32_t index, IGfxSurface** surface) override;
    GfxResult SetRenderTarget(uint32_t index, IGfxSurface* surface) override;
    GfxResult GetRenderTargetData(IGfxSurface* renderTarget, IGfxSurface* dest) override;
    GfxResult StretchRect(IGfxSurface* src, const GfxRect* srcRect, IGfxSurface* dst,
                          const GfxRect* dstRect, GfxTextureFilter filter) override;

    GfxResult Clear(uint32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
                    uint32_t stencil) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;

    GfxResult SetRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult GetRenderState(GfxRenderState state, uint32_t* value) override;
    GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t value) override;
    GfxResult GetSamplerState(uint32_t sampler, GfxSamplerState type, uint32_t* value) override;
    GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState type, uint32_t value) override;
    GfxResult GetTextureStageState(uint32_t stage, GfxTextureStageState type, uint32_t* value) override;
    GfxResult SetTexture(uint32_t stage, IGfxTexture* texture) override;
    GfxResult GetTexture(uint32_t stage, IGfxTexture** texture) override;

    GfxResult SetFVF(uint32_t fvf) override;
    GfxResult GetFVF(uint32_t* fvf) override;
    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override;

    GfxResult CreateStateBlock(GfxStateBlockType type, IGfxStateBlock** block) override;
    GfxResult BeginStateBlock() override;
    GfxResult EndStateBlock(IGfxStateBlock** block) override;

    // Called before the pixels of one of the device's surfaces are written from
    // outside (a lock): a held-back frame that reads them is drawn first. Any
    // thread.
    void BeforeWrite(SoftSurface* surface);

    // Hooks (see SoftwareGfx.h).
    void SimulateLoss(bool lost);
    int DefaultPoolCount() const { return m_core->defaultPool.load(); }

    // State access for state blocks (applied without recording).
    const DeviceStates& States() const { return m_states; }
    DeviceStates& MutableStates() { return m_states; }
    IGfxTexture* BoundTexture(uint32_t stage) const { return m_textures[stage]; }
    void BindTexture(uint32_t stage, IGfxTexture* texture);

protected:
    ~SoftDevice() override;

private:
    enum class Coop { Ok, Lost, NotReset };

    GfxResult MakeBackBuffer(const GfxPresentParams& params);
    void ResetStates();
    bool Recording() const { return m_recording != nullptr; }

    // Drawing into the back buffer is held back in m_frame (see FrameRecord.h)
    // while this is true.
    bool HoldingBack() const { return m_renderTarget == m_backBuffer && m_config.skipUnchangedFrames && !m_frameDrawn; }
    // Draws the held-back operations into the back buffer; the rest of the
    // frame is then drawn as it comes. Under m_lock.
    void DrawHeldFrame();
    // The device's own writes to a surface: a held-back frame that reads it
    // is drawn first.
    void BeforeOwnWrite(SoftSurface* surface);
    // Forgets the held-back frame and the frame shown last (the back buffer
    // or the target changed).
    void ForgetFrames();
    static void ClearSurface(SoftSurface* target, const GfxRect* rects, uint32_t count, GfxColor color);
    static void StretchSurface(SoftSurface* source, const GfxRect& sourceRect, SoftSurface* dest,
                               const GfxRect& destRect, bool linear);

    IGfxSystem* m_system;  // held
    GfxDisplayConfig m_config;
    uint32_t m_adapter;
    GfxPresentParams m_params;
    CriticalSection m_lock;  // releases may come from other threads
    std::shared_ptr<DeviceCore> m_core;
    Coop m_coop = Coop::Ok;
    bool m_inScene = false;
    bool m_dialogBoxMode = false;

    SoftSurface* m_backBuffer = nullptr;  // owned (one reference)
    SoftSurface* m_renderTarget = nullptr;  // held
    DeviceStates m_states;
    std::array<IGfxTexture*, kGfxMaxTextureStages> m_textures{};  // held
    SoftStateBlock* m_recording = nullptr;  // held while recording

    // The frame held back since the last present or whole clear; the
    // signature of the frame shown last and whether it is valid (it was drawn
    // from a whole clear and the back buffer still holds it) and whether the
    // target has it.
    FrameRecord m_frame;
    std::atomic<bool> m_holding{false};  // m_frame is not empty
    bool m_frameDrawn = false;           // this frame went to the back buffer as it came
    std::vector<uint8_t> m_shown;
    bool m_shownValid = false;
    bool m_targetHasShown = false;
};

class SoftStateBlock final : public InterfaceBase<IGfxStateBlock> {
public:
    explicit SoftStateBlock(SoftDevice* device);
    GfxResult Apply() override;
    GfxResult Capture() override;

    StateMask mask;
    DeviceStates values;
    std::array<IGfxTexture*, kGfxMaxTextureStages> textures{};  // held

    void SetTexture(uint32_t stage, IGfxTexture* texture);

protected:
    ~SoftStateBlock() override;

private:
    SoftDevice* m_device;  // held
};

}  // namespace gfxsoft
