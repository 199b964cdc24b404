#pragma once
// Every settable state of the software device, as one copyable value.

#include <array>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace gfxsoft {

struct DeviceStates {
    std::array<uint32_t, kGfxRenderStateCount> render{};
    std::array<std::array<uint32_t, kGfxSamplerStateCount>, kGfxMaxSamplers> sampler{};
    std::array<std::array<uint32_t, kGfxTextureStageStateCount>, kGfxMaxTextureStages> stage{};
    uint32_t fvf = 0;

    // The fixed-function defaults (GfxDevice.h).
    void SetDefaults();
};

}  // namespace gfxsoft
