#pragma once
// Queries over the open book (BkContext): its page entries in the constant
// table, which pages are present, the page items the player holds and the
// texts the game server sent for each page.
//
//   BkPageInfo info;
//   BkUtilGetPageInfo(3, &info);            // page 3 of the open book
//   EncodedText title = BkUtilGetPageTitle(&info);

#include <cstdint>

#include "Engine/frame/EncodedText.h"

// The 16-byte page entry of a book row: {page item type, page index, flags,
// picture file id}.
struct BkEntry {
    uint32_t pageItemType;  // 0xFFFFFFFF: a fixed text page without an item
    uint32_t pageIndex;
    uint32_t flags;
    uint32_t picture;
};
static_assert(sizeof(BkEntry) == 16, "page entry");

// The server's four texts of a page: A the title of a present page, B the
// title while it is missing, C the body, D an additional text; each may be null.
struct BkPageRecord {
    EncodedText text[4];
};
enum : uint32_t {
    BK_TEXT_TITLE = 0,
    BK_TEXT_MISSING_TITLE = 1,
    BK_TEXT_BODY = 2,
    BK_TEXT_EXTRA = 3
};

struct BkPageInfo {
    uint32_t page;
    uint32_t heldItem;  // the first page item in the player's bags, 0 = none
    uint32_t present;
    BkPageRecord record;
    const BkEntry* entry;  // null for page 0
};

constexpr uint32_t BK_TEXT_CONTENTS = 71972;  // the contents page's title
constexpr uint32_t BK_PAGE_NONE = 0xFFFFFFFFu;

const BkEntry* BkUtilGetEntry(uint32_t page);
uint32_t BkUtilGetEntryCount();
uint32_t BkUtilIsPagePresent(uint32_t page);
void BkUtilGetPageRecord(uint32_t page, BkPageRecord* out);
void BkUtilGetPageInfo(uint32_t page, BkPageInfo* out);
uint32_t BkUtilGetHeldPageItem(uint32_t page);
// The page (1..) of the open book that an item forms, BK_PAGE_NONE when none.
uint32_t BkUtilGetItemPage(uint32_t itemId);
EncodedText BkUtilGetItemName();
EncodedText BkUtilGetPageTitle(const BkPageInfo* info);
uint32_t BkPageIndex(uint32_t page);
// The parallel population count of a mask.
uint32_t BkUtilBitCount(uint32_t mask);
