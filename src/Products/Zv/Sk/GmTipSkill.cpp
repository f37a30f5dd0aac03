// The skill tooltip.
#include "Products/Zv/Sk/GmTipSkill.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkStat.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Builds a skill tooltip from a name, a row of stat children and a description, and keeps the
// description current while the tip is open. GmTipSkillProc hands creation to pCreate, which
// copies the caller's record into the frame's instance slot, makes the children and calls pFill
// for the text. pMeasure and pLayout find those children by id and share one rule for the header
// height, so a change in one needs the same change in the other. Subscribed events go to pOnEvent,
// which can only refill the description; the name and stats stay as created.
constexpr uint32_t kPrefConcise = 50;
constexpr uint32_t kActionHeroToggle = 208;
constexpr uint32_t kNoKey = 0xFFFFFFFFu;
// The order the stats stand in, left to right.
constexpr uint32_t kStatOrder[] = {6, 5, 1, 3, 9, 4, 7};
constexpr float kStatMinWidth = 35;

enum : uint32_t {
    kWordAdrenaline = 14,
    kWordActivation = 15,
    kWordRecharge = 19,
    kWordThirdScaled = 16,  // {level 0, level 15}
    kByteCount = 52,
    kByteEnergy = 53,
    kByteHealth = 54,
};

struct SkTipRec {
    FrameId frame;
    SkTipData data;
};

