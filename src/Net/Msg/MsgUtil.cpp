// RC4 key set-up, the resumable byte reader and the flush pacing window of
// the message connections.

#include "Net/Msg/MsgUtil.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace {

// The count must lie between 1 and 31, since 0 would shift by the full 32 bits; the steps here use
// 5 and 30.
inline uint32_t Rotl(uint32_t v, uint32_t n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t F1(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t F2(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

// One mixing step: z += f(w, x, y) + m + k + rotl(v, 5); w = rotl(w, 30).
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t v, uint32_t& w, uint32_t x, uint32_t y, uint32_t& z, uint32_t m,
                 uint32_t k) {
    z += F(w, x, y) + m + k + Rotl(v, 5);
    w = Rotl(w, 30);
}

}  // namespace

// Stretches or cuts the key to 20 bytes, mixes it with five steps built from SHA-1's functions and
// constants, and keys RC4 with the result. Shorter keys are padded with zeros, and a length of
// zero never touches the key pointer.
void MsgRc4Init(MsgRc4* cipher, const uint8_t* key, uint32_t keyLength) {
    if (keyLength > 20) {
        ASSERTMSG(keyLength <= 20, "init");
        keyLength = 20;
    }
    uint8_t bytes[20] = {};
    if (keyLength) MemCopy(bytes, key, keyLength);
    uint32_t m[5];
    for (uint32_t i = 0; i < 5; ++i) m[i] = ByteLoad32(bytes + 4 * i);
    uint32_t a = 0x67452301u, b = 0xEFCDAB89u, c = 0x98BADCFEu, d = 0x10325476u, e = 0xC3D2E1F0u;
    const uint32_t k1 = 0x5A827999u, k2 = 0x6ED9EBA1u;
    // The arguments rotate by one place per call instead of the five variables being shifted, so
    // their order matters.
    Step<F1>(a, b, c, d, e, m[0], k1);
    Step<F1>(e, a, b, c, d, m[1], k1);
    Step<F1>(d, e, a, b, c, m[2], k1);
    Step<F2>(a, b, c, d, e, m[3], k2);
    Step<F2>(e, a, b, c, d, m[4], k2);
    // The state is added to the key words, not to the starting state as in SHA-1, so a stock SHA-1
    // routine cannot replace this code.
    m[0] += a;
    m[1] += b;
    m[2] += c;
    m[3] += d;
    m[4] += e;
    uint8_t mixed[20];
    for (uint32_t i = 0; i < 5; ++i) ByteStore32(mixed + 4 * i, m[i]);
    CptRc4Init(cipher, 20, mixed);
}

// RC4 carries its keystream position in the cipher, so calls must follow the order of the bytes in
// the stream.
void MsgRc4Crypt(MsgRc4* cipher, uint32_t size, const uint8_t* in, uint8_t* out) {
    if (size) CptRc4Crypt(cipher, out, size, in);
}

void MsgKeyXor(uint8_t* out, uint32_t outSize, const uint8_t* in1, uint32_t in1Size,
               const uint8_t* in2, uint32_t in2Size) {
    ASSERTMSG(outSize == 20 && in1Size == 20 && in2Size == 20,
              "MsgKeyXor: key material must be 20 bytes");
    for (uint32_t i = 0; i < 20; ++i) out[i] = in1[i] ^ in2[i];
}

// ---- Byte reader ---------------------------------------------------------------

void MsgByteReaderSet(MsgByteReader* reader, const uint8_t* data, uint32_t size) {
    reader->cursor = data;
    reader->end = data + size;
}

// Returns 0 when the input runs out, keeping the bytes gathered so far. With 16 bits wanted and
// only 0x34 available, it fails with 8 bits held; once a buffer starting with 0x12 is set, the
// repeated call yields 0x1234 and writes 0x34, 0x12.
uint32_t MsgByteReaderRead(MsgByteReader* reader, uint32_t bits, uint32_t mask, uint8_t* out,
                           uint32_t outBytes) {
    ASSERT(bits >= 8 && bits <= 32 && (bits & 7) == 0);
    while (reader->bitCount < bits) {
        if (reader->cursor == reader->end) return 0;
        reader->accumulator |= uint32_t(*reader->cursor++) << reader->bitCount;
        reader->bitCount += 8;
    }
    uint32_t value = reader->accumulator & mask;
    for (uint32_t i = 0; i < outBytes; ++i, value >>= 8) out[i] = uint8_t(value);
    // Shifting a 32-bit value by 32 is undefined, so a full-width read clears the accumulator
    // instead.
    reader->accumulator = bits == 32 ? 0 : reader->accumulator >> bits;
    reader->bitCount -= bits;
    return 1;
}

// Bytes of a partly read value count as pending, even when the buffer itself is used up.
uint32_t MsgByteReaderIsEmpty(const MsgByteReader* reader) {
    return reader->cursor == reader->end && reader->bitCount == 0;
}

// ---- Pacing --------------------------------------------------------------------

void MsgPacingInit(MsgPacing* pacing) {
    pacing->period = 0;
    pacing->maxFlushes = 0;
    pacing->times.Clear();
}

// Recorded times are kept and will be judged against the new period at the next expiry. A period
// of 0 turns pacing off.
void MsgPacingSet(MsgPacing* pacing, uint32_t period, uint32_t maxFlushes) {
    pacing->period = period;
    pacing->maxFlushes = maxFlushes;
}

void MsgPacingExpire(MsgPacing* pacing, uint32_t now) {
    // Times are queued oldest first, so the loop stops at the first one still within the period.
    // With a period of 1000, times 100 and 600 and now 1100, the first is dropped and the second
    // stays. Unsigned subtraction keeps this right when the clock wraps.
    while (pacing->times.Count() && now - *pacing->times.Peek() >= pacing->period)
        pacing->times.Pop();
}

void MsgPacingRecord(MsgPacing* pacing, uint32_t now) {
    if (!pacing->period) return;
    MsgPacingExpire(pacing, now);
    pacing->times.Push(now);
}

// Expires old entries before counting, but records nothing itself; a flush counts only once
// MsgPacingRecord is called. With a nonzero period, a maximum of 0 always reports full.
uint32_t MsgPacingIsFull(MsgPacing* pacing, uint32_t now) {
    if (!pacing->period) return 0;
    MsgPacingExpire(pacing, now);
    return pacing->times.Count() >= pacing->maxFlushes ? 1 : 0;
}

void MsgPacingFree(MsgPacing* pacing) { pacing->times.Free(); }
