#include "client/game/CharCliSkill.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

struct State {
    uint32_t mapId = 0;
    uint32_t chapterMask = 0;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

constexpr uint32_t kTypeAttack = 14;
constexpr uint32_t kTypeNever = 17;

bool pChapterOpen(uint32_t chapter) {
    const uint32_t map = pS().mapId;
    if (ConstSealedDeckIsSpecialMap(map) || ConstSealedDeckIsMap(map)) return true;
    return chapter == 0 || ((pS().chapterMask >> (chapter % 32)) & 1) != 0;
}

}  // namespace

void CharCliSkillSetMapContext(uint32_t mapId, uint32_t chapterMask) {
    pS().mapId = mapId;
    pS().chapterMask = chapterMask;
}

uint32_t CharCliSkillbarUseSlot(uint32_t agentId, uint32_t slot, uint32_t targetId,
                                uint32_t report) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot);
    if (!s || CharCliGetInstanceType() != 1 || s->skillId == 0 || s->skillId >= CONST_SKILL_COUNT ||
        CharCliSkillbarGetRechargeMs(agentId, slot) != 0)
        return 0;
    const ConstSkillRow* row = ConstSkillGet(s->skillId);
    const uint32_t type = row[CONST_SKILL_WORD_TYPE];
    if (type == 0 || type == kTypeNever) return 0;
    if (!pChapterOpen(ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER))) return 0;
    const uintptr_t w[] = {type == kTypeAttack ? 0x2eu : 0x4du, s->skillId, s->copy, targetId,
                           report};
    return CharMsgSend(w, 5);
}

uint32_t CharCliSkillbarLoad(uint32_t agentId, uint32_t count, const uint32_t* skillIds) {
    ASSERTMSG(count == CHAR_SKILLBAR_SLOTS, "CharCli: a bar holds 8 skills");
    const bool anyBar = (CharCliGetStateFlags() & CHAR_STATE_ANY_BAR) != 0;
    if (!CharCliSkillbarGetSlot(agentId, 0) || (CharCliGetInstanceType() != 0 && !anyBar)) return 0;
    for (uint32_t i = 0; i < CHAR_SKILLBAR_SLOTS; ++i) {
        const uintptr_t w[] = {0x62, agentId, i, skillIds[i], 0};
        CharMsgSend(w, 5);
        const CharCliSkillSlot slot{0, 0, 0, skillIds[i], 0};
        CharCliSkillbarFill(agentId, i, &slot);
    }
    CharCliBroadcast(CHAR_EVENT_SKILLBAR, agentId);
    return 1;
}

uint32_t CharCliSkillEnumNext(uint32_t chapter, uint32_t profession, uint32_t* cursor,
                              uint32_t* skillId) {
    for (uint32_t id = *cursor + 1; id < CONST_SKILL_COUNT; ++id) {
        const ConstSkillRow* row = ConstSkillGet(id);
        if (ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER) == chapter &&
            ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION) == profession &&
            ConstRowByte(row, CONST_SKILL_BYTE_TEMPLATE) == 1) {
            *cursor = id;
            *skillId = id;
            return 1;
        }
    }
    *cursor = CONST_SKILL_COUNT;
    return 0;
}

const CharCliAttribute* CharCliAttribNext(uint32_t agentId, uint32_t* cursor) {
    ASSERTMSG(CharCliAttributeGet(agentId, 0) != nullptr, "CharCli: agent without attributes");
    while (const CharCliAttribute* a = CharCliAttributeEnum(agentId, cursor))
        if (a->bought > 0) return a;
    return nullptr;
}

void CharCliAttribSet(uint32_t agentId, uint32_t count, const uint32_t* ids,
                      const uint32_t* ranks) {
    ASSERTMSG(CharCliAttributeGet(agentId, 0) != nullptr, "CharCli: agent without attributes");
    ASSERTMSG(count <= CHAR_ATTRIBUTES, "CharCli: too many attribute ranks");
    uint32_t target[CHAR_ATTRIBUTES] = {};
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(ids[i] < CHAR_ATTRIBUTES, "CharCli: attribute out of range");
        target[ids[i]] = ranks[i];
    }
    // Give-backs first, so the points they free pay for the buys.
    for (uint32_t a = 0; a < CHAR_ATTRIBUTES; ++a)
        while (CharCliAttributeGet(agentId, a)->bought > target[a])
            if (!CharCliAttributeDecrease(agentId, a)) break;
    for (uint32_t a = 0; a < CHAR_ATTRIBUTES; ++a)
        while (CharCliAttributeGet(agentId, a)->bought < target[a])
            if (!CharCliAttributeIncrease(agentId, a)) break;
}

void CharCliSkillShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
