// Build template rules: capture, checks, reject texts and the skill apply.
#include "Products/Zv/Inv/TemplatesHelpers.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

// Moves builds between a character and flat arrays of template words, and decides whether a
// template may be applied. The check functions return 1 or 0 and collect reject flags, which
// TemplatesRejectText turns into a message. The apply functions assert that the matching check
// passes, so a caller has to run it first. Skill templates have a capture here as well, which
// stores base skills in place of variants.
constexpr uint32_t kTmplHelpNoCounterpart = 3410, kTmplHelpSkillA = 3068, kTmplHelpSkillB = 411;
constexpr uint32_t kTmplHelpTextLiteral = 8;
// The last two are exclusive upper bounds for the PvP item and upgrade indices looked up in
// TemplatesCheckEquip.
constexpr uint32_t kTmplHelpAttribMax = 12, kTmplHelpPvpItems = 340, kTmplHelpPvpUpgrades = 390;

// Shared first step of both checks: while observing, the template is refused with this one flag
// and nothing else is examined.
bool pTmplHelpObserving(uint32_t* flags) {
    if (!MsCliIsObserving()) return false;
    *flags |= TEMPLATE_REJECT_NOT_HERE;
    return true;
}

}  // namespace

EncodedText TemplatesTypeName(uint32_t storage, uint32_t kind) {
    ASSERTMSG(storage == 0, "TemplatesTypeName: storage");
    ASSERTMSG(kind < TEMPLATE_TYPE_NONE, "TemplatesTypeName: kind");
    return TextEncodeId(kind == TEMPLATE_TYPE_SKILLS ? TEMPLATE_TEXT_SKILLS_KIND
                                                     : TEMPLATE_TEXT_EQUIP_KIND);
}

// Maps a variant skill to its related one, provided the row has the variant flag and names a
// counterpart. Zero and ids outside the table are not looked up.
uint32_t TemplatesBaseSkill(uint32_t skill) {
    if (skill != 0 && skill < CONST_SKILL_COUNT) {
        const ConstSkillRow* row = ConstSkillGet(skill);
        if (row[CONST_SKILL_WORD_RELATED] != kTmplHelpNoCounterpart &&
            (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT))
            skill = row[CONST_SKILL_WORD_RELATED];
    }
    // Comes last, so it catches skill 3068 both when passed in and when reached through the
    // mapping above.
    return skill == kTmplHelpSkillA ? kTmplHelpSkillB : skill;
}

