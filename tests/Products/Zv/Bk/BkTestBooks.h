// The book windows' test books: a book table written here (apart from the
// client's loader) and the items of the player's inventory that the tests read.
#pragma once

#include <cstdint>
#include <vector>

#include "ConstTableFixture.h"
#include "client/game/ItCli.h"

namespace bkfix {

constexpr uint32_t kInv = 0x700;
// Books of the table below.
constexpr uint32_t kPaged = 0, kNote = 1, kCollection = 2, kCovered = 3, kEmptyRow = 4, kSingle = 5,
                   kScroll = 6;
constexpr uint32_t kScrollItem = 0x108, kScrollPage2 = 0x402;
constexpr uint32_t kBookItem = 0x100, kOtherBook = 0x101, kNoteItem = 0x102, kCollItem = 0x103,
                   kCoveredItem = 0x104, kEmptyItem = 0x105, kSingleItem = 0x106,
                   kPlainItem = 0x107;
// Page items: page n of the paged book is type 500 + n (pages 1-3), page n of
// the collection type 600 + n.
constexpr uint32_t kPageItem1 = 0x201, kPageItem3 = 0x203, kCollPage2 = 0x302, kCollPage5 = 0x305;
constexpr uint32_t kPicture1 = 7001, kPicture3 = 7003, kCover = 7200;

// The paged book has 12 entries: pages 1-3 are page items (1 and 3 with a
// picture and removable), pages 4-12 fixed texts.
inline std::vector<uint32_t> PagedEntries() {
    std::vector<uint32_t> w;
    for (uint32_t n = 1; n <= 12; ++n) {
        const bool item = n <= 3;
        w.insert(w.end(), {item ? 500 + n : 0xFFFFFFFFu, n - 1, (n == 1 || n == 3) ? 4u : 0u,
                           n == 1   ? kPicture1
                           : n == 3 ? kPicture3
                                    : 0u});
    }
    return w;
}

inline std::vector<uint8_t> BookTable() {
    TableChunk books = ZeroTable("BOOK", 7, 33);
    std::vector<uint32_t> pages = PagedEntries();  // rows 0-11
    auto row = [&](uint32_t book, std::vector<uint32_t> words) {
        for (uint32_t i = 0; i < 7; ++i) books.words[book * 7 + i] = words[i];
    };
    row(kPaged, {0, 0, 2, 100267, 0, 12, 0});
    row(kNote, {1, 3, 0, 100267, 0, 1, 12});
    pages.insert(pages.end(), {0xFFFFFFFFu, 0, 0, 0});  // row 12
    row(kCollection, {2, 2, 0, 100267, 0, 7, 13});
    for (uint32_t n = 1; n <= 7; ++n)  // rows 13-19
        pages.insert(pages.end(), {600 + n, n - 1, 4, 7100 + n});
    row(kCovered, {3, 0, 3, 6, kCover, 0, 0});
    row(kEmptyRow, {4, 4, 0, 100267, 0, 0, 0});
    row(kSingle, {5, 0, 0, 100267, 0, 1, 20});
    pages.insert(pages.end(), {0xFFFFFFFFu, 0, 0, 0});  // row 20
    row(kScroll, {6, 1, 0, 100267, 0, 3, 21});
    for (uint32_t n = 1; n <= 3; ++n)  // rows 21-23
        pages.insert(pages.end(), {700 + n, n - 1, 4, 7300 + n});
    for (uint32_t b = 7; b < 33; ++b) row(b, {33, 4, 0, 100267, 0, 0, 0});
    TableChunk pool{"BPAG", 4, uint32_t(pages.size() / 4), pages};
    return MakeTableFile({books, pool});
}

// A complete item of a type with the book modifiers (book < 33).
inline void SetItem(uint32_t id, uint32_t type, uint32_t book = 33, uint32_t mask = 0) {
    // The item client keeps its own copy of the modifiers.
    const ItCliModifier m[2] = {{ITEM_MOD_BOOK, int32_t(book)}, {ITEM_MOD_PAGES, int32_t(mask)}};
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 1;
    i.complete = 1;
    i.typeWord = type;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    i.modifiers = m;
    i.modifierCount = book < 33 ? 2 : 0;
    ItCliItemSet(&i);
}

}  // namespace bkfix
