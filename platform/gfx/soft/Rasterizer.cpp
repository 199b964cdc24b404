// Triangle drawing.
//
// Coverage: a pixel is drawn when its centre (integer x, y) lies inside the
// triangle; centres exactly on an edge belong to top and left edges only. So a
// quad from (x - 0.5, y - 0.5) to (x + w - 0.5, y + h - 0.5) covers exactly the
// w x h pixels from (x, y), and its texture coordinates land on texel centres.
// Attributes are interpolated linearly in screen space (every vertex of a
// sprite has rhw 1).

#include "platform/gfx/soft/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/soft/Blend.h"
#include "platform/gfx/soft/PixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfxsoft {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Vertex {
    float x, y;
    float c[4];  // diffuse a, r, g, b in 0..255
    float s[4];  // specular
    float u, v;
};

struct VertexLayout {
    uint32_t diffuse = 0, specular = 0;  // byte offsets, 0 = absent
    int texOffset = -1;                  // offset of stage 0's coordinates, -1 = none
};

bool ParseLayout(uint32_t fvf, uint32_t texIndex, VertexLayout* out) {
    if ((fvf & kGfxFvfPositionMask) != kGfxFvfXyzRhw) return false;
    uint32_t off = 16;
    if (fvf & kGfxFvfDiffuse) out->diffuse = off, off += 4;
    if (fvf & kGfxFvfSpecular) out->specular = off, off += 4;
    uint32_t sets = (fvf & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift;
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
        uint32_t code = (fvf >> (16 + 2 * i)) & 3;
        static const uint32_t kBytes[4] = {8, 12, 16, 4};
        if (i == texIndex && code != 3) out->texOffset = int(off);
        off += kBytes[code];
    }
    return true;
}

void ColorToFloats(uint32_t c, float* f) {
    f[0] = float(c >> 24), f[1] = float((c >> 16) & 255), f[2] = float((c >> 8) & 255), f[3] = float(c & 255);
}

Vertex ReadVertex(const uint8_t* p, const VertexLayout& l) {
    Vertex v{};
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    uint32_t c = kWhite, s = 0;
    if (l.diffuse) std::memcpy(&c, p + l.diffuse, 4);
    if (l.specular) std::memcpy(&s, p + l.specular, 4);
    ColorToFloats(c, v.c);
    ColorToFloats(s, v.s);
    if (l.texOffset >= 0) {
        std::memcpy(&v.u, p + l.texOffset, 4);
        std::memcpy(&v.v, p + l.texOffset + 4, 4);
    }
    return v;
}

uint32_t FloatsToColor(const float* f) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int ch = int(f[i] + 0.5f);
        out |= uint32_t(std::clamp(ch, 0, 255)) << (24 - 8 * i);
    }
    return out;
}

// ---- texture stage 0 ------------------------------------------------------------

struct Stage {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    bool specular;

