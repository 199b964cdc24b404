// Default states of the device.

#include "platform/gfx/soft/DeviceStates.h"

namespace gfxsoft {

void DeviceStates::SetDefaults() {
    render.fill(0);
    render[kGfxRsZEnable] = 0;
    render[kGfxRsLighting] = 1;
    render[kGfxRsCullMode] = kGfxCullCCW;
    render[kGfxRsAlphaBlendEnable] = 0;
    render[kGfxRsSrcBlend] = kGfxBlendOne;
    render[kGfxRsDestBlend] = kGfxBlendZero;
    render[kGfxRsBlendOp] = kGfxBlendOpAdd;
    render[kGfxRsSpecularEnable] = 0;
    render[kGfxRsColorVertex] = 1;
    render[kGfxRsSeparateAlphaBlendEnable] = 0;
    render[kGfxRsSrcBlendAlpha] = kGfxBlendOne;
    render[kGfxRsDestBlendAlpha] = kGfxBlendZero;
    render[kGfxRsBlendOpAlpha] = kGfxBlendOpAdd;
    for (auto& s : sampler) {
        s.fill(0);
        s[kGfxSampAddressU] = s[kGfxSampAddressV] = s[kGfxSampAddressW] = kGfxTaddressWrap;
        s[kGfxSampMagFilter] = s[kGfxSampMinFilter] = kGfxTexfPoint;
        s[kGfxSampMipFilter] = kGfxTexfNone;
    }
    for (uint32_t i = 0; i < stage.size(); ++i) {
        auto& t = stage[i];
        t.fill(0);
        t[kGfxTssColorOp] = i == 0 ? kGfxTopModulate : kGfxTopDisable;
        t[kGfxTssColorArg1] = kGfxTaTexture;
        t[kGfxTssColorArg2] = kGfxTaCurrent;
        t[kGfxTssAlphaOp] = i == 0 ? kGfxTopSelectArg1 : kGfxTopDisable;
        t[kGfxTssAlphaArg1] = kGfxTaTexture;
        t[kGfxTssAlphaArg2] = kGfxTaCurrent;
        t[kGfxTssTexCoordIndex] = i;
    }
    fvf = 0;
}

}  // namespace gfxsoft
