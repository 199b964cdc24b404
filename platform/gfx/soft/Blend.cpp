// Output merging. The vector spans (SSE2) compute exactly what BlendPixel
// computes: both weighted terms are combined at full precision, clamped, and
// rounded once to the nearest 1/255.

#include "platform/gfx/soft/Blend.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/soft/PixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ML_GFX_AVX2 1
#include <immintrin.h>
#endif

namespace gfxsoft {

// Maps a state to a fast span, checked in order. Disabled blending is Copy whatever the factors
// are. A non-ADD op is Generic. Separate alpha counts only when its factors or op differ from the
// colour ones. Example: SrcAlpha / InvSrcAlpha with ADD gives Over. Pairs not recognised here,
// such as SrcColor / Zero, go to Generic.
BlendKind ClassifyBlend(const BlendState& s) {
    if (!s.enabled) return BlendKind::Copy;
    if (s.op != kGfxBlendOpAdd) return BlendKind::Generic;
    if (s.separateAlpha && (s.srcAlpha != s.src || s.dstAlpha != s.dst || s.opAlpha != s.op))
        return BlendKind::Generic;
    if (s.src == kGfxBlendOne && s.dst == kGfxBlendZero) return BlendKind::Copy;
    if (s.src == kGfxBlendSrcAlpha && s.dst == kGfxBlendInvSrcAlpha) return BlendKind::Over;
    if (s.src == kGfxBlendOne && s.dst == kGfxBlendOne) return BlendKind::Add;
    if (s.src == kGfxBlendDestColor && s.dst == kGfxBlendZero) return BlendKind::Multiply;
    return BlendKind::Generic;
}

namespace {

// Factor for one channel. sc/dc: the channel of source/destination; sa/da: alphas.
uint32_t Factor(uint32_t f, uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da) {
    // An unknown factor value weighs its term as 0.
    switch (f) {
    case kGfxBlendZero: return 0;
    case kGfxBlendOne: return 255;
    case kGfxBlendSrcColor: return sc;
    case kGfxBlendInvSrcColor: return 255 - sc;
    case kGfxBlendSrcAlpha: return sa;
    case kGfxBlendInvSrcAlpha: return 255 - sa;
    case kGfxBlendDestAlpha: return da;
    case kGfxBlendInvDestAlpha: return 255 - da;
    case kGfxBlendDestColor: return dc;
    case kGfxBlendInvDestColor: return 255 - dc;
    default: return 0;
    }
}

// Combines the two weighted terms (each up to 255 x 255) and rounds once.
uint32_t Combine(uint32_t op, uint32_t ps, uint32_t pd, uint32_t sv, uint32_t dv) {
    // ps and pd are channel times factor (0..65025). Add and the subtractions combine them as
    // signed ints, clamp to 0..65025 and divide by 255 only once; for example, a subtraction of
    // 25500 - 51000 clamps to 0. Any unknown op is treated as ADD.
    int r;
    switch (op) {
    case kGfxBlendOpSubtract: r = int(ps) - int(pd); break;
    case kGfxBlendOpRevSubtract: r = int(pd) - int(ps); break;
    case kGfxBlendOpMin: return std::min(sv, dv);
    case kGfxBlendOpMax: return std::max(sv, dv);
    default: r = int(ps + pd); break;
    }
    return Div255(uint32_t(std::clamp(r, 0, 255 * 255)));
}

// On targets without alpha the stored alpha is always 255.
inline uint32_t ForceAlpha(const BlendState& s, uint32_t p) {
    return s.targetHasAlpha ? p : (p | 0xFF000000u);
}

}  // namespace

// On targets without alpha the destination alpha is read as 255, so DestAlpha weighs 255 there. sa
// and da come from the input pixels and are used by every channel. Example, Over with src
// 0x80FF0000 on dst 0xFF0000FF: red (255*128 + 0*127) / 255 = 128, blue 255*127 / 255 = 127, alpha
// (128*128 + 255*127) / 255 rounds to 191, giving 0xBF80007F.
uint32_t BlendPixel(const BlendState& st, uint32_t src, uint32_t dst) {
    if (!st.targetHasAlpha) dst |= 0xFF000000u;
    if (!st.enabled) return ForceAlpha(st, src);
    uint32_t sa = Channel(src, 24), da = Channel(dst, 24);
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        bool alpha = sh == 24;
        // The alpha channel (shift 24) uses the alpha factors and op only when separateAlpha is
        // set; the channels at shifts 0, 8 and 16 always use the colour ones.
        uint32_t fs = alpha && st.separateAlpha ? st.srcAlpha : st.src;
        uint32_t fd = alpha && st.separateAlpha ? st.dstAlpha : st.dst;
        uint32_t op = alpha && st.separateAlpha ? st.opAlpha : st.op;
        uint32_t sc = Channel(src, sh), dc = Channel(dst, sh);
        uint32_t ps = sc * Factor(fs, sc, sa, dc, da);
        uint32_t pd = dc * Factor(fd, sc, sa, dc, da);
        out |= Combine(op, ps, pd, sc, dc) << sh;
    }
    return ForceAlpha(st, out);
}

