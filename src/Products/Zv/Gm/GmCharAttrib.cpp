/*
 * Runs two frames that show character values and keep them current: a tip about one attribute of
 * an agent, and a label for one character stat. The tip remembers its agent and attribute in a
 * heap record and composes its whole text anew when an event concerns them. GmTipCharAttribText
 * does the composing and needs no frame, so it can be called by itself with any buffer. The stat
 * label keeps just a number in its instance word and, when points change, updates its number, its
 * tip or both.
 */
#include "Products/Zv/Gm/GmCharAttrib.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kChildText = 0, kTextStyle = 0x280;
constexpr uint32_t kStats = 15;
constexpr uint32_t kTextLineBreak = 2, kTextNone = 3;

// What the tip is about, fixed at creation. The frame's instance word owns it until the frame is
// destroyed.
struct AttribTip {
    uint32_t agentId;
    uint32_t attribute;
};

void pSeparator(Array<char16_t>& buffer) {
    // A buffer holding nothing but a terminator counts as empty, so the first section of a tip
    // gets no blank lines above it.
    if (buffer.Count() > 1 || (buffer.Count() == 1 && buffer[0] != 0)) {
        TextBufAppendId(buffer, kTextLineBreak);
        TextBufAppendId(buffer, kTextLineBreak);
    }
}

void pRebuild(FrameId frame, const AttribTip& t) {
    Array<char16_t> text;
    // The frame's own style bits choose the sections, so whoever creates the tip frame decides
    // what it shows.
    GmTipCharAttribText(text, t.agentId, t.attribute, FrTestStyle(frame, 0x1C00));
    CtlTextMlSetText(FrGetChild(frame, kChildText), text.Data());
    text.Free();
}

}  // namespace

