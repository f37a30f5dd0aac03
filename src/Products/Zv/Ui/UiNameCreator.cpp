/*
 * Runs a name entry control: a list of naming rules, an edit box, a line for the characters left,
 * and tick or cross lines for the checks the rule makes. The rule picked in the list decides which
 * check lines exist and are shown, and the typed text decides which of them pass. UpdateChecks
 * therefore has to run before Validate, which asserts that a line is there for the checks in the
 * mask. Error bits link the two: UiNameCheckFromBits turns a mask into check numbers, and a check
 * number is also the line's child id offset and its text case. The tick and cross images are one
 * shared list, acquired and released by the check line class.
 */
#include "Products/Zv/Ui/UiNameCreator.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "client/net/GcAccount.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The check reads at most 32 characters and a terminator.
constexpr uint32_t kCheckChars = 33;
// Doubles as the "no such rule" answer of UiNameRuleTextId, which OnCreate tests for.
constexpr uint32_t kTextNone = 100267;
constexpr uint32_t kTextRulesLabel = 1165;
// Texts of the characters-left line: name too long, a count still free, none free.
constexpr uint32_t kTextTooLong = 1173, kTextLeft = 1171, kTextNoneLeft = 1172;
constexpr uint32_t kPlaceStack = MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT;  // 276
constexpr uint32_t kPlaceRow = MARGINS_CENTRE | MARGINS_LEFT | MARGINS_CONSUME_WIDTH;  // 134
constexpr uint32_t kSideTop = 16;
constexpr float kEditWidth = 250;

// Error bits of each check in search order, and the check they stand for.
struct CheckBits {
    uint32_t bits;
    uint32_t check;
};
// The first entry that shares a bit with the mask wins, so this order is also the order in which
// lines are created. The last entry joins two bits in one line: with GM_NAME_NO_SCRIPT,
// GM_NAME_REFUSED and GM_NAME_DIGITS set, the first pass gives check 3, the second gives check 2
// with both remaining bits, and the mask is empty.
constexpr CheckBits kCheckBits[6] = {
    {GM_NAME_TOO_LONG, 0}, {GM_NAME_TOO_SHORT, 1}, {GM_NAME_NO_SCRIPT, 3},
    {GM_NAME_ONE_WORD, 4}, {GM_NAME_BLANKS, 5},    {GM_NAME_REFUSED | GM_NAME_DIGITS, 2},
};

// The rules on offer depend on the account's territory, and tags have a list of their own. The
// count is returned through the pointer.
const uint32_t* pRules(uint32_t kind, uint32_t* count) {
    const uint32_t territory = GcGetAccountTerritory();
    return kind == UI_NAME_TAG ? GmNameGetTagLanguages(territory, count)
                               : GmNameGetLanguages(territory, count);
}

// Any kind other than character and guild is measured as a tag.
void pLengths(uint32_t kind, uint32_t rule, uint32_t* minimum, uint32_t* maximum) {
    switch (kind) {
        case UI_NAME_CHARACTER:
            GmNameGetLengths(rule, minimum, maximum);
            return;
        case UI_NAME_GUILD:
            GmNameGetLongLengths(rule, minimum, maximum);
            return;
        default:
            GmNameGetTagLengths(rule, minimum, maximum);
            return;
    }
}

// The tick and cross marks, 32 x 32 cells on a 64 x 64 sheet.
constexpr UiArtListFile kCheckImageFiles[1] = {
    {0, 7, 26, {32, 32}, {64, 64}, UI_NAME_CHECK_IMAGE_FILE, 4}};
// Built on first use and shared by all check lines; ClassStart and ClassStop below take and
// release it.
UiArtListSet<1>& pImages() {
    static UiArtListSet<1> s;
    return s;
}

// ---- Check line ---------------------------------------------------------------------------

struct CUiNameCheckLine {
    FrameId frame;
    uint32_t kind;
    uint32_t check;
    uint32_t passed;
    // UI_NAME_NO_RULE until the parent sends UI_NAMECHECK_MSG_SET_RULE.
    uint32_t rule;

    static void ClassStart() { UiNameCheckImagesAcquire(); }
    static void ClassStop() { UiNameCheckImagesRelease(); }

