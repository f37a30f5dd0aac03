/*
 * Answers questions about the current map, parties and agents by combining calls to the mission,
 * party, character and account clients, and turns some of the answers into texts and style words
 * for frames. The map questions go through one helper that reads a single word of the current
 * map's row, then test bits or compare values. Nothing is cached here, so an answer holds only for
 * the moment of the call. Constant tables drive the search categories and the party events.
 */
#include "Products/Zv/Pt/PtUtil.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliNames.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/net/GcAccount.h"

namespace {

// Word positions inside a ConstMapRow, not bit masks; pMapWord takes them as its index.
constexpr uint32_t kMapFlags = 4, kMapType = 3, kMapPartyLimit = 7;
constexpr uint32_t kNoText = 100267;
// Shared by PtIsPartyEvent and PtSubscribePartyEvents, so a frame's subscriptions and its later
// test of a message id cannot drift apart.
constexpr uint32_t kPartyEvents[] = {PY_EVENT_HENCHMAN_ADDED,   PY_EVENT_HENCHMAN_REMOVED,
                                     PY_EVENT_HENCHMEN_CLEARED, PY_EVENT_HERO_ADDED,
                                     PY_EVENT_HERO_REMOVED,     PY_EVENT_PLAYER_ADDED,
                                     PY_EVENT_PLAYER_REMOVED,   PY_EVENT_EXTRA_COUNT};

uint32_t pMapWord(uint32_t word) {
    const uint32_t map = MsCliGetMapId();
    // The id is checked against the table size before the lookup. Without a row the result is 0,
    // which callers read as no flags, type 0 and a party limit of 0.
    const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    return row ? row[word] : 0;
}

}  // namespace

uint32_t PtPackIds(uint32_t a, uint32_t b) {
    // 0xffff itself is refused too, although it would fit in 16 bits. Example: a = 3 and b = 5
    // pack to 0x30005.
    ASSERTMSG(a < 0xffff && b < 0xffff, "PtPackIds: value out of range");
    return a << 16 | b;
}

void PtUnpackIds(uint32_t packed, uint32_t* a, uint32_t* b) {
    // Either output may be null when the caller needs just one half.
    if (a) *a = packed >> 16;
    if (b) *b = packed & 0xffff;
}

uint32_t PtMapShowsRoster() { return (pMapWord(kMapFlags) & 0x80000) == 0; }

uint32_t AvIsHenchmanAgent(uint32_t agentId) {
    uint32_t cursor = 0;
    // The enumeration ends at agent 0, so asking for agent 0 gives 0.
    while (const uint32_t agent = CharCliHenchmanEnumAvailable(&cursor))
        if (agent == agentId) return 1;
    return 0;
}

uint32_t PtAgentCanJoin(uint32_t agentId, uint32_t* playerNumber) {
    const uint32_t number = AvGetPlayerNumber(agentId);
    // Written before the tests, so the caller gets the number even when the answer is 0; it is 0
    // for an agent that is not a player.
    if (playerNumber) *playerNumber = number;
    if (number) return !PyCliFindPlayer(0, number, nullptr) && !PyCliIsInvitedPlayer(number);
    return AvIsHenchmanAgent(agentId) && !PyCliFindHenchman(0, agentId, nullptr);
}

uint32_t PtTerritoryIsTwo() { return GcGetTerritory() == 2; }

uint32_t PtMapHasStartButton() {
    const uint32_t type = pMapWord(kMapType);
    // The mask has bits 0, 1, 4 to 9, 11, 12 and 15 set, one per map type that qualifies. The
    // range test comes first because shifting a 32-bit value by 32 or more is undefined. Flag
    // 0x1000000 overrules a matching type.
    return type < 32 && (0x9bf3u >> type & 1) && !(pMapWord(kMapFlags) & 0x1000000);
}

uint32_t PtMapGetPartyLimit() { return pMapWord(kMapPartyLimit); }

uint32_t PtMapIsType4Or15() {
    const uint32_t type = pMapWord(kMapType);
    return (type == 4 || type == 15) && MsCliGetInstanceType() == 0;
}

