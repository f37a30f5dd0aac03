#pragma once
// BitArray2d: a chain of word arrays (layers) used by the agent code. The
// first node is the caller's; later nodes are created on demand and freed
// with the first.
//
//   BitArray2d bits;
//   BitArray2dGrowWords(&bits, 3);      // every layer holds >= 4 words
//   BitArray2dAddLayers(&bits, 2);      // layers 1 and 2 exist, zeroed
//   Array<uint32_t>* words = BitArray2dGetLayer(&bits, 2);
//   BitArray2d* cursor = &bits;
//   while (Array<uint32_t>* layer = BitArray2dNextLayer(&cursor)) ...

#include <cstdint>

#include "Base/rtl/Array.h"

struct BitArray2d {
    Array<uint32_t> words{ArrayStep{64}};
    BitArray2d* next = nullptr;

    BitArray2d() = default;
    BitArray2d(const BitArray2d&) = delete;
    BitArray2d& operator=(const BitArray2d&) = delete;
    // Frees the nodes after this one.
    ~BitArray2d();
};

// Words of node n (0 = the first); the node must exist.
Array<uint32_t>* BitArray2dGetLayer(BitArray2d* first, uint32_t n);
// Makes sure n further nodes follow the first; new ones hold the first
// node's word count, zeroed.
void BitArray2dAddLayers(BitArray2d* first, uint32_t n);
// Makes every node hold at least n + 1 words; new words are zero.
void BitArray2dGrowWords(BitArray2d* first, uint32_t n);
// The cursor's node's words, stepping the cursor to the next node; null
// once the chain is done.
Array<uint32_t>* BitArray2dNextLayer(BitArray2d** cursor);
