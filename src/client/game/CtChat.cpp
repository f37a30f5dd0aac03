/*
 * Keeps the chat state behind free functions: a capped log of lines, the sent texts with a cursor
 * for stepping through them, two saved edit texts and the recent whisper names. All of it sits in
 * one State that pS creates on first use and CtChatShutdown deletes. Filtering is applied on
 * reading, not on adding: the log takes lines of every channel, and CtChatDumpText asks the
 * preferences about each one. Text pointers handed out point into this state, so they last only
 * while their entry does.
 */
#include "client/game/CtChat.h"

#include <deque>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

struct Line {
    uint32_t channel;
    std::u16string text;
};

struct Saved {
    std::u16string text;
    uint32_t focus = 0;
};

struct State {
    std::deque<Line> log;  // oldest first
    std::vector<std::u16string> history;
    uint32_t cursor = 0;  // history.size(): behind the newest
    Saved message, name;
    std::deque<std::u16string> whisper;  // most recent first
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

void pCopyOut(const Saved& saved, Array<char16_t>* out, uint32_t* hadFocus) {
    ASSERT(out && hadFocus);
    out->Clear();
    for (char16_t c : saved.text) out->Append(c);
    out->Append(0);
    *hadFocus = saved.focus;
}

}  // namespace

// Leaves the slot null, so a later call starts again with an empty state instead of touching the
// deleted one. The dump receiver is not part of State and stays set.
void CtChatShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

uint32_t CtChatChannelFilterPref(uint32_t channel) {
    ASSERTMSG(channel < CT_CHANNELS, "CtChat: channel out of range");
    switch (channel) {
        case 0:
            return 4;
        // Channels 1 and 11 share preference 9, so that one flag hides both.
        case 1:
        case 11:
            return 9;
        case 3:
            return 8;
        case 6:
            return 6;
        case 9:
            return 7;
        case 12:
            return 10;
        default:
            return CT_PREF_NONE;
    }
}

uint32_t CtChatIsChannelFiltered(uint32_t channel) {
    const uint32_t pref = CtChatChannelFilterPref(channel);
    // The test for CT_PREF_NONE comes first, so PrGetFlag is not asked about a channel without a
    // preference, such as channel 2.
    return pref != CT_PREF_NONE && PrGetFlag(pref) ? 1u : 0u;
}

uint32_t CtChatChannelIsHidden(uint32_t channel) { return CtChatIsChannelFiltered(channel); }

void CtChatLogAdd(uint32_t channel, ConstEncodedText text) {
    ASSERTMSG(channel < CT_CHANNELS, "CtChat: channel out of range");
    if (!text) return;
    State& s = pS();
    s.log.push_back({channel, text});
    if (s.log.size() > CT_LOG_LINES) s.log.pop_front();
}

const char16_t* CtChatLogEnum(uint32_t* cursor, uint32_t* channel) {
    ASSERT(cursor && channel);
    const State& s = pS();
    if (*cursor >= s.log.size()) {
        *channel = CT_CHANNELS;
        return nullptr;
    }
    // The cursor is a plain index that moves on before the line is returned. Once the log is full,
    // each added line shifts the rest down by one, so finish a walk before adding more.
    const Line& line = s.log[(*cursor)++];
    *channel = line.channel;
    return line.text.c_str();
}

void CtChatDumpText(Array<char16_t>* out) {
    ASSERT(out);
    out->Clear();
    uint32_t cursor = 0, channel = CT_CHANNELS;
    while (const char16_t* text = CtChatLogEnum(&cursor, &channel)) {
        // Skipping is fine here because CtChatLogEnum has already advanced the cursor.
        if (CtChatIsChannelFiltered(channel)) continue;
        for (const char16_t* p = text; *p; ++p) out->Append(*p);
        out->Append(u'\n');
    }
    out->Append(u'\0');
}

namespace {
CtChatDumpProc& pDumpReceiver() {
    static CtChatDumpProc proc = nullptr;
    return proc;
}
}  // namespace

