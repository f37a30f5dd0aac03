// The mission status area: score box and the party, tournament and clock entries.
#include "Products/Zv/Pt/GmMissionStatus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ScoreBox.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCliNames.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kTextReady = 1210, kTextOther = 63139, kTextLeader = 59834, kTextUnknown = 3;
constexpr uint32_t kEntryStyle = 0x300, kButtonStyle = 0x8300;
constexpr uint32_t kMsgTint = 0x7FFFFFFF, kMsgDim = 71;
constexpr uint32_t kFont = 8;
constexpr float kTick = 0.25f, kGap = 4.0f, kSpace = 10.0f, kMessageWidth = 300.0f,
                kButtonWidth = 100.0f;
constexpr uint32_t kMapTypeGuildHall = 4;

// State of one entry frame, made on its create message and erased on its destroy message. tipLook
// records that the tip handler has been pushed and is not reset while the frame lives.
// shownSeconds starts at -1, a value no clock reaches, since times do not go below 0.
struct Entry {
    uint32_t flags = 0, id = 0, tipLook = 0, clockMode = 0;
    double time = 0;
    int64_t shownSeconds = -1;
};
// Map nodes stay put when other entries come and go, so the Entry references held by pStep and
// pSetUp survive changes to other frames.
std::map<FrameId, Entry>& pEntries() {
    static std::map<FrameId, Entry> m;
    return m;
}
Entry* pEntry(FrameId f) {
    auto it = pEntries().find(f);
    return it == pEntries().end() ? nullptr : &it->second;
}

// ---- Entries ----

uint32_t pPlainLook(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{7, 9, 7, 9};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Replaces the button instead of updating it, so an enabled or dimmed state is lost on each call
// and pBuildButtons has to apply it again. The child may not exist yet, so this relies on
// FrDestroy accepting 0.
void pButton(FrameId f, uint32_t child, uint32_t text, bool wanted) {
    FrDestroy(FrGetChild(f, child));
    if (!wanted) return;
    FrCreate(f, kButtonStyle, child, UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(text)),
             nullptr);
}

void pBuildButtons(FrameId f, const Entry& e) {
    pButton(f, GM_MSTATUS_BTN_READY, kTextReady, e.flags & GM_MSTATUS_WITH_READY);
    if (e.flags & GM_MSTATUS_READY_DIM)
        if (const FrameId b = FrGetChild(f, GM_MSTATUS_BTN_READY)) {
            // The value travels by address, so it has to be consumed before FrSendMsg returns. The
            // button is not disabled here.
            const float dim = 0.5f;
            FrSendMsg(b, kMsgDim, reinterpret_cast<FrWord>(&dim), 0);
        }
    pButton(f, GM_MSTATUS_BTN_CANCEL, TEXT_CANCEL, e.flags & GM_MSTATUS_WITH_CANCEL);
    pButton(f, GM_MSTATUS_BTN_OTHER, kTextOther, e.flags & GM_MSTATUS_WITH_OTHER);
    if (const FrameId b = FrGetChild(f, GM_MSTATUS_BTN_OTHER)) {
        // Listeners answer by writing through the pointer. If none does, refused stays 0 and the
        // new button is left enabled.
        uint32_t refused = 0;
        FrBroadcast(GM_MSTATUS_EVT_OTHER_QUERY, reinterpret_cast<FrWord>(&refused), 0);
        if (refused) FrEnable(b, 0);
    }
    FrInvalidateLayout(f);
}

