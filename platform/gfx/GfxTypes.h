/*
 * Plain values shared by the device interface and its implementations: result codes, pixel
 * formats, pools, usage and lock flags, capability bits, description structs, vertex-format bits,
 * and the render, texture-stage and sampler state enums with their blend factors and ops. Most
 * values are bare constants or enums rather than classes, so callers combine flags with bitwise OR
 * and test them with AND. Formats mix small numbers with four-character codes packed by GfxFourCC.
 * The struct members default to zero or unknown, so a struct the device has not filled in reads as
 * empty.
 */
#pragma once
// Plain values of the drawing device: pixel formats, pools, usages, result codes,
// render, sampler and texture-stage states, capabilities and present parameters.
// Numeric values of formats and vertex-format bits are the ones the stored
// settings ("Format" = 22) and the vertex arrays use.

#include <cstdint>

// Rectangle of 32-bit signed edges. Whether right/bottom are inclusive depends
// on the operation (device locks: exclusive).
struct GfxRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// 32-bit colour 0xAARRGGBB.
using GfxColor = uint32_t;

// ---- results --------------------------------------------------------------
using GfxResult = int32_t;
constexpr GfxResult kGfxOk = 0;
constexpr GfxResult kGfxErrInvalidCall = -1;
constexpr GfxResult kGfxErrNotAvailable = -2;
constexpr GfxResult kGfxErrOutOfMemory = -3;
constexpr GfxResult kGfxErrDeviceLost = -4;
constexpr GfxResult kGfxErrDeviceNotReset = -5;
constexpr GfxResult kGfxErrWasStillDrawing = -6;
// Any non-negative result counts as success, so a positive status code would pass here; every
// error listed above is negative.
inline bool GfxSucceeded(GfxResult r) { return r >= 0; }
inline bool GfxFailed(GfxResult r) { return r < 0; }

// ---- formats ----------------------------------------------------------------
constexpr uint32_t GfxFourCC(char a, char b, char c, char d) {
    // The first character goes into the low byte, so on a little-endian machine the four bytes in
    // memory spell the code in order.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
enum GfxFormat : uint32_t {
    kGfxFmtUnknown = 0,
    kGfxFmtA8R8G8B8 = 21,
    kGfxFmtX8R8G8B8 = 22,
    kGfxFmtR5G6B5 = 23,
    kGfxFmtA1R5G5B5 = 25,
    kGfxFmtA4R4G4B4 = 26,
    kGfxFmtUYVY = GfxFourCC('U', 'Y', 'V', 'Y'),
    kGfxFmtYUY2 = GfxFourCC('Y', 'U', 'Y', '2'),
};

// Reset fails while any default-pool resource of the device is still alive, so those resources
// must be released before a reset.
enum GfxPool : uint32_t { kGfxPoolDefault = 0, kGfxPoolManaged = 1, kGfxPoolSystemMem = 2 };

// Usage and lock values are single bits meant to be combined with OR.
constexpr uint32_t kGfxUsageRenderTarget = 0x1;
constexpr uint32_t kGfxUsageDynamic = 0x200;

constexpr uint32_t kGfxLockReadOnly = 0x10;
constexpr uint32_t kGfxLockDiscard = 0x2000;

enum GfxResourceType : uint32_t { kGfxRtypeSurface = 1, kGfxRtypeTexture = 3 };

// ---- capabilities -----------------------------------------------------------
constexpr uint32_t kGfxCaps2DynamicTextures = 0x20000000;
constexpr uint32_t kGfxTexCapsPow2 = 0x2;

// All fields default to zero, so an unfilled caps struct offers no dynamic textures and a maximum
// texture size of 0.
struct GfxCaps {
    uint32_t caps2 = 0;
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};

struct GfxDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    GfxFormat format = kGfxFmtUnknown;
};

struct GfxSurfaceDesc {
    GfxFormat format = kGfxFmtUnknown;
    GfxResourceType type = kGfxRtypeSurface;
    uint32_t usage = 0;
    GfxPool pool = kGfxPoolDefault;
    uint32_t width = 0;
    uint32_t height = 0;
};

// pitch is the byte distance from one row of the locked area to the next and can be larger than
// width times pixel size; bits points at the first pixel of the locked rectangle.
struct GfxLockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

class IPresentTarget;

// Present parameters of a device (one back buffer, no depth buffer here).
constexpr uint32_t kGfxPresentFlagLockableBackBuffer = 0x1;
constexpr uint32_t kGfxPresentFlagVideo = 0x10;
enum GfxSwapEffect : uint32_t { kGfxSwapDiscard = 1 };
// Every field starts at zero, so backBufferFormat is unknown and deviceWindow is null until the
// caller fills them in.
struct GfxPresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = kGfxFmtUnknown;
    uint32_t backBufferCount = 0;
    uint32_t swapEffect = 0;
    IPresentTarget* deviceWindow = nullptr;  // where Present hands the frame
    bool windowed = false;
    uint32_t flags = 0;
    uint32_t refreshRate = 0;
    uint32_t presentationInterval = 0;
};

