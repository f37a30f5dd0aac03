/*
 * Moves chat texts between the player, other modules and the game server. Outgoing texts are cut
 * to a fixed field, remembered in a ring and sent. Incoming messages are unpacked by the three
 * receive handlers, passed to the matching CommCliOnServer function for checking, and then
 * broadcast as UI events. Lines are also copied into a held list while no chat log window is set,
 * until CommCliTakeHeldLines hands them over. The ring, the posted copies, the held lines and the
 * text check share one State made on first use.
 */
#include "client/game/CommCli.h"

#include <deque>
#include <iterator>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/Chat.h"
#include "client/game/GameMsgCodes.h"

namespace {

constexpr uint32_t kSendText = 0x6A;
// Posted texts kept alive for the chat windows that hold on to them.
constexpr uint32_t kPostedKept = 64;

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
// The block is counted in bytes: 138 units of 2 bytes make 276. CommCliSendText must supply its
// words in this order.
constexpr MsgDef k0x6A[] = {kSendText, MsgField(MSG_FIELD_BLOCK, COMM_TEXT_CHARS * 2), U32};
const MsgSendEntry kSend[] = {{k0x6A, uint32_t(std::size(k0x6A))}};

constexpr MsgFieldDesc kCommLineText = MsgField(MSG_FIELD_STRING, COMM_LINE_CHARS, 1);
constexpr MsgFieldDesc kCommName = MsgField(MSG_FIELD_STRING, COMM_NAME_CHARS, 1);
// Each handler below reads its fields in the order given here, so a layout and its handler must
// change together.
constexpr MsgDef kR2b0[] = {GAME_MSG_CHAT_LINE, U32, kCommLineText};
constexpr MsgDef kR2b1[] = {GAME_MSG_CHAT_NAMED_LINE, U32, kCommLineText, kCommName, kCommName};
constexpr MsgDef kR2b2[] = {GAME_MSG_CHAT_PLAYER_LINE, U32, kCommLineText, U32};
const MsgRecvEntry kCommRecv[] = {{kR2b0, uint32_t(std::size(kR2b0)), CommCliOnChatLine},
                                  {kR2b1, uint32_t(std::size(kR2b1)), CommCliOnChatNamedLine},
                                  {kR2b2, uint32_t(std::size(kR2b2)), CommCliOnChatPlayerLine}};

// A string field of the packed message: its units, the terminator included
// (the message layer ends every string within its field).
std::u16string pCommField(ByteReader& r, uint32_t chars) {
    // The result keeps the full field length, zeros after the text included; code that wants the
    // real text must stop at the first zero.
    std::u16string out(chars, u'\0');
    for (char16_t& c : out) c = char16_t(r.U16());
    return out;
}

// A line kept for the next chat log: its event and the copies it points at.
struct HeldLine {
    uint32_t event;
    uint32_t channel;
    std::u16string text, sender, second;
    // Stays 0 for lines that come without a player id.
    uint32_t playerId;
};

struct State {
    std::deque<std::u16string> sent;  // newest at the back
    // Broadcasts hand out pointers into these strings. Adding or removing at the ends of a deque
    // leaves its other elements in place, so a pointer holds until 64 newer posts push its line
    // out or the cache is cleared. A vector could move short strings when it grows.
    std::deque<std::u16string> posted;
    std::deque<HeldLine> held;  // oldest at the front
    CommCliTextCheckProc check = nullptr;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Never reads past n units, and answers n when no terminator was found. Callers therefore take a
// length equal to the field size as unterminated: in a 20-unit name field 19 characters pass and
// 20 do not.
uint32_t pBoundedLen(const char16_t* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (s[i] == 0) return i;
    return n;
}

// Keeps a line while no chat log listens; a full list drops its oldest line.
void pHold(HeldLine line) {
    if (ChatHasLogWindow()) return;
    State& s = pS();
    s.held.push_back(std::move(line));
    // The line is added first, so the list briefly holds one more than its limit before the oldest
    // goes.
    if (s.held.size() > COMM_HELD_LINES) s.held.pop_front();
}

}  // namespace

void CommCliRegister() {
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kCommRecv,
                       uint32_t(std::size(kCommRecv)));
}