// Advances the clock by dt seconds, refreshes the text and arms the next tick. force makes the
// text and the dim state update even when the rounded second is unchanged, which pSetUp needs for
// a clock text it has just created.
void pStep(FrameId f, Entry& e, bool force, double dt) {
    switch (e.clockMode) {
        case GM_MSTATUS_COUNTDOWN:
            // Clamped at 0, so a last tick of 0.25 from 0.1 cannot go negative and wrap in the
            // unsigned conversion further down.
            e.time = std::max(0.0, e.time - dt);
            break;
        case GM_MSTATUS_COUNT_UP:
            e.time += dt;
            break;
        // The time is read afresh from the mission client on each step, so dt plays no part and
        // late ticks add no drift.
        case GM_MSTATUS_MISSION_CLOCK: {
            uint32_t ms = 0;
            MsCliGetClockMs(&ms);
            e.time = ms * 0.001;
            break;
        }
        default:
            break;
    }
    // Ticks come four times a second, but the text is set only when the rounded second changes. A
    // countdown at 3.70 shows 4, at 3.45 it shows 3, stays there through 2.70, and shows 2 at
    // 2.45.
    const int64_t seconds = std::llround(e.time);
    if (force || seconds != e.shownSeconds) {
        e.shownSeconds = seconds;
        if ((e.flags & GM_MSTATUS_WITH_READY) && e.clockMode == GM_MSTATUS_COUNTDOWN) {
            const bool dim = double(seconds) <= GM_MSTATUS_DIM_SECONDS;
            // The buttons are rebuilt only when the dim state flips, not on each second. The
            // toggle is right because the test has just shown that the flag differs from the
            // wanted state.
            if (dim != bool(e.flags & GM_MSTATUS_READY_DIM)) {
                e.flags ^= GM_MSTATUS_READY_DIM;
                pBuildButtons(f, e);
            }
        }
        const FrameId clock = FrGetChild(f, GM_MSTATUS_CLOCK_TEXT);
        if (const EncodedText text = clock ? ConstTimeFormatClock(uint32_t(seconds)) : nullptr)
            CtlTextSetText(clock, text);
    }
    // Armed again after each step, also once a countdown has reached 0. The entry does not remove
    // itself at that point; it stays until an event replaces or removes it.
    FrSetTimer(f, 0, kTick);
}

// Returns the existing text child or creates it. style, the font and the text style are applied on
// creation only, so a later call with another style does not change the child.
FrameId pEntryText(FrameId f, uint32_t child, uint32_t style) {
    FrameId t = FrGetChild(f, child);
    if (!t) {
        t = FrCreate(f, style, child, CtlTextProc, 0, nullptr);
        FrSetFont(t, kFont);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 8, 0);
    }
    return t;
}

// Applies a record sent as message 64 and can run again on a live entry: flags, id, clock and
// message are all replaced. A nonzero value needs a clock mode, and a countdown needs a value
// above 0. Does nothing if the frame has no Entry, so the create message must have been handled
// first.
void pSetUp(FrameId f, const GmMissionEntryRecord* r) {
    Entry* e = pEntry(f);
    if (!e || !r) return;
    ASSERTMSG(r->value == 0 || r->clockMode != GM_MSTATUS_CLOCK_NONE,
              "GmMissionStatus: a clock value without a clock");
    e->flags = r->flags;
    e->id = r->id;
    // tipLook keeps a second record from pushing the tip handler again. The red tint goes out only
    // together with that first push.
    if ((e->flags & GM_MSTATUS_TIP_LOOK) && !e->tipLook) {
        e->tipLook = 1;
        FrPushHandler(f, UiCtlTip, 0);
        if (e->flags & GM_MSTATUS_RED) {
            const uint32_t tint = 0x40FF0000;
            FrSendMsg(f, kMsgTint, reinterpret_cast<FrWord>(&tint), 0);
        }
    } else if (!(e->flags & GM_MSTATUS_TIP_LOOK) && !e->tipLook) {
        FrPushHandler(f, pPlainLook, 0);
    }
    // The old tick is stopped before the mode changes. Only pStep arms the timer again, so an
    // entry that loses its clock stops ticking.
    FrKillTimer(f, 0);
    e->clockMode = r->clockMode;
    if (e->clockMode == GM_MSTATUS_COUNTDOWN) {
        ASSERTMSG(r->value > 0, "GmMissionStatus: a countdown from 0");
        e->time = r->value;
    } else {
        // A count up starts from 0 whatever the record holds, and the mission clock is filled in
        // by the forced step below.
        e->time = 0;
    }
    if (e->clockMode != GM_MSTATUS_CLOCK_NONE) {
        // The text child has to exist before the step, because pStep writes only to a clock child
        // it finds.
        pEntryText(f, GM_MSTATUS_CLOCK_TEXT, 0x20300);
        pStep(f, *e, true, 0);
    } else {
        FrDestroy(FrGetChild(f, GM_MSTATUS_CLOCK_TEXT));
    }
    if (r->message && r->message[0])
        CtlTextSetText(pEntryText(f, GM_MSTATUS_MESSAGE, 0x1300), r->message);
    else
        FrDestroy(FrGetChild(f, GM_MSTATUS_MESSAGE));
    // Comes last because the forced step may have changed the dim flag that decides how the ready
    // button is built.
    pBuildButtons(f, *e);
}

