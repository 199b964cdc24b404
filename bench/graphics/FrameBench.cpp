// One full frame of four full-screen layers: an opaque picture, a picture with
// alpha, a scaled picture (bilinear) and a 50% black fade, all blended source
// alpha over inverse source alpha. The same layers are composited with pixman
// (OVER, bilinear for the scaled one) in the same run; the counters report both
// times and their ratio (device / pixman, goal <= 1).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "common/IFaceHolder.h"
#include "platform/gfx/SoftwareGfx.h"

namespace {

// Vertex layout for the pre-transformed quads; its field order must match the flags passed to
// SetFVF in Draw: position with rhw, one diffuse colour, one pair of texture coordinates.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

std::vector<uint32_t> Picture(int w, int h, bool alpha, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha ramps from left to right: at w = 800, x = 0 gives 0 and x = 400 gives 127.
            // Opaque pictures get 255 everywhere.
            uint32_t a = alpha ? uint32_t((x * 255) / w) : 255u;
            // The colour is random per pixel but seeded, so both compositors get identical pixels
            // on every run.
            p[size_t(y) * size_t(w) + size_t(x)] = a << 24 | (rng() & 0x00FFFFFFu);
        }
    return p;
}

// Pixman wants premultiplied colour.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& src) {
    std::vector<uint32_t> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t p = src[i], a = p >> 24, r = 0;
        // Each colour channel is scaled by alpha and rounded to the nearest value. For example,
        // channel 200 with alpha 128 gives (25600 + 127) / 255 = 100. Alpha itself is kept.
        for (int s = 0; s < 24; s += 8) r |= ((((p >> s) & 255) * a + 127) / 255) << s;
        out[i] = a << 24 | r;
    }
    return out;
}

struct Layers {
    int w, h, sw, sh;
    std::vector<uint32_t> opaque, alpha, small;
};

Layers MakeLayers(int w, int h) {
    // The scaled layer is two thirds of the screen each way, so 800 x 600 gives 533 x 400, which
    // is stretched back to full screen when drawn.
    Layers l{w, h, w * 2 / 3, h * 2 / 3, {}, {}, {}};
    l.opaque = Picture(w, h, false, 1);
    l.alpha = Picture(w, h, true, 2);
    l.small = Picture(l.sw, l.sh, true, 3);
    return l;
}

class DeviceFrame {
public:
    explicit DeviceFrame(const Layers& l) : m_w(l.w), m_h(l.h) {
        // Every frame is drawn: the same frame again would not be.
        GfxDisplayConfig config = GfxDisplayConfig::ForDesktop(1920, 1080);
        config.skipUnchangedFrames = false;
        m_system.Attach(CreateSoftwareGfxSystem(config));
        GfxPresentParams p;
        p.backBufferWidth = uint32_t(l.w);
        p.backBufferHeight = uint32_t(l.h);
        p.backBufferFormat = kGfxFmtX8R8G8B8;
        p.windowed = true;
        m_system->CreateDevice(0, &p, m_device.Address());
        m_opaque = Texture(l.opaque, l.w, l.h, kGfxFmtX8R8G8B8);
        m_alpha = Texture(l.alpha, l.w, l.h, kGfxFmtA8R8G8B8);
        m_small = Texture(l.small, l.sw, l.sh, kGfxFmtA8R8G8B8);
    }

    void Draw() {
        IGfxDevice* d = m_device.Get();
        // Clears to opaque black, the same start as pixman's SRC fill of m_black.
        d->Clear(0, nullptr, kGfxClearTarget, 0xFF000000u, 1, 0);
        d->BeginScene();
        d->SetRenderState(kGfxRsAlphaBlendEnable, 1);
        d->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
        d->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
        // Linear filtering with clamped addressing matches pixman's bilinear filter with
        // PIXMAN_REPEAT_PAD on the scaled layer.
        d->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
        d->SetSamplerState(0, kGfxSampMinFilter, kGfxTexfLinear);
        d->SetSamplerState(0, kGfxSampAddressU, kGfxTaddressClamp);
        d->SetSamplerState(0, kGfxSampAddressV, kGfxTaddressClamp);
        // Modulate multiplies the texture by the vertex colour, and white vertices leave the
        // texture unchanged. Draw sets this again on every call because the fade step below
        // switches the colour op off.
        d->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
        d->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
        d->SetFVF(kGfxFvfXyzRhw | kGfxFvfDiffuse | (1u << kGfxFvfTexCountShift));
        for (IGfxTexture* t : {m_opaque.Get(), m_alpha.Get(), m_small.Get()}) {
            d->SetTexture(0, t);
            Quad(0xFFFFFFFFu);
        }
        d->SetTexture(0, nullptr);
        d->SetTextureStageState(0, kGfxTssColorOp, kGfxTopDisable);
        // Colour 0x80000000 is black with alpha 0x80, the 50% fade that is blended over the three
        // pictures.
        Quad(0x80000000u);
        d->EndScene();
        d->Present(nullptr, nullptr);
    }

private:
    IFaceHolder<IGfxTexture> Texture(const std::vector<uint32_t>& px, int w, int h, GfxFormat f) {
        IFaceHolder<IGfxTexture> t;
        m_device->CreateTexture(uint32_t(w), uint32_t(h), 1, 0, f, kGfxPoolManaged, t.Address());
        GfxLockedRect lr;
        t->LockRect(0, &lr, nullptr, 0);
        // Copies row by row because the locked pitch may be wider than w * 4 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch), &px[size_t(y) * size_t(w)], size_t(w) * 4);
        t->UnlockRect(0);
        return t;
    }
    void Quad(uint32_t color) {
        // Corners are shifted by half a pixel so that pixel centres line up with texel centres,
        // while texture coordinates 0 to 1 stretch every texture over the whole back buffer.
        float x0 = -0.5f, y0 = -0.5f, x1 = float(m_w) - 0.5f, y1 = float(m_h) - 0.5f;
        // In triangle-strip order these corners make two triangles covering the rectangle.
        Vertex v[4] = {{x0, y0, 0, 1, color, 0, 0}, {x1, y0, 0, 1, color, 1, 0}, {x0, y1, 0, 1, color, 0, 1}, {x1, y1, 0, 1, color, 1, 1}};
        m_device->DrawPrimitiveUP(kGfxPrimTriangleStrip, 2, v, sizeof(Vertex));
    }

