// The animation monitor window and its rows.
#include "Products/Zv/Gm/GmAnim.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// The header captions, the row cells and the list view each get their own style word. The header
// text and the row cells share kFont, and pLayout takes the height of the header line from that
// font.
constexpr uint32_t kHeaderStyle = 0x20300, kLineStyle = 768, kListStyle = 33536;
constexpr uint32_t kFont = 8, kTextPlain = 8, kTextNumber = 4;
constexpr uint32_t kDialogFlags = 25;
// Column starts and widths are fractions of the client width, used for the headers and for the
// cells of a row alike, so changing one table moves both together. Name starts at 0.1 and ends at
// 0.1 + 0.335 = 0.435, short of Sequence at 0.45.
constexpr float kColumnX[4] = {0, 0.1f, 0.45f, 0.625f};
constexpr float kCellWidth[4] = {0.085f, 0.335f, 0.16f, 0.39f};

// Holds only the addresses of the three texts, so a report is good only as long as the sender's
// texts are. It is built on the stack for each message and not stored.
struct AnimReport {
    uint32_t agent;
    EncodedText name, sequence, animation;
};

// Unpacks the event's words without testing the address, so callers must rule out 0 first. The
// agent id is cut from pointer size to 32 bits.
AnimReport pReport(FrWord w) {
    // Words of pointer size: three of them are the texts' addresses.
    const auto* words = reinterpret_cast<const FrWord*>(w);
    auto text = [](FrWord word) { return reinterpret_cast<EncodedText>(word); };
    return AnimReport{static_cast<uint32_t>(words[0]), text(words[1]), text(words[2]),
                      text(words[3])};
}

struct AnimRow {
    FrameId frame = 0;
    float rowHeight = 0;
};

// Writes a report into the cells, found by column number. A null text leaves the cell's former
// text standing, so a report may update only some columns; the agent id is written each time. Cell
// 1 needs the CtlTextMl setter because pRowCreate builds it with that class.
void pSetCells(FrameId row, const AnimReport& r) {
    if (const FrameId c = FrGetChild(row, 0))
        CtlTextSetText(c, TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, r.agent, TEXT_PARAM_END));
    if (const FrameId c = FrGetChild(row, 1); c && r.name) CtlTextMlSetText(c, r.name);
    if (const FrameId c = FrGetChild(row, 2); c && r.sequence) CtlTextSetText(c, r.sequence);
    if (const FrameId c = FrGetChild(row, 3); c && r.animation) CtlTextSetText(c, r.animation);
}

// Creates the four cells with the column number as child id, which pSetCells and the row's layout
// and measure steps rely on.
void pRowCreate(FrameId row, const AnimReport& r) {
    const uint8_t white[4] = {255, 255, 255, 255};
    for (uint32_t i = 0; i < 4; ++i) {
        const FrameId c =
            FrCreate(row, kLineStyle, i, i == 1 ? CtlTextMlProc : CtlTextProc, 0, nullptr);
        // The two text classes take their colour differently: CtlTextMl gets the address of one
        // 32-bit value, CtlText the address of four bytes. Both are white here.
        if (i == 1) {
            uint32_t colour = 0xFFFFFFFFu;
            FrSendMsg(c, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        } else {
            FrSendMsg(c, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(white), 0);
        }
        FrSetFont(c, kFont);
        FrSetMouseFlags(c, 0, ~0u);
    }
    FrSetMouseFlags(row, 0, ~0u);
    // Must come last, since it looks the cells up by id and skips those that don't exist yet.
    pSetCells(row, r);
}

// Scales a column's share to the width given: column 1 of an 800 wide row is 0.335 * 800 = 268. A
// negative width trips the assertion.
float pCellWidth(uint32_t i, float w) {
    const float cw = kCellWidth[i] * w;
    ASSERTMSG(cw >= 0, "GmAnim: a negative cell width");
    return cw;
}

void pCreate(FrameId f) {
    static const char16_t* const kHeaders[4] = {u"Agent", u"Name", u"Sequence", u"Animation"};
    const uint8_t colour[4] = {255, 255, 128, 255};
    FrSetCaption(f,
                 TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, u"Animation Monitor", TEXT_PARAM_END));
    for (uint32_t i = 0; i < 4; ++i) {
        const FrameId h = FrCreate(f, kHeaderStyle, i, CtlTextProc, 0, nullptr);
        CtlTextSetPlain(h, kHeaders[i]);
        FrSendMsg(h, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(colour), 0);
        FrSetFont(h, kFont);
    }
    // Static storage, because the view is handed the record's address and not the record itself.
    static const CtlViewContent kRows{0, CtlFrameListProc, 0};
    const FrameId view = FrCreate(f, kListStyle, GM_ANIM_CHILD_LIST, CtlViewProc,
                                  reinterpret_cast<FrWord>(&kRows), nullptr);
    FrSetMouseFlags(view, 0, ~0u);
    FrPushHandler(f, UiCtlDlg, kDialogFlags);
    FrSubscribe(f, GM_EVENT_ANIM_REPORT);
    FrSubscribe(f, GM_EVENT_ANIM_REMOVE);
    // The monitor starts hidden; the report that adds a row shows it.
    FrShow(f, 0);
}