    uint32_t Arg(uint32_t arg, uint32_t tex, uint32_t diffuse) const {
        return (arg & 0xF) == kGfxTaTexture ? tex : diffuse;
    }
    static uint32_t Op(uint32_t op, uint32_t a1, uint32_t a2) {
        switch (op) {
        case kGfxTopSelectArg2: return a2;
        case kGfxTopModulate: return Modulate(a1, a2);
        default: return a1;
        }
    }
    bool UsesTexture() const {
        if (colorOp == kGfxTopDisable) return false;
        auto t = [](uint32_t a) { return (a & 0xF) == kGfxTaTexture; };
        return t(colorArg1) || t(colorArg2) || (alphaOp != kGfxTopDisable && (t(alphaArg1) || t(alphaArg2)));
    }
    uint32_t Shade(uint32_t tex, uint32_t diffuse, uint32_t highlight) const {
        uint32_t out;
        if (colorOp == kGfxTopDisable) {
            out = diffuse;
        } else {
            uint32_t rgb = Op(colorOp, Arg(colorArg1, tex, diffuse), Arg(colorArg2, tex, diffuse));
            uint32_t a = alphaOp == kGfxTopDisable
                             ? diffuse
                             : Op(alphaOp, Arg(alphaArg1, tex, diffuse), Arg(alphaArg2, tex, diffuse));
            out = (rgb & 0x00FFFFFFu) | (a & 0xFF000000u);
        }
        if (specular && (highlight & 0x00FFFFFFu)) {
            uint32_t r = out & 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8) r |= std::min(255u, Channel(out, sh) + Channel(highlight, sh)) << sh;
            out = r;
        }
        return out;
    }
    // Texels of a span to shaded colours with a constant diffuse and specular.
    void ShadeSpan(uint32_t* px, int n, uint32_t diffuse, uint32_t highlight) const {
        bool plainHighlight = !specular || !(highlight & 0x00FFFFFFu);
        auto isTexCur = [](uint32_t a1, uint32_t a2) {
            return ((a1 & 0xF) == kGfxTaTexture && (a2 & 0xF) != kGfxTaTexture) ||
                   ((a2 & 0xF) == kGfxTaTexture && (a1 & 0xF) != kGfxTaTexture);
        };
        if (plainHighlight && colorOp == kGfxTopModulate && alphaOp == kGfxTopModulate &&
            isTexCur(colorArg1, colorArg2) && isTexCur(alphaArg1, alphaArg2)) {
            ModulateSpan(px, n, diffuse);
            return;
        }
        if (plainHighlight && colorOp == kGfxTopSelectArg1 && (colorArg1 & 0xF) == kGfxTaTexture &&
            alphaOp == kGfxTopSelectArg1 && (alphaArg1 & 0xF) == kGfxTaTexture)
            return;
        for (int i = 0; i < n; ++i) px[i] = Shade(px[i], diffuse, highlight);
    }
    // True when shading leaves every texel as it is.
    bool IsIdentity(uint32_t diffuse, uint32_t highlight) const {
        return ShadeProbe(0x80402010u, diffuse, highlight) == 0x80402010u &&
               ShadeProbe(0x0FF0A05Bu, diffuse, highlight) == 0x0FF0A05Bu && colorOp != kGfxTopDisable;
    }
    uint32_t ShadeProbe(uint32_t t, uint32_t d, uint32_t s) const { return Shade(t, d, s); }
};

// ---- sampling -------------------------------------------------------------------

struct Sampler {
    const uint32_t* texels = nullptr;
    uint32_t pitch = 0;  // in pixels
    int w = 0, h = 0;
    uint32_t alphaMask = 0;
    bool wrapU = false, wrapV = false;
    bool linear = false;

    static int Address(int i, int n, bool wrap) {
        if (wrap) {
            i %= n;
            return i < 0 ? i + n : i;
        }
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    }
    uint32_t At(int x, int y) const { return texels[size_t(y) * pitch + size_t(x)]; }

    uint32_t Sample(float u, float v) const {
        float tx = u * float(w), ty = v * float(h);
        if (!linear) {
            int x = Address(int(std::floor(tx)), w, wrapU), y = Address(int(std::floor(ty)), h, wrapV);
            return At(x, y) | alphaMask;
        }
        float fx = tx - 0.5f, fy = ty - 0.5f;
        float x0f = std::floor(fx), y0f = std::floor(fy);
        int x0 = int(x0f), y0 = int(y0f);
        uint32_t wx = Weight(fx - x0f), wy = Weight(fy - y0f);
        int xa = Address(x0, w, wrapU), xb = Address(x0 + 1, w, wrapU);
        int ya = Address(y0, h, wrapV), yb = Address(y0 + 1, h, wrapV);
        return Bilinear(At(xa, ya), At(xb, ya), At(xa, yb), At(xb, yb), wx, wy) | alphaMask;
    }
};

struct Pipeline {
    Stage stage{};
    bool textured = false;
    Sampler sampler;
    BlendState blend;
    BlendKind kind = BlendKind::Copy;
    uint32_t cull = kGfxCullCCW;
    bool magLinear = false, minLinear = false;
    uint32_t* target = nullptr;
    uint32_t targetPitch = 0;  // pixels
    int tw = 0, th = 0;
};

// ---- axis-aligned quads ------------------------------------------------------------

// Per-column (or per-row) sampling positions of a quad.
struct AxisTable {
    std::vector<int> i0, i1;
    std::vector<uint32_t> w;
    std::vector<uint32_t> packed;  // (w << 16) | (one - w), the pair of weights of a column
};

