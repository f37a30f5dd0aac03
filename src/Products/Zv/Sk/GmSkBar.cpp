// The skill bar's rules.
#include "Products/Zv/Sk/GmSkBar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrPrim.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "client/core/PrApi.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharMsg.h"
#include "client/game/CommCli.h"
#include "client/game/ConstSkill.h"
#include "client/game/MsCli.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "client/game/CharCliStateMsg.h"
#include "Engine/frame/FrFrame.h"

namespace {

// In the client's millisecond count this value turns into an infinite recharge; in the skill
// table's recharge word it is ignored, and the total falls back to the remaining time.
constexpr uint32_t kNoRecharge = 0x7fffffff;
// The slots' key actions are consecutive numbers starting here, so slot 3 is bound through action
// 167.
constexpr uint32_t kActionSlot0 = 164;
constexpr uint32_t kPrefSealedSeed = 34;
constexpr uint32_t kWordRecharge = 19;

// The skill and copy index the character client holds in a slot (0, 0 for
// an agent without a bar).
void pSlotSkill(uint32_t agentId, uint32_t slot, uint32_t* skill, uint32_t* copy) {
    // The lookup can come back null, and both outputs are still written then, so callers never
    // read stale values.
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot);
    *skill = s ? s->skillId : 0;
    *copy = s ? s->copy : 0;
}

// Maps a skill id to the one that is really stored in the bar. The caller must pass an id below
// CONST_SKILL_COUNT, since the table row is read without a check here.
uint32_t pPlacedSkill(uint32_t skill) {
    const ConstSkillRow* row = ConstSkillGet(skill);
    const uint32_t related = row[CONST_SKILL_WORD_RELATED];
    // The related id is followed only for rows flagged as variants and only if it lies inside the
    // table; otherwise the skill stays itself.
    if (related < CONST_SKILL_COUNT && (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT))
        skill = related;
    // This runs after the variant step, so a variant whose related skill is 3068 also ends up as
    // 411.
    return skill == 3068 ? 411 : skill;
}

bool pUnlockedOnAccount(uint32_t skill) {
    AcctCliBitWords bits{};
    AcctCliGetUnlockedSkills(&bits);
    // One bit per skill, 32 to a word: skill 70 is bit 6 of word 2. An id beyond the words
    // delivered counts as locked, and the count test must come first to keep the index in range.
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
        // The result serves as the number of copies, so 0 makes GmSkBarPlaceSkill refuse the
        // skill.
        return CharCliSkillIsUnlocked(skill);
    }
    ASSERTMSG(CharCliHeroFindByAgent(agent), "GmSkBar: neither the controlled agent nor a hero");
    ASSERTMSG(pUnlockedOnAccount(skill), "GmSkBar: a hero's skill outside the unlocked set");
    return 1;
}

}  // namespace

// Picks 1, 2, 4 or 8 columns for the eight slots and the largest square cell that fits both ways.
GmSkBarGrid GmSkBarGetGrid(float width, float height, uint32_t style) {
    // A zero height would be divided by below, so it gets a one-row grid with cells of size 0.
    if (height == 0) return {8, 1, 0};
    if (style & GM_SK_BAR_ONE_ROW) return {8, 1, std::min(width / 8, height)};
    const float ratio = width / height;
    uint32_t best = 1;
    // A grid of n columns has 8/n rows and thus the aspect n*n/8: 0.125, 0.5, 2 or 8. The nearest
    // to the real aspect wins. A 400 by 100 bar has 4, which is 2 away from 2 and 4 away from 8,
    // so it gets 4 columns, 2 rows and cells of 50. On a tie the strict comparison keeps the
    // smaller column count.
    for (uint32_t n : {2u, 4u, 8u})
        if (std::fabs(float(n * n) / 8 - ratio) < std::fabs(float(best * best) / 8 - ratio))
            best = n;
    const uint32_t rows = 8 / best;
    return {best, rows, std::min(height / float(rows), width / float(best))};
}

void GmSkBarSlotPosition(const GmSkBarGrid& grid, float height, uint32_t slot, float out[2]) {
    out[0] = float(slot % grid.columns) * grid.cell;
    // Positions count from the lower edge, so the first row sits at the top. With 4 columns, cells
    // of 50 and a height of 100, slot 0 lands at (0, 50) and slot 5 at (50, 0).
    out[1] = height - float(slot / grid.columns + 1) * grid.cell;
}

// Returns the row of kBackdrops, without the lock part, that points the tip towards the middle of
// the parent.
uint32_t GmSkBarTipSide(float x, float y, float width, float height, float parentWidth,
                        float parentHeight) {
    // A bar at least as wide as high puts its tip above (0) or below (3). At y 10 and height 50 in
    // a parent 600 high its centre is 35, under 300, so the result is 0. A centre exactly in the
    // middle also gives 0.
    if (height <= width) return y + height / 2 <= parentHeight / 2 ? 0 : 3;
    // A tall bar puts the tip to its right (1) while its centre is in the left half or on the
    // middle line, and to its left (2) otherwise.
    return x + width / 2 <= parentWidth / 2 ? 1 : 2;
}

