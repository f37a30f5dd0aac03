// The open book's record.
#include "Products/Zv/Bk/BkContext.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace {

// Keeps the one shared book record behind a static pointer. BkContextCreate must come before
// BkContextGet, and code that may run after BkContextDestroy asks BkContextExists first.
BkContext*& pBkContextSlot() {
    static BkContext* s = nullptr;
    return s;
}

}  // namespace

void BkContextCreate() {
    BkContext*& s = pBkContextSlot();
    ASSERTMSG(s == nullptr, "BkContext: a book record exists already");
    s = static_cast<BkContext*>(MemAlloc(sizeof(BkContext), 0, __FILE__, __LINE__));
    *s = BkContext{};
    // Zero would name a real book and kind, so both get their none values.
    s->book = BK_BOOK_NONE;
    s->kind = BK_KIND_EMPTY;
}

void BkContextDestroy() {
    BkContext*& s = pBkContextSlot();
    if (s) MemFree(s);
    s = nullptr;
}

BkContext* BkContextGet() {
    BkContext* s = pBkContextSlot();
    ASSERTMSG(s != nullptr, "BkContext: no book record");
    return s;
}

uint32_t BkContextExists() { return pBkContextSlot() ? 1u : 0u; }
