#pragma once
// The open book: one record that every book window reads, created with the
// book window and freed with it. Exactly one book is open at a time.
//
//   BkContextCreate();               // the book window's creation
//   BkContext* c = BkContextGet();   // book 33 (none) until a book opens
//   BkContextDestroy();

#include <cstdint>

constexpr uint32_t BK_BOOK_NONE = 33;  // no book; also the constant table's row count
constexpr uint32_t BK_KIND_PAGED = 0, BK_KIND_SCROLL = 1, BK_KIND_COLLECTION = 2, BK_KIND_NOTE = 3,
                   BK_KIND_EMPTY = 4;
// Book row flags: bit 1 offers the book action button.
constexpr uint32_t BK_FLAG_ACTION = 2;
// Page entry flags.
constexpr uint32_t BK_ENTRY_MODEL_PICTURE = 1, BK_ENTRY_SMALL_PICTURE = 2, BK_ENTRY_REMOVABLE = 4;
constexpr uint32_t BK_NO_PAGE_ITEM = 0xFFFFFFFFu;

struct BkContext {
    uint32_t item;
    uint32_t book;
    uint32_t flags;
    uint32_t coverImage;
    uint32_t titleText;
    uint32_t kind;
    uint32_t pageCount;  // entries + 1: page 0 is the contents page
    uint32_t presentMask;
};

void BkContextCreate();
void BkContextDestroy();
BkContext* BkContextGet();
// 1 while the record exists (the book window is open).
uint32_t BkContextExists();