// Fills out with the remaining and the total recharge in seconds. Both are 0 for a ready slot and
// infinite for one that does not recharge.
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
        // The total never drops below the remaining time. With 2500 ms left and a table value of
        // 10 the result is 2.5 of 10; with 12 seconds left it is 12 of 12.
        if (recharge != kNoRecharge) total = std::max(float(recharge), remaining);
    }
    out[0] = remaining;
    out[1] = total;
}

// Searches the whole key map for the slot's action and returns the lowest matching key index.
// FR_KEY_COUNT means that no key is bound, so callers must not use the result as an index
// unchecked.
uint32_t GmSkBarKeyIndex(uint32_t slot) {
    ASSERTMSG(slot < GM_SK_BAR_SLOTS, "GmSkBar: slot out of range");
    uint32_t map[FR_KEY_COUNT];
    FrKeyGetKeyMap(FR_KEY_COUNT, map);
    for (uint32_t k = 0; k < FR_KEY_COUNT; ++k)
        if (map[k] == kActionSlot0 + slot) return k;
    return FR_KEY_COUNT;
}

// Puts a skill in a slot under a copy number not yet in the bar, or moves copy 0 when all copies
// are placed. An invalid skill id, or a skill with no copies to place, returns 0 before anything
// changes.
uint32_t GmSkBarPlaceSkill(uint32_t agentId, uint32_t slot, uint32_t skillId) {
    ASSERTMSG(slot < GM_SK_BAR_SLOTS, "GmSkBar: slot out of range");
    if (skillId == 0 || skillId >= CONST_SKILL_COUNT) return 0;
    uint32_t bar[GM_SK_BAR_SLOTS] = {}, copies[GM_SK_BAR_SLOTS] = {};
    for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i) pSlotSkill(agentId, i, &bar[i], &copies[i]);
    // Callers must rule this case out beforehand; the drop handler does so by syncing its record
    // and comparing first.
    ASSERTMSG(bar[slot] != skillId, "GmSkBar: the slot already holds the skill");
    const uint32_t placed = pPlacedSkill(skillId);
    const uint32_t count = pCopies(agentId, placed);
    if (count == 0) return 0;
    uint32_t mask = 0, copyZeroSlot = GM_SK_BAR_SLOTS;
    // Collects the copy numbers already in the bar as bits. Walking down from the last slot leaves
    // copyZeroSlot at the lowest slot that holds copy 0.
    for (uint32_t i = GM_SK_BAR_SLOTS; i-- > 0;) {
        if (bar[i] != placed) continue;
        // Copy numbers from 32 up are left out, because a shift that wide is undefined.
        mask |= copies[i] < 32 ? 1u << copies[i] : 0;
        if (copies[i] == 0) copyZeroSlot = i;
    }
    // The count of trailing one bits is the lowest unused copy number. Copies 0 and 2 in the bar
    // give mask 101 in binary and a free copy of 1.
    const uint32_t freeCopy = static_cast<uint32_t>(std::countr_one(mask));
    // Equality means that copies 0 to count-1 are all in the bar. With one copy already in slot 5
    // the mask is 1, freeCopy is 1 and count is 1, so the skill has to move instead.
    if (freeCopy != count) {
        // Bit i of the result stands for slot i. Those slots are emptied before the new skill is
        // stored.
        const uint32_t conflicts = ConstSkillBarConflicts(skillId, slot, bar);
        for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i) {
            if (!(conflicts & (1u << i))) continue;
            // The bar array is a snapshot taken before any change, so the removed skill is still
            // known for the chat message after its slot is cleared.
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
    // The old slot is emptied first, so copy 0 is not held by two slots at once.
    CharCliSkillbarSetSlot(agentId, copyZeroSlot, 0, 0);
    return CharCliSkillbarSetSlot(agentId, slot, placed, 0);
}

// ---- The frames ------------------------------------------------------------------------

