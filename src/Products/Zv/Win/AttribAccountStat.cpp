/*
 * Shows one account statistic as a label, a value and an optional tip in a single stat control,
 * child 0 of the frame. The create word picks a row of a fixed table, which gives the texts and
 * the place of the value in the account record. The value is filled at creation if the record is
 * already there, and again from the record that either account event carries. Layout and measuring
 * hand the whole area to that one child.
 */
#include "Products/Zv/Win/AttribAccountStat.h"

#include "Base/rtl/Str.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCliNames.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNoText = 100267;
// The last column counts from 1 so that 0 can mean no value: index 0 has 5 and reads values[4] of
// the record.
constexpr AttribAccountStatRow kRows[ATTRIB_ACCOUNT_STATS] = {
    {68595, 68596, 5}, {61663, 63127, 2}, {68598, 68599, 6},
    {59949, 63129, 4}, {59950, 63130, 3}, {61664, 63131, 1},
};
constexpr AttribAccountStatRow kNone = {kNoText, kNoText, 0};
constexpr uint32_t kIndexZeroAsText = 3, kZeroText = 63456;

struct CAttribAccountStat {
    FrameId frame;
    uint32_t index;

    // rec must not be null; both callers test it first.
    void Update(const CharCliNameRecord* rec) {
        const AttribAccountStatRow& row = AttribAccountStatGetRow(index);
        const uint32_t value = row.value ? rec->values[row.value - 1] : 0;
        const FrameId stat = FrGetChild(frame, 0);
        // Row 3 alone shows a text in place of zero. Other values pass through int32_t, so
        // 0xFFFFFFFF is sent as -1.
        if (index == kIndexZeroAsText && value == 0)
            FrSendMsg(stat, UI_STAT_SET_VALUE, reinterpret_cast<FrWord>(TextEncodeId(kZeroText)),
                      0);
        else
            FrSendMsg(stat, UI_STAT_SET_NUMBER, static_cast<FrWord>(int32_t(value)), 0);
    }

    void OnCreate(FrWord w) {
        // The create word is the address of a word holding the index. An index of 6 or more gets
        // the kNone row: a label, no tip, value 0.
        index = uint32_t(*reinterpret_cast<const FrWord*>(w));
        const AttribAccountStatRow& row = AttribAccountStatGetRow(index);
        const FrameId stat = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlStat, 0, nullptr);
        FrSendMsg(stat, UI_STAT_SET_LABEL, reinterpret_cast<FrWord>(TextEncodeId(row.label)), 0);
        if (row.tip != kNoText) {
            const EncodedText tip = TextEncodeId(row.tip);
            // The tip data is copied by byte count, so the length includes the terminating zero.
            FrSetTip(stat, 0x400, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
            FrSetTipPlacement(stat, 12, 3, FrPoint{0, 0});
        }
        // Without a record yet, the value stays unset until an event brings one.
        if (const CharCliNameRecord* rec = CharCliGetNameRecord()) Update(rec);
        FrSubscribe(frame, CHAR_EVENT_ACCOUNT);
        FrSubscribe(frame, CHAR_EVENT_ACCOUNT_VALUES);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            MarginsPlace(FrGetChild(frame, 0), 96, &r, nullptr);
        } else if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrameRect r{0, 0, m->maxWidth, m->maxHeight};
            FrSize extent{m->size[0], m->size[1]};
            MarginsMeasure(FrGetChild(frame, 0), 20, &r, &extent, nullptr);
            // The size only grows: an incoming width of 100 stays 100 for a child of 80.
            if (extent.width > m->size[0]) m->size[0] = extent.width;
            if (extent.height > m->size[1]) m->size[1] = extent.height;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if ((msg->msgId == CHAR_EVENT_ACCOUNT || msg->msgId == CHAR_EVENT_ACCOUNT_VALUES) && w)
            Update(reinterpret_cast<const CharCliNameRecord*>(w));
    }
};

}  // namespace

const AttribAccountStatRow& AttribAccountStatGetRow(uint32_t index) {
    return index < ATTRIB_ACCOUNT_STATS ? kRows[index] : kNone;
}

uint32_t AttribAccountStat(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAttribAccountStat>::Proc(msg, w, l);
}
