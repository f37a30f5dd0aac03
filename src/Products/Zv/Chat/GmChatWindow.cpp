/*
 * Runs the chat window: a CChat record holds the state and tab, and SetState applies them to the
 * edit lines, tab strip, filters, log and mode button. Key actions and text changes in the lines
 * come up through pLineProc and OnChildNotify to the action methods. Send puts the tab's prefix
 * before the text, tries the local commands and gives the rest to the comm client. Drafts, names
 * and history are kept through the CtChatEdit calls. One window may exist at a time, and its tabs
 * have to be built before the first SetState.
 */
#include "Products/Zv/Chat/GmChatWindow.h"

#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmChatText.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/Chat.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Number and flag preferences.
constexpr uint32_t kPrefChatState = 1, kPrefChatTab = 2, kPrefChatHint = 47;
// Input actions.
constexpr uint32_t kActionCancel = 9, kActionSend = 20, kActionSendPad = 105, kActionToName = 22,
                   kActionHistoryPrev = 28, kActionHistoryNext = 31, kActionSlash = 192;
// Texts.
constexpr uint32_t kTextCaption = 845, kTextNameHint = 730, kTextWhisperHint = 729,
                   kTextChatHint = 728, kTextNoBlock = 715, kTextNotAllowed = 714,
                   kTextNone = 100267, kTextInsertTooLong = 63457;
constexpr uint32_t kNoticeChannel = 7;
// The edit line and the trim buffer are both given one more than this, to leave room for the
// terminator.
constexpr uint32_t kNameChars = 20;
constexpr uint32_t kInsertMaxChars = 120;
constexpr uint32_t kWarningChild = 0x1000000;
// Codes pLineProc sends to the window. They arrive in the same chain of tests as the
// CTLEDIT_NOTIFY codes and so have to differ from them.
constexpr uint32_t kNotifyTextColor = 12, kNotifyKeyAction = 13;
constexpr uint32_t kTabFlagObserving = 1, kTabFlagGuild = 2;

// One row per tab, indexed by tab number: the channel used for checks and colours, the character
// put before a sent text, and the input action that selects the tab.
struct TabRow {
    uint32_t channel;
    char16_t prefix;
    uint32_t action;
};
// The prefixes here also have to appear in pIsPrefix, or a typed prefix would get a second one in
// front of it.
constexpr TabRow kTabs[GM_CHAT_TABS] = {
    {3, u'!', 49}, {0, u'%', 53}, {9, u'@', 50}, {11, u'#', 51}, {12, u'$', 52}, {14, u'"', 3},
};

// The tabs in the order they are added, with their flags and label texts.
struct TabLabel {
    uint32_t tab;
    uint32_t flags;
    uint32_t text;
    uint32_t observingText;  // 0: the same text
};
// The order here is only the order on screen; the tab field keeps the number that kTabs uses. Tabs
// 1 and 2 depend on the guild, tabs 0 and 4 are off while observing, and tabs 3 and 5 are never
// switched off here.
constexpr TabLabel kTabLabels[GM_CHAT_TABS] = {
    {0, kTabFlagObserving, 722, 0}, {2, kTabFlagGuild, 723, 0},   {3, 0, 725, 724},
    {4, kTabFlagObserving, 726, 0}, {1, kTabFlagGuild, 16194, 0}, {5, 0, 727, 0},
};

// The filter buttons left to right: channel, text, text while observing.
struct FilterRow {
    uint32_t channel;
    uint32_t text;
    uint32_t observingText;
};
// A row's index is also its button's child id, so layout and notifications find the channel by
// position. The channels are not quite those of the tabs: the last row is channel 6, whereas the
// last tab uses 14.
constexpr FilterRow kFilters[GM_CHAT_TABS] = {
    {3, 718, 0}, {9, 717, 0}, {11, 720, 719}, {12, 721, 0}, {0, 27504, 0}, {6, 716, 0},
};

// The slash counts as a prefix although no tab has it, which lets a command go out unchanged from
// whichever tab is selected.
bool pIsPrefix(char16_t c) {
    for (char16_t p : {u'!', u'"', u'#', u'$', u'%', u'/', u'@'})
        if (c == p) return true;
    return false;
}

