#pragma once
// The device states the menus draw their sprites with: stage 0 modulates the
// texture with the sprite's colour, stage 1 is off, and pictures blend by
// their alpha.

#include "platform/gfx/GfxDevice.h"

namespace MENU {

inline void ModulateStageZero(IGfxDevice* device) {
    device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
    device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
}

inline void DisableStageOne(IGfxDevice* device) {
    device->SetTextureStageState(1, kGfxTssColorOp, kGfxTopDisable);
    device->SetTextureStageState(1, kGfxTssAlphaOp, kGfxTopDisable);
}

inline void BlendBySourceAlpha(IGfxDevice* device) {
    device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    device->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
    device->SetRenderState(kGfxRsBlendOpAlpha, kGfxBlendOpAdd);
}

}  // namespace MENU
