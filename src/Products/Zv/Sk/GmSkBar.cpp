// The skill bar's rules.
#include "Products/Zv/Sk/GmSkBar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "client/core/PrApi.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#include "client/game/ConstSkill.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kNoRecharge = 0x7fffffff;
constexpr uint32_t kActionSlot0 = 164;
constexpr uint32_t kPrefSealedSeed = 34;
constexpr uint32_t kWordRecharge = 19;

uint32_t pPlacedSkill(uint32_t skill) {
    const ConstSkillRow* row = ConstSkillGet(skill);
    const uint32_t related = row[CONST_SKILL_WORD_RELATED];
    if (related < CONST_SKILL_COUNT && (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT))
        skill = related;
    return skill == 3068 ? 411 : skill;
}

bool pUnlockedOnAccount(uint32_t skill) {
    AcctCliBitWords bits{};
    AcctCliGetUnlockedSkills(&bits);
    return skill / 32 < bits.count && ((bits.words[skill / 32] >> (skill % 32)) & 1);
}

// The copies of the skill the agent may place.
uint32_t pCopies(uint32_t agent, uint32_t skill) {
    if (agent == CharCliGetControlledAgentId()) {
        const uint32_t map = MsCliGetMapId();
        if (ConstSealedDeckIsSpecialMap(map)) return 1;
        if (ConstSealedDeckIsMap(map) && PrGetNumber(kPrefSealedSeed) != 0) {
            // No deck is generated from the seed here: nothing is filtered.
            static bool logged = false;
            if (!logged) {
                logged = true;
                LogPrintfA(kLogError,
                           "GmSkBar: sealed decks are not generated; no skill is filtered");
            }
            return 1;
        }
        return CharCliSkillIsUnlocked(skill);
    }
    ASSERTMSG(CharCliHeroFindByAgent(agent), "GmSkBar: neither the controlled agent nor a hero");
    ASSERTMSG(pUnlockedOnAccount(skill), "GmSkBar: a hero's skill outside the unlocked set");
    return 1;
}

}  // namespace

GmSkBarGrid GmSkBarGetGrid(float width, float height, uint32_t style) {
    if (height == 0) return {8, 1, 0};
    if (style & GM_SK_BAR_ONE_ROW) return {8, 1, std::min(width / 8, height)};
    const float ratio = width / height;
    uint32_t best = 1;
    for (uint32_t n : {2u, 4u, 8u})
        if (std::fabs(float(n * n) / 8 - ratio) < std::fabs(float(best * best) / 8 - ratio))
            best = n;
    const uint32_t rows = 8 / best;
    return {best, rows, std::min(height / float(rows), width / float(best))};
}

void GmSkBarSlotPosition(const GmSkBarGrid& grid, float height, uint32_t slot, float out[2]) {
    out[0] = float(slot % grid.columns) * grid.cell;
    out[1] = height - float(slot / grid.columns + 1) * grid.cell;
}

uint32_t GmSkBarTipSide(float x, float y, float width, float height, float parentWidth,
                        float parentHeight) {
    if (height <= width) return y + height / 2 <= parentHeight / 2 ? 0 : 3;
    return x + width / 2 <= parentWidth / 2 ? 1 : 2;
}

void GmSkBarGetRecharge(uint32_t agentId, uint32_t slot, float out[2]) {
    const uint32_t ms = CharCliSkillbarGetRechargeMs(agentId, slot);
    if (ms == 0) {
        out[0] = out[1] = 0;
        return;
    }
    if (ms == kNoRecharge) {
        out[0] = out[1] = std::numeric_limits<float>::infinity();
        return;
    }
    const float remaining = float(ms) * 0.001f;
    uint32_t skill = 0, word = 0;
    CharCliSkillbarGetSlotTiming(agentId, slot, &skill, &word);
    float total = remaining;
    if (skill && skill < CONST_SKILL_COUNT) {
        const uint32_t recharge = ConstSkillGet(skill)[kWordRecharge];
        if (recharge != kNoRecharge) total = std::max(float(recharge), remaining);
    }
    out[0] = remaining;
    out[1] = total;
}

uint32_t GmSkBarKeyIndex(uint32_t slot) {
    ASSERTMSG(slot < GM_SK_BAR_SLOTS, "GmSkBar: slot out of range");
    uint32_t map[FR_KEY_COUNT];
    FrKeyGetKeyMap(FR_KEY_COUNT, map);
    for (uint32_t k = 0; k < FR_KEY_COUNT; ++k)
        if (map[k] == kActionSlot0 + slot) return k;
    return FR_KEY_COUNT;
}

uint32_t GmSkBarPlaceSkill(uint32_t agentId, uint32_t slot, uint32_t skillId) {
    ASSERTMSG(slot < GM_SK_BAR_SLOTS, "GmSkBar: slot out of range");
    if (skillId == 0 || skillId >= CONST_SKILL_COUNT) return 0;
    uint32_t bar[GM_SK_BAR_SLOTS] = {}, copies[GM_SK_BAR_SLOTS] = {};
    for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i)
        CharCliSkillbarGetSlotTiming(agentId, i, &bar[i], &copies[i]);
    ASSERTMSG(bar[slot] != skillId, "GmSkBar: the slot already holds the skill");
    const uint32_t placed = pPlacedSkill(skillId);
    const uint32_t count = pCopies(agentId, placed);
    if (count == 0) return 0;
    uint32_t mask = 0, copyZeroSlot = GM_SK_BAR_SLOTS;
    for (uint32_t i = GM_SK_BAR_SLOTS; i-- > 0;) {
        if (bar[i] != placed) continue;
        mask |= copies[i] < 32 ? 1u << copies[i] : 0;
        if (copies[i] == 0) copyZeroSlot = i;
    }
    const uint32_t freeCopy = static_cast<uint32_t>(std::countr_one(mask));
    if (freeCopy != count) {
        const uint32_t conflicts = ConstSkillBarConflicts(skillId, slot, bar);
        for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i) {
            if (!(conflicts & (1u << i))) continue;
            const uint32_t gone = bar[i];
            CharCliSkillbarSetSlot(agentId, i, 0, 0);
            if (gone && gone < CONST_SKILL_COUNT &&
                (ConstSkillGet(gone)[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_LIMITED))
                CommCliPostMessage(
                    GM_SK_BAR_CHAT_CHANNEL,
                    TextEncodeFmt(GM_SK_BAR_TEXT_LIMITED, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_TEXT1,
                                  TextEncodeId(ConstSkillGet(gone)[CONST_SKILL_WORD_NAME]),
                                  TEXT_PARAM_END));
        }
        return CharCliSkillbarSetSlot(agentId, slot, placed, freeCopy);
    }
    ASSERTMSG(copyZeroSlot < GM_SK_BAR_SLOTS, "GmSkBar: every copy placed but none is copy 0");
    CharCliSkillbarSetSlot(agentId, copyZeroSlot, 0, 0);
    return CharCliSkillbarSetSlot(agentId, slot, placed, 0);
}