// Codes 9 to 13 are tab through carriage return. The terminator is not blank, so a loop that skips
// blanks stops at the end of the text.
bool pIsBlank(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// The hint needs both its preference flag and instance type 0. Send clears the flag after the
// first text, so the hint does not come back after that.
bool pChatHintApplies() { return PrGetFlag(kPrefChatHint) && MsCliGetInstanceType() == 0; }

// A missing edit frame gives an empty string. The buffer is zeroed, so it is terminated even if
// nothing is written to it, and its 20 extra characters exceed the message line's limit.
std::u16string pEditText(FrameId edit) {
    if (!edit) return {};
    char16_t buffer[GM_CHAT_TEXT_CHARS + 20] = {};
    CtlEditGetText(edit, GM_CHAT_TEXT_CHARS + 20, buffer);
    return buffer;
}

// A "/word argument" command: the word up to a blank, blanks skipped, the rest.
bool pSplitCommand(const char16_t* text, std::u16string* word, std::u16string* argument) {
    // Without a leading slash neither output is touched. "/wiki  iron ore" gives the word "wiki"
    // and the argument "iron ore"; blanks after the argument are kept. The word is appended to, so
    // it has to come in empty.
    if (text[0] != u'/') return false;
    const char16_t* p = text + 1;
    while (*p && !pIsBlank(*p)) word->push_back(*p++);
    while (pIsBlank(*p)) ++p;
    *argument = p;
    return true;
}

// Words and codes are parallel arrays of count entries. A miss gives -1, which leaves 0 free as a
// real code.
int32_t pFindWord(const std::u16string& word, const char16_t* const* words, const int32_t* codes,
                  uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (StrCmpIW(word.c_str(), words[i]) == 0) return codes[i];
    return -1;
}

void pOpenWiki(const std::u16string& argument) {
    // Zero filled, so the test before opening sees an empty string if no address was written.
    std::vector<char> url(512, 0);
    if (argument.empty()) {
        OsUrlBuild(OS_URL_KEY_WIKI, static_cast<uint32_t>(url.size()), url.data());
    } else {
        // The call without a buffer only asks for the size; the second call fills a buffer of
        // exactly that size.
        const uint32_t need = OsUrlBuildWikiSearch(argument.c_str(), 0, nullptr);
        url.assign(need, 0);
        OsUrlBuildWikiSearch(argument.c_str(), need, url.data());
    }
    if (url[0]) UiUrlOpenString(url.data());
}

// Lives in the frame's instance slot. The state and the tab start one past their valid ranges,
// meaning not set yet, which makes the first SetState do its full work.
struct CChat {
    FrameId frame;
    // Set at the first text sent from this window, when the current tab is written to the
    // preferences.
    uint32_t sent;
    uint32_t state = GM_CHAT_STATE_NONE;
    uint32_t tab = GM_CHAT_TABS;
    // The slot of the handler pushed in OnCreate. SetState swaps the proc in this slot rather than
    // pushing another.
    uint32_t handler;
    // The result of the last CheckText. Anything but 0 blocks sending and turns the line white.
    uint32_t textFlags;
    // Starts at 1, so the guild tabs are on until a GU_EVENT_LEFT arrives.
    uint32_t guildTabs = 1;
    // 1 from a tab switch made by key inside an edit line until the next character message.
    uint32_t bindAllUntilChar;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    FrameId Message() const { return Child(GM_CHAT_CHILD_MESSAGE); }
    FrameId Name() const { return Child(GM_CHAT_CHILD_NAME); }
    FrameId Tabs() const { return Child(GM_CHAT_CHILD_TABS); }

    void OnCreate(FrWord);
    void GiveWhisperNames();
    void BuildTabs();
    bool TabAvailable(uint32_t t) const;
    uint32_t ChooseTab(uint32_t wanted) const;
    void SetState(uint32_t newState, uint32_t newTab);
    void CheckText();
    void SetMessage(const char16_t* text);
    void UpdateMaxLength();
    void SetWarning(uint32_t textId);
    void Focus(FrameId edit);
    void Leave();
    void Send();
    void Whisper(const char16_t* name);
    void SelectTabAction(uint32_t action);
    void InsertText(const char16_t* text);
    void OnMessageAction(uint32_t action);
    void OnNameAction(uint32_t action);
    void OnChildNotify(const FrameNotify* n);
    void OnSystem(FrameMsg* msg, FrWord w, FrWord l);
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l);
};

// The one live window. OnCreate sets it, GmChatProc clears it on destroy, and GmChatSetState
// reaches the record through it.
CChat*& pCurrent() {
    static CChat* current = nullptr;
    return current;
}

// States 0 and 2: no background, and clicks fall through to the world.
uint32_t pTransparentProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            return 0;
        case FR_MSG_CLIENT_HIT_TEST:
        case FR_MSG_HIT_TEST:
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pNormalProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// The tabs' pages hold nothing: the log beside them shows every channel.
uint32_t pTabPageProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// Pushed on both edit lines: a key action reaches the window first, and the
// warning label sits beside the line on the side facing the screen's centre.
uint32_t pLineProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId line = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_ACTION_DOWN: {
            const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
            // The parent acts on the key during this call and may destroy the line while doing so,
            // hence the validity test before the line is used again.
            FrNotifyParent(line, kNotifyKeyAction, a->action, a->modifiers);
            if (!FrIsValid(line)) return 1;
            // The window answered the history, send and cancel keys itself.
            if (a->action == kActionCancel || a->action == kActionSend ||
                a->action == kActionSendPad || a->action == kActionHistoryPrev ||
                a->action == kActionHistoryNext)
                return 1;
            break;
        }
        case CTLEDIT_DRAWTEXT: {
            // The window names the colour; with none the line draws as it would.
            uint32_t colour = 0;
            // The window writes the colour through this pointer to a local, so the value is there
            // as soon as the call returns. 0 means no colour was named.
            FrNotifyParent(line, kNotifyTextColor, reinterpret_cast<FrWord>(&colour), 0);
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            if (!colour || !d) break;
            FrContentAddText(line, d->text, static_cast<uint32_t>(d->length), d->rect,
                             d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, colour,
                             d->record, d->items, 6);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            // The base lays out the line first; the label is then placed against the resulting
            // size.
            const uint32_t r = FrDefProc(msg, w, l);
            const FrameId label = FrGetChild(line, kWarningChild);
            if (!label) return r;
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(line, &at, &size, nullptr, nullptr);
            const FrameRect view = FrGetViewRect(line), screen = FrGetViewRect(FrGetRoot());
            const float cx = (view.left + view.right) / 2, cy = (view.bottom + view.top) / 2;
            const FrSize want = FrMeasure(label, FrSize{400, 200});
            const float x = cx < (screen.left + screen.right) / 2 ? size.width : -want.width;
            const float y = cy < (screen.bottom + screen.top) / 2 ? size.height : -want.height;
            FrSetPosition(label, FrPoint{x, y}, want);
            return r;
        }
    }
    return FrDefProc(msg, w, l);
}

