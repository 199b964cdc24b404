// Storage may be released on another thread while the drawing thread draws.

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/gfx/GfxTestDevice.h"

namespace {

TEST(ThreadTest, ReleasesFromAnotherThreadWhileDrawing) {
    GfxTestDevice t(32, 32, kGfxFmtA8R8G8B8);
    std::vector<IFaceHolder<IGfxTexture>> doomed;
    for (int i = 0; i < 64; ++i)
        doomed.push_back(t.MakeTexture(4, 4, kGfxFmtA8R8G8B8, std::vector<uint32_t>(16, 0xFF00FF00u), kGfxPoolDefault,
                                       kGfxUsageDynamic));
    // One of them stays bound: the device's own reference keeps it alive.
    t.device->SetTexture(0, doomed[0].Get());
    std::thread releaser([&] {
        for (auto& tex : doomed) tex.Reset();
    });
    for (int i = 0; i < 200; ++i) t.DrawQuad(GfxTestDevice::Quad(-0.5f, -0.5f, 32, 32, 0xFFFFFFFF));
    releaser.join();
    EXPECT_EQ(t.ReadBack()[0], 0xFF00FF00u);
    EXPECT_EQ(GfxDefaultPoolCount(t.device.Get()), 1);
    t.device->SetTexture(0, nullptr);
    EXPECT_EQ(GfxDefaultPoolCount(t.device.Get()), 0);
}

}  // namespace