// Rebuilds the whole description from the stored record, so it can run again after a change. It
// needs the description child to exist; without it the text is built but set nowhere.
void pFill(const SkTipRec* r) {
    const SkTipData& d = r->data;
    EncodedText text = nullptr;
    switch (d.levelMode) {
        case SK_TIP_LEVEL_AGENT:
            // The attribute level is looked up on each fill instead of being stored, so a refill
            // after an attribute event shows the new level.
            text =
                GmSkGetDescriptionAtLevel(d.skillId, GmSkGetAttributeLevel(d.skillId, d.agentId));
            break;
        case SK_TIP_LEVEL_RANGE:
            text = GmSkGetDescription(d.skillId);
            break;
        case SK_TIP_LEVEL_FIXED:
            // A negative level counts as 0; the cast alone would turn -1 into 4294967295.
            text = GmSkGetDescriptionAtLevel(d.skillId, uint32_t(std::max(d.level, 0)));
            break;
        default:
            ASSERTMSG(false, "GmTipSkill: level mode out of range");
    }
    if (d.hintFlags) {
        // The first key bound to the toggle action; a key without a name, or
        // none, names the action itself (text 1 when that has none either).
        uint32_t iterator = 0, key = kNoKey;
        EncodedText name = nullptr;
        // A key counts only when its code is below CONST_KEY_INPUT_CODES; otherwise name stays
        // null and the fallbacks below supply one.
        if (FrFindActionKey(kActionHeroToggle, &iterator, &key) && key < CONST_KEY_INPUT_CODES)
            name = ConstKeyGetName(key);
        if (!name) name = ConstKeyGetName(kActionHeroToggle);
        if (!name) name = TextEncodeId(1);
        text = TextAppendId(text, 7);
        // The hint becomes part of the description text, so it has to be appended anew on each
        // fill. pCreate refuses both flags together, which leaves one of two texts to choose.
        text = TextAppendFmt(text, (d.hintFlags & SK_TIP_HERO_ENABLED) ? 54515 : 56680,
                             TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
    }
    if (const FrameId desc = FrGetChild(r->frame, GM_TIP_SKILL_DESCRIPTION))
        CtlTextMlSetText(desc, text);
}

FrameId pText(FrameId parent, uint32_t childId, uint32_t colour) {
    const FrameId t =
        FrCreate(parent, FRAME_STYLE_LAYOUT_PARENT, childId, CtlTextMlProc, 0, nullptr);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    // The colour travels as the address of this function's parameter, so it is valid only until
    // pText returns.
    FrSendMsg(t, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    return t;
}

void pCreate(FrameMsg* msg, FrWord w) {
    auto** slot = reinterpret_cast<SkTipRec**>(msg->instance);
    ASSERTMSG(slot && !*slot, "GmTipSkill: created twice");
    // w is the address of the create word, and that word is itself the address of the SkTipData,
    // hence the two steps. A null at either one ends at the assertion below.
    const auto* d =
        w ? reinterpret_cast<const SkTipData*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(d, "GmTipSkill: no tip data");
    ASSERTMSG(d->skillId != 0 && d->skillId < CONST_SKILL_COUNT, "GmTipSkill: no skill");
    ASSERTMSG(d->hintFlags != 3, "GmTipSkill: both hero hints");
    ASSERTMSG(d->levelMode <= SK_TIP_LEVEL_FIXED, "GmTipSkill: level mode out of range");
    // The data is copied, so later refills don't depend on the caller's record. FR_MSG_DESTROY
    // releases this memory with FREE alone and runs no destructor, so SkTipRec must stay plain
    // data.
    auto* r = new (ALLOCZERO(sizeof(SkTipRec))) SkTipRec{msg->frameId, *d};
    *slot = r;
    // The colour bytes {184, 234, 255, 255} and {240, 240, 240, 255} as words.
    const FrameId name = pText(msg->frameId, GM_TIP_SKILL_NAME, 0xFFFFEAB8u);
    CtlTextMlSetText(name, TextEncodeId(ConstSkillGet(d->skillId)[CONST_SKILL_WORD_NAME]));
    pText(msg->frameId, GM_TIP_SKILL_DESCRIPTION, 0xFFF0F0F0u);
    // A stat's kind doubles as its child id; kinds 1 to 9 cannot collide with the description (11)
    // or the name (12). A stat the skill lacks gets no child, and measuring and layout skip it.
    for (uint32_t kind : kStatOrder) {
        if (!GmTipSkillHasStat(d->skillId, kind)) continue;
        const GmSkStatCreate c{d->skillId, kind};
        const FrameId s = FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, kind, GmCtlSkStatProc,
                                   reinterpret_cast<FrWord>(&c), nullptr);
        FrSetMouseFlags(s, 0, 0xFFFFFFFFu);
    }
    // Must follow the creation of the description child, which pFill looks up by id.
    pFill(r);
    // Only this mode reads an agent's level; the range and fixed texts don't change with
    // attributes or titles.
    if (d->levelMode == SK_TIP_LEVEL_AGENT) {
        FrSubscribe(msg->frameId, CHAR_EVENT_ATTRIBUTE);
        FrSubscribe(msg->frameId, CHAR_EVENT_TITLE);
    }
    FrSubscribe(msg->frameId, PR_EVENT_FLAG);
}

void pLayout(FrameId frame, float w, float h) {
    FrameRect rect{0, 0, w, h};
    MarginsConstraint nameC{};
    float nameHeight = 0;
    if (const FrameId name = FrGetChild(frame, GM_TIP_SKILL_NAME)) {
        MarginsPlace(name, 148, &rect, &nameC);
        nameHeight = nameC.outHeight;
    }
    // The same 4 comes off the tallest stat's height below and in pMeasure; the three places have
    // to agree.
    rect.top += 4;
    float tallest = 0;
    for (uint32_t kind : kStatOrder) {
        const FrameId s = FrGetChild(frame, kind);
        if (!s) continue;
        MarginsConstraint c{MARGINS_MIN_WIDTH, kStatMinWidth, 0, 0, 0, 0, 0};
        MarginsPlace(s, 152, &rect, &c);
        tallest = std::max(tallest, c.outHeight);
    }
    rect = FrameRect{0, 0, w, h};
    // The description starts below the taller of the name and the stat row, plus a gap of 5. With
    // a name 20 high and a tallest stat of 32, the header takes max(20, 28) = 28 and the text
    // starts 33 down.
    MarginsInset(MARGINS_TOP, &rect, std::max(nameHeight, std::max(tallest - 4, 0.0f)));
    MarginsInset(MARGINS_TOP, &rect, 5);
    if (const FrameId desc = FrGetChild(frame, GM_TIP_SKILL_DESCRIPTION))
        MarginsPlace(desc, 20, &rect, nullptr);
}

void pMeasure(FrameId frame, const FrameMeasureMsg* m) {
    FrSize name{};
    if (const FrameId n = FrGetChild(frame, GM_TIP_SKILL_NAME))
        name = FrMeasure(n, {m->maxWidth, m->maxHeight});
    // The name and stats share one line, so their widths add up, each stat counting for at least
    // 35. A name 90 wide with two stats of 30 gives 92 + 70 = 162.
    float width = name.width + 2, tallest = 0;
    for (uint32_t kind : kStatOrder) {
        const FrameId s = FrGetChild(frame, kind);
        if (!s) continue;
        const FrSize z = FrMeasure(s, {m->maxWidth, m->maxHeight});
        width += std::max(z.width, kStatMinWidth);
        tallest = std::max(tallest, z.height);
    }
    const FrameId desc = FrGetChild(frame, GM_TIP_SKILL_DESCRIPTION);
    // A header narrower than 200 lets the description widen the tip, measured against a limit of
    // 200; a wider header sets the width alone.
    if (desc && width < 200) width = std::max(width, FrMeasure(desc, {200, m->maxHeight}).width);
    // The height depends on where the lines wrap, so it is measured only once the width is final.
    const float descHeight = desc ? FrMeasure(desc, {width, m->maxHeight}).height : 0;
    m->size[0] = width;
    m->size[1] = std::max(name.height, std::max(tallest - 4, 0.0f)) + descHeight + 5;
}

void pOnEvent(SkTipRec* r, uint32_t id, FrWord w, FrWord l) {
    const ConstSkillRow* row = ConstSkillGet(r->data.skillId);
    switch (id) {
        case CHAR_EVENT_ATTRIBUTE: {
            // Words: the agent id, then the address of an attribute record
            // whose first word is the attribute.
            if (uint32_t(w) != r->data.agentId || !l) return;
            uint32_t attribute = 0;
            std::memcpy(&attribute, reinterpret_cast<const void*>(l), sizeof(attribute));
            // Changes to other attributes leave this skill's text alone, so they cause no refill.
            if (attribute == ConstRowByte(row, CONST_SKILL_BYTE_ATTRIBUTE)) pFill(r);
            return;
        }
        case CHAR_EVENT_TITLE:
            if (uint32_t(w) == ConstRowByte(row, CONST_SKILL_BYTE_TITLE)) pFill(r);
            return;
        case PR_EVENT_FLAG:
            // The preference module's words: the flag's index, then its value.
            if (uint32_t(w) == kPrefConcise) pFill(r);
            return;
        default:
            return;
    }
}

}  // namespace