// Texel position of pixel p along one axis: t = t0 + (p - p0) * dt.
void BuildAxis(AxisTable* tab, int first, int count, float p0, float t0, float dt, int size, bool wrap,
               bool linear) {
    tab->i0.resize(size_t(count));
    tab->i1.resize(size_t(count));
    tab->w.resize(size_t(count));
    tab->packed.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        float t = (t0 + (float(first + k) - p0) * dt) * float(size);
        if (linear) {
            float f = t - 0.5f, f0 = std::floor(f);
            int i = int(f0);
            tab->i0[size_t(k)] = Sampler::Address(i, size, wrap);
            tab->i1[size_t(k)] = Sampler::Address(i + 1, size, wrap);
            tab->w[size_t(k)] = Weight(f - f0);
        } else {
            tab->i0[size_t(k)] = tab->i1[size_t(k)] = Sampler::Address(int(std::floor(t)), size, wrap);
            tab->w[size_t(k)] = 0;
        }
        tab->packed[size_t(k)] = (tab->w[size_t(k)] << 16) | (kWeightOne - tab->w[size_t(k)]);
    }
}

// Bilinear rows in two passes: the two texture rows are mixed vertically once
// per source column into 16-bit lanes, then each output pixel mixes its two
// columns horizontally. Same arithmetic as Bilinear().
class BilinearRows {
public:
    explicit BilinearRows(const AxisTable& cols) : m_cols(cols) {
        m_lo = m_hi = 0;
        if (!cols.i0.empty()) {
            m_lo = std::min(*std::min_element(cols.i0.begin(), cols.i0.end()), *std::min_element(cols.i1.begin(), cols.i1.end()));
            m_hi = std::max(*std::max_element(cols.i0.begin(), cols.i0.end()), *std::max_element(cols.i1.begin(), cols.i1.end()));
        }
        m_v.resize(size_t(m_hi - m_lo + 2) * 4);
    }

    void Row(uint32_t* out, const uint32_t* r0, const uint32_t* r1, uint32_t wy, int n) {
        if (r0 != m_r0 || r1 != m_r1 || wy != m_wy) {
            Vertical(r0, r1, wy);
            m_r0 = r0, m_r1 = r1, m_wy = wy;
        }
        Horizontal(out, n);
    }

private:
    void Vertical(const uint32_t* r0, const uint32_t* r1, uint32_t wy) {
        uint16_t* v = m_v.data();
        int c = m_lo;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i wyv = _mm_set1_epi16(short(wy));
        const __m128i iwyv = _mm_set1_epi16(short(kWeightOne - wy));
        for (; c + 2 <= m_hi + 1; c += 2) {
            __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + c)), zero);
            __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + c)), zero);
            __m128i m = _mm_add_epi16(_mm_mullo_epi16(a, iwyv), _mm_mullo_epi16(b, wyv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + size_t(c - m_lo) * 4), m);
        }
#endif
        for (; c <= m_hi; ++c)
            for (int k = 0; k < 4; ++k)
                v[size_t(c - m_lo) * 4 + size_t(k)] =
                    uint16_t(Channel(r0[c], 8 * k) * (kWeightOne - wy) + Channel(r1[c], 8 * k) * wy);
    }

    void Horizontal(uint32_t* out, int n) {
        const uint16_t* v = m_v.data();
        const int* i0 = m_cols.i0.data();
        const int* i1 = m_cols.i1.data();
        const uint32_t* w = m_cols.w.data();
        int k = 0;
#if defined(__SSE2__)
        const __m128i round = _mm_set1_epi32(8192);
        const uint32_t* pw = m_cols.packed.data();
        auto one = [&](int j) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(i0[j] - m_lo) * 4));
            __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + size_t(i1[j] - m_lo) * 4));
            __m128i wv = _mm_shuffle_epi32(_mm_cvtsi32_si128(int(pw[j])), 0);
            __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wv);
            return _mm_srli_epi32(_mm_add_epi32(sum, round), 14);
        };
        for (; k + 4 <= n; k += 4) {
            __m128i p01 = _mm_packs_epi32(one(k), one(k + 1));
            __m128i p23 = _mm_packs_epi32(one(k + 2), one(k + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(p01, p23));
        }
#endif
        for (; k < n; ++k) {
            const uint16_t* l = v + size_t(i0[k] - m_lo) * 4;
            const uint16_t* r = v + size_t(i1[k] - m_lo) * 4;
            uint32_t px = 0;
            for (int c = 0; c < 4; ++c) px |= ((uint32_t(l[c]) * (kWeightOne - w[k]) + uint32_t(r[c]) * w[k] + 8192) >> 14) << (8 * c);
            out[k] = px;
        }
    }

    const AxisTable& m_cols;
    int m_lo, m_hi;
    std::vector<uint16_t> m_v;
    const uint32_t* m_r0 = nullptr;
    const uint32_t* m_r1 = nullptr;
    uint32_t m_wy = ~0u;
};

