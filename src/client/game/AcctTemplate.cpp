#include "client/game/AcctTemplate.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {
constexpr uint32_t kAttributeIds = 3, kAttributesMax = 12, kSkills = 27, kSlots = 8;
constexpr uint32_t kAttributes = 51;
}  // namespace

uint32_t AcctTemplateUsesSecondary(const uint32_t* t) {
    ASSERT(t);
    const uint32_t secondary = t[1];
    if (secondary == 0) return 0;
    const uint32_t count = t[2] < kAttributesMax ? t[2] : kAttributesMax;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t attribute = t[kAttributeIds + i];
        if (attribute < kAttributes && ConstAttribGetProfession(attribute) == secondary) return 1;
    }
    for (uint32_t i = 0; i < kSlots; ++i) {
        const uint32_t skill = t[kSkills + i];
        if (skill == 0 || skill >= CONST_SKILL_COUNT) continue;
        const ConstSkillRow* row = ConstSkillGet(skill);
        if (row && ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION) == secondary) return 1;
    }
    return 0;
}

uint32_t AcctTemplateNormalizeSkills(uint32_t* t) {
    const uint32_t used = AcctTemplateUsesSecondary(t);
    if (!used) t[1] = 0;
    return used;
}