    void SetIcon() {
        // A missing image file leaves the list null; the line then keeps its text and goes without
        // an icon.
        if (HFrameImageList list = UiNameCheckImages())
            CtlSend67Args2(FrGetChild(frame, 0), list,
                           passed ? UI_NAME_CELL_PASSED : UI_NAME_CELL_FAILED);
    }
    void SetText() {
        uint32_t id = 0;
        // Stays -1 for checks whose text has no number; only the two length checks fill it in.
        int32_t number = -1;
        UiNameCheckLineText(kind, check, rule, passed, &id, &number);
        CtlTextSetText(FrGetChild(frame, 1),
                       TextEncodeFmt(id, TEXT_PARAM_NUM1, uint32_t(number), TEXT_PARAM_END));
    }

    void OnCreate(FrWord w) {
        // The creation word points at the creation argument, which is itself a pointer to two
        // words: check, then kind. UpdateChecks builds them in that order. Both are copied here,
        // so the caller's array need not outlive the creation.
        const auto* arg = w ? *reinterpret_cast<const uint32_t* const*>(w) : nullptr;
        ASSERTMSG(arg != nullptr, "UiNameCreator: a check line without its argument");
        check = arg[0];
        kind = arg[1];
        ASSERTMSG(kind < UI_NAME_KINDS && check < UI_NAME_NO_CHECK, "UiNameCreator");
        // Without a rule SetText shows the neutral text 3; the real wording comes with the first
        // SET_RULE message.
        rule = UI_NAME_NO_RULE;
        passed = 0;
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, CtlImageListProc, 0, u"Icon");
        FrCreate(frame, 0x8300, 1, CtlTextProc, 0, u"Text");
        SetIcon();
        SetText();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT && w) {
            const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect r{0, 0, lm->clientWidth, lm->clientHeight};
            // The icon goes first and uses up its width, so the text is placed in what remains.
            // The measure branch below must keep the same order and flags, or the measured size
            // would not fit the layout.
            MarginsPlace(FrGetChild(frame, 0), kPlaceRow, &r, nullptr);
            MarginsPlace(FrGetChild(frame, 1), kPlaceRow, &r, nullptr);
        } else if (msg->msgId == FR_MSG_MEASURE && w) {
            const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrameRect r{0, 0, mm->maxWidth, mm->maxHeight};
            FrSize extent{0, 0};
            MarginsMeasure(FrGetChild(frame, 0), kPlaceRow, &r, &extent, nullptr);
            MarginsMeasure(FrGetChild(frame, 1), kPlaceRow, &r, &extent, nullptr);
            mm->size[0] = extent.width;
            mm->size[1] = extent.height;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const uint32_t value = uint32_t(w);
        if (msg->msgId == UI_NAMECHECK_MSG_SET_RULE) {
            ASSERTMSG(value <= UI_NAME_NO_RULE, "UiNameCreator: rule out of range");
            if (value != rule) {
                rule = value;
                SetText();
            }
        } else if (msg->msgId == UI_NAMECHECK_MSG_SET_PASSED) {
            // Validate sends this after each edit, so an unchanged result returns without touching
            // icon or text.
            if (value != passed) {
                passed = value;
                SetIcon();
                SetText();
            }
        }
    }
};

// ---- The control ----------------------------------------------------------------------------

struct CUiNameCreator {
    FrameId frame;
    uint32_t kind;
    uint32_t nameValid;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // Returns the value stored with the current row, not the row number. If the territory offers
    // rules 0 and 3, row 1 yields 3. The list answers this even while hidden, which is how a
    // single rule works.
    uint32_t Rule() const {
        const FrameId list = Child(UI_NAMECR_CHILD_RULES);
        const uint32_t rule = CtlQuery72Args(list, CtlQuery70P(list));
        ASSERTMSG(rule < UI_NAME_NO_RULE, "UiNameCreator: rule out of range");
        return rule;
    }

    void Resize() {
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }

    void UpdateChecks() {
        // Hides all six possible lines first; the loop below brings back those the new rule needs.
        // Lines are created once and kept, so a hidden one waits for a later rule.
        for (uint32_t id = UI_NAMECR_CHILD_CHECK0; id < UI_NAMECR_CHILD_CHECK0 + 6; ++id)
            if (FrameId c = Child(id)) FrShow(c, 0);
        const uint32_t rule = Rule();
        uint32_t mask = UiNameCreatorChecks(kind, rule);
        while (mask) {
            uint32_t check = 0, bits = 0;
            UiNameCheckFromBits(mask, &check, &bits);
            ASSERTMSG(check < UI_NAME_NO_CHECK && bits != 0, "UiNameCreator: no check for bits");
            const uint32_t id = UI_NAMECR_CHILD_CHECK0 + check;
            FrameId line = Child(id);
            if (!line) {
                // The line's OnCreate reads check first, then kind.
                const uint32_t arg[2] = {check, kind};
                line = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, id, UiNameCheckLine,
                                reinterpret_cast<FrWord>(arg), u"Check");
            } else {
                // A line kept from an earlier rule is hidden by the loop above and may sit at an
                // old position. Layout walks the children in frame order, so the order is set
                // again as well.
                FrShow(line, 1);
                FrSetChildOrder(line, 1, 0);
            }
            FrSendMsg(line, UI_NAMECHECK_MSG_SET_RULE, rule, 0);
            // Removes the bits just handled so the loop ends. Bits without a table entry would
            // give 0 here and never leave the mask, which is what the assert above catches.
            mask &= ~bits;
        }
        Resize();
    }

    void UpdateRuleText() {
        const FrameId text = Child(UI_NAMECR_CHILD_RULE_TEXT);
        const uint32_t was = FrIsShown(text);
        uint32_t show = 0;
        // Tags have no explanation text, so show stays 0 for them. For the other kinds rule 0 has
        // none either: it gets text 1 and stays hidden, while rule 2 shows text 1176.
        if (kind != UI_NAME_TAG) {
            const uint32_t rule = Rule();
            static const uint32_t kRuleTexts[5] = {1, 1175, 1176, 1177, 1178};
            CtlTextSetText(text, TextEncodeId(kRuleTexts[rule]));
            show = rule != 0;
        }
        FrShow(text, show);
        // Resizes only when the visibility really changed.
        if (was != FrIsShown(text)) Resize();
    }

    // Checks the typed text against the current rule, then updates the character marks, the
    // characters-left line, the check lines and nameValid. The lines must already match the rule,
    // so call UpdateChecks first after a rule change.
    uint32_t Validate() {
        const FrameId edit = Child(UI_NAMECR_CHILD_EDIT);
        char16_t typed[kCheckChars] = {};
        CtlEditGetText(edit, kCheckChars, typed);
        const uint32_t rule = Rule();
        // Zeroed, so a check that writes nothing leaves an empty string and the marks below all
        // stay 1.
        char16_t marked[kCheckChars] = {};
        uint32_t errors = 0, left = 0;
        switch (kind) {
            case UI_NAME_CHARACTER:
                GmNameCheck(marked, typed, kCheckChars, rule, &errors, &left);
                break;
            case UI_NAME_GUILD:
                GmNameCheckLong(marked, typed, kCheckChars, rule, &errors, &left);
                break;
            default:
                GmNameCheckTag(marked, typed, kCheckChars, rule, &errors, &left);
                break;
        }
        // One mark per character of the box: what the check never saw is marked.
        const uint32_t length = CtlQuery66Zero(edit);
        Array<uint32_t> marks;
        marks.GrowCount(length);
        for (uint32_t i = 0; i < length; ++i) marks[i] = 1;
        // Stops at the end of the checked text. If 40 characters are in the box and the check
        // returns 32, entries 0 to 31 follow its '#' signs and 32 to 39 keep their mark.
        for (uint32_t i = 0; i < length && i < kCheckChars && marked[i]; ++i)
            marks[i] = marked[i] == u'#' ? 1 : 0;
        const CtlEditCharMarksMsg m{length, marks.Data()};
        FrSendMsg(edit, CTLEDIT_SETCHARMARKS, reinterpret_cast<FrWord>(&m), 0);
        // The message carries a pointer into this array, so it is freed only after the send has
        // returned.
        marks.Free();

        const FrameId leftLine = Child(UI_NAMECR_CHILD_LEFT);
        // Too long is tested first, because a count of 0 left alone would show the "none left"
        // text for an overlong name.
        if (errors & GM_NAME_TOO_LONG)
            CtlTextMlSetText(leftLine, TextEncodeId(kTextTooLong));
        else if (left)
            CtlTextMlSetText(leftLine,
                             TextEncodeFmt(kTextLeft, TEXT_PARAM_NUM1, left, TEXT_PARAM_END));
        else
            CtlTextMlSetText(leftLine, TextEncodeId(kTextNoneLeft));

        uint32_t mask = UiNameCreatorChecks(kind, rule);
        while (mask) {
            uint32_t check = 0, bits = 0;
            UiNameCheckFromBits(mask, &check, &bits);
            ASSERTMSG(check < UI_NAME_NO_CHECK && bits != 0, "UiNameCreator: no check for bits");
            const FrameId line = Child(UI_NAMECR_CHILD_CHECK0 + check);
            ASSERTMSG(line != 0, "UiNameCreator: a check line is missing");
            // A line passes when none of its bits is among the errors; check 2 fails on either of
            // its two.
            FrSendMsg(line, UI_NAMECHECK_MSG_SET_PASSED, (bits & errors) == 0 ? 1 : 0, 0);
            mask &= ~bits;
        }
        // Needs all error bits clear, including any that have no line under this rule.
        nameValid = errors == 0 ? 1 : 0;
        return nameValid;
    }

    void OnCreate(FrWord w) {
        // Here the creation argument is the kind itself, not a pointer to it as for the check
        // line. No argument means kind 0.
        kind = w ? uint32_t(*reinterpret_cast<const FrWord*>(w)) : 0;
        ASSERTMSG(kind < UI_NAME_KINDS, "UiNameCreator: unknown name kind");
        nameValid = 0;
        const FrameId list = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_NAMECR_CHILD_RULES,
                                      UiCtlDropListSkin, 0, u"Rules");
        const FrameId edit = FrCreate(frame, kind == UI_NAME_TAG ? 0x248B00 : 0x24BB00,
                                      UI_NAMECR_CHILD_EDIT, UiCtlEdit, 0, u"EditName");
        (void)edit;
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_NAMECR_CHILD_RULE_TEXT, CtlTextProc, 0,
                 u"RuleText");
        const FrameId label =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_NAMECR_CHILD_RULES_LABEL, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextRulesLabel)), u"RulesLabel");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_NAMECR_CHILD_LEFT, CtlTextMlProc, 0, u"Left");
        uint32_t count = 0;
        const uint32_t* rules = pRules(kind, &count);
        ASSERTMSG(rules != nullptr && count != 0, "UiNameCreator: no naming rules");
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t text = UiNameRuleTextId(rules[i]);
            ASSERTMSG(text != kTextNone, "UiNameCreator: rule out of range");
            CtlDropListAddItem(list, TextEncodeId(text), 0);
            // Stores the rule number with the row, since rows and rules need not have the same
            // numbers.
            CtlDropListSetItemValue(list, i, rules[i]);
        }
        // Has to come before the three updates below, as each of them may ask Rule() for the
        // current row's value.
        CtlSend75W(list, 0);
        // With one rule there is nothing to choose. Layout tests only the label, so label and list
        // must be hidden together.
        if (count == 1) {
            FrShow(list, 0);
            FrShow(label, 0);
        }
        UpdateChecks();
        UpdateRuleText();
        Validate();
    }

    // One routine for both passes: with extent null it places the children, otherwise it adds up
    // their size. The rectangle is a copy that shrinks from the top as items are placed. With a
    // font height of 16 the gaps are 4 under the rule list, 8 under the edit box, 16 above the
    // rule text and 8 above each shown check line.
    void Layout(FrameRect r, FrSize* extent) {
        const float h = FrGetFontHeight(frame);
        auto place = [&](FrameId c, MarginsConstraint* k) {
            if (extent)
                MarginsMeasure(c, kPlaceStack, &r, extent, k);
            else
                MarginsPlace(c, kPlaceStack, &r, k);
        };
        auto inset = [&](float amount) {
            if (extent)
                MarginsInsetAccumulate(kSideTop, &r, amount, extent);
            else
                MarginsInset(kSideTop, &r, amount);
        };
        if (FrIsShown(Child(UI_NAMECR_CHILD_RULES_LABEL))) {
            place(Child(UI_NAMECR_CHILD_RULES_LABEL), nullptr);
            place(Child(UI_NAMECR_CHILD_RULES), nullptr);
            inset(h * 0.25f);
        }
        // The edit box keeps a fixed width whatever text it holds or space is offered.
        MarginsConstraint fixed{MARGINS_FIXED_WIDTH, kEditWidth, 0, 0, 0, 0, 0};
        place(Child(UI_NAMECR_CHILD_EDIT), &fixed);
        inset(h * 0.5f);
        place(Child(UI_NAMECR_CHILD_LEFT), nullptr);
        if (FrIsShown(Child(UI_NAMECR_CHILD_RULE_TEXT))) {
            inset(h);
            place(Child(UI_NAMECR_CHILD_RULE_TEXT), nullptr);
        }
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
            const uint32_t id = FrGetChildId(c);
            if (id < UI_NAMECR_CHILD_CHECK0 || id >= UI_NAMECR_CHILD_CHECK0 + 6 || !FrIsShown(c))
                continue;
            inset(h * 0.5f);
            place(c, nullptr);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED: {
                // Passes the control's own state on to its direct children.
                const uint32_t on = FrIsEnabled(frame);
                for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
                     c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c))
                    FrEnable(c, on);
                return;
            }
            case FR_MSG_FOCUS:
                // The control takes no input itself, so focus it gains goes to the edit box.
                if (w) FrSetFocus(Child(UI_NAMECR_CHILD_EDIT));
                return;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (!n || n->code != 6) return;
                if (n->childId == UI_NAMECR_CHILD_RULES) {
                    // A new rule can change the set of lines, so they are rebuilt before Validate
                    // looks them up. The parent is told last, so that a validity query made from
                    // its handler gets the new result.
                    UpdateChecks();
                    UpdateRuleText();
                    Validate();
                    FrNotifyParent(frame, 6, 0, 0);
                } else if (n->childId == UI_NAMECR_CHILD_EDIT) {
                    // Typing leaves the rule alone, so the lines stay and only their results are
                    // renewed.
                    Validate();
                    FrNotifyParent(frame, 6, 0, 0);
                }
                return;
            }
            case FR_MSG_LAYOUT:
                if (w) {
                    const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
                    Layout(FrameRect{0, 0, lm->clientWidth, lm->clientHeight}, nullptr);
                }
                return;
            case FR_MSG_MEASURE:
                if (w) {
                    const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
                    FrSize extent{0, 0};
                    Layout(FrameRect{0, 0, mm->maxWidth, mm->maxHeight}, &extent);
                    mm->size[0] = extent.width;
                    mm->size[1] = extent.height;
                }
                return;
            default:
                return;
        }
    }

    // Queries answer through l, which must not be null. For the name, w is the buffer size handed
    // to the edit box.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case UI_NAMECR_MSG_GET_NAME:
                ASSERTMSG(l != 0, "UiNameCreator: no name buffer");
                CtlEditGetText(Child(UI_NAMECR_CHILD_EDIT), uint32_t(w),
                               reinterpret_cast<char16_t*>(l));
                return;
            case UI_NAMECR_MSG_GET_LENGTH:
                ASSERTMSG(l != 0, "UiNameCreator: no length word");
                *reinterpret_cast<uint32_t*>(l) = CtlQuery66Zero(Child(UI_NAMECR_CHILD_EDIT));
                return;
            // Returns the result stored by the last Validate; nothing is checked again here.
            case UI_NAMECR_MSG_GET_VALID:
                ASSERTMSG(l != 0, "UiNameCreator: no validity word");
                *reinterpret_cast<uint32_t*>(l) = nameValid;
                return;
            default:
                return;
        }
    }
};

}  // namespace