bool SameColor(const Vertex* v, int n, bool highlight) {
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            if ((highlight ? v[i].s[k] != v[0].s[k] : v[i].c[k] != v[0].c[k])) return false;
    return true;
}

float Cross(const Vertex& a, const Vertex& b, const Vertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Culled(uint32_t cull, float area) {
    if (area == 0.0f) return true;
    if (cull == kGfxCullCCW) return area < 0.0f;
    if (cull == kGfxCullCW) return area > 0.0f;
    return false;
}

// Draws a strip quad (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
// in its own space) when it is an axis-aligned rectangle with axis-aligned
// texture coordinates and one colour; false when it is not such a quad.
bool DrawAxisQuad(const Pipeline& p, const Vertex* v) {
    if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x || v[1].x != v[3].x) return false;
    if (p.textured && (v[0].u != v[2].u || v[1].u != v[3].u || v[0].v != v[1].v || v[2].v != v[3].v))
        return false;
    if (!SameColor(v, 4, false) || !SameColor(v, 4, true)) return false;
    if (Culled(p.cull, Cross(v[0], v[1], v[2]))) return true;

    float xa = v[0].x, xb = v[1].x, ya = v[0].y, yb = v[2].y;
    float xmin = std::min(xa, xb), xmax = std::max(xa, xb), ymin = std::min(ya, yb), ymax = std::max(ya, yb);
    // Pixel centres with xmin <= x < xmax (left edges in, right edges out).
    double x0d = std::max(0.0, std::ceil(double(xmin))), x1d = std::min(double(p.tw), std::ceil(double(xmax)));
    double y0d = std::max(0.0, std::ceil(double(ymin))), y1d = std::min(double(p.th), std::ceil(double(ymax)));
    if (x0d >= x1d || y0d >= y1d) return true;
    int x0 = int(x0d), x1 = int(x1d), y0 = int(y0d), y1 = int(y1d);
    int n = x1 - x0;

    uint32_t diffuse = FloatsToColor(v[0].c), highlight = FloatsToColor(v[0].s);
    std::vector<uint32_t> span(static_cast<size_t>(n));

    if (!p.textured) {
        uint32_t c = p.stage.Shade(kWhite, diffuse, highlight);
        for (int y = y0; y < y1; ++y)
            BlendConstant(p.kind, p.blend, p.target + size_t(y) * p.targetPitch + size_t(x0), c, n, span.data());
        return true;
    }

    const Sampler& s = p.sampler;
    float dudx = (v[1].u - v[0].u) / (xb - xa), dvdy = (v[2].v - v[0].v) / (yb - ya);
    float ratio = std::max(std::fabs(dudx) * float(s.w), std::fabs(dvdy) * float(s.h));
    bool linear = ratio > 1.0f ? p.minLinear : p.magLinear;
    bool identity = p.stage.IsIdentity(diffuse, highlight);

    // 1:1 mapping onto texel centres: rows of the texture are used in place.
    float tx = (v[0].u + (float(x0) - xa) * dudx) * float(s.w) - 0.5f;
    float ty = (v[0].v + (float(y0) - ya) * dvdy) * float(s.h) - 0.5f;
    float rx = std::round(tx), ry = std::round(ty);
    if (dudx * float(s.w) == 1.0f && dvdy * float(s.h) == 1.0f && std::fabs(tx - rx) < 1e-3f &&
        std::fabs(ty - ry) < 1e-3f && rx >= 0.0f && ry >= 0.0f && rx + float(n) <= float(s.w) &&
        ry + float(y1 - y0) <= float(s.h)) {
        int sx = int(rx), sy = int(ry);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* row = s.texels + size_t(sy + (y - y0)) * s.pitch + size_t(sx);
            uint32_t* dst = p.target + size_t(y) * p.targetPitch + size_t(x0);
            if (identity && !s.alphaMask) {
                BlendSpan(p.kind, p.blend, dst, row, n);
                continue;
            }
            if (identity) {
                BlendOpaqueSpan(p.kind, p.blend, dst, row, n, span.data());
                continue;
            }
            for (int k = 0; k < n; ++k) span[size_t(k)] = row[k] | s.alphaMask;
            p.stage.ShadeSpan(span.data(), n, diffuse, highlight);
            BlendSpan(p.kind, p.blend, dst, span.data(), n);
        }
        return true;
    }

    AxisTable cols, rows;
    BuildAxis(&cols, x0, n, xa, v[0].u, dudx, s.w, s.wrapU, linear);
    BuildAxis(&rows, y0, y1 - y0, ya, v[0].v, dvdy, s.h, s.wrapV, linear);
    BilinearRows bilinear(cols);
    for (int y = y0; y < y1; ++y) {
        size_t r = size_t(y - y0);
        const uint32_t* r0 = s.texels + size_t(rows.i0[r]) * s.pitch;
        if (linear) {
            const uint32_t* r1 = s.texels + size_t(rows.i1[r]) * s.pitch;
            bilinear.Row(span.data(), r0, r1, rows.w[r], n);
            if (s.alphaMask)
                for (auto& px : span) px |= s.alphaMask;
        } else {
            for (int k = 0; k < n; ++k) span[size_t(k)] = r0[cols.i0[size_t(k)]] | s.alphaMask;
        }
        p.stage.ShadeSpan(span.data(), n, diffuse, highlight);
        BlendSpan(p.kind, p.blend, p.target + size_t(y) * p.targetPitch + size_t(x0), span.data(), n);
    }
    return true;
}

