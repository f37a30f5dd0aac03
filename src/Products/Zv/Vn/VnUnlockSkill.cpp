// The skill unlocking pane.
#include "Products/Zv/Vn/VnUnlockSkill.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnLearnSkill.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "Products/Zv/Vn/VnReward.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/AcctCli.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/MsCli.h"

namespace {

// The ids here are looked up when the pane is built or when a request is answered. kUsUnlocked is
// the row flag value, and its bit 0 is what the selection code tests.
constexpr uint32_t kUsTextUnlock = 1078, kUsTextExit = 967, kUsTextHelp = 1079;
constexpr uint32_t kUsTextHeading = 58902, kUsSound = 144759, kUsClicked = 6;
constexpr uint32_t kUsUnlocked = 5, kUsRewardSkill = 2, kUsRewardElite = 3;
// The list must keep at least kUsListMin of height before OnLayout gives the summary a place. The
// button width is a lower bound: a wider label keeps its measured width.
constexpr float kUsListMin = 250.0f, kUsButtonMin = 100.0f, kUsLine = 18.0f;

bool pUsElite(uint32_t skill) {
    return (ConstSkillGet(skill)[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) != 0;
}

// A skill whose row names another skill is shown as it (variant flag clear)
// or sent as it (flag set).
uint32_t pUsOther(uint32_t skill, bool sent) {
    const uint32_t* row = ConstSkillGet(skill);
    const uint32_t other = row[CONST_SKILL_WORD_RELATED];
    // An id out of range, or the skill's own id, means there is no counterpart, so the skill
    // stands for itself.
    if (other >= CONST_SKILL_COUNT || other == skill) return skill;
    const bool variant = (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT) != 0;
    // Take skill 100 without the variant flag naming 200, and 200 with the flag naming 100. Shown,
    // 100 becomes 200 and 200 stays; sent, 200 becomes 100 and 100 stays.
    return variant == sent ? other : skill;
}

// The huge height limit leaves the width as the only real constraint, so a control reports the
// height it needs at that width.
FrSize pUsMeasure(FrameId f, float width) { return FrMeasure(f, FrSize{width, 100000.0f}); }

// The pane itself keeps just the busy flag: the selection lives in the list and the chosen
// profession in the radio buttons. Requests leave through Choose and Unlock; the replies come back
// as events that VnUnlockSkill hands to Lists, SkillUnlocked and Answer.
class CVnUnlockSkill final : public UiCtlInstance {
public:
    // Set by Unlock once the request is out and cleared by Answer. While it is set, Update keeps
    // the unlock button disabled, so one request at a time is pending.
    bool busy = false;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // Builds the children first and subscribes to the events last, because the event handlers look
    // the children up by id.
    void OnCreate(FrWord arg) override {
        // The argument points to the record pointer, hence the double step. A null argument or a
        // record of another kind ends in the assertion.
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_UNLOCK_SKILL,
                  "VnUnlockSkill: not a skill unlocking offer");
        const FrameId summary =
            FrCreate(frameId, 0x500, VN_USK_SUMMARY, VnAccountFeaturesSummary, 0, nullptr);
        FrPushHandler(summary, UiCtlFrameSkin, 8);
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_USK_BTN_UNLOCK, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUsTextUnlock));
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_USK_BTN_EXIT, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUsTextExit));
        const FrameId list = FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_USK_LIST,
                                      GmCtlSkListProc, 0, nullptr);
        FrSendMsg(list, GM_SKLIST_AGENT, CharCliGetControlledAgentId(), 0);
        FrSendMsg(list, GM_SKLIST_PURPOSE, GM_SKLIST_PURPOSE_UNLOCK, 0);
        FrCreate(frameId, 0x900, VN_USK_BALANCE, VnRewardPoints, 0, nullptr);
        // The price stays hidden until SelectionChanged finds a locked skill to price.
        FrShow(FrCreate(frameId, 0x500, VN_USK_PRICE, VnRewardPoints, 0, nullptr), 0);
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_USK_TXT_HELP, CtlTextMlProc, 0, nullptr);
        CtlTextMlSetText(Child(VN_USK_TXT_HELP), TextEncodeId(kUsTextHelp));
        // From child 17 down to 8: one radio group of professions 1-8, 10, 9.
        static const uint32_t kUsProfessions[VN_USK_PROF_BUTTONS] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
        // Creation runs backwards, so child 17 comes first and alone gets style 0x30100. Button i
        // stands for kUsProfessions[i]: child 16 is profession 10 and child 17 is profession 9.
        for (uint32_t i = VN_USK_PROF_BUTTONS; i-- > 0;) {
            const FrameId b = FrCreate(frameId, i == VN_USK_PROF_BUTTONS - 1 ? 0x30100 : 0x10100,
                                       VN_USK_PROF_FIRST + i, VnProfessionButton, 0, nullptr);
            FrSendMsg(b, VN_PROF_SET, kUsProfessions[i], 0);
        }
        // Without a player row the profession is 0, which matches no entry of the table, so no
        // button is checked here.
        const CharCliPlayerRow* player = CharCliPlayerGetRow(MsCliGetPlayerId());
        const uint32_t profession = player ? player->words[5] : 0;
        for (uint32_t i = 0; i < VN_USK_PROF_BUTTONS; ++i)
            if (kUsProfessions[i] == profession)
                FrSendMsg(Child(VN_USK_PROF_FIRST + i), CTLBTN_SETCHECK, 1, 0);
        Update();
        Heading(profession);
        for (uint32_t e : {uint32_t(ACCT_EVENT_CHANGED), uint32_t(CHAR_EVENT_POINTS),
                           uint32_t(CH_EVENT_VENDOR_FAILED), uint32_t(CH_EVENT_VENDOR_SKILLS),
                           uint32_t(CH_EVENT_VENDOR_DONE), uint32_t(ACCT_EVENT_SKILL_UNLOCKED)})
            FrSubscribe(frameId, e);
    }

    // A profession outside the name table is logged and leaves the list's caption as it was.
    void Heading(uint32_t profession) {
        if (profession >= CONST_PROFESSIONS) {
            LogPrintfA(kLogError, "VnUnlockSkill: profession %u has no name", profession);
            return;
        }
        const EncodedText text =
            TextEncodeFmt(kUsTextHeading, TEXT_PARAM_TEXT1,
                          TextEncodeId(ConstCharGetProfessionName(profession)), TEXT_PARAM_END);
        FrSendMsg(Child(VN_USK_LIST), GM_SKLIST_CAPTION, reinterpret_cast<FrWord>(text), 0);
    }

    // The record starts zeroed, so when the list writes nothing the result reads as skill 0, which
    // the callers take as no selection.
    SkillListRecord Selected() const {
        SkillListRecord e{};
        FrSendMsg(Child(VN_USK_LIST), GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&e));
        return e;
    }

    // The button needs four things at once: no pending unlock, a selected skill, that skill still
    // locked, and a price the price control says can be paid. Bit 0 of the flags marks an unlocked
    // row (kUsUnlocked is 5, which contains it). For such a row the price is not even asked and
    // pay stays 0.
    void Update() {
        const SkillListRecord e = Selected();
        uint32_t pay = 0;
        if (e.skillId && !(e.flags & 1))
            FrSendMsg(Child(VN_USK_PRICE), VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay));
        FrEnable(Child(VN_USK_BTN_UNLOCK), !busy && e.skillId && !(e.flags & 1) && pay ? 1 : 0);
    }

    // Gives the summary and the price control the kind and price of the selected skill. This must
    // come before Update, because Update asks the price control whether its current price can be
    // paid.
    void SelectionChanged() {
        const SkillListRecord e = Selected();
        const FrameId price = Child(VN_USK_PRICE);
        if (e.skillId && e.skillId < CONST_SKILL_COUNT && !(e.flags & 1)) {
            const uint32_t kind = pUsElite(e.skillId) ? kUsRewardElite : kUsRewardSkill;
            FrSendMsg(Child(VN_USK_SUMMARY), VN_SUMMARY_SET_KIND, kind, 0);
            FrSendMsg(price, VN_REWARD_SET_KIND, kind, 0);
            FrSendMsg(price, VN_REWARD_SET_PRICE, VnUnlockSkillPrice(e.skillId), 0);
            FrShow(price, 1);
        } else {
            FrSendMsg(Child(VN_USK_SUMMARY), VN_SUMMARY_SET_KIND, VN_REWARD_NONE, 0);
            FrSendMsg(price, VN_REWARD_SET_KIND, VN_REWARD_NONE, 0);
            FrShow(price, 0);
        }
        Update();
    }

    // Empties the list at once; the new rows arrive later through Lists. Refreshing the selection
    // right after the clearing also resets the price and the button, so a skill of the former
    // profession cannot be unlocked in between.
    void Choose(uint32_t profession) {
        FrSendMsg(Child(VN_USK_LIST), 64, 0, 0);  // clear
        SelectionChanged();
        // The profession sits above the low 16 bits, which Unlock uses for a skill: profession 3
        // gives 0x10000000 | 0x30000 = 0x10030000.
        CharCliDialogSendAnswer(VN_UNLOCK_SKILL_ANSWER | (profession << 16));
        Heading(profession);
    }

    // Sends the request and waits. The row changes when SkillUnlocked runs, and the wait ends when
    // Answer does.
    void Unlock() {
        const SkillListRecord e = Selected();
        ASSERTMSG(!busy && e.skillId, "VnUnlockSkill: an unlock while busy or unselected");
        // The rows hold shown ids, so a variant is turned back into its counterpart before it is
        // sent. Skill 42 without a counterpart goes out as 0x1000002A.
        const uint32_t skill = pUsOther(e.skillId, true);
        CharCliDialogSendAnswer(VN_UNLOCK_SKILL_ANSWER | (skill & 0xFFFF));
        busy = true;
        Update();
    }

    // The character's answer: the unlocked skills (A), then the locked (B);
    // unknown skill ids are logged and skipped.
    void Lists(uint32_t countA, const uint32_t* a, uint32_t countB, const uint32_t* b) {
        const FrameId list = Child(VN_USK_LIST);
        // Each answer replaces the whole list instead of adding to it.
        FrSendMsg(list, 64, 0, 0);
        for (int part = 0; part < 2; ++part) {
            const uint32_t n = part ? countB : countA;
            const uint32_t* ids = part ? b : a;
            // A null id array counts as empty, and CH_VENDOR_LIST_MAX limits each of the two parts
            // on its own.
            for (uint32_t i = 0; i < n && ids && i < CH_VENDOR_LIST_MAX; ++i) {
                if (ids[i] >= CONST_SKILL_COUNT) {
                    LogPrintfA(kLogError, "VnUnlockSkill: unknown skill %u skipped", ids[i]);
                    continue;
                }
                // Rows of the first part get flags 5 and so cannot be unlocked again; rows of the
                // second part get 0.
                const SkillListRecord e{pUsOther(ids[i], false), part ? 0u : kUsUnlocked};
                FrSendMsg(list, GM_SKLIST_ADD, reinterpret_cast<FrWord>(&e), 0);
            }
        }
        // The rows are new, so the price, the summary and the button must be matched to whatever
        // is selected now.
        SelectionChanged();
    }

    void SkillUnlocked(uint32_t skill) {
        if (skill >= CONST_SKILL_COUNT) {
            LogPrintfA(kLogError, "VnUnlockSkill: unknown skill %u unlocked", skill);
            return;
        }
        const uint32_t shown = pUsOther(skill, false);
        uint32_t count = 0;
        // The event can name a skill that the list does not show, for example one of another
        // profession. A count of 0 then leaves the list alone.
        FrSendMsg(Child(VN_USK_LIST), GM_SKLIST_COUNT, shown, reinterpret_cast<FrWord>(&count));
        if (!count) return;
        FrSendMsg(Child(VN_USK_LIST), GM_SKLIST_REMOVE, shown, 0);
        const SkillListRecord e{skill, kUsUnlocked};
        FrSendMsg(Child(VN_USK_LIST), GM_SKLIST_ADD, reinterpret_cast<FrWord>(&e), 0);
    }

    // Ends the wait that Unlock began. A result that arrives while nothing is pending is dropped,
    // with neither sound nor message box.
    void Answer(bool done, uint32_t code) {
        if (!busy) return;
        busy = false;
        Update();
        if (done) {
            char16_t name[4] = {};
            FileMakeName(kUsSound, name);
            UiSoundPlay(name, 0);
            return;
        }
        // The box has a fixed child id, so one left from an earlier failure must go before the
        // next is made.
        if (const FrameId old = Child(VN_USK_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_USK_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_UNLOCK_SKILL, code)), 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId >= VN_USK_PROF_FIRST &&
            n->childId < VN_USK_PROF_FIRST + VN_USK_PROF_BUTTONS) {
            const uint32_t profession = FrSendMsg(Child(n->childId), VN_PROF_GET, 0, 0);
            // Only the button that becomes checked asks for a list; its other notifications are
            // ignored.
            if (n->code == CTLBTN_NOTIFY_CHECKED) Choose(profession);
        } else if (n->childId == VN_USK_BTN_UNLOCK && n->code == kUsClicked) {
            Unlock();
        } else if (n->childId == VN_USK_BTN_EXIT && n->code == kUsClicked) {
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
        } else if (n->childId == VN_USK_LIST && n->code == GM_SKLIST_NOTIFY_SELECTED) {
            SelectionChanged();
        }
    }

    // Works from both ends inwards: help, balance and profession row move top, while the buttons,
    // price and summary move bottom. The list gets what is left between them.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        const float width = m->clientWidth;
        float top = 0, bottom = m->clientHeight;
        const FrameId help = Child(VN_USK_TXT_HELP);
        const FrSize hs = pUsMeasure(help, width);
        FrSetPosition(help, FrPoint{0, 0}, FrSize{width, hs.height});
        const FrameId balance = Child(VN_USK_BALANCE);
        const FrSize bs = pUsMeasure(balance, width);
        FrSetPosition(balance, FrPoint{width - bs.width, hs.height + kUsLine / 2}, bs);
        top = hs.height + kUsLine / 2 + bs.height + 4;
        float x = 0, row = 0;
        for (uint32_t i = 0; i < VN_USK_PROF_BUTTONS; ++i) {
            const FrameId b = Child(VN_USK_PROF_FIRST + i);
            const FrSize s = pUsMeasure(b, width);
            FrSetPosition(b, FrPoint{x, top}, s);
            x += s.width + 4;
            if (s.height > row) row = s.height;
        }
        top += row + 12;
        float right = width, buttons = 0;
        // Exit is placed first and takes the right edge; unlock goes to its left.
        for (uint32_t c : {VN_USK_BTN_EXIT, VN_USK_BTN_UNLOCK}) {
            FrSize s = pUsMeasure(Child(c), width);
            if (s.width < kUsButtonMin) s.width = kUsButtonMin;
            FrSetPosition(Child(c), FrPoint{right - s.width, bottom - s.height}, s);
            right -= s.width;
            if (s.height > buttons) buttons = s.height;
        }
        bottom -= buttons;
        const FrameId price = Child(VN_USK_PRICE);
        // The price takes its space without a test of whether it is shown, so the list keeps its
        // size when the price appears.
        const FrSize ps = pUsMeasure(price, width);
        FrSetPosition(price, FrPoint{width - ps.width, bottom - ps.height}, ps);
        bottom -= ps.height + 5;
        const FrameId summary = Child(VN_USK_SUMMARY);
        uint32_t empty = 1;
        FrSendMsg(summary, VN_SUMMARY_IS_EMPTY, 0, reinterpret_cast<FrWord>(&empty));
        const float sh = pUsMeasure(summary, width).height;
        // With top 100 and bottom 400, a summary 48 high leaves exactly 250 for the list and is
        // shown; one 49 high is hidden.
        const bool shown = !empty && bottom - sh - 2 - top >= kUsListMin;
        FrShow(summary, shown ? 1 : 0);
        if (shown) {
            FrSetPosition(summary, FrPoint{0, bottom - sh}, FrSize{width, sh});
            bottom -= sh + 2;
        }
        // In a very small window bottom can pass top, and the list then gets height 0 instead of a
        // negative one.
        FrSetPosition(Child(VN_USK_LIST), FrPoint{0, top},
                      FrSize{width, bottom > top ? bottom - top : 0});
    }
};

}  // namespace

