// Throughput of our SHA-1, RC4 and 512-bit modular power against OpenSSL.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "Base/rtl/BigNum.h"
#include "Base/rtl/CptApi.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Fills buffers from a seeded generator, so both sides of a comparison get identical data as long
// as they pass the same seeds. Hash and cipher benchmarks report bytes per second over a buffer of
// the argument's size, while the modular power pair reports time per operation. Only the modular
// power pair checks that the two libraries agree, and it does so after its timed loop.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

void BM_ZvSha1(benchmark::State& state) {
    auto data = RandomBytes(size_t(state.range(0)), 1);
    uint8_t digest[20];
    for (auto _ : state) {
        CptHash(CPT_HASH_SHA1, digest, uint32_t(data.size()), data.data());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslSha1(benchmark::State& state) {
    auto data = RandomBytes(size_t(state.range(0)), 1);
    uint8_t digest[20];
    for (auto _ : state) {
        SHA1(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZvRc4(benchmark::State& state) {
    auto data = RandomBytes(size_t(state.range(0)), 2);
    auto key = RandomBytes(16, 3);
    std::vector<uint8_t> out(data.size());
    CptRc4State rc4;
    // The key is set up once outside the loop, so only the cipher itself is timed. The state
    // carries on from one iteration to the next, so the output differs each time although the
    // input does not.
    CptRc4Init(&rc4, uint32_t(key.size()), key.data());
    for (auto _ : state) {
        CptRc4Crypt(&rc4, out.data(), uint32_t(data.size()), data.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslRc4(benchmark::State& state) {
    auto data = RandomBytes(size_t(state.range(0)), 2);
    auto key = RandomBytes(16, 3);
    std::vector<uint8_t> out(data.size());
    RC4_KEY rc4;
    RC4_set_key(&rc4, int(key.size()), key.data());
    for (auto _ : state) {
        RC4(&rc4, data.size(), data.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A 512-bit group as in the key exchange: odd modulus with the top bit set,
// 512-bit base and exponent.
struct PowInput {
    std::vector<uint8_t> base, exponent, modulus;  // little-endian
    // The fixed seeds 4, 5 and 6 give both modular power benchmarks the same three numbers.
    PowInput() {
        base = RandomBytes(64, 4);
        exponent = RandomBytes(64, 5);
        modulus = RandomBytes(64, 6);
        // Byte 0 is the lowest, so this makes the modulus odd.
        modulus[0] |= 1;
        // Sets bit 511, so the modulus is a full 512 bits long whatever the generator returned.
        modulus[63] |= 0x80;
    }
};

void BM_ZvModExp512(benchmark::State& state) {
    PowInput in;
    CBigNum b(64, in.base.data()), e(64, in.exponent.data()), m(64, in.modulus.data()), r;
    for (auto _ : state) {
        r.ModExp(b, e, m);
        benchmark::DoNotOptimize(r.Limbs());
    }
}

void BM_OpenSslModExp512(benchmark::State& state) {
    PowInput in;
    // One context serves all iterations, so its creation is not part of the measured time.
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* b = BN_lebin2bn(in.base.data(), 64, nullptr);
    BIGNUM* e = BN_lebin2bn(in.exponent.data(), 64, nullptr);
    BIGNUM* m = BN_lebin2bn(in.modulus.data(), 64, nullptr);
    BIGNUM* r = BN_new();
    for (auto _ : state) {
        BN_mod_exp(r, b, e, m, ctx);
        benchmark::DoNotOptimize(r);
    }
    // Both sides compute the same value.
    CBigNum zb(64, in.base.data()), ze(64, in.exponent.data()), zm(64, in.modulus.data()), zr;
    zr.ModExp(zb, ze, zm);
    // Both buffers start as 64 zero bytes: if GetBytes returns fewer bytes, the high end stays
    // zero and still matches the padded OpenSSL value.
    std::vector<uint8_t> ours(64, 0), theirs(64, 0);
    uint32_t size = 0;
    const uint8_t* p = zr.GetBytes(&size);
    std::copy(p, p + size, ours.begin());
    // Writes little-endian and pads to 64 bytes, the same layout as ours.
    BN_bn2lebinpad(r, theirs.data(), 64);
    if (ours != theirs) state.SkipWithError("modular powers differ");
    BN_free(b);
    BN_free(e);
    BN_free(m);
    BN_free(r);
    BN_CTX_free(ctx);
}

}  // namespace

BENCHMARK(BM_ZvSha1)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OpenSslSha1)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZvRc4)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OpenSslRc4)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZvModExp512);
BENCHMARK(BM_OpenSslModExp512);