namespace {

constexpr uint32_t kWordAdrenaline = 14;
constexpr uint32_t kPrefHotkeyNoTip = 52;
constexpr uint32_t kChildDimCover = 0;
constexpr uint32_t kInstanceOutpost = 0, kInstanceExplorable = 1;
constexpr uint32_t kTipKindSkill = 0;
constexpr uint32_t kDragSkill = 8;
// The sourceSlot value of a drag that did not start in a bar slot. It shares its number with
// kDragSkill, but the two are compared with different fields.
constexpr uint32_t kFromOutside = 8;
// A drag that ends with this result empties the slot it came from.
constexpr uint32_t kDropNowhere = 5;
constexpr uint32_t kCursorNoTaker = 8957, kCursorTaker = 9075;
// The bar hands these styles to its slots at creation, and the slots then test their own copy. A
// new style that slots should obey has to be added here.
constexpr uint32_t kPassedStyles =
    GM_SK_BAR_TIPS_ALWAYS | GM_SK_BAR_EDITED_ELSEWHERE | GM_SK_BAR_USABLE;

// The look of the bar's surround and the placement of the slots' tips for one tip side and one
// lock state.
struct Backdrop {
    uint32_t file;
    float margins[4];  // left, lower, right, upper
    uint32_t tipAnchor, tipAlign;
    float tipOffset[2];
    // Bit 1 swaps the left and right edges, bit 2 the lower and upper ones, so one picture serves
    // two opposite sides.
    uint32_t mirror;
};
// Indexed by tipSide + 4 * lockRow: side 2 with lock row 1 is entry 6, picture 143024 mirrored
// sideways. The two halves differ only in their picture files, so the row order must be kept.
constexpr Backdrop kBackdrops[8] = {
    {143021, {16, 11, 16, 7}, 10, 3, {0, 18}, 0},   {143022, {11, 16, 7, 16}, 12, 10, {18, 0}, 0},
    {143022, {7, 16, 11, 16}, 10, 12, {-18, 0}, 1}, {143021, {16, 7, 16, 11}, 3, 10, {0, -18}, 2},
    {143023, {16, 11, 16, 7}, 10, 3, {0, 18}, 0},   {143024, {11, 16, 7, 16}, 12, 10, {18, 0}, 0},
    {143024, {7, 16, 11, 16}, 10, 12, {-18, 0}, 1}, {143023, {16, 7, 16, 11}, 3, 10, {0, -18}, 2},
};
const Backdrop& pBackdrop(int32_t tipSide, int32_t lockRow) {
    ASSERTMSG(tipSide >= 0 && tipSide < 4 && lockRow >= 0 && lockRow < 2,
              "GmSkBar: tip side or lock row out of range");
    return kBackdrops[tipSide + 4 * lockRow];
}

// The bar's own state. It passes the agent, tip side and lock row on to its slots, which keep
// their own copies.
struct SkBarRec {
    FrameId frame;
    uint32_t agentId;
    int32_t tipSide;
    int32_t lockRow;
};

// One slot's state. Skill and copy are a cache of what the character client holds, renewed through
// pReadSlot; everything the slot shows is derived from them and sent to the image child.
struct SkBarSlotRec {
    FrameId frame;
    uint32_t agentId;
    int32_t slot;
    // 1 while the dimming cover exists as a child frame, so pDim can skip repeated requests.
    uint32_t dim;
    uint32_t skillId;
    // Tells apart two slots that hold the same skill, which matters for events that name a skill
    // but no slot.
    uint32_t copy;
    // 4 here and 2 in lockRow mean not set yet; the bar sends the real pair once its slots exist.
    int32_t tipSide;
    int32_t lockRow;
};

FrameId pImage(const SkBarSlotRec* r) { return FrGetChild(r->frame, GM_SK_BAR_SLOT_IMAGE); }

// Does nothing and returns 0 if the image child is missing. Several callers pass the address of a
// local array, so the image must read it before the call returns.
uint32_t pSendImage(const SkBarSlotRec* r, uint32_t msgId, FrWord w) {
    const FrameId image = pImage(r);
    return image ? FrSendMsg(image, msgId, w, 0) : 0;
}

// The controlled agent is excluded first, so a hero here is always some other, non-zero agent.
bool pIsHero(uint32_t agentId) {
    return agentId && agentId != CharCliGetControlledAgentId() && CharCliHeroFindByAgent(agentId);
}

void pPlaceTip(SkBarSlotRec* r) {
    // The unset values 4 and 2 stop here, because pBackdrop asserts on them.
    if (r->tipSide >= 4 || r->lockRow >= 2) return;
    const Backdrop& b = pBackdrop(r->tipSide, r->lockRow);
    FrSetTipPlacement(r->frame, b.tipAnchor, b.tipAlign, {b.tipOffset[0], b.tipOffset[1]});
}

void pTip(SkBarSlotRec* r) {
    // The preference hides tips only for bars without the always-on style.
    const bool hidden =
        PrGetFlag(kPrefHotkeyNoTip) && !FrTestStyle(r->frame, GM_SK_BAR_TIPS_ALWAYS);
    if (!r->skillId || hidden) {
        FrClearTip(r->frame);
        return;
    }
    // The hint word says enabled (1) or disabled (2) hero slot.
    SkTipData tip{r->skillId, 0, SK_TIP_LEVEL_AGENT, r->agentId, 0};
    // For other agents than heroes the hint word stays 0.
    if (pIsHero(r->agentId))
        tip.hintFlags = CharCliSkillbarIsSlotDisabled(r->agentId, uint32_t(r->slot))
                            ? SK_TIP_HERO_DISABLED
                            : SK_TIP_HERO_ENABLED;
    FrSetTip(r->frame, kTipKindSkill, GmTipSkillProc, &tip, sizeof(tip));
    pPlaceTip(r);
}

// Sends FR_KEY_COUNT, meaning no label, unless the bar is usable and belongs to the controlled
// agent, since key bindings apply to that agent's bar alone.
void pKeyLabel(SkBarSlotRec* r) {
    uint32_t key = FR_KEY_COUNT;
    if (FrTestStyle(r->frame, GM_SK_BAR_USABLE) && r->agentId &&
        r->agentId == CharCliGetControlledAgentId())
        key = GmSkBarKeyIndex(uint32_t(r->slot));
    pSendImage(r, 74, key);
}

// In explorable instances a filled slot sends the current amount along with the skill's table
// word; in other cases a 0 instead of an address clears the display. The table read is in range
// because pReadSlot turns unknown ids into 0.
void pAdrenaline(SkBarSlotRec* r) {
    if (r->skillId && MsCliGetInstanceType() == kInstanceExplorable) {
        const uint32_t state[2] = {CharCliSkillbarGetAdrenaline(r->agentId, uint32_t(r->slot)),
                                   ConstSkillGet(r->skillId)[kWordAdrenaline]};
        pSendImage(r, 67, reinterpret_cast<FrWord>(state));
    } else {
        pSendImage(r, 67, 0);
    }
}

void pRecharge(SkBarSlotRec* r) {
    // An empty slot sends these zeros, which also wipes the recharge of the skill that was there
    // before.
    float times[2] = {0, 0};
    if (r->skillId) GmSkBarGetRecharge(r->agentId, uint32_t(r->slot), times);
    pSendImage(r, 78, reinterpret_cast<FrWord>(times));
}

// Reads the slot's skill and copy from the character client; a skill id
// the tables do not hold is logged and shown as an empty slot.
void pReadSlot(SkBarSlotRec* r, uint32_t* skill, uint32_t* copy) {
    *skill = *copy = 0;
    if (!r->agentId) return;
    pSlotSkill(r->agentId, uint32_t(r->slot), skill, copy);
    if (*skill >= CONST_SKILL_COUNT) {
        LogPrintfA(kLogError, "GmSkBar: slot %d holds skill %u", r->slot, *skill);
        *skill = *copy = 0;
    }
}

// Sends the image every state anew from the record, so skillId, copy and agentId must be up to
// date before the call. For an empty slot or no agent the client is not asked and the flags go out
// as 0.
void pRefresh(SkBarSlotRec* r) {
    const uint32_t slot = uint32_t(r->slot);
    const bool skill = r->skillId != 0 && r->agentId != 0;
    pSendImage(r, 81, r->skillId);
    pAdrenaline(r);
    pSendImage(r, 69, skill ? CharCliSkillbarIsSlotDisabled(r->agentId, slot) : 0);
    pSendImage(r, 76, skill ? CharCliSkillbarIsSkillActive(r->agentId, slot) : 0);
    pSendImage(r, 77, skill ? CharCliSkillbarIsSlotCasting(r->agentId, slot) : 0);
    pRecharge(r);
    pSendImage(r, 72, GmSkIsAllowed(r->skillId) ? 0 : 1);
    pSendImage(r, 80,
               FrTestStyle(r->frame, GM_SK_BAR_USABLE) && skill &&
                   MsCliGetInstanceType() == kInstanceExplorable);
    pTip(r);
}

// The slot's record mirrors the character client: a disagreement is logged
// and the slot reads the client again.
void pCheck(SkBarSlotRec* r) {
    uint32_t skill = 0, copy = 0;
    pReadSlot(r, &skill, &copy);
    if (skill == r->skillId && copy == r->copy) return;
    LogPrintfA(kLogError, "GmSkBar: slot %d showed skill %u, the client holds %u", r->slot,
               r->skillId, skill);
    // The record has to change before pRefresh, which reads the skill from it.
    r->skillId = skill;
    r->copy = copy;
    pRefresh(r);
}

void pOnBarChanged(SkBarSlotRec* r) {
    uint32_t skill = 0, copy = 0;
    pReadSlot(r, &skill, &copy);
    // Message 64 goes out only when a different skill arrives in an explorable instance. The
    // comparison needs the old id, so it must stay ahead of the assignments below.
    if (skill && skill != r->skillId && MsCliGetInstanceType() == kInstanceExplorable)
        pSendImage(r, 64, 0);
    r->skillId = skill;
    r->copy = copy;
    pRefresh(r);
}

// The skill under the cursor while it is dragged: a picture of the slot's size.
void pStartDrag(SkBarSlotRec* r) {
    FrSize size{};
    FrGetGeometry(r->frame, nullptr, &size, nullptr, nullptr);
    const FrameId cursor =
        FrCreateCursorFrame(0, GmCtlSkImageProc, 0, size, {size.width / 2, size.height / 2});
    // Without a cursor frame the drag still starts, just without the picture.
    if (cursor) FrSendMsg(cursor, GM_SK_IMAGE_SKILL, r->skillId, 0);
    const SkBarDragData d{r->skillId, r->agentId, uint32_t(r->slot)};
    FrDragStart(r->frame, 0, 0, kDragSkill, &d, sizeof(d));
}

void pSetCursor(FrameId frame, uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    FrSetCursorImage(frame, name, {0, 0});
}

// At the target: a skill of the same agent, not the slot's own, from the
// bar (or from outside while in an outpost).
bool pAccepts(const SkBarSlotRec* r, const SkBarDragData& d) {
    // A drag from another bar slot is accepted in any instance type; one from outside needs an
    // outpost. A skill equal to the slot's own is refused, which also covers dropping a slot on
    // itself.
    return r->agentId && d.agentId == r->agentId && d.skillId != r->skillId &&
           (MsCliGetInstanceType() == kInstanceOutpost || d.sourceSlot != kFromOutside);
}

// Serves both ends of a drag. Query, over and drop reach the slot as a target, while move and end
// reach it as the source of the drag.
uint32_t pOnDrag(SkBarSlotRec* r, uint32_t id, const FrameDragMsg* m) {
    if (!m) return 0;
    switch (id) {
        case FR_MSG_DRAG_QUERY: {
            bool accept = false;
            if (m->kind == kDragSkill && m->data) {
                SkBarDragData d{};
                std::memcpy(&d, m->data, sizeof(d));
                accept = pAccepts(r, d);
            }
            pSendImage(r, 79, accept ? 1 : 0);
            // Here result is the address for the answer, 3 to accept or 0 to refuse; in the move
            // and end messages below it is a plain value.
            if (m->result) *reinterpret_cast<uint32_t*>(m->result) = accept ? 3 : 0;
            return 0;
        }
        case FR_MSG_DRAG_OVER:
            pSendImage(r, 79, 0);
            return 0;
        case FR_MSG_DROP: {
            ASSERTMSG(m->kind == kDragSkill && m->data, "GmSkBar: a drop of another kind");
            ASSERTMSG(r->agentId, "GmSkBar: a drop on a slot without an agent");
            SkBarDragData d{};
            std::memcpy(&d, m->data, sizeof(d));
            ASSERTMSG(d.skillId && d.agentId && d.sourceSlot <= kFromOutside,
                      "GmSkBar: a drop without skill, agent or source slot");
            // Syncs the record with the client first. The comparison with r->skillId below then
            // rests on the real content, which keeps GmSkBarPlaceSkill from asserting that the
            // slot already holds the skill.
            pCheck(r);
            if (d.sourceSlot < GM_SK_BAR_SLOTS) {
                uint32_t held = 0, copy = 0;
                pSlotSkill(d.agentId, d.sourceSlot, &held, &copy);
                // The source slot may have changed while the drag was under way; if it no longer
                // holds the dragged skill, the drop changes nothing.
                if (held == d.skillId)
                    CharCliSkillbarSwapSlots(r->agentId, d.sourceSlot, uint32_t(r->slot));
            } else if (d.skillId != r->skillId) {
                GmSkBarPlaceSkill(r->agentId, uint32_t(r->slot), d.skillId);
            }
            pSendImage(r, 79, 0);
            return 0;
        }
        case FR_MSG_DRAG_MOVE:
            pSetCursor(r->frame, m->result ? kCursorTaker : kCursorNoTaker);
            return 0;
        case FR_MSG_DRAG_END:
            // Letting go where nothing takes the skill removes it from the bar.
            if (m->result == kDropNowhere && r->agentId)
                CharCliSkillbarSetSlot(r->agentId, uint32_t(r->slot), 0, 0);
            FrClearCursor(r->frame);
            FrCloseCursorFrame();
            return 0;
        default:
            return 0;
    }
}

// The first matching case wins: toggling a hero's skill, calling a target, opening the deck
// builder, starting a drag, and only then using the skill. Moving a case changes what a modified
// click does.
void pClick(SkBarSlotRec* r) {
    pCheck(r);
    const uint32_t slot = uint32_t(r->slot);
    const bool hero = pIsHero(r->agentId);
    if (hero && r->skillId) {
        uint32_t held = 0;
        // Listeners answer by writing through the address in the message; with no answer held
        // stays 0 and the click goes on as a normal one.
        FrBroadcast(GM_EVENT_HELD_208_QUERY, reinterpret_cast<FrWord>(&held), 0);
        if (held) {
            CharCliHeroSkillToggle(r->agentId, slot);
            return;
        }
    }
    if (GmReportModifierHeld() && MsCliGetInstanceType() == kInstanceOutpost) {
        CharMsgSendCallTarget(9, r->agentId);
        return;
    }
    if (FrTestStyle(r->frame, GM_SK_BAR_EDITED_ELSEWHERE)) {
        FrBroadcast(GM_EVENT_DECK_TOGGLE, r->agentId, 0);
        return;
    }
    const bool usable = FrTestStyle(r->frame, GM_SK_BAR_USABLE) && r->skillId &&
                        MsCliGetInstanceType() == kInstanceExplorable;
    if (!usable) {
        // Where skills cannot be used, a press picks the skill up instead; an empty slot does
        // nothing.
        if (r->skillId) pStartDrag(r);
        return;
    }
    if (!hero) {
        GmSkUseSlot(r->agentId, slot);
    } else if (CharCliSkillbarIsSlotCasting(r->agentId, slot)) {
        // A second click on a hero's skill that is still being cast cancels it rather than using
        // it again.
        CharCliHeroCancelSkill(r->agentId, slot);
    } else {
        CharCliHeroUseSkill(r->agentId, slot, AvGetTarget());
    }
}

// The dimming cover of a bar edited elsewhere: black at alpha 160 over the
// slot while the deck builder says so.
void pDim(SkBarSlotRec* r, uint32_t on) {
    // Both sides are reduced to true or false, so any non-zero word counts as on and a repeated
    // request creates no second cover.
    if (!FrTestStyle(r->frame, GM_SK_BAR_EDITED_ELSEWHERE) || (on != 0) == (r->dim != 0)) return;
    r->dim = on != 0;
    if (r->dim) {
        const FrameId cover =
            FrCreate(r->frame, FRAME_STYLE_FILL_PARENT, kChildDimCover, CtlImgProc, 0, nullptr);
        FrSetMouseFlags(cover, 0, 0xFFFFFFFFu);
        // The slot gives its image Z order 0, so the cover is drawn over the picture.
        FrSetZOrder(cover, 2);
        static const uint8_t kBlack[4] = {0, 0, 0, 160};
        HGrMaterial m = GrMatCreateSolidColor(kBlack, 992, 0);
        const float one[2] = {1, 1}, origin[2] = {0, 0};
        CtlImgSetImage(cover, m, one, one, origin);
        // Gives up only the local handle; the cover must hold its own reference to the material.
        HandleCloseSafe(m);
    } else if (const FrameId cover = FrGetChild(r->frame, kChildDimCover)) {
        FrDestroy(cover);
    }
    pSendImage(r, 70, r->dim);
}

void pSetAgent(SkBarSlotRec* r, uint32_t agentId) {
    if (agentId == r->agentId) return;
    // The agent must be stored before pReadSlot and pRefresh, which both look it up in the record.
    r->agentId = agentId;
    pSendImage(r, 66, agentId);
    pReadSlot(r, &r->skillId, &r->copy);
    pRefresh(r);
    pKeyLabel(r);
    // pOnEvent drops every event while the slot has no agent, so a dimming announced earlier may
    // have been missed. The slot therefore asks for the present state; no answer means not dimmed.
    if (FrTestStyle(r->frame, GM_SK_BAR_EDITED_ELSEWHERE)) {
        uint32_t dim = 0;
        FrBroadcast(GM_DECK_EVENT_ASK_AGENT, reinterpret_cast<FrWord>(&dim), 0);
        pDim(r, dim);
    }
}

// For events whose word is the address of a record. Others carry a plain value in the word, and
// each case in pOnEvent must know which kind it gets.
template <class E>
const E* pEvent(FrWord w) {
    return reinterpret_cast<const E*>(w);
}

// Events for other agents arrive here too, so the cases about a bar compare the agent, and some
// also the slot or the skill.
void pOnEvent(SkBarSlotRec* r, uint32_t id, FrWord w) {
    if (!r->agentId) return;
    const uint32_t slot = uint32_t(r->slot);
    switch (id) {
        case CHAR_EVENT_ADRENALINE_GAIN: {
            // {agent id, f32 gain}
            const auto* e = pEvent<uint32_t>(w);
            if (!e || e[0] != r->agentId) return;
            float gain = 0;
            // The second word holds the bits of a float, so they are copied rather than converted
            // as an integer.
            std::memcpy(&gain, &e[1], sizeof(gain));
            pSendImage(r, 68, reinterpret_cast<FrWord>(&gain));
            return;
        }
        case CHAR_EVENT_ADRENALINE:
            if (uint32_t(w) == r->agentId) pAdrenaline(r);
            return;
        case CHAR_EVENT_SLOT_DISABLED: {
            const auto* e = pEvent<CharCliSlotEvent>(w);
            if (e && e->agentId == r->agentId && e->slot == slot) {
                pSendImage(r, 69, e->disabled);
                pTip(r);
            }
            return;
        }
        case CHAR_EVENT_SKILL_ACTIVE:
        case CHAR_EVENT_SKILL_CASTING: {
            const auto* e = pEvent<CharCliSkillEvent>(w);
            // The event names no slot. With the same skill in slot 2 as copy 0 and in slot 6 as
            // copy 1, only the copy number picks the right one.
            if (e && e->agentId == r->agentId && e->skillId == r->skillId && e->copy == r->copy)
                pSendImage(r, id == CHAR_EVENT_SKILL_ACTIVE ? 76 : 77, e->flag);
            return;
        }
        case CHAR_EVENT_RECHARGE: {
            const auto* e = pEvent<CharCliRechargeEvent>(w);
            // Matched by skill and copy too; the event's times are passed on as they come, without
            // asking the client again.
            if (e && e->agentId == r->agentId && e->skillId == r->skillId && e->copy == r->copy) {
                const float times[2] = {e->remaining, e->total};
                pSendImage(r, 78, reinterpret_cast<FrWord>(times));
            }
            return;
        }
        case CHAR_EVENT_SKILLBAR:
            if (uint32_t(w) == r->agentId) pOnBarChanged(r);
            return;
        case PR_EVENT_FLAG:
            // The preference module's words: the flag's index, then its value.
            if (uint32_t(w) == kPrefHotkeyNoTip) pTip(r);
            return;
        case GM_DECK_EVENT_AGENT:
            pDim(r, uint32_t(w));
            return;
        case GM_HINT_EVENT_STARTED:
            // The word is the slot index plus 6: 9 means slot 3. Only the controlled agent's bar
            // reacts.
            if (uint32_t(w) == slot + 6 && r->agentId == CharCliGetControlledAgentId())
                pSendImage(r, 64, 0);
            return;
        default:
            return;
    }
}

// Each slot subscribes to this list at creation. A new event needs an entry here as well as a case
// in pOnEvent, and its id must be at least 0x10000000 to be passed there.
constexpr uint32_t kSlotEvents[] = {
    CHAR_EVENT_ADRENALINE_GAIN, CHAR_EVENT_ADRENALINE,
    CHAR_EVENT_SLOT_DISABLED,   CHAR_EVENT_SKILL_ACTIVE,
    CHAR_EVENT_SKILL_CASTING,   CHAR_EVENT_RECHARGE,
    CHAR_EVENT_SKILLBAR,        PR_EVENT_FLAG,
    GM_DECK_EVENT_AGENT,        GM_HINT_EVENT_STARTED,
};

void pLayoutSlots(const SkBarRec* r, float width, float height) {
    // Testing against all bits returns the whole style word, from which the grid reads the one-row
    // style.
    const GmSkBarGrid grid = GmSkBarGetGrid(width, height, FrTestStyle(r->frame, ~0u));
    for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i) {
        const FrameId slot = FrGetChild(r->frame, i);
        if (!slot) continue;
        float at[2];
        GmSkBarSlotPosition(grid, height, i, at);
        FrSetPosition(slot, {at[0], at[1]}, {grid.cell, grid.cell});
    }
}