// ---- vertex format bits ---------------------------------------------------------
constexpr uint32_t kGfxFvfPositionMask = 0x400E;
// The position bits form one field rather than independent flags: XYZB1 (0x006) contains the XYZ
// (0x002) and XYZRHW (0x004) bits, so compare (fvf & kGfxFvfPositionMask) against a value instead
// of testing a single bit. Example: XYZRHW | DIFFUSE = 0x044, masked gives 0x004.
constexpr uint32_t kGfxFvfXyz = 0x002;
constexpr uint32_t kGfxFvfXyzRhw = 0x004;
constexpr uint32_t kGfxFvfXyzB1 = 0x006;
constexpr uint32_t kGfxFvfNormal = 0x010;
constexpr uint32_t kGfxFvfPSize = 0x020;
constexpr uint32_t kGfxFvfDiffuse = 0x040;
constexpr uint32_t kGfxFvfSpecular = 0x080;
// The number of texture-coordinate sets is (fvf & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift;
// for 0x144 that is one set.
constexpr uint32_t kGfxFvfTexCountMask = 0xF00;
constexpr uint32_t kGfxFvfTexCountShift = 8;
// Size code of texture-coordinate set i: (fvf >> (16 + 2i)) & 3;
// 0 two floats, 1 three, 2 four, 3 one.
constexpr uint32_t GfxFvfTexCoordSize1(int set) { return 3u << (16 + 2 * set); }
// Size code 0 (two floats) needs no bits, so only the other sizes have helpers. Example: three
// floats for set 1 is 1u << 18 = 0x40000.
constexpr uint32_t GfxFvfTexCoordSize3(int set) { return 1u << (16 + 2 * set); }
constexpr uint32_t GfxFvfTexCoordSize4(int set) { return 2u << (16 + 2 * set); }

// primitiveCount counts triangles: a list reads 3 vertices per triangle, while a strip or fan
// reads count + 2 vertices.
enum GfxPrimitiveType : uint32_t {
    kGfxPrimTriangleList = 4,
    kGfxPrimTriangleStrip = 5,
    kGfxPrimTriangleFan = 6,
};

// Clear flags are bits and can be combined with OR to clear several buffers in one call.
constexpr uint32_t kGfxClearTarget = 0x1;
constexpr uint32_t kGfxClearZBuffer = 0x2;
constexpr uint32_t kGfxClearStencil = 0x4;

// ---- render states --------------------------------------------------------------
enum GfxRenderState : uint32_t {
    kGfxRsZEnable = 7,
    kGfxRsLighting = 137,
    kGfxRsCullMode = 22,
    kGfxRsAlphaBlendEnable = 27,
    kGfxRsSrcBlend = 19,
    kGfxRsDestBlend = 20,
    kGfxRsBlendOp = 171,
    kGfxRsSpecularEnable = 29,
    kGfxRsColorVertex = 141,
    kGfxRsSeparateAlphaBlendEnable = 206,
    kGfxRsSrcBlendAlpha = 207,
    kGfxRsDestBlendAlpha = 208,
    kGfxRsBlendOpAlpha = 209,
};
// Lies above every listed render-state value, the largest of which is 209.
constexpr uint32_t kGfxRenderStateCount = 256;

// The device starts with CCW after creation and after Reset.
enum GfxCull : uint32_t { kGfxCullNone = 1, kGfxCullCW = 2, kGfxCullCCW = 3 };

// Factor in the blend code turns each of these into a 0..255 weight for each channel.
enum GfxBlend : uint32_t {
    kGfxBlendZero = 1,
    kGfxBlendOne = 2,
    kGfxBlendSrcColor = 3,
    kGfxBlendInvSrcColor = 4,
    kGfxBlendSrcAlpha = 5,
    kGfxBlendInvSrcAlpha = 6,
    kGfxBlendDestAlpha = 7,
    kGfxBlendInvDestAlpha = 8,
    kGfxBlendDestColor = 9,
    kGfxBlendInvDestColor = 10,
};

// In the blend code Min and Max compare the raw channels and ignore both factors.
enum GfxBlendOp : uint32_t {
    kGfxBlendOpAdd = 1,
    kGfxBlendOpSubtract = 2,
    kGfxBlendOpRevSubtract = 3,
    kGfxBlendOpMin = 4,
    kGfxBlendOpMax = 5,
};

// ---- texture stages -------------------------------------------------------------
constexpr int kGfxMaxTextureStages = 8;
enum GfxTextureStageState : uint32_t {
    kGfxTssColorOp = 1,
    kGfxTssColorArg1 = 2,
    kGfxTssColorArg2 = 3,
    kGfxTssAlphaOp = 4,
    kGfxTssAlphaArg1 = 5,
    kGfxTssAlphaArg2 = 6,
    kGfxTssTexCoordIndex = 11,
};
// Lies above every listed stage-state value, the largest of which is 11.
constexpr uint32_t kGfxTextureStageStateCount = 33;

// Stage 0 starts as MODULATE for colour and SELECTARG1 for alpha; every other stage starts as
// DISABLE.
enum GfxTextureOp : uint32_t {
    kGfxTopDisable = 1,
    kGfxTopSelectArg1 = 2,
    kGfxTopSelectArg2 = 3,
    kGfxTopModulate = 4,
};

enum GfxTextureArg : uint32_t {
    kGfxTaDiffuse = 0,
    kGfxTaCurrent = 1,
    kGfxTaTexture = 2,
};

// ---- samplers ---------------------------------------------------------------------
constexpr int kGfxMaxSamplers = 16;
enum GfxSamplerState : uint32_t {
    kGfxSampAddressU = 1,
    kGfxSampAddressV = 2,
    kGfxSampAddressW = 3,
    kGfxSampMagFilter = 5,
    kGfxSampMinFilter = 6,
    kGfxSampMipFilter = 7,
};
// Lies above every listed sampler-state value, the largest of which is 7.
constexpr uint32_t kGfxSamplerStateCount = 14;

// Samplers start as WRAP, which repeats the texture, while CLAMP holds the edge texel outside
// 0..1.
enum GfxTextureAddress : uint32_t { kGfxTaddressWrap = 1, kGfxTaddressClamp = 3 };
enum GfxTextureFilter : uint32_t { kGfxTexfNone = 0, kGfxTexfPoint = 1, kGfxTexfLinear = 2 };

enum GfxStateBlockType : uint32_t { kGfxSbtAll = 1 };