// Builds the children, restores the draft and then picks the first state. The order matters:
// ChooseTab needs the tab buttons, and SetState needs the children and the handler slot.
void CChat::OnCreate(FrWord) {
    ASSERTMSG(pCurrent() == nullptr, "GmChat: a second chat window");
    pCurrent() = this;
    if (!ChatIsStarted()) ChatStart();
    FrSetCaption(frame, TextEncodeId(kTextCaption));
    FrCreate(frame, 0x4000, GM_CHAT_CHILD_STATE_SWITCH, GmChatBtnProc, 0, u"BtnStateSwitch");
    const FrameId message = FrCreate(frame, CTLEDIT_STYLE_IME | CTLEDIT_STYLE_KEEPSELECTION,
                                     GM_CHAT_CHILD_MESSAGE, UiCtlEdit, 0, u"EditMessage");
    FrPushHandler(message, pLineProc, 0);
    const FrameId name = FrCreate(frame, CTLEDIT_STYLE_IME, GM_CHAT_CHILD_NAME,
                                  UiCtlEditAutoCompleteSkin, 0, u"EditName");
    FrPushHandler(name, pLineProc, 0);
    CtlSend68W(name, kNameChars + 1);
    FrSendMsg(name, CTLEDIT_SETHINT, reinterpret_cast<FrWord>(TextEncodeId(kTextNameHint)), 0);
    FrCreate(frame, 0, GM_CHAT_CHILD_FILTERS, GmChatFiltersProc, 0, u"Filters");
    const FrameId log = FrCreate(frame, 0, GM_CHAT_CHILD_LOG, GmChatLogProc, 0, u"Log");
    FrSetZOrder(log, -1);
    // Hidden until SetState shows it, which it does in every state.
    FrShow(log, 0);
    FrSetForm(frame, u"GmChat");

    Array<char16_t> saved;
    uint32_t hadFocus = 0;
    // The draft goes in through CtlEditSetText rather than SetMessage, because CheckText would
    // index kTabs with a tab that is not set yet. The SetState call below checks the restored
    // text.
    CtChatEditGetSavedMessage(&saved, &hadFocus);
    if (saved.Count() && saved[0]) {
        CtlEditSetText(message, saved.Data());
        if (hadFocus) Focus(message);
    }
    saved.Clear();
    // Reset so that the message line's focus answer cannot carry over to the name line.
    hadFocus = 0;
    CtChatEditGetSavedName(&saved, &hadFocus);
    if (saved.Count() && saved[0]) {
        CtlEditSetText(name, saved.Data());
        if (hadFocus) Focus(name);
    } else if (const char16_t* last = CtChatEditGetLastWhisperName()) {
        CtlEditSetText(name, last);
    }
    // The state is still none here, so this only creates the tabs; the selection follows in
    // SetState.
    BuildTabs();

    // Has to be pushed before SetState, which replaces the proc in this slot.
    const uint32_t slot = FrPushHandler(frame, pNormalProc, 0);
    handler = slot;
    uint32_t s = PrGetNumber(kPrefChatState);
    // A stored state out of range falls back to closed, just as a stored tab out of range falls
    // back to 0 below.
    if (s >= GM_CHAT_STATE_NONE) s = GM_CHAT_STATE_CLOSED;
    uint32_t t = PrGetNumber(kPrefChatTab);
    // A whisper tab with no name to whisper to is not restored.
    if (t == GM_CHAT_TAB_WHISPER && pEditText(name).empty()) t = 0;
    t = ChooseTab(t < GM_CHAT_TABS ? t : 0);
    // The hint is shown in the message line, which a closed window hides, so the window starts in
    // the typing state instead.
    if (s == GM_CHAT_STATE_CLOSED && pChatHintApplies()) s = GM_CHAT_STATE_TYPING;
    SetState(s, t);

    GiveWhisperNames();
    // With these bindings a tab's key works while no edit line has the focus; OnSystem receives
    // the action and selects the tab.
    for (const TabRow& r : kTabs) FrBindAction(frame, r.action, 32);
    FrBindAction(frame, kActionSlash, 4);
    for (uint32_t e :
         {uint32_t{CT_EVENT_WHISPER_NAMES}, uint32_t{GU_EVENT_JOINED}, uint32_t{GU_EVENT_LEFT},
          uint32_t{GM_CHAT_EVENT_PREF_FLAG}, uint32_t{GM_CHAT_EVENT_INSERT_TEXT}})
        FrSubscribe(frame, e);
}

// The recent whisper names become the name line's suggestions.
void CChat::GiveWhisperNames() {
    Array<const char16_t*> names;
    CtChatEditGetWhisperNames(&names);
    // The names are joined into one block, each followed by a zero: "ab" and "cd" make six
    // characters. The size passed along counts those zeros, since the block cannot be measured as
    // a plain string.
    std::u16string words;
    for (uint32_t i = 0; i < names.Count(); ++i) {
        words += names[i];
        words.push_back(0);
    }
    const CtlEditAcWords w{words.c_str(), 0, static_cast<uint32_t>(words.size())};
    FrSendMsg(Name(), CTLEDITAC_SETWORDS, reinterpret_cast<FrWord>(&w), 0);
}

// A tab counts as available when its button exists and is enabled, so BuildTabs decides the answer
// when it disables tabs.
bool CChat::TabAvailable(uint32_t t) const {
    const FrameId tabs = Tabs();
    if (!tabs || t >= GM_CHAT_TABS) return false;
    // A tab's button has the complement of the tab number as its child id: tab 0 is 0xFFFFFFFF and
    // tab 5 is 0xFFFFFFFA.
    const FrameId tabButton = FrGetChild(tabs, ~t);
    return tabButton && FrIsEnabled(tabButton);
}

