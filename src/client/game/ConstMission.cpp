/*
 * Serves constant game data on maps, worlds, the store, accounts, credits, weekly bonuses and
 * craftable or PvP items. Most functions check an index and return a pointer to a table row.
 * Books, formulas and PvP items refer to runs in pool tables, so pDerived turns those references
 * into pointers in a static cache and rebuilds it when the table revision changes. The world image
 * functions share one helper and one name buffer.
 */
#include "client/game/ConstMission.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableRows.h"

namespace {

constexpr uint32_t kBooks = 33;
constexpr uint32_t kPvpItems = 340;
constexpr uint32_t kPvpUpgrades = 390;

// Rows with addresses into their pools, rebuilt when the tables change.
struct Derived {
    // Revision the arrays below were built from; a difference from the current one triggers the
    // rebuild in pDerived.
    uint32_t revision = 0;
    ConstBookRow books[kBooks];
    ConstFormulaMaterial materials[8192];
    ConstFormulaRow formulas[CONST_FORMULA_COUNT];
    ConstPvpItemRow pvpItems[kPvpItems];
    ConstPvpUpgradeRow pvpUpgrades[kPvpUpgrades];
};

// Turns a pool index into an address, or null when the index is at or past the pool's end.
const uint32_t* pPool(ConstTableId pool, uint32_t first) {
    // A reference with count 0 may point at the pool's end.
    return first < ConstTableRowCount(pool) ? ConstTableRow(pool, first) : nullptr;
}

// Rebuilds in place, so pointers returned by the item getters keep their address while the rows
// behind them change with the tables.
const Derived& pDerived() {
    static Derived d;
    if (d.revision == IConst::ConstTableRevision()) return d;
    for (uint32_t i = 0; i < kBooks; ++i) {
        const uint32_t* w = ConstTableRow(CONST_TABLE_BOOK, i);
        const uint32_t* first = pPool(CONST_TABLE_BOOK_PAGE, w[6]);
        // Word 5 counts the pages and word 6 is the first one. The last field points one past the
        // final page, at four words per page: 3 pages end 12 words after the first. Both are null
        // when the first index is outside the pool.
        d.books[i] = {w[0], w[1], w[2], w[3], w[4], first, first ? first + 4 * w[5] : nullptr};
    }
    uint32_t materials = ConstTableRowCount(CONST_TABLE_FORMULA_MAT);
    for (uint32_t i = 0; i < materials; ++i) {
        const uint32_t* w = ConstTableRow(CONST_TABLE_FORMULA_MAT, i);
        d.materials[i] = {w[0], w[1], w[2], w[3]};
    }
    for (uint32_t i = 0; i < CONST_FORMULA_COUNT; ++i) {
        const uint32_t* w = ConstTableRow(CONST_TABLE_FORMULA, i);
        // Word 3 is the number of materials and word 4 the index of the first. The pointer goes
        // into this cache's own array, which works because the cache is static and never moves.
        d.formulas[i] = {w[0], w[1], w[2], w[3], w[3] != 0 ? &d.materials[w[4]] : nullptr};
    }
    for (uint32_t i = 0; i < kPvpItems; ++i) {
        const uint32_t* w = ConstTableRow(CONST_TABLE_PVP_ITEM, i);
        for (uint32_t k = 0; k < 8; ++k) d.pvpItems[i].words[k] = w[k];
        // Word 7 is both copied with the other words and used as the modifier count; word 8 is the
        // first modifier and survives only as the pointer.
        d.pvpItems[i].modifiers = w[7] != 0 ? pPool(CONST_TABLE_PVP_MODIFIER, w[8]) : nullptr;
    }
    for (uint32_t i = 0; i < kPvpUpgrades; ++i) {
        const uint32_t* w = ConstTableRow(CONST_TABLE_PVP_UPGRADE, i);
        for (uint32_t k = 0; k < 9; ++k) d.pvpUpgrades[i].words[k] = w[k];
        // Upgrades carry one word more than items, so the count is word 8 and the first modifier
        // word 9.
        d.pvpUpgrades[i].modifiers = w[8] != 0 ? pPool(CONST_TABLE_PVP_MODIFIER, w[9]) : nullptr;
    }
    d.revision = IConst::ConstTableRevision();
    return d;
}

// The image name of a cell of a world's grid of a level (0 tile, 1 middle,
// 2 overview), whose width and height are the world row's given words.
const char16_t* pWorldImage(uint32_t world, uint32_t level, uint32_t widthWord, uint32_t x,
                            uint32_t y) {
    ASSERTMSG(world < CONST_WORLDS, "ConstWorld: world out of range");
    // Worlds from 7 on are valid ids but have no images.
    if (world >= 7) return nullptr;
    const uint32_t* row = ConstTableRow(CONST_TABLE_WORLD, world);
    ASSERTMSG(x < row[widthWord] && y < row[widthWord + 1], "ConstWorld: cell out of range");
    // Each world owns three consecutive sets, one per level: world 2, level 1 is row 7. A set
    // holds its image count and the index of its first image.
    const uint32_t* set = ConstTableRow(CONST_TABLE_WORLD_IMAGE_SET, world * 3 + level);
    // Cells run row by row: with width 10, x 3 and y 2 give cell 23. A cell past the set's count,
    // or one with file id 0, has no image.
    uint32_t cell = y * row[widthWord] + x;
    if (cell >= set[0]) return nullptr;
    uint32_t id = ConstTableRow(CONST_TABLE_WORLD_IMAGE, set[1] + cell)[0];
    if (id == 0) return nullptr;
    // One buffer serves all worlds and levels, so the next successful call overwrites the name; a
    // caller that keeps it must copy it.
    static char16_t name[4];
    FileMakeName(id, name);
    return name;
}

// Whole weeks of 10080 minutes, counted from minute 222660: minute 232740 starts week 1.
uint32_t pWeek() { return (TimeGetMinutes() - 222660) / 10080; }

}  // namespace