const char16_t* PtTeamGetLabel(uint32_t teamId) {
    constexpr uint32_t kTextLiteral = 8, kTextNumbered = 2655;
    const char16_t* name = MsCliTeamGetName(teamId);
    // A name from the server with control characters would break the text.
    for (const char16_t* c = name; c && *c; ++c)
        if (*c < STRING_CHAR_FIRST) {
            LogPrintfA(kLogError, "PtTeamGetLabel: team %u has a damaged name", teamId);
            return nullptr;
        }
    // A team without a name still gets a label, built from an empty string, so a null result is
    // not how a missing name shows.
    const EncodedText label =
        TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END);
    const uint32_t number = MsCliTeamGetNumber(teamId);
    if (!number || !label) return label;
    return TextEncodeFmt(kTextNumbered, TEXT_PARAM_NUM1, number, TEXT_PARAM_TEXT1, label,
                         TEXT_PARAM_END);
}

const char16_t* PtPartyGetLeaderName(uint32_t partyId) {
    const PartyClient::Player* p = PyCliGetPlayer(partyId, 0);
    const char16_t* name = p ? CharCliPlayerGetName(p->playerId) : nullptr;
    return name ? name : u"";
}

uint32_t PtPartyGetSizeNoHenchmen(uint32_t partyId) {
    return PyCliGetExtraMemberCount(partyId) + PyCliGetPlayerCount(partyId) +
           PyCliGetHeroCount(partyId);
}

uint32_t PtPartyGetSize(uint32_t partyId) {
    return PtPartyGetSizeNoHenchmen(partyId) + PyCliGetHenchmanCount(partyId);
}

uint32_t PtSearchCategoryAt(uint32_t position) {
    // Maps a display position to a category: position 0 gives category 1, position 3 gives
    // category 4. A position past the end gives PT_SEARCH_CATEGORY_END, which
    // PtSearchCategoryGetText answers with kNoText.
    static constexpr uint32_t kOrder[PT_SEARCH_CATEGORY_END] = {1, 2, 0, 4, 3};
    return position < PT_SEARCH_CATEGORY_END ? kOrder[position] : PT_SEARCH_CATEGORY_END;
}

uint32_t PtSearchCategoryGetText(uint32_t category) {
    static constexpr uint32_t kTexts[PT_SEARCH_CATEGORY_END] = {57782, 57784, 57785, 57786, 57833};
    return category < PT_SEARCH_CATEGORY_END ? kTexts[category] : kNoText;
}

uint32_t PtIsPartyEvent(uint32_t msgId) {
    for (uint32_t e : kPartyEvents)
        if (e == msgId) return 1;
    return 0;
}

void PtSubscribePartyEvents(FrameId frame) {
    for (uint32_t e : kPartyEvents) FrSubscribe(frame, e);
}

uint32_t PtStatusBarStyle(FrameId row) {
    // Starts from fixed bits and translates three row bits, two of which move: a row with only
    // 0x800 gives 0x11a000 | 0x40000 = 0x15a000.
    uint32_t s = 0x11a000;
    if (FrTestStyle(row, 0x400)) s |= 0x400;
    if (FrTestStyle(row, 0x800)) s |= 0x40000;
    if (FrTestStyle(row, 0x1000)) s |= 0x80000;
    return s;
}

EncodedText PtProfessionLabel(uint32_t primary, uint32_t secondary, int32_t level) {
    // Clamped before the lookups below, which take the profession as an index.
    if (primary >= CONST_PROFESSIONS) primary = 0;
    if (secondary >= CONST_PROFESSIONS) secondary = 0;
    // Gets the signed level, so the text choice can still tell a negative level from 0; lv below
    // has lost that difference.
    const uint32_t id = GmAgentIconProfessionText(primary, secondary, level);
    const EncodedText a = TextEncodeId(ConstCharGetProfessionShortName(primary));
    const EncodedText b = TextEncodeId(ConstCharGetProfessionShortName(secondary));
    const uint32_t lv = level < 0 ? 0 : uint32_t(level);
    // The parameters passed must suit the chosen text: both names with a secondary profession, one
    // name with a primary alone, and otherwise just the level, or nothing when it is negative.
    if (secondary)
        return TextEncodeFmt(id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_TEXT2, b, TEXT_PARAM_NUM1, lv,
                             TEXT_PARAM_END);
    if (primary) return TextEncodeFmt(id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_NUM1, lv, TEXT_PARAM_END);
    return level >= 0 ? TextEncodeFmt(id, TEXT_PARAM_NUM1, lv, TEXT_PARAM_END) : TextEncodeId(id);
}