void CtChatSetDumpReceiver(CtChatDumpProc proc) { pDumpReceiver() = proc; }

void CtChatDump() {
    if (!pDumpReceiver()) return;
    Array<char16_t> text;
    CtChatDumpText(&text);
    // The array dies when this function returns, so a receiver that needs the text later must copy
    // it.
    pDumpReceiver()(text.Data());
}

void CtChatEditAddHistory(const char16_t* text) {
    ASSERT(text);
    State& s = pS();
    if (s.history.empty() || s.history.back() != text) {
        s.history.emplace_back(text);
        if (s.history.size() > CT_HISTORY_MAX) s.history.erase(s.history.begin());
    }
    // Done for a repeated text too, and after the erase, so the cursor ends behind the newest
    // entry whichever way the list changed.
    s.cursor = uint32_t(s.history.size());
}

const char16_t* CtChatEditHistoryPrev() {
    State& s = pS();
    if (s.cursor == 0) return nullptr;
    return s.history[--s.cursor].c_str();
}

const char16_t* CtChatEditHistoryNext() {
    State& s = pS();
    // With three entries and the cursor at 1, the first call returns entry 2; the next finds 3 >=
    // 3, parks the cursor at 3 and returns null.
    if (s.cursor + 1 >= s.history.size()) {
        s.cursor = uint32_t(s.history.size());
        return nullptr;
    }
    return s.history[++s.cursor].c_str();
}

void CtChatEditHistoryReset() { pS().cursor = uint32_t(pS().history.size()); }

void CtChatEditSetSavedMessage(const char16_t* text, uint32_t hasFocus) {
    pS().message = {text ? text : u"", hasFocus};
}
void CtChatEditGetSavedMessage(Array<char16_t>* out, uint32_t* hadFocus) {
    pCopyOut(pS().message, out, hadFocus);
}
void CtChatEditSetSavedName(const char16_t* text, uint32_t hasFocus) {
    pS().name = {text ? text : u"", hasFocus};
}
void CtChatEditGetSavedName(Array<char16_t>* out, uint32_t* hadFocus) {
    pCopyOut(pS().name, out, hadFocus);
}

void CtChatEditAddWhisperName(const char16_t* name) {
    if (!name || !name[0]) return;
    State& s = pS();
    // A name already in front changes nothing, so no event goes out.
    if (!s.whisper.empty() && s.whisper.front() == name) return;
    for (auto it = s.whisper.begin(); it != s.whisper.end(); ++it)
        if (*it == name) {
            s.whisper.erase(it);
            break;
        }
    s.whisper.emplace_front(name);
    if (s.whisper.size() > CT_WHISPER_NAMES) s.whisper.pop_back();
    CharCliBroadcast(CT_EVENT_WHISPER_NAMES);
}

void CtChatEditGetWhisperNames(Array<const char16_t*>* out) {
    ASSERT(out);
    // Adds to whatever the array already holds; the caller clears it if needed.
    for (const std::u16string& n : pS().whisper) out->Append(n.c_str());
}

const char16_t* CtChatEditGetLastWhisperName() {
    const State& s = pS();
    return s.whisper.empty() ? nullptr : s.whisper.front().c_str();
}

void CtNameTrimSuffix(char16_t* dest, const char16_t* name, uint32_t capacity) {
    ASSERT(dest && name && capacity > 0);
    uint32_t end = 0;
    for (uint32_t i = 0; name[i]; ++i) {
        const bool wordStart = i == 0 || name[i - 1] == u' ';
        // Only a bracket at the start of a word ends the name: "Ann Lee (2)" stops at index 8 and
        // loses its blank to give 7 characters, while "Ann(2)" is kept whole. A name that begins
        // with a bracket gives an empty text.
        if (wordStart && (name[i] == u'(' || name[i] == u'[')) break;
        end = i + 1;
    }
    while (end > 0 && name[end - 1] == u' ') --end;
    const uint32_t n = end < capacity - 1 ? end : capacity - 1;
    for (uint32_t i = 0; i < n; ++i) dest[i] = name[i];
    dest[n] = 0;
}
