// The cryptographic random pool: 20 bytes of state stirred with SHA-1 on
// every draw, fed with the caller's bytes, the clocks, a draw counter and
// the operating system's random source.

#include "Net/Msg/TvkEncrypt.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/CptApi.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

struct Pool {
    std::mutex lock;
    uint32_t w[5] = {};
    uint32_t draws = 0;
};

Pool& pGet() {
    static Pool s_pool;
    return s_pool;
}

inline uint32_t Rotl1(uint32_t v) { return (v << 1) | (v >> 31); }

uint8_t& pByte(uint32_t* w, uint32_t i) { return reinterpret_cast<uint8_t*>(w)[i]; }

// One stir of the pool for at most 20 bytes of output.
void pDraw(Pool& pool, uint32_t size, uint8_t* buffer) {
    uint32_t* w = pool.w;
    const uint32_t rounds = size > 20 ? size : 20;
    for (uint32_t i = 0; i < rounds; ++i) pByte(w, i % 20) ^= buffer[i % size];

    const uint32_t fine = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    w[0] ^= TimeGetRealMs();
    w[1] ^= Rotl1(w[0]);
    w[2] ^= uint32_t(TimeGetFileTime());
    w[3] ^= Rotl1(w[0]);
    w[0] ^= ++pool.draws;
    w[1] ^= Rotl1(w[0]);
    w[2] ^= fine;
    w[3] ^= Rotl1(w[0]);
    // Clocks and counters are guessable: the system's entropy keeps the
    // pool unpredictable.
    std::random_device device;
    for (uint32_t i = 0; i < 5; ++i) w[i] ^= device();

    uint8_t d[20];
    CptHash(CPT_HASH_SHA1, d, 20, w);
    for (uint32_t i = 0; i < rounds; ++i) buffer[i % size] ^= d[i % 20];
    for (uint32_t i = 0; i < 20; ++i) pByte(w, i) ^= d[i];
}

}  // namespace

void CryptRandPool(uint32_t size, uint8_t* buffer) {
    ASSERT(size >= 1 && buffer != nullptr);
    Pool& pool = pGet();
    std::lock_guard<std::mutex> guard(pool.lock);
    // A single stir yields 20 bytes; longer draws take one stir per 20
    // bytes so that the output does not repeat the same digest.
    for (uint32_t at = 0; at < size; at += 20)
        pDraw(pool, size - at < 20 ? size - at : 20, buffer + at);
}

void CryptRandU32(uint32_t* out) {
    uint8_t b[4] = {};
    CryptRandPool(4, b);
    *out = ByteLoad32(b);
}