// Falls back to the lowest available tab. Tabs 3 and 5 are never disabled by BuildTabs, so once
// the strip is built there is one to find.
uint32_t CChat::ChooseTab(uint32_t wanted) const {
    if (TabAvailable(wanted)) return wanted;
    for (uint32_t t = 0; t < GM_CHAT_TABS; ++t)
        if (TabAvailable(t)) return t;
    ASSERTMSG(false, "GmChat: no tab is available");
    return 0;
}

// Replaces the whole strip when the guild, an observed preference or the window itself changes,
// keeping its visibility and, where possible, its selection.
void CChat::BuildTabs() {
    // Copied first, because tab is overwritten further down.
    const uint32_t selected = tab;
    bool visible = true;
    if (const FrameId old = Tabs()) {
        visible = FrIsVisible(old) != 0;
        FrDestroy(old);
    }
    const FrameId tabs = FrCreate(frame, 0, GM_CHAT_CHILD_TABS, GmChatPageProc, 0, u"Tabs");
    FrSetZOrder(tabs, -1);
    FrSetForm(frame, u"GmChat");
    const uint32_t observing = MsCliIsObserving();
    for (const TabLabel& t : kTabLabels) {
        const uint32_t text = observing && t.observingText ? t.observingText : t.text;
        CtlQuery64Args5(tabs, TextEncodeId(text), 0, t.tab, pTabPageProc, 0);
        const bool off = ((t.flags & kTabFlagObserving) && observing) ||
                         ((t.flags & kTabFlagGuild) && !guildTabs);
        if (off) FrSendMsg(tabs, CTLPAGE_DISABLETAB, t.tab, 0);
    }
    if (selected < GM_CHAT_TABS && TabAvailable(selected))
        FrSendMsg(tabs, CTLPAGE_SELECT, selected, 0);
    FrShow(tabs, visible ? 1 : 0);
    // Skipped during OnCreate, where no state has been chosen yet.
    if (state != GM_CHAT_STATE_NONE) {
        uint32_t next = GM_CHAT_TABS;
        // Looks upwards from the old tab, then starts over at 0. If the guild is left while tab 1
        // is selected, tabs 1 and 2 are off and the search ends at tab 3.
        for (uint32_t t = selected; t < GM_CHAT_TABS && next == GM_CHAT_TABS; ++t)
            if (TabAvailable(t)) next = t;
        const uint32_t keep = state;
        // With tab unset, SetState cannot return early and sends the selection to the new strip.
        // It also leaves the tab preference alone, since the old tab is out of range.
        tab = GM_CHAT_TABS;  // the new control shows no tab yet
        SetState(keep, ChooseTab(next < GM_CHAT_TABS ? next : 0));
    }
}

// Every text the window puts into the message line is checked (and kept).
void CChat::SetMessage(const char16_t* text) {
    CtlEditSetText(Message(), text);
    CheckText();
}

// Must run after each change of tab or name, as both alter the room left for the message. The
// extra 1 is for the terminator.
void CChat::UpdateMaxLength() {
    const uint32_t nameLength = static_cast<uint32_t>(pEditText(Name()).size());
    CtlSend68W(Message(), GmChatMessageMaxChars(tab, nameLength) + 1);
}

void CChat::SetWarning(uint32_t textId) {
    const FrameId line = Message();
    FrameId label = FrGetChild(line, kWarningChild);
    // No text means no label: it is destroyed rather than hidden, and created again for the next
    // warning.
    if (textId == kTextNone) {
        if (label) FrDestroy(label);
        return;
    }
    if (!label)
        label = FrCreate(line, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_RELAYOUT_PARENT, kWarningChild,
                         CtlTextMlProc, 0, nullptr);
    CtlTextMlSetText(label, TextEncodeId(textId));
    // Makes the line lay itself out again, and pLineProc then measures and places the label for
    // the new text.
    FrInvalidateLayout(line);
}

// Compares the line with its checked copy, marks the characters that differ, saves the draft and
// updates the warning. The tab has to be a real one, since it indexes kTabs.
void CChat::CheckText() {
    const uint32_t channel = kTabs[tab].channel;
    uint32_t unrestricted = 1;
    // The restriction is looked up for channels 3, 11 and 12 alone, and not while observing;
    // elsewhere the text counts as unrestricted.
    if ((channel == 3 || channel == 11 || channel == 12) && !MsCliIsObserving())
        unrestricted = MsCliChatUnrestricted();
    const std::u16string text = pEditText(Message());
    char16_t out[GM_CHAT_TEXT_CHARS];
    uint32_t flags = 0;
    GmChatTextCheck(out, text.c_str(), GM_CHAT_TEXT_CHARS, static_cast<int32_t>(GcGetTerritory()),
                    unrestricted, &flags);
    std::vector<uint32_t> marks(text.size(), 0);
    bool any = false;
    const size_t checked = StrLenW(out);
    for (size_t i = 0; i < text.size(); ++i) {
        // Characters beyond the end of the checked copy are marked as well. If "abc" comes back as
        // "a*", the marks are 0, 1, 1.
        marks[i] = (i >= checked || out[i] != text[i]) ? 1 : 0;
        any = any || marks[i];
    }
    // A count of 0 with a null pointer removes marks left from an earlier text.
    CtlEditCharMarksMsg m{any ? static_cast<uint32_t>(marks.size()) : 0,
                          any ? marks.data() : nullptr};
    FrSendMsg(Message(), CTLEDIT_SETCHARMARKS, reinterpret_cast<FrWord>(&m), 0);
    // The unsent text outlives the window (the next one shows it again).
    CtChatEditSetSavedMessage(text.c_str(), CtlEditFocusFrame() == Message() ? 1 : 0);
    // Acting only on a change keeps the label from being rebuilt at each keystroke.
    if (flags != textFlags) {
        textFlags = flags;
        SetWarning(flags & GM_CHAT_TEXT_NO_BLOCK      ? kTextNoBlock
                   : flags & GM_CHAT_TEXT_NOT_ALLOWED ? kTextNotAllowed
                                                      : kTextNone);
    }
}

