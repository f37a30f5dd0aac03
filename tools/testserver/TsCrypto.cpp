// The peers' own RC4, key mixing and Montgomery exponentiation.

#include "TsCrypto.h"

#include <algorithm>
#include <cstddef>

namespace {

// n must lie between 1 and 31, since a 32-bit shift by 32 is undefined; the callers here pass 1, 5
// and 30.
uint32_t RotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Little-endian bytes to 32-bit words of exactly count words.
std::vector<uint32_t> ToWords(const std::vector<uint8_t>& bytes, size_t count) {
    // Missing high bytes count as zero and bytes past count words are dropped, so TsModExp tests
    // the base for excess itself. With a count of 2, the bytes 01 02 03 04 05 become 0x04030201
    // and 0x00000005.
    std::vector<uint32_t> w(count, 0);
    for (size_t i = 0; i < bytes.size() && i / 4 < count; ++i)
        w[i / 4] |= uint32_t(bytes[i]) << (8 * (i % 4));
    return w;
}

// The modulus and its Montgomery constants, R = 2^(32 * n).
struct Mont {
    // Least significant word first. The lowest word must be odd, or negInv does not exist.
    std::vector<uint32_t> mod;
    uint32_t negInv = 0;  // -mod^-1 mod 2^32
    size_t n = 0;

    // a * b / R mod m (a, b < R; the product below m * R).
    std::vector<uint32_t> Mul(const std::vector<uint32_t>& a,
                              const std::vector<uint32_t>& b) const {
        // Each round adds a * b[i], then a multiple of mod that clears the lowest word, and moves
        // the rest one word down. After n rounds the sum has been divided by 2^(32 * n), which is
        // R.
        std::vector<uint32_t> t(n + 2, 0);
        for (size_t i = 0; i < n; ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < n; ++j) {
                // The sum just fits: (2^32 - 1)^2 + 2 * (2^32 - 1) is 2^64 - 1.
                const uint64_t s = uint64_t(t[j]) + uint64_t(a[j]) * b[i] + carry;
                t[j] = uint32_t(s);
                carry = s >> 32;
            }
            uint64_t s = uint64_t(t[n]) + carry;
            t[n] = uint32_t(s);
            t[n + 1] = uint32_t(s >> 32);
            // q makes t + q * mod divisible by 2^32. With mod[0] = 7, negInv is 0x49249249; for
            // t[0] = 1, q * 7 + 1 is 2^33, so the low word is 0 and 2 is carried.
            const uint32_t q = t[0] * negInv;
            carry = (uint64_t(t[0]) + uint64_t(q) * mod[0]) >> 32;
            for (size_t j = 1; j < n; ++j) {
                s = uint64_t(t[j]) + uint64_t(q) * mod[j] + carry;
                t[j - 1] = uint32_t(s);
                carry = s >> 32;
            }
            s = uint64_t(t[n]) + carry;
            t[n - 1] = uint32_t(s);
            t[n] = t[n + 1] + uint32_t(s >> 32);
        }
        t.resize(n + 1);
        // The value is below 2 * mod here, so one subtraction is enough. Below compares n words
        // only, which is why t[n] has to be tested before it.
        if (t[n] || !Below(t)) Subtract(t);
        t.resize(n);
        return t;
    }
    // t (n + 1 words) < mod?
    bool Below(const std::vector<uint32_t>& t) const {
        for (size_t i = n; i-- > 0;)
            if (t[i] != mod[i]) return t[i] < mod[i];
        return false;
    }
    void Subtract(std::vector<uint32_t>& t) const {
        int64_t borrow = 0;
        for (size_t i = 0; i < n; ++i) {
            // A negative d means a borrow from the next word; the cast keeps its low 32 bits. The
            // last borrow comes out of t[n].
            const int64_t d = int64_t(t[i]) - mod[i] - borrow;
            t[i] = uint32_t(d);
            borrow = d < 0 ? 1 : 0;
        }
        t[n] -= uint32_t(borrow);
    }
};

}  // namespace

// size must not be 0, as the key repeats through k % size. Keying again also restarts the
// keystream, because x and y go back to 0.
void TsRc4Key(TsRc4& rc4, const uint8_t* key, uint32_t size) {
    for (int k = 0; k < 256; ++k) rc4.box[k] = uint8_t(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = uint8_t(j + rc4.box[k] + key[k % size]);
        const uint8_t t = rc4.box[k];
        rc4.box[k] = rc4.box[j];
        rc4.box[j] = t;
    }
    rc4.x = rc4.y = 0;
}

