// The template summary and its skill and equipment parts.
#include "Products/Zv/Inv/TemplatesSummary.h"

#include <algorithm>
#include <string_view>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Inv/TemplatesCode.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesStorageMenu.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/CharCliAgent.h"

namespace {

// Shows a template as a title, a skill bar or equipment grid, an error line and, in one style, a
// code button. Template words arrive directly by message or are decoded from a stored entry; both
// paths fill the same arrays and end in CTemplatesSummary::Refresh, which picks the inner frame
// through Switch, then sends it the agent as message 64 and the words as message 65. The inner
// frames keep their own copy, update images and text lines and ask for a new layout. Professions
// that the check against an agent rejects are drawn in the warning colour.
constexpr uint32_t kTmplSumTextLiteral = 8, kTmplSumTextNone = 3, kTmplSumTextJoin = 9;
constexpr uint32_t kTmplSumTextTwoProfessions = 767, kTmplSumTextRank = 47348;
constexpr uint32_t kTmplSumTextBadCode = 47349, kTmplSumTextOther = 47350, kTmplSumTextFile = 47351;
constexpr uint32_t kTmplSumTextCode = 59953, kTmplSumTitleFont = 7;
constexpr uint32_t kTmplSumTitleColour = 0xFFFFEAB8;
constexpr uint32_t kTmplSumItemImageSet = 69;
constexpr uint32_t kTmplSumNoCounterpart = 3410;
constexpr uint32_t kTmplSumSkillAttribByte = 41, kTmplSumAttribNone = 51;
constexpr float kTmplSumItemWidth = 29.25f, kTmplSumItemHeight = 36.0f;

// A skill image's tip: the skill at the template's attribute rank.
void pTmplSumSkillTip(FrameId image, uint32_t skill, int32_t rank) {
    // The rank is the one RankOf finds in the template, not one read from an agent.
    const SkTipData d{skill, 0, SK_TIP_LEVEL_FIXED, 0, rank};
    FrSetTip(image, 0, GmTipSkillProc, &d, sizeof d);
}

// "<c=@Warning>" text "</c>": the multi-line text shows it in the warning colour.
EncodedText pTmplSumWarn(EncodedText text) {
    // The tags are joined on as literal pieces, so the text between them stays encoded and need
    // not be resolved first.
    return TextConcat(TextConcat(TextEncodeFmt(kTmplSumTextLiteral, TEXT_PARAM_STR1,
                                               u"<c=@Warning>", TEXT_PARAM_END),
                                 text),
                      TextEncodeFmt(kTmplSumTextLiteral, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END));
}

EncodedText pTmplSumProfession(uint32_t p) {
    // Values from TEMPLATE_PROFESSION_NONE upward take the text for none and never reach the name
    // lookup.
    return TextEncodeId(p < TEMPLATE_PROFESSION_NONE ? ConstCharGetProfessionName(p)
                                                     : kTmplSumTextNone);
}

// ---- Skill summary ---------------------------------------------------------------------------

class CTemplatesSkillSummary final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        const uint32_t inert = FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON);
        // The slots are children 0 to 7, the ids by which SetTemplate and the layout find them
        // again.
        for (uint32_t i = 0; i < 8; ++i) {
            const FrameId f = FrCreate(frameId, 0, i, GmCtlSkImageProc, 0, nullptr);
            if (inert) FrSetMouseFlags(f, 0, 0xFFFFFFFF);
        }
        // Starts hidden because there is no template yet. AttributeLine shows it once it has text,
        // and measure and layout leave it out while it is hidden.
        FrShow(FrCreate(frameId, 0, TEMPLATES_SKILL_ATTRIBUTE_LINE, CtlTextMlProc, 0, nullptr), 0);
        FrCreate(frameId, 0, TEMPLATES_SKILL_PROFESSION_LINE, CtlTextMlProc, 0, nullptr);
        // The warnings on the profession line depend on the agent, so pTmplSkillSumProc rebuilds
        // that line when this event names the agent shown.
        FrSubscribe(frameId, CHAR_EVENT_SECONDARY_BITS);
    }
    void SetAgent(uint32_t a) {
        if (a == agent) return;
        agent = a;
        // The images, tips and ranks do not depend on the agent, so a new one needs just this line
        // rebuilt.
        ProfessionLine();
    }
    void SetTemplate(const uint32_t* t) {
        // The words start as zeros, so without the set flag a first template of zeros would look
        // unchanged and the images would never be filled.
        if (set && std::equal(t, t + ACCT_SKILL_TEMPLATE_WORDS, skills)) return;
        set = 1;
        std::copy(t, t + ACCT_SKILL_TEMPLATE_WORDS, skills);
        const bool pvp = (MsCliGetMapFlags() & 0x40000) || MsCliGetMapType() == 4;
        const bool sealed = ConstSealedDeckIsMap(MsCliGetMapId()) != 0;
        for (uint32_t slot = 8; slot-- > 0;) {
            // The substitutions below work on this copy. The stored words keep the template's own
            // ids, which the checks in ProfessionLine use.
            uint32_t skill = skills[27 + slot];
            if (pvp && skill && skill < CONST_SKILL_COUNT) {
                const ConstSkillRow* row = ConstSkillGet(skill);
                // A skill is replaced by its related row when it has one and is not itself flagged
                // as a variant. Without the flag test a template that already names the variant
                // would be switched back to its counterpart.
                if (row[CONST_SKILL_WORD_RELATED] != kTmplSumNoCounterpart &&
                    !(row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT))
                    skill = row[CONST_SKILL_WORD_RELATED];
            }
            // Comes after the general replacement, so it tests the id that step left behind, and
            // its result is what the image and the tip receive.
            if (pvp && sealed && skill == 411) skill = 3068;
            const FrameId image = FrGetChild(frameId, slot);
            if (!image) continue;
            FrSendMsg(image, GM_SK_IMAGE_SKILL, skill, 0);
            // In the button style the images carry no tips, so the slot is finished here.
            if (FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON)) continue;
            if (skill == 0) {
                // An emptied slot would otherwise keep the tip of the skill it showed before.
                FrClearTip(image);
            } else {
                // The rank is looked up for the skill being displayed, so after a replacement it
                // is the attribute of the replacing skill that counts.
                pTmplSumSkillTip(image, skill, int32_t(RankOf(skill)));
            }
        }
        ProfessionLine();
        AttributeLine();
        FrInvalidateLayout(frameId);
    }
    // The template's rank in the skill's attribute; 0 for a skill of no attribute.
    uint32_t RankOf(uint32_t skill) const {
        // Ids beyond the table have no row to read and count as rank 0.
        if (skill >= ConstTableRowCount(CONST_TABLE_SKILL)) return 0;
        const uint32_t attribute = ConstRowByte(ConstSkillGet(skill), kTmplSumSkillAttribByte);
        if (attribute >= kTmplSumAttribNone) return 0;
        // A template has room for 12 attributes, ids from word 3 and ranks from word 15, so the
        // count is capped before it is used. With ids 17 and 20 in words 3 and 4 and ranks 9 and
        // 12 in words 15 and 16, a skill of attribute 20 gets 12.
        const uint32_t count = std::min<uint32_t>(skills[2], 12);
        for (uint32_t i = 0; i < count; ++i)
            if (skills[3 + i] == attribute) return skills[15 + i];
        return 0;
    }
    void ProfessionLine() {
        uint32_t flags = 0;
        // Without an agent there is nothing to check against: the flags stay 0 and no name is
        // drawn as a warning.
        if (agent) TemplatesCheckSkills(agent, skills, &flags);
        EncodedText line;
        // A zero first word leaves this null. Both branches below then use the text for none,
        // without warning tags.
        EncodedText primary = skills[0] ? pTmplSumProfession(skills[0]) : nullptr;
        if (primary && (flags & TEMPLATE_REJECT_PROFESSION)) primary = pTmplSumWarn(primary);
        // The second name depends on whether the template makes use of a secondary profession, not
        // simply on word 1 being set.
        if (AcctTemplateUsesSecondary(skills)) {
            EncodedText secondary = pTmplSumProfession(skills[1]);
            if (flags &
                (TEMPLATE_REJECT_SECONDARY | TEMPLATE_REJECT_CHAPTER | TEMPLATE_REJECT_CHAPTER_ALT))
                secondary = pTmplSumWarn(secondary);
            line = TextEncodeFmt(kTmplSumTextTwoProfessions, TEXT_PARAM_TEXT1,
                                 primary ? primary : TextEncodeId(kTmplSumTextNone),
                                 TEXT_PARAM_TEXT2, secondary, TEXT_PARAM_END);
        } else {
            line = primary ? primary : TextEncodeId(kTmplSumTextNone);
        }
        CtlTextMlSetText(FrGetChild(frameId, TEMPLATES_SKILL_PROFESSION_LINE), line);
    }
    void AttributeLine() {
        const uint32_t count = std::min<uint32_t>(skills[2], 12);
        uint32_t ids[12], ranks[12];
        // The sort moves ids and ranks together in local copies, because RankOf relies on the
        // pairing in the stored words. The loop below tests pass + 1 < count, so that a count of 0
        // ends it at once instead of wrapping below zero.
        for (uint32_t i = 0; i < count; ++i) ids[i] = skills[3 + i], ranks[i] = skills[15 + i];
        // Highest rank first; equal ranks keep their order.
        for (uint32_t pass = 0; pass + 1 < count; ++pass)
            for (uint32_t i = 0; i + 1 < count - pass; ++i)
                if (ranks[i] < ranks[i + 1])
                    std::swap(ranks[i], ranks[i + 1]), std::swap(ids[i], ids[i + 1]);
        // Null means that no attribute has been written yet. It keeps the joining text away from
        // the first one and afterwards decides whether the line is shown at all.
        EncodedText line = nullptr;
        for (uint32_t i = count; i-- > 0;) {
            // Ids from 51 upward are not looked up as attribute names and are left out of the
            // line.
            if (ids[i] >= 51) continue;
            const EncodedText one =
                TextEncodeFmt(kTmplSumTextRank, TEXT_PARAM_NUM1, ranks[i], TEXT_PARAM_TEXT1,
                              TextEncodeId(ConstAttribGetName(ids[i])), TEXT_PARAM_END);
            line = line ? TextConcat(TextAppendId(line, kTmplSumTextJoin), one) : one;
        }
        const FrameId f = FrGetChild(frameId, TEMPLATES_SKILL_ATTRIBUTE_LINE);
        FrShow(f, line != nullptr);
        if (line) CtlTextMlSetText(f, line);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // r is the space still free. Each placement takes its height off the bottom, so the order
        // of the calls is the stacking order and the skill images start at whatever r.bottom is
        // left.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsPlace(FrGetChild(frameId, TEMPLATES_SKILL_PROFESSION_LINE),
                     MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        const FrameId attrs = FrGetChild(frameId, TEMPLATES_SKILL_ATTRIBUTE_LINE);
        if (FrIsShown(attrs)) {
            // The gap is capped by the height that remains, so a frame that is too small does not
            // turn the rectangle inside out.
            MarginsInset(MARGINS_BOTTOM, &r, std::min(2.0f, r.top - r.bottom));
            MarginsPlace(attrs, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         nullptr);
        }
        MarginsInset(MARGINS_BOTTOM, &r, std::min(2.0f, r.top - r.bottom));
        // The button style uses fixed cells of 32; otherwise the eight cells share the width, so
        // 240 gives cells of 30.
        const float cell =
            FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON) ? 32.0f : m->clientWidth / 8;
        for (uint32_t i = 0; i < 8; ++i)
            if (const FrameId image = FrGetChild(frameId, i))
                FrSetPosition(image, FrPoint{cell * float(i), r.bottom}, FrSize{cell, cell});
    }
    // Must add up the same parts and gaps that OnLayout uses. At width 240 with two text lines of
    // height 14 the result is 14 + 2 + 14 + 2 + 30 = 62; with the attribute line hidden it is 46.
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float width = m->maxWidth;
        float height = FrMeasure(FrGetChild(frameId, TEMPLATES_SKILL_PROFESSION_LINE),
                                 FrSize{width, m->maxHeight})
                           .height;
        const FrameId attrs = FrGetChild(frameId, TEMPLATES_SKILL_ATTRIBUTE_LINE);
        if (FrIsShown(attrs)) height += 2 + FrMeasure(attrs, FrSize{width, m->maxHeight}).height;
        const float cell = FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON) ? 32.0f : width / 8;
        m->size[0] = FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON) ? 8 * cell : width;
        m->size[1] = height + 2 + cell;
    }

    // Word 0 is the primary and word 1 the secondary profession, word 2 the attribute count, words
    // 3 to 14 the attribute ids, 15 to 26 their ranks and 27 to 34 the skills.
    uint32_t skills[ACCT_SKILL_TEMPLATE_WORDS] = {};
    uint32_t agent = 0, set = 0;
};

