#pragma once
// Graphic resources the program creates for itself and for the menu library:
// textures, off-screen surfaces, render textures, sprites and frame buffers.
// The slot order of each interface is a contract between the three deliverables.
// Results: 1/0 for success/failure, -1, 0.0 or null from the getters. Objects are
// made with a count of 0; the first holder takes the first reference.
//
// Rectangles: Lock takes right and bottom as one past the last pixel; Update and
// AttachFrameBuffer take them as the last pixel (inclusive).

#include <cstdint>

#include "common/IFace.h"
#include "common/IFile.h"
#include "platform/gfx/GfxDevice.h"

// Pixel-format ids: bits per pixel << 16 | alpha bits << 12 | red << 8 | green << 4 | blue;
// YUV ids from 0x1000000.
constexpr int32_t kPixelFormatA8R8G8B8 = 0x208888;
constexpr int32_t kPixelFormatX8R8G8B8 = 0x200888;
constexpr int32_t kPixelFormatR5G6B5 = 0x100565;
constexpr int32_t kPixelFormatA4R4G4B4 = 0x104444;
constexpr int32_t kPixelFormatUYVY = 0x1000000;
constexpr int32_t kPixelFormatYUY2 = 0x1000001;

// A picture in ordinary memory (rows at the pitch; bottom-up only for BMP pictures).
struct IFBuffer : IFace {
    virtual int32_t Create(int32_t width, int32_t height, int32_t pixelFormatId) = 0;  // slot 2
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetPitch() = 0;
    virtual int32_t GetFormat() = 0;
    virtual void* GetBits() = 0;
    virtual int32_t IsBottomUp() = 0;
    virtual int32_t LoadPNG(IFile* file) = 0;
    virtual int32_t LoadBMP(IFile* file) = 0;
    virtual int32_t MakeAlphaMask() = 0;
    virtual int32_t AdjustAlpha(uint8_t delta, int32_t subtract) = 0;  // slot 12

protected:
    ~IFBuffer() = default;
};

struct ITexture : IFace {
    virtual float GetU(float x) = 0;  // slot 2
    virtual float GetV(float y) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t Create(int32_t width, int32_t height, int32_t pixelFormatId, int32_t createNow) = 0;
    virtual int32_t CreateFromFrameBuffer(IFBuffer* fb, int32_t ignored) = 0;
    virtual int32_t Invalidate() = 0;
    virtual int32_t Restore() = 0;
    virtual int32_t Update(GfxRect* region) = 0;
    virtual int32_t Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows,
                         uint32_t* pitch) = 0;
    virtual int32_t Unlock() = 0;
    // The device texture with a reference added, or null.
    virtual IGfxTexture* GetD3DTexture() = 0;  // slot 13

protected:
    ~ITexture() = default;
};

struct ISurface : IFace {
    virtual int32_t GetWidth() = 0;  // slot 2
    virtual int32_t GetHeight() = 0;
    virtual int32_t Create(int32_t width, int32_t height, int32_t pixelFormatId, int32_t createNow) = 0;
    virtual int32_t CreateFromFrameBuffer(IFBuffer* fb, int32_t ignored) = 0;
    virtual int32_t Invalidate() = 0;
    virtual int32_t Restore() = 0;
    virtual int32_t AttachFrameBuffer(IFBuffer* fb, GfxRect* region) = 0;
    virtual int32_t Update(GfxRect* region) = 0;
    virtual int32_t Lock(GfxRect* region, void** bits, uint32_t* rowBytes, uint32_t* rows,
                         uint32_t* pitch) = 0;
    virtual int32_t Unlock() = 0;
    // The device surface with a reference added, or null.
    virtual IGfxSurface* GetD3DSurface() = 0;  // slot 12

protected:
    ~ISurface() = default;
};

struct IRenderTexture : IFace {
    virtual float GetU(float x) = 0;  // slot 2
    virtual float GetV(float y) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t Create(int32_t width, int32_t height, int32_t createNow) = 0;
    virtual int32_t Invalidate() = 0;
    virtual int32_t Restore() = 0;
    virtual IGfxTexture* GetD3DTexture() = 0;
    virtual IGfxSurface* GetD3DSurface() = 0;  // slot 10

protected:
    ~IRenderTexture() = default;
};

// A pre-transformed quad: vertices 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right, drawn as a two-triangle strip. Flags: bit 0 diffuse colour,
// bit 1 specular colour.
struct ISprite : IFace {
    virtual int32_t Create(uint32_t flags, int32_t texCoordSets) = 0;  // slot 2
    virtual int32_t SetRect(float x, float y, float width, float height, float z) = 0;
    virtual int32_t SetVertices(const float points[4][2], float z) = 0;
    virtual int32_t SetColor(GfxColor argb) = 0;
    virtual int32_t SetTexCoords(int32_t set, float uLeft, float vTop, float uRight,
                                 float vBottom) = 0;
    virtual int32_t SetTexRect(int32_t set, float u, float v, float width, float height) = 0;
    virtual int32_t Draw() = 0;  // slot 8

protected:
    ~ISprite() = default;
};
