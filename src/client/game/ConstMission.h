#pragma once
// Constant world, map, store and item tables: the map table (one row per map
// id), chapters and worlds, the in-game store, the account promotions, the
// agreement files, credits, feat boards, and the item tables (books, default
// items, crafting formulas and materials, PvP items and upgrades).

#include <cstdint>

using MapId = uint32_t;

constexpr uint32_t CONST_MAP_COUNT = 877;  // also "no map"
constexpr uint32_t CONST_MAP_ROW_WORDS = 31;
constexpr uint32_t CONST_WORLDS = 8;
constexpr uint32_t CONST_STORE_ROWS = 100;
constexpr uint32_t CONST_STORE_ROW_WORDS = 11;

// A map's 124-byte row as 31 words.
using ConstMapRow = uint32_t;
const ConstMapRow* ConstMissionGetMap(MapId map);
// A chapter's 20-byte record (chapter below 6); word 0 the port map id (877 = none).
const uint32_t* ConstMissionGetChapter(uint32_t chapter);
// The map ids of a world (below 6) and their count.
const uint32_t* ConstMissionGetWorldMaps(uint32_t world, uint32_t* count);
// A world's 48-byte row (world below 8) as 12 words.
const uint32_t* ConstWorldGet(uint32_t world);

// Archive names of the world map's images (a temporary name, valid until the
// next call): the high-detail tile, the middle-level and the overview-level
// image of a cell of the world's grid of that level (world rows words 1-2,
// 3-4 and 6-7). Null for worlds 7 and up and for cells without an image. A
// world of 8 or more or a cell outside the grid is fatal.
const char16_t* ConstWorldMapGetTileImage(uint32_t world, uint32_t x, uint32_t y);
const char16_t* ConstWorldMapGetMiddleImage(uint32_t world, uint32_t x, uint32_t y);
const char16_t* ConstWorldMapGetOverviewImage(uint32_t world, uint32_t x, uint32_t y);
// The same as ConstWorldMapGetTileImage.
const char16_t* ConstWorldMapGetTile(uint32_t world, uint32_t x, uint32_t y);

// ---- Store and account promotions ----------------------------------------------------

// The 44-byte store row of a product (below 100) as 11 words.
using ConstStoreRow = uint32_t;
const ConstStoreRow* ConstStoreGetRow(uint32_t product);
// The first and the last row (inclusive) of a store group (0 or 1); the table
// keeps its rows in group order. A group without rows gives first 1, last 0.
void ConstStoreGetGroup(uint32_t group, uint32_t* first, uint32_t* last);
// 1 unless the territory is 2; for territory 2 language 2 gives 3, 3 gives 5,
// 4 gives 4, 5 gives 6, others 2.
uint32_t ConstStoreRegion(uint32_t territory, uint32_t language);

// Promotion texts: title 82404 for 78, 82405 for 79-97, else 81955; offer
// 82799 for 78, else 81953; countdown 82800 for 78, else 81954.
uint32_t ConstAccountGetTitle(uint32_t promotion);
uint32_t ConstAccountGetOfferText(uint32_t promotion);
uint32_t ConstAccountGetCountdownText(uint32_t promotion);
// 345011 for promotion 79, 359267 for 81, else 0.
uint32_t ConstAccountGetNumber(uint32_t promotion);
// The product text id of a promotion; 0 for an id the table does not hold (logged).
uint32_t ConstAccountGetProduct(uint32_t promotion);
// A row's text and number (row below 10).
uint32_t ConstAccountRowText(uint32_t row);
uint32_t ConstAccountRowNumber(uint32_t row);

// The agreement row of a territory (below 7): territory, version (0 = none),
// 11 archive file ids by text language.
const uint32_t* ConstEula(uint32_t territory);

// The next credits record {chapter, heading, subheading, one-column text,
// two-column text} of the chapter, or null. *cursor starts at 0 and then
// holds the returned row's index + 1.
const uint32_t* ConstCreditsNext(uint32_t chapter, uint32_t* cursor);
// A feat board's row (board below 13): index, word, title text id, word.
const uint32_t* ConstFeatBoardGet(uint32_t board);

// This week's ids of the two weekly rotations (9 and 6 ids); the week number
// is (TimeGetMinutes - 222660) / 10080.
uint32_t ConstWeeklyBonusA();
uint32_t ConstWeeklyBonusB();

// ---- Items ----------------------------------------------------------------------------------

struct ConstBookRow {
    uint32_t id;
    uint32_t kind;
    uint32_t flags;
    uint32_t title;
    uint32_t cover;
    const uint32_t* firstPage;  // 16-byte page entries as four words each
    const uint32_t* endPage;
};
const ConstBookRow* ConstItemGetBook(uint32_t book);

// The default item of a chapter (1-5), profession (below 11) and body slot
// (below 6), 0 = none; its second word through second when not null.
uint32_t ConstItemGetDefault(uint32_t chapter, uint32_t profession, uint32_t slot,
                             uint32_t* second);

struct ConstFormulaMaterial {
    uint32_t material;
    uint32_t quantity;
    uint32_t word2;
    uint32_t word3;
};
struct ConstFormulaRow {
    uint32_t word0;
    uint32_t gold;
    uint32_t skillPoints;
    uint32_t materialCount;
    const ConstFormulaMaterial* materials;
};
constexpr uint32_t CONST_FORMULA_COUNT = 1513;
const ConstFormulaRow* ConstItemGetFormula(uint32_t index);
// A crafting material's row (below 41): name text id, flags, storage slot (41 = none).
const uint32_t* ConstItemGetMaterial(uint32_t material);

// A PvP item row (below 340): offered, name text, type, word, profession (11
// = any), chapter, item flags, modifier count, then the modifier words.
struct ConstPvpItemRow {
    uint32_t words[8];
    const uint32_t* modifiers;
};
// A PvP upgrade row (below 390): offered, name text, type, chapter, flags,
// bit word, profession, sort key, modifier count, then the modifier words.
struct ConstPvpUpgradeRow {
    uint32_t words[9];
    const uint32_t* modifiers;
};
const ConstPvpItemRow* ConstItemPvpGetItem(uint32_t index);
const ConstPvpUpgradeRow* ConstItemPvpGetUpgrade(uint32_t index);
