/*
 * Builds, walks and frees a singly linked chain of word arrays. Nodes after the first are placed
 * in MemAlloc blocks, so the destructor must end each one explicitly before MemFree. The functions
 * share no state beyond the chain itself.
 */
#include "Base/rtl/BitArray2d.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

BitArray2d::~BitArray2d() {
    // Iteratively, so a long chain does not recurse.
    BitArray2d* node = next;
    // Each node is unlinked before its destructor runs, so the nested call finds a null next and
    // returns at once.
    next = nullptr;
    while (node) {
        BitArray2d* after = node->next;
        node->next = nullptr;
        node->~BitArray2d();
        MemFree(node);
        node = after;
    }
}

Array<uint32_t>* BitArray2dGetLayer(BitArray2d* first, uint32_t n) {
    BitArray2d* node = first;
    for (uint32_t i = 0; i < n && node; ++i) node = node->next;
    ASSERTMSG(node != nullptr, "No such layer");
    return &node->words;
}

void BitArray2dAddLayers(BitArray2d* first, uint32_t n) {
    // Only added nodes take this count; existing layers keep their size.
    uint32_t words = first->words.Count();
    BitArray2d* node = first;
    for (uint32_t i = 0; i < n; ++i) {
        if (node->next == nullptr) {
            void* block = MemAlloc(sizeof(BitArray2d), 0, "BitArray2d", 83);
            BitArray2d* added = ::new (block) BitArray2d();
            added->words.GrowCount(words, true);
            node->next = added;
        }
        node = node->next;
    }
}

void BitArray2dGrowWords(BitArray2d* first, uint32_t n) {
    for (BitArray2d* node = first; node; node = node->next) node->words.GrowCount(n + 1, true);
}

Array<uint32_t>* BitArray2dNextLayer(BitArray2d** cursor) {
    BitArray2d* node = *cursor;
    if (node == nullptr) return nullptr;
    *cursor = node->next;
    return &node->words;
}
