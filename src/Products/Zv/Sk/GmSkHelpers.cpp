// Skill texts and the use of a bar slot.
#include "Products/Zv/Sk/GmSkHelpers.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

// The target kind byte of a skill row (0: the skill takes no target).
constexpr uint32_t kByteTargetKind = 49;

uint32_t pTargetKind(uint32_t skill) {
    return ConstRowByte(ConstSkillGet(skill), kByteTargetKind);
}

uint32_t pValid(uint32_t agent) { return agent && AvIsAgentValid(agent) ? agent : 0; }

}  // namespace

void GmSkFormatScaledValue(Array<char16_t>& out, uint32_t low, uint32_t high, uint32_t levelA,
                           uint32_t levelB) {
    out.Clear();
    out.Reserve(64);
    const uint32_t a = ConstSkillScaleValue(levelA, low, high);
    const uint32_t b = ConstSkillScaleValue(levelB, low, high);
    const bool scales = low != high;
    if (scales) TextBufAppendFmt(out, GM_SK_TEXT_LITERAL, 7, u"<c=#8fff8f>", 0);
    if (a == b)
        TextBufAppendFmt(out, GM_SK_TEXT_NUMBER, 1, b, 0);
    else
        TextBufAppendFmt(out, GM_SK_TEXT_RANGE, 1, a, 2, b, 0);
    if (scales) TextBufAppendFmt(out, GM_SK_TEXT_LITERAL, 7, u"</c>", 0);
}

EncodedText GmSkFormatQuarters(float seconds) {
    ASSERTMSG(seconds >= 0, "GmSkFormatQuarters: a negative time");
    uint32_t q = 0;
    if (seconds > 0) {
        q = static_cast<uint32_t>(std::lround(seconds * 4));
        if (q < 1) q = 1;
    }
    EncodedText text = q / 4 ? TextEncodeFmt(GM_SK_TEXT_NUMBER, 1, q / 4, 0)
                             : TextEncodeId(GM_SK_TEXT_EMPTY);
    static const char16_t* const kSigns[] = {u"\u00BC", u"\u00BD", u"\u00BE"};
    if (const uint32_t f = q % 4) text = TextAppendFmt(text, GM_SK_TEXT_LITERAL, 7, kSigns[f - 1], 0);
    return text;
}

void GmSkUseSlot(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < 8, "GmSkUseSlot: slot out of range");
    ASSERTMSG(agentId && agentId == CharCliGetControlledAgentId(),
              "GmSkUseSlot: not the controlled agent");
    uint32_t skill = 0, word = 0;
    CharCliSkillbarGetSlotTiming(agentId, slot, &skill, &word);
    if (!skill) return;
    ASSERTMSG(skill < CONST_SKILL_COUNT, "GmSkUseSlot: skill id out of range");
    const uint32_t report = GmReportModifierHeld();
    const uint32_t kind = pTargetKind(skill);
    if (kind == 0) {
        CharCliSkillbarUseSlot(agentId, slot, 0, report);
        return;
    }
    const uint32_t selection = pValid(AvGetSelection());
    if (selection && CharCliSkillCanTarget(kind, selection)) {
        CharCliSkillbarUseSlot(agentId, slot, selection, report);
        return;
    }
    if (CharCliSkillCanTarget(kind, agentId)) {
        CharCliSkillbarUseSlot(agentId, slot, agentId, report);
        return;
    }
    const uint32_t autoTarget = pValid(AvGetAutoTarget());
    if (autoTarget && CharCliSkillCanTarget(kind, autoTarget)) {
        CharCliSkillbarUseSlot(agentId, slot, autoTarget, report);
        AvSetSelection(autoTarget);
        return;
    }
    CharCliSkillbarUseSlot(agentId, slot, selection, report);
}
