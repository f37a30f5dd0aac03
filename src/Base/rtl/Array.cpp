// Array growth rule, block reallocation and the bit set.
#include "Base/rtl/Array.h"

#include <bit>

// The head is {data, capacity, count, step}: four 32-bit words in the 32-bit product.
static_assert(sizeof(void*) != 4 || sizeof(Array<uint32_t>) == 16, "Array is four words");

namespace {

constexpr const char* kArrayTag = "Array";

[[noreturn]] void pFail(const char* expr, int32_t line) { EdAssertFailed(expr, kArrayTag, line); }

}  // namespace

uint32_t ArrayGrowCapacity(uint32_t needed, uint32_t capacity, uint32_t& step) {
    // A zero step would make the rounding in rule 5 divide by zero.
    if (step == 0) step = 1;
    // 1. The first block is exactly as large as asked.
    if (capacity == 0) return needed;
    // 2. A large request is served exactly.
    uint64_t twice = static_cast<uint64_t>(capacity) * 2;
    uint64_t big = twice > step ? twice : step;
    // With step 64 and capacity 10, needed 15 goes on to rule 3 and becomes 20, while needed 30
    // stays 30.
    if (needed >= big) return needed;
    // 3. Small arrays double.
    if (needed < step) return needed <= twice ? static_cast<uint32_t>(twice) : needed;
    // 4. One step more; the step doubles when the request reaches 16 steps.
    if (static_cast<uint64_t>(needed) < static_cast<uint64_t>(capacity) + step) {
        // With step 64, capacity 1000 and needed 1001 give 1064; at capacity 1064, needed 1065 is
        // past 1024, so the step becomes 128 and the result 1192.
        if (static_cast<uint64_t>(needed) >= static_cast<uint64_t>(step) * 16) step *= 2;
        return capacity + step;
    }
    // 5. Raised to the next multiple of the step.
    uint64_t rounded = (static_cast<uint64_t>(needed) + step - 1) / step * step;
    // Step 64, capacity 100 and needed 170 give 192; a multiple beyond 32 bits falls back to the
    // exact request.
    return rounded > 0xffffffffu ? needed : static_cast<uint32_t>(rounded);
}

// SetCapacity compares the result with its old pointer: a different one, null included, tells it
// to relocate any elements and free the old block, which this function leaves alone.
void* ArrayRealloc(void* block, uint32_t bytes) {
    if (bytes == 0) return nullptr;
    if (block != nullptr) {
        if (MemRealloc(block, bytes, MEM_FLAG_INPLACE, kArrayTag, 88) != nullptr) return block;
    }
    return MemAlloc(bytes, 0, kArrayTag, 88);
}

void* ArrayReallocBytes(void* block, uint32_t bytes) {
    if (bytes == 0) {
        MemFree(block);
        return nullptr;
    }
    if (block != nullptr) {
        if (MemRealloc(block, bytes, MEM_FLAG_INPLACE, kArrayTag, 88) != nullptr) return block;
    }
    // Also makes the first block, when block is null.
    return MemRealloc(block, bytes, 0, kArrayTag, 88);
}

// ---- BitArray ----------------------------------------------------------------

void BitArray::pTrim() {
    uint32_t n = m_words.Count();
    while (n > 0 && m_words[n - 1] == 0) --n;
    m_words.SetCount(n);
}

void BitArray::FromBytes(const void* bytes, uint32_t n) {
    // The 64-bit product keeps a large n from wrapping; 5 bytes need 2 words.
    uint32_t words = static_cast<uint32_t>((static_cast<uint64_t>(n) * 8 + 31) / 32);
    m_words.GrowCount(words, true);
    if (static_cast<uint64_t>(m_words.Count()) * 4 < n) pFail("4 * words >= n", 132);
    const auto* src = static_cast<const uint8_t*>(bytes);
    uint32_t* w = m_words.Data();
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t shift = (k & 3) * 8;
        // Replaces one byte and keeps its neighbours, so bits already in the set beyond the n
        // bytes survive.
        w[k >> 2] = (w[k >> 2] & ~(0xffu << shift)) | (static_cast<uint32_t>(src[k]) << shift);
    }
    pTrim();
}

void BitArray::Or(const BitArray& other) {
    uint32_t n = other.m_words.Count();
    m_words.GrowCount(n, true);
    // Fetched only after GrowCount, which may move the block.
    uint32_t* w = m_words.Data();
    const uint32_t* o = other.m_words.Data();
    for (uint32_t i = 0; i < n; ++i) w[i] |= o[i];
    pTrim();
}

namespace {

int32_t pFind(const uint32_t* w, uint32_t count, uint32_t wordIndex, uint32_t firstMask,
              uint32_t invert) {
    if (wordIndex >= count) return -1;
    // Inverting turns the search for a clear bit into one for a set bit. Next(37) passes word 1
    // and a mask from bit 6 up, so bit 38 is the first candidate.
    uint32_t word = (w[wordIndex] ^ invert) & firstMask;
    for (uint32_t i = wordIndex;;) {
        if (word != 0)
            return static_cast<int32_t>(i * 32 + static_cast<uint32_t>(std::countr_zero(word)));
        if (++i >= count) return -1;
        word = w[i] ^ invert;
    }
}

}  // namespace

int32_t BitArray::FindSet(uint32_t wordIndex, uint32_t firstMask) const {
    return pFind(m_words.Data(), m_words.Count(), wordIndex, firstMask, 0);
}

int32_t BitArray::FindClear(uint32_t wordIndex, uint32_t firstMask) const {
    return pFind(m_words.Data(), m_words.Count(), wordIndex, firstMask, ~0u);
}

void BitArray::SetBits(uint32_t bitIndex, uint32_t bitCount, uint32_t value) {
    if (!(bitCount == 32 || (bitCount < 32 && value < (1u << bitCount)))) {
        pFail("bitCount == 32 || value < 1 << bitCount", 198);
    }
    // With bitIndex 0 as well, endBit - 1 below would wrap.
    if (bitCount == 0) return;
    uint64_t endBit = static_cast<uint64_t>(bitIndex) + bitCount;  // one past the last bit
    uint32_t lastWord = static_cast<uint32_t>((endBit - 1) >> 5);
    m_words.GrowCount(lastWord + 1, true);
    uint32_t* w = m_words.Data();
    uint32_t first = bitIndex >> 5;
    uint32_t shift = bitIndex & 31;
    // Low part in the first word.
    uint32_t lowBits = 32 - shift < bitCount ? 32 - shift : bitCount;
    // Writing 8 bits of 0xAB at bit 28 puts 0xB in the top four bits of word 0 and 0xA in the low
    // four of word 1.
    uint32_t lowMask = (lowBits == 32 ? ~0u : ((1u << lowBits) - 1)) << shift;
    w[first] = (w[first] & ~lowMask) | ((value << shift) & lowMask);
    if (lowBits < bitCount) {
        // The rest spills into the next word.
        uint32_t highBits = bitCount - lowBits;
        // lowBits is at least 1, so highBits stays below 32 and the shift is defined.
        uint32_t highMask = (1u << highBits) - 1;
        w[first + 1] = (w[first + 1] & ~highMask) | ((value >> lowBits) & highMask);
    }
    // A write that ends before the last word cannot create trailing zero words, so the scan is
    // skipped.
    if (lastWord + 1 >= m_words.Count()) pTrim();
}
