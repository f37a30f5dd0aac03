/*
 * Implements unsigned arithmetic on arrays of 32-bit limbs, least significant first. The free
 * functions work on raw limb arrays; the CBigNum arithmetic methods size Scratch buffers for them,
 * compute there and store the result last through pSetLimbs, so a result may also be an operand.
 * pSetLimbs drops high zero limbs and keeps zero as an empty array, a form that Compare and the
 * divisions depend on. Division always ends in DivNorm, which needs a divisor with its top bit
 * set: DivMod shifts its operands for that, while ModExp shifts the modulus once and calls it
 * directly.
 */
#include "Base/rtl/BigNum.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

#include <bit>

// The byte form is the limb storage itself, which needs a little-endian host.
static_assert(std::endian::native == std::endian::little, "limb bytes are little-endian");

namespace {

// Limb storage of a temporary: on the stack for the usual key sizes, from the
// heap for larger operands; wiped when it goes.
class Scratch {
public:
    // count is in limbs, and nothing is zeroed here, so users must fill the storage. 264 limbs
    // hold 8448 bits: ModExp's product buffer for a 4096-bit modulus takes 2 * 128 + 1 = 257 and
    // stays on the stack.
    explicit Scratch(uint64_t count) {
        if (count <= kInline) {
            p = m_inline;
            m_bytes = uint32_t(count * 4);
        } else {
            // Computed in 64 bits and capped, so a large count cannot wrap round to a small
            // allocation.
            uint64_t bytes = count * 4;
            m_bytes = bytes >= MEM_SIZE_LIMIT ? MEM_SIZE_LIMIT : uint32_t(bytes);
            p = static_cast<uint32_t*>(MemAlloc(m_bytes, 0, __FILE__, __LINE__));
        }
    }
    ~Scratch() {
        MemWipe(p, m_bytes);
        if (p != m_inline) MemFree(p);
    }
    // p may point into the object's own m_inline or own a heap block, so a memberwise copy would
    // be wrong in both cases.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    uint32_t* p;

private:
    static constexpr uint32_t kInline = 264;
    uint32_t m_bytes;
    uint32_t m_inline[kInline];
};

// The limb count without high zeros: {5, 0, 0} gives 1, and a zero value gives 0.
inline uint32_t Norm(const uint32_t* a, uint32_t n) {
    while (n && !a[n - 1]) --n;
    return n;
}

inline void Zero(uint32_t* r, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) r[i] = 0;
}

inline void CopyLimbs(uint32_t* r, const uint32_t* a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) r[i] = a[i];
}

// Compares two numbers of n limbs from the top.
inline int32_t Cmp(const uint32_t* a, const uint32_t* b, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

// Index of the highest set bit of a nonzero word.
inline uint32_t HighBit(uint32_t x) { return 31u - uint32_t(std::countl_zero(x)); }

// r[0..la + lb) = a * b; r overlaps neither operand.
void Mul(uint32_t* r, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
    Zero(r, la + lb);
    for (uint32_t i = 0; i < la; ++i) {
        uint64_t ai = a[i];
        if (!ai) continue;
        uint32_t carry = 0;
        uint32_t* row = r + i;
        for (uint32_t j = 0; j < lb; ++j) {
            // Cannot overflow: the largest case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 -
            // 1.
            uint64_t t = ai * b[j] + row[j] + carry;
            row[j] = uint32_t(t);
            carry = uint32_t(t >> 32);
        }
        // No earlier row reached this limb, so the carry is stored rather than added. A row
        // skipped for a zero limb leaves the 0 written at the start.
        row[lb] = carry;
    }
}

// r[0..2 * la) = a * a, the cross products computed once and doubled.
void Sqr(uint32_t* r, const uint32_t* a, uint32_t la) {
    uint32_t n2 = 2 * la;
    Zero(r, n2);
    // With two limbs the single cross product a0 * a1 lands in r[1..2] and is doubled by the shift
    // below; then a0 * a0 is added at r[0..1] and a1 * a1 at r[2..3].
    for (uint32_t i = 0; i + 1 < la; ++i) {
        uint64_t ai = a[i];
        if (!ai) continue;
        uint32_t carry = 0;
        uint32_t* row = r + i;
        for (uint32_t j = i + 1; j < la; ++j) {
            uint64_t t = ai * a[j] + row[j] + carry;
            row[j] = uint32_t(t);
            carry = uint32_t(t >> 32);
        }
        row[la] = carry;
    }
    uint32_t top = 0;
    for (uint32_t i = 0; i < n2; ++i) {
        uint32_t v = r[i];
        r[i] = (v << 1) | top;
        top = v >> 31;
    }
    uint32_t carry = 0;
    for (uint32_t i = 0; i < la; ++i) {
        uint64_t t = uint64_t(a[i]) * a[i];
        uint64_t s = uint64_t(r[2 * i]) + uint32_t(t) + carry;
        r[2 * i] = uint32_t(s);
        s = uint64_t(r[2 * i + 1]) + uint32_t(t >> 32) + uint32_t(s >> 32);
        r[2 * i + 1] = uint32_t(s);
        carry = uint32_t(s >> 32);
    }
}

// r[0..n] = a << s (n + 1 limbs), s below 32; r may be a.
void Shl(uint32_t* r, const uint32_t* a, uint32_t n, uint32_t s) {
    // Kept apart because the loop would otherwise shift a 32-bit word by 32, which is undefined.
    if (!s) {
        if (r != a) CopyLimbs(r, a, n);
        r[n] = 0;
        return;
    }
    uint32_t carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = a[i];
        r[i] = (v << s) | carry;
        carry = v >> (32 - s);
    }
    r[n] = carry;
}

