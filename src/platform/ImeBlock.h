#pragma once
// Heap blocks that carry input-method data in the `data` of input records:
// the composition (kind 12), a candidate page (kinds 4 and 5) and a reading
// string (kind 9). Both input-method engines build them here; the reader of
// the input record frees the block with MemFree.

#include <cstdint>

// Attribute of a composition run: the input method's 0-5, 6 for anything else.
constexpr uint32_t IME_ATTR_OTHER = 6;
constexpr uint32_t IME_MAX_RUNS = 256;
constexpr uint32_t IME_NO_INDEX = 0xFFFFFFFFu;

struct ImeRun {
    uint32_t start;
    uint32_t end;
    uint32_t attribute;
};

// Followed by the text (textBytes, terminator included) and the runs.
struct ImeCompositionBlock {
    uint32_t start;
    uint32_t end;
    uint32_t cursor;
    uint32_t composing;
    uint32_t blockCursor;
    uint32_t runCount;
    uint32_t textBytes;
    uint32_t runBytes;
};

// Followed by `strings` zero-terminated 16-bit strings (stringBytes in all).
struct ImeCandidateBlock {
    uint32_t flagA;
    uint32_t count;
    uint32_t flagB;
    uint32_t selection;
    uint32_t pageStart;
    uint32_t pageSize;
    uint32_t strings;
    uint32_t stringBytes;
};

// Followed by `count` entries {u16 character, u16 0}.
struct ImeReadingBlock {
    uint32_t horizontal;
    uint32_t count;
    uint32_t cursor;
    uint32_t entryBytes;
};

void* ImeCompositionBlockBuild(const ImeCompositionBlock& head, const char16_t* text,
                               uint32_t length, const ImeRun* runs);
// The strings are copied as given (each zero-terminated in the block).
void* ImeCandidateBlockBuild(const ImeCandidateBlock& head, const char16_t* const* strings,
                             const uint32_t* lengths);
void* ImeReadingBlockBuild(bool horizontal, const char16_t* chars, uint32_t count, uint32_t cursor);

// Views into a block (for readers and tests).
const char16_t* ImeCompositionBlockText(const ImeCompositionBlock* block);
// The runs follow the text unaligned: read one by copying.
ImeRun ImeCompositionBlockRun(const ImeCompositionBlock* block, uint32_t index);
// The i-th candidate string of the block, null past the last.
const char16_t* ImeCandidateBlockString(const ImeCandidateBlock* block, uint32_t index);
char16_t ImeReadingBlockChar(const ImeReadingBlock* block, uint32_t index);

// Copies a candidate string as the program shows it: characters above the
// space only, at most 255, zero-terminated; returns the kept length.
uint32_t ImeCandidateCopy(const char16_t* src, uint32_t length, char16_t out[256]);
