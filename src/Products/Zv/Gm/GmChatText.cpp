/*
 * Copies a chat text into a buffer while judging each character against the rules of one
 * territory. GmChatTextCheck picks the rules and walks the text, GmChatTextCharAllowed judges one
 * character, and pFindBlock finds its Unicode block by binary search. The reasons for refusal are
 * gathered as bits, and one set bit is enough for the answer GM_CHAT_TEXT_REFUSED.
 */
#include "Products/Zv/Gm/GmChatText.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

#include <initializer_list>

namespace {

struct Block {
    char16_t first, last;
};
// Ordered by their last characters; a character in a gap has no block.
constexpr Block kBlocks[] = {
    {0x0000, 0x001F}, {0x0020, 0x007E}, {0x00A1, 0x017F}, {0x0391, 0x045F}, {0x2010, 0x20B5},
    {0x2100, 0x266A}, {0x3000, 0x301F}, {0x3041, 0x3094}, {0x30A1, 0x30FE}, {0x3105, 0x3129},
    {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3}, {0xF900, 0xFA6A}, {0xFF01, 0xFF64},
    {0xFF65, 0xFF9F}, {0xFFE0, 0xFFE6},
};
constexpr uint32_t kBlockCount = sizeof(kBlocks) / sizeof(kBlocks[0]);
// One past the last index, 17 for this table, so it can't be mistaken for a real block.
constexpr uint32_t kNoBlock = kBlockCount;
// These are row indices into kBlocks, as are the numbers given to pBits below; inserting a row
// means renumbering them all.
constexpr uint32_t kBlockControl = 0, kBlockIdeographs = 11;

// Block n becomes bit n: {1, 2, 3, 4} gives 0x1E.
constexpr uint32_t pBits(std::initializer_list<uint32_t> blocks) {
    uint32_t m = 0;
    for (uint32_t b : blocks) m |= 1u << b;
    return m;
}

struct Territory {
    uint32_t blocks;
    uint32_t ideographs;
};
constexpr Territory kTerritories[] = {
    {pBits({1, 2, 3, 4}), 0},
    {pBits({1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 16}), 0x03},
    {pBits({1, 2, 3, 4}), 0},
    {pBits({1, 2, 4, 5, 6, 9, 11, 13, 14, 16}), 0x10},
    {pBits({1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 16}), 0x0C},
    {pBits({1, 2, 4, 6, 11, 13, 14, 16}), 0xC0},
    {pBits({1, 2, 4, 6, 11, 13, 14, 16}), 0xC0},
    {0xFFFFFFFFu, 0xFFFFFFFFu},
};

uint32_t pFindBlock(char16_t c) {
    // The last character looked up, and its block.
    static char16_t s_char = 0;
    // The starting pair is already a true answer, since character 0 lies in block 0.
    static uint32_t s_block = kBlockControl;
    if (c == s_char) return s_block;
    uint32_t lo = 0, hi = kBlockCount;  // the first block whose last character is >= c
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (kBlocks[mid].last < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search looks only at last characters, so the first one must be tested too: U+0080 lands
    // on block 2, which starts at U+00A1, and therefore has no block.
    const uint32_t block = lo < kBlockCount && kBlocks[lo].first <= c ? lo : kNoBlock;
    s_char = c;
    s_block = block;
    return block;
}

}  // namespace

uint32_t GmChatTextCharAllowed(char16_t c, uint32_t blockMask, uint32_t ideographMask,
                               uint32_t* flag) {
    ASSERTMSG(flag != nullptr, "GmChatText: flag");
    const uint32_t block = pFindBlock(c);
    bool allowed;
    // Tested before the masks, so control characters are refused even when every mask bit is set.
    if (block == kNoBlock || block == kBlockControl) {
        *flag = GM_CHAT_TEXT_NO_BLOCK;
        return 0;
    }
    // For ideographs only the language sets count; bit 11 of blockMask is not read.
    if (block == kBlockIdeographs)
        allowed = (StrCjkCharFlags(c) & ideographMask) != 0;
    else
        allowed = (blockMask >> block & 1u) != 0;
    *flag = allowed ? 0u : uint32_t{GM_CHAT_TEXT_NOT_ALLOWED};
    return allowed ? 1 : 0;
}

uint32_t GmChatTextCheck(char16_t* out, const char16_t* text, uint32_t bufferSize,
                         int32_t territory, uint32_t unrestricted, uint32_t* flags) {
    ASSERTMSG(out != nullptr && text != nullptr && flags != nullptr && bufferSize != 0,
              "GmChatText: argument");
    *flags = 0;
    Territory rules = kTerritories[0];
    if (unrestricted)
        rules = {0xFFFFFFFFu, 0xFFFFFFFFu};
    else if (territory >= 0 && territory < 8)
        rules = kTerritories[territory];
    // Only the characters kept (the buffer less its terminator) are checked:
    // one cut off adds no reason of its own.
    uint32_t n = 0;
    // One place is kept for the terminator: with bufferSize 4 and "abcde", "abc" is copied and n
    // stops at 3.
    for (; n + 1 < bufferSize && text[n] != 0; ++n) {
        uint32_t flag = 0;
        out[n] =
            GmChatTextCharAllowed(text[n], rules.blocks, rules.ideographs, &flag) ? text[n] : u'#';
        *flags |= flag;
    }
    out[n] = 0;
    // n is now the first character not copied; anything but the terminator there means the text
    // was cut.
    if (text[n] != 0) *flags |= GM_CHAT_TEXT_CUT;
    return *flags ? GM_CHAT_TEXT_REFUSED : 0;
}