// r[0..n) = a >> s, s below 32; r may be a.
void Shr(uint32_t* r, const uint32_t* a, uint32_t n, uint32_t s) {
    if (!s) {
        if (r != a) CopyLimbs(r, a, n);
        return;
    }
    // Goes upward so that, when working in place, a[i + 1] is still unshifted when it is read.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t hi = i + 1 < n ? a[i + 1] : 0;
        r[i] = (a[i] >> s) | (hi << (32 - s));
    }
}

// Divides r[0..m) (r holds m + 1 limbs, r[m] = 0) by d of n limbs with its
// top bit set, m >= n. The remainder is left in r[0..n) (r[n..m] become 0);
// quotient limbs go to q[0..m - n] when q is not null.
void DivNorm(uint32_t* q, uint32_t* r, uint32_t m, const uint32_t* d, uint32_t n) {
    // Rounding the top limb up keeps the estimates from exceeding the digit. It needs 64 bits, as
    // 0xFFFFFFFF + 1 does not fit in 32.
    const uint64_t divisor = uint64_t(d[n - 1]) + 1;
    // Each window w[0..n] starts below d * 2^32: the first because r[m] is 0 and d has its top bit
    // set, later ones because the round before left a remainder below d. So each digit fits in 32
    // bits.
    for (uint32_t j = m - n + 1; j-- > 0;) {
        uint32_t* w = r + j;
        // Estimate from the two top limbs; never above the true digit.
        uint64_t x = (uint64_t(w[n]) << 32) | w[n - 1];
        // For d = {0x80000000} and the window {0, 0x40000000} this is 2^62 / (2^31 + 1) =
        // 0x7FFFFFFF. The product leaves 0x80000000, one more subtraction clears it, and the digit
        // ends as 0x80000000.
        uint64_t qq = x / divisor;
        ASSERT(qq <= 0xFFFFFFFFu);
        uint32_t qd = uint32_t(qq);
        if (qd) {
            uint32_t mulCarry = 0;
            uint32_t borrow = 0;
            for (uint32_t k = 0; k < n; ++k) {
                uint64_t p = uint64_t(qd) * d[k] + mulCarry;
                mulCarry = uint32_t(p >> 32);
                uint64_t s = uint64_t(w[k]) - uint32_t(p) - borrow;
                w[k] = uint32_t(s);
                // A negative difference wraps in 64 bits, which sets bit 32.
                borrow = uint32_t(s >> 32) & 1;
            }
            uint64_t s = uint64_t(w[n]) - mulCarry - borrow;
            w[n] = uint32_t(s);
            ASSERT(!(s >> 32));
        }
        // The estimate is at most a few short: subtract d until the window is below it.
        while (w[n] || Cmp(w, d, n) >= 0) {
            uint32_t borrow = 0;
            for (uint32_t k = 0; k < n; ++k) {
                uint64_t s = uint64_t(w[k]) - d[k] - borrow;
                w[k] = uint32_t(s);
                borrow = uint32_t(s >> 32) & 1;
            }
            ASSERT(w[n] >= borrow);
            w[n] -= borrow;
            ++qd;
            // A zero here would mean the digit had wrapped past 32 bits.
            ASSERT(qd);
        }
        if (q) q[j] = qd;
    }
}

}  // namespace