// The entry's pieces from the bottom up: message, clock, then the buttons.
const uint32_t kStack[] = {GM_MSTATUS_MESSAGE, GM_MSTATUS_CLOCK_TEXT, GM_MSTATUS_BTN_OTHER,
                           GM_MSTATUS_BTN_READY, GM_MSTATUS_BTN_CANCEL};

// Messages wrap at 300 or at the offered width if that is smaller, while buttons are widened to at
// least 100. The button test relies on the button ids being the lowest ones, up to
// GM_MSTATUS_BTN_OTHER.
FrSize pPieceSize(FrameId piece, uint32_t child, float maxW, float maxH) {
    const bool button = child <= GM_MSTATUS_BTN_OTHER;
    FrSize s = FrMeasure(
        piece, FrSize{child == GM_MSTATUS_MESSAGE ? std::min(maxW, kMessageWidth) : maxW, maxH});
    if (button) s.width = std::max(s.width, kButtonWidth);
    return s;
}

// Serves both measuring and layout, so the two cannot disagree; place decides whether the pieces
// are moved. Missing pieces are skipped and take no gap. A message 40 high with a clock 20 high
// puts the clock at 44 and returns a height of 64. A piece 200 wide in a width of 300 gets x = 50.
FrSize pEntryLayout(FrameId f, float w, float h, bool place) {
    float y = 0, width = 0;
    bool first = true;
    for (uint32_t child : kStack) {
        const FrameId piece = FrGetChild(f, child);
        if (!piece) continue;
        if (!first && child <= GM_MSTATUS_CLOCK_TEXT) y += kGap;
        first = false;
        const FrSize s = pPieceSize(piece, child, w, h);
        if (place) FrSetPosition(piece, FrPoint{(w - s.width) / 2, y}, s);
        y += s.height;
        width = std::max(width, s.width);
    }
    return FrSize{width, y};
}

// ---- Container ----

bool pHasEntry(FrameId c, uint32_t id) { return FrGetChild(c, id) != 0; }

// The score box gives way to a party or tournament entry; a clock entry leaves it visible. Call
// this after each change to those children and before FrUpdateSize, because pContainerLayout
// counts the box only while it is visible.
void pUpdateScoreBox(FrameId c) {
    if (const FrameId box = FrGetChild(c, GM_MSTATUS_SCORE))
        FrShow(box, !pHasEntry(c, GM_MSTATUS_PARTY) && !pHasEntry(c, GM_MSTATUS_TOURNAMENT));
}

void pRemoveEntry(FrameId c, uint32_t id) {
    FrDestroy(FrGetChild(c, id));
    pUpdateScoreBox(c);
    FrUpdateSize(c);
}

// Builds a new entry frame instead of updating the old one, so the clock state and pushed handlers
// start fresh. The tip look is always added here.
void pMakeEntry(FrameId c, uint32_t id, uint32_t value, uint32_t flags, EncodedText message,
                uint32_t clockMode, uint32_t entryId) {
    FrDestroy(FrGetChild(c, id));
    const FrameId e = FrCreate(c, kEntryStyle, id, GmMissionStatusEntry, 0, nullptr);
    const GmMissionEntryRecord r{value,   0,         flags | GM_MSTATUS_TIP_LOOK,
                                 message, clockMode, entryId};
    // The record lives on this stack frame, so the entry has to read it during the call. The
    // message ends up in pSetUp.
    FrSendMsg(e, 64, reinterpret_cast<FrWord>(&r), 0);
    pUpdateScoreBox(c);
    FrUpdateSize(c);
}