// Without an agent or a name, out holds a lone terminator, so its Data() can still be used as an
// empty string.
void TemplatesAgentName(uint32_t agent, Array<char16_t>* out) {
    out->Clear();
    const char16_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
    if (name && name[0])
        TextBufSetFmt(*out, kTmplHelpTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    else
        out->Append(u'\0');
}

// Fills t from the agent's professions, attributes and skill bar, and returns what the normalising
// step answers. All words are cleared first, so t[2] can serve as the running attribute count.
uint32_t TemplatesCaptureSkills(uint32_t agent, uint32_t* t) {
    for (uint32_t i = 0; i < ACCT_SKILL_TEMPLATE_WORDS; ++i) t[i] = 0;
    t[0] = CharCliAgentGetPrimaryProfession(agent);
    t[1] = CharCliAgentGetSecondaryProfession(agent);
    // A character whose attributes have not arrived is captured without ranks.
    if (CharCliAttributeGet(agent, 0)) {
        uint32_t cursor = 0;
        while (const CharCliAttribute* a = CharCliAttribNext(agent, &cursor)) {
            // Ids and ranks are two blocks of twelve: the first attribute goes to t[3] and t[15],
            // the twelfth to t[14] and t[26]. A thirteenth id would land on t[15], the first rank.
            ASSERTMSG(t[2] < kTmplHelpAttribMax, "TemplatesCaptureSkills: a thirteenth attribute");
            t[3 + t[2]] = a->id;
            t[15 + t[2]] = a->bought;
            ++t[2];
        }
    }
    for (uint32_t slot = 8; slot-- > 0;) {
        uint32_t skill = 0, word = 0;
        CharCliSkillbarGetSlotTiming(agent, slot, &skill, &word);
        t[27 + slot] = TemplatesBaseSkill(skill);
    }
    return AcctTemplateNormalizeSkills(t);
}

// Returns 1 if the agent may take the template. The reasons gathered go to out, which may be null.
uint32_t TemplatesCheckSkills(uint32_t agent, const uint32_t* t, uint32_t* out) {
    uint32_t flags = 0;
    if (pTmplHelpObserving(&flags)) {
        if (out) *out = flags;
        return 0;
    }
    if (MsCliGetInstanceType() != 0) flags |= TEMPLATE_REJECT_NOT_HERE;
    if (CharCliAgentGetPrimaryProfession(agent) != t[0]) flags |= TEMPLATE_REJECT_PROFESSION;
    // The chapter and unlock tests concern just the controlled character, and only a template that
    // makes use of its secondary profession.
    if (AcctTemplateUsesSecondary(t) && agent == CharCliGetControlledAgentId()) {
        const uint32_t bit = 1u << ConstCharGetProfessionChapter(t[1]);
        const bool alt = (MsCliGetChapterMaskAlt() & bit) == 0;
        const bool std = (MsCliGetChapterMask() & bit) == 0;
        // CharCliPlayerFlag11 selects which of the two masks decides. If that one lacks the
        // chapter, both masks are reported, so that the text can name both; if it has the chapter,
        // a gap in the other mask is ignored.
        if (CharCliPlayerFlag11() ? alt : std) {
            if (alt) flags |= TEMPLATE_REJECT_CHAPTER_ALT;
            if (std) flags |= TEMPLATE_REJECT_CHAPTER;
        }
        if ((CharCliAgentGetSecondaryBits(agent) & (1u << t[1])) == 0)
            flags |= TEMPLATE_REJECT_SECONDARY;
    }
    if (out) *out = flags;
    return flags == 0 ? 1 : 0;
}

// Sends the secondary profession, then the ranks, then the eight skills. The primary profession
// cannot be changed by a template, so it has to match already.
void TemplatesApplySkills(uint32_t agent, const uint32_t* t) {
    ASSERTMSG(agent != 0, "TemplatesApplySkills: no agent");
    ASSERTMSG(TemplatesCheckSkills(agent, t, nullptr), "TemplatesApplySkills: check failed");
    ASSERTMSG(CharCliAgentGetPrimaryProfession(agent) == t[0], "TemplatesApplySkills: profession");
    if (AcctTemplateUsesSecondary(t)) CharMsgSendMsg72(agent, t[1]);
    // Without attributes only the ranks are left out; the skill bar is still loaded.
    if (CharCliAttributeGet(agent, 0))
        CharCliAttribSet(agent, t[2], t + 3, t + 15);
    else
        LogPrintfA(kLogError, "Templates: agent %u has no attributes, ranks not applied", agent);
    CharCliSkillbarLoad(agent, 8, t + 27);
}

// Checks the professions that the template's items and upgrades are bound to against the agent's
// primary one. *profession is written only when the check runs to its end, so the caller should
// set it beforehand.
uint32_t TemplatesCheckEquip(uint32_t agent, const uint32_t* t, uint32_t* out,
                             uint32_t* profession) {
    uint32_t flags = 0;
    if (pTmplHelpObserving(&flags)) {
        if (out) *out = flags;
        return 0;
    }
    // This refusal leaves no reason flag: out gets 0 and so does the caller, who must therefore go
    // by the return value and not by the flags.
    if (agent == CharCliGetControlledAgentId() && CharCliPlayerFlag11() == 0) {
        if (out) *out = 0;
        return 0;
    }
    uint32_t found = TEMPLATE_PROFESSION_NONE;
    if (MsCliGetInstanceType() != 0) flags |= TEMPLATE_REJECT_NOT_HERE;
    const uint32_t primary = CharCliAgentGetPrimaryProfession(agent);
    const uint32_t count = t[0] < 7 ? t[0] : 7;
    // Pieces bound to no profession are passed over. Of the others, the last one met is kept for
    // *profession, while a single mismatch is enough to set the flag for good.
    auto take = [&](uint32_t p) {
        if (p == TEMPLATE_PROFESSION_NONE) return;
        found = p;
        if (p != primary) flags |= TEMPLATE_REJECT_PROFESSION;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* row = t + 1 + 7 * i;
        // The range test must stay in front of the shift, which is undefined for a slot number of
        // 32 or more.
        if (row[0] > 8 || ((1u << row[0]) & TEMPLATE_EQUIP_SLOT_MASK) == 0) continue;
        // A row that names an item is judged by the item alone; its upgrades are looked at only
        // when the item index is 0.
        if (row[1] != 0) {
            if (row[1] < kTmplHelpPvpItems) take(ConstItemPvpGetItem(row[1])->words[4]);
            continue;
        }
        // Upgrades occupy words 3 to 5 of a row, hence the cap of 3. A count of 2 examines row[4]
        // and then row[3].
        const uint32_t upgrades = row[2] < 3 ? row[2] : 3;
        for (uint32_t u = upgrades; u-- > 0;)
            if (row[3 + u] < kTmplHelpPvpUpgrades)
                take(ConstItemPvpGetUpgrade(row[3 + u])->words[6]);
    }
    if (profession) *profession = found;
    if (out) *out = flags;
    return flags == 0 ? 1 : 0;
}

// Asks for a PvP item to be created for each usable row, up to seven. Rows that do not qualify are
// skipped without stopping the others.
void TemplatesApplyEquip(uint32_t agent, const uint32_t* t) {
    ASSERTMSG(agent != 0 && t != nullptr, "TemplatesApplyEquip: agent and template");
    ASSERTMSG(TemplatesCheckEquip(agent, t, nullptr, nullptr), "TemplatesApplyEquip: check failed");
    constexpr uint32_t kPvpItemFlag = 1u << 28, kCreateOnly = 255;
    const uint32_t inventory = GmItemOwnerOfAgent(agent);
    const bool own = agent == CharCliGetControlledAgentId();
    const uint32_t count = t[0] < 7 ? t[0] : 7;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* row = t + 1 + 7 * i;
        if (row[0] >= ITEM_EQUIP_SLOTS) continue;
        // Only a slot holding a PvP item (or none) takes a created one.
        const uint32_t equipped = ItCliInventoryGetEquipped(inventory, row[0], nullptr);
        if (equipped && ItCliItemExists(equipped) &&
            !(ItCliItemGetData(equipped)->flags & kPvpItemFlag))
            continue;
        uint32_t pvpItem = row[1];
        // A row without an item index keeps the base item: for the controlled character, the index
        // of the equipped item is used, so its upgrades are applied to the same kind of item. If
        // there is still no index, the row is skipped.
        if (pvpItem == 0 && equipped && own) pvpItem = ItCliItemGetPvpIndex(equipped);
        if (own && pvpItem == 0) continue;
        const uint32_t upgrades = row[2] < ITEM_PVP_UPGRADES_MAX ? row[2] : ITEM_PVP_UPGRADES_MAX;
        ItCliPvpItemCreate(inventory, pvpItem, upgrades, row + 3, row[6], row[0], kCreateOnly);
    }
}