namespace {

#if defined(__SSE2__)
// round(x / 255) for eight lanes of 0..65025: ((x + 128) * 257) >> 16, which
// equals Div255() for every lane value.
inline __m128i Div255x8(__m128i x) {
    // x + 128 peaks at 65153 and still fits in an unsigned 16-bit lane.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// After unpacking, each pixel takes four 16-bit lanes with alpha in the last, and shuffle 0xFF
// copies that lane into all four, giving each channel its weight.
inline __m128i AlphaBroadcast(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}
// Two pixels (16-bit lanes): (s * a + d * (255 - a)) / 255, rounded once (the
// sum stays within 255 x 255, so 16-bit lanes hold it).
inline __m128i Over2(__m128i s, __m128i d) {
    __m128i a = AlphaBroadcast(s);
    // a XOR 0xFF equals 255 - a for every a in 0..255.
    __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
// Two pixels: (c + d * ia) / 255 with c = s * a precomputed.
inline __m128i OverConst2(__m128i c, __m128i ia, __m128i d) {
    return Div255x8(_mm_add_epi16(c, _mm_mullo_epi16(d, ia)));
}
#endif

#if defined(ML_GFX_AVX2)
// Eight pixels at a time on processors with AVX2; the same arithmetic as Over2.
__attribute__((target("avx2"))) int OverSpanAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i om = _mm256_set1_epi32(int(orMask));
    const __m256i c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257), cff = _mm256_set1_epi16(0xFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i sa = _mm256_and_si256(s, amask);
        // All 32 mask bits are set only when each of the eight alphas equals 255.
        if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask))) == 0xFFFFFFFFu) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s, om));
            continue;
        }
        __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), om);
        __m256i halves[2];
        for (int h = 0; h < 2; ++h) {
            __m256i s16 = h ? _mm256_unpackhi_epi8(s, zero) : _mm256_unpacklo_epi8(s, zero);
            __m256i d16 = h ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
            __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
            __m256i ia = _mm256_xor_si256(a, cff);
            __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, ia));
            halves[h] = _mm256_mulhi_epu16(_mm256_add_epi16(t, c128), c257);
        }
        __m256i lo = halves[0], hi = halves[1];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), om));
    }
    return i;
}

bool HasAvx2() {
    // The static is set on the first call, and C++ makes that first set-up thread-safe.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// AVX2 runs first when the processor has it, SSE2 goes on from the returned index in steps of 4,
// and the scalar loop finishes the last 0 to 3 pixels. On targets without alpha, orMask forces
// alpha 255 on the destination before blending and on the result.
void OverSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
#if defined(ML_GFX_AVX2)
    if (HasAvx2()) i = OverSpanAvx2(dst, src, n, orMask);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i om = _mm_set1_epi32(int(orMask));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i sa = _mm_and_si128(s, amask);
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(s, om));
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) {
            // Fully transparent: the destination stays (alpha forced on X8 targets).
            if (orMask) {
                __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(d, om));
            }
            continue;
        }
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), om);
        __m128i lo = Over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = Over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), om));
    }
#endif
    // Same arithmetic as the vector paths, so the output is the same whichever path a pixel falls
    // into.
    for (; i < n; ++i) {
        uint32_t s = src[i];
        uint32_t a = s >> 24;
        if (a == 255) {
            dst[i] = s | orMask;
            continue;
        }
        uint32_t d = dst[i] | orMask;
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) out |= Div255(Channel(s, sh) * a + Channel(d, sh) * (255 - a)) << sh;
        dst[i] = out | orMask;
    }
}

