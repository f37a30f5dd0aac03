/*
 * Turns the players' stored names into encoded texts, searches them, and keeps rank rows and the
 * single account record. The names come from the character client's player rows; one State made on
 * first use holds the rest. The account message has to arrive first, since later values and name
 * messages only edit the record it made, and each accepted change is broadcast with that record.
 * The rename request only sends and leaves the record as it is.
 */
#include "client/game/CharCliNames.h"

#include <map>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

namespace {

struct RankRow {
    uint32_t words[CHAR_RANK_ROW_WORDS];
};

struct State {
    // Each player has an own buffer, and map nodes do not move, so asking for one player's name
    // leaves the texts of the others valid.
    std::map<uint32_t, std::vector<char16_t>> encoded;  // by player id
    std::map<uint32_t, RankRow> ranks;
    CharCliNameRecord* record = nullptr;
    uint32_t ownNameFlag = 0;
    ~State() { delete record; }
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    // The slot is taken by reference so that the new State is stored in it; a call after the
    // shutdown starts again with an empty one.
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Copies a name from the server into the record; false (logged) when too long.
bool pSetName(CharCliNameRecord* r, const char16_t* name) {
    if (!name) name = u"";
    // The limit counts the terminator: 121 characters fit, 122 are refused and the record's text
    // stays as it was.
    if (StrLenW(name) >= CHAR_ACCOUNT_NAME_MAX) {
        LogPrintfA(kLogError, "CharCli: account name too long, ignored");
        return false;
    }
    StrCopyW(r->text, name, CHAR_ACCOUNT_NAME_MAX);
    return true;
}

void pRecordEvent(uint32_t code) {
    CharCliBroadcast(code, reinterpret_cast<uintptr_t>(pS().record), 0);
}

}  // namespace

const char16_t* CharCliPlayerGetName(uint32_t playerId) {
    const char16_t* name = CharCliPlayerGetNameString(playerId);
    if (!name) return nullptr;
    std::vector<char16_t>& out = pS().encoded[playerId];
    out.clear();
    // A name "A[b" becomes 3, 'A', '\', '[', 'b', 1, 0.
    out.push_back(3);
    for (; *name; ++name) {
        // Characters below 10 are the text format's own words: a name never
        // carries them into the text.
        if (*name < 10) continue;
        if (*name == u'[' || *name == u']' || *name == u'\\') out.push_back(u'\\');
        out.push_back(*name);
    }
    out.push_back(1);
    out.push_back(0);
    return out.data();
}

uint32_t CharCliPlayerFindNameString(const char16_t* name) {
    if (!name || !*name) return 0;
    uint32_t cursor = 0, id = 0;
    // The walk stops at the first match; rows with an empty name are passed over.
    while (const CharCliPlayerRow* row = CharCliPlayerNextRow(&cursor, &id))
        if (row->name[0] && StrCmpIW(row->name, name) == 0) return id;
    return 0;
}

void CharCliPlayerSetRankRow(uint32_t playerId, const uint32_t words[CHAR_RANK_ROW_WORDS]) {
    if (playerId > CHAR_PLAYER_ID_MAX) {
        LogPrintfA(kLogError, "CharCli: player id %#x out of range", playerId);
        return;
    }
    MemCopy(pS().ranks[playerId].words, words, sizeof(RankRow::words));
}

const uint32_t* CharCliPlayerGetRankRow(uint32_t playerId) {
    auto it = pS().ranks.find(playerId);
    return it == pS().ranks.end() ? nullptr : it->second.words;
}

void CharCliNameRecordSetAccount(const char16_t* name, const uint32_t values[6]) {
    State& s = pS();
    // Built aside, so a name that is too long leaves the existing record and its values untouched.
    CharCliNameRecord fresh = {};
    if (!pSetName(&fresh, name)) return;
    if (!s.record) s.record = new CharCliNameRecord;
    *s.record = fresh;
    // The struct copy brought over a null pointer; it must point to the record's own text, not to
    // the local one.
    s.record->name = s.record->text;
    MemCopy(s.record->values, values, sizeof(s.record->values));
    pRecordEvent(CHAR_EVENT_ACCOUNT);
}

void CharCliNameRecordSetValues(const uint32_t values[6]) {
    State& s = pS();
    if (!s.record) {
        LogPrintfA(kLogError, "CharCli: account values before the account, ignored");
        return;
    }
    MemCopy(s.record->values, values, sizeof(s.record->values));
    pRecordEvent(CHAR_EVENT_ACCOUNT_VALUES);
}

void CharCliNameRecordSetName(const char16_t* name) {
    State& s = pS();
    if (!s.record) {
        LogPrintfA(kLogError, "CharCli: account name before the account, ignored");
        return;
    }
    if (!pSetName(s.record, name)) return;
    pRecordEvent(CHAR_EVENT_ACCOUNT_NAME);
}

const CharCliNameRecord* CharCliGetNameRecord() { return pS().record; }

uint32_t CharCliAccountNameSet(uint32_t word, const char16_t* name) {
    if (!CharCliGetControlledAgentId() || (CharCliGetStateFlags() & CHAR_STATE_BUSY)) return 0;
    // A null name sends the field as all zeros. The message carries a pointer to this local array,
    // which ends with the call.
    char16_t field[CHAR_ACCOUNT_NAME_MAX] = {};
    if (name) StrCopyW(field, name, CHAR_ACCOUNT_NAME_MAX);
    const uintptr_t w[] = {85, word, reinterpret_cast<uintptr_t>(field)};
    return CharMsgSend(w, 3);
}

void CharCliSetOwnNameFlag(uint32_t on) { pS().ownNameFlag = on ? 1 : 0; }
uint32_t CharCliOwnNameFlag() { return pS().ownNameFlag; }

void CharCliNamesShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
