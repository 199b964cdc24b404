/*
 * Wraps one software system and one device that presents into an in-memory target, with helpers
 * that fill textures, draw four-vertex strips and copy the render target back. The constructor
 * builds the system from a GfxDisplayConfig, fills params for a windowed device of the given size
 * with target as its window, and then creates the device. Tests keep reusing params for Reset.
 * Members are destroyed in reverse order, so device goes before system and before the target it
 * presents into.
 */
#pragma once
// A small software device, textures filled from pixel lists, sprite-shaped quads
// and read-back of the render target, for the device tests.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/SoftwareGfx.h"

// The layout matches the vertex format kGfxFvfXyzRhw | kGfxFvfDiffuse | one texture coordinate
// set: a transformed position with rhw, a packed colour and one u, v pair, passed with stride
// sizeof(QuadVertex).
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

class GfxTestDevice {
public:
    explicit GfxTestDevice(int width, int height, GfxFormat backBuffer = kGfxFmtX8R8G8B8,
                           GfxDisplayConfig config = GfxDisplayConfig::ForDesktop(1920, 1080)) {
        system.Attach(CreateSoftwareGfxSystem(config));
        params.backBufferWidth = uint32_t(width);
        params.backBufferHeight = uint32_t(height);
        params.backBufferFormat = backBuffer;
        params.backBufferCount = 1;
        params.windowed = true;
        params.deviceWindow = &target;
        // This is EXPECT, not ASSERT, so a failure is recorded while construction goes on, and
        // device may then be null.
        EXPECT_EQ(system->CreateDevice(0, &params, device.Address()), kGfxOk);
    }

    // pixels must hold w × h words row by row; each row is copied separately because the lock's
    // pitch can be wider than w × 4.
    IFaceHolder<IGfxTexture> MakeTexture(int w, int h, GfxFormat format, const std::vector<uint32_t>& pixels,
                                         GfxPool pool = kGfxPoolManaged, uint32_t usage = 0) {
        IFaceHolder<IGfxTexture> tex;
        EXPECT_EQ(device->CreateTexture(uint32_t(w), uint32_t(h), 1, usage, format, pool, tex.Address()), kGfxOk);
        GfxLockedRect lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), kGfxOk);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch), &pixels[size_t(y * w)], size_t(w) * 4);
        EXPECT_EQ(tex->UnlockRect(0), kGfxOk);
        return tex;
    }

    // Strip quad in sprite order: top-left, top-right, bottom-left, bottom-right.
    static std::vector<QuadVertex> Quad(float x, float y, float w, float h, uint32_t color, float u0 = 0, float v0 = 0,
                                        float u1 = 1, float v1 = 1) {
        // Every vertex has z 0 and rhw 1, so the positions are used as screen coordinates as
        // given.
        return {{x, y, 0, 1, color, u0, v0},
                {x + w, y, 0, 1, color, u1, v0},
                {x, y + h, 0, 1, color, u0, v1},
                {x + w, y + h, 0, 1, color, u1, v1}};
    }

    // With diffuse false, the same positions and coordinates are repacked into V without a colour
    // and drawn under a format that has no diffuse. A failing ASSERT returns only from DrawQuad.
    void DrawQuad(const std::vector<QuadVertex>& q, bool diffuse = true) {
        if (diffuse) {
            device->SetFVF(kGfxFvfXyzRhw | kGfxFvfDiffuse | (1u << kGfxFvfTexCountShift));
            ASSERT_EQ(device->DrawPrimitiveUP(kGfxPrimTriangleStrip, 2, q.data(), sizeof(QuadVertex)), kGfxOk);
            return;
        }
        struct V {
            float x, y, z, rhw, u, v;
        };
        std::vector<V> p;
        for (const auto& a : q) p.push_back({a.x, a.y, a.z, a.rhw, a.u, a.v});
        device->SetFVF(kGfxFvfXyzRhw | (1u << kGfxFvfTexCountShift));
        ASSERT_EQ(device->DrawPrimitiveUP(kGfxPrimTriangleStrip, 2, p.data(), sizeof(V)), kGfxOk);
    }

    // The render target's pixels, top-down.
    std::vector<uint32_t> ReadBack() {
        // The render target is copied into a system-memory surface and that copy is locked,
        // because render targets cannot be locked (see DeviceTest).
        IFaceHolder<IGfxSurface> rt, copy;
        device->GetRenderTarget(0, rt.Address());
        GfxSurfaceDesc d;
        rt->GetDesc(&d);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(d.width, d.height, d.format, kGfxPoolSystemMem, copy.Address()),
                  kGfxOk);
        EXPECT_EQ(device->GetRenderTargetData(rt.Get(), copy.Get()), kGfxOk);
        GfxLockedRect lr;
        EXPECT_EQ(copy->LockRect(&lr, nullptr, kGfxLockReadOnly), kGfxOk);
        // Rows in out are d.width words apart, so the lock's pitch padding is dropped.
        std::vector<uint32_t> out(size_t(d.width) * d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch), d.width * 4);
        copy->UnlockRect();
        return out;
    }

    MemoryPresentTarget target;
    GfxPresentParams params;
    IFaceHolder<IGfxSystem> system;
    IFaceHolder<IGfxDevice> device;
};
