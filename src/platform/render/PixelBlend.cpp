#include "platform/render/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace engine {

// Each colour channel: source * alpha / 256 + target * (255 - alpha) / 256, each
// part rounded down; the target's alpha the same way with a source part of
// alpha * 255 / 256. A clear source leaves the target, an opaque one replaces it.
std::uint32_t PixelBlend::pixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t alpha = s >> 24;
    if (alpha == 0) return d;
    if (alpha == 0xFF) return s;
    const std::uint32_t rest = 0xFF - alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = ((((s >> shift) & 0xFF) * alpha) >> 8) + ((((d >> shift) & 0xFF) * rest) >> 8);
        out |= c << shift;
    }
    const std::uint32_t a = ((alpha * 0xFF) >> 8) + (((d >> 24) * rest) >> 8);
    return out | (a << 24);
}

#if defined(__SSE2__)
namespace {

// Two pixels widened to 16-bit channels, blended as pixel() does.
inline __m128i blendWide(__m128i s, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i sourceFactor = _mm_or_si128(alpha, alphaLane); // 255 for the alpha channel
    const __m128i targetFactor = _mm_xor_si128(alpha, _mm_set1_epi16(0xFF));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sourceFactor), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, targetFactor), 8));
}

} // namespace
#endif

void PixelBlend::rowByFours(const std::uint32_t* source, std::uint32_t* target, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(0xFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue; // four clear pixels leave the target
        const __m128i full = _mm_cmpeq_epi32(alpha, opaque);
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i low = blendWide(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = blendWide(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i out = _mm_packus_epi16(low, high);
        out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, out));
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), out);
    }
#endif
    for (; i < count; ++i) target[i] = pixel(source[i], target[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define SUNNYSIDE_AVX2_ROWS 1
namespace {

// Eight pixels at a time: the arithmetic of blendWide() in 256-bit registers
// (each 128-bit half widened, blended and packed on its own, as SSE2 does).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i blendWide8(__m256i s, __m256i d) {
    const __m256i alpha =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i alphaLane = _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m256i sourceFactor = _mm256_or_si256(alpha, alphaLane);
    const __m256i targetFactor = _mm256_xor_si256(alpha, _mm256_set1_epi16(0xFF));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, sourceFactor), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, targetFactor), 8));
}

[[gnu::target("avx2")]] int rowByEights(const std::uint32_t* source, std::uint32_t* target, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(0xFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        if (_mm256_movemask_epi8(clear) == -1) continue; // eight clear pixels leave the target
        const __m256i full = _mm256_cmpeq_epi32(alpha, opaque);
        if (_mm256_movemask_epi8(full) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const __m256i low = blendWide8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i high = blendWide8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        __m256i out = _mm256_packus_epi16(low, high);
        out = _mm256_blendv_epi8(out, s, full);
        out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), out);
    }
    return i;
}

// Whether the processor has AVX2 and the system keeps its registers: asked on the first
// row blended, not when the game library is loaded (each question to the processor
// costs microseconds in a virtual machine, and a headless run that draws nothing never
// needs the answer). The compiler's own check would also run at load.
bool hasAvx2() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        if ((low & 0x6) != 0x6) return false; // the SSE and AVX register state
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
    }();
    return has;
}

} // namespace
#endif

bool PixelBlend::eightAtATime() {
#if defined(SUNNYSIDE_AVX2_ROWS)
    return hasAvx2();
#else
    return false;
#endif
}

void PixelBlend::row(const std::uint32_t* source, std::uint32_t* target, int count) {
#if defined(SUNNYSIDE_AVX2_ROWS)
    if (count >= 8 && hasAvx2()) {
        const int done = rowByEights(source, target, count);
        rowByFours(source + done, target + done, count - done);
        return;
    }
#endif
    rowByFours(source, target, count);
}

} // namespace engine

namespace engine {

namespace {
// x / 255 rounded down, for x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }
} // namespace

// Each source channel is multiplied by the tint's, then by the (tinted) alpha;
// the target keeps (255 - alpha) / 255 of itself. Every product rounded down.
std::uint32_t PixelBlend::tintedPixel(std::uint32_t s, std::uint32_t d, Tint tint) {
    const std::uint32_t alpha = div255((s >> 24) * tint.a);
    const std::uint32_t rest = 0xFF - alpha;
    const std::uint32_t factor[3] = {tint.b, tint.g, tint.r};
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        const std::uint32_t c =
            div255(div255(channel(s, shift) * factor[i]) * alpha) + div255(channel(d, shift) * rest);
        out |= c << shift;
    }
    return out | ((alpha + div255((d >> 24) * rest)) << 24);
}

std::uint32_t PixelBlend::fillPixel(std::uint32_t d, Tint colour) {
    const std::uint32_t rest = 0xFF - colour.a;
    const std::uint32_t part[3] = {div255(colour.b * colour.a), div255(colour.g * colour.a),
                                   div255(colour.r * colour.a)};
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= (div255(channel(d, 8 * i) * rest) + part[i]) << (8 * i);
    return out | ((div255((d >> 24) * rest) + colour.a) << 24);
}

#if defined(__SSE2__)
namespace {

inline __m128i div255Wide(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16-bit channels, blended as tintedPixel() does;
// `tint` holds the tint's channels in the pixels' order, twice.
inline __m128i tintedWide(__m128i s, __m128i d, __m128i tint) {
    const __m128i tinted = div255Wide(_mm_mullo_epi16(s, tint));
    const __m128i alpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i sourcePart = div255Wide(_mm_mullo_epi16(tinted, _mm_or_si128(alpha, alphaLane)));
    const __m128i rest = _mm_xor_si128(alpha, _mm_set1_epi16(0xFF));
    return _mm_add_epi16(sourcePart, div255Wide(_mm_mullo_epi16(d, rest)));
}

} // namespace
#endif

void PixelBlend::tintedRow(const std::uint32_t* source, std::uint32_t* target, int count, Tint tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i factors = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue; // four clear pixels leave the target
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i low = tintedWide(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), factors);
        const __m128i high = tintedWide(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), factors);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) target[i] = tintedPixel(source[i], target[i], tint);
}

void PixelBlend::fillRow(std::uint32_t* target, int count, Tint colour) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const std::int16_t a = colour.a;
    const auto part = [&](std::uint8_t c) { return static_cast<std::int16_t>(div255(c * colour.a)); };
    const __m128i add = _mm_set_epi16(a, part(colour.r), part(colour.g), part(colour.b), a, part(colour.r),
                                      part(colour.g), part(colour.b));
    const __m128i rest = _mm_set1_epi16(static_cast<std::int16_t>(0xFF - colour.a));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i low = _mm_add_epi16(div255Wide(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), rest)), add);
        const __m128i high = _mm_add_epi16(div255Wide(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), rest)), add);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) target[i] = fillPixel(target[i], colour);
}

} // namespace engine
