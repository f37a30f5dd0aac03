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

namespace {

constexpr uint32_t kSendText = 0x6A;
// Posted texts kept alive for the chat windows that hold on to them.
constexpr uint32_t kPostedKept = 64;

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgDef k0x6A[] = {kSendText, MsgField(MSG_FIELD_BLOCK, COMM_TEXT_CHARS * 2), U32};
const MsgSendEntry kSend[] = {{k0x6A, uint32_t(std::size(k0x6A))}};

struct State {
    std::deque<std::u16string> sent;  // newest at the back
    std::deque<std::u16string> posted;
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

uint32_t pBoundedLen(const char16_t* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (s[i] == 0) return i;
    return n;
}

}  // namespace

void CommCliRegister() { MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), nullptr, 0); }

void CommCliShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

uint32_t CommCliSendText(const char16_t* text, uint32_t targetAgentId) {
    ASSERT(text);
    char16_t field[COMM_TEXT_CHARS] = {};
    StrCopyW(field, text, COMM_TEXT_CHARS);
    State& s = pS();
    s.sent.emplace_back(field);
    if (s.sent.size() > COMM_SENT_RING) s.sent.pop_front();
    const uintptr_t w[] = {kSendText, reinterpret_cast<uintptr_t>(field), targetAgentId};
    return CharMsgSend(w, 3);
}

const char16_t* CommCliGetSentText(uint32_t back) {
    const State& s = pS();
    if (back >= s.sent.size()) return nullptr;
    return s.sent[s.sent.size() - 1 - back].c_str();
}

void CommCliPostMessage(uint32_t channel, ConstEncodedText text) {
    ASSERTMSG(channel < COMM_CHANNELS, "CommCli: channel out of range");
    if (!text) return;
    State& s = pS();
    s.posted.emplace_back(text);
    if (s.posted.size() > kPostedKept) s.posted.pop_front();
    CharCliBroadcast(COMM_EVENT_LINE, channel,
                     reinterpret_cast<uintptr_t>(s.posted.back().c_str()));
}

void CommCliClearCache() {
    State& s = pS();
    s.sent.clear();
    s.posted.clear();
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
    if (!sender || pBoundedLen(sender, nameChars) == nameChars ||
        (second && pBoundedLen(second, nameChars) == nameChars)) {
        LogPrintfA(kLogError, "CommCli: chat line with a name without end dropped");
        return 0;
    }
    const CommCliNamedLine line{channel, text, sender, second ? second : u""};
    CharCliBroadcast(COMM_EVENT_NAMED_LINE, reinterpret_cast<uintptr_t>(&line));
    return 1;
}

uint32_t CommCliOnServerPlayerText(uint32_t channel, const char16_t* text, uint32_t maxWords,
                                   uint32_t playerId) {
    if (!pLineOk(channel, text, maxWords)) return 0;
    const CommCliPlayerLine line{channel, text, playerId};
    CharCliBroadcast(COMM_EVENT_PLAYER_LINE, reinterpret_cast<uintptr_t>(&line));
    return 1;
}
