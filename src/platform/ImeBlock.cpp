// Input-method data blocks: a fixed head followed by the 16-bit payload.

#include "platform/ImeBlock.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

void* ImeCompositionBlockBuild(const ImeCompositionBlock& head, const char16_t* text,
                               uint32_t length, const ImeRun* runs) {
    ASSERT(head.runCount <= IME_MAX_RUNS);
    ImeCompositionBlock h = head;
    h.textBytes = 2 * (length + 1);
    h.runBytes = static_cast<uint32_t>(sizeof(ImeRun)) * h.runCount;
    uint8_t* block = static_cast<uint8_t*>(ALLOC(sizeof(h) + h.textBytes + h.runBytes));
    std::memcpy(block, &h, sizeof(h));
    char16_t* out = reinterpret_cast<char16_t*>(block + sizeof(h));
    if (length != 0) std::memcpy(out, text, 2 * length);
    out[length] = 0;
    if (h.runBytes != 0) std::memcpy(block + sizeof(h) + h.textBytes, runs, h.runBytes);
    return block;
}

void* ImeCandidateBlockBuild(const ImeCandidateBlock& head, const char16_t* const* strings,
                             const uint32_t* lengths) {
    ImeCandidateBlock h = head;
    h.stringBytes = 0;
    for (uint32_t i = 0; i < h.strings; ++i) h.stringBytes += 2 * (lengths[i] + 1);
    uint8_t* block = static_cast<uint8_t*>(ALLOC(sizeof(h) + h.stringBytes));
    std::memcpy(block, &h, sizeof(h));
    char16_t* out = reinterpret_cast<char16_t*>(block + sizeof(h));
    for (uint32_t i = 0; i < h.strings; ++i) {
        if (lengths[i] != 0) std::memcpy(out, strings[i], 2 * lengths[i]);
        out += lengths[i];
        *out++ = 0;
    }
    return block;
}

void* ImeReadingBlockBuild(bool horizontal, const char16_t* chars, uint32_t count,
                           uint32_t cursor) {
    ImeReadingBlock h{horizontal ? 1u : 0u, count, cursor, 4 * count};
    uint8_t* block = static_cast<uint8_t*>(ALLOC(sizeof(h) + h.entryBytes));
    std::memcpy(block, &h, sizeof(h));
    uint16_t* out = reinterpret_cast<uint16_t*>(block + sizeof(h));
    for (uint32_t i = 0; i < count; ++i) {
        out[2 * i] = chars[i];
        out[2 * i + 1] = 0;
    }
    return block;
}

const char16_t* ImeCompositionBlockText(const ImeCompositionBlock* block) {
    return reinterpret_cast<const char16_t*>(block + 1);
}

ImeRun ImeCompositionBlockRun(const ImeCompositionBlock* block, uint32_t index) {
    ASSERT(index < block->runCount);
    ImeRun run;
    std::memcpy(
        &run,
        reinterpret_cast<const uint8_t*>(block + 1) + block->textBytes + sizeof(ImeRun) * index,
        sizeof(run));
    return run;
}

const char16_t* ImeCandidateBlockString(const ImeCandidateBlock* block, uint32_t index) {
    if (index >= block->strings) return nullptr;
    const char16_t* s = reinterpret_cast<const char16_t*>(block + 1);
    for (uint32_t i = 0; i < index; ++i) {
        while (*s != 0) ++s;
        ++s;
    }
    return s;
}

char16_t ImeReadingBlockChar(const ImeReadingBlock* block, uint32_t index) {
    ASSERT(index < block->count);
    return reinterpret_cast<const uint16_t*>(block + 1)[2 * index];
}

uint32_t ImeCandidateCopy(const char16_t* src, uint32_t length, char16_t out[256]) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < length && src[i] != 0 && n < 255; ++i) {
        if (src[i] > 32) out[n++] = src[i];
    }
    out[n] = 0;
    return n;
}