// Picks one message even when several flags are set: profession first, then chapter, then
// secondary. Here a is the profession the template requires and b its secondary one. Flags without
// a text of their own, such as TEMPLATE_REJECT_NOT_HERE alone, give null.
EncodedText TemplatesRejectText(uint32_t agent, uint32_t flags, uint32_t a, uint32_t b) {
    const bool controlled = agent == CharCliGetControlledAgentId();
    if (flags & TEMPLATE_REJECT_PROFESSION) {
        if (a >= TEMPLATE_PROFESSION_NONE) return nullptr;
        const uint32_t own = CharCliAgentGetPrimaryProfession(agent);
        const char16_t* name = CharCliAgentGetName(agent);
        EncodedText ownName = own < TEMPLATE_PROFESSION_NONE
                                  ? TextEncodeId(ConstCharGetProfessionName(own))
                                  : TextEncodeId(3);
        return TextEncodeFmt(
            TEMPLATE_TEXT_REJECT_PROFESSION, TEXT_PARAM_TEXT1,
            TextEncodeId(ConstCharGetProfessionName(a)), TEXT_PARAM_TEXT2, ownName,
            TEXT_PARAM_TEXT3,
            name ? TextEncodeFmt(kTmplHelpTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END) : u"",
            TEXT_PARAM_END);
    }
    // The remaining reasons are raised by TemplatesCheckSkills for the controlled character alone,
    // and their texts need a real secondary profession to name.
    if (!controlled || b == 0 || b >= TEMPLATE_PROFESSION_NONE) return nullptr;
    if (flags & (TEMPLATE_REJECT_CHAPTER | TEMPLATE_REJECT_CHAPTER_ALT)) {
        const bool std = flags & TEMPLATE_REJECT_CHAPTER, alt = flags & TEMPLATE_REJECT_CHAPTER_ALT;
        const uint32_t text = std && alt ? TEMPLATE_TEXT_REJECT_BOTH_CHAPTERS
                              : std      ? TEMPLATE_TEXT_REJECT_CHAPTER
                                         : TEMPLATE_TEXT_REJECT_CHAPTER_ALT;
        return TextEncodeFmt(
            text, TEXT_PARAM_TEXT1, TextEncodeId(ConstCharGetProfessionName(b)), TEXT_PARAM_TEXT2,
            TextEncodeId(ConstChapterGetName(ConstCharGetProfessionChapter(b))), TEXT_PARAM_END);
    }
    if (flags & TEMPLATE_REJECT_SECONDARY)
        return TextEncodeFmt(TEMPLATE_TEXT_REJECT_SECONDARY, TEXT_PARAM_TEXT1,
                             TextEncodeId(ConstCharGetProfessionName(b)), TEXT_PARAM_END);
    return nullptr;
}
