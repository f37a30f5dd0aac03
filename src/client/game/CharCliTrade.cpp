/*
 * Turns purchase, donation and answer calls into word lists, code first, and hands them to
 * CharMsgSend; a returned 1 means the request was handed on, 0 that it was refused or not sent.
 * Item lists and guild texts are copied into fixed-size stack arrays and travel as addresses, so
 * whatever receives the words must read them before the send returns. The faction maxima and the
 * score entries share one State, made on first use and freed by CharCliTradeShutdown.
 */
#include "client/game/CharCliTrade.h"

#include <map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace {

struct Score {
    uint32_t words[CHAR_SCORE_WORDS];
};

struct State {
    uint32_t factionMax[CHAR_POINTS_KINDS] = {};
    std::map<uint32_t, Score> scores;
};

// Hands out the pointer itself, so the shutdown can free and reset the state without first
// creating it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

bool pMayAct() {
    return CharCliGetControlledAgentId() != 0 && (CharCliGetStateFlags() & CHAR_STATE_BUSY) == 0;
}

uint32_t pSend(std::initializer_list<uintptr_t> words) {
    return CharMsgSend(words.begin(), uint32_t(words.size()));
}

uintptr_t pAddr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Copies count ids into a full 16-slot list.
void pIds(uint32_t* out, const uint32_t* ids, uint32_t count) {
    MemZero(out, CHAR_TRADE_ITEMS * 4);
    if (count) MemCopy(out, ids, count * 4);
}

// The low byte of each quantity, 1 per item without a list.
void pQuantities(uint8_t* out, const uint32_t* q, uint32_t count) {
    MemZero(out, CHAR_TRADE_ITEMS);
    for (uint32_t i = 0; i < count; ++i) out[i] = q ? uint8_t(q[i]) : 1;
}

// The given list that only repeats the items' own quantities says nothing.
bool pRepeatsOwn(const uint32_t* ids, const uint32_t* q, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (ItCliItemGetQuantity(ids[i]) != q[i]) return false;
    return true;
}

}  // namespace

uint32_t CharCliTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven,
                         const uint32_t* idsGiven, const uint32_t* quantitiesGiven,
                         uint32_t goldReceived, uint32_t countReceived, const uint32_t* idsReceived,
                         const uint32_t* quantitiesReceived) {
    // The ids are copied into arrays of 16, so a larger count would write past their ends.
    ASSERTMSG(countGiven <= CHAR_TRADE_ITEMS && countReceived <= CHAR_TRADE_ITEMS,
              "CharCli: more than 16 items in a transaction");
    if (!pMayAct()) return 0;
    // For one item whose own quantity is 5, the list {5} is dropped and {3} is kept. With
    // countGiven 0 a given list counts as a repeat too, as no item differs.
    if (quantitiesGiven && pRepeatsOwn(idsGiven, quantitiesGiven, countGiven))
        quantitiesGiven = nullptr;
    uint32_t given[CHAR_TRADE_ITEMS], received[CHAR_TRADE_ITEMS];
    pIds(given, idsGiven, countGiven);
    pIds(received, idsReceived, countReceived);
    if (!quantitiesGiven && !quantitiesReceived)
        return pSend({81, type, goldGiven, countGiven, pAddr(given), goldReceived, countReceived,
                      pAddr(received)});
    uint8_t qGiven[CHAR_TRADE_ITEMS], qReceived[CHAR_TRADE_ITEMS];
    pQuantities(qGiven, quantitiesGiven, countGiven);
    pQuantities(qReceived, quantitiesReceived, countReceived);
    // Message 84 repeats each item count before its quantity block: two given items send 2, ids,
    // 2, quantities.
    return pSend({84, type, goldGiven, countGiven, pAddr(given), countGiven, pAddr(qGiven),
                  goldReceived, countReceived, pAddr(received), countReceived, pAddr(qReceived)});
}

uint32_t CharCliFactionDonate(uint32_t word, uint32_t faction, uint32_t amount) {
    return pMayAct() ? pSend({60, word, faction, amount}) : 0;
}

void CharCliFactionSetMax(uint32_t counter, uint32_t max) {
    if (counter >= CHAR_POINTS_KINDS) {
        LogPrintfA(kLogError, "CharCli: faction counter %u out of range", counter);
        return;
    }
    pS().factionMax[counter] = max;
}
// The getter numbers are not the counter indexes: getters 1, 2, 3 and 4 read counters 1, 3, 11 and
// 5. A counter not set yet reads 0.
uint32_t CharCliFactionMax1() { return pS().factionMax[1]; }
uint32_t CharCliFactionMax2() { return pS().factionMax[3]; }
uint32_t CharCliFactionMax3() { return pS().factionMax[11]; }
uint32_t CharCliFactionMax4() { return pS().factionMax[5]; }

uint32_t CharCliGuildCreate(uint32_t price, const char16_t* name, const char16_t* tag) {
    if (!pMayAct()) return 0;
    // Each text copied into its fixed field and ended there.
    char16_t n[CHAR_GUILD_NAME_CHARS] = {}, t[CHAR_GUILD_TAG_CHARS] = {};
    if (name) StrCopyW(n, name, CHAR_GUILD_NAME_CHARS);
    if (tag) StrCopyW(t, tag, CHAR_GUILD_TAG_CHARS);
    return pSend({61, price, pAddr(n), pAddr(t)});
}

uint32_t CharCliGuildCapeBuy(uint32_t price, const uint32_t cape[7]) {
    if (!pMayAct()) return 0;
    return pSend({63, price, cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]});
}

void CharCliGuildServiceBuy(uint32_t service, uint32_t price, uint32_t count,
                            const uint32_t* words) {
    ASSERTMSG(count <= 16, "CharCli: more than 16 words in a guild service");
    // The message carries price before service, the reverse of the parameters. The caller's own
    // array is passed on by address, so it must stay valid through the call.
    pSend({59, price, service, count, pAddr(words)});
}

uint32_t CharCliDialogAnswerGadget(uint32_t answer) {
    return pMayAct() ? pSend({0x5A, answer}) : 0;
}

void CharCliScoreSet(uint32_t index, const uint32_t words[CHAR_SCORE_WORDS]) {
    // Index 0 is refused because CharCliScoreEnum returns 0 for the end and takes cursor 0 as the
    // start.
    if (index == 0) {
        LogPrintfA(kLogError, "CharCli: score entry 0 ignored");
        return;
    }
    MemCopy(pS().scores[index].words, words, sizeof(Score::words));
}

// Start with a cursor of 0 and call until 0 comes back. With entry 1 holding third word 0 and
// entry 4 holding 7, the first call skips 1, sets the cursor to 4 and returns 4; the second
// returns 0 and leaves the cursor at 4.
uint32_t CharCliScoreEnum(uint32_t* cursor) {
    for (auto it = pS().scores.upper_bound(*cursor); it != pS().scores.end(); ++it)
        if (it->second.words[2] != 0) {
            *cursor = it->first;
            return it->first;
        }
    return 0;
}

void CharCliTradeShutdown() {
    State*& s = pSlot();
    delete s;
    // Null lets a later call build a fresh state instead of using the freed one.
    s = nullptr;
}