uint32_t pTmplSkillSumProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The instance exists only between creation and destruction. Outside that time messages go
    // straight to the generic procedure, which also handles creation itself.
    if (msg->instance && *msg->instance) {
        auto* t = UiCtlInstanceGet<CTemplatesSkillSummary>(msg);
        switch (msg->msgId) {
            case 64:
                t->SetAgent(static_cast<uint32_t>(w));
                return 0;
            case 65:
                // A null pointer is ignored and the previous template stays on display.
                if (w) t->SetTemplate(reinterpret_cast<const uint32_t*>(w));
                return 0;
            case CHAR_EVENT_SECONDARY_BITS:
                if (static_cast<uint32_t>(w) == t->agent) t->ProfessionLine();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CTemplatesSkillSummary>(msg, w, l);
}

// ---- Equipment summary -----------------------------------------------------------------------

class CTemplatesEquipSummary final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        const uint32_t inert = FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON);
        FrCreate(frameId, 0, TEMPLATES_EQUIP_PROFESSION_LINE, CtlTextMlProc, 0, nullptr);
        for (uint32_t r = 0; r < 7; ++r)
            for (uint32_t k = 0; k < 4; ++k) {
                // The 28 images are created once with no source and hidden. SetTemplate then fills
                // and shows the ones it needs, so no frames come and go with a template.
                const GmItemImageCreate c{0, 0, 0, GM_ITEM_SOURCE_NONE};
                const FrameId f =
                    FrCreate(frameId, 0, k == 0 ? r + 1 : 10 * k + 1 + r, GmCtlItemImageProc,
                             reinterpret_cast<FrWord>(&c), nullptr);
                FrShow(f, 0);
                if (inert) FrSetMouseFlags(f, 0, 0xFFFFFFFF);
            }
    }
    FrameId Image(uint32_t row, uint32_t k) const {
        // Must match the ids given in OnCreate: k 0 is the item itself with ids 1 to 7, and
        // upgrades 1 to 3 use 11 to 17, 21 to 27 and 31 to 37. Row 2 with k 1 is child 13.
        return FrGetChild(frameId, k == 0 ? row + 1 : 10 * k + 1 + row);
    }
    void SetAgent(uint32_t a) {
        if (a == agent) return;
        agent = a;
        ProfessionLine();
    }
    void SetTemplate(const uint32_t* t) {
        // As in the skill summary, the flag lets a first template of zeros through.
        if (set && std::equal(t, t + ACCT_EQUIP_TEMPLATE_WORDS, equip)) return;
        set = 1;
        std::copy(t, t + ACCT_EQUIP_TEMPLATE_WORDS, equip);
        // The array holds seven rows, so a larger count is cut off before rows are read by it.
        const uint32_t count = std::min<uint32_t>(equip[0], 7);
        for (uint32_t r = 0; r < 7; ++r) {
            const uint32_t* row = equip + 1 + 7 * r;
            // Rows with first word 7 or 8, or without an item id in word 1, get no column.
            // OnMeasure repeats this test and must change along with it.
            const bool shown = r < count && row[0] != 7 && row[0] != 8 && row[1] != 0;
            // Hides the whole column first, so upgrades of an earlier template do not remain when
            // the new item has fewer or the row is unused.
            for (uint32_t k = 0; k < 4; ++k) FrShow(Image(r, k), 0);
            if (!shown) continue;
            const GmItemImageItem item{row[6], row[1], GM_ITEM_SOURCE_PVP_ITEM};
            FrSendMsg(Image(r, 0), kTmplSumItemImageSet, reinterpret_cast<FrWord>(&item), 0);
            FrShow(Image(r, 0), 1);
            // A row has three upgrade words, 3 to 5, which caps the count in word 2. Upgrade u
            // goes to image u + 1, since image 0 is the item.
            for (uint32_t u = 0; u < std::min<uint32_t>(row[2], 3); ++u) {
                const GmItemImageItem up{0, row[3 + u], GM_ITEM_SOURCE_PVP_UPGRADE};
                FrSendMsg(Image(r, u + 1), kTmplSumItemImageSet, reinterpret_cast<FrWord>(&up), 0);
                FrShow(Image(r, u + 1), 1);
            }
        }
        ProfessionLine();
        FrInvalidateLayout(frameId);
    }
    void ProfessionLine() {
        // With no agent given, the equipment is checked against the character being controlled.
        // The skill summary has no such fallback.
        const uint32_t who = agent ? agent : CharCliGetControlledAgentId();
        uint32_t flags = 0, profession = TEMPLATE_PROFESSION_NONE;
        if (who) TemplatesCheckEquip(who, equip, &flags, &profession);
        const FrameId line = FrGetChild(frameId, TEMPLATES_EQUIP_PROFESSION_LINE);
        // The profession is an output of the check. If there is no agent at all, or the check
        // names none, the line disappears and takes up no space in measure or layout.
        FrShow(line, profession != TEMPLATE_PROFESSION_NONE);
        if (profession == TEMPLATE_PROFESSION_NONE) return;
        EncodedText text = pTmplSumProfession(profession);
        if (flags & TEMPLATE_REJECT_PROFESSION) text = pTmplSumWarn(text);
        CtlTextMlSetText(line, text);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const FrameId line = FrGetChild(frameId, TEMPLATES_EQUIP_PROFESSION_LINE);
        if (FrIsShown(line))
            MarginsPlace(line, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         nullptr);
        const float base = r.bottom + 2;
        uint32_t column = 0;
        for (uint32_t row = 0; row < 7; ++row) {
            // Visibility of the item image is the record of which rows SetTemplate accepted. The
            // column number grows just for those, so rows 0 and 2 alone end up side by side at x 0
            // and 29.25.
            if (!FrIsShown(Image(row, 0))) continue;
            // Hidden upgrade images are positioned as well, which is harmless because they are not
            // drawn.
            for (uint32_t k = 0; k < 4; ++k)
                FrSetPosition(Image(row, k),
                              FrPoint{kTmplSumItemWidth * float(column),
                                      base + kTmplSumItemHeight * float(k)},
                              FrSize{kTmplSumItemWidth, kTmplSumItemHeight});
            ++column;
        }
    }
    // Works from the stored words rather than from image visibility, applying the same row test as
    // SetTemplate.
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrameId line = FrGetChild(frameId, TEMPLATES_EQUIP_PROFESSION_LINE);
        const FrSize l =
            FrIsShown(line) ? FrMeasure(line, FrSize{m->maxWidth, m->maxHeight}) : FrSize{0, 0};
        uint32_t columns = 0, tallest = 0;
        const uint32_t count = std::min<uint32_t>(equip[0], 7);
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t* row = equip + 1 + 7 * r;
            if (row[1] == 0 || row[0] == 7 || row[0] == 8) continue;
            ++columns;
            // The item counts as one cell besides its upgrades. Items with 0, 2 and 1 upgrades
            // make the tallest column 3 cells, which is 108 high.
            tallest = std::max<uint32_t>(tallest, std::min<uint32_t>(row[2], 3) + 1);
        }
        m->size[0] = std::max(l.width, kTmplSumItemHeight * float(columns));
        m->size[1] = l.height + kTmplSumItemHeight * float(tallest) + 2;
    }

    // Word 0 is the row count, followed by seven rows of seven words. In a row, word 1 is the item
    // id, word 2 the upgrade count, words 3 to 5 the upgrades, and word 6 is passed on to the item
    // image.
    uint32_t equip[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    uint32_t agent = 0, set = 0;
};