// Applies a state and tab to all the children. Both values are stored before anything is sent, so
// a notification that comes back during the call sees the new values.
void CChat::SetState(uint32_t newState, uint32_t newTab) {
    ASSERTMSG(newState < GM_CHAT_STATE_NONE, "GmChat: state out of range");
    ASSERTMSG(newTab < GM_CHAT_TABS, "GmChat: tab out of range");
    // Repeating the current pair does nothing at all. BuildTabs clears tab to get past this test.
    if (newState == state && newTab == tab) return;
    const uint32_t oldState = state, oldTab = tab;
    state = newState;
    tab = newTab;
    const bool open = state == GM_CHAT_STATE_OPEN, closed = state == GM_CHAT_STATE_CLOSED;
    // Filters show in the open state only, the tabs and the message line in open and typing, and
    // the name line only on the whisper tab.
    FrShow(Child(GM_CHAT_CHILD_FILTERS), open);
    FrShow(Tabs(), !closed);
    FrShow(Message(), !closed);
    FrShow(Name(), !closed && tab == GM_CHAT_TAB_WHISPER);
    const FrameId log = Child(GM_CHAT_CHILD_LOG);
    FrShow(log, 1);
    FrSendMsg(log, GM_CHATLOG_SET_ACTIVE, open ? 1 : 0, 0);
    if (!closed)
        FrSetForm(frame,
                  tab == GM_CHAT_TAB_WHISPER ? u"GmChat-NameAndMessage" : u"GmChat-MessageOnly");
    // The open window takes clicks and paints its background; in the other two states the same
    // slot holds the transparent proc.
    FrSetHandler(frame, handler, open ? pNormalProc : pTransparentProc, 0);
    FrInvalidate(frame);
    FrInvalidateLayout(frame);
    FrSendMsg(Child(GM_CHAT_CHILD_STATE_SWITCH), GM_CHATBTN_SET_STATE, state, 0);
    FrSendMsg(Tabs(), GM_CHATPAGE_SET_STATE, state, 0);
    const uint32_t hint = tab == GM_CHAT_TAB_WHISPER ? kTextWhisperHint
                          : pChatHintApplies()       ? kTextChatHint
                                                     : 0;
    FrSendMsg(Message(), CTLEDIT_SETHINT,
              reinterpret_cast<FrWord>(hint ? TextEncodeId(hint) : nullptr), 0);
    // The new tab changes both the length limit and the channel's rules, so the text is measured
    // and checked again even though it has not changed.
    UpdateMaxLength();
    CheckText();
    // OnChildNotify ignores a selection equal to tab, so the strip's answer to this message does
    // not lead back here.
    if (tab != oldTab) FrSendMsg(Tabs(), CTLPAGE_SELECT, tab, 0);
    if (state != oldState) PrSetNumber(kPrefChatState, state);
    // The tab chosen at creation is not stored, because the old tab is out of range then. Send
    // stores it with the first text.
    if (oldTab < GM_CHAT_TABS && tab != oldTab) PrSetNumber(kPrefChatTab, tab);
}

void CChat::Focus(FrameId edit) {
    if (!edit) return;
    FrSetFocus(edit);
    // The caret goes to the end with nothing selected, so typing continues the existing text.
    const uint32_t end = static_cast<uint32_t>(pEditText(edit).size());
    CtlEditSetSelection(edit, end, end);
}

// Clearing through SetMessage also empties the saved draft. A window opened just for typing closes
// again, while an open one stays open.
void CChat::Leave() {
    SetMessage(u"");
    CtChatEditHistoryReset();
    FrSetFocus(0);
    if (state == GM_CHAT_STATE_TYPING) SetState(GM_CHAT_STATE_CLOSED, tab);
}

void CChat::Send() {
    const std::u16string message = pEditText(Message());
    if (message.empty()) return;
    const std::u16string name = pEditText(Name());
    // The name is used on the whisper tab alone; the other tabs ignore it.
    const std::u16string out = GmChatComposeText(message.c_str(), tab, name.c_str());
    bool blank = true;
    // Starts at 1 to skip the prefix. On tab 0 a single space becomes "! " and is dropped, and so
    // is a lone "/".
    for (size_t i = 1; i < out.size() && blank; ++i) blank = pIsBlank(out[i]);
    if (blank) return;
    // The line goes into the history as typed, without the tab's prefix, and before the command
    // runs, so local commands can be recalled too.
    CtChatEditAddHistory(message.c_str());
    if (!GmChatRunCommand(out.c_str())) {
        // A target goes along only with a slash command, and only while something is selected;
        // otherwise it is 0.
        const uint32_t target = out[0] == u'/' && AvGetSelection() ? AvGetTarget() : 0;
        if (!sent) {
            sent = 1;
            PrSetNumber(kPrefChatTab, tab);
        }
        if (tab == GM_CHAT_TAB_WHISPER && !name.empty()) CtChatEditAddWhisperName(name.c_str());
        CommCliSendText(out.c_str(), target);
    }
    if (pChatHintApplies()) {
        PrSetFlag(kPrefChatHint, 0);
        FrSendMsg(Message(), CTLEDIT_SETHINT, 0, 0);
    }
}

