#include "client/game/ConstTable.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "client/game/ConstTableRows.h"

namespace {

struct TableSpec {
    uint32_t id;
    uint32_t rowWords;
    uint32_t rowCount;  // the size, or a pool's most rows
    bool pool;
};

constexpr TableSpec kSpecs[CONST_TABLE_COUNT] = {
    {ConstFourCc('E', 'F', 'C', 'T'), 4, 2077, false},
    {ConstFourCc('S', 'K', 'I', 'L'), 40, 3410, false},
    {ConstFourCc('M', 'A', 'P', 'S'), 31, 877, false},
    {ConstFourCc('H', 'E', 'R', 'O'), 6, 38, false},
    {ConstFourCc('T', 'I', 'T', 'L'), 4, 48, false},
    {ConstFourCc('S', 'T', 'O', 'R'), 11, 100, false},
    {ConstFourCc('F', 'O', 'N', 'T'), 19, 120, false},
    {ConstFourCc('T', 'S', 'T', 'Y'), 7, 15, false},
    {ConstFourCc('A', 'U', 'R', 'A'), 2, 44, false},
    {ConstFourCc('G', 'L', 'O', 'W'), 2, 11, false},
    {ConstFourCc('S', 'T', 'R', 'K'), 4, 12, false},
    {ConstFourCc('N', 'P', 'C', 'B'), 4, 8, false},
    {ConstFourCc('A', 'T', 'T', 'R'), 3, 51, false},
    {ConstFourCc('P', 'R', 'O', 'F'), 2, 11, false},
    {ConstFourCc('F', 'A', 'C', 'T'), 1, 4, false},
    {ConstFourCc('C', 'H', 'A', 'P'), 2, 6, false},
    {ConstFourCc('M', 'C', 'H', 'P'), 5, 6, false},
    {ConstFourCc('W', 'R', 'L', 'D'), 12, 8, false},
    {ConstFourCc('C', 'N', 'T', 'Y'), 1, 196, false},
    {ConstFourCc('U', 'S', 'S', 'T'), 1, 61, false},
    {ConstFourCc('E', 'U', 'L', 'A'), 13, 7, false},
    {ConstFourCc('T', 'C', 'O', 'L'), 7, 8, false},
    {ConstFourCc('D', 'Y', 'E', 'R'), 2, 700, false},
    {ConstFourCc('D', 'Y', 'E', 'N'), 1, 14, false},
    {ConstFourCc('C', 'A', 'D', 'J'), 6, 16, false},
    {ConstFourCc('C', 'P', 'S', 'H'), 2, 9, false},
    {ConstFourCc('C', 'P', 'P', 'T'), 1, 32, false},
    {ConstFourCc('C', 'P', 'E', 'M'), 1, 174, false},
    {ConstFourCc('A', 'P', 'P', 'C'), 1, 528, false},
    {ConstFourCc('A', 'C', 'C', 'T'), 2, 10, false},
    {ConstFourCc('M', 'A', 'T', 'L'), 3, 41, false},
    {ConstFourCc('I', 'D', 'E', 'F'), 2, 330, false},
    {ConstFourCc('P', 'V', 'P', 'I'), 9, 340, false},
    {ConstFourCc('P', 'V', 'P', 'U'), 10, 390, false},
    {ConstFourCc('P', 'V', 'P', 'M'), 1, 8192, true},
    {ConstFourCc('F', 'E', 'A', 'T'), 4, 13, false},
    {ConstFourCc('C', 'R', 'E', 'D'), 5, 209, true},
    {ConstFourCc('W', 'M', 'A', 'P'), 2, 6, false},
    {ConstFourCc('W', 'M', 'I', 'D'), 1, 877, true},
    {ConstFourCc('K', 'E', 'Y', 'N'), 1, 262, false},
    {ConstFourCc('T', 'L', 'N', 'G'), 99, 18, false},
    {ConstFourCc('K', 'E', 'Y', 'D'), 1, 117, false},
    {ConstFourCc('H', 'C', 'L', 'R'), 3, 243, false},
    {ConstFourCc('S', 'C', 'L', 'R'), 3, 161, false},
    {ConstFourCc('H', 'C', 'L', 'G'), 2, 88, false},
    {ConstFourCc('S', 'C', 'L', 'G'), 2, 88, false},
    {ConstFourCc('D', 'T', 'N', 'T'), 5, 14, false},
    {ConstFourCc('A', 'P', 'C', 'N'), 4, 11, false},
    {ConstFourCc('O', 'P', 'T', 'G'), 2, 198, false},
    {ConstFourCc('O', 'P', 'T', 'V'), 1, 4096, true},
    {ConstFourCc('C', 'S', 'T', 'B'), 44, 23, false},
    {ConstFourCc('C', 'S', 'T', 'H'), 11, 59, false},
    {ConstFourCc('C', 'B', 'R', 'G'), 2, 1056, false},
    {ConstFourCc('C', 'B', 'R', 'R'), 4, 4096, true},
    {ConstFourCc('W', 'E', 'E', 'K'), 1, 15, false},
    {ConstFourCc('F', 'O', 'R', 'M'), 5, 1513, false},
    {ConstFourCc('F', 'M', 'A', 'T'), 4, 8192, true},
    {ConstFourCc('B', 'O', 'O', 'K'), 7, 33, false},
    {ConstFourCc('B', 'P', 'A', 'G'), 4, 4096, true},
    {ConstFourCc('A', 'C', 'P', 'R'), 1, 256, false},
    {ConstFourCc('W', 'I', 'M', 'R'), 2, 24, false},
    {ConstFourCc('W', 'I', 'M', 'G'), 1, 65536, true},
    {ConstFourCc('K', 'E', 'Y', 'H'), 1, 262, false},
};

constexpr uint32_t pTotalWords() {
    uint32_t total = 0;
    for (const TableSpec& s : kSpecs) total += s.rowWords * s.rowCount;
    return total;
}
constexpr uint32_t kTotalWords = pTotalWords();

struct TableState {
    uint32_t offset[CONST_TABLE_COUNT] = {};
    uint32_t rows[CONST_TABLE_COUNT] = {};  // rows in use (pools: loaded rows)
    uint32_t words[kTotalWords] = {};
};

void pFillBuiltin(TableState& state) {
    std::memset(state.words, 0, sizeof(state.words));
    uint32_t offset = 0;
    for (uint32_t t = 0; t < CONST_TABLE_COUNT; ++t) {
        state.offset[t] = offset;
        state.rows[t] = kSpecs[t].pool ? 0 : kSpecs[t].rowCount;
        offset += kSpecs[t].rowWords * kSpecs[t].rowCount;
    }
    for (uint32_t t = 0; t < CONST_TABLE_COUNT; ++t) {
        IConst::ConstTableApplyFixed(static_cast<ConstTableId>(t), state.words + state.offset[t]);
    }
}

TableState& pState() {
    static TableState* state = [] {
        static TableState s;
        pFillBuiltin(s);
        return &s;
    }();
    return *state;
}

// One table chunk of a file as found, before it is taken.
struct Candidate {
    bool present = false;
    uint32_t rows = 0;
    const uint8_t* data = nullptr;  // rows x words x 4 bytes
};

uint32_t pCandidateWord(const Candidate& c, ConstTableId t, uint32_t row, uint32_t word) {
    return ByteLoad32(c.data + (row * kSpecs[t].rowWords + word) * 4);
}

// A row's reference {count, first} into a pool must lie inside the pool, for
// the rows the tables will hold after the load (loaded or kept).
bool pCheckPoolRefs(const Candidate* cand, ConstTableId table, uint32_t countWord,
                    ConstTableId pool) {
    const TableState& state = pState();
    uint32_t poolRows = cand[pool].present ? cand[pool].rows : state.rows[pool];
    uint32_t rows = cand[table].present ? cand[table].rows : state.rows[table];
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t count, first;
        if (cand[table].present) {
            count = pCandidateWord(cand[table], table, r, countWord);
            first = pCandidateWord(cand[table], table, r, countWord + 1);
        } else {
            const uint32_t* row = state.words + state.offset[table] + r * kSpecs[table].rowWords;
            count = row[countWord];
            first = row[countWord + 1];
        }
        if (count > poolRows || first > poolRows - count) {
            LogPrintfA(kLogError, "ConstTable: table %u row %u refers past its pool", table, r);
            return false;
        }
    }
    return true;
}

