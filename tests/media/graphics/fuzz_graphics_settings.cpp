// The graphics settings text ("Ini/DX9Graphic.ini") as any bytes: the graphic
// base starts on the software display with it, switches window mode and
// display shape, draws a frame and stops. Sizes and modes from a damaged file
// must never make it fail badly.
//
// The desktop the software display reports: a small wide monitor (1024 x 576,
// where full screen takes the FullNote size) for inputs of odd length, else
// 1920 x 1080. Every back buffer the base asks for is made and cleared anew at
// each start and reset, so the larger desktop costs more for each input:
// making and clearing those buffers (up to 8 MiB at 1920 x 1080) bounds this
// target under a thousand inputs a second once its corpus reaches the larger
// sizes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/TextureCaps.h"
#include "platform/core/Diagnostics.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/SoftwareGfx.h"
#include "tests/media/graphics/MapConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MapConfig config;
    static MemoryPresentTarget target;
    static bool once = [] {
        SetDebugSink([](std::u16string_view) {});
        DX9GraphicBase::Instance().AddRef();
        return true;
    }();
    (void)once;

    const std::u16string text = SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    config.values.clear();
    GetTextureCaps() = TextureCaps{};
    GraphicBaseHost host;
    host.readSettingsText = [&text](std::u16string* out) { return *out = text, true; };
    const bool smallDesktop = size % 2 == 1;
    host.createSystem = [smallDesktop] {
        return CreateSoftwareGfxSystem(smallDesktop ? GfxDisplayConfig::ForDesktop(1024, 576)
                                                    : GfxDisplayConfig::ForDesktop(1920, 1080));
    };
    host.config = &config;
    host.presentTarget = &target;
    host.sleep = [](uint32_t) {};
    host.getWindowTopLeft = [](int* x, int* y) { return *x = 0, *y = 0, true; };
    host.placeWindow = [](int, int, int, int, bool) {};
    host.screenSizeChanged = [](int, int) {};
    DX9GraphicBase::SetHost(host);
    char16_t error[64] = {};
    if (DX9GraphicBase::Initialize(error, 64) == 1) {
        DX9GraphicBase::RenderFrame();
        DX9GraphicBase::ChangeWindowMode(1);
        DX9GraphicBase::ToggleDisplayType();
        DX9GraphicBase::RenderFrame();
        DX9GraphicBase::ChangeWindowMode(0);
        (void)DX9GraphicBase::GetScreenWidth();
        (void)DX9GraphicBase::GetScreenHeight();
    }
    DX9GraphicBase::Terminate();
    return 0;
}