// ---- general triangles ------------------------------------------------------------

struct Plane {
    float a0, dx, dy;
    float At(float px, float py, float x0, float y0) const { return a0 + dx * (px - x0) + dy * (py - y0); }
};

Plane MakePlane(const Vertex& v0, const Vertex& v1, const Vertex& v2, float a0, float a1, float a2, float det) {
    Plane pl;
    pl.a0 = a0;
    pl.dx = ((a1 - a0) * (v2.y - v0.y) - (a2 - a0) * (v1.y - v0.y)) / det;
    pl.dy = ((a2 - a0) * (v1.x - v0.x) - (a1 - a0) * (v2.x - v0.x)) / det;
    return pl;
}

void DrawTriangle(const Pipeline& p, Vertex a, Vertex b, Vertex c) {
    float area = Cross(a, b, c);
    if (Culled(p.cull, area)) return;
    if (area < 0.0f) {
        std::swap(b, c);
        area = -area;
    }
    float minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
    float miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
    double fx0 = std::max(0.0, std::ceil(double(minx))), fx1 = std::min(double(p.tw) - 1, std::floor(double(maxx)));
    double fy0 = std::max(0.0, std::ceil(double(miny))), fy1 = std::min(double(p.th) - 1, std::floor(double(maxy)));
    if (fx0 > fx1 || fy0 > fy1) return;
    int x0 = int(fx0), x1 = int(fx1), y0 = int(fy0), y1 = int(fy1);

    Plane col[4], highlight[4], pu{}, pv{};
    for (int k = 0; k < 4; ++k) {
        col[k] = MakePlane(a, b, c, a.c[k], b.c[k], c.c[k], area);
        highlight[k] = MakePlane(a, b, c, a.s[k], b.s[k], c.s[k], area);
    }
    bool linear = false;
    if (p.textured) {
        pu = MakePlane(a, b, c, a.u, b.u, c.u, area);
        pv = MakePlane(a, b, c, a.v, b.v, c.v, area);
        float ratio = std::max(std::hypot(pu.dx, pu.dy) * float(p.sampler.w),
                               std::hypot(pv.dx, pv.dy) * float(p.sampler.h));
        linear = ratio > 1.0f ? p.minLinear : p.magLinear;
    }
    Sampler smp = p.sampler;
    smp.linear = linear;

    const Vertex* vs[3] = {&a, &b, &c};
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = p.target + size_t(y) * p.targetPitch;
        for (int x = x0; x <= x1; ++x) {
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                const Vertex& s = *vs[e];
                const Vertex& t = *vs[(e + 1) % 3];
                float dx = t.x - s.x, dy = t.y - s.y;
                float w = dx * (float(y) - s.y) - dy * (float(x) - s.x);
                // Top-left rule: centres on an edge count for top and left edges.
                inside = w > 0.0f || (w == 0.0f && (dy < 0.0f || (dy == 0.0f && dx > 0.0f)));
            }
            if (!inside) continue;
            float cf[4], sf[4];
            for (int k = 0; k < 4; ++k) {
                cf[k] = col[k].At(float(x), float(y), a.x, a.y);
                sf[k] = highlight[k].At(float(x), float(y), a.x, a.y);
            }
            uint32_t tex = kWhite;
            if (p.textured) tex = smp.Sample(pu.At(float(x), float(y), a.x, a.y), pv.At(float(x), float(y), a.x, a.y));
            uint32_t src = p.stage.Shade(tex, FloatsToColor(cf), FloatsToColor(sf));
            row[x] = BlendPixel(p.blend, src, row[x]);
        }
    }
}

}  // namespace