// Words that the windows and views turn into archive names: each must be a
// valid file id or 0 (none).
struct FileIdWords {
    ConstTableId table;
    uint32_t first;
    uint32_t count;
};
constexpr FileIdWords kFileIdWords[] = {
    {CONST_TABLE_EFFECT, 1, 1},      {CONST_TABLE_SKILL, 35, 2},
    {CONST_TABLE_MAP, 26, 1},        {CONST_TABLE_STORE, 10, 1},
    {CONST_TABLE_AURA, 1, 1},        {CONST_TABLE_NPC_BANG, 1, 3},
    {CONST_TABLE_CAPE_SHAPE, 0, 2},  {CONST_TABLE_CAPE_PATTERN, 0, 1},
    {CONST_TABLE_CAPE_EMBLEM, 0, 1}, {CONST_TABLE_TEXT_LANGUAGE, 0, 99},
    {CONST_TABLE_WORLD_IMAGE, 0, 1},
};

bool pCheckFileIds(const Candidate* cand) {
    for (const FileIdWords& f : kFileIdWords) {
        const Candidate& c = cand[f.table];
        if (!c.present) continue;
        for (uint32_t r = 0; r < c.rows; ++r) {
            for (uint32_t w = f.first; w < f.first + f.count; ++w) {
                if (pCandidateWord(c, f.table, r, w) <= FILE_ID_MAX) continue;
                LogPrintfA(kLogError, "ConstTable: table %u row %u word %u is no file id", f.table,
                           r, w);
                return false;
            }
        }
    }
    return true;
}

