/*
 * Keeps one process-wide state block holding the shared 2D defaults and applies it, or the
 * defaults directly, before drawing. RecordRenderStates replaces the block by running SetDefaults
 * between BeginStateBlock and EndStateBlock; ApplyRenderStates prefers the recorded block;
 * ReleaseRenderStates drops it. DrawColourQuad applies the shared states, then overrides stage 0
 * and blending for an untextured, alpha-blended quad.
 */
#include "GameEngine/film/objects/RenderStates.h"

#include <cstdint>

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"

namespace FILM {
namespace {

constexpr uint32_t kDefaultSamplers = 8;
constexpr uint32_t kDefaultStages = 2;

IFaceHolder<IGfxStateBlock>& Block() {
    // A function-local static: the holder is created on first use and lives until the process
    // ends.
    static IFaceHolder<IGfxStateBlock> block;
    return block;
}

void SetDefaults(IGfxDevice* d) {
    d->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    d->SetRenderState(kGfxRsColorVertex, 1);
    for (uint32_t s = 0; s < kDefaultSamplers; ++s) {
        d->SetSamplerState(s, kGfxSampMagFilter, kGfxTexfLinear);
        d->SetSamplerState(s, kGfxSampMinFilter, kGfxTexfLinear);
        d->SetSamplerState(s, kGfxSampAddressU, kGfxTaddressClamp);
        d->SetSamplerState(s, kGfxSampAddressV, kGfxTaddressClamp);
        d->SetSamplerState(s, kGfxSampAddressW, kGfxTaddressClamp);
    }
    for (uint32_t t = 0; t < kDefaultStages; ++t) {
        d->SetTextureStageState(t, kGfxTssColorOp, kGfxTopDisable);
        d->SetTextureStageState(t, kGfxTssColorArg1, kGfxTaTexture);
        d->SetTextureStageState(t, kGfxTssColorArg2, kGfxTaCurrent);
        d->SetTextureStageState(t, kGfxTssAlphaOp, kGfxTopDisable);
        d->SetTextureStageState(t, kGfxTssAlphaArg1, kGfxTaTexture);
        d->SetTextureStageState(t, kGfxTssAlphaArg2, kGfxTaCurrent);
    }
}

}  // namespace

void ApplyDefaultRenderStates() {
    if (IGfxDevice* d = DX9GraphicBase::GetDevice()) SetDefaults(d);
}

void RecordRenderStates() {
    IGfxDevice* d = DX9GraphicBase::GetDevice();
    // The old block is dropped first, so a failed recording leaves no block and ApplyRenderStates
    // falls back to setting the defaults directly.
    Block().Reset();
    if (!d || GfxFailed(d->BeginStateBlock())) return;
    SetDefaults(d);
    IGfxStateBlock* block = nullptr;
    if (GfxFailed(d->EndStateBlock(&block))) {
        // A block handed back despite the failure is released rather than kept.
        if (block) block->Release();
        return;
    }
    Block().Attach(block);
}

bool ApplyRenderStates() {
    // With a block the result is that of Apply; the defaults path always reports success.
    if (Block()) return GfxSucceeded(Block()->Apply());
    ApplyDefaultRenderStates();
    return true;
}

void ReleaseRenderStates() { Block().Reset(); }

bool HasRecordedRenderStates() { return !Block().IsNull(); }

void DrawColourQuad(ISprite* sprite) {
    if (!sprite) return;
    ApplyRenderStates();
    if (IGfxDevice* device = DX9GraphicBase::GetDevice()) {
        // Unbinding the texture and disabling stage 0 makes the quad take its colour and alpha
        // from the vertices alone, whatever the block or an earlier drawer left bound.
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopDisable);
        device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopDisable);
        device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
        device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
        device->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
        device->SetRenderState(kGfxRsBlendOp, kGfxBlendOpAdd);
    }
    sprite->Draw();
}

}  // namespace FILM