// Prepares a whisper. The name comes from the argument, else from the name line, else from the
// last whisper; if all three are missing, the name line gets the focus instead of the message
// line.
void CChat::Whisper(const char16_t* name) {
    ASSERTMSG(TabAvailable(GM_CHAT_TAB_WHISPER), "GmChat: the whisper tab is not available");
    SetState(state == GM_CHAT_STATE_CLOSED ? uint32_t{GM_CHAT_STATE_TYPING} : state,
             GM_CHAT_TAB_WHISPER);
    SetMessage(u"");
    if (name && name[0]) {
        char16_t trimmed[kNameChars + 1];
        CtNameTrimSuffix(trimmed, name, kNameChars + 1);
        CtlEditSetText(Name(), trimmed);
        // The line was limited for the previous name, and a longer name leaves less room for the
        // message.
        UpdateMaxLength();
        Focus(Message());
    } else if (!pEditText(Name()).empty()) {
        Focus(Message());
    } else if (const char16_t* last = CtChatEditGetLastWhisperName()) {
        CtlEditSetText(Name(), last);
        UpdateMaxLength();
        Focus(Message());
    } else {
        Focus(Name());
    }
}

// Runs a tab's key action. A closed window goes to typing, while an open one stays open. The
// action of a disabled tab has no effect.
void CChat::SelectTabAction(uint32_t action) {
    const uint32_t keep = state == GM_CHAT_STATE_CLOSED ? uint32_t{GM_CHAT_STATE_TYPING} : state;
    if (action == kActionSlash) {
        SetState(keep, tab);
        SetMessage(u"/");
        Focus(Message());
        return;
    }
    for (uint32_t t = 0; t < GM_CHAT_TABS; ++t) {
        if (kTabs[t].action != action) continue;
        if (t == GM_CHAT_TAB_WHISPER) {
            Whisper(nullptr);
        } else if (TabAvailable(t)) {
            SetState(keep, t);
            SetMessage(u"");
            Focus(Message());
        }
        return;
    }
}

void CChat::InsertText(const char16_t* text) {
    if (!text) return;
    // Opens the window fully rather than just for typing, and does so even if the text then proves
    // too long.
    if (state == GM_CHAT_STATE_CLOSED) SetState(GM_CHAT_STATE_OPEN, tab);
    std::u16string line = pEditText(Message());
    // The text is inserted whole or not at all: 100 characters take 20 more, but 21 get the notice
    // and leave the line as it was.
    if (line.size() + StrLenW(text) > kInsertMaxChars) {
        CommCliPostMessage(kNoticeChannel, TextEncodeId(kTextInsertTooLong));
        return;
    }
    line += text;
    UpdateMaxLength();
    SetMessage(line.c_str());
    CheckText();
}

void CChat::OnMessageAction(uint32_t action) {
    switch (action) {
        case kActionCancel:
            Leave();
            return;
        case kActionSend:
        case kActionSendPad:
            // The line may have been set without a change notice: check it as it stands.
            CheckText();
            // A flagged text stays in the line with its warning. An empty one passes this test:
            // Send returns at once and Leave still closes the typing window.
            if (textFlags == 0) {
                Send();
                Leave();
            }
            return;
        case kActionToName:
            Focus(Name());
            return;
        case kActionHistoryPrev:
        case kActionHistoryNext: {
            const char16_t* text =
                action == kActionHistoryPrev ? CtChatEditHistoryPrev() : CtChatEditHistoryNext();
            if (text) {
                SetMessage(text);
                CheckText();
            }
            return;
        }
    }
    // Tab keys count only in an empty line; once something is typed, they no longer switch tabs.
    if (!pEditText(Message()).empty()) return;
    for (uint32_t t = 0; t < GM_CHAT_TABS; ++t) {
        if (kTabs[t].action != action) continue;
        SelectTabAction(action);
        // The character of the tab's key must not land in the line.
        FrBindAllActions(frame, 5);
        // OnSystem lifts the binding at the next character message. Without this mark it would
        // stay in place and go on taking the keys.
        bindAllUntilChar = 1;
        return;
    }
}

// Send keys move on to the message line once a name is entered, and give up the focus when it is
// empty. Unlike Leave, cancelling here keeps the message.
void CChat::OnNameAction(uint32_t action) {
    if (action == kActionCancel) {
        FrSetFocus(0);
        if (state == GM_CHAT_STATE_TYPING) SetState(GM_CHAT_STATE_CLOSED, tab);
        return;
    }
    if (action == kActionSend || action == kActionSendPad || action == kActionToName) {
        if (action != kActionToName && pEditText(Name()).empty()) {
            FrSetFocus(0);
            if (state == GM_CHAT_STATE_TYPING) SetState(GM_CHAT_STATE_CLOSED, tab);
        } else {
            Focus(Message());
        }
        return;
    }
    // The history belongs to the message line, so its keys do nothing here. Tab keys are passed on
    // and work if the message is empty.
    if (action != kActionHistoryPrev && action != kActionHistoryNext) OnMessageAction(action);
}