// Fields that other tables or the callers use as ids or indexes: each must
// stay within its limit (inclusive; the limit itself often means "none").
struct FieldLimit {
    ConstTableId table;
    uint32_t byteOffset;
    uint32_t bytes;  // 1 or 4
    uint32_t limit;
};
constexpr FieldLimit kFieldLimits[] = {
    {CONST_TABLE_SKILL, 11 * 4, 4, 3410},  // related skill
    {CONST_TABLE_SKILL, 40, 1, 11},        // profession
    {CONST_TABLE_SKILL, 41, 1, 51},        // attribute
    {CONST_TABLE_SKILL, 42, 1, 48},        // title
    {CONST_TABLE_SKILL, 29 * 4, 4, 2077},  // effect and preload effects
    {CONST_TABLE_SKILL, 30 * 4, 4, 2077},
    {CONST_TABLE_SKILL, 31 * 4, 4, 2077},
    {CONST_TABLE_SKILL, 32 * 4, 4, 2077},
    {CONST_TABLE_SKILL, 33 * 4, 4, 2077},
    {CONST_TABLE_SKILL, 34 * 4, 4, 2077},
    {CONST_TABLE_MAP, 15 * 4, 4, 877},  // linked map
    {CONST_TABLE_WORLD_MAP_IDS, 0, 4, 876},
    {CONST_TABLE_CHAPTER_REC, 0, 4, 877},  // port map
    {CONST_TABLE_ATTRIB, 2 * 4, 4, 11},    // profession
    {CONST_TABLE_PVP_ITEM, 4 * 4, 4, 11},
    {CONST_TABLE_PVP_UPGRADE, 6 * 4, 4, 11},
    {CONST_TABLE_ITEM_MATERIAL, 2 * 4, 4, 41},
    {CONST_TABLE_STORE, 4, 1, 1},  // group
};

bool pCheckFieldLimits(const Candidate* cand) {
    for (const FieldLimit& f : kFieldLimits) {
        const Candidate& c = cand[f.table];
        if (!c.present) continue;
        for (uint32_t r = 0; r < c.rows; ++r) {
            uint32_t word = pCandidateWord(c, f.table, r, f.byteOffset / 4);
            uint32_t value = f.bytes == 1 ? (word >> (8 * (f.byteOffset % 4))) & 0xFF : word;
            if (value > f.limit) {
                LogPrintfA(kLogError, "ConstTable: table %u row %u: %u above %u", f.table, r, value,
                           f.limit);
                return false;
            }
        }
    }
    return true;
}

