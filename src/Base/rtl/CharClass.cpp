/*
 * Classifies UTF-16 units through sorted range tables, changes ASCII case, and runs data through a
 * chain of version upgrade steps. The table lookups and the upgrade chain are independent of each
 * other.
 */
#include "Base/rtl/CharClass.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace ICharClass {

struct Range {
    char16_t first;
    char16_t last;
};

// Rows must stay ascending and disjoint for the binary search, and a row's position is the index
// callers receive, so inserting one renumbers those after it.
constexpr Range s_ranges[] = {
    {0, 31},        {32, 126},      {161, 383},     {913, 1119},    {8208, 8373},   {8448, 9834},
    {12288, 12319}, {12353, 12436}, {12449, 12542}, {12549, 12585}, {12593, 12686}, {19968, 40869},
    {44032, 55203}, {63744, 64106}, {65281, 65380}, {65381, 65439}, {65504, 65510},
};

constexpr Range s_letters[] = {
    {65, 90},       {97, 122},      {192, 383},     {913, 1119},    {12353, 12436},
    {12449, 12542}, {12549, 12585}, {12593, 12686}, {19968, 40869}, {44032, 55203},
    {63744, 64106}, {65313, 65338}, {65345, 65370},
};

}  // namespace ICharClass

int32_t CharRangeIndex(char16_t c) {
    constexpr int32_t rows = sizeof(ICharClass::s_ranges) / sizeof(ICharClass::s_ranges[0]);
    // First row whose last character is not below c.
    int32_t lo = 0;
    int32_t hi = rows;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (ICharClass::s_ranges[mid].last < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search checks only upper ends, so gaps are caught here: 127 stops at row 2 (161 to 383)
    // and gives -1.
    if (lo == rows || c < ICharClass::s_ranges[lo].first) return -1;
    return lo;
}

uint32_t StrIsLetterW(char16_t c) {
    for (const ICharClass::Range& r : ICharClass::s_letters) {
        // Relies on ascending rows: 91 is past 90 but below 97, so the scan ends.
        if (c < r.first) return 0;
        if (c <= r.last) return 1;
    }
    return 0;
}

char16_t CharToUpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

char16_t CharToLowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Steps alternate between out and scratch, so a step never writes over the result it reads from
// the previous one. With from 1 and to 4, step 1 fills out and step 2 fills scratch; if step 3
// then fails, version 3 is copied back from scratch and 3 is returned. A null step also ends the
// run.
uint32_t UpgradeChainRun(uint32_t size, const uint8_t* data, uint32_t from, uint32_t to,
                         const UpgradeStepProc* steps, void* extra, Array<uint8_t>* out) {
    ASSERT(out != nullptr);
    ASSERT(data != nullptr || size == 0);
    Array<uint8_t> scratch;
    Array<uint8_t>* target = out;
    const uint8_t* current = data;
    uint32_t currentSize = size;
    bool currentIsOut = false;

    uint32_t version = from;
    for (; version < to; ++version) {
        UpgradeStepProc step = steps[version];
        if (!step) break;
        target->SetCount(0);
        if (!step(currentSize, current, extra, target)) break;
        current = target->Data();
        currentSize = target->Count();
        currentIsOut = (target == out);
        target = (target == out) ? &scratch : out;
    }

    // Leave the most recent version in the out array.
    if (!currentIsOut && !(current == out->Data() && currentSize == out->Count())) {
        out->SetCount(0);
        out->GrowCount(currentSize, false);
        if (currentSize) MemCopy(out->Data(), current, currentSize);
    }
    scratch.Free();
    return version;
}
