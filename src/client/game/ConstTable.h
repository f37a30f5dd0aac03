#pragma once
// Game-rule tables whose rows are game data: every table has built-in rows
// (the rows the program fixes, zeros elsewhere) and may be replaced at
// start-up from one table file.
//
// Table file (built by tools/consttable): a chunk file (Riff.h) of type
// CONST_TABLE_RIFF_TYPE (8: the chunk type the file client stores as
// received; it refuses types it has no use for) holding
//   chunk 'CTVR': u32 format version (CONST_TABLE_VERSION), u32 data revision
//   one chunk per table, id = the table's four-character id:
//     u32 words per row, u32 row count, then row count rows of that many
//     u32 words, all little-endian.
// A table's words per row must be the program's; its row count must be the
// program's (a pool table may hold fewer rows, never more). Chunks of ids the
// program does not know are skipped. A file that does not parse, has another
// version or holds one damaged table chunk changes nothing: every table keeps
// its built-in rows, and a log line names the fault. Rows the program fixes
// stay as built in whatever the file says.
//
// Tables are filled once at start-up, before other threads read them; they
// are read-only afterwards.

#include <cstdint>

constexpr uint32_t CONST_TABLE_RIFF_TYPE = 8;
constexpr uint32_t CONST_TABLE_VERSION = 1;

constexpr uint32_t ConstFourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t CONST_TABLE_CHUNK_VERSION = ConstFourCc('C', 'T', 'V', 'R');

