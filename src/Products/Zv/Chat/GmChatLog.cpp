// The chat log: a scroll view over a frame list of chat lines, fed by the
// comm client's line events and the chat module, that keeps the newest line
// in view unless the reader scrolled back and fades lines out while the chat
// window is closed.
#include "Products/Zv/Chat/GmChatLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCliNames.h"
#include "client/game/Chat.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kViewStyle = 0x24880;
// AddLine drops this channel; the two sender handlers test for it too, before they spend work on
// encoding a text.
constexpr uint32_t kIgnoredChannel = 7;
// The range of preference flags, both ends included, whose change makes the log reapply visibility
// to its lines.
constexpr uint32_t kPrefFirst = 4, kPrefLast = 10;
constexpr float kContentLeftMargin = 12.0f;
// The mouse flags that view and list get while the window is open; while it is closed both have
// all their flags cleared.
constexpr uint32_t kActiveSet = FR_MOUSE_LEFT | FR_MOUSE_HOVER;
constexpr uint32_t kActiveClear = FR_MOUSE_DROP_TARGET | FR_MOUSE_WHEEL;

struct CChatLog;

// The log the chat module feeds, while one exists.
CChatLog*& pCurrentLog() {
    static CChatLog* log = nullptr;
    return log;
}

uint32_t pContentMargins(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        *reinterpret_cast<FrameRect*>(l) = FrameRect{kContentLeftMargin, 0, 0, 0};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Opacity at once, ending any fade in progress.
void pSetOpacityNow(FrameId frame, float alpha) {
    FrFadeAlpha(frame, FR_FADE_FROM, alpha, alpha, 0);
}

// The last scroll position that still fills a page: max 99 and page 20 give 80. The sum is in 64
// bits because short content makes it negative, as max 9 and page 20 give -10, where unsigned
// arithmetic would wrap to a huge position. Callers that scroll clamp it to 0.
int64_t pEnd(const CtlViewScrollInfo& s) { return int64_t{s.max} - s.page + 1; }

// A page of 0 counts as being at the end, so a view with no extent yet goes to the newest line at
// its first layout. Content shorter than the page also counts, its end being 0 or less.
bool pAtEnd(const CtlViewScrollInfo& s) { return s.page == 0 || int64_t{s.pos} >= pEnd(s); }

void pScrollToEnd(FrameId view) {
    CtlViewScrollInfo s{};
    CtlViewGetVScroll(view, &s);
    const int64_t end = pEnd(s);
    CtlSend7FFFFFF4W(view, static_cast<uint32_t>(end > 0 ? end : 0));
}

// Pushed on the log's view: a view at its end before a layout is at the new
// end after it. The view's own size notification misses the growth when the
// list has already taken its new size, so the log follows at every layout.
uint32_t pFollowEnd(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId != FR_MSG_LAYOUT) return FrDefProc(msg, w, l);
    const FrameId view = msg->frameId;
    // Read before the default handling, which may move the end. A view at position 80 with its end
    // at 80 is still a follower when the end becomes 95; tested afterwards, it would look scrolled
    // back.
    CtlViewScrollInfo before{};
    CtlViewGetVScroll(view, &before);
    const uint32_t r = FrDefProc(msg, w, l);
    if (FrIsValid(view) && pAtEnd(before)) pScrollToEnd(view);
    return r;
}

// Line ids run from 0 to lineCount - 1 and double as timer ids on the log's frame. Once the list
// is full, ids are reused rather than added. The labels are indexed by template type.
struct CChatLog {
    FrameId frame;
    uint32_t lineCount;
    uint32_t active;
    std::u16string labels[2];