uint32_t pTmplEquipSumProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* t = UiCtlInstanceGet<CTemplatesEquipSummary>(msg);
        if (msg->msgId == 64) {
            t->SetAgent(static_cast<uint32_t>(w));
            return 0;
        }
        if (msg->msgId == 65) {
            if (w) t->SetTemplate(reinterpret_cast<const uint32_t*>(w));
            return 0;
        }
    }
    return UiCtlInstanceProc<CTemplatesEquipSummary>(msg, w, l);
}

// ---- Summary ---------------------------------------------------------------------------------

class CTemplatesSummary final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        ASSERTMSG(!(FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON) &&
                    FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_TIP)),
                  "TemplatesSummary: button and tip styles together");
        if (FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_TIP))
            FrSetMouseFlags(frameId, 0, 0xFFFFFFFF);
        // The event names a changed entry; pTmplSumProc refreshes when it is the one on display.
        FrSubscribe(frameId, ACCT_EVENT_TEMPLATE_CHANGED);
    }
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // Brings the child frames in line with a kind: one inner summary at most, plus the code button
    // in the button style. A fresh inner frame knows neither agent nor template, so callers must
    // follow with Refresh, which sends both.
    void Switch(uint32_t to) {
        ASSERTMSG(to <= TEMPLATE_TYPE_NONE, "TemplatesSummary: kind");
        if (to == kind) return;
        // Needs the old kind to find the right child, so it has to run before kind is overwritten.
        if (kind != TEMPLATE_TYPE_NONE)
            if (const FrameId old = Child(kind == TEMPLATE_TYPE_SKILLS ? TEMPLATES_SUMMARY_SKILLS
                                                                       : TEMPLATES_SUMMARY_EQUIP))
                FrDestroy(old);
        kind = to;
        // The tip style adds the bit 0x400 to the inner frame's style.
        const uint32_t style = FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_TIP) ? 0x700 : 0x300;
        if (kind == TEMPLATE_TYPE_SKILLS)
            FrCreate(frameId, style, TEMPLATES_SUMMARY_SKILLS, TemplatesSkillSummary, 0, nullptr);
        if (kind == TEMPLATE_TYPE_EQUIP)
            FrCreate(frameId, style, TEMPLATES_SUMMARY_EQUIP, TemplatesEquipSummary, 0, nullptr);
        if (FrTestStyle(frameId, TEMPLATES_SUMMARY_STYLE_BUTTON)) {
            const FrameId button = Child(TEMPLATES_SUMMARY_BUTTON);
            if (kind == TEMPLATE_TYPE_NONE && button) FrDestroy(button);
            // The button survives a change between skills and equipment and is created only if it
            // is missing.
            if (kind != TEMPLATE_TYPE_NONE && !button) {
                const FrameId b =
                    FrCreate(frameId, 0, TEMPLATES_SUMMARY_BUTTON, UiCtlBtn, 0, nullptr);
                CtlBtnSetText(b, TextEncodeId(kTmplSumTextCode));
            }
        }
    }
    // Rebuilds the display from the stored state. With an entry, type and words are read again
    // from the template store; without one, the current kind and the words already in the arrays
    // are used.
    void Refresh() {
        EncodedText title = nullptr, error = nullptr;
        uint32_t to = kind;
        if (entry) {
            title = TextEncodeFmt(kTmplSumTextLiteral, TEXT_PARAM_STR1, AcctCliTemplateName(entry),
                                  TEXT_PARAM_END);
            const uint32_t type = AcctCliTemplateType(entry);
            uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
            // The words are decoded into the same arrays the direct messages fill, so the inner
            // frame and the code button need not know where they came from.
            const uint32_t ok = type == TEMPLATE_TYPE_EQUIP
                                    ? AcctCliTemplateGetEquip(entry, equip, &status)
                                    : AcctCliTemplateGetSkills(entry, skills, &status);
            if (ok) {
                to = type;
            } else {
                error = TextEncodeId(status == ACCT_TEMPLATE_STATUS_BAD_CODE ? kTmplSumTextBadCode
                                     : status == ACCT_TEMPLATE_STATUS_FILE   ? kTmplSumTextFile
                                                                             : kTmplSumTextOther);
                // A template that cannot be read shows its title and the error line; switching to
                // none removes the inner summary and the code button.
                to = TEMPLATE_TYPE_NONE;
            }
        }
        Switch(to);
        // The count includes the terminating zero, so more than 1 means a name that is not empty.
        // An entry's own name wins over this one.
        if (!entry && name.Count() > 1)
            title =
                TextEncodeFmt(kTmplSumTextLiteral, TEXT_PARAM_STR1, name.Data(), TEXT_PARAM_END);
        if (kind != TEMPLATE_TYPE_NONE) {
            const FrameId inner = Child(kind == TEMPLATE_TYPE_SKILLS ? TEMPLATES_SUMMARY_SKILLS
                                                                     : TEMPLATES_SUMMARY_EQUIP);
            // The agent goes first, so that the line built for a new template is already checked
            // against the right character.
            FrSendMsg(inner, 64, agent, 0);
            FrSendMsg(inner, 65,
                      reinterpret_cast<FrWord>(kind == TEMPLATE_TYPE_SKILLS ? skills : equip), 0);
        }
        // The override replaces either title and is used as encoded text directly, whereas names
        // are plain strings that need the literal wrapper.
        if (titleOverride.Count() > 1) title = titleOverride.Data();
        Line(TEMPLATES_SUMMARY_ERROR, error, CtlTextMlProc);
        Line(TEMPLATES_SUMMARY_TITLE, title, CtlTextProc);
        FrInvalidateLayout(frameId);
    }
    // Keeps a text child in step with its text: null destroys it, otherwise it is created on
    // demand and given the new text. Measure and layout can therefore treat a missing child as an
    // absent line.
    void Line(uint32_t id, EncodedText text, FrameProc proc) {
        FrameId f = Child(id);
        if (!text) {
            if (f) FrDestroy(f);
            return;
        }
        if (!f) {
            f = FrCreate(frameId, 0, id, proc, 0, nullptr);
            // Font and colour are set once at creation; later calls change just the text.
            if (id == TEMPLATES_SUMMARY_TITLE) {
                FrSetFont(f, kTmplSumTitleFont);
                FrSendMsg(f, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kTmplSumTitleColour), 0);
            }
        }
        // The title is a single-line text control and the error a multi-line one, and each has its
        // own setter.
        if (id == TEMPLATES_SUMMARY_TITLE)
            CtlTextSetText(f, text);
        else
            CtlTextMlSetText(f, text);
    }
    void CodeButton() {
        ASSERTMSG(kind != TEMPLATE_TYPE_NONE, "TemplatesSummary: code button without a template");
        // Here the agent is 0, and the code is encoded from the words on display.
        TemplatesCodeRequest r{0, kind, {}, nullptr};
        if (kind == TEMPLATE_TYPE_SKILLS)
            AcctTemplateEncodeSkills(skills, &r.code);
        else
            AcctTemplateEncodeEquip(equip, &r.code);
        // The request points into this array, so it has to outlive the broadcast. Receivers must
        // copy the name if they want to keep it.
        Array<char16_t> title;
        if (const FrameId t = Child(TEMPLATES_SUMMARY_TITLE)) CtlTextGetPlain(t, &title);
        r.name = title.Count() ? title.Data() : u"";
        FrBroadcast(TEMPLATES_EVENT_CODE, reinterpret_cast<FrWord>(&r), 0);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Other children and other notification codes are ignored, so only code 6 from the button
        // opens the code window.
        if (n && n->childId == TEMPLATES_SUMMARY_BUTTON && n->code == 6) CodeButton();
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // As in the inner summaries, r shrinks with each placed child: title, inner summary, error
        // line, button.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const float half = 0.5f * FrGetFontHeight(frameId);
        if (const FrameId t = Child(TEMPLATES_SUMMARY_TITLE))
            MarginsPlace(t, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         nullptr);
        if (kind != TEMPLATE_TYPE_NONE) {
            MarginsInset(MARGINS_BOTTOM, &r, std::min(2.0f, r.top - r.bottom));
            MarginsPlace(Child(kind == TEMPLATE_TYPE_SKILLS ? TEMPLATES_SUMMARY_SKILLS
                                                            : TEMPLATES_SUMMARY_EQUIP),
                         MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        }
        for (uint32_t id : {TEMPLATES_SUMMARY_ERROR, TEMPLATES_SUMMARY_BUTTON})
            if (const FrameId f = Child(id)) {
                // Half a line of the frame's font separates these children from what was placed
                // before, capped by the space left.
                MarginsInset(MARGINS_BOTTOM, &r, std::min(half, r.top - r.bottom));
                MarginsPlace(f, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                             nullptr);
            }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float width = 0, height = 0;
        const float half = 0.5f * FrGetFontHeight(frameId);
        // Adds one child to the total: the widest sets the width, the heights are summed, and a
        // gap counts only if something came before. A title of 20 and a summary of 90 give 112; a
        // button of 24 with a half line of 8 then makes 144.
        auto add = [&](FrameId f, float gap) {
            if (!f) return;
            const FrSize s = FrMeasure(f, FrSize{m->maxWidth, m->maxHeight});
            width = std::max(width, s.width);
            height += s.height + (height > 0 ? gap : 0);
        };
        add(Child(TEMPLATES_SUMMARY_TITLE), 0);
        if (kind != TEMPLATE_TYPE_NONE)
            add(Child(kind == TEMPLATE_TYPE_SKILLS ? TEMPLATES_SUMMARY_SKILLS
                                                   : TEMPLATES_SUMMARY_EQUIP),
                2);
        add(Child(TEMPLATES_SUMMARY_ERROR), half);
        add(Child(TEMPLATES_SUMMARY_BUTTON), half);
        m->size[0] = width;
        m->size[1] = height;
    }

    // Both arrays stay allocated, and kind tells which of them holds the template on display.
    uint32_t equip[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    uint32_t skills[ACCT_SKILL_TEMPLATE_WORDS] = {};
    // Both strings are stored with their terminating zero, so a count of 0 or 1 means empty.
    Array<char16_t> name, titleOverride;
    // An entry of 0 means the words were handed in directly or there is no template.
    uint32_t agent = 0, kind = TEMPLATE_TYPE_NONE, entry = 0;
};

uint32_t pTmplSumProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* t = UiCtlInstanceGet<CTemplatesSummary>(msg);
        switch (msg->msgId) {
            case TEMPLATES_SUMMARY_SET_TITLE: {
                const auto* text = reinterpret_cast<const char16_t*>(w);
                // This view points into the stored title and must not be used once Clear has run.
                // Comparing first avoids a rebuild when the same title is sent again.
                const std::u16string_view now(t->titleOverride.Count() ? t->titleOverride.Data()
                                                                       : u"");
                const std::u16string_view next(text ? text : u"");
                if (now == next) return 0;
                t->titleOverride.Clear();
                if (text) t->titleOverride.Append(text, StrLenW(text) + 1);
                t->Refresh();
                return 0;
            }
            case TEMPLATES_SUMMARY_SET_NAME: {
                const auto* text = reinterpret_cast<const char16_t*>(w);
                t->name.Clear();
                // Storing the name does not refresh, so it has to be sent before the words it
                // belongs to; their message triggers the rebuild that shows it.
                if (text) t->name.Append(text, StrLenW(text) + 1);
                return 0;
            }
            case TEMPLATES_SUMMARY_SET_AGENT:
                if (static_cast<uint32_t>(w) != t->agent) {
                    t->agent = static_cast<uint32_t>(w);
                    t->Refresh();
                }
                return 0;
            case TEMPLATES_SUMMARY_SET_EQUIP:
            case TEMPLATES_SUMMARY_SET_SKILLS: {
                const auto* words = reinterpret_cast<const uint32_t*>(w);
                if (!words) return 0;
                const bool eq = msg->msgId == TEMPLATES_SUMMARY_SET_EQUIP;
                if (eq)
                    std::copy(words, words + ACCT_EQUIP_TEMPLATE_WORDS, t->equip);
                else
                    std::copy(words, words + ACCT_SKILL_TEMPLATE_WORDS, t->skills);
                // Clearing the entry first makes Refresh keep the new words instead of decoding
                // the old entry over them, and stops change events from bringing that entry back.
                t->entry = 0;
                t->Switch(eq ? TEMPLATE_TYPE_EQUIP : TEMPLATE_TYPE_SKILLS);
                t->Refresh();
                return 0;
            }
            case TEMPLATES_SUMMARY_SET_ENTRY:
                if (static_cast<uint32_t>(w) != t->entry) {
                    t->entry = static_cast<uint32_t>(w);
                    // Without an entry Refresh keeps the current kind, so the old template would
                    // stay visible if the kind were not reset here.
                    if (!t->entry) t->Switch(TEMPLATE_TYPE_NONE);
                    t->Refresh();
                }
                return 0;
            case ACCT_EVENT_TEMPLATE_CHANGED:
                // The first test matters because an entry of 0 would otherwise match an event that
                // carries 0.
                if (t->entry && static_cast<uint32_t>(w) == t->entry) t->Refresh();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CTemplatesSummary>(msg, w, l);
}

}  // namespace

uint32_t TemplatesSummary(FrameMsg* msg, FrWord w, FrWord l) { return pTmplSumProc(msg, w, l); }
uint32_t TemplatesSkillSummary(FrameMsg* msg, FrWord w, FrWord l) {
    return pTmplSkillSumProc(msg, w, l);
}
uint32_t TemplatesEquipSummary(FrameMsg* msg, FrWord w, FrWord l) {
    return pTmplEquipSumProc(msg, w, l);
}
