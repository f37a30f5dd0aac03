#include "client/game/ConstSkill.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableRows.h"

namespace {

constexpr uint32_t kEnergyCosts[19] = {0,  1,  2,  3,  4,  5,  6,   7,   8,         9,
                                       10, 15, 25, 40, 60, 90, 135, 200, 0xFFFFFFFF};

uint32_t pFlags(SkillId skill) { return ConstSkillGet(skill)[CONST_SKILL_WORD_FLAGS]; }
uint32_t pTitle(SkillId skill) {
    return ConstRowByte(ConstSkillGet(skill), CONST_SKILL_BYTE_TITLE);
}

struct Derived {
    uint32_t revision = 0;
    ConstGlowRow glow[11];
    ConstStreakRow streak[12];
};

const Derived& pDerived() {
    static Derived d;
    if (d.revision != IConst::ConstTableRevision()) {
        for (uint32_t i = 0; i < 11; ++i) {
            const uint32_t* w = ConstTableRow(CONST_TABLE_GLOW, i);
            d.glow[i] = {w[0], static_cast<uint8_t>(w[1]), static_cast<uint8_t>(w[1] >> 8),
                         static_cast<uint8_t>(w[1] >> 16)};
        }
        for (uint32_t i = 0; i < 12; ++i) {
            const uint32_t* w = ConstTableRow(CONST_TABLE_STREAK, i);
            d.streak[i] = {w[0],
                           ConstRowFloat(w, 1),
                           w[2],
                           static_cast<int8_t>(ConstRowByte(w, 12)),
                           static_cast<int8_t>(ConstRowByte(w, 13)),
                           static_cast<int8_t>(ConstRowByte(w, 14)),
                           static_cast<uint8_t>(ConstRowByte(w, 15))};
        }
        d.revision = IConst::ConstTableRevision();
    }
    return d;
}

}  // namespace

const ConstSkillRow* ConstSkillGet(SkillId skill) {
    ASSERTMSG(skill < CONST_SKILL_COUNT, "ConstSkill: skill id out of range");
    return ConstTableRow(CONST_TABLE_SKILL, skill);
}

const uint32_t* ConstSkillGetEnergyCost(uint32_t index) {
    ASSERTMSG(index < 19, "ConstSkill: energy cost index out of range");
    return &kEnergyCosts[index];
}

uint32_t ConstSkillScaleValue(uint32_t level, uint32_t value0, uint32_t value15) {
    // The product wraps as a signed 32-bit number would.
    int32_t product = static_cast<int32_t>((value15 - value0) * level);
    float scaled = static_cast<float>(product) * 0.06666667f;
    int64_t result = static_cast<int64_t>(static_cast<int32_t>(value0)) +
                     static_cast<int64_t>(std::nearbyint(scaled));
    return result < 0 ? 0u : static_cast<uint32_t>(result);
}

uint32_t ConstSkillTypeIsPassive(uint32_t type) {
    return type == 3 || type == 15 || type == 16 || type == 20 ? 1u : 0u;
}

uint32_t ConstSkillBarConflicts(SkillId skill, uint32_t target, const SkillId* bar) {
    ASSERTMSG(target < 8, "ConstSkill: bar slot out of range");
    ASSERT(bar != nullptr);
    uint32_t flags = pFlags(skill);
    uint32_t title = pTitle(skill);
    uint32_t mask = 0;
    uint32_t limited = 0;
    for (uint32_t slot = 8; slot-- > 0;) {
        SkillId other = bar[slot];
        if (other == 0) continue;
        uint32_t otherFlags = pFlags(other);
        bool conflict = false;
        if (other == skill && !(flags & CONST_SKILL_FLAG_REPEAT)) conflict = true;
        if (flags & CONST_SKILL_FLAG_ELITE) {
            if (slot != target && (otherFlags & CONST_SKILL_FLAG_ELITE)) conflict = true;
        } else if ((flags & CONST_SKILL_FLAG_LIMITED) && (otherFlags & CONST_SKILL_FLAG_LIMITED) &&
                   slot != target) {
            if (++limited >= 3) conflict = true;
        }
        uint32_t otherTitle = pTitle(other);
        if ((title == 5 && otherTitle == 6) || (title == 6 && otherTitle == 5)) conflict = true;
        if (conflict) mask |= 1u << slot;
    }
    return mask;
}

uint32_t ConstSealedDeckIsMap(uint32_t map) {
    return map == 796 || (map >= 823 && map <= 836) ? 1u : 0u;
}

uint32_t ConstSealedDeckIsSpecialMap(uint32_t map) { return map >= 721 && map <= 725 ? 1u : 0u; }

const uint32_t* ConstTitleGet(uint32_t title) {
    ASSERTMSG(title < 48, "ConstTitle: title out of range");
    return ConstTableRow(CONST_TABLE_TITLE, title);
}

const uint32_t* ConstAuraGet(uint32_t aura) {
    ASSERTMSG(aura < 44, "ConstAura: aura out of range");
    return ConstTableRow(CONST_TABLE_AURA, aura);
}

const uint32_t* ConstNpcBangGet(uint32_t index) {
    ASSERTMSG(index < 8, "ConstNpcBang: index out of range");
    return ConstTableRow(CONST_TABLE_NPC_BANG, index);
}

const ConstGlowRow* ConstGlowGet(uint32_t glow) {
    ASSERTMSG(glow < 11, "ConstGlow: glow out of range");
    return &pDerived().glow[glow];
}

const ConstStreakRow* ConstStreakGet(uint32_t kind) {
    ASSERTMSG(kind < 12, "ConstStreak: kind out of range");
    return &pDerived().streak[kind];
}