// Rules 0 to 4 have names, for example 3 gives 1169; anything above gives 100267.
uint32_t UiNameRuleTextId(uint32_t rule) {
    static const uint32_t kTexts[5] = {1166, 1167, 1168, 1169, 1170};
    return rule < 5 ? kTexts[rule] : kTextNone;
}

// The mask of checks to show. Tags use one mask for all rules and ignore the rule argument.
uint32_t UiNameCreatorChecks(uint32_t kind, uint32_t rule) {
    ASSERTMSG(kind < UI_NAME_KINDS, "UiNameCreator: unknown name kind");
    return kind == UI_NAME_TAG ? GmNameGetTagRules() : GmNameGetRules(rule);
}

// Returns one check per call, with just those of its bits that are in the mask. The caller clears
// them and calls again. A mask that matches nothing gives UI_NAME_NO_CHECK and 0 bits.
void UiNameCheckFromBits(uint32_t mask, uint32_t* check, uint32_t* bits) {
    ASSERTMSG(check != nullptr && bits != nullptr, "UiNameCreator: null output");
    for (const CheckBits& c : kCheckBits) {
        if (c.bits & mask) {
            *check = c.check;
            *bits = c.bits & mask;
            return;
        }
    }
    *check = UI_NAME_NO_CHECK;
    *bits = 0;
}