namespace {
Stage StageZero(const DeviceStates& st) {
    const auto& s0 = st.stage[0];
    return Stage{s0[kGfxTssColorOp], s0[kGfxTssColorArg1], s0[kGfxTssColorArg2],
                 s0[kGfxTssAlphaOp], s0[kGfxTssAlphaArg1], s0[kGfxTssAlphaArg2],
                 st.render[kGfxRsSpecularEnable] != 0};
}
}  // namespace

GfxResult CheckDraw(const DrawSetup& setup, GfxPrimitiveType type, uint32_t count, bool hasVertices, uint32_t stride,
                    uint32_t* vertexCount) {
    const DeviceStates& st = *setup.states;
    SoftSurface* rt = setup.target;
    *vertexCount = 0;
    if (!rt || !hasVertices || !rt->Is32Bit() || rt->IsLocked()) return kGfxErrInvalidCall;
    uint32_t nverts;
    switch (type) {
    case kGfxPrimTriangleList: nverts = count * 3; break;
    case kGfxPrimTriangleStrip:
    case kGfxPrimTriangleFan: nverts = count + 2; break;
    default: return kGfxErrInvalidCall;
    }
    if (count == 0) return kGfxOk;
    if (count > (1u << 24)) return kGfxErrInvalidCall;
    VertexLayout layout;
    if (!ParseLayout(st.fvf, st.stage[0][kGfxTssTexCoordIndex] & 0xFFFF, &layout)) return kGfxErrInvalidCall;
    if (stride < 16) return kGfxErrInvalidCall;
    if (setup.texture && StageZero(st).UsesTexture() && (setup.texture->IsLocked() || setup.texture == rt))
        return kGfxErrInvalidCall;
    *vertexCount = nverts;
    return kGfxOk;
}

