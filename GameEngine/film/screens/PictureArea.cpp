/*
 * Works out where sheets and movie frames are placed from the display type and full-screen state,
 * and sets the device states they draw with.
 */
#include "GameEngine/film/screens/PictureArea.h"

#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"

namespace MENU {

PictureArea ComputePictureArea() {
    PictureArea a;
    const bool wide = DX9GraphicBase::GetDisplayType() == 1;
    // Example: a 4:3 window gives y 75 and the default 801 x 451; wide full screen gives y 0 and
    // the whole screen plus one pixel.
    a.yOffset = wide ? 0.0f : 75.0f;
    if (DX9GraphicBase::IsFullScreen() == 1 && wide) {
        a.width = float(DX9GraphicBase::GetScreenWidth() + 1);
        a.height = float(DX9GraphicBase::GetScreenHeight() + 1);
    }
    return a;
}

void ApplySheetStates(IGfxDevice* device, IGfxTexture* texture) {
    // The shared states come first, so the stage and blend settings below override them.
    FILM::ApplyRenderStates();
    device->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
    device->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
    device->SetTexture(0, texture);
    device->SetTextureStageState(1, kGfxTssColorOp, kGfxTopDisable);
    device->SetTextureStageState(1, kGfxTssAlphaOp, kGfxTopDisable);
    device->SetRenderState(kGfxRsAlphaBlendEnable, 1);
    device->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
    device->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
    device->SetRenderState(kGfxRsBlendOp, kGfxBlendOpAdd);
}

}  // namespace MENU
