// The skill stat texts.
#include "Products/Zv/Sk/GmCtlSkStat.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

constexpr GmSkStatKind kKinds[GM_SK_STAT_KINDS] = {
    {8, 3}, {4, 905}, {5, 906}, {1, 907}, {7, 73188}, {2, 910}, {3, 908}, {0, 909}, {6, 3}, {10, 3},
};

// Places in the skill row.
enum : uint32_t {
    kWordAdrenaline = 14,
    kWordRecharge = 19,
    kByteCount = 52,
    kByteEnergy = 53,
    kByteHealth = 54,
};
constexpr uint32_t kEnergyEntries = 19;

EncodedText pNumber(uint32_t n) { return TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END); }

}  // namespace

const GmSkStatKind& GmCtlSkStatGetKind(uint32_t kind) {
    ASSERTMSG(kind < GM_SK_STAT_KINDS, "GmCtlSkStat: stat kind out of range");
    return kKinds[kind];
}

EncodedText GmCtlSkStatGetValueText(uint32_t skillId, uint32_t kind) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkStat: skill id out of range");
    ASSERTMSG(kind < GM_SK_STAT_KINDS, "GmCtlSkStat: stat kind out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    switch (kind) {
        case 1:  // adrenaline in strikes of 25 units
            return pNumber(uint32_t(std::ceil(float(row[kWordAdrenaline]) * 0.04f)));
        case 2:
            return TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(5), TEXT_PARAM_END);
        case 3: {
            const uint32_t index = ConstRowByte(row, kByteEnergy);
            // A damaged table's index past the cost table shows no cost.
            return pNumber(index < kEnergyEntries ? *ConstSkillGetEnergyCost(index) : 0);
        }
        case 4:
            return TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(ConstRowByte(row, kByteHealth)),
                                 TEXT_PARAM_END);
        case 5:
            return GmSkFormatQuarters(std::fmax(GmSkGetActivation(skillId), 0.0f));
        case 6:
            return pNumber(row[kWordRecharge]);
        case 7:
            return TextEncodeFmt(5, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END);
        case 9:
            return pNumber(ConstRowByte(row, kByteCount));
        default:  // kinds 0 and 8
            return TextEncodeId(3);
    }
}

EncodedText GmCtlSkStatGetTipText(uint32_t skillId, uint32_t kind) {
    return TextEncodeFmt(GmCtlSkStatGetKind(kind).tipText, TEXT_PARAM_TEXT1,
                         GmCtlSkStatGetValueText(skillId, kind), TEXT_PARAM_END);
}