    int m_w, m_h;
    IFaceHolder<IGfxSystem> m_system;
    IFaceHolder<IGfxDevice> m_device;
    IFaceHolder<IGfxTexture> m_opaque, m_alpha, m_small;
};

class PixmanFrame {
public:
    explicit PixmanFrame(const Layers& l)
        : m_w(l.w), m_h(l.h), m_alphaPx(Premultiplied(l.alpha)), m_smallPx(Premultiplied(l.small)), m_opaquePx(l.opaque),
          m_dst(size_t(l.w) * size_t(l.h)) {
        // The images refer to the vectors' storage, so those vectors must outlive the images; the
        // destructor unrefs them before the members are destroyed.
        m_dstImg = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.w, l.h, m_dst.data(), l.w * 4);
        m_opaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.w, l.h, m_opaquePx.data(), l.w * 4);
        m_alpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, l.w, l.h, m_alphaPx.data(), l.w * 4);
        m_small = pixman_image_create_bits(PIXMAN_a8r8g8b8, l.sw, l.sh, m_smallPx.data(), l.sw * 4);
        pixman_transform_t tr;
        // Pixman's transform maps destination coordinates to source coordinates, so a factor of sw
        // / w enlarges the small image. At 800 wide, destination x 600 reads source x of about
        // 399.75.
        pixman_transform_init_scale(&tr, pixman_double_to_fixed(double(l.sw) / l.w), pixman_double_to_fixed(double(l.sh) / l.h));
        pixman_image_set_transform(m_small, &tr);
        pixman_image_set_filter(m_small, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(m_small, PIXMAN_REPEAT_PAD);
        // pixman_color_t uses 16-bit channels, so alpha 0x8000 is about half, matching the
        // device's 0x80.
        pixman_color_t half{0, 0, 0, 0x8000};
        m_fade = pixman_image_create_solid_fill(&half);
        m_black = pixman_image_create_solid_fill(&m_blackColor);
    }
    ~PixmanFrame() {
        for (pixman_image_t* i : {m_dstImg, m_opaque, m_alpha, m_small, m_fade, m_black}) pixman_image_unref(i);
    }

    void Draw() {
        pixman_image_composite32(PIXMAN_OP_SRC, m_black, nullptr, m_dstImg, 0, 0, 0, 0, 0, 0, m_w, m_h);
        // The x8r8g8b8 source counts as fully opaque, so OVER copies it here, just as the X8R8G8B8
        // texture does on the device.
        pixman_image_composite32(PIXMAN_OP_OVER, m_opaque, nullptr, m_dstImg, 0, 0, 0, 0, 0, 0, m_w, m_h);
        pixman_image_composite32(PIXMAN_OP_OVER, m_alpha, nullptr, m_dstImg, 0, 0, 0, 0, 0, 0, m_w, m_h);
        pixman_image_composite32(PIXMAN_OP_OVER, m_small, nullptr, m_dstImg, 0, 0, 0, 0, 0, 0, m_w, m_h);
        pixman_image_composite32(PIXMAN_OP_OVER, m_fade, nullptr, m_dstImg, 0, 0, 0, 0, 0, 0, m_w, m_h);
    }

private:
    int m_w, m_h;
    std::vector<uint32_t> m_alphaPx, m_smallPx, m_opaquePx, m_dst;
    pixman_color_t m_blackColor{0, 0, 0, 0xFFFF};
    pixman_image_t *m_dstImg, *m_opaque, *m_alpha, *m_small, *m_fade, *m_black;
};

void BM_FourLayerFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Layers layers = MakeLayers(w, h);
    DeviceFrame device(layers);
    PixmanFrame pixman(layers);
    using Clock = std::chrono::steady_clock;
    double deviceSec = 0, pixmanSec = 0;
    // Each iteration times both compositors back to back, so both see the same machine load.
    for (auto _ : state) {
        auto t0 = Clock::now();
        device.Draw();
        auto t1 = Clock::now();
        pixman.Draw();
        auto t2 = Clock::now();
        double d = std::chrono::duration<double>(t1 - t0).count();
        deviceSec += d;
        pixmanSec += std::chrono::duration<double>(t2 - t1).count();
        // Only the device time is reported as the iteration time; pixman's time goes only into its
        // counter and the ratio.
        state.SetIterationTime(d);
    }
    double n = double(state.iterations());
    state.counters["device_ms"] = deviceSec / n * 1e3;
    state.counters["pixman_ms"] = pixmanSec / n * 1e3;
    // For example, device 6 ms against pixman 5 ms gives a ratio of 1.2. The check avoids dividing
    // by zero when no pixman time was taken.
    state.counters["ratio"] = pixmanSec > 0 ? deviceSec / pixmanSec : 0;
}

}  // namespace

// Runs at 800 x 600 and 1280 x 720; with manual time, the reported time is the device's time.
BENCHMARK(BM_FourLayerFrame)->Args({800, 600})->Args({1280, 720})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
