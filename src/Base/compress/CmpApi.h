#pragma once
// Entry to the compression library. A compressed form of n plain bytes is
// either the stored form (exactly the n plain bytes; recognised only by its
// length equalling the plain length) or the coded form: whole 32-bit words,
// at most n - 4 bytes, starting with a 4-bit method (0 = window coding,
// 1 = window and preset-dictionary coding).

#include <cstdint>

// Compresses srcLength bytes into dest (room for srcLength bytes); the
// length of the result (at most srcLength) goes to *destLength. dict is an
// optional preset dictionary that the decompressing side must pass as well;
// it is used only when its length is between half and twice srcLength.
// flags must be 0. dest must not overlap src or dict.
void CmpCompress(void* dest, uint32_t* destLength, const void* src, uint32_t srcLength,
                 const void* dict, uint32_t dictLength, uint32_t flags);

// Restores destLength plain bytes from the srcLength-byte compressed form
// (srcLength <= destLength; a caller taking lengths from outside checks that
// first). Returns 1 on success, 0 on corrupt data (logged). dest must not
// overlap src or dict. A stream that ends early is not detected here: callers
// that need certainty compare a checksum of the result.
uint32_t CmpDecompress(void* dest, uint32_t destLength, const void* src, uint32_t srcLength,
                       const void* dict, uint32_t dictLength);
