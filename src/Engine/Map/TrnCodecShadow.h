#pragma once
// Run-length codec of the terrain's shadow masks: rows of bits coded as a
// byte stream of alternating run lengths (0 bits first). Byte 0 is an empty
// run, 1..254 a run after which the value flips, 255 a run of 254 bits that
// continues in the next byte.

#include <cstdint>

// Codes `rows` rows of widthBits bits (rowStride bytes apart) into
// [out, outEnd); *written = bytes stored. Returns 0 when the code does not
// fit before outEnd (what fitted is stored), else 1.
uint32_t TrnCodecShadowEncode(const uint8_t* mask, uint32_t widthBits, uint32_t rowStride,
                              uint32_t rows, uint8_t* out, uint8_t* outEnd, uint32_t* written);
// Decodes row by row into mask; 0 at the first row whose runs do not add up
// to exactly widthBits (rows before it stay written), else 1.
uint32_t TrnCodecShadowDecode(uint32_t size, const uint8_t* data, uint8_t* mask, uint32_t widthBits,
                              uint32_t rowStride, uint32_t rows);