// Fills the buffer from scratch, dropping what it held. The sections come in a fixed order, rank,
// lower, raise, each present if its style bit is set; with none of the three, the name and
// description stand instead.
void GmTipCharAttribText(Array<char16_t>& buffer, uint32_t agentId, uint32_t attribute,
                         uint32_t style) {
    ASSERTMSG(attribute < CHAR_ATTRIBUTES, "GmTipCharAttrib: attribute out of range");
    const CharCliAttribute* a = CharCliAttributeGet(agentId, attribute);
    // An agent without a record for this attribute reads as rank 0 with no refund or cost.
    const uint32_t rank = a ? a->bought : 0;
    // The effective rank is signed and can't be shown below 0.
    const uint32_t base = a && a->effective > 0 ? static_cast<uint32_t>(a->effective) : 0;
    const uint32_t lower = a ? a->refund : 0, raise = a ? a->cost : 0;
    const EncodedText name = TextEncodeId(ConstAttribGetName(attribute));
    buffer.SetCount(0);
    if (style & GM_TIP_ATTRIB_RANK)
        TextBufAppendFmt(buffer, rank == base ? 707 : 708, TEXT_PARAM_NUM1, rank, TEXT_PARAM_NUM2,
                         base, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
    if (!(style & (GM_TIP_ATTRIB_RANK | GM_TIP_ATTRIB_LOWER | GM_TIP_ATTRIB_RAISE))) {
        TextBufAppend(buffer, name);
        TextBufAppendId(buffer, kTextLineBreak);
        TextBufAppendId(buffer, ConstAttribGetDescription(attribute));
    }
    if (style & GM_TIP_ATTRIB_LOWER) {
        pSeparator(buffer);
        TextBufAppendFmt(buffer, 709, TEXT_PARAM_NUM1, lower, TEXT_PARAM_NUM2, rank,
                         TEXT_PARAM_NUM3, rank - 1, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        // The extra note appears only when the instance type isn't 0 and bit 0 of the load state
        // is clear.
        if (MsCliGetInstanceType() != 0 && !MsCliGetLoadStateBit0()) TextBufAppendId(buffer, 710);
    }
    if (style & GM_TIP_ATTRIB_RAISE) {
        pSeparator(buffer);
        TextBufAppendFmt(buffer, 711, TEXT_PARAM_NUM1, raise, TEXT_PARAM_NUM2, rank,
                         TEXT_PARAM_NUM3, rank + 1, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        // A cost of 7 with 6 points free adds the note; with exactly 7 free it is left out.
        if (CharCliAttributePointsFree(agentId) < raise)
            TextBufAppendFmt(buffer, 712, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
    }
}

// Every case ends in FrDefProc as well, unlike the stat label below, which answers its own
// messages with 0.
uint32_t GmTipCharAttribProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlTip;
            break;
        case FR_MSG_CREATE: {
            ASSERTMSG(*msg->instance == 0, "GmTipCharAttrib: a second instance");
            // w points to the create parameter, which is itself the address of the record. The
            // values are copied out of it, so the record may go away after creation.
            const auto* r = reinterpret_cast<const GmTipCharAttribCreate*>(
                w ? *reinterpret_cast<const FrWord*>(w) : 0);
            ASSERTMSG(r != nullptr, "GmTipCharAttrib: no create record");
            ASSERTMSG(r->attribute < CHAR_ATTRIBUTES, "GmTipCharAttrib: attribute out of range");
            auto* t = new AttribTip{r->agentId, r->attribute};
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            // The text child must exist before pRebuild, which writes to it by id.
            const FrameId text = FrCreate(frame, kTextStyle, kChildText, CtlTextMlProc, 0, nullptr);
            FrSetMouseFlags(text, 0, ~0u);
            pRebuild(frame, *t);
            // The first event names just an agent, the second also carries the attribute that
            // changed. Both are needed to keep the text current.
            FrSubscribe(frame, GM_EVENT_ATTRIBUTES);
            FrSubscribe(frame, CHAR_EVENT_ATTRIBUTE);
            break;
        }
        case FR_MSG_DESTROY:
            delete reinterpret_cast<AttribTip*>(*msg->instance);
            *msg->instance = 0;
            break;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            // Long descriptions wrap at 400: an offer of 1000 is cut to 400, one of 250 is kept.
            // The tip then takes the size its text reports.
            const float width = m->maxWidth < 400.0f ? m->maxWidth : 400.0f;
            const FrSize s = FrMeasure(FrGetChild(frame, kChildText), FrSize{width, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
            break;
        }
        case GM_EVENT_ATTRIBUTES: {
            const auto* t = reinterpret_cast<const AttribTip*>(*msg->instance);
            if (t && static_cast<uint32_t>(w) == t->agentId) pRebuild(frame, *t);
            break;
        }
        case CHAR_EVENT_ATTRIBUTE: {
            const auto* t = reinterpret_cast<const AttribTip*>(*msg->instance);
            const auto* a = reinterpret_cast<const CharCliAttribute*>(l);
            // Changes to the agent's other attributes are ignored.
            if (t && a && static_cast<uint32_t>(w) == t->agentId && a->id == t->attribute)
                pRebuild(frame, *t);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Character stat label ----------------------------------------------------------

namespace {

// Only stats 9 and 13 have names. Creation accepts any stat below 15, so the others do get here;
// they are logged and given the kTextNone text.
EncodedText pStatName(uint32_t stat) {
    if (stat == 9) return TextEncodeId(768);
    if (stat == 13) return TextEncodeId(772);
    LogPrintfA(kLogError, "GmCharStat has no name for stat %u.", stat);
    return TextEncodeId(kTextNone);
}

EncodedText pStatTip(uint32_t stat) {
    if (stat == 9) return TextEncodeId(769);
    if (stat == 13) {
        // Stat 14 is the upper bound of stat 13. With 14 at 10000 and 13 at 2500, the tip shows
        // 7500 and 10000.
        const uint32_t cap = CharCliPointsGet(14);
        return TextEncodeFmt(773, TEXT_PARAM_NUM1, cap - CharCliPointsGet(13), TEXT_PARAM_NUM2, cap,
                             TEXT_PARAM_END);
    }
    return TextEncodeId(kTextNone);
}

void pStatTipSet(FrameId label, uint32_t stat) {
    const EncodedText tip = pStatTip(stat);
    // The size is in bytes and includes the terminator: a text of 5 units gives (5 + 1) * 2 = 12.
    FrSetTip(label, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
}

}  // namespace

uint32_t GmCharStatProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(*msg->instance == 0, "GmCharStat: a second instance");
            const auto* r = reinterpret_cast<const GmCharStatCreate*>(
                w ? *reinterpret_cast<const FrWord*>(w) : 0);
            ASSERTMSG(r != nullptr && r->stat < kStats, "GmCharStat: stat out of range");
            *msg->instance = r->stat + 1;  // the stat, kept non-zero
            // The label comes first, as its name, tip and number are all sent to it.
            const FrameId label = FrCreate(frame, kTextStyle, kChildText, UiCtlStat, 0, nullptr);
            FrSendMsg(label, UI_STAT_SET_LABEL, reinterpret_cast<FrWord>(pStatName(r->stat)), 0);
            pStatTipSet(label, r->stat);
            FrSendMsg(label, UI_STAT_SET_NUMBER, CharCliPointsGet(r->stat), 0);
            FrSubscribe(frame, CHAR_EVENT_POINTS);
            return 0;
        }
        case FR_MSG_DESTROY:
            *msg->instance = 0;
            return 0;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const FrSize s =
                FrMeasure(FrGetChild(frame, kChildText), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrSetPosition(FrGetChild(frame, kChildText), FrPoint{0, 0},
                          FrSize{r->clientWidth, r->clientHeight});
            return 0;
        }
        case CHAR_EVENT_POINTS: {
            // Zero means no stat is set. Otherwise taking one off gives the stat back, so stat 0
            // is stored as 1.
            if (*msg->instance == 0) return 0;
            const uint32_t stat = static_cast<uint32_t>(*msg->instance - 1);
            const uint32_t kind = static_cast<uint32_t>(w);
            const FrameId label = FrGetChild(frame, kChildText);
            if (kind == stat) FrSendMsg(label, UI_STAT_SET_NUMBER, CharCliPointsGet(stat), 0);
            // The tip of stat 13 is worked out from 13 and 14, so either change renews it, while
            // the number follows 13 alone. The tip of stat 9 is fixed text and needs no renewal.
            if (stat == 13 && (kind == 13 || kind == 14)) pStatTipSet(label, stat);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