// Rows that the lookups walk in order: credits by chapter, store rows by group.
bool pCheckOrder(const Candidate& c, ConstTableId table, uint32_t byteOffset, uint32_t bytes) {
    if (!c.present) return true;
    uint32_t previous = 0;
    for (uint32_t r = 0; r < c.rows; ++r) {
        uint32_t word = pCandidateWord(c, table, r, byteOffset / 4);
        uint32_t value = bytes == 1 ? (word >> (8 * (byteOffset % 4))) & 0xFF : word;
        if (value < previous) {
            LogPrintfA(kLogError, "ConstTable: table %u row %u out of order", table, r);
            return false;
        }
        previous = value;
    }
    return true;
}

bool pCheckEffect(const Candidate& c) {
    if (!c.present) return true;
    for (uint32_t r = 0; r < c.rows; ++r) {
        if (pCandidateWord(c, CONST_TABLE_EFFECT, r, 0) != r ||
            pCandidateWord(c, CONST_TABLE_EFFECT, r, 1) == 0) {
            LogPrintfA(kLogError, "ConstTable: effect row %u is damaged", r);
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t ConstTableRowCount(ConstTableId table) {
    ASSERT(table < CONST_TABLE_COUNT);
    return pState().rows[table];
}

uint32_t ConstTableRowWords(ConstTableId table) {
    ASSERT(table < CONST_TABLE_COUNT);
    return kSpecs[table].rowWords;
}

const uint32_t* ConstTableRow(ConstTableId table, uint32_t row) {
    ASSERT(table < CONST_TABLE_COUNT);
    TableState& state = pState();
    ASSERTMSG(row < state.rows[table], "ConstTable: row out of range");
    return state.words + state.offset[table] + row * kSpecs[table].rowWords;
}

uint32_t ConstTableLoad(const void* data, uint32_t size) {
    if (data == nullptr || size == 0) {
        LogPrintfA(kLogError, "ConstTable: empty table file, built-in rows kept");
        return 0;
    }
    if (RiffGetType(size, data) != CONST_TABLE_RIFF_TYPE) {
        LogPrintfA(kLogError, "ConstTable: not a table file, built-in rows kept");
        return 0;
    }
    HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    if (riff == nullptr) {
        LogPrintfA(kLogError, "ConstTable: damaged table file, built-in rows kept");
        return 0;
    }
    uint32_t ok = 1;
    uint32_t versionSize = 0;
    const uint8_t* version = RiffLockChunk(riff, CONST_TABLE_CHUNK_VERSION, &versionSize);
    if (version == nullptr) {
        LogPrintfA(kLogError, "ConstTable: table file without version, built-in rows kept");
        ok = 0;
    } else {
        ByteReader r(version, versionSize);
        uint32_t format = r.U32();
        uint32_t revision = r.U32();
        RiffUnlockChunk(riff, CONST_TABLE_CHUNK_VERSION);
        if (!r.Ok() || format != CONST_TABLE_VERSION) {
            LogPrintfA(kLogError, "ConstTable: table file version %u not %u, built-in rows kept",
                       format, CONST_TABLE_VERSION);
            ok = 0;
        } else {
            LogPrintfA(kLogDebug, "ConstTable: table file revision %u", revision);
        }
    }

    Candidate cand[CONST_TABLE_COUNT];
    for (uint32_t t = 0; ok && t < CONST_TABLE_COUNT; ++t) {
        uint32_t chunkSize = 0;
        const uint8_t* chunk = RiffLockChunk(riff, kSpecs[t].id, &chunkSize);
        if (chunk == nullptr) continue;
        ByteReader r(chunk, chunkSize);
        uint32_t rowWords = r.U32();
        uint32_t rows = r.U32();
        bool good = r.Ok() && rowWords == kSpecs[t].rowWords &&
                    (kSpecs[t].pool ? rows <= kSpecs[t].rowCount : rows == kSpecs[t].rowCount) &&
                    uint64_t(r.Left()) == uint64_t(rows) * rowWords * 4;
        if (!good) {
            LogPrintfA(kLogError,
                       "ConstTable: table chunk %08x damaged (%u words x %u rows in %u bytes)",
                       kSpecs[t].id, rowWords, rows, chunkSize);
            RiffUnlockChunk(riff, kSpecs[t].id);
            ok = 0;
        } else {
            cand[t].present = true;
            cand[t].rows = rows;
            cand[t].data = r.Cursor();
        }
    }
    if (ok) {
        ok = pCheckEffect(cand[CONST_TABLE_EFFECT]) &&
             pCheckPoolRefs(cand, CONST_TABLE_PVP_ITEM, 7, CONST_TABLE_PVP_MODIFIER) &&
             pCheckPoolRefs(cand, CONST_TABLE_PVP_UPGRADE, 8, CONST_TABLE_PVP_MODIFIER) &&
             pCheckPoolRefs(cand, CONST_TABLE_WORLD_MAPS, 0, CONST_TABLE_WORLD_MAP_IDS) &&
             pCheckPoolRefs(cand, CONST_TABLE_HAIR_GROUP, 0, CONST_TABLE_HAIR_COLOR) &&
             pCheckPoolRefs(cand, CONST_TABLE_SKIN_GROUP, 0, CONST_TABLE_SKIN_COLOR) &&
             pCheckPoolRefs(cand, CONST_TABLE_OPTION_GROUP, 0, CONST_TABLE_OPTION_VALUE) &&
             pCheckPoolRefs(cand, CONST_TABLE_BLIT_GROUP, 0, CONST_TABLE_BLIT_RECT) &&
             pCheckPoolRefs(cand, CONST_TABLE_FORMULA, 3, CONST_TABLE_FORMULA_MAT) &&
             pCheckPoolRefs(cand, CONST_TABLE_BOOK, 5, CONST_TABLE_BOOK_PAGE) &&
             pCheckPoolRefs(cand, CONST_TABLE_WORLD_IMAGE_SET, 0, CONST_TABLE_WORLD_IMAGE) &&
             pCheckFileIds(cand) && pCheckFieldLimits(cand) &&
             pCheckOrder(cand[CONST_TABLE_CREDITS], CONST_TABLE_CREDITS, 0, 4) &&
             pCheckOrder(cand[CONST_TABLE_STORE], CONST_TABLE_STORE, 4, 1);
        if (!ok) LogPrintfA(kLogError, "ConstTable: table file refused, built-in rows kept");
    }
    if (ok) {
        TableState& state = pState();
        for (uint32_t t = 0; t < CONST_TABLE_COUNT; ++t) {
            if (!cand[t].present) continue;
            uint32_t* words = state.words + state.offset[t];
            uint32_t n = cand[t].rows * kSpecs[t].rowWords;
            for (uint32_t i = 0; i < n; ++i) words[i] = ByteLoad32(cand[t].data + i * 4);
            state.rows[t] = cand[t].rows;
            IConst::ConstTableApplyFixed(static_cast<ConstTableId>(t), words);
        }
        IConst::ConstTableBumpRevision();
    }
    for (uint32_t t = 0; t < CONST_TABLE_COUNT; ++t) {
        if (cand[t].present) RiffUnlockChunk(riff, kSpecs[t].id);
    }
    HandleClose(riff);
    return ok;
}

uint32_t ConstTableLoadFile(const char16_t* name) {
    ASSERT(name != nullptr);
    HFile file = FileOpen(name, FILE_FLAG_READ, nullptr);
    if (file == nullptr) {
        LogPrintfA(kLogError, "ConstTable: no table file, built-in rows kept");
        return 0;
    }
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    uint32_t ok = ConstTableLoad(data, size);
    if (data != nullptr) FileUnlockData(file, data);
    HandleClose(file);
    return ok;
}

void ConstTableReset() {
    pFillBuiltin(pState());
    IConst::ConstTableBumpRevision();
}

float ConstRowFloat(const uint32_t* words, uint32_t wordIndex) {
    float f;
    std::memcpy(&f, &words[wordIndex], sizeof(f));
    return f;
}

uint32_t ConstFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

namespace IConst {

namespace {
uint32_t s_revision = 1;
}

void ConstTableBumpRevision() { ++s_revision; }
uint32_t ConstTableRevision() { return s_revision; }

}  // namespace IConst