// The loadable tables.
enum ConstTableId : uint32_t {
    CONST_TABLE_EFFECT,        // 'EFCT' 2077 x 4: effect rows
    CONST_TABLE_SKILL,         // 'SKIL' 3410 x 40: ConstSkillRow
    CONST_TABLE_MAP,           // 'MAPS' 877 x 31: ConstMapRow
    CONST_TABLE_HERO,          // 'HERO' 38 x 6
    CONST_TABLE_TITLE,         // 'TITL' 48 x 4
    CONST_TABLE_STORE,         // 'STOR' 100 x 11: ConstStoreRow
    CONST_TABLE_FONT,          // 'FONT' 120 x 19
    CONST_TABLE_TEXT_STYLE,    // 'TSTY' 15 x 7
    CONST_TABLE_AURA,          // 'AURA' 44 x 2
    CONST_TABLE_GLOW,          // 'GLOW' 11 x 2: word, then red, green, blue bytes
    CONST_TABLE_STREAK,        // 'STRK' 12 x 4
    CONST_TABLE_NPC_BANG,      // 'NPCB' 8 x 4
    CONST_TABLE_ATTRIB,        // 'ATTR' 51 x 3: name text, description text, profession
    CONST_TABLE_PROFESSION,    // 'PROF' 11 x 2: name text, short name text
    CONST_TABLE_FACTION,       // 'FACT' 4 x 1: name text
    CONST_TABLE_CHAPTER,       // 'CHAP' 6 x 2: label text, card text
    CONST_TABLE_CHAPTER_REC,   // 'MCHP' 6 x 5: port map id, ...
    CONST_TABLE_WORLD,         // 'WRLD' 8 x 12
    CONST_TABLE_COUNTRY,       // 'CNTY' 196 x 1: two-letter code, first letter in the low byte
    CONST_TABLE_US_STATE,      // 'USST' 61 x 1: two-letter code
    CONST_TABLE_EULA,          // 'EULA' 7 x 13
    CONST_TABLE_TEAM_COLOR,    // 'TCOL' 8 x 7: ARGB, light ARGB, five f32 tint (row 0 unused)
    CONST_TABLE_DYE_ROW,       // 'DYER' 700 x 2: dye colour x 50 + variant, 5-byte colour record
    CONST_TABLE_DYE_NAME,      // 'DYEN' 14 x 1: name text
    CONST_TABLE_COLOR_ADJUST,  // 'CADJ' 16 x 6: f32 brightness at shade 0 and 15, contrast, hue,
                               // saturation, value
    CONST_TABLE_CAPE_SHAPE,    // 'CPSH' 9 x 2: base and trim texture file ids
    CONST_TABLE_CAPE_PATTERN,  // 'CPPT' 32 x 1: texture file id
    CONST_TABLE_CAPE_EMBLEM,   // 'CPEM' 174 x 1: texture file id
    CONST_TABLE_APPEARANCE,  // 'APPC' 528 x 1: choices by ((part x 3 + set) x 11 + profession) x 2
                             // + sex
    CONST_TABLE_STORE_ACCOUNT,  // 'ACCT' 10 x 2: promotion row text, number
    CONST_TABLE_ITEM_MATERIAL,  // 'MATL' 41 x 3: name text, flags, storage slot
    CONST_TABLE_ITEM_DEFAULT,   // 'IDEF' 330 x 2: ((chapter - 1) x 11 + profession) x 6 + slot:
                                // item, second word
    CONST_TABLE_PVP_ITEM,       // 'PVPI' 340 x 9: word 8 = first modifier in 'PVPM'
    CONST_TABLE_PVP_UPGRADE,    // 'PVPU' 390 x 10: word 9 = first modifier in 'PVPM'
    CONST_TABLE_PVP_MODIFIER,   // 'PVPM' pool of at most 8192 x 1
    CONST_TABLE_FEAT_BOARD,     // 'FEAT' 13 x 4
    CONST_TABLE_CREDITS,        // 'CRED' pool of at most 209 x 5: chapter, four text ids
    CONST_TABLE_WORLD_MAPS,     // 'WMAP' 6 x 2: count, first row in 'WMID'
    CONST_TABLE_WORLD_MAP_IDS,  // 'WMID' pool of at most 877 x 1: map ids
    CONST_TABLE_KEY_NAME,       // 'KEYN' 262 x 1: text id naming an input code (0 = printable key)
    CONST_TABLE_TEXT_LANGUAGE,  // 'TLNG' 18 x 99: text file ids of a language
    CONST_TABLE_KEY_DEFAULT,    // 'KEYD' 117 x 1: default key map
    CONST_TABLE_HAIR_COLOR,     // 'HCLR' 243 x 3: record bytes 0-3, byte 4, flag word
    CONST_TABLE_SKIN_COLOR,     // 'SCLR' 161 x 3: the same
    CONST_TABLE_HAIR_GROUP,     // 'HCLG' 88 x 2: (group x 2 + sex) x 11 + profession: count, first
    CONST_TABLE_SKIN_GROUP,     // 'SCLG' 88 x 2: the same over 'SCLR'
    CONST_TABLE_DYE_TINT,       // 'DTNT' 14 x 5: f32 tint of a dye colour
    CONST_TABLE_CHAR_COUNTS,    // 'APCN' 11 x 4: hair styles (sex 0, 1), hair colours, skin colours
    CONST_TABLE_OPTION_GROUP,   // 'OPTG' 198 x 2: ((kind x 3 + set) x 11 + profession) x 2 + sex:
                                // count, first
    CONST_TABLE_OPTION_VALUE,   // 'OPTV' pool of at most 4096 x 1: stored option values
    CONST_TABLE_COSTUME_BODY,   // 'CSTB' 23 x 44: part x 11 + profession
    CONST_TABLE_COSTUME_HEAD,   // 'CSTH' 59 x 11
    CONST_TABLE_BLIT_GROUP,     // 'CBRG' 1056 x 2: ((profession x 2 + sex) x 6 + blit) x 8 + slot:
                                // count, first
    CONST_TABLE_BLIT_RECT,      // 'CBRR' pool of at most 4096 x 4: left, top, right, bottom
    CONST_TABLE_WEEKLY,         // 'WEEK' 15 x 1: rotation A ids 0-8, rotation B ids 9-14
    CONST_TABLE_FORMULA,        // 'FORM' 1513 x 5: word, gold, skill points, material count, first
    CONST_TABLE_FORMULA_MAT,    // 'FMAT' pool of at most 8192 x 4
    CONST_TABLE_BOOK,           // 'BOOK' 33 x 7: id, kind, flags, title, cover, page count, first
    CONST_TABLE_BOOK_PAGE,      // 'BPAG' pool of at most 4096 x 4
    CONST_TABLE_PRODUCT,        // 'ACPR' 256 x 1: product text id by promotion id
    CONST_TABLE_WORLD_IMAGE_SET,  // 'WIMR' 24 x 2: world x 3 + level (tile, middle, overview):
                                  // count, first
    CONST_TABLE_WORLD_IMAGE,  // 'WIMG' pool of at most 65536 x 1: image file ids by cell (y x width
                              // + x), 0 = none
    CONST_TABLE_KEY_HELP,     // 'KEYH' 262 x 1: text id describing an input action (0 = none)
    CONST_TABLE_COUNT
};

// The table's row count: its size, or for a pool the rows loaded (0 built in).
uint32_t ConstTableRowCount(ConstTableId table);
uint32_t ConstTableRowWords(ConstTableId table);
// The words of a row; the caller keeps row below the row count (asserted).
const uint32_t* ConstTableRow(ConstTableId table, uint32_t row);

// Replaces the tables from a table file in memory. 1 when the file was taken
// (tables it holds replaced), 0 when it was refused (logged; nothing changes).
uint32_t ConstTableLoad(const void* data, uint32_t size);
// The same from a file by name; a missing file is logged and changes nothing.
uint32_t ConstTableLoadFile(const char16_t* name);
// Every table back to its built-in rows (shutdown, tests).
void ConstTableReset();

// Row helpers: byte, 16-bit half and f32 views of little-endian row words.
inline uint32_t ConstRowByte(const uint32_t* words, uint32_t byteOffset) {
    return (words[byteOffset / 4] >> (8 * (byteOffset % 4))) & 0xFFu;
}
float ConstRowFloat(const uint32_t* words, uint32_t wordIndex);
uint32_t ConstFloatBits(float value);
