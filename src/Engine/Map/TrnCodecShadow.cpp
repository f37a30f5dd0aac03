/*
 * Converts shadow mask rows between packed bits and run-length bytes. The encoder reads single
 * bits and hands finished runs to pPutRun; the decoder writes runs back through pWriteBits. Both
 * start afresh on each row, so no run crosses a row's end.
 */
#include "Engine/Map/TrnCodecShadow.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Map/TrnBitStore.h"

namespace {

struct RunOut {
    uint8_t* position;
    uint8_t* end;
    bool overflow;
};

// Once the buffer is full, further bytes are dropped and the flag stays set, so the encoder can
// test it once at the end.
void pPutByte(RunOut* o, uint32_t b) {
    if (o->position < o->end)
        *o->position++ = static_cast<uint8_t>(b);
    else
        o->overflow = true;
}

void pPutRun(RunOut* o, uint32_t length) {
    ASSERTMSG(length != 0, "TrnCodecShadow");
    // Dividing length - 1 keeps the last byte in 1..254: 254 stays one byte, 300 becomes 255, 46.
    // Ending a row with 255, 0 instead would leave the 0 to be read as the next row's first run.
    uint32_t full = (length - 1) / 254;
    for (uint32_t i = 0; i < full; ++i) pPutByte(o, 255);
    pPutByte(o, length - 254 * full);
}

}  // namespace

uint32_t TrnCodecShadowEncode(const uint8_t* mask, uint32_t widthBits, uint32_t rowStride,
                              uint32_t rows, uint8_t* out, uint8_t* outEnd, uint32_t* written) {
    RunOut o = {out, outEnd, false};
    uint32_t rowBytes = (widthBits + 7) / 8;
    for (uint32_t row = 0; row < rows && widthBits != 0; ++row) {
        TrnBitStore r;
        TrnBitStoreStart(&r, mask + row * rowStride, rowBytes);
        uint32_t value = TrnBitStoreRead(&r, 1);
        // Rows are read as starting with 0 bits, so a leading 1 needs an empty run first: three
        // ones and five zeros give 0, 3, 5.
        if (value == 1) pPutByte(&o, 0);
        uint32_t run = 1;
        for (uint32_t i = 1; i < widthBits; ++i) {
            uint32_t bit = TrnBitStoreRead(&r, 1);
            if (bit == value) {
                ++run;
            } else {
                pPutRun(&o, run);
                value = bit;
                run = 1;
            }
        }
        pPutRun(&o, run);
    }
    *written = static_cast<uint32_t>(o.position - out);
    return o.overflow ? 0 : 1;
}

namespace {

// Writes n copies of the value bit, in pieces of at most 31.
void pWriteBits(TrnBitStoreWriter* w, uint32_t value, uint32_t n) {
    while (n != 0) {
        uint32_t piece = n < 31 ? n : 31;
        // A piece of 32 would make this shift undefined.
        TrnBitStoreWrite(w, value ? (1u << piece) - 1 : 0, piece);
        n -= piece;
    }
}

}  // namespace

uint32_t TrnCodecShadowDecode(uint32_t size, const uint8_t* data, uint8_t* mask, uint32_t widthBits,
                              uint32_t rowStride, uint32_t rows) {
    ByteReader in(data, size);
    uint32_t rowBytes = (widthBits + 7) / 8;
    for (uint32_t row = 0; row < rows; ++row) {
        uint8_t* rowStart = mask + row * rowStride;
        TrnBitStoreWriter w;
        TrnBitStoreWriterStart(&w, rowStart, rowStart + rowBytes);
        uint32_t value = 0;
        uint32_t total = 0;
        while (total < widthBits && !in.AtEnd()) {
            uint32_t b = in.U8();
            if (b == 255) {
                // Bits past the row's end are never stored; the row then fails.
                uint32_t n =
                    total < widthBits ? (254 < widthBits - total ? 254 : widthBits - total) : 0;
                pWriteBits(&w, value, n);
                total += 254;
            } else {
                // The stored bits are clipped to the row, but total takes the whole run: 40 in a
                // 32-bit row writes 32 bits and then fails the test after the loop.
                uint32_t n = b < widthBits - total ? b : widthBits - total;
                pWriteBits(&w, value, n);
                total += b;
                value ^= 1;
            }
        }
        TrnBitStoreFlush(&w);
        // Catches both runs that are too long and input that ended before the row was full.
        if (total != widthBits) return 0;
    }
    return 1;
}
