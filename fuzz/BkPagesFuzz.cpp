// Feeds fuzzed book words and pages from the server to the book window's
// record and page queries: a book item with a fuzzed book index and present
// mask, fuzzed 0x13C pages, then the open-book record the window would use.
// A record taken must name a book below 33 of a kind that can be shown, with
// no more present pages than the book has; every page text the queries hand
// to the windows must be a well-formed encoded text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "FuzzNoThreads.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pNoBroadcast(uint32_t, uintptr_t, uintptr_t) {}

void pPut(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A table file whose book b has kind b % 5 and b % 20 entries, all page
// items of type 500 + n.
void pLoadBooks() {
    std::vector<uint8_t> f = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
    pPut(f, 8);
    pPut(f, CONST_TABLE_VERSION);
    pPut(f, 1);
    std::vector<uint32_t> books, pages;
    for (uint32_t b = 0; b < 33; ++b) {
        const uint32_t count = b % 20, first = uint32_t(pages.size() / 4);
        books.insert(books.end(), {b, b % 5, b & 3, 100267, 0, count, first});
        for (uint32_t n = 1; n <= count; ++n) pages.insert(pages.end(), {500 + n, n - 1, n & 7, n});
    }
    for (const auto& [id, words, rowWords] :
         {std::make_tuple("BOOK", &books, 7u), std::make_tuple("BPAG", &pages, 4u)}) {
        f.insert(f.end(), id, id + 4);
        pPut(f, uint32_t(8 + words->size() * 4));
        pPut(f, rowWords);
        pPut(f, uint32_t(words->size() / rowWords));
        for (uint32_t w : *words) pPut(f, w);
    }
    pCheck(ConstTableLoad(f.data(), uint32_t(f.size())) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = (pLoadBooks(), true);
    (void)loaded;
    if (size < 5 || size > 16384) return 0;
    // The windows run in the game worker's context, which has the text service.
    TextServiceRegister();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    GameSetBroadcast(pNoBroadcast);
    ItCliInventorySet(1, 1);
    ItCliBagSet(1, 0, 2, 0, 8);
    uint32_t mask = 0;
    std::memcpy(&mask, data, 4);
    const ItCliModifier mods[2] = {{ITEM_MOD_BOOK, int32_t(data[4] % 40)},
                                   {ITEM_MOD_PAGES, int32_t(mask)}};
    ItCliItemInfo info{};
    info.id = 100;
    info.complete = 1;
    info.typeWord = 9;
    info.modifiers = mods;
    info.modifierCount = 2;
    ItCliItemSet(&info);
    // Page items of pages 1-3 in the bag.
    for (uint32_t n = 1; n <= 3; ++n) {
        ItCliItemInfo page{};
        page.id = 200 + n;
        page.complete = 1;
        page.typeWord = 500 + n;
        ItCliItemSet(&page);
        ItCliItemPlace(1, page.id, 0, n);
    }
    std::vector<uint32_t> packed(ITEM_MSG_BOOK_PAGE_SIZE / 4);
    size_t at = 5;
    while (at < size) {
        const size_t n = std::min<size_t>(ITEM_MSG_BOOK_PAGE_SIZE - 4, size - at);
        std::fill(packed.begin(), packed.end(), 0);
        packed[0] = 0x13C;
        std::memcpy(reinterpret_cast<uint8_t*>(packed.data()) + 4, data + at, n);
        at += n;
        // Book and page indexes near the ranges, so that pages land in the open book.
        packed[1] %= 36;
        packed[2] %= 20;
        pCheck(ItCliOnBookPage(packed.data(), nullptr) == 1);
    }
    BkContext rec{};
    if (BkMainFillRecord(100, &rec)) {
        pCheck(rec.book < BK_BOOK_NONE && rec.kind < 4);
        pCheck(BkUtilBitCount(rec.presentMask) <= rec.pageCount);
        BkContextCreate();
        *BkContextGet() = rec;
        for (uint32_t page = 1; page < rec.pageCount; ++page) {
            BkPageInfo p;
            BkUtilGetPageInfo(page, &p);
            for (const EncodedText t : p.record.text) pCheck(!t || TextIsValidEncoded(t));
            const EncodedText title = BkUtilGetPageTitle(&p);
            pCheck(!title || TextIsValidEncoded(title));
            pCheck(p.heldItem == 0 || p.heldItem == 200 + page);
        }
        BkContextDestroy();
    }
    ItCliShutdown();
    TextReleaseTempBuffers();
    PropSetCurrent(nullptr);
    PropDestroy(context);
    return 0;
}
