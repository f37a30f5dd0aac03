#pragma once
// Unsigned multi-precision integers: what the key exchange and the credential
// encryption need (bytes in and out, comparison, shifts, products, division
// with remainder, modular power, random numbers of a given bit length).
//
// Numbers arrive from servers, so every value is accepted: a zero divisor or
// modulus gives a false result instead of stopping the program. Misuse by the
// program itself (bad shift counts, aliasing that the operation forbids) is a
// fatal assertion.
//
// Values can be secrets (private exponents, shared keys, padded plaintext):
// a number's storage and every temporary are wiped before they are freed or
// go out of scope, and storage that has to grow is wiped rather than moved.

#include "Base/rtl/Array.h"

#include <cstdint>

class CBigNum {
public:
    CBigNum();
    explicit CBigNum(uint32_t value);
    // Little-endian bytes (byte 0 least significant).
    CBigNum(uint32_t count, const void* data);
    ~CBigNum();
    CBigNum(const CBigNum&) = delete;
    CBigNum& operator=(const CBigNum&) = delete;

    // Reads count little-endian bytes; a final partial limb is zero-filled.
    void SetBytes(uint32_t count, const void* data);
    // The limb storage as little-endian bytes (4 per limb, high zero bytes of
    // the top limb kept); size receives the byte count when not null.
    const uint8_t* GetBytes(uint32_t* size) const;

    // 1 when a > b, -1 when a < b, 0 when equal.
    static int32_t Compare(const CBigNum& a, const CBigNum& b);

    void Copy(const CBigNum& src);
    // this = a * b; this may be a or b.
    void Multiply(const CBigNum& a, const CBigNum& b);
    // this = a * a; this may be a.
    void Square(const CBigNum& a);
    // this = a << s and a >> s for s below 32; this may be a.
    void ShiftLeft(const CBigNum& a, uint32_t s);
    void ShiftRight(const CBigNum& a, uint32_t s);
    // The number whose bits start .. start + count - 1 are 1 (count 0: zero).
    void SetBitRange(uint32_t start, uint32_t count);

    // quotient = a / b and remainder = a mod b (either may be null; they must
    // differ but may be a or b). False, with both outputs zero, when b is zero.
    static bool DivMod(CBigNum* quotient, const CBigNum& a, const CBigNum& b, CBigNum* remainder);
    // The same for a divisor whose top bit is set; false for any other divisor.
    static bool DivModNormalized(CBigNum* quotient, const CBigNum& a, const CBigNum& b,
                                 CBigNum* remainder);
    // this = a mod m; false (this zero) when m is zero.
    bool Mod(const CBigNum& a, const CBigNum& m);
    // this = a mod m for m with its top bit set; false otherwise.
    bool ModNormalized(const CBigNum& a, const CBigNum& m);
    // this = base ^ exponent mod modulus; this may be any argument. False
    // (this zero) when the modulus is zero.
    bool ModExp(const CBigNum& base, const CBigNum& exponent, const CBigNum& modulus);

    // A number of at most bits bits drawn from source, whose limbs are the
    // generator state and advance (source must not be this).
    void Random(uint32_t bits, CBigNum& source);

    uint32_t LimbCount() const { return m_limbs.Count(); }
    const uint32_t* Limbs() const { return m_limbs.Data(); }
    bool IsZero() const { return m_limbs.Count() == 0; }

private:
    void pSetLimbs(const uint32_t* limbs, uint32_t count);
    // Wipes and frees the storage.
    void pWipe();

    Array<uint32_t> m_limbs{ArrayStep{64}};
};
