// Queries over the open book.
#include "Products/Zv/Bk/BkUtil.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Bk/BkContext.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"

namespace {

// Answers questions about the one open book by joining four sources: its row of page entries, the
// mask of present pages, the server's texts and the player's bags. Callers number pages from 1 and
// use 0 for the contents page, which has no entry, so each lookup subtracts one before it indexes.
// BkUtilGetPageInfo gathers the separate answers into one struct, from which BkUtilGetPageTitle
// picks a title. Whatever reads the row needs an open book and asserts without one.
const ConstBookRow* pBkUtilRow() {
    const BkContext* c = BkContextGet();
    ASSERTMSG(c->book < BK_BOOK_NONE, "BkUtil: no book is open");
    return ConstItemGetBook(c->book);
}

}  // namespace

uint32_t BkUtilGetEntryCount() {
    const ConstBookRow* row = pBkUtilRow();
    // The row is measured in 32-bit words and an entry takes four of them, so a span of 40 words
    // is 10 entries.
    if (!row->firstPage || !row->endPage) return 0;
    return static_cast<uint32_t>((row->endPage - row->firstPage) / 4);
}

const BkEntry* BkUtilGetEntry(uint32_t page) {
    // Page 0 leaves here, so page - 1 below cannot wrap around.
    if (page == 0) return nullptr;
    const ConstBookRow* row = pBkUtilRow();
    ASSERTMSG(row->firstPage && page <= BkUtilGetEntryCount(), "BkUtil: entry beyond the row");
    return reinterpret_cast<const BkEntry*>(row->firstPage + 4 * (page - 1));
}

uint32_t BkUtilIsPagePresent(uint32_t page) {
    const BkContext* c = BkContextGet();
    if (page == 0) return c->pageCount != 0 ? 1u : 0u;
    // Page n is bit n - 1: page 3 reads the bit of value 4.
    return (c->presentMask >> ((page - 1) & 31)) & 1u;
}

void BkUtilGetPageRecord(uint32_t page, BkPageRecord* out) {
    ASSERT(out != nullptr);
    *out = BkPageRecord{};
    // The output is already empty, so each early return below leaves four null texts.
    const BkContext* c = BkContextGet();
    // Only the open book's own pages have texts.
    if (page == 0 || page >= c->pageCount) return;
    ItCliPageRecord r{};
    if (!ItCliBookGetPageRecord(c->item, page - 1, &r)) return;
    // An empty text counts as none: the controls that would show it hide.
    // The texts are the server's: one that is not a well-formed encoded text
    // is dropped here rather than reach the text controls.
    for (uint32_t i = 0; i < 4; ++i) {
        const char16_t* t = r.text[i] && r.text[i][0] ? r.text[i] : nullptr;
        if (t && !TextIsValidEncoded(t)) {
            LogPrintfA(kLogError, "BkUtil: text %u of page %u of book %u is damaged", i, page,
                       c->book);
            // Just this text is lost; the page's other texts are still handed on.
            t = nullptr;
        }
        out->text[i] = t;
    }
}

uint32_t BkUtilGetHeldPageItem(uint32_t page) {
    if (page == 0) return 0;
    const BkEntry* e = BkUtilGetEntry(page);
    // This value marks a page without an item, so it must not reach the bag search as a type.
    if (e->pageItemType == BK_NO_PAGE_ITEM) return 0;
    return ItCliFindItemByType(e->pageItemType, 0);
}

// The page must be 0 or lie within the row, since the entry lookup asserts beyond it. The entry is
// a pointer into the constant table, not a copy.
void BkUtilGetPageInfo(uint32_t page, BkPageInfo* out) {
    ASSERT(out != nullptr);
    *out = BkPageInfo{};
    out->page = page;
    out->present = BkUtilIsPagePresent(page);
    out->entry = BkUtilGetEntry(page);
    out->heldItem = BkUtilGetHeldPageItem(page);
    BkUtilGetPageRecord(page, &out->record);
}

uint32_t BkUtilGetItemPage(uint32_t itemId) {
    uint32_t type = 0;
    if (!ItCliItemGetType(itemId, &type) || type == 0) return BK_PAGE_NONE;
    const uint32_t count = BkUtilGetEntryCount();
    for (uint32_t n = 1; n <= count; ++n) {
        const BkEntry* e = BkUtilGetEntry(n);
        // The answer comes from the entry's own index, not from its place in the row: a match at n
        // = 2 with pageIndex 4 gives page 5.
        if (e->pageItemType == type) return e->pageIndex + 1;
    }
    return BK_PAGE_NONE;
}

EncodedText BkUtilGetItemName() {
    ConstEncodedText name = nullptr;
    ItCliItemGetTexts(BkContextGet()->item, 0, 0, 0, &name, nullptr);
    return name;
}

// A present page uses its own title even when that is null. A missing page prefers the missing
// title and falls back to the normal one.
EncodedText BkUtilGetPageTitle(const BkPageInfo* info) {
    if (info->page == 0) return TextEncodeId(BK_TEXT_CONTENTS);
    const BkPageRecord& r = info->record;
    if (info->present) return r.text[BK_TEXT_TITLE];
    return r.text[BK_TEXT_MISSING_TITLE] ? r.text[BK_TEXT_MISSING_TITLE] : r.text[BK_TEXT_TITLE];
}

uint32_t BkPageIndex(uint32_t page) {
    ASSERTMSG(page != 0 && page < BkContextGet()->pageCount, "BkUtil: page out of range");
    return page - 1;
}

// Adds neighbouring bits into pairs, then fours, then bytes, and the multiplication sums the bytes
// into the top one. For 1011 the pairs hold 1 and 2, the four holds 3, and the result is 3.
uint32_t BkUtilBitCount(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}