// The state moves on with the data, so two calls of 10 bytes give the same as one of 20.
// Decrypting is the same call on a state at the same position.
void TsRc4Run(TsRc4& rc4, uint8_t* data, uint32_t size) {
    for (uint32_t k = 0; k < size; ++k) {
        rc4.x = uint8_t(rc4.x + 1);
        rc4.y = uint8_t(rc4.y + rc4.box[rc4.x]);
        const uint8_t t = rc4.box[rc4.x];
        rc4.box[rc4.x] = rc4.box[rc4.y];
        rc4.box[rc4.y] = t;
        data[k] ^= rc4.box[uint8_t(rc4.box[rc4.x] + rc4.box[rc4.y])];
    }
}

void TsConnKeyMix(const uint8_t* material, uint32_t size, uint8_t out[20]) {
    uint32_t m[5] = {};
    for (uint32_t i = 0; i < size && i < 20; ++i)
        m[i / 4] |= uint32_t(material[i]) << (8 * (i % 4));
    // Registers in the order a, b, c, d, e; each step names them by index.
    uint32_t r[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    struct StepArgs {
        int v, w, x, y, z;
        bool choose;  // (x & y) | (~x & z) with the 0-19 constant, else parity with the 20-39 one
    };
    // The register names rotate instead of the values: the first step writes r[4], the second
    // r[3], and so on down to r[0].
    const StepArgs steps[5] = {
        {0, 1, 2, 3, 4, true},  {4, 0, 1, 2, 3, true},  {3, 4, 0, 1, 2, true},
        {0, 1, 2, 3, 4, false}, {4, 0, 1, 2, 3, false},
    };
    for (int i = 0; i < 5; ++i) {
        const StepArgs& s = steps[i];
        const uint32_t f =
            s.choose ? ((r[s.w] & r[s.x]) | (~r[s.w] & r[s.y])) : (r[s.w] ^ r[s.x] ^ r[s.y]);
        const uint32_t k = s.choose ? 0x5A827999u : 0x6ED9EBA1u;
        r[s.z] += f + m[i] + k + RotateLeft(r[s.v], 5);
        r[s.w] = RotateLeft(r[s.w], 30);
    }
    // The words leave in little-endian order, as they came in; TsSha1 writes its digest
    // big-endian.
    for (int i = 0; i < 5; ++i) {
        const uint32_t v = m[i] + r[i];
        for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(v >> (8 * b));
    }
}

bool TsModExp(const std::vector<uint8_t>& base, const std::vector<uint8_t>& exponent,
              const std::vector<uint8_t>& modulus, std::vector<uint8_t>& result) {
    Mont mt;
    mt.n = (modulus.size() + 3) / 4;
    mt.mod = ToWords(modulus, mt.n);
    while (mt.n > 1 && mt.mod[mt.n - 1] == 0) --mt.n;
    mt.mod.resize(mt.n);
    // An even modulus has no inverse modulo 2^32. High zero words are gone by now, so the test for
    // 1 needs a single word only.
    if (mt.n == 0 || !(mt.mod[0] & 1) || (mt.n == 1 && mt.mod[0] == 1)) return false;
    for (size_t i = mt.n * 4; i < base.size(); ++i)
        if (base[i]) return false;
    // Newton's iteration doubles the correct low bits of the inverse each time.
    uint32_t inv = 1;
    // The start value 1 is right in its lowest bit for an odd modulus; five rounds make that 2, 4,
    // 8, 16 and 32 bits.
    for (int i = 0; i < 5; ++i) inv *= 2 - mt.mod[0] * inv;
    mt.negInv = 0u - inv;

    // R^2 mod m by doubling 1 (64 * n times).
    std::vector<uint32_t> r2(mt.n + 1, 0);
    r2[0] = 1;
    // The value stays below mod before each doubling, so it is below 2 * mod after it and one
    // subtraction restores the range. The extra word holds the bit shifted out.
    for (size_t k = 0; k < 64 * mt.n; ++k) {
        uint32_t carry = 0;
        for (size_t i = 0; i <= mt.n; ++i) {
            const uint32_t next = r2[i] >> 31;
            r2[i] = (r2[i] << 1) | carry;
            carry = next;
        }
        if (r2[mt.n] || !mt.Below(r2)) mt.Subtract(r2);
    }
    r2.resize(mt.n);

    std::vector<uint32_t> one(mt.n, 0);
    one[0] = 1;
    // Multiplying by R^2 gives base * R mod m, which also reduces a base above the modulus. acc
    // starts as R mod m, the Montgomery form of 1, so an empty exponent yields 1.
    const std::vector<uint32_t> b = mt.Mul(ToWords(base, mt.n), r2);
    std::vector<uint32_t> acc = mt.Mul(one, r2);
    // Bits are taken from the highest down: square, then multiply where the bit is set. Exponent 5
    // (binary 101) runs through b, b^2, b^4 and b^5.
    for (size_t i = exponent.size(); i-- > 0;) {
        for (int bit = 7; bit >= 0; --bit) {
            acc = mt.Mul(acc, acc);
            if ((exponent[i] >> bit) & 1) acc = mt.Mul(acc, b);
        }
    }
    // A product with plain 1 divides by R and so leaves the Montgomery form.
    acc = mt.Mul(acc, one);
    result.assign(modulus.size(), 0);
    for (size_t i = 0; i < modulus.size() && i / 4 < mt.n; ++i)
        result[i] = uint8_t(acc[i / 4] >> (8 * (i % 4)));
    return true;
}

std::vector<uint8_t> TsSha1(const uint8_t* data, size_t size) {
    std::vector<uint8_t> msg(data, data + size);
    // The padded length is a multiple of 64: 3 bytes fill one block, while 56 bytes need two, as
    // the marker and the length no longer fit in the first.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56) msg.push_back(0);
    const uint64_t bits = uint64_t(size) * 8;
    for (int b = 7; b >= 0; --b) msg.push_back(uint8_t(bits >> (8 * b)));
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    for (size_t block = 0; block < msg.size(); block += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) {
            const uint8_t* p = &msg[block + 4 * t];
            w[t] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        for (int t = 16; t < 80; ++t)
            w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (t < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const uint32_t next = RotateLeft(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::vector<uint8_t> out;
    for (uint32_t v : h)
        for (int b = 3; b >= 0; --b) out.push_back(uint8_t(v >> (8 * b)));
    return out;
}

namespace {

void pMgf1Xor(const std::vector<uint8_t>& seed, uint8_t* out, size_t length) {
    size_t done = 0;
    for (uint32_t counter = 0; done < length; ++counter) {
        // Each digest covers 20 bytes, so 107 bytes take six and use 7 bytes of the last. Being an
        // XOR, the same call applies and removes the mask.
        std::vector<uint8_t> in = seed;
        for (int i = 3; i >= 0; --i) in.push_back(uint8_t(counter >> (8 * i)));
        for (uint8_t h : TsSha1(in.data(), in.size()))
            if (done < length) out[done++] ^= h;
    }
}

}  // namespace

bool TsRsaOaepDecrypt(const uint8_t* cipher, size_t size, const std::vector<uint8_t>& modulus,
                      const std::vector<uint8_t>& privateExponent, std::vector<uint8_t>* text) {
    // The smallest block is 42 bytes: a zero byte, the 20-byte seed, the 20-byte label hash and
    // the 0x01 marker.
    if (size != modulus.size() || size < 2 * 20 + 2) return false;
    std::vector<uint8_t> le(cipher, cipher + size), m;
    std::reverse(le.begin(), le.end());
    if (!TsModExp(le, privateExponent, modulus, m)) return false;
    std::vector<uint8_t> block(m.rbegin(), m.rend());
    if (block[0] != 0) return false;
    std::vector<uint8_t> seed(block.begin() + 1, block.begin() + 21);
    std::vector<uint8_t> db(block.begin() + 21, block.end());
    // The order matters: the seed is unmasked with db still masked, then db with the clear seed.
    pMgf1Xor(db, seed.data(), seed.size());
    pMgf1Xor(seed, db.data(), db.size());
    if (std::vector<uint8_t>(db.begin(), db.begin() + 20) != TsSha1(block.data(), 0)) return false;
    // Zero bytes run up to a 0x01 marker, and the text follows it. A marker in the last byte gives
    // an empty text and still succeeds.
    size_t i = 20;
    while (i < db.size() && db[i] == 0) ++i;
    if (i == db.size() || db[i] != 1) return false;
    text->assign(db.begin() + std::ptrdiff_t(i) + 1, db.end());
    return true;
}