void CChat::OnChildNotify(const FrameNotify* n) {
    switch (n->childId) {
        case GM_CHAT_CHILD_STATE_SWITCH:
            // The button toggles between closed and open; from the typing state it closes the
            // window.
            if (n->code == 6)
                SetState(state == GM_CHAT_STATE_CLOSED ? GM_CHAT_STATE_OPEN : GM_CHAT_STATE_CLOSED,
                         tab);
            break;
        case GM_CHAT_CHILD_MESSAGE:
            if (n->code == CTLEDIT_NOTIFY_CHANGED)
                CheckText();
            else if (n->code == kNotifyKeyAction)
                OnMessageAction(static_cast<uint32_t>(n->word1));
            else if (n->code == kNotifyTextColor && n->word1)
                *reinterpret_cast<uint32_t*>(n->word1) =
                    GmChatLineColor(tab, pEditText(Message()).c_str(), textFlags);
            else if (n->code == CTLEDIT_NOTIFY_FOCUS || n->code == CTLEDIT_NOTIFY_BLUR)
                CtChatEditSetSavedMessage(pEditText(Message()).c_str(),
                                          n->code == CTLEDIT_NOTIFY_FOCUS);
            break;
        case GM_CHAT_CHILD_NAME:
            if (n->code == CTLEDIT_NOTIFY_CHANGED) {
                // The name takes room from the message on the whisper tab, so the limit is set
                // again before the text is checked.
                UpdateMaxLength();
                CheckText();
                CtChatEditSetSavedName(pEditText(Name()).c_str(), 1);
            } else if (n->code == kNotifyKeyAction) {
                OnNameAction(static_cast<uint32_t>(n->word1));
            }
            break;
        case GM_CHAT_CHILD_LOG:
            if (n->code == GM_CHATLOG_NOTIFY_NAME)
                Whisper(reinterpret_cast<const char16_t*>(n->word1));
            break;
        case GM_CHAT_CHILD_TABS:
            // The comparison with tab filters out the echo of SetState's own selection and leaves
            // the user's picks.
            if (n->code == CTLPAGE_NOTIFY_SELECTED && n->word1 < GM_CHAT_TABS && n->word1 != tab) {
                const uint32_t picked = static_cast<uint32_t>(n->word1);
                SetState(state, picked);
                if (picked == GM_CHAT_TAB_WHISPER && pEditText(Name()).empty())
                    Focus(Name());
                else
                    Focus(Message());
            }
            break;
    }
}

void CChat::OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CHAR:
            if (bindAllUntilChar) {
                bindAllUntilChar = 0;
                FrUnbindAllActions(frame);
            }
            break;
        case FR_MSG_ACTION_DOWN: {
            const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
            SelectTabAction(a->action);
            break;
        }
        case FR_MSG_CHILD_NOTIFY:
            OnChildNotify(reinterpret_cast<const FrameNotify*>(w));
            break;
    }
    (void)l;
}

// Handles the window's own messages together with the events that OnCreate subscribed to.
void CChat::OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
    switch (msg->msgId) {
        case GM_CHAT_CLOSE:
            // Closing hides the lines but keeps their text; only Leave clears the message.
            SetState(GM_CHAT_STATE_CLOSED, tab);
            break;
        case GM_CHAT_FOCUS:
            // An empty visible name line comes first, because a whisper needs a name. With both
            // lines hidden the focus stays where it is.
            if (FrIsVisible(Name()) && pEditText(Name()).empty())
                Focus(Name());
            else if (FrIsVisible(Message()))
                Focus(Message());
            break;
        case GM_CHAT_OPEN:
            // Only a closed window is opened, so a typing window is not widened by this message.
            if (state == GM_CHAT_STATE_CLOSED) SetState(GM_CHAT_STATE_OPEN, tab);
            break;
        case GM_CHAT_OPEN_TYPING:
            if (state == GM_CHAT_STATE_CLOSED) SetState(GM_CHAT_STATE_TYPING, tab);
            break;
        case GM_CHAT_WHISPER:
            Whisper(reinterpret_cast<const char16_t*>(w));
            break;
        case CT_EVENT_WHISPER_NAMES:
            GiveWhisperNames();
            break;
        case GU_EVENT_JOINED:
        case GU_EVENT_LEFT:
            guildTabs = msg->msgId == GU_EVENT_JOINED ? 1 : 0;
            BuildTabs();
            break;
        case GM_CHAT_EVENT_PREF_FLAG:
            for (uint32_t id : {4u, 7u, 8u, 9u, 10u})
                if (w == id) BuildTabs();
            break;
        case GM_CHAT_EVENT_INSERT_TEXT:
            InsertText(reinterpret_cast<const char16_t*>(w));
            break;
    }
}

}  // namespace

uint32_t GmChatTabChannel(uint32_t tab) {
    ASSERTMSG(tab < GM_CHAT_TABS, "GmChat: tab out of range");
    return kTabs[tab].channel;
}

char16_t GmChatTabPrefix(uint32_t tab) {
    ASSERTMSG(tab < GM_CHAT_TABS, "GmChat: tab out of range");
    return kTabs[tab].prefix;
}

std::u16string GmChatComposeText(const char16_t* message, uint32_t tab, const char16_t* name) {
    ASSERTMSG(message != nullptr && tab < GM_CHAT_TABS, "GmChat: compose argument");
    // A text with its own prefix is returned unchanged, whatever the tab: "#go" on tab 0 stays
    // "#go", while "go" becomes "!go".
    if (pIsPrefix(message[0])) return message;
    std::u16string out(1, kTabs[tab].prefix);
    // The whisper form is quote, name, comma, message: the name "Foo" and the text "hi" give
    // "\"Foo,hi". A null name still leaves the comma.
    if (tab == GM_CHAT_TAB_WHISPER) {
        if (name) out += name;
        out += u',';
    }
    return out + message;
}

uint32_t GmChatLineColor(uint32_t tab, const char16_t* text, uint32_t textFlags) {
    ASSERTMSG(tab < GM_CHAT_TABS && text != nullptr, "GmChat: colour argument");
    // Commands and flagged texts are white on every tab.
    if (text[0] == u'/' || textFlags != 0) return 0xFFFFFFFFu;
    uint32_t colour = 0;
    // Tabs 0 and 5 take their channel's message colour, the others its sender colour.
    if (tab == 0 || tab == GM_CHAT_TAB_WHISPER)
        GmChatMessageColor(&colour, kTabs[tab].channel);
    else
        GmChatSenderColor(&colour, kTabs[tab].channel);
    return colour;
}

