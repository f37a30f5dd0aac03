// The skill trainer pane.
#include "Products/Zv/Vn/VnLearnSkill.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharData.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/MsCli.h"

namespace {

// Runs the trainer's pane: it fills the skill list from the vendor record, shows what a skill
// costs and sends the chosen one as a dialog answer. One learn can wait at a time; pendingSkill
// holds it from Learn until Gained or Failed clears it, and Update keeps the learn button disabled
// meanwhile. Skills may be listed under a related variant form on some maps, so ids are translated
// when rows are built and again when a learn is sent. Events for points, gold, skills and failures
// arrive through VnLearnSkill, which calls the matching method.
constexpr uint32_t kLsTextLearn = 1039, kLsTextLeave = 967, kLsTextCost = 1047;
constexpr uint32_t kLsTextPoints = 2507, kLsTextSeparator = 9, kLsTextDual = 58900;
constexpr uint32_t kLsTextSingle = 58901, kLsSound = 144759, kLsClicked = 6;
constexpr uint32_t kLsUnspent = 13, kLsGained = 14, kLsKnown = 3, kLsMarked = 4;
constexpr uint32_t kLsMapVariants = 0x40000, kLsMapTypeVariants = 4, kLsNoSkill = 3;
constexpr uint32_t kLsColourCost = 0xFFF0F0F0, kLsTextLiteral = 8;

// Either sign is enough: the map flag bit or map type 4.
bool pLsVariantMap() {
    return (MsCliGetMapFlags() & kLsMapVariants) || MsCliGetMapType() == kLsMapTypeVariants;
}

// The row word naming a skill's other form, when it names another skill.
bool pLsOther(uint32_t skill, uint32_t* other) {
    if (skill >= CONST_SKILL_COUNT) return false;
    const uint32_t related = ConstSkillGet(skill)[CONST_SKILL_WORD_RELATED];
    // A related id that is out of range or names the skill itself means there is no other form.
    // *other is then left untouched, so callers use it only after a true result.
    if (related >= CONST_SKILL_COUNT || related == skill) return false;
    *other = related;
    return true;
}

// Has no range check of its own. Callers test pLsOther first, which rejects ids from
// CONST_SKILL_COUNT up, so the order in their conditions matters.
bool pLsVariantFlag(uint32_t skill) {
    return (ConstSkillGet(skill)[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT) != 0;
}

EncodedText pLsWarn(EncodedText piece, bool warn) {
    if (!warn) return piece;
    // The markup goes in as literal text (text 8 holds one string).
    return TextConcat(
        TextConcat(TextEncodeFmt(kLsTextLiteral, TEXT_PARAM_STR1, u"<c=@Warning>", TEXT_PARAM_END),
                   piece),
        TextEncodeFmt(kLsTextLiteral, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END));
}

uint32_t pLsProfessionName(uint32_t profession) {
    return profession < CONST_PROFESSIONS ? ConstCharGetProfessionName(profession) : 100267;
}

class CVnLearnSkill final : public UiCtlInstance {
public:
    // The id as sent to the server, which can differ from the id of the selected row; 0 when
    // nothing waits.
    uint32_t pendingSkill = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    FrameId List() const { return Child(VN_LEARN_LIST); }

    void OnCreate(FrWord arg) override {
        // The create argument points to a pointer to the record. Its first word is the number of
        // pairs and its second the address of the pairs.
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_LEARN_SKILL, "VnLearnSkill: not a trainer");
        CtlBtnSetText(FrCreate(frameId, 0x88000, VN_LEARN_BTN_ACCEPT, UiCtlBtn, 0, u"BtnAccept"),
                      TextEncodeId(kLsTextLearn));
        CtlBtnSetText(FrCreate(frameId, 0x88000, VN_LEARN_BTN_CANCEL, UiCtlBtn, 0, u"BtnCancel"),
                      TextEncodeId(kLsTextLeave));
        const FrameId list = FrCreate(frameId, 0, VN_LEARN_LIST, GmCtlSkListProc, 0, u"ListStock");
        // The list gets its filter, agent and purpose before Stock adds the first row.
        FrSendMsg(list, GM_SKLIST_FILTER, static_cast<FrWord>(-3), 0);
        FrSendMsg(list, GM_SKLIST_AGENT, CharCliGetControlledAgentId(), 0);
        FrSendMsg(list, GM_SKLIST_PURPOSE, GM_SKLIST_PURPOSE_TRAINER, 0);
        const FrameId cost = FrCreate(frameId, 0, VN_LEARN_TXT_COST, CtlTextMlProc, 0, u"TxtCost");
        FrSendMsg(cost, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&kLsColourCost), 0);
        FrSetForm(frameId, u"VnLearnSkill");
        Stock(static_cast<uint32_t>(record->words[0]),
              reinterpret_cast<const uint32_t*>(record->words[1]));
        // Comes after the form and the stock, since it reads the list's selection and writes to
        // the button and the cost text.
        Update();
        Heading();
        for (uint32_t e :
             {uint32_t(CHAR_EVENT_PROFESSION), VN_LEARN_EVENT_SKILL, uint32_t(CHAR_EVENT_POINTS),
              uint32_t(CH_EVENT_VENDOR_FAILED), uint32_t(ITEM_EVENT_GOLD_CARRIED)})
            FrSubscribe(frameId, e);
    }