bool GmTipSkillHasStat(uint32_t skillId, uint32_t kind) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmTipSkill: skill id out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    switch (kind) {
        case 1:
            return row[kWordAdrenaline] != 0;
        case 3: {
            const uint32_t index = ConstRowByte(row, kByteEnergy);
            // Indexes of 19 and up are not looked up and count as no energy cost, as does a cost
            // of zero.
            const uint32_t* cost = index < 19 ? ConstSkillGetEnergyCost(index) : nullptr;
            return cost && *cost != 0;
        }
        case 4:
            return ConstRowByte(row, kByteHealth) != 0;
        case 9:
            return ConstRowByte(row, kByteCount) != 0 && (row[CONST_SKILL_WORD_FLAGS] & 1);
        case 6:
            // The value 0x7fffffff is treated like 0: the skill shows no recharge stat.
            return row[kWordRecharge] != 0 && row[kWordRecharge] != 0x7fffffff;
        case 5:
            return row[kWordActivation] != 0;
        case 7:
            return row[kWordThirdScaled] == 0x20000;
        default:
            return false;
    }
}

uint32_t GmTipSkillProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE:
            pCreate(msg, w);
            break;
        case FR_MSG_DESTROY: {
            auto** slot = reinterpret_cast<SkTipRec**>(msg->instance);
            if (slot && *slot) {
                FREE(*slot);
                *slot = nullptr;
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) pMeasure(msg->frameId, m);
            return 0;
        }
        default:
            // Ids from 0x10000000 up are taken as subscribed events and end here, without reaching
            // FrDefProc. The slot is checked because an event is of no use without a record.
            if (msg->msgId >= 0x10000000u) {
                auto** slot = reinterpret_cast<SkTipRec**>(msg->instance);
                if (slot && *slot) pOnEvent(*slot, msg->msgId, w, l);
                return 0;
            }
            break;
    }
    return FrDefProc(msg, w, l);
}