CBigNum::CBigNum() = default;

CBigNum::CBigNum(uint32_t value) {
    // Zero is stored as no limbs at all.
    if (value) m_limbs.Append(value);
}

CBigNum::CBigNum(uint32_t count, const void* data) { SetBytes(count, data); }

CBigNum::~CBigNum() { pWipe(); }

void CBigNum::pWipe() {
    // Wipes the whole capacity, not just the count, because a number that shrank leaves old limbs
    // above its count.
    MemWipe(m_limbs.Data(), 4 * m_limbs.Capacity());
    m_limbs.Free();
}

void CBigNum::pSetLimbs(const uint32_t* limbs, uint32_t count) {
    count = Norm(limbs, count);
    m_limbs.Clear();
    if (!count) return;
    // The old buffer is too small and will be given up, so it is wiped while still held.
    if (count > m_limbs.Capacity()) pWipe();
    m_limbs.GrowCount(count, false);
    CopyLimbs(m_limbs.Data(), limbs, count);
}

void CBigNum::SetBytes(uint32_t count, const void* data) {
    ASSERT(data || !count);
    // Rounds up without forming count + 3, which could overflow.
    uint32_t limbs = count / 4 + (count % 4 ? 1 : 0);
    Scratch t(limbs);
    Zero(t.p, limbs);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The lowest byte comes first: 01 02 03 04 05 becomes the limbs 0x04030201 and 0x00000005.
    for (uint32_t i = 0; i < count; ++i) t.p[i / 4] |= uint32_t(bytes[i]) << (8 * (i % 4));
    pSetLimbs(t.p, limbs);
}

const uint8_t* CBigNum::GetBytes(uint32_t* size) const {
    // Whole limbs are reported, so a 5-byte value gives 8 with zero bytes at the top. The pointer
    // leads into the number's own storage and goes stale when the number changes.
    if (size) *size = 4 * m_limbs.Count();
    return reinterpret_cast<const uint8_t*>(m_limbs.Data());
}

int32_t CBigNum::Compare(const CBigNum& a, const CBigNum& b) {
    uint32_t la = a.m_limbs.Count();
    uint32_t lb = b.m_limbs.Count();
    ASSERT(!la || a.m_limbs.Data()[la - 1]);
    ASSERT(!lb || b.m_limbs.Data()[lb - 1]);
    // With no high zero limbs, the longer number is the larger one.
    if (la != lb) return la > lb ? 1 : -1;
    return Cmp(a.m_limbs.Data(), b.m_limbs.Data(), la);
}

void CBigNum::Copy(const CBigNum& src) {
    if (&src == this) return;
    pSetLimbs(src.m_limbs.Data(), src.m_limbs.Count());
}

void CBigNum::Multiply(const CBigNum& a, const CBigNum& b) {
    uint32_t la = a.m_limbs.Count();
    uint32_t lb = b.m_limbs.Count();
    if (!la || !lb) {
        m_limbs.Clear();
        return;
    }
    // Mul clears its output before reading the operands, so the product cannot be built in this
    // object, which may be a or b.
    Scratch r(uint64_t(la) + lb);
    Mul(r.p, a.m_limbs.Data(), la, b.m_limbs.Data(), lb);
    pSetLimbs(r.p, la + lb);
}

void CBigNum::Square(const CBigNum& a) {
    uint32_t la = a.m_limbs.Count();
    if (!la) {
        m_limbs.Clear();
        return;
    }
    Scratch r(uint64_t(la) * 2);
    Sqr(r.p, a.m_limbs.Data(), la);
    pSetLimbs(r.p, 2 * la);
}

void CBigNum::ShiftLeft(const CBigNum& a, uint32_t s) {
    ASSERT(s < 32);
    uint32_t la = a.m_limbs.Count();
    // One more limb for the bits pushed out of the top; pSetLimbs drops it when it stays zero.
    Scratch r(uint64_t(la) + 1);
    Shl(r.p, a.m_limbs.Data(), la, s);
    pSetLimbs(r.p, la + 1);
}

void CBigNum::ShiftRight(const CBigNum& a, uint32_t s) {
    ASSERT(s < 32);
    uint32_t la = a.m_limbs.Count();
    Scratch r(la);
    Shr(r.p, a.m_limbs.Data(), la, s);
    pSetLimbs(r.p, la);
}