    // The trainer's stock: {skill id, word} pairs from the server; unknown
    // skills are logged and skipped.
    void Stock(uint32_t count, const uint32_t* pairs) {
        // The count comes from the server, so it is capped before it is used to walk the pairs.
        if (count > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnLearnSkill: %u skills cut to %u", count, CH_VENDOR_LIST_MAX);
            count = CH_VENDOR_LIST_MAX;
        }
        const bool variants = pLsVariantMap();
        for (uint32_t i = 0; i < count && pairs; ++i) {
            const uint32_t skill = pairs[2 * i];
            if (skill >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "VnLearnSkill: unknown skill %u skipped", skill);
                continue;
            }
            // The row carries the listed form, while the unlock test below uses the id the trainer
            // sent. A marked skill the character already has ends with flags 4 | 3 = 7; a marked
            // one still to learn has 4, which leaves bit 0 clear and so does not block learning.
            SkillListRecord e{VnLearnSkillListed(skill, variants),
                              pairs[2 * i + 1] ? kLsMarked : 0};
            // Skills with the repeat flag are not marked as known here, so owning one does not
            // disable the learn button.
            if (!(ConstSkillGet(skill)[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_REPEAT) &&
                CharCliSkillIsUnlocked(skill))
                e.flags |= kLsKnown;
            FrSendMsg(List(), GM_SKLIST_ADD, reinterpret_cast<FrWord>(&e), 0);
        }
    }

    void Heading() {
        const uint32_t agent = CharCliGetControlledAgentId();
        const uint32_t primary = CharCliAgentGetPrimaryProfession(agent);
        const uint32_t secondary = CharCliAgentGetSecondaryProfession(agent);
        const EncodedText first = TextEncodeId(pLsProfessionName(primary));
        const EncodedText text =
            secondary && secondary < CONST_PROFESSIONS
                ? TextEncodeFmt(kLsTextDual, TEXT_PARAM_TEXT1, first, TEXT_PARAM_TEXT2,
                                TextEncodeId(pLsProfessionName(secondary)), TEXT_PARAM_END)
                : TextEncodeFmt(kLsTextSingle, TEXT_PARAM_TEXT1, first, TEXT_PARAM_END);
        FrSendMsg(List(), GM_SKLIST_CAPTION, reinterpret_cast<FrWord>(text), 0);
    }

