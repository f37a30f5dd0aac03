/*
 * Lists the titles that have points, one sorted row per title with a check button, progress bar,
 * tier text and tip. A row's child id in the list is its title number, which sorting and marking
 * rely on. Page and rows both receive CHAR_EVENT_TITLE: the page adds a missing row, while an
 * existing row refills itself and notifies upward so that the page sorts and marks again. A button
 * click sends a message, and the row refills when ATTRIB_EVENT_PLAYER names the controlled player.
 */
#include "Products/Zv/Win/AttribTitles.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Win/AttribPage.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTitle.h"
#include "client/game/CharData.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"

namespace {

constexpr uint32_t kViewStyle = 0x8080, kButtonStyle = 0x6300, kTextStyle = 0x20300;
// kNoNext stands for "no further tier". It is the largest uint32_t, so it must be tested before
// any subtraction, or the bar's range would become huge.
constexpr uint32_t kNoNext = 0xFFFFFFFFu, kTenths = 1, kShowsPoints = 2;
constexpr uint32_t kTextPoints = 32924, kTextNoTier = 30909, kTextComplete = 27531;
constexpr uint32_t kTextLineBreak = 7, kTextLowest = 32619;
constexpr uint32_t kMsgShowTitle = 94, kMsgShowNoTitle = 95;
constexpr float kGap = 6.0f, kMinHeight = 24.0f;

// Words of a title record.
enum : uint32_t {
    kFlags = 0,
    kPoints = 1,
    kTier = 2,
    kThreshold = 3,
    kNextTier = 4,
    kNextThreshold = 5,
    kLowestTier = 7,
    kLabelFormat = 8,
    kTipFormat = 9,
};

// Per-row state, allocated in FR_MSG_CREATE, reached through msg->instance and deleted in
// FR_MSG_DESTROY. The flags are the marks last received.
struct TitleRowRec {
    uint32_t flags;
    uint32_t title;
};

const uint32_t* pTitle(uint32_t title) { return CharCliGetTitle(title); }

uint32_t pSex() {
    const CharCliPlayerRow* row = CharCliPlayerGetRow(CharCliGetControlledPlayerId());
    return row ? CharDataAppearanceGet(6, row->words[3]) : 0;
}

// The bar's maximum and value.
void pBar(const uint32_t* t, uint32_t* maximum, uint32_t* value) {
    // Titles with kTenths fill against a fixed 1000. Others show the stretch between two
    // thresholds: threshold 100, next 300 and 150 points give maximum 200 and value 50. Points
    // under the threshold give 0 instead of wrapping around. Without a higher next threshold the
    // bar is full at 1 of 1. The maximum is therefore never 0, which the division in pKey depends
    // on.
    if (t[kFlags] & kTenths) {
        *maximum = 1000;
        *value = std::min(t[kPoints], 1000u);
    } else if (t[kNextThreshold] != kNoNext && t[kNextThreshold] > t[kThreshold]) {
        *maximum = t[kNextThreshold] - t[kThreshold];
        *value = t[kPoints] > t[kThreshold] ? t[kPoints] - t[kThreshold] : 0;
    } else {
        *maximum = *value = 1;
    }
}

EncodedText pValueText(const uint32_t* t) {
    if ((t[kFlags] & kShowsPoints) && !(t[kFlags] & kTenths)) {
        // With 150 points and a next threshold of 300 the text gets 150 and 300. Without a further
        // tier, the current threshold serves as the goal.
        const uint32_t goal = t[kNextThreshold] != kNoNext ? t[kNextThreshold] : t[kThreshold];
        return TextEncodeFmt(kTextPoints, TEXT_PARAM_NUM1, t[kPoints], TEXT_PARAM_NUM2, goal,
                             TEXT_PARAM_END);
    }
    return CharCliTitleFormatValue(t[kFlags], t[kPoints]);
}

void pSetChecked(FrameId button, uint32_t checked) {
    if ((CtlQuery66(button) != 0) != (checked != 0)) FrSendMsg(button, CTLBTN_SETCHECK, checked, 0);
}

// Rewrites all the row shows from the title record, so it can be repeated after any change. It
// finds the controls by child id, so they must be created first. Without a record the row stays as
// it was.
void pFillRow(FrameId row, uint32_t title) {
    const uint32_t* t = pTitle(title);
    if (!t) return;
    const FrameId button = FrGetChild(row, ATTRIB_TITLE_BUTTON);
    // The player's title is compared as a tier, not as a title number, although the message that
    // selects a title carries the title number.
    pSetChecked(button, CharCliPlayerGetTitle(CharCliGetControlledPlayerId()) == t[kTier]);
    const uint32_t displayable = t[kTier] >= t[kLowestTier];
    FrShow(button, displayable);
    FrEnable(button, displayable);
    uint32_t maximum = 1, value = 1;
    pBar(t, &maximum, &value);
    const FrameId bar = FrGetChild(row, ATTRIB_TITLE_BAR);
    CtlProgressSetMaximum(bar, maximum);
    CtlProgressSetValue(bar, value);
    const EncodedText valueText = pValueText(t);
    FrSendMsg(bar, CTLPROGRESS_SETTEXT,
              reinterpret_cast<FrWord>(
                  TextEncodeFmt(t[kLabelFormat], TEXT_PARAM_TEXT1, valueText, TEXT_PARAM_END)),
              0);
    const EncodedText tier = CharCliTitleGetText(t[kTier], pSex(), valueText);
    CtlTextSetText(FrGetChild(row, ATTRIB_TITLE_TEXT),
                   tier ? tier
                        : TextEncodeFmt(kTextNoTier, TEXT_PARAM_TEXT1,
                                        TextEncodeId(ConstTitleGet(title)[1]), TEXT_PARAM_END));
    const EncodedText tip = AttribTitleTipText(title);
    // The size is in bytes and includes the terminator: a tip of 10 units passes 22.
    FrSetTip(row, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
}

void pAddRow(FrameId items, uint32_t title) {
    // A repeated call for a title that already has a row does nothing. A title with 0 points gets
    // no row until a later event finds points in its record.
    if (title >= CHAR_TITLES || FrGetChild(items, title)) return;
    const uint32_t* t = pTitle(title);
    if (!t || t[kPoints] == 0) return;
    CtlQuery65Args4(items, 0, title, AttribTitleRowProc, title);
}

// Sort keys of a title: complete, class, progress text word, bar fraction.
struct SortKey {
    bool complete;
    uint32_t kind, word;
    double fraction;
};

// Reads the title record through the row's child id rather than the row's controls, so the keys
// are current even if the row has not refilled yet.
SortKey pKey(FrameId row) {
    const uint32_t* t = pTitle(FrGetChildId(row));
    if (!t) return {false, 2, 0, 0};
    const CharCliTitleProgress* p = CharCliGetTitleProgress(t[kTier]);
    const bool hasText = p && p->word != 0;
    uint32_t maximum = 1, value = 1;
    pBar(t, &maximum, &value);
    // The kind is 0 or 1 from the kTenths bit when the progress entry has a word, and 2 otherwise.
    return {t[kNextThreshold] == kNoNext, hasText ? (t[kFlags] & 1) : 2u, p ? p->word : 0,
            double(value) / double(maximum)};
}

}  // namespace

EncodedText AttribTitleTipText(uint32_t title) {
    const uint32_t* t = pTitle(title);
    if (!t) return TextEncodeId(3);
    const uint32_t sex = pSex();
    const EncodedText name = TextEncodeId(ConstTitleGet(title)[1]);
    if (t[kNextThreshold] == kNoNext) {
        const EncodedText tier = CharCliTitleGetText(t[kTier], sex, nullptr);
        return TextEncodeFmt(kTextComplete, TEXT_PARAM_TEXT1, tier ? tier : TextEncodeId(1),
                             TEXT_PARAM_TEXT2, name, TEXT_PARAM_END);
    }
    const EncodedText next = CharCliTitleGetText(t[kNextTier], sex, nullptr);
    const EncodedText main = TextEncodeFmt(
        t[kTipFormat], TEXT_PARAM_TEXT1, next ? next : TextEncodeId(1), TEXT_PARAM_TEXT2,
        CharCliTitleFormatValue(t[kFlags], t[kNextThreshold]), TEXT_PARAM_END);
    // The extra line appears only when a threshold has been reached but the tier is still below
    // the lowest one: tier 4 with lowest tier 6 gets it, tier 6 does not.
    if (t[kThreshold] == 0 || t[kTier] >= t[kLowestTier]) return main;
    // The text outlives the call until the next tip is built (callers copy it).
    static Array<char16_t> kept;
    kept.SetCount(0);
    TextBufAppend(kept, main);
    TextBufAppendId(kept, kTextLineBreak);
    const EncodedText lowest = CharCliTitleGetText(t[kLowestTier], sex, nullptr);
    TextBufAppendFmt(kept, kTextLowest, TEXT_PARAM_TEXT1, lowest ? lowest : TextEncodeId(1),
                     TEXT_PARAM_END);
    return kept.Data();
}

uint32_t AttribTitlesCompare(FrameId a, FrameId b) {
    const SortKey ka = pKey(a), kb = pKey(b);
    if (ka.complete != kb.complete) return kb.complete ? 1 : 0;
    if (ka.kind != kb.kind) return ka.kind >= kb.kind ? 1 : 0;
    if (ka.word != kb.word) return kb.word >= ka.word ? 1 : 0;
    return ka.fraction <= kb.fraction ? 1 : 0;
}

FrameId AttribTitlesGetItems(FrameId page) { return AttribPageGetItems(page); }

uint32_t AttribTitlesProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId items = AttribPageCreateList(frame, kViewStyle, AttribTitlesCompare);
            for (uint32_t title = 0; title < CHAR_TITLES; ++title) pAddRow(items, title);
            // Marks wait until the loop ends, since the first and last rows are known only once
            // all rows are in the list.
            AttribPageMarkRows(items, CHAR_TITLES);
            FrSubscribe(frame, CHAR_EVENT_TITLE);
            return 0;
        }
        case FR_MSG_LAYOUT:
            AttribPageLayout(frame, w);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            // A row's own change comes up through the list as its item notification.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto* item = n && n->code == CTLFRAMELIST_NOTIFY_ITEM
                                   ? reinterpret_cast<const CtlFrameListItemNotify*>(n->word1)
                                   : nullptr;
            // Two notifications are nested: n comes from the list, and its word1 points to the
            // row's own. Only the changed row is sorted again, but all rows are marked, because
            // the move can give a different row the first or last place.
            if (item && item->code == FR_NOTIFY_ACTIVATED) {
                const FrameId items = AttribPageGetItems(frame);
                FrSendMsg(items, CTLFRAMELIST_RESORTITEM, item->childId, 0);
                AttribPageMarkRows(items, CHAR_TITLES);
            }
            return 0;
        }
        case CHAR_EVENT_TITLE: {
            const uint32_t title = static_cast<uint32_t>(w);
            if (title >= CHAR_TITLES) {
                LogPrintfA(kLogError, "AttribTitles: title %u out of range", title);
                return 0;
            }
            const FrameId items = AttribPageGetItems(frame);
            pAddRow(items, title);
            AttribPageMarkRows(items, CHAR_TITLES);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t AttribTitleRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    auto* r = msg->instance ? reinterpret_cast<TitleRowRec*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(r == nullptr, "AttribTitleRow: a second instance");
            const uint32_t title =
                w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
            ASSERTMSG(title < CHAR_TITLES, "AttribTitleRow: title out of range");
            r = new TitleRowRec{0, title};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            FrCreate(frame, kButtonStyle, ATTRIB_TITLE_BUTTON, UiCtlBtn, 0, nullptr);
            // A new row's flags are 0, meaning not last, so the separator must exist from the
            // start. If the first mark sent is also 0, AttribPageRowSetFlags returns early and
            // would not create it.
            AttribPageRowAddSeparator(frame, ATTRIB_TITLE_SEPARATOR);
            UiCtlProgressBarCreate(frame, 0, ATTRIB_TITLE_BAR);
            FrCreate(frame, kTextStyle, ATTRIB_TITLE_TEXT, CtlTextProc, 0, nullptr);
            FrSetTipPlacement(frame, FR_TIP_LEFT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_LEFT,
                              FrPoint{32, 0});
            pFillRow(frame, title);
            FrSubscribe(frame, ATTRIB_EVENT_PLAYER);
            FrSubscribe(frame, CHAR_EVENT_TITLE);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete r;
            *msg->instance = 0;
            return 0;
        case ATTRIB_TITLE_SET_FLAGS:
            AttribPageRowSetFlags(frame, r ? &r->flags : nullptr, w, ATTRIB_TITLE_SEPARATOR);
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // A press of button 0 on the row is passed on as a click of its check button. The
            // break still lets FrDefProc handle the press.
            if (m && m->buttons != 0 && m->button == 0)
                FrSendMsg(FrGetChild(frame, ATTRIB_TITLE_BUTTON), CTLBTN_CLICK, 0, 0);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (r && n && n->childId == ATTRIB_TITLE_BUTTON && n->code == FR_NOTIFY_ACTIVATED) {
                // The button's state at this point is taken as the player's choice: checked sends
                // the title to show, unchecked sends a message without a title.
                if (CtlQuery66(FrGetChild(frame, ATTRIB_TITLE_BUTTON))) {
                    const uintptr_t words[] = {kMsgShowTitle, r->title};
                    CharMsgSend(words, 2);
                } else {
                    const uintptr_t words[] = {kMsgShowNoTitle};
                    CharMsgSend(words, 1);
                }
            }
            return 0;
        }
        case ATTRIB_EVENT_PLAYER:
            if (r && static_cast<uint32_t>(w) == CharCliGetControlledPlayerId())
                pFillRow(frame, r->title);
            return 0;
        case CHAR_EVENT_TITLE:
            if (r && static_cast<uint32_t>(w) == r->title) {
                pFillRow(frame, r->title);
                FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, 0, 0);
            }
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
            // Only the first row goes without the top gap. Each placement below works on what the
            // previous ones left of rect, so their order shapes the row, and the gaps must match
            // those counted in FR_MSG_MEASURE.
            if (r && !(r->flags & 1)) MarginsInset(MARGINS_TOP, &rect, kGap);
            MarginsConstraint square{
                MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 24, 24, 0, 0, 0, 0};
            MarginsPlace(FrGetChild(frame, ATTRIB_TITLE_BUTTON), 0x94, &rect, &square);
            MarginsInset(MARGINS_LEFT, &rect, 4);
            MarginsPlace(FrGetChild(frame, ATTRIB_TITLE_TEXT), 0x114, &rect, nullptr);
            MarginsPlace(FrGetChild(frame, ATTRIB_TITLE_BAR), 0x130, &rect, nullptr);
            AttribPageRowPlaceSeparator(frame, ATTRIB_TITLE_SEPARATOR, &rect, kGap);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            // Two lines of 24 plus the gaps: a middle row takes 48 + 6 + 6 plus the divider's own
            // height, while a row that is both first and last takes just 48.
            m->size[1] =
                2 * kMinHeight + (r && !(r->flags & 1) ? kGap : 0) +
                AttribPageRowSeparatorHeight(frame, ATTRIB_TITLE_SEPARATOR, kGap, m->maxWidth);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