void CBigNum::SetBitRange(uint32_t start, uint32_t count) {
    m_limbs.Clear();
    if (!count) return;
    // 64 bits, since start + count may pass 2^32.
    uint64_t end = uint64_t(start) + count;
    uint32_t limbs = uint32_t((end + 31) / 32);
    if (limbs > m_limbs.Capacity()) pWipe();
    m_limbs.GrowCount(limbs, true);
    uint32_t* p = m_limbs.Data();
    // Sets bits start to end - 1. For start 30 and count 4, limb 0 gets 3 << 30 = 0xC0000000 and
    // limb 1 gets 3. Limbs below start / 32 are not written here and must come zeroed from
    // GrowCount.
    for (uint32_t i = start / 32; i < limbs; ++i) {
        uint64_t lo = uint64_t(i) * 32;
        uint64_t from = start > lo ? start : lo;
        uint64_t to = end < lo + 32 ? end : lo + 32;
        uint32_t width = uint32_t(to - from);
        uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
        p[i] = mask << uint32_t(from - lo);
    }
}

bool CBigNum::DivMod(CBigNum* quotient, const CBigNum& a, const CBigNum& b, CBigNum* remainder) {
    ASSERT(!quotient || quotient != remainder);
    uint32_t n = b.m_limbs.Count();
    uint32_t la = a.m_limbs.Count();
    // A zero divisor clears both outputs and reports false.
    if (!n) {
        if (quotient) quotient->m_limbs.Clear();
        if (remainder) remainder->m_limbs.Clear();
        return false;
    }
    if (la < n) {
        // The dividend is below the divisor: quotient 0, remainder the dividend.
        if (remainder) remainder->Copy(a);
        // Cleared after the copy, because quotient may be a itself.
        if (quotient) quotient->m_limbs.Clear();
        return true;
    }
    // Shifting both operands by s sets the divisor's top bit and leaves the quotient unchanged.
    // For 7 / 2, s is 30: d is 0x80000000, r is {0xC0000000, 1, 0}, the quotient is 3 and the
    // remainder 1 << 30, which the shift back turns into 1.
    uint32_t s = 31 - HighBit(b.m_limbs.Data()[n - 1]);
    Scratch d(uint64_t(n) + 1);
    Shl(d.p, b.m_limbs.Data(), n, s);
    uint32_t m = la + 1;
    Scratch r(uint64_t(m) + 1);
    Shl(r.p, a.m_limbs.Data(), la, s);
    r.p[m] = 0;
    Scratch q(uint64_t(m) - n + 1);
    DivNorm(quotient ? q.p : nullptr, r.p, m, d.p, n);
    Shr(r.p, r.p, n, s);
    if (remainder) remainder->pSetLimbs(r.p, n);
    if (quotient) quotient->pSetLimbs(q.p, m - n + 1);
    return true;
}

bool CBigNum::DivModNormalized(CBigNum* quotient, const CBigNum& a, const CBigNum& b,
                               CBigNum* remainder) {
    ASSERT(!quotient || quotient != remainder);
    uint32_t n = b.m_limbs.Count();
    // Takes only divisors whose top bit is already set, so DivMod finds s = 0; others fail like a
    // zero divisor.
    if (!n || !(b.m_limbs.Data()[n - 1] & 0x80000000u)) {
        if (quotient) quotient->m_limbs.Clear();
        if (remainder) remainder->m_limbs.Clear();
        return false;
    }
    return DivMod(quotient, a, b, remainder);
}

bool CBigNum::Mod(const CBigNum& a, const CBigNum& m) { return DivMod(nullptr, a, m, this); }

bool CBigNum::ModNormalized(const CBigNum& a, const CBigNum& m) {
    return DivModNormalized(nullptr, a, m, this);
}