const ConstMapRow* ConstMissionGetMap(MapId map) {
    ASSERTMSG(map < CONST_MAP_COUNT, "ConstMission: map id out of range");
    return ConstTableRow(CONST_TABLE_MAP, map);
}

const uint32_t* ConstMissionGetChapter(uint32_t chapter) {
    ASSERTMSG(chapter < 6, "ConstMission: chapter out of range");
    return ConstTableRow(CONST_TABLE_CHAPTER_REC, chapter);
}

const uint32_t* ConstMissionGetWorldMaps(uint32_t world, uint32_t* count) {
    ASSERTMSG(world < 6, "ConstMission: world out of range");
    ASSERT(count != nullptr);
    const uint32_t* row = ConstTableRow(CONST_TABLE_WORLD_MAPS, world);
    *count = row[0];
    // The ids of a world lie in one run starting at the index in word 1; a world without maps
    // gives null and count 0.
    return row[0] != 0 ? ConstTableRow(CONST_TABLE_WORLD_MAP_IDS, row[1]) : nullptr;
}

const uint32_t* ConstWorldGet(uint32_t world) {
    ASSERTMSG(world < CONST_WORLDS, "ConstWorld: world out of range");
    return ConstTableRow(CONST_TABLE_WORLD, world);
}

const char16_t* ConstWorldMapGetTileImage(uint32_t world, uint32_t x, uint32_t y) {
    return pWorldImage(world, 0, 1, x, y);
}

const char16_t* ConstWorldMapGetMiddleImage(uint32_t world, uint32_t x, uint32_t y) {
    return pWorldImage(world, 1, 3, x, y);
}

const char16_t* ConstWorldMapGetOverviewImage(uint32_t world, uint32_t x, uint32_t y) {
    // Width and height are words 6 and 7 here, against 1 and 2 for tiles and 3 and 4 for the
    // middle level.
    return pWorldImage(world, 2, 6, x, y);
}

const char16_t* ConstWorldMapGetTile(uint32_t world, uint32_t x, uint32_t y) {
    return ConstWorldMapGetTileImage(world, x, y);
}

const ConstStoreRow* ConstStoreGetRow(uint32_t product) {
    ASSERTMSG(product < CONST_STORE_ROWS, "ConstStore: product out of range");
    return ConstTableRow(CONST_TABLE_STORE, product);
}

// Gives the lowest and highest row whose byte 4 equals the group. Matches at rows 3, 4 and 9 give
// 3 and 9, so rows between them may belong to the other group.
void ConstStoreGetGroup(uint32_t group, uint32_t* first, uint32_t* last) {
    ASSERT(first != nullptr && last != nullptr);
    ASSERTMSG(group < 2, "ConstStore: group out of range");
    *first = CONST_STORE_ROWS;
    *last = 0;
    for (uint32_t i = 0; i < CONST_STORE_ROWS; ++i) {
        if (ConstRowByte(ConstStoreGetRow(i), 4) != group) continue;
        // CONST_STORE_ROWS is no valid row, so it marks that nothing has been found yet.
        if (*first == CONST_STORE_ROWS) *first = i;
        *last = i;
    }
    if (*first == CONST_STORE_ROWS) {
        // The rows are game data: a group without rows is an empty range.
        LogPrintfA(kLogError, "ConstStore: group %u has no rows", group);
        *first = 1;
        *last = 0;
    }
}

// Language matters only in territory 2. The mapping is not in numeric order: language 3 gives 5
// and language 4 gives 4.
uint32_t ConstStoreRegion(uint32_t territory, uint32_t language) {
    if (territory != 2) return 1;
    switch (language) {
        case 2:
            return 3;
        case 3:
            return 5;
        case 4:
            return 4;
        case 5:
            return 6;
        default:
            return 2;
    }
}

uint32_t ConstAccountGetTitle(uint32_t promotion) {
    if (promotion == 78) return 82404;
    return promotion >= 79 && promotion <= 97 ? 82405 : 81955;
}

uint32_t ConstAccountGetOfferText(uint32_t promotion) { return promotion == 78 ? 82799 : 81953; }

uint32_t ConstAccountGetCountdownText(uint32_t promotion) {
    return promotion == 78 ? 82800 : 81954;
}