void pPaintBackdrop(const SkBarRec* r, const FramePaintInfo* p) {
    if (!p || !(p->layerMask & 1) || !FrTestStyle(r->frame, GM_SK_BAR_BACKDROP)) return;
    if (r->tipSide >= 4 || r->lockRow >= 2) return;
    const Backdrop& b = pBackdrop(r->tipSide, r->lockRow);
    // The backdrop reaches beyond the bar by its margins, starting at negative coordinates.
    float rect[4] = {-b.margins[0], -b.margins[1], p->width + b.margins[2],
                     p->height + b.margins[3]};
    // Crossed edges mirror the picture. For side 2 and a width of 400, left -7 and right 411
    // become 411 and -7. The margins are added before the swap, so they stay on their proper
    // sides.
    if (b.mirror & 1) std::swap(rect[0], rect[2]);
    if (b.mirror & 2) std::swap(rect[1], rect[3]);
    char16_t name[8] = {};
    FileMakeName(FileId(b.file), name);
    static const uint32_t kSize[2] = {128, 128};
    FrContentAddBorderThirds(r->frame, rect, name, kSize, 7, 0x180, 0, nullptr);
}

// Stores the side and tells all slots, sending the lock row along. An unchanged side returns
// early, so lockRow has to be set before the call that should deliver it.
void pSetTipSide(SkBarRec* r, int32_t tipSide) {
    if (tipSide == r->tipSide) return;
    r->tipSide = tipSide;
    const int32_t pair[2] = {r->tipSide, r->lockRow};
    for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i)
        if (const FrameId slot = FrGetChild(r->frame, i))
            FrSendMsg(slot, GM_SK_BAR_SET_AGENT, reinterpret_cast<FrWord>(pair), 0);
    // The backdrop's picture and margins depend on the side, so the bar must be painted again.
    FrInvalidate(r->frame);
}

}  // namespace