GfxResult DrawPrimitives(const DrawSetup& setup, GfxPrimitiveType type, uint32_t count, const uint8_t* vertices,
                         uint32_t stride) {
    uint32_t nverts;
    if (GfxResult r = CheckDraw(setup, type, count, vertices != nullptr, stride, &nverts); r != kGfxOk || !nverts)
        return r;
    const DeviceStates& st = *setup.states;
    SoftSurface* rt = setup.target;
    VertexLayout layout;
    ParseLayout(st.fvf, st.stage[0][kGfxTssTexCoordIndex] & 0xFFFF, &layout);

    Pipeline p;
    p.stage = StageZero(st);
    if (setup.texture && p.stage.UsesTexture()) {
        SoftSurface* tex = setup.texture;
        p.textured = true;
        p.sampler.texels = tex->ArgbView(&p.sampler.pitch, &p.sampler.alphaMask);
        p.sampler.w = int(tex->Width());
        p.sampler.h = int(tex->Height());
        p.sampler.wrapU = st.sampler[0][kGfxSampAddressU] == kGfxTaddressWrap;
        p.sampler.wrapV = st.sampler[0][kGfxSampAddressV] == kGfxTaddressWrap;
        p.magLinear = st.sampler[0][kGfxSampMagFilter] == kGfxTexfLinear;
        p.minLinear = st.sampler[0][kGfxSampMinFilter] == kGfxTexfLinear;
        if (layout.texOffset < 0) {
            // No coordinates for the stage: every pixel samples (0, 0).
            layout.texOffset = -1;
        }
    }
    p.blend.enabled = st.render[kGfxRsAlphaBlendEnable] != 0;
    p.blend.src = st.render[kGfxRsSrcBlend];
    p.blend.dst = st.render[kGfxRsDestBlend];
    p.blend.op = st.render[kGfxRsBlendOp];
    p.blend.separateAlpha = st.render[kGfxRsSeparateAlphaBlendEnable] != 0;
    p.blend.srcAlpha = st.render[kGfxRsSrcBlendAlpha];
    p.blend.dstAlpha = st.render[kGfxRsDestBlendAlpha];
    p.blend.opAlpha = st.render[kGfxRsBlendOpAlpha];
    p.blend.targetHasAlpha = rt->Format() == kGfxFmtA8R8G8B8;
    p.kind = ClassifyBlend(p.blend);
    p.cull = st.render[kGfxRsCullMode];
    p.target = rt->Row32(0);
    p.targetPitch = rt->Pitch() / 4;
    p.tw = int(rt->Width());
    p.th = int(rt->Height());

    std::vector<Vertex> vs(nverts);
    for (uint32_t i = 0; i < nverts; ++i) vs[i] = ReadVertex(vertices + size_t(i) * stride, layout);

    if (type == kGfxPrimTriangleStrip && count == 2 && DrawAxisQuad(p, vs.data())) {
        rt->MarkDirty();
        return kGfxOk;
    }
    for (uint32_t t = 0; t < count; ++t) {
        if (type == kGfxPrimTriangleList) {
            DrawTriangle(p, vs[t * 3], vs[t * 3 + 1], vs[t * 3 + 2]);
        } else if (type == kGfxPrimTriangleFan) {
            DrawTriangle(p, vs[0], vs[t + 1], vs[t + 2]);
        } else if (t % 2 == 0) {
            DrawTriangle(p, vs[t], vs[t + 1], vs[t + 2]);
        } else {
            // Odd strip triangles keep the facing of the first one.
            DrawTriangle(p, vs[t], vs[t + 2], vs[t + 1]);
        }
    }
    rt->MarkDirty();
    return kGfxOk;
}

void ScaleCopy(const uint32_t* src, uint32_t srcPitch, uint32_t srcW, uint32_t srcH, uint32_t* dst,
               uint32_t dstPitch, uint32_t dstW, uint32_t dstH, bool linear) {
    if (!srcW || !srcH || !dstW || !dstH) return;
    if (srcW == dstW && srcH == dstH) {
        for (uint32_t y = 0; y < dstH; ++y) std::memcpy(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, size_t(dstW) * 4);
        return;
    }
    AxisTable cols, rows;
    // Destination pixel centre d + 0.5 maps to source position (d + 0.5) * s / D.
    BuildAxis(&cols, 0, int(dstW), -0.5f, 0.0f, 1.0f / float(dstW), int(srcW), false, linear);
    BuildAxis(&rows, 0, int(dstH), -0.5f, 0.0f, 1.0f / float(dstH), int(srcH), false, linear);
    BilinearRows bilinear(cols);
    for (uint32_t y = 0; y < dstH; ++y) {
        uint32_t* out = dst + size_t(y) * dstPitch;
        const uint32_t* r0 = src + size_t(rows.i0[y]) * srcPitch;
        if (linear) {
            bilinear.Row(out, r0, src + size_t(rows.i1[y]) * srcPitch, rows.w[y], int(dstW));
        } else {
            for (uint32_t x = 0; x < dstW; ++x) out[x] = r0[cols.i0[x]];
        }
    }
}

}  // namespace gfxsoft