uint32_t VnUnlockSkillPrice(uint32_t skill) { return pUsElite(skill) ? 3000 : 1000; }

// Handles the pane's own query and the subscribed events once the instance exists. Everything
// else, creation included, goes on to the instance procedure, which calls the virtual handlers.
uint32_t VnUnlockSkill(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockSkill>(msg);
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_USK_IS_BUSY:
                return self->busy ? 1 : 0;
            case ACCT_EVENT_CHANGED:
                FrInvalidateLayout(msg->frameId);
                return 0;
            case CHAR_EVENT_POINTS:
                // The event reports several kinds of points; only the reward points can change
                // whether the price can be paid.
                if (w == VN_REWARD_POINTS) self->Update();
                return 0;
            case CH_EVENT_VENDOR_SKILLS:
                // Word 0 names the interaction kind, so answers meant for other kinds of panes are
                // skipped. Two count and array pairs follow it.
                if (r && r[0] == VN_KIND_UNLOCK_SKILL)
                    self->Lists(
                        static_cast<uint32_t>(r[1]), reinterpret_cast<const uint32_t*>(r[2]),
                        static_cast<uint32_t>(r[3]), reinterpret_cast<const uint32_t*>(r[4]));
                return 0;
            case ACCT_EVENT_SKILL_UNLOCKED:
                self->SkillUnlocked(static_cast<uint32_t>(w));
                return 0;
            case CH_EVENT_VENDOR_DONE:
            case CH_EVENT_VENDOR_FAILED:
                // Word 1 is read as the error code only for the failure event; a success passes 0.
                if (r && r[0] == VN_KIND_UNLOCK_SKILL)
                    self->Answer(msg->msgId == CH_EVENT_VENDOR_DONE,
                                 msg->msgId == CH_EVENT_VENDOR_FAILED ? uint32_t(r[1]) : 0u);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockSkill>(msg, w, l);
}
