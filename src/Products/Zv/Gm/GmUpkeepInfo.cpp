// The upkeep tip: three text lines stacked from the bottom.
#include "Products/Zv/Gm/GmUpkeepInfo.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCli.h"
#include "client/game/ConstSkill.h"

namespace {

// This style is handed to FrCreate for each of the three lines.
constexpr uint32_t kTextStyle = 0x300;
constexpr uint32_t kTypeCharacter = 219;
constexpr uint32_t kSkillColour = 0xFFFFFF80u, kLineColour = 0xFFFFFFFFu;
// The layout and measure loops walk child ids 0 to 2, so this count has to match the
// GM_UPKEEP_CHILD_ values, which run from 0 without a gap.
constexpr uint32_t kLines = 3;

// Makes one text child that ignores the mouse. The colour travels as the address of the parameter,
// which is valid only until this method returns.
FrameId pLine(FrameId tip, uint32_t child, uint32_t colour) {
    const FrameId t = FrCreate(tip, kTextStyle, child, CtlTextProc, 0, nullptr);
    FrSetMouseFlags(t, 0, ~0u);
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    return t;
}

// Creates the lines from the record. A skill without a row is logged and leaves its line empty,
// but the other two lines are still made.
void pFill(FrameId f, const GmUpkeepTip& tip) {
    const FrameId skill = pLine(f, GM_UPKEEP_CHILD_SKILL, kSkillColour);
    if (const ConstSkillRow* row = ConstSkillGet(tip.skill))
        CtlTextSetText(skill, TextEncodeId(row[CONST_SKILL_WORD_NAME]));
    else
        LogPrintfA(kLogError, "GmUpkeepInfo: skill %u has no row", tip.skill);
    const FrameId caster = pLine(f, GM_UPKEEP_CHILD_CASTER, kLineColour);
    // Stays null unless the caster is non-zero and of the character type, so the name is asked for
    // characters only. A null and an empty name both end in the fixed no-caster text.
    const char16_t* name = nullptr;
    if (tip.caster && AvGetType(tip.caster) == kTypeCharacter)
        name = CharCliAgentGetName(tip.caster);
    if (name && name[0])
        CtlTextSetPlain(caster, name);
    else
        CtlTextSetText(caster, TextEncodeId(GM_UPKEEP_TEXT_NO_CASTER));
    CtlTextSetText(pLine(f, GM_UPKEEP_CHILD_HINT, kLineColour), TextEncodeId(GM_UPKEEP_TEXT_HINT));
}

}  // namespace

uint32_t GmUpkeepInfo(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            if (q && q->baseProc) *q->baseProc = UiCtlTip;
            if (q && q->style) *q->style |= 0x20u;
            break;
        }
        case FR_MSG_CREATE: {
            // The create message carries the address of a word that in turn holds the record's
            // address, hence the two steps. A null at the first step gives a null record and trips
            // the assertion below.
            const auto* tip =
                reinterpret_cast<const GmUpkeepTip*>(w ? *reinterpret_cast<const FrWord*>(w) : 0);
            ASSERTMSG(tip != nullptr, "GmUpkeepInfo: no tip record");
            FrSetMouseFlags(f, 0, ~0u);
            pFill(f, *tip);
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) break;
            // Each placed line takes its height off this rectangle, so child 0 gets the bottom
            // strip and the others stack above it.
            FrameRect rest{0, 0, m->clientWidth, m->clientHeight};
            for (uint32_t i = 0; i < kLines; ++i)
                if (const FrameId c = FrGetChild(f, i))
                    MarginsPlace(c, MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &rest,
                                 nullptr);
            break;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (!m || !m->size) break;
            float width = 0, height = 0;
            for (uint32_t i = 0; i < kLines; ++i) {
                const FrameId c = FrGetChild(f, i);
                if (!c) continue;
                // Each line is offered only the height still left: with 100 allowed and a first
                // line of 12, the second is measured against 88. The widest line gives the width
                // and the sum gives the height.
                const FrSize s = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight - height});
                if (s.width > width) width = s.width;
                height += s.height;
            }
            m->size[0] = width;
            m->size[1] = height;
            break;
        }
        default:
            break;
    }
    // Handled messages also arrive here, because the cases leave the switch with break instead of
    // returning.
    return FrDefProc(msg, w, l);
}