// Texts come in pairs: the failed wording, then the passed wording one id higher. Check 2 under
// rule 1 gives 1195 when failed and 1196 when passed. The number is the maximum length for check
// 0, the minimum for check 1, and -1 otherwise.
void UiNameCheckLineText(uint32_t kind, uint32_t check, uint32_t rule, uint32_t passed,
                         uint32_t* textId, int32_t* number) {
    *number = -1;
    // Returns before the pairing at the end, so text 3 is the same for passed and failed.
    if (rule == UI_NAME_NO_RULE) {
        *textId = 3;
        return;
    }
    uint32_t minimum = 0, maximum = 0;
    uint32_t id = 0;
    switch (check) {
        case 0:
            pLengths(kind, rule, &minimum, &maximum);
            id = 1179;
            *number = int32_t(maximum);
            break;
        case 1:
            pLengths(kind, rule, &minimum, &maximum);
            id = 1181;
            *number = int32_t(minimum);
            break;
        case 2: {
            ASSERTMSG(rule < 5, "UiNameCreator: rule out of range");
            static const uint32_t kIds[5] = {1193, 1195, 1197, 1199, 1201};
            // Tags under rule 4 have wording of their own; other tag rules share the table.
            id = kind == UI_NAME_TAG && rule == 4 ? 1203 : kIds[rule];
            break;
        }
        case 3: {
            ASSERTMSG(rule < 5 && rule != 2, "UiNameCreator: no script check for the rule");
            // The 0 is a filler for rule 2, which has no script check and is stopped by the assert
            // above.
            static const uint32_t kIds[5] = {18430, 1185, 0, 1187, 1189};
            id = kIds[rule];
            break;
        }
        case 4:
            id = 1191;
            break;
        case 5:
            id = 1205;
            break;
        default:
            ASSERTMSG(false, "UiNameCreator: check out of range");
            break;
    }
    *textId = id + (passed ? 1 : 0);
}

bool UiNameCheckImagesTake() { return pImages().Take(kCheckImageFiles); }

// Logs a missing file only when Take returned true; the lines still work without icons.
void UiNameCheckImagesAcquire() {
    if (UiNameCheckImagesTake() && !UiNameCheckImages())
        LogPrintfA(kLogError, "UiNameCreator: check images (file %u) missing",
                   UI_NAME_CHECK_IMAGE_FILE);
}

void UiNameCheckImagesRelease() { pImages().Release(); }

// Null while the images are not loaded, so callers must test it.
HFrameImageList UiNameCheckImages() { return pImages()[0]; }

uint32_t UiNameCreator(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiNameCreator>::Proc(msg, w, l);
}

// Creating this control requires the two-word check and kind argument; its OnCreate asserts on
// null.
uint32_t UiNameCheckLine(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiNameCheckLine>::Proc(msg, w, l);
}