    FrameId View() const { return FrGetChild(frame, 0); }
    FrameId List() const { return CtlQuery7FFFFFFC(View()); }

    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, 0, ~0u);
        const FrameId view = FrCreate(frame, kViewStyle, 0, UiCtlView, 0, nullptr);
        CtlSend7FFFFFF5Args3(view, 0, CtlFrameListProc, 0);
        FrPushHandler(view, pFollowEnd, 0);
        // Comes after the list has been set as the view's content, as List() asks the view for it.
        FrPushHandler(List(), pContentMargins, 0);
        // The history shows faded, but for the lines that came while no log existed
        // (the greetings said as the map is entered).
        uint32_t cursor = 0, channel = CT_CHANNELS, total = 0;
        while (CtChatLogEnum(&cursor, &channel)) ++total;
        // The unseen lines are taken to be the last ones: with 50 in the history and 3 unseen,
        // entries 0 to 46 are added faded and 47 to 49 bright. Without the limit, 8 unseen of 5
        // would wrap total - fresh below zero.
        const uint32_t fresh = std::min(ChatGetUnseenCount(), total);
        cursor = 0;
        for (uint32_t i = 0; const char16_t* text = CtChatLogEnum(&cursor, &channel); ++i)
            AddLine(channel, text, i < total - fresh ? 1 : 0);
        RequestLabels();
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        // Spoken lines come through the chat module (ChatSetLogWindow below).
        for (uint32_t e : {uint32_t{COMM_EVENT_LINE}, uint32_t{COMM_EVENT_NAMED_LINE},
                           uint32_t{COMM_EVENT_PLAYER_LINE}, uint32_t{GM_CHAT_EVENT_FILTER_LEVEL},
                           uint32_t{GM_CHAT_EVENT_PREF_FLAG}})
            FrSubscribe(frame, e);
        // Set before the callback is registered: OnChatModuleLine finds the log through this
        // pointer and drops the line when it is null.
        pCurrentLog() = this;
        ChatSetLogWindow(OnChatModuleLine);
        // Lines that came before this log existed (the server's welcome at entry).
        CommCliTakeHeldLines(TakeHeldLine, this);
    }

    // Rebuilds the event's own record from the held one, so a late line takes the same path as a
    // live one and shows bright. Events other than the two with a sender are added as plain lines.
    static void TakeHeldLine(const CommCliHeldLine* h, void* context) {
        CChatLog* log = static_cast<CChatLog*>(context);
        if (h->event == COMM_EVENT_NAMED_LINE) {
            const CommCliNamedLine line{h->channel, h->text, h->sender, h->second};
            log->OnNamedLine(&line);
        } else if (h->event == COMM_EVENT_PLAYER_LINE) {
            const CommCliPlayerLine line{h->channel, h->text, h->playerId};
            log->OnPlayerLine(&line);
        } else {
            log->AddLine(h->channel, h->text, 0);
        }
    }

    ~CChatLog() {
        // A log that is no longer the current one must not unhook the one that replaced it.
        if (pCurrentLog() != this) return;
        pCurrentLog() = nullptr;
        ChatSetLogWindow(nullptr);
    }

    static void OnChatModuleLine(ConstEncodedText text, uint32_t channel) {
        if (CChatLog* log = pCurrentLog()) log->AddLine(channel, text, 0);
    }

    // The last argument comes back in FR_MSG_TEXT_DECODED and is the index into labels. Until the
    // answer arrives links show without a label; the handler then reformats the lines.
    void RequestLabels() {
        FrRequestText(frame, TextEncodeId(GM_CHAT_TEXT_LABEL_SKILLS), 0);
        FrRequestText(frame, TextEncodeId(GM_CHAT_TEXT_LABEL_EQUIP), 1);
    }

    // The next line is looked up from the current id after f returns, so f must not remove or move
    // the line it is given. An empty list leaves item at 0 and f is not called.
    template <class F>
    void ForEachLine(F f) {
        const FrameId list = List();
        FrameId item = 0;
        uint32_t id = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            f(item, id);
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &item, &id);
        }
    }

    static uint32_t Faded(FrameId line) {
        uint32_t faded = 0;
        FrSendMsg(line, GM_CHATLINE_GET_FADED, reinterpret_cast<FrWord>(&faded), 0);
        return faded;
    }

    // The common end of all the sources: history, held lines, comm events and the chat module. A
    // line of history starts marked as faded and transparent, others start bright.
    void AddLine(uint32_t channel, EncodedText text, uint32_t history) {
        if (channel >= CT_CHANNELS || !text) {
            LogPrintfA(kLogError, "GmChatLog: a line on channel %u dropped", channel);
            return;
        }
        if (channel == kIgnoredChannel) return;
        const FrameId view = View(), list = List();
        FrameId item = 0;
        uint32_t id = 0;
        // A full log recycles its first line: the frame and its id move to the end and take the
        // new text, so the number of frames stays at the maximum.
        if (lineCount == GM_CHATLOG_LINES_MAX) {
            CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
            ASSERT(item != 0);
            if (active && CtlQuery72W(list, id)) {
                CtlViewScrollInfo s{};
                CtlViewGetVScroll(view, &s);
                // Moving the first line away shifts the rest up by its height. For a reader who
                // scrolled back the position goes down by the same amount, so the text stays put:
                // 100 with a line of 18 becomes 82, and 10 becomes 0.
                if (int64_t{s.pos} < pEnd(s)) {
                    FrSize size{};
                    FrGetGeometry(item, nullptr, &size, nullptr, nullptr);
                    const int64_t up = std::lround(size.height);
                    CtlSend7FFFFFF4W(view, static_cast<uint32_t>(s.pos > up ? s.pos - up : 0));
                }
            }
            CtlSend73Args3(list, id, CTLFRAMELIST_MOVE_END, 0);
        } else {
            // The id is the count before the increment, so the first line gets 0.
            id = lineCount++;
            item = CtlQuery65Args4(list, 0, id, GmChatLineProc, 0);
            FrSetMouseFlags(item, 0, ~0u);
        }
        const GmChatLineText t{text, channel};
        FrSendMsg(item, GM_CHATLINE_SET_TEXT, reinterpret_cast<FrWord>(&t), 0);
        FrSendMsg(item, GM_CHATLINE_SET_FADED, history, 0);
        // A line on a hidden channel is still stored, so it can appear when the preference
        // changes.
        CtlSend79Args2(list, id, CtChatChannelIsHidden(channel) ? 0 : 1);
        pSetOpacityNow(item, history ? 0.0f : 1.0f);
        // With the window closed nobody is scrolling, so the view is sent as far down as it goes.
        // With it open, pFollowEnd decides whether to follow.
        if (!active) CtlSend7FFFFFF4W(view, UINT32_MAX);
        // SetActive and ShowAllByChannel read the channel back from here to judge visibility.
        FrSetUserData(item, channel);
        // A recycled id may still have the timer of its former text running, which would fade the
        // new text too early.
        FrKillTimer(frame, id);
        FrSetTimer(frame, id, GM_CHATLOG_FADE_DELAY);
    }

    // Opening brings every line to full opacity, faded or not, and leaves out only hidden
    // channels. The faded flags are kept, so closing can tell old lines from recent ones.
    void SetActive(uint32_t on) {
        active = on ? 1 : 0;
        for (FrameId f : {View(), List()}) {
            if (active)
                FrSetMouseFlags(f, kActiveSet, kActiveClear);
            else
                FrSetMouseFlags(f, 0, ~0u);
        }
        CtlViewShowScrollBars(View(), active);
        const FrameId list = List();
        ForEachLine([&](FrameId line, uint32_t id) {
            const bool hidden = CtChatChannelIsHidden(FrGetUserData(line)) != 0;
            if (active) {
                pSetOpacityNow(line, 1.0f);
                CtlSend79Args2(list, id, hidden ? 0 : 1);
            } else {
                // A line whose timer ran out while the window was open was only marked; it
                // disappears here. One still within its delay stays until its own timer fires.
                CtlSend79Args2(list, id, !hidden && !Faded(line) ? 1 : 0);
            }
        });
    }

    // Looks at the channel alone and not at the faded flag, so a preference change also brings
    // back lines that had faded, whether the window is open or closed.
    void ShowAllByChannel() {
        const FrameId list = List();
        ForEachLine([&](FrameId line, uint32_t id) {
            pSetOpacityNow(line, 1.0f);
            CtlSend79Args2(list, id, CtChatChannelIsHidden(FrGetUserData(line)) ? 0 : 1);
        });
    }

    void Reformat() {
        ForEachLine([](FrameId line, uint32_t) { FrSendMsg(line, GM_CHATLINE_REFORMAT, 0, 0); });
    }

    // The timer id is the line's id, and an id the list does not know is ignored. The flag is set
    // even while the window is open, but the visible fade waits for a closed window.
    void OnTimer(uint32_t id) {
        const FrameId line = CtlQuery69W(List(), id);
        if (!line) return;
        FrSendMsg(line, GM_CHATLINE_SET_FADED, 1, 0);
        if (!active) FrFadeAlpha(line, 0, 1.0f, 0.0f, GM_CHATLOG_FADE_TIME);
    }

    // A label request arrives in the middle of the line's rewrite, so the array must be filled
    // before this returns. It needs the closing zero, which pLabelOfLog asserts.
    void OnLineNotify(const CtlFrameListItemNotify* n) {
        ASSERT(n != nullptr);
        if (n->code == GM_CHATLINE_NOTIFY_LABEL) {
            ASSERTMSG(n->word1 < 2, "GmChatLog: a label of no template type");
            auto* out = reinterpret_cast<Array<char16_t>*>(n->word2);
            ASSERTMSG(out != nullptr, "GmChatLog: no label array");
            const std::u16string& label = labels[n->word1];
            out->Clear();
            out->Append(label.data(), static_cast<uint32_t>(label.size()));
            out->Append(u'\0');
        } else if (n->code == GM_CHATLINE_NOTIFY_SENDER) {
            // Passes on the pointer to the line's local buffer, so the name is valid only during
            // this notification.
            FrNotifyParent(frame, GM_CHATLOG_NOTIFY_NAME, n->word1, 0);
        }
    }

    // The old range tells whether the reader was at the end, the new one where the end is now. At
    // position 80 with max 99, a page growing from 20 to 30 moves the view to 70.
    void OnResized(const CtlViewResized* r) {
        if (pAtEnd(r->oldVert)) {
            const int64_t end = pEnd(r->newVert);
            CtlSend7FFFFFF4W(View(), static_cast<uint32_t>(end > 0 ? end : 0));
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Child 0 is the view; the list's item notices are taken from it as well as its
                // own resize notice.
                if (n->childId != 0) break;
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM)
                    OnLineNotify(reinterpret_cast<const CtlFrameListItemNotify*>(n->word1));
                else if (n->code == CTLVIEW_NOTIFY_RESIZED)
                    OnResized(reinterpret_cast<const CtlViewResized*>(n->word1));
                break;
            }
            case FR_MSG_TEXT_DECODED: {
                const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
                ASSERTMSG(d->word < 2, "GmChatLog: a label request word out of range");
                labels[d->word] = d->text ? d->text : u"";
                // Lines rewritten before the label came hold the earlier one in their text, so
                // they are redone.
                Reformat();
                break;
            }
            case FR_MSG_TIMER:
                OnTimer(reinterpret_cast<const FrTimerMsg*>(w)->timerId);
                break;
            case FR_MSG_LOCALE_CHANGED:
                RequestLabels();
                break;
            default:
                break;
        }
    }

    void OnNamedLine(const CommCliNamedLine* s) {
        ASSERT(s != nullptr);
        if (s->channel == kIgnoredChannel || !s->text || !s->sender) return;
        EncodedText text;
        // A second name that is null or empty gives the one-name form. Plain names go in as STR
        // parameters, while the pair, already an encoded text, goes in as TEXT.
        if (s->second && s->second[0])
            text = TextEncodeFmt(GM_CHAT_TEXT_SENDER_LINE, TEXT_PARAM_TEXT1,
                                 TextEncodeFmt(GM_CHAT_TEXT_TWO_NAMES, TEXT_PARAM_STR1, s->sender,
                                               TEXT_PARAM_STR2, s->second, TEXT_PARAM_END),
                                 TEXT_PARAM_TEXT2, s->text, TEXT_PARAM_END);
        else
            text = TextEncodeFmt(GM_CHAT_TEXT_SENDER_LINE, TEXT_PARAM_STR1, s->sender,
                                 TEXT_PARAM_TEXT2, s->text, TEXT_PARAM_END);
        AddLine(s->channel, text, 0);
    }

    void OnPlayerLine(const CommCliPlayerLine* s) {
        ASSERT(s != nullptr);
        if (s->channel == kIgnoredChannel || !s->text) return;
        // The general sender form is the default; channel 11 departs from it only while observing,
        // and channel 1 does so each time.
        uint32_t textId = GM_CHAT_TEXT_SENDER_LINE;
        if (s->channel == 11 && MsCliIsObserving())
            textId = GM_CHAT_TEXT_OBSERVER_LINE;
        else if (s->channel == 1)
            textId = GM_CHAT_TEXT_CHANNEL1_LINE;
        // The looked-up name is passed as encoded text. A player without a name does not lose the
        // line: it is built with a plain string in the sender's place.
        const char16_t* name = CharCliPlayerGetName(s->playerId);
        const EncodedText text = name ? TextEncodeFmt(textId, TEXT_PARAM_TEXT1, name,
                                                      TEXT_PARAM_TEXT2, s->text, TEXT_PARAM_END)
                                      : TextEncodeFmt(textId, TEXT_PARAM_STR1, u"",
                                                      TEXT_PARAM_TEXT2, s->text, TEXT_PARAM_END);
        AddLine(s->channel, text, 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case GM_CHATLOG_SET_ACTIVE:
                SetActive(static_cast<uint32_t>(w));
                break;
            // This event carries the channel in w and the text in l; the two sender events carry a
            // pointer to a record in w.
            case COMM_EVENT_LINE:
                AddLine(static_cast<uint32_t>(w), reinterpret_cast<EncodedText>(l), 0);
                break;
            case COMM_EVENT_NAMED_LINE:
                OnNamedLine(reinterpret_cast<const CommCliNamedLine*>(w));
                break;
            case COMM_EVENT_PLAYER_LINE:
                OnPlayerLine(reinterpret_cast<const CommCliPlayerLine*>(w));
                break;
            // The filter is applied during the rewrite, so a new level reaches existing lines only
            // through a reformat.
            case GM_CHAT_EVENT_FILTER_LEVEL:
                Reformat();
                break;
            case GM_CHAT_EVENT_PREF_FLAG:
                if (w >= kPrefFirst && w <= kPrefLast) ShowAllByChannel();
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t GmChatLogProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CChatLog>::Proc(msg, w, l);
}