void CommCliShutdown() {
    State*& s = pSlot();
    // This also forgets the installed text check, which CommCliClearCache keeps; after a shutdown
    // it must be set again.
    delete s;
    s = nullptr;
}

uint32_t CommCliSendText(const char16_t* text, uint32_t targetAgentId) {
    ASSERT(text);
    // The message carries the field as a fixed-size block, terminator and remainder included, so
    // the array starts out zeroed.
    char16_t field[COMM_TEXT_CHARS] = {};
    StrCopyW(field, text, COMM_TEXT_CHARS);
    State& s = pS();
    // The ring stores the cut text, not the caller's, and keeps it whatever CharMsgSend answers.
    s.sent.emplace_back(field);
    if (s.sent.size() > COMM_SENT_RING) s.sent.pop_front();
    const uintptr_t w[] = {kSendText, reinterpret_cast<uintptr_t>(field), targetAgentId};
    return CharMsgSend(w, 3);
}

const char16_t* CommCliGetSentText(uint32_t back) {
    const State& s = pS();
    if (back >= s.sent.size()) return nullptr;
    // With 16 texts kept, back 0 reads index 15, back 15 reads index 0, and back 16 has already
    // answered null.
    return s.sent[s.sent.size() - 1 - back].c_str();
}

void CommCliPostMessage(uint32_t channel, ConstEncodedText text) {
    ASSERTMSG(channel < COMM_CHANNELS, "CommCli: channel out of range");
    if (!text) return;
    State& s = pS();
    // The copy is made before the broadcast because the event carries the copy's address, which
    // outlives the caller's text.
    s.posted.emplace_back(text);
    if (s.posted.size() > kPostedKept) s.posted.pop_front();
    pHold({COMM_EVENT_LINE, channel, text, {}, {}, 0});
    CharCliBroadcast(COMM_EVENT_LINE, channel,
                     reinterpret_cast<uintptr_t>(s.posted.back().c_str()));
}

uint32_t CommCliTakeHeldLines(void (*take)(const CommCliHeldLine* line, void* context),
                              void* context) {
    ASSERT(take);
    // Taken first: the taker may post again while the lines go out.
    std::deque<HeldLine> held;
    held.swap(pS().held);
    // The pointers in each line lead into the local list, which is freed on return, so the taker
    // must copy what it keeps. Lines posted meanwhile enter the new list and are not part of the
    // count.
    for (const HeldLine& h : held) {
        const CommCliHeldLine line{h.event,          h.channel,        h.text.c_str(),
                                   h.sender.c_str(), h.second.c_str(), h.playerId};
        take(&line, context);
    }
    return uint32_t(held.size());
}

void CommCliClearCache() {
    State& s = pS();
    // Pointers from CommCliGetSentText and from earlier line events end here.
    s.sent.clear();
    s.posted.clear();
    s.held.clear();
}

void CommCliSetTextCheck(CommCliTextCheckProc proc) { pS().check = proc; }

namespace {

// The checks of a server line: a known channel, a text that ends within its
// field and is not empty, and the text store's check when there is one.
bool pLineOk(uint32_t channel, const char16_t* text, uint32_t maxWords) {
    if (!text || channel >= COMM_CHANNELS) {
        LogPrintfA(kLogError, "CommCli: chat line on channel %u dropped", channel);
        return false;
    }
    const uint32_t len = pBoundedLen(text, maxWords);
    if (len == 0 || len == maxWords) {
        LogPrintfA(kLogError, "CommCli: chat line empty or without end dropped");
        return false;
    }
    // The check receives no length, so it runs only once a terminator is known to lie within the
    // field.
    if (pS().check && !pS().check(text)) {
        LogPrintfA(kLogError, "CommCli: chat line that is no valid text dropped");
        return false;
    }
    return true;
}

}  // namespace