uint32_t ConstAccountGetNumber(uint32_t promotion) {
    if (promotion == 79) return 345011;
    return promotion == 81 ? 359267 : 0;
}

uint32_t ConstAccountGetProduct(uint32_t promotion) {
    // The promotion is used directly as the row index. One past the table is logged and answered
    // with 0 instead of stopping the program.
    if (promotion >= ConstTableRowCount(CONST_TABLE_PRODUCT)) {
        LogPrintfA(kLogError, "ConstAccount: promotion %u has no product", promotion);
        return 0;
    }
    return ConstTableRow(CONST_TABLE_PRODUCT, promotion)[0];
}

uint32_t ConstAccountRowText(uint32_t row) {
    ASSERTMSG(row < 10, "ConstAccount: row out of range");
    return ConstTableRow(CONST_TABLE_STORE_ACCOUNT, row)[0];
}

uint32_t ConstAccountRowNumber(uint32_t row) {
    ASSERTMSG(row < 10, "ConstAccount: row out of range");
    return ConstTableRow(CONST_TABLE_STORE_ACCOUNT, row)[1];
}

const uint32_t* ConstEula(uint32_t territory) {
    ASSERTMSG(territory < 7, "ConstEula: territory out of range");
    return ConstTableRow(CONST_TABLE_EULA, territory);
}

// Steps through a chapter's rows, one per call, starting with a cursor of 0. If they are rows 5
// and 6, the calls return row 5 (cursor 6), row 6 (cursor 7), then null with the cursor unchanged.
const uint32_t* ConstCreditsNext(uint32_t chapter, uint32_t* cursor) {
    ASSERT(cursor != nullptr);
    uint32_t count = ConstTableRowCount(CONST_TABLE_CREDITS);
    uint32_t i = *cursor;
    if (i == 0) {
        // Binary search for the chapter's first row; it relies on the rows being sorted by the
        // chapter in word 0.
        uint32_t lo = 0, hi = count;
        while (lo < hi) {
            uint32_t mid = lo + (hi - lo) / 2;
            if (ConstTableRow(CONST_TABLE_CREDITS, mid)[0] < chapter)
                lo = mid + 1;
            else
                hi = mid;
        }
        i = lo;
    }
    if (i >= count) return nullptr;
    const uint32_t* row = ConstTableRow(CONST_TABLE_CREDITS, i);
    // Reached after the chapter's last row, and also when the search landed on a later chapter
    // because this one has no rows.
    if (row[0] != chapter) return nullptr;
    *cursor = i + 1;
    return row;
}

const uint32_t* ConstFeatBoardGet(uint32_t board) {
    ASSERTMSG(board < 13, "ConstFeat: board out of range");
    return ConstTableRow(CONST_TABLE_FEAT_BOARD, board);
}

// The first nine weekly rows rotate here and the next six in ConstWeeklyBonusB. Week 20 uses row 2
// here and row 9 + 2 = 11 there; the pair repeats every 18 weeks.
uint32_t ConstWeeklyBonusA() { return ConstTableRow(CONST_TABLE_WEEKLY, pWeek() % 9)[0]; }

uint32_t ConstWeeklyBonusB() { return ConstTableRow(CONST_TABLE_WEEKLY, 9 + pWeek() % 6)[0]; }

const ConstBookRow* ConstItemGetBook(uint32_t book) {
    ASSERTMSG(book < kBooks, "ConstItem: book out of range");
    return &pDerived().books[book];
}

uint32_t ConstItemGetDefault(uint32_t chapter, uint32_t profession, uint32_t slot,
                             uint32_t* second) {
    // Chapters count from 1 here, so the row index subtracts 1: chapter 2, profession 3, slot 1 is
    // row (1 x 11 + 3) x 6 + 1 = 85.
    ASSERTMSG(chapter >= 1 && chapter <= 5 && profession < 11 && slot < 6,
              "ConstItem: default item out of range");
    const uint32_t* row =
        ConstTableRow(CONST_TABLE_ITEM_DEFAULT, ((chapter - 1) * 11 + profession) * 6 + slot);
    // The second value is optional; a caller that does not need it passes null.
    if (second != nullptr) *second = row[1];
    return row[0];
}

const ConstFormulaRow* ConstItemGetFormula(uint32_t index) {
    ASSERTMSG(index < CONST_FORMULA_COUNT, "ConstItem: formula out of range");
    return &pDerived().formulas[index];
}

const uint32_t* ConstItemGetMaterial(uint32_t material) {
    ASSERTMSG(material < 41, "ConstItem: material out of range");
    return ConstTableRow(CONST_TABLE_ITEM_MATERIAL, material);
}

const ConstPvpItemRow* ConstItemPvpGetItem(uint32_t index) {
    ASSERTMSG(index < kPvpItems, "ConstItem: PvP item out of range");
    return &pDerived().pvpItems[index];
}

const ConstPvpUpgradeRow* ConstItemPvpGetUpgrade(uint32_t index) {
    ASSERTMSG(index < kPvpUpgrades, "ConstItem: PvP upgrade out of range");
    return &pDerived().pvpUpgrades[index];
}
