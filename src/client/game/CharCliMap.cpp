/*
 * Holds map knowledge and a few character-wide words in one State, which is created on first use
 * and deleted by CharCliMapShutdown. The message handlers decode into temporary arrays and store
 * them through the same setters other code calls, so the size limits are enforced there. The array
 * and grid getters return pointers into the State: they show later changes, and must not be kept
 * across the shutdown. The flag word is not held here but read through CharCliGetFlags8. The level
 * functions use no state and compute their bands from a formula.
 */
#include "client/game/CharCliMap.h"

#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"

namespace {

struct State {
    Array<uint32_t> sets[CHAR_BITS_SETS];
    Array<uint32_t> cells;
    CharCliGridSize grid = {0, 0};
    uint32_t counters[2] = {};
    uint32_t modeWord = 0;
    uint32_t faction[2] = {};
};

// Returns the pointer by reference so that pS can fill it and CharCliMapShutdown can reset it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Id 37 is bit 5 of word 1. An id past the end of the set reads as 0, so short or empty sets need
// no padding; the set index itself is not checked.
uint32_t pBit(uint32_t set, uint32_t id) {
    const Array<uint32_t>& a = pS().sets[set];
    return id / 32 < a.Count() ? (a.Data()[id / 32] >> (id % 32)) & 1 : 0;
}

// The experience at which level L begins.
uint64_t pLevelStart(uint64_t level) {
    // Level 1 starts at 2000 and level 2 at 4600. Both branches give 182600 at level 22, so the
    // curve has no jump there; from then on each level takes 15000.
    return level < 22 ? (300 * level + 1700) * level : 15000 * level - 147400;
}

}  // namespace

void CharCliMapSetBits(uint32_t set, uint32_t count, const uint32_t* words) {
    if (set >= CHAR_BITS_SETS || count > CHAR_BITS_MAX_WORDS) {
        LogPrintfA(kLogError, "CharCli: bit set %u of %u words ignored", set, count);
        return;
    }
    Array<uint32_t>& a = pS().sets[set];
    // The old words go first, so a shorter set leaves no stale bits behind; a count of 0 empties
    // the set.
    a.Clear();
    if (count) a.Append(words, count);
}

const Array<uint32_t>* CharCliMapGetProgressSet1() { return &pS().sets[CHAR_BITS_PROGRESS1]; }
const Array<uint32_t>* CharCliMapGetProgressSet2() { return &pS().sets[CHAR_BITS_PROGRESS2]; }
const Array<uint32_t>* CharCliMapGetProgressSet3() { return &pS().sets[CHAR_BITS_PROGRESS3]; }
const Array<uint32_t>* CharCliMapGetProgressSet4() { return &pS().sets[CHAR_BITS_PROGRESS4]; }
const Array<uint32_t>* CharCliMapGetExtraSet() { return &pS().sets[CHAR_BITS_EXTRA]; }
const Array<uint32_t>* CharCliGetMapUnlockBits() { return &pS().sets[CHAR_BITS_MAP_UNLOCK]; }
const Array<uint32_t>* CharCliGetUnlockBits() { return &pS().sets[CHAR_BITS_UNLOCK]; }

uint32_t CharCliMapGetProgress(uint32_t mapId) {
    // Set 1 weighs 2 and set 2 weighs 1: an id in both gives 3, in set 1 alone 2, in set 2 alone
    // 1.
    return pBit(CHAR_BITS_PROGRESS1, mapId) << 1 | pBit(CHAR_BITS_PROGRESS2, mapId);
}

uint32_t CharCliMapGetProgressAlt(uint32_t mapId) {
    return pBit(CHAR_BITS_PROGRESS3, mapId) << 1 | pBit(CHAR_BITS_PROGRESS4, mapId);
}

void CharCliMapSetCells(uint32_t width, uint32_t height, uint32_t count, const uint32_t* words) {
    // Rounds up to whole words: 10 x 10 cells need 100 bits, so 4 words. The product is taken in
    // 64 bits because the sides are not yet checked and could overflow 32.
    const uint64_t capacity = (uint64_t(width) * height + 31) / 32;
    if (width > CHAR_GRID_MAX || height > CHAR_GRID_MAX || count > capacity) {
        LogPrintfA(kLogError, "CharCli: cell grid %ux%u with %u words ignored", width, height,
                   count);
        return;
    }
    State& s = pS();
    // Fewer words than the grid needs are accepted, so a reader of the cells must test its index
    // against the array's count as well as the grid.
    s.grid = {width, height};
    s.cells.Clear();
    if (count) s.cells.Append(words, count);
}

namespace {

// 0x211: grid width, height, count of words and the words (at most 1024
// words: 32,768 cells).
constexpr uint32_t kExploredWords = 1024;
constexpr MsgDef kR211[] = {
    GAME_MSG_EXPLORED_CELLS, MsgField(MSG_FIELD_U32, 4), MsgField(MSG_FIELD_U32, 4),
    MsgField(MSG_FIELD_COUNT, kExploredWords, 2), MsgField(MSG_FIELD_VARBLOCK, 4 * kExploredWords)};
// 0x212: the count of words and the words (at most 32: map ids below 1024).
constexpr uint32_t kUnlockWords = 32;
constexpr MsgDef kR212[] = {GAME_MSG_MAPS_UNLOCKED, MsgField(MSG_FIELD_COUNT, kUnlockWords, 2),
                            MsgField(MSG_FIELD_VARBLOCK, 4 * kUnlockWords)};
const MsgRecvEntry kRecv[] = {{kR211, uint32_t(std::size(kR211)), CharCliOnExploredCells},
                              {kR212, uint32_t(std::size(kR212)), CharCliOnMapsUnlocked}};

}  // namespace

void CharCliMapRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}

uint32_t CharCliOnExploredCells(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR211);
    const uint32_t width = in.U32(), height = in.U32(), count = in.U32();
    Array<uint32_t> words;
    // The count comes from the message, so the loop also stops once the reader fails instead of
    // appending up to that count.
    for (uint32_t k = 0; k < count && in.Ok(); ++k) words.Append(in.U32());
    if (!in.Ok()) {
        LogPrintfA(kLogError, "CharCli: explored cells of %u words ignored", count);
        words.Free();
        return 1;
    }
    // An out-of-range grid is logged and ignored there; the connection stays up.
    CharCliMapSetCells(width, height, count, words.Data());
    words.Free();
    return 1;
}

uint32_t CharCliOnMapsUnlocked(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR212);
    const uint32_t count = in.U32();
    Array<uint32_t> words;
    for (uint32_t k = 0; k < count && in.Ok(); ++k) words.Append(in.U32());
    // The limit is tested here because CharCliMapSetBits would accept up to 4096 words.
    if (!in.Ok() || count > kUnlockWords) {
        LogPrintfA(kLogError, "CharCli: unlocked maps of %u words ignored", count);
        words.Free();
        return 1;
    }
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, count, words.Data());
    words.Free();
    return 1;
}

const Array<uint32_t>* CharCliGetMapCellBits() { return &pS().cells; }
const CharCliGridSize* CharCliGetMapCellGridSize() { return &pS().grid; }

void CharCliMapSetCounters(uint32_t a, uint32_t b) {
    State& s = pS();
    // An unchanged pair raises no event; as both counters start at 0, a first report of 0, 0 is
    // silent too.
    if (s.counters[0] == a && s.counters[1] == b) return;
    s.counters[0] = a;
    s.counters[1] = b;
    // Only the counters' own event: the completion display reads the
    // mission's end (0x10000152) as a completion record, not as {A, B}.
    const uint32_t record[2] = {a, b};
    // The counters are stored before this, so listeners may use either the getters or the record,
    // whose address is valid only during the call.
    CharCliBroadcast(CHAR_EVENT_MAP_COUNTERS, reinterpret_cast<uintptr_t>(record), 0);
}
uint32_t CharCliMapCounterA() { return pS().counters[0]; }
uint32_t CharCliMapCounterB() { return pS().counters[1]; }

void CharCliSetModeWord(uint32_t word) {
    if (pS().modeWord == word) return;
    pS().modeWord = word;
    CharCliBroadcast(CHAR_EVENT_MODE_WORD);
}
uint32_t CharCliGetModeWord() { return pS().modeWord; }

void CharCliSetFactionTotals(uint32_t side0, uint32_t side1) {
    pS().faction[0] = side0;
    pS().faction[1] = side1;
}
uint32_t CharCliGetFactionSide() {
    const State& s = pS();
    // Equal totals give 4, including the initial 0 and 0; 500 against 300 gives side 0.
    if (s.faction[0] == s.faction[1]) return 4;
    return s.faction[0] > s.faction[1] ? 0 : 1;
}

uint32_t CharCliGetFlags() { return CharCliGetFlags8(); }

uint32_t CharCliHasFlag(uint32_t bit) {
    ASSERTMSG(bit < 8, "CharCli: flag bit out of range");
    return (CharCliGetFlags8() >> bit) & 1;
}

// Changes nothing locally: CharCliGetFlags does not show the new bits on account of this call.
void CharCliSetFlags8Masked(uint32_t bits, uint32_t mask) {
    const uintptr_t w[] = {93, bits, mask};
    CharMsgSend(w, 3);
}

void CharDataLevelRange(uint32_t experience, uint32_t* start, uint32_t* end) {
    // The starts grow with the level: find the last one at or below the
    // experience (level 1 starts at 2000, so level 0 covers the first points).
    uint64_t level = 0;
    // Throughout the search, level lo starts at or below the experience and every level above hi
    // starts beyond it; level 0 starts at 0, so this holds from the outset.
    uint64_t lo = 0, hi = 300000;  // the start of level 300000 is beyond 32 bits
    while (lo < hi) {
        // Rounds up so that lo = mid makes progress: with lo 4 and hi 5, rounding down would give
        // 4 for ever.
        const uint64_t mid = (lo + hi + 1) / 2;
        if (pLevelStart(mid) <= experience)
            lo = mid;
        else
            hi = mid - 1;
    }
    level = lo;
    // Experience 3000 gives level 1, from 2000 to 4600. At level 286340 the next start is
    // 4294967600, which exceeds 32 bits, so the end is capped.
    const uint64_t next = pLevelStart(level + 1);
    *start = uint32_t(pLevelStart(level));
    *end = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(next);
}

void CharCliLevelBand(uint32_t experience, uint32_t* low, uint32_t* high) {
    CharDataLevelRange(experience, low, high);
}

void CharCliMapShutdown() {
    State*& s = pSlot();
    delete s;
    // Back to null, so a later call builds an empty State instead of using the deleted one.
    s = nullptr;
}