uint32_t CommCliOnServerText(uint32_t channel, const char16_t* text, uint32_t maxWords) {
    if (!pLineOk(channel, text, maxWords)) return 0;
    CommCliPostMessage(channel, text);
    return 1;
}

uint32_t CommCliOnServerNamedText(uint32_t channel, const char16_t* text, uint32_t maxWords,
                                  const char16_t* sender, const char16_t* second,
                                  uint32_t nameChars) {
    if (!pLineOk(channel, text, maxWords)) return 0;
    // The sender is required but may be empty; the second name may be null. A name that fills its
    // field without a terminator drops the whole line.
    if (!sender || pBoundedLen(sender, nameChars) == nameChars ||
        (second && pBoundedLen(second, nameChars) == nameChars)) {
        LogPrintfA(kLogError, "CommCli: chat line with a name without end dropped");
        return 0;
    }
    // Unlike CommCliPostMessage, the event points at the caller's own buffers, so listeners must
    // copy what they keep. A null second name becomes an empty one, which pHold also needs, since
    // a string cannot be built from null.
    const CommCliNamedLine line{channel, text, sender, second ? second : u""};
    pHold({COMM_EVENT_NAMED_LINE, channel, text, sender, line.second, 0});
    CharCliBroadcast(COMM_EVENT_NAMED_LINE, reinterpret_cast<uintptr_t>(&line));
    return 1;
}

// The player id is taken as given; CommCliOnChatPlayerLine tests its range before calling.
uint32_t CommCliOnServerPlayerText(uint32_t channel, const char16_t* text, uint32_t maxWords,
                                   uint32_t playerId) {
    if (!pLineOk(channel, text, maxWords)) return 0;
    const CommCliPlayerLine line{channel, text, playerId};
    pHold({COMM_EVENT_PLAYER_LINE, channel, text, {}, {}, playerId});
    CharCliBroadcast(COMM_EVENT_PLAYER_LINE, reinterpret_cast<uintptr_t>(&line));
    return 1;
}

// A refused line is logged by the checks above; the connection stays up.
uint32_t CommCliOnChatLine(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2b0);
    const uint32_t channel = in.U32();
    const std::u16string text = pCommField(in, COMM_LINE_CHARS);
    // One test after the last read covers all the fields, so no partly read line is posted.
    if (in.Ok()) CommCliOnServerText(channel, text.c_str(), COMM_LINE_CHARS);
    return 1;
}

uint32_t CommCliOnChatNamedLine(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2b1);
    const uint32_t channel = in.U32();
    const std::u16string text = pCommField(in, COMM_LINE_CHARS);
    const std::u16string sender = pCommField(in, COMM_NAME_CHARS);
    const std::u16string second = pCommField(in, COMM_NAME_CHARS);
    if (in.Ok())
        CommCliOnServerNamedText(channel, text.c_str(), COMM_LINE_CHARS, sender.c_str(),
                                 second.c_str(), COMM_NAME_CHARS);
    return 1;
}

uint32_t CommCliOnChatPlayerLine(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2b2);
    const uint32_t channel = in.U32();
    const std::u16string text = pCommField(in, COMM_LINE_CHARS);
    const uint32_t player = in.U32();
    if (!in.Ok()) return 1;
    // Ids run from 1 to CHAR_PLAYER_ID_MAX. A bad one drops the line but still answers 1, as for
    // the other refused lines.
    if (player == 0 || player > CHAR_PLAYER_ID_MAX) {
        LogPrintfA(kLogError, "CommCli: chat line from player %u dropped", player);
        return 1;
    }
    CommCliOnServerPlayerText(channel, text.c_str(), COMM_LINE_CHARS, player);
    return 1;
}