bool CBigNum::ModExp(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus) {
    const uint32_t n = modulus.m_limbs.Count();
    if (!n) {
        m_limbs.Clear();
        return false;
    }
    // Powers 1 to 3 of the base, reduced and padded to n limbs.
    CBigNum t1, t2, t3;
    t1.Mod(base, modulus);
    t2.Square(t1);
    t2.Mod(t2, modulus);
    t3.Multiply(t2, t1);
    t3.Mod(t3, modulus);
    Scratch table(uint64_t(n) * 4);
    const CBigNum* powers[3] = {&t1, &t2, &t3};
    for (uint32_t k = 0; k < 3; ++k) {
        // Row w holds power w, so the exponent bits index it directly. Row 0 is never filled, as
        // the loop skips w = 0.
        uint32_t* dst = table.p + (k + 1) * n;
        Zero(dst, n);
        CopyLimbs(dst, powers[k]->m_limbs.Data(), powers[k]->m_limbs.Count());
    }

    // Work modulo M = m << s, whose top bit is set; R holds x << s for the
    // partial power x, so squaring needs one shift back and no normalising.
    const uint32_t s = 31 - HighBit(modulus.m_limbs.Data()[n - 1]);
    Scratch mm(uint64_t(n) + 1);
    Shl(mm.p, modulus.m_limbs.Data(), n, s);
    const uint32_t* M = mm.p;

    Scratch rr(n);
    uint32_t* R = rr.p;
    Zero(R, n);
    // R starts as x = 1, which is also the result for a zero exponent. A modulus of 1 gives M = R
    // = 0x80000000, and R must be below M, hence the zero.
    R[0] = 1u << s;
    if (Cmp(R, M, n) >= 0) Zero(R, n);  // the modulus is 1

    Scratch pp(uint64_t(n) * 2 + 1);
    uint32_t* P = pp.p;
    // Brings the 2n-limb product in P below M and puts it in R. DivNorm needs the extra zero limb
    // on top.
    auto reduce = [&]() {
        P[2 * n] = 0;
        DivNorm(nullptr, P, 2 * n, M, n);
        CopyLimbs(R, P, n);
    };

    const uint32_t* e = exponent.m_limbs.Data();
    bool started = false;
    // Reads the exponent two bits at a time from the top. For 13, binary 1101, the first pair
    // gives x = b^3, two squarings make b^12, and the pair 01 multiplies in b for b^13. Leading
    // zero pairs are skipped until started is set.
    for (uint32_t li = exponent.m_limbs.Count(); li-- > 0;) {
        const uint32_t word = e[li];
        for (int32_t shift = 30; shift >= 0; shift -= 2) {
            const uint32_t w = (word >> shift) & 3;
            if (started) {
                for (int k = 0; k < 2; ++k) {
                    Sqr(P, R, n);
                    // Squaring x << s gives x * x << 2s, so one factor 2^s is taken out before
                    // reducing.
                    Shr(P, P, 2 * n, s);
                    reduce();
                }
            }
            if (w) {
                // The table rows are not shifted, so this product keeps the single factor 2^s and
                // needs no shift back.
                Mul(P, R, n, table.p + w * n, n);
                reduce();
                started = true;
            }
        }
    }
    Shr(R, R, n, s);
    pSetLimbs(R, n);
    return true;
}

void CBigNum::Random(uint32_t bits, CBigNum& source) {
    ASSERT(&source != this);
    m_limbs.Clear();
    if (!bits) return;
    // The generator state lives in source's limbs and is advanced in place, so it needs at least
    // one limb.
    if (source.m_limbs.Empty()) source.m_limbs.Append(1);
    const uint32_t k = source.m_limbs.Count();
    uint32_t* src = source.m_limbs.Data();
    const uint32_t count = bits / 32 + (bits % 32 ? 1 : 0);
    Scratch out(count);
    auto step = [](uint32_t x) { return (x * 48271u + x / 44488u) & 0x7FFFFFFFu; };
    uint32_t j = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t x = src[j];
        // i equals j only in the first pass over the source, so a state limb gets this XOR at most
        // once per call.
        if (i == j) x ^= 123459876u;
        uint32_t x1 = step(x);
        uint32_t x2 = step(x1);
        // Each output limb joins the low 16 bits of two successive steps; the second step also
        // becomes the new state.
        out.p[i] = (x1 & 0xFFFFu) | (x2 << 16);
        src[j] = x2;
        j = j + 1 == k ? 0 : j + 1;
    }
    // For 40 bits two limbs are made and the upper one is cut to 8 bits.
    if (bits % 32) out.p[count - 1] &= (1u << (bits % 32)) - 1;
    if (j) {
        // Rotate so that the next call continues where this one stopped.
        Scratch rot(k);
        // With 3 state limbs and 4 output limbs j ends at 1, and the state is stored in the order
        // 1, 2, 0.
        for (uint32_t t = 0; t < k; ++t) rot.p[t] = src[(j + t) % k];
        CopyLimbs(src, rot.p, k);
    }
    pSetLimbs(out.p, count);
}
