#include "Base/rtl/Crc.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"

namespace {

// tables[0] is the byte-at-a-time table; tables[k][b] is the CRC of byte b
// followed by k zero bytes, so eight bytes combine in one step.
struct Tables {
    uint32_t words[8][256];
    constexpr Tables() : words() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            words[0][i] = c;
        }
        for (uint32_t k = 1; k < 8; ++k) {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = words[k - 1][i];
                words[k][i] = (c >> 8) ^ words[0][c & 0xFF];
            }
        }
    }
};

constexpr Tables s_tables;

// The running (inverted) register over size bytes.
inline uint32_t pTableUpdate(uint32_t c, const uint8_t* data, uint32_t size) {
    const auto& t = s_tables.words;
    while (size >= 8) {
        uint32_t lo = c ^ ByteLoad32(data);
        uint32_t hi = ByteLoad32(data + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        data += 8;
        size -= 8;
    }
    while (size--) c = t[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return c;
}

// Folding constants of the reflected polynomial: x^(4*128+32) and
// x^(4*128-32) mod P for the 512-bit fold, x^(128+32) and x^(128-32) for
// the 128-bit fold, x^64 for the last 64 bits, then P and floor(x^64 / P)
// for the Barrett reduction (all bit-reflected, shifted left by one).
alignas(16) constexpr uint64_t kFold4[2] = {0x0154442BD4ull, 0x01C6E41596ull};
alignas(16) constexpr uint64_t kFold1[2] = {0x01751997D0ull, 0x00CCAA009Eull};
alignas(16) constexpr uint64_t kFold64[2] = {0x0163CD6124ull, 0};
alignas(16) constexpr uint64_t kBarrett[2] = {0x01DB710641ull, 0x01F7011641ull};

#define CRC_CLMUL_TARGET __attribute__((target("sse2,pclmul")))

CRC_CLMUL_TARGET inline __m128i pFold(__m128i x, __m128i k, __m128i next) {
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// The running register over size bytes, size a multiple of 16 and at least 64.
CRC_CLMUL_TARGET uint32_t pClmulUpdate(uint32_t c, const uint8_t* data, uint32_t size) {
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(c)));
    data += 64;
    size -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    while (size >= 64) {
        x1 = pFold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x00)));
        x2 = pFold(x2, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x10)));
        x3 = pFold(x3, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x20)));
        x4 = pFold(x4, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0x30)));
        data += 64;
        size -= 64;
    }

    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = pFold(x1, k, x2);
    x1 = pFold(x1, k, x3);
    x1 = pFold(x1, k, x4);
    while (size >= 16) {
        x1 = pFold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
        data += 16;
        size -= 16;
    }

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i x2f = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2f);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold64));
    __m128i rest = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, rest);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool pCpuHasClmul() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // PCLMULQDQ (ECX bit 1) and SSE2 (EDX bit 26).
    return (c & (1u << 1)) != 0 && (d & (1u << 26)) != 0;
}

// Below this many bytes the set-up of the folding costs more than it saves.
constexpr uint32_t kClmulMin = 64;

}  // namespace

uint32_t CrcComputePortable(uint32_t previous, const uint8_t* data, uint32_t size) {
    ASSERT(data != nullptr || size == 0);
    return ~pTableUpdate(~previous, data, size);
}

bool CrcHasCarrylessMultiply() {
    static const bool s_has = pCpuHasClmul();
    return s_has;
}

uint32_t CrcComputeCarryless(uint32_t previous, const uint8_t* data, uint32_t size) {
    ASSERT(data != nullptr || size == 0);
    ASSERT(CrcHasCarrylessMultiply());
    uint32_t c = ~previous;
    if (size >= kClmulMin) {
        uint32_t folded = size & ~15u;
        c = pClmulUpdate(c, data, folded);
        data += folded;
        size -= folded;
    }
    return ~pTableUpdate(c, data, size);
}

uint32_t CrcCompute(uint32_t previous, const uint8_t* data, uint32_t size) {
    if (size >= kClmulMin && CrcHasCarrylessMultiply())
        return CrcComputeCarryless(previous, data, size);
    return CrcComputePortable(previous, data, size);
}