// Keeps prefix and message together within GM_CHAT_TEXT_CHARS. The whisper form also spends the
// name and a comma: a name of 10 uses 12 characters. The test returns 0 for an overlong name,
// where the unsigned subtraction would wrap.
uint32_t GmChatMessageMaxChars(uint32_t tab, uint32_t nameLength) {
    if (tab != GM_CHAT_TAB_WHISPER) return GM_CHAT_TEXT_CHARS - 1;
    const uint32_t used = nameLength + 2;
    return used < GM_CHAT_TEXT_CHARS ? GM_CHAT_TEXT_CHARS - used : 0;
}

// Returns 1 when the text was a local command and must not be sent, and 0 when the caller should
// send it.
uint32_t GmChatRunCommand(const char16_t* text) {
    std::u16string word, argument;
    if (!text || !pSplitCommand(text, &word, &argument)) return 0;
    // The dot words are recognised only with this instance flag; without it they fall through and
    // are sent like other text.
    if (MsCliGetInstanceFlag2()) {
        static const char16_t* const kWords[] = {u".chatDump", u".examine", u".toggleexamine"};
        static const int32_t kCodes[] = {4, 1, 2};
        switch (pFindWord(word, kWords, kCodes, 3)) {
            case 1:
                if (AvGetSelection() && argument.empty()) FrBroadcast(GM_CHAT_EVENT_EXAMINE, 0, 0);
                // Counts as handled even if nothing was selected or an argument was given, so the
                // word is not sent as chat.
                return 1;
            case 2:
                FrBroadcast(GM_CHAT_EVENT_TOGGLE_EXAMINE, 0, 0);
                return 1;
            case 4:
                CtChatDump();
                return 1;
        }
    }
    static const char16_t* const kHelpWords[] = {u"wiki",
                                                 u"help",
                                                 u"\uB3C4\uC6C0",
                                                 u"\uB3C4\uC6C0\uC918",
                                                 u"aide",
                                                 u"hilfe",
                                                 u"aiuto",
                                                 u"ayuda",
                                                 u"\u5E6B\u52A9",
                                                 u"\u5E2E\u52A9",
                                                 u"\u30D8\u30EB\u30D7",
                                                 u"pomoc"};
    // Parallel to the words above: wiki has code 0 and all the help words share code 1. An unknown
    // word gives -1 and matches neither case.
    static const int32_t kHelpCodes[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    switch (pFindWord(word, kHelpWords, kHelpCodes, 12)) {
        case 0:
            pOpenWiki(argument);
            return 1;
        case 1:
            FrBroadcast(GM_CHAT_EVENT_HELP, 0, 0);
            return 1;
    }
    return 0;
}

// Both values have to be in range, as SetState asserts, and the frame has to be the live window's.
void GmChatSetState(FrameId chat, uint32_t state, uint32_t tab) {
    CChat* c = pCurrent();
    ASSERTMSG(c != nullptr && c->frame == chat, "GmChat: no such chat window");
    c->SetState(state, tab);
}

uint32_t GmChatProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                // Done here, before the message goes on to CtlInstance, while the instance slot
                // still leads to the record. Left set, the pointer would make the next OnCreate
                // assert.
                if (pCurrent() == reinterpret_cast<CChat*>(*msg->instance)) pCurrent() = nullptr;
            }
            break;
        case GM_CHAT_IS_CLOSED:
            return CtlInstanceGet<CChat>(msg)->state == GM_CHAT_STATE_CLOSED ? 1 : 0;
        case FR_MSG_MEASURE:
            CtlMeasureKeepProposed(reinterpret_cast<const FrameMeasureMsg*>(w));
            return 0;
    }
    return CtlInstance<CChat>::Proc(msg, w, l);
}

// The six filter buttons: each is on while its channel shows.
uint32_t GmChatFiltersProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const uint32_t observing = MsCliIsObserving();
            for (uint32_t i = 0; i < GM_CHAT_TABS; ++i) {
                const FilterRow& f = kFilters[i];
                ASSERTMSG(CtChatChannelFilterPref(f.channel) != CT_PREF_NONE,
                          "GmChat: a filter channel without a preference");
                const uint32_t text = observing && f.observingText ? f.observingText : f.text;
                const FrameId b = FrCreate(frame, CTLBTN_STYLE_TOGGLE, i, UiCtlBtn,
                                           reinterpret_cast<FrWord>(TextEncodeId(text)), nullptr);
                // The preference says hidden while the button says shown, so the value is inverted
                // here and again when a click is stored.
                CtlSend65W(b, CtChatIsChannelFiltered(f.channel) ? 0 : 1);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            // The width is shared equally: 300 gives six cells of 50, and button 2 starts at x =
            // 100.
            const float cell = size.width / float{GM_CHAT_TABS};
            for (uint32_t i = 0; i < GM_CHAT_TABS; ++i)
                if (const FrameId b = FrGetChild(frame, i))
                    FrSetPosition(b, FrPoint{cell * static_cast<float>(i), 0},
                                  FrSize{cell, size.height});
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The id is tested first because it indexes kFilters. A checked button stores 0,
            // meaning the channel is not filtered.
            if (n->childId < GM_CHAT_TABS &&
                (n->code == CTLBTN_NOTIFY_CHECKED || n->code == CTLBTN_NOTIFY_UNCHECKED))
                PrSetFlag(CtChatChannelFilterPref(kFilters[n->childId].channel),
                          n->code == CTLBTN_NOTIFY_CHECKED ? 0 : 1);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}
