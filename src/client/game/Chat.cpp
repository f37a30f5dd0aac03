/*
 * Passes each accepted chat line to the history and then to the log window or, with none set, to a
 * count of unseen lines. It also keeps a name list gathered from friend and guild records. One
 * static State holds all of this. The names live from ChatStart to ChatStop and are rebuilt by
 * social events in between, while the window and the unseen count are untouched by starting and
 * stopping.
 */
#include "client/game/Chat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "client/game/CtChat.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"

namespace {

struct State {
    bool started = false;
    ChatLogWindowProc window = nullptr;
    uint32_t unseen = 0;  // the newest lines of the history no log window has shown
    std::vector<std::u16string> names;
};

State& pS() {
    static State s;
    return s;
}

void pRebuildNames() {
    std::vector<std::u16string>& names = pS().names;
    names.clear();
    uint32_t cursor = 0;
    while (const FriendRecord* r = FriendEnum(&cursor))
        if (r->type == 1) names.emplace_back(r->characterName);
    cursor = 0;
    while (const GuCliMember* m = GuCliNextMember(&cursor)) names.emplace_back(m->characterName);
    // unique drops only neighbouring duplicates, so the sort must come first; someone who is both
    // friend and guild member is then listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.erase(std::remove(names.begin(), names.end(), std::u16string()), names.end());
}

}  // namespace

void ChatSetLogWindow(ChatLogWindowProc proc) {
    pS().window = proc;
    if (proc) pS().unseen = 0;
}

uint32_t ChatGetUnseenCount() { return pS().unseen; }

uint32_t ChatHasLogWindow() { return pS().window ? 1u : 0u; }

void ChatStart() {
    pS().started = true;
    pRebuildNames();
}

void ChatStop() {
    pS().started = false;
    pS().names.clear();
}

uint32_t ChatIsStarted() { return pS().started ? 1u : 0u; }

void ChatLogAddText(ConstEncodedText text, uint32_t channel) {
    if (!text || channel >= CT_CHANNELS) {
        LogPrintfA(kLogError, "Chat: line on channel %u dropped", channel);
        return;
    }
    CtChatLogAdd(channel, text);
    if (pS().window)
        pS().window(text, channel);
    else if (pS().unseen < CT_LOG_LINES)
        ++pS().unseen;
}

void ChatOnSocialEvent(uint32_t event) {
    (void)event;
    if (pS().started) pRebuildNames();
}

uint32_t ChatGetNameCount() { return uint32_t(pS().names.size()); }

// The pointer leads into the list's own string, so it is good only until the next rebuild or
// ChatStop.
const char16_t* ChatGetName(uint32_t index) {
    return index < pS().names.size() ? pS().names[index].c_str() : nullptr;
}