// Shows the first player's name in the party slot, or the kTextUnknown text when the name is null.
// With flag 7 set, or without a first player, it returns early and leaves an existing party entry
// as it is.
void pLeaderEntry(FrameId c) {
    if (PyCliIsFlag7()) return;
    const PartyClient::Player* p = PyCliGetPlayer(0, 0);
    if (!p) {
        LogPrintfA(kLogError, "GmMissionStatus: the party has no first player");
        return;
    }
    const char16_t* name = CharCliPlayerGetName(p->playerId);
    const EncodedText text =
        name ? TextEncodeFmt(kTextLeader, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
             : TextEncodeFmt(kTextLeader, TEXT_PARAM_TEXT1, TextEncodeId(kTextUnknown),
                             TEXT_PARAM_END);
    pMakeEntry(c, GM_MSTATUS_PARTY, 0, GM_MSTATUS_LEADER, text, GM_MSTATUS_CLOCK_NONE, 0);
}

// With flag 7 set the party slot is left alone, neither filled nor cleared. Otherwise a nonzero
// word shows the leader entry, and a null pointer or a zero word removes it.
void pLeaderWord(FrameId c, FrWord w) {
    if (PyCliIsFlag7()) return;
    const auto* word = reinterpret_cast<const uint32_t*>(w);
    if (word && *word)
        pLeaderEntry(c);
    else
        pRemoveEntry(c, GM_MSTATUS_PARTY);
}

void pOnEvent(FrameId c, uint32_t event, FrWord w) {
    switch (event) {
        case GM_MSTATUS_EVT_CLOCK_START: {
            const auto* r = reinterpret_cast<const GmMissionClockStart*>(w);
            if (!r) return;
            // Built here and not through pMakeEntry, which would force the tip look; in this case
            // boxed decides it.
            uint32_t flags = r->boxed ? uint32_t(GM_MSTATUS_TIP_LOOK) : 0u;
            // The cancel button needs all four conditions: instance type 0, a map that is not a
            // guild hall, word 22 set and flag 7 set.
            if (MsCliGetInstanceType() == 0 && MsCliGetMapType() != kMapTypeGuildHall &&
                PyCliIsWord22Set() && PyCliIsFlag7())
                flags |= GM_MSTATUS_WITH_CANCEL;
            FrDestroy(FrGetChild(c, GM_MSTATUS_CLOCK));
            const FrameId e =
                FrCreate(c, kEntryStyle, GM_MSTATUS_CLOCK, GmMissionStatusEntry, 0, nullptr);
            // The value is 0 in both cases: the mission clock takes its time from MsCliGetClockMs,
            // and pSetUp asserts that an entry without a clock carries no value.
            const GmMissionEntryRecord rec{
                0, 0, flags, r->text, r->noClock ? GM_MSTATUS_CLOCK_NONE : GM_MSTATUS_MISSION_CLOCK,
                0};
            FrSendMsg(e, 64, reinterpret_cast<FrWord>(&rec), 0);
            pUpdateScoreBox(c);
            FrUpdateSize(c);
            return;
        }
        case GM_MSTATUS_EVT_CLOCK_END:
            pRemoveEntry(c, GM_MSTATUS_CLOCK);
            return;
        case GM_MSTATUS_EVT_PARTY_NOTICE: {
            const auto* r = reinterpret_cast<const GmMissionPartyNotice*>(w);
            if (!r || !r->text || !r->text[0]) {
                pRemoveEntry(c, GM_MSTATUS_PARTY);
                return;
            }
            // Zero seconds selects no clock, since pSetUp asserts against a countdown from 0. A
            // notice with 30 seconds counts down from 30, one with 0 shows its text alone.
            pMakeEntry(c, GM_MSTATUS_PARTY, r->seconds,
                       r->withButton ? uint32_t(GM_MSTATUS_WITH_CANCEL) : 0u, r->text,
                       r->seconds ? GM_MSTATUS_COUNTDOWN : GM_MSTATUS_CLOCK_NONE, 0);
            return;
        }
        case GM_MSTATUS_EVT_TOURNAMENT: {
            const auto* r = reinterpret_cast<const GmMissionTournamentNotice*>(w);
            if (!r || !r->text || !r->text[0]) {
                pRemoveEntry(c, GM_MSTATUS_TOURNAMENT);
                return;
            }
            // The id is kept in the entry and sent back with the ready and other button
            // broadcasts, so listeners can tell which notice was answered.
            pMakeEntry(c, GM_MSTATUS_TOURNAMENT, r->seconds,
                       GmMissionStatusTournamentFlags(r->options), r->text,
                       r->seconds ? GM_MSTATUS_COUNTDOWN : GM_MSTATUS_CLOCK_NONE, r->id);
            return;
        }
        case GM_MSTATUS_EVT_PARTY_LEFT: {
            const auto* word = reinterpret_cast<const uint32_t*>(w);
            // Only a word that is present and zero clears the party slot. The leader entry may
            // then take its place if flag 6 is set, though pLeaderEntry still declines while flag
            // 7 is set.
            if (word && *word == 0) {
                pRemoveEntry(c, GM_MSTATUS_PARTY);
                if (PyCliIsFlag6()) pLeaderEntry(c);
            }
            return;
        }
        case GM_MSTATUS_EVT_LEADER:
            pLeaderWord(c, w);
            return;
        default:
            return;
    }
}

struct Shown {
    FrameId frame;
    FrSize size;
};

// Entries 1, 3 and 2 stacked from the bottom when the score box is not
// wider than tall, else side by side; returns the height they use.
float pContainerLayout(FrameId c, float w, float h, bool place, FrSize* total) {
    FrSize box{};
    const FrameId score = FrGetChild(c, GM_MSTATUS_SCORE);
    const bool boxShown = score && FrIsVisible(score);
    // Measured even while hidden, so the choice between stacked and side by side does not flip
    // when pUpdateScoreBox hides the box. Without a score child the box is 0 by 0, which counts as
    // stacked.
    if (score) box = FrMeasure(score, FrSize{w, h});
    const bool stacked = box.width <= box.height;
    const uint32_t order[] = {GM_MSTATUS_PARTY, stacked ? GM_MSTATUS_CLOCK : GM_MSTATUS_TOURNAMENT,
                              stacked ? GM_MSTATUS_TOURNAMENT : GM_MSTATUS_CLOCK};
    std::vector<Shown> shown;
    for (uint32_t id : order)
        if (const FrameId e = FrGetChild(c, id)) shown.push_back({e, FrMeasure(e, FrSize{w, h})});
    float used = 0, width = 0, tallest = 0;
    if (stacked) {
        for (size_t i = 0; i < shown.size(); ++i) {
            const FrSize s = shown[i].size;
            if (place) FrSetPosition(shown[i].frame, FrPoint{(w - s.width) / 2, used}, s);
            // used keeps a trailing space of 10 for the score box above, and the total drops it.
            // Entries 50 and 30 high go to 0 and 60, with used at 100 and a total height of 90.
            used += s.height + kSpace;
            width = std::max(width, s.width);
        }
        if (total) total->height = shown.empty() ? 0 : used - kSpace;
    } else {
        const float mid = w / 2;
        for (size_t i = 0; i < shown.size(); ++i) {
            const FrSize s = shown[i].size;
            float x = mid - s.width / 2;
            // A single entry is centred; two sit on either side of the middle with 10 between
            // them. In a width of 400, entries 100 and 80 wide go to x = 95 and x = 205, and the
            // total width is 190.
            if (shown.size() >= 2) x = i == 0 ? mid - kSpace / 2 - s.width : mid + kSpace / 2;
            if (place) FrSetPosition(shown[i].frame, FrPoint{x, 0}, s);
            tallest = std::max(tallest, s.height);
            width += s.width + (i ? kSpace : 0);
        }
        used = shown.empty() ? 0 : tallest + kSpace;
        if (total) total->height = tallest;
    }
    if (total) total->width = width;
    if (boxShown) {
        // The score box goes above the entries, starting at the height they use including the
        // space.
        if (place) FrSetPosition(score, FrPoint{(w - box.width) / 2, used}, box);
        if (total) {
            total->height += box.height + kSpace;
            total->width = std::max(total->width, box.width);
        }
    }
    return used;
}

}  // namespace

