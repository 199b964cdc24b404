// Texture capabilities.

#include "GameEngine/media/graphics/TextureCaps.h"

#include "platform/core/Diagnostics.h"

// The function-local static is made on the first call, and every caller gets that same object.
TextureCaps& GetTextureCaps() {
    static TextureCaps caps;
    return caps;
}

void ReadTextureCaps(const GfxCaps& caps) {
    TextureCaps& t = GetTextureCaps();
    t.maxWidth = caps.maxTextureWidth;
    t.maxHeight = caps.maxTextureHeight;
    DebugPrintf(u"TextureMaxSize : %d x %d\n", int32_t(t.maxWidth), int32_t(t.maxHeight));
    if (caps.caps2 & kGfxCaps2DynamicTextures) {
        t.dynamic = true;
        DebugOutput(u"Useable DynamicTexture\n");
    }
    if (caps.textureCaps & kGfxTexCapsPow2) {
        t.pow2Only = true;
        DebugOutput(u"TextureSize OnlyPOW2\n");
    }
}

uint32_t NextPow2AtLeast2(uint32_t v) {
    // Doubling stops at 0x80000000 so p never wraps to 0, and that is the result for any larger v.
    // For v=5 the loop runs 2, 4, 8 and returns 8; v=0 returns 2.
    uint32_t p = 2;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}