// c holds s * a for each channel once (its alpha lane is a * a). An alpha of 255 needs no
// shortcut, since s * 255 / 255 returns s exactly.
void OverConstantSpan(uint32_t* dst, uint32_t s, int n, uint32_t orMask) {
    const uint32_t a = s >> 24;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(s)), zero);
    const __m128i a16 = _mm_set1_epi16(short(a));
    const __m128i c = _mm_mullo_epi16(s16, a16);
    const __m128i ia = _mm_set1_epi16(short(255 - a));
    const __m128i om = _mm_set1_epi32(int(orMask));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), om);
        __m128i lo = OverConst2(c, ia, _mm_unpacklo_epi8(d, zero));
        __m128i hi = OverConst2(c, ia, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), om));
    }
#endif
    for (; i < n; ++i) {
        uint32_t d = dst[i] | orMask, out = 0;
        for (int sh = 0; sh < 32; sh += 8) out |= Div255(Channel(s, sh) * a + Channel(d, sh) * (255 - a)) << sh;
        dst[i] = out | orMask;
    }
}

// For One / One with ADD, (s*255 + d*255) clamped and divided by 255 equals min(255, s + d), so a
// saturating byte add gives the same result; for example 200 + 100 gives 255.
void AddSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i om = _mm_set1_epi32(int(orMask));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_adds_epu8(s, d), om));
    }
#endif
    for (; i < n; ++i) {
        uint32_t s = src[i], d = dst[i], out = 0;
        for (int sh = 0; sh < 32; sh += 8) out |= std::min(255u, Channel(s, sh) + Channel(d, sh)) << sh;
        dst[i] = out | orMask;
    }
}

// DestColor / Zero gives s * d / 255 for each channel, alpha included; on targets without alpha
// the destination alpha is first set to 255, so the result alpha is the source alpha before it is
// forced.
void MultiplySpan(uint32_t* dst, const uint32_t* src, int n, uint32_t orMask) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i om = _mm_set1_epi32(int(orMask));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), om);
        __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)));
        __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), om));
    }
#endif
    for (; i < n; ++i) dst[i] = Modulate(src[i], dst[i] | orMask) | orMask;
}

}  // namespace

// Blends n source pixels onto n destination pixels in place; n = 0 writes nothing. Copy becomes a
// plain memcpy when the target keeps alpha and an OR loop when it does not.
void BlendSpan(BlendKind kind, const BlendState& st, uint32_t* dst, const uint32_t* src, int n) {
    const uint32_t orMask = st.targetHasAlpha ? 0u : 0xFF000000u;
    switch (kind) {
    case BlendKind::Copy:
        if (!orMask) {
            std::memcpy(dst, src, size_t(n) * 4);
        } else {
            for (int i = 0; i < n; ++i) dst[i] = src[i] | orMask;
        }
        return;
    case BlendKind::Over: OverSpan(dst, src, n, orMask); return;
    case BlendKind::Add: AddSpan(dst, src, n, orMask); return;
    case BlendKind::Multiply: MultiplySpan(dst, src, n, orMask); return;
    case BlendKind::Generic:
        for (int i = 0; i < n; ++i) dst[i] = BlendPixel(st, src[i], dst[i]);
        return;
    }
}

// Only Over has a constant-colour path; every other kind needs scratch to hold at least n pixels,
// which are filled with src.
void BlendConstant(BlendKind kind, const BlendState& st, uint32_t* dst, uint32_t src, int n, uint32_t* scratch) {
    if (kind == BlendKind::Over) {
        OverConstantSpan(dst, src, n, st.targetHasAlpha ? 0u : 0xFF000000u);
        return;
    }
    std::fill(scratch, scratch + n, src);
    BlendSpan(kind, st, dst, scratch, n);
}

// The source is treated as opaque, so Copy and Over both reduce to storing it with alpha 255, even
// on targets that have alpha. Other kinds blend an opaque copy made in scratch, which must hold n
// pixels.
void BlendOpaqueSpan(BlendKind kind, const BlendState& st, uint32_t* dst, const uint32_t* src, int n,
                     uint32_t* scratch) {
    if (kind == BlendKind::Copy || kind == BlendKind::Over) {
        // An opaque source over anything is the source itself.
        int i = 0;
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), a));
#endif
        for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
        return;
    }
    for (int i = 0; i < n; ++i) scratch[i] = src[i] | 0xFF000000u;
    BlendSpan(kind, st, dst, scratch, n);
}

// Multiplies each pixel in place by color, channel by channel, rounding to the nearest 1/255;
// white leaves every pixel as it is, so it returns at once.
void ModulateSpan(uint32_t* src, int n, uint32_t color) {
    if (color == 0xFFFFFFFFu) return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), c));
        __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(src + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) src[i] = Modulate(src[i], color);
}

}  // namespace gfxsoft