// Bit 1 sets both the red look and the ready button, and bits other than 1, 2 and 4 are ignored.
// Options 5 gives red, ready and the other button, without cancel.
uint32_t GmMissionStatusTournamentFlags(uint32_t options) {
    uint32_t flags = 0;
    if (options & 2) flags |= GM_MSTATUS_WITH_CANCEL;
    if (options & 4) flags |= GM_MSTATUS_WITH_OTHER;
    if (options & 1) flags |= GM_MSTATUS_RED | GM_MSTATUS_WITH_READY;
    return flags;
}

// An unknown frame gives 0, which callers cannot tell from a countdown that has run out.
double GmMissionStatusGetTime(FrameId entry) {
    const Entry* e = pEntry(entry);
    return e ? e->time : 0;
}

uint32_t GmMissionStatusGetFlags(FrameId entry) {
    const Entry* e = pEntry(entry);
    return e ? e->flags : 0;
}

// Advances an entry by a given time without waiting for its timer. This is a normal step, so it
// also arms the timer again.
void GmMissionStatusStep(FrameId entry, float seconds) {
    if (Entry* e = pEntry(entry)) pStep(entry, *e, false, seconds);
}

uint32_t GmMissionStatusEntry(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Assignment, not insertion, so state left under a reused frame id is overwritten.
            pEntries()[f] = Entry{};
            FrSubscribe(f, GM_MSTATUS_EVT_OTHER_ENABLE);
            return 0;
        case FR_MSG_DESTROY:
            pEntries().erase(f);
            return FrDefProc(msg, w, l);
        case 64:
            pSetUp(f, reinterpret_cast<const GmMissionEntryRecord*>(w));
            return 0;
        case GM_MSTATUS_EVT_OTHER_ENABLE: {
            const auto* word = reinterpret_cast<const uint32_t*>(w);
            // The word has the same sense as the refused answer in pBuildButtons: zero enables the
            // button, nonzero disables it. A null pointer disables it too.
            if (const FrameId b = FrGetChild(f, GM_MSTATUS_BTN_OTHER))
                FrEnable(b, word && *word == 0 ? 1 : 0);
            return 0;
        }
        case FR_MSG_TIMER:
            if (Entry* e = pEntry(f)) {
                const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
                // The reported elapsed time is used when there is one, so a late tick still counts
                // in full; otherwise the nominal 0.25 seconds is taken.
                pStep(f, *e, false, t ? t->elapsed : kTick);
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            Entry* e = pEntry(f);
            if (n && e && n->code == FR_NOTIFY_ACTIVATED) {
                // Listeners get the address of this copy, not of the Entry. It stays valid even if
                // one of them replaces or removes the entry during the broadcast, and e is not
                // used afterwards.
                uint32_t id = e->id;
                if (n->childId == GM_MSTATUS_BTN_READY)
                    FrBroadcast(GM_MSTATUS_EVT_READY_PRESSED, reinterpret_cast<FrWord>(&id), 0);
                else if (n->childId == GM_MSTATUS_BTN_OTHER)
                    FrBroadcast(GM_MSTATUS_EVT_OTHER_PRESSED, reinterpret_cast<FrWord>(&id), 0);
                else if (n->childId == GM_MSTATUS_BTN_CANCEL) {
                    // Disabled before the request goes out, so a second press does not send it
                    // again. The next pBuildButtons call that still wants the button creates it
                    // anew.
                    FrEnable(n->frame, 0);
                    PyCliRequest170();
                }
                return 0;
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pEntryLayout(f, m->clientWidth, m->clientHeight, true);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                const FrSize s = pEntryLayout(f, m->maxWidth, m->maxHeight, false);
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmMissionStatus(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The score box is created once and then only shown or hidden, while the entries come
            // and go with events.
            FrCreate(f, kEntryStyle, GM_MSTATUS_SCORE, ScoreBoxGroup, 0, u"ScoreBox");
            // Keep this list in step with the event cases below and in pOnEvent; an event missing
            // from any of them has no effect here.
            for (uint32_t e :
                 {GM_MSTATUS_EVT_CLOCK_START, GM_MSTATUS_EVT_CLOCK_END, GM_MSTATUS_EVT_PARTY_NOTICE,
                  GM_MSTATUS_EVT_TOURNAMENT, GM_MSTATUS_EVT_PARTY_LEFT, GM_MSTATUS_EVT_LEADER})
                FrSubscribe(f, e);
            return 0;
        case 64:
            // A direct message 64 takes the same path as the leader event, so a leader word can be
            // given without a broadcast.
            pLeaderWord(f, w);
            return 0;
        case GM_MSTATUS_EVT_CLOCK_START:
        case GM_MSTATUS_EVT_CLOCK_END:
        case GM_MSTATUS_EVT_PARTY_NOTICE:
        case GM_MSTATUS_EVT_TOURNAMENT:
        case GM_MSTATUS_EVT_PARTY_LEFT:
        case GM_MSTATUS_EVT_LEADER:
            pOnEvent(f, msg->msgId, w);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pContainerLayout(f, m->clientWidth, m->clientHeight, true, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                FrSize s{};
                pContainerLayout(f, m->maxWidth, m->maxHeight, false, &s);
                // The container claims at least the offered size and grows only when the content
                // needs more. Offered 300 by 200 with content of 190 by 240, it reports 300 by
                // 240.
                m->size[0] = std::max(s.width, m->maxWidth);
                m->size[1] = std::max(s.height, m->maxHeight);
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