    SkillListRecord Selected() const {
        // Starts zeroed, so if the list writes nothing the result reads as skill 0, which callers
        // take as no selection.
        SkillListRecord e{};
        FrSendMsg(List(), GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&e));
        return e;
    }

    static uint32_t Price() {
        const uint32_t unspent = CharCliPointsGet(kLsUnspent), gained = CharCliPointsGet(kLsGained);
        // The price depends on the points already spent: 20 gained with 5 unspent asks for the
        // price at 15. If unspent exceeds gained the count is 0, as the unsigned subtraction would
        // otherwise wrap to a huge number.
        return CharDataGetSkillPrice(gained > unspent ? gained - unspent : 0);
    }

    // Recomputes the button and the cost text together from current values, so it must follow each
    // change of selection, pending skill, points or gold. The price does not depend on the skill,
    // so the cost also shows with no row selected.
    void Update() {
        const SkillListRecord e = Selected();
        const uint32_t price = Price(), gold = ItCliGetGoldCharacter();
        const bool points = CharCliPointsGet(kLsUnspent) >= 1;
        FrEnable(Child(VN_LEARN_BTN_ACCEPT),
                 e.skillId && !pendingSkill && !(e.flags & 1) && price <= gold && points ? 1 : 0);
        const EncodedText skillPoint =
            pLsWarn(TextEncodeFmt(kLsTextPoints, TEXT_PARAM_NUM1, 1, TEXT_PARAM_END), !points);
        const EncodedText money = pLsWarn(ItemNameFormatMoney(price, 1), gold < price);
        const EncodedText pieces =
            TextConcat(TextConcat(skillPoint, TextEncodeId(kLsTextSeparator)), money);
        CtlTextMlSetText(Child(VN_LEARN_TXT_COST),
                         TextEncodeFmt(kLsTextCost, TEXT_PARAM_TEXT1, pieces, TEXT_PARAM_END));
    }

    void Learn() {
        const SkillListRecord e = Selected();
        ASSERTMSG(!pendingSkill && e.skillId,
                  "VnLearnSkill: a learn while one waits or unselected");
        uint32_t skill = e.skillId, other = 0;
        // Turns a variant row back into its related skill, the same rule as VnLearnSkillSent. If A
        // is listed as its variant B, selecting B sends A.
        if (pLsOther(skill, &other) && pLsVariantFlag(skill)) skill = other;
        // The answer kind sits in the top byte and the skill id below it: skill 300 (0x12C) is
        // sent as 0x0A00012C.
        CharCliDialogSendAnswer(VN_LEARN_ANSWER | skill);
        // Stores the translated id because Gained compares it with the id the server reports; the
        // row's id would not match for a variant.
        pendingSkill = skill;
        FrEnable(Child(VN_LEARN_BTN_ACCEPT), 0);
    }

    void Gained(uint32_t skill) {
        if (skill >= CONST_SKILL_COUNT) {
            LogPrintfA(kLogError, "VnLearnSkill: unknown skill %u gained", skill);
            return;
        }
        if (skill != kLsNoSkill) {
            // The server names the plain skill, so it is translated the same way as in Stock to
            // find its row.
            const uint32_t listed = VnLearnSkillListed(skill, pLsVariantMap());
            uint32_t count = 0;
            FrSendMsg(List(), GM_SKLIST_COUNT, listed, reinterpret_cast<FrWord>(&count));
            // A skill gained by other means may not be in this trainer's stock, and then no row is
            // added for it.
            if (count) {
                FrSendMsg(List(), GM_SKLIST_REMOVE, listed, 0);
                const SkillListRecord e{skill, kLsKnown};
                FrSendMsg(List(), GM_SKLIST_ADD, reinterpret_cast<FrWord>(&e), 0);
            }
        }
        // Only the awaited skill ends the wait and plays the sound; another skill gained meanwhile
        // leaves the button disabled. The pending id is cleared before Update, which would
        // otherwise keep the button off.
        if (pendingSkill && skill == pendingSkill) {
            pendingSkill = 0;
            char16_t name[4] = {};
            FileMakeName(kLsSound, name);
            UiSoundPlay(name, 0);
            Update();
        }
    }

    void Failed(uint32_t code) {
        // The button is released only if a learn was waiting, but the error is shown in either
        // case.
        if (pendingSkill) {
            pendingSkill = 0;
            Update();
        }
        // A second failure can arrive while the first box is open; the old one is removed so that
        // the child id is free again.
        if (const FrameId old = Child(VN_LEARN_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_LEARN_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_LEARN_SKILL, code)), 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_LEARN_BTN_ACCEPT && n->code == kLsClicked)
            Learn();
        else if (n->childId == VN_LEARN_BTN_CANCEL && n->code == kLsClicked)
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
        else if (n->childId == VN_LEARN_LIST && n->code == GM_SKLIST_NOTIFY_SELECTED)
            Update();
    }
};

}  // namespace

// Used for building rows and for finding them again, so both must pass the same map state. On a
// variant map a plain skill with another form becomes that form; a skill that is already the
// variant, or has no other form, stays as it is.
uint32_t VnLearnSkillListed(uint32_t skill, bool variantMap) {
    uint32_t other = 0;
    if (variantMap && pLsOther(skill, &other) && !pLsVariantFlag(skill)) return other;
    return skill;
}

// The reverse step, independent of the map: a variant gives its related skill, and a plain skill
// gives itself.
uint32_t VnLearnSkillSent(uint32_t skill) {
    uint32_t other = 0;
    return pLsOther(skill, &other) && pLsVariantFlag(skill) ? other : skill;
}

// Answers the pane's own message and events before the common instance procedure. They need a live
// instance, so messages that arrive without one go straight to UiCtlInstanceProc.
uint32_t VnLearnSkill(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnLearnSkill>(msg);
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_LEARN_GET_PENDING:
                return self->pendingSkill;
            case CHAR_EVENT_PROFESSION:
                // The event names an agent, and only a change to the controlled one closes the
                // pane.
                if (static_cast<uint32_t>(w) == CharCliGetControlledAgentId())
                    FrNotifyParent(msg->frameId, VN_NOTIFY_CLOSE, 0, 0);
                return 0;
            case VN_LEARN_EVENT_SKILL:
                self->Gained(static_cast<uint32_t>(w));
                return 0;
            case CHAR_EVENT_POINTS:
                if (w == kLsUnspent) self->Update();
                return 0;
            case ITEM_EVENT_GOLD_CARRIED:
                self->Update();
                return 0;
            case CH_EVENT_VENDOR_FAILED:
                // The failure event carries the interaction kind first and the code second;
                // failures of other kinds are ignored.
                if (r && r[0] == VN_KIND_LEARN_SKILL) self->Failed(static_cast<uint32_t>(r[1]));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnLearnSkill>(msg, w, l);
}