// With y growing upward, the headers take the top line and the list everything below it, less a
// gap of 2. For a height of 300 and a line of 14, the headers stand at 286 and the list is 284
// high. The max keeps the list height from going negative in a very low window.
void pLayout(FrameId f, const FrameLayoutMsg* m) {
    const float w = m->clientWidth, h = m->clientHeight;
    const float line = FrQueryFontHeight(kFont);
    for (uint32_t i = 0; i < 4; ++i)
        if (const FrameId c = FrGetChild(f, i))
            FrSetPosition(c, {kColumnX[i] * w, h - line}, {pCellWidth(i, w), line});
    if (const FrameId list = FrGetChild(f, GM_ANIM_CHILD_LIST))
        FrSetPosition(list, {0, 0}, {w, std::max(0.0f, h - line - 2)});
}

bool pEmpty(FrameId list) {
    // Preset to 1, so a list that gives no answer counts as empty.
    uint32_t empty = 1;
    FrSendMsg(list, CTLFRAMELIST_ISEMPTY, 0, reinterpret_cast<FrWord>(&empty));
    return empty != 0;
}

}  // namespace

FrameId GmAnimGetList(FrameId monitor) {
    const FrameId view = monitor ? FrGetChild(monitor, GM_ANIM_CHILD_LIST) : 0;
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

uint32_t GmAnimProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= FRAME_STYLE_TOPLEVEL;
            break;
        case FR_MSG_CLOSE_QUERY:
            // Closing hides the monitor; the close is refused.
            FrShow(f, 0);
            // The refused close leaves the rows and subscriptions in place, so reports go on
            // updating the hidden window.
            if (l) *reinterpret_cast<uint32_t*>(l) = 1;
            return 1;
        case FR_MSG_CREATE:
            // The instance word holds the monitor's frame id, and a non-zero value marks that a
            // monitor exists already.
            ASSERTMSG(msg->instance && *msg->instance == 0, "GmAnim: a second instance");
            *msg->instance = f;
            pCreate(f);
            break;
        case FR_MSG_DESTROY:
            *msg->instance = 0;
            break;
        case FR_MSG_LAYOUT:
            if (w) pLayout(f, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case GM_EVENT_ANIM_REPORT: {
            const FrameId list = GmAnimGetList(f);
            if (!w || !list) return 0;
            const AnimReport r = pReport(w);
            // A row's child id is its agent id. That gives one row per agent, and a repeated
            // report updates the row instead of adding another.
            FrameId row = FrGetChild(list, r.agent);
            if (!row) {
                // The report's address travels as the create parameter, so the row can build its
                // cells from it. The row is then looked up again by agent id, and the window is
                // shown only on this path, not for agents already listed.
                CtlFrameListAddItem item{kLineStyle, r.agent, GmAnimRowProc, w};
                FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
                row = FrGetChild(list, r.agent);
                FrShow(f, 1);
            }
            if (row) FrSendMsg(row, GM_EVENT_ANIM_REPORT, w, l);
            return 0;
        }
        case GM_EVENT_ANIM_REMOVE: {
            const FrameId list = GmAnimGetList(f);
            if (!list) return 0;
            // Here w is the agent id itself, not an address as in the report event.
            const uint32_t agent = static_cast<uint32_t>(w);
            if (FrGetChild(list, agent)) FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, agent, 0);
            // Visibility follows what is left in the list, even if this agent had no row: removing
            // one of two rows shows the window, removing the last hides it.
            FrShow(f, pEmpty(list) ? 0 : 1);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Runs one row. The instance word owns an AnimRow from creation to destruction, and r is null
// before that.
uint32_t GmAnimRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    AnimRow* r = msg->instance ? reinterpret_cast<AnimRow*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && r == nullptr, "GmAnim: a second row instance");
            r = new AnimRow();
            r->frame = f;
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            // Two steps of address: w points to the create parameter, which in turn is the address
            // of the report's words. Without a parameter the row gets no cells, and the later
            // steps skip the missing children.
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) pRowCreate(f, pReport(param));
            break;
        }
        case FR_MSG_DESTROY:
            delete r;
            *msg->instance = 0;
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            for (uint32_t i = 0; i < 4; ++i)
                if (const FrameId c = FrGetChild(f, i))
                    FrSetPosition(c, {kColumnX[i] * m->clientWidth, 0},
                                  {pCellWidth(i, m->clientWidth), m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !r) return 0;
            // Starting from the kept height means a row can grow but not shrink: once a name has
            // needed 28, a later one that needs 14 still gets 28.
            float tallest = r->rowHeight;
            for (uint32_t i = 0; i < 4; ++i)
                if (const FrameId c = FrGetChild(f, i))
                    tallest = std::max(
                        tallest, FrMeasure(c, {pCellWidth(i, m->maxWidth), m->maxHeight}).height);
            r->rowHeight = tallest;
            m->size[0] = m->maxWidth;
            m->size[1] = tallest;
            return 0;
        }
        case GM_EVENT_ANIM_REPORT:
            if (w) pSetCells(f, pReport(w));
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