uint32_t GmSkBarProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            SkBarRec* r = GmSkRecMake<SkBarRec>(msg);
            // With these unset values, painting draws no backdrop until the real ones are stored
            // below.
            r->tipSide = 4;
            r->lockRow = 2;
            const uint32_t style = FrTestStyle(msg->frameId, kPassedStyles);
            // The slots must exist before pSetTipSide, which sends the pair to the children it
            // finds.
            for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i)
                FrCreate(msg->frameId, style, i, GmSkBarSlotProc, i, nullptr);
            // Read once, at creation: 1 in an outpost, 0 elsewhere. As tipSide is still 4, the
            // next call always counts as a change and so delivers this value to the slots.
            r->lockRow = MsCliGetInstanceType() == kInstanceOutpost ? 1 : 0;
            pSetTipSide(r, 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<SkBarRec>(msg);
            return 0;
        case FR_MSG_PAINT:
            pPaintBackdrop(GmSkRecGet<SkBarRec>(msg), reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        case FR_MSG_RECT_CHANGED: {
            const auto* m = reinterpret_cast<const FrameRectMsg*>(w);
            if (m)
                pSetTipSide(GmSkRecGet<SkBarRec>(msg),
                            int32_t(GmSkBarTipSide(m->x, m->y, m->width, m->height,
                                                   m->parentClientWidth, m->parentClientHeight)));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayoutSlots(GmSkRecGet<SkBarRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // Answers with the size the cells really fill. A limit of 400 by 120 gives 4
                // columns, 2 rows and cells of 60, hence 240 by 120; laying out at that size gives
                // the same grid.
                const GmSkBarGrid g =
                    GmSkBarGetGrid(m->maxWidth, m->maxHeight, FrTestStyle(msg->frameId, ~0u));
                m->size[0] = float(g.columns) * g.cell;
                m->size[1] = float(g.rows) * g.cell;
            }
            return 0;
        }
        case GM_SK_BAR_GET_SLOT_RECT: {
            ASSERTMSG(w, "GmSkBar: no out rectangle");
            FrPoint at{};
            FrSize size{};
            if (const FrameId slot = FrGetChild(msg->frameId, 0))
                FrGetGeometry(slot, &at, &size, nullptr, nullptr);
            // Left, lower, right and upper edge of slot 0 in four floats, which the caller must
            // have room for. Without that slot all four are 0.
            const float rect[4] = {at.x, at.y, at.x + size.width, at.y + size.height};
            std::memcpy(reinterpret_cast<void*>(w), rect, sizeof(rect));
            return 1;
        }
        case GM_SK_BAR_SET_AGENT: {
            SkBarRec* r = GmSkRecGet<SkBarRec>(msg);
            if (uint32_t(w) == r->agentId) return 0;
            r->agentId = uint32_t(w);
            // The slots get the agent under the id GM_SK_BAR_GET_SLOT_RECT. Bar and slot give the
            // two shared ids different meanings, so a message meant for one must not be sent to
            // the other.
            for (uint32_t i = 0; i < GM_SK_BAR_SLOTS; ++i)
                if (const FrameId slot = FrGetChild(msg->frameId, i))
                    FrSendMsg(slot, GM_SK_BAR_GET_SLOT_RECT, w, 0);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmSkBarSlotProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord index = w ? *reinterpret_cast<const FrWord*>(w) : GM_SK_BAR_SLOTS;
            // A missing create parameter yields GM_SK_BAR_SLOTS and so fails this check as well.
            ASSERTMSG(index < GM_SK_BAR_SLOTS, "GmSkBar: slot index out of range");
            SkBarSlotRec* r = GmSkRecMake<SkBarSlotRec>(msg);
            r->slot = int32_t(index);
            r->tipSide = 4;
            r->lockRow = 2;
            // The image has to exist before pRefresh and pKeyLabel, whose messages would otherwise
            // be dropped. No agent is known yet, so the slot starts out empty.
            const FrameId image =
                FrCreate(msg->frameId, 2176, GM_SK_BAR_SLOT_IMAGE, GmCtlSkImageProc, 0, nullptr);
            FrSetMouseFlags(image, 0, 0xFFFFFFFFu);
            FrSetZOrder(image, 0);
            pRefresh(r);
            pKeyLabel(r);
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            FrSubscribe(msg->frameId, FR_MSG_KEY_MAP_CHANGED);
            if (FrTestStyle(msg->frameId, GM_SK_BAR_EDITED_ELSEWHERE))
                FrSubscribe(msg->frameId, FR_MSG_MOUSE_OVER_CHANGED);
            for (uint32_t e : kSlotEvents) FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<SkBarSlotRec>(msg);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (const FrameId image = m ? pImage(GmSkRecGet<SkBarSlotRec>(msg)) : 0)
                FrSetPosition(image, {0, 0}, {m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Only button 0 acts on the slot, but every press still goes on to the default
            // handler.
            if (m && m->button == 0) pClick(GmSkRecGet<SkBarSlotRec>(msg));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_MOUSE_OVER: {
            SkBarSlotRec* r = GmSkRecGet<SkBarSlotRec>(msg);
            if (FrTestStyle(msg->frameId, GM_SK_BAR_EDITED_ELSEWHERE)) return FrDefProc(msg, w, l);
            const bool enter = w != 0;  // the word: 1 entering, 0 leaving
            // Entering lights a filled slot only. Leaving is always sent, so the light also goes
            // out if the slot was emptied under the mouse.
            if (!(enter && !r->skillId)) pSendImage(r, 75, enter ? 1 : 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_KEY_MAP_CHANGED:
            pKeyLabel(GmSkRecGet<SkBarSlotRec>(msg));
            return 0;
        case FR_MSG_MOUSE_OVER_CHANGED: {
            // A bar edited elsewhere lights all its slots while the mouse is over it.
            const auto* m = reinterpret_cast<const FrMouseOverChange*>(w);
            const FrameId bar = FrGetParent(msg->frameId);
            // Tests the frame now under the mouse against the whole bar, so each slot comes to the
            // same answer and all light up together.
            const bool on = m && m->now && FrIsAncestorOf(bar, m->now);
            pSendImage(GmSkRecGet<SkBarSlotRec>(msg), 75, on ? 1 : 0);
            return 0;
        }
        case FR_MSG_DRAG_END:
        case FR_MSG_DRAG_MOVE:
        case FR_MSG_DROP:
        case FR_MSG_DRAG_OVER:
        case FR_MSG_DRAG_QUERY:
            return pOnDrag(GmSkRecGet<SkBarSlotRec>(msg), msg->msgId,
                           reinterpret_cast<const FrameDragMsg*>(w));
        // For a slot this id carries the new agent id in its word, not the address of a rectangle.
        case GM_SK_BAR_GET_SLOT_RECT:
            pSetAgent(GmSkRecGet<SkBarSlotRec>(msg), uint32_t(w));
            return 0;
        case GM_SK_BAR_SET_AGENT: {
            SkBarSlotRec* r = GmSkRecGet<SkBarSlotRec>(msg);
            int32_t pair[2];
            // The word is the address of the tip side and lock row. They are checked before being
            // stored, so the record holds either the unset values or a valid table position.
            std::memcpy(pair, reinterpret_cast<const void*>(w), sizeof(pair));
            ASSERTMSG(pair[0] >= 0 && pair[0] < 4 && pair[1] >= 0 && pair[1] < 2,
                      "GmSkBar: tip side or lock row out of range");
            r->tipSide = pair[0];
            r->lockRow = pair[1];
            pPlaceTip(r);
            return 0;
        }
        default:
            // Ids from here up are broadcast events and end in pOnEvent; lower ones without a case
            // above go to the default handler.
            if (msg->msgId >= 0x10000000u) {
                pOnEvent(GmSkRecGet<SkBarSlotRec>(msg), msg->msgId, w);
                return 0;
            }
            return FrDefProc(msg, w, l);
    }
}
