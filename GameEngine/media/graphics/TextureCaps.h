#pragma once
// Texture capabilities of the current device, read once after the devices are
// made and shared by textures, surfaces and render textures.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

struct TextureCaps {
    uint32_t maxWidth = 4096;
    uint32_t maxHeight = 4096;
    bool dynamic = false;     // dynamic textures are offered
    bool pow2Only = false;    // textures must have power-of-two sizes
};

// The module-wide values (tests may change them).
TextureCaps& GetTextureCaps();
// Reads the maximum size and sets the dynamic and power-of-two flags from the
// device capabilities (the flags are only ever set), writing the debug lines.
void ReadTextureCaps(const GfxCaps& caps);
// The smallest power of two that is at least 2 and at least v.
uint32_t NextPow2AtLeast2(uint32_t v);
