/*
 * Runs three skill windows: learning a skill from a tome item, answering a capture offer, and
 * choosing a bar slot for a new skill. In each, the create message makes a zeroed record with
 * GmSkRecMake and builds the child controls; later messages find that record again and act on it.
 * The skill lists hold their own selection, so the tome and capture windows ask for it with
 * pSelected whenever they set a button or act on a press. Client events refresh or close the
 * windows while they are open. The capture and place windows owe one answer each, and their
 * answered field keeps a second one from going out.
 */
#include "Products/Zv/Sk/GmSkTome.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkCard.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/CharCliStateMsg.h"

namespace {

// Exclusive upper bound for a profession index: 0 to 10 pass, 11 and above are refused or replaced
// before a name is looked up.
constexpr uint32_t kProfessions = 11;

FrameId pButton(FrameId parent, uint32_t style, uint32_t id, uint32_t text) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, nullptr);
    FrSendMsg(b, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(text)), 0);
    return b;
}

// Sets the filter, agent and purpose before the caller adds a skill, so the list is configured by
// the time it is filled.
FrameId pList(FrameId parent, uint32_t id, uint32_t filter, uint32_t purpose) {
    const FrameId list = FrCreate(parent, 0, id, GmCtlSkListProc, 0, nullptr);
    FrSendMsg(list, GM_SKLIST_FILTER, filter, 0);
    FrSendMsg(list, GM_SKLIST_AGENT, CharCliGetControlledAgentId(), 0);
    FrSendMsg(list, GM_SKLIST_PURPOSE, purpose, 0);
    return list;
}

// The record starts zeroed, so when the list writes nothing into it the result has skillId 0,
// which the callers take as no selection.
SkillListRecord pSelected(FrameId list) {
    SkillListRecord rec{};
    FrSendMsg(list, GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&rec));
    return rec;
}

// The message carries the address of a local record, which is gone once pAdd returns. Callers here
// pass flags 3 for a skill already unlocked and 0 for one that is not: pTomeButton tests the bit
// of value 2 and pCaptureButton the bit of value 1, so 3 blocks both buttons.
void pAdd(FrameId list, uint32_t skill, uint32_t flags) {
    const SkillListRecord rec{skill, flags};
    FrSendMsg(list, GM_SKLIST_ADD, reinterpret_cast<FrWord>(&rec), 0);
}

// The two buttons at the bottom right, then what lies above them.
FrameRect pButtons(FrameId frame, uint32_t first, uint32_t second, float minWidth, float w,
                   float h) {
    FrameRect rect{0, 0, w, h};
    float tallest = 0;
    // The second button is placed before the first, both out of the same rect, so swapping the ids
    // changes which of them sits where. A missing child is skipped and adds no height.
    for (uint32_t id : {second, first}) {
        const FrameId b = FrGetChild(frame, id);
        if (!b) continue;
        MarginsConstraint c{MARGINS_MIN_WIDTH, minWidth, 0, 0, 0, 0, 0};
        MarginsPlace(b, 0x89, &rect, &c);
        tallest = std::max(tallest, c.outHeight);
    }
    // Built afresh from w and h instead of returning rect, so that what remains is the full width
    // above the taller button. With w 400, h 300 and buttons 24 and 28 high it gives {0, 28, 400,
    // 300}.
    return {0, tallest, w, h};
}

// ---- The skill tome -------------------------------------------------------------------

struct TomeRec {
    FrameId frame;
    // All three stay zero until pTomeCreate has accepted the create data, so itemId 0 marks a
    // refused record. The tick and child notify cases rely on that. A nonzero elite means the tome
    // teaches elite skills only.
    uint32_t itemId, profession, elite;
};

// Learn is enabled only for a selected skill without the flag of value 2. It has to run after each
// change of the selection or of the flags, hence the calls from pTomeFill and from the list's
// selected notification.
void pTomeButton(const TomeRec* r) {
    const SkillListRecord rec = pSelected(FrGetChild(r->frame, GM_SKTOME_LIST));
    FrEnable(FrGetChild(r->frame, GM_SKTOME_LEARN), rec.skillId && !(rec.flags & 2) ? 1 : 0);
}

// Rebuilds the whole list from the unlocked skills instead of patching single entries, so one
// function serves creation and all the skill events.
void pTomeFill(TomeRec* r) {
    const FrameId list = FrGetChild(r->frame, GM_SKTOME_LIST);
    // Must be read before the clear below, since the selection lives in the list and not in the
    // record.
    const uint32_t remembered = pSelected(list).skillId;
    FrSendMsg(list, GM_SKLIST_CLEAR, 0, 0);
    const uint32_t chapters = MsCliGetChapterMask();
    // 0 both starts the walk and ends it, so skill 0 is never listed.
    for (uint32_t skill = GmSkNextUnlocked(0); skill; skill = GmSkNextUnlocked(skill)) {
        const ConstSkillRow* row = ConstSkillGet(skill);
        const bool elite = (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) != 0;
        // The chapter is a bit index into the mask: chapter 5 tests 0x20. The check against 32
        // comes first because shifting a 32-bit value by 32 or more is undefined.
        const uint32_t chapter = ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER);
        if (ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION) != r->profession ||
            elite != (r->elite != 0) || chapter >= 32 || !(chapters & (1u << chapter)))
            continue;
        pAdd(list, skill, CharCliSkillIsUnlocked(skill) ? 3 : 0);
    }
    // Comes after the loop because the skill has to be in the list again before it can be
    // selected.
    if (remembered) FrSendMsg(list, GM_SKLIST_SELECT, remembered, 0);
    pTomeButton(r);
}

// The create parameter is reached through two pointers: w points to a word, and that word holds
// the address of the GmSkTomeCreate. Returns false before any child is made or field set if either
// pointer is null, the item is 0 or the profession is 11 or more; the caller then arranges for the
// window to close.
bool pTomeCreate(TomeRec* r, FrWord w) {
    const auto* c =
        w ? reinterpret_cast<const GmSkTomeCreate*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    if (!c || !c->itemId || c->profession >= kProfessions) {
        LogPrintfA(kLogError, "GmSkTome: tome record refused (item %u, profession %u)",
                   c ? c->itemId : 0, c ? c->profession : 0);
        return false;
    }
    r->itemId = c->itemId;
    r->profession = c->profession;
    r->elite = c->elite;
    const FrameId frame = r->frame;
    pButton(frame, 0x8100, GM_SKTOME_LEARN, 58763);
    pButton(frame, 0x8100, GM_SKTOME_CANCEL, 24);
    const FrameId list = pList(frame, GM_SKTOME_LIST, 0xFFFFFFFDu, GM_SKLIST_PURPOSE_TOME);
    const EncodedText caption =
        TextEncodeFmt(r->elite ? 58898 : 58899, TEXT_PARAM_TEXT1,
                      TextEncodeId(ConstCharGetProfessionName(r->profession)), TEXT_PARAM_END);
    FrSendMsg(list, GM_SKLIST_CAPTION, reinterpret_cast<FrWord>(caption), 0);
    const FrameId text =
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_SKTOME_TEXT, CtlTextMlProc, 0, nullptr);
    CtlTextMlSetText(text, TextEncodeId(58764));
    // Subscribed only on success, so a refused window gets none of these through this list. Each
    // event here has a case in GmSkTome; one added without a case would just fall through to
    // FrDefProc.
    for (uint32_t e : std::initializer_list<uint32_t>{
             CHAR_EVENT_PROFESSION, CHAR_EVENT_SKILL_LEARNED, CHAR_EVENT_SKILL_REMOVED,
             ACCT_EVENT_SKILL_UNLOCKED, CHAR_EVENT_SKILLS_RESET, ACCT_EVENT_SKILLS,
             ITEM_EVENT_ITEM_LEFT})
        FrSubscribe(frame, e);
    // Needs the list and the Learn button to exist, as it fills the one and sets the state of the
    // other.
    pTomeFill(r);
    return true;
}

// Buttons take the bottom, the text is placed next, and the list comes last in what remains, so
// the order of the calls is the layout. A size with a zero side is skipped.
void pTomeLayout(FrameId frame, float w, float h) {
    if (w == 0 || h == 0) return;
    FrameRect rect = pButtons(frame, GM_SKTOME_LEARN, GM_SKTOME_CANCEL, 100, w, h);
    if (const FrameId text = FrGetChild(frame, GM_SKTOME_TEXT))
        MarginsPlace(text, 0x130, &rect, nullptr);
    // Half a font height is taken off at the top and again at the bottom: a font height of 16
    // leaves 8 on each side of the list.
    const float half = FrGetFontHeight(frame) / 2;
    MarginsInset(MARGINS_TOP | MARGINS_BOTTOM, &rect, half);
    if (const FrameId list = FrGetChild(frame, GM_SKTOME_LIST))
        MarginsPlace(list, 0x60, &rect, nullptr);
}

// ---- The capture window ---------------------------------------------------------------

struct CaptureRec {
    FrameId frame;
    uint32_t answered;  // 96 or 97 went out
    // Set when pCaptureCreate fails; the tick case destroys the window only when this is set.
    uint32_t refused;
};

// Three outcomes: nothing selected or already known disables the button without a tip; a skill
// from a chapter the account has enables it; a skill from another chapter disables it with a tip
// naming the skill and the chapter. It is called again after each selection and after a listed
// skill is learned.
void pCaptureButton(const CaptureRec* r) {
    const FrameId button = FrGetChild(r->frame, GM_SKCAPTURE_CAPTURE);
    const SkillListRecord rec = pSelected(FrGetChild(r->frame, GM_SKCAPTURE_LIST));
    bool enable = false;
    EncodedText tip = nullptr;
    if (rec.skillId && !(rec.flags & 1)) {
        const ConstSkillRow* row = ConstSkillGet(rec.skillId);
        const uint32_t chapter = ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER);
        if (chapter < 32 && (MsCliGetChapterMask() & (1u << chapter)))
            enable = true;
        else
            tip = TextEncodeFmt(71304, TEXT_PARAM_TEXT1, TextEncodeId(row[CONST_SKILL_WORD_NAME]),
                                TEXT_PARAM_TEXT2, TextEncodeId(ConstChapterGetName(chapter)),
                                TEXT_PARAM_END);
    }
    FrEnable(button, enable ? 1 : 0);
    // The size is in bytes and includes the terminator: a text of 10 units gives 22. Without a
    // reason to show, the tip is cleared, or the one for the previous selection would stay.
    if (tip)
        FrSetTip(button, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
    else
        FrClearTip(button);
}

// Sends 96 at most once, and not at all after 97 or after the server ended the offer. The flag is
// set before the message goes out.
void pDecline(CaptureRec* r) {
    if (r->answered) return;
    r->answered = 1;
    CharMsgSendMsg96();
}

// At least one agent is required, but an offer with no skills is valid and its skills pointer may
// then be null; the summary text tells that case apart. As in pTomeCreate, w leads to the data
// through a second pointer.
bool pCaptureCreate(CaptureRec* r, FrWord w) {
    const auto* c =
        w ? reinterpret_cast<const GmSkCaptureCreate*>(*reinterpret_cast<const FrWord*>(w))
          : nullptr;
    if (!c || !c->agentCount || !c->agents || (c->skillCount && !c->skills)) {
        LogPrintfA(kLogError, "GmSkCapture: an offer without agents refused");
        return false;
    }
    const FrameId frame = r->frame;
    pButton(frame, 0x88000, GM_SKCAPTURE_CAPTURE, 863);
    pButton(frame, 0x88000, GM_SKCAPTURE_CANCEL, 864);
    const FrameId agents = FrCreate(frame, 0, GM_SKCAPTURE_AGENTS, CtlFrameListProc, 0, nullptr);
    for (uint32_t i = 0; i < c->agentCount; ++i) {
        const FrameId line = CtlQuery65Args4(agents, 0x20000, i, CtlTextMlProc, 0);
        const char16_t* name = CharCliAgentGetName(c->agents[i]);
        CtlTextMlSetText(line, TextEncodeFmt(GM_SK_TEXT_LITERAL, TEXT_PARAM_STR1, name ? name : u"",
                                             TEXT_PARAM_END));
    }
    const FrameId list = pList(frame, GM_SKCAPTURE_LIST, 0, GM_SKLIST_PURPOSE_CAPTURE);
    const uint32_t agent = CharCliGetControlledAgentId();
    const uint32_t p = CharCliAgentGetPrimaryProfession(agent);
    const uint32_t s = CharCliAgentGetSecondaryProfession(agent);
    // A primary profession out of range falls back to index 0 so the name lookup stays within
    // bounds. A secondary of 0 or out of range selects the caption with a single profession.
    const EncodedText primary = TextEncodeId(ConstCharGetProfessionName(p < kProfessions ? p : 0));
    const EncodedText caption =
        s && s < kProfessions
            ? TextEncodeFmt(868, TEXT_PARAM_TEXT1, primary, TEXT_PARAM_TEXT2,
                            TextEncodeId(ConstCharGetProfessionName(s)), TEXT_PARAM_END)
            : TextEncodeFmt(869, TEXT_PARAM_TEXT1, primary, TEXT_PARAM_END);
    FrSendMsg(list, GM_SKLIST_CAPTION, reinterpret_cast<FrWord>(caption), 0);
    const FrameId text = FrCreate(frame, 0, GM_SKCAPTURE_TEXT, CtlTextMlProc, 0, nullptr);
    CtlTextMlSetText(text, TextEncodeId(861));
    FrSetFont(text, 8);
    // listed counts the offered skills that were accepted, fresh those among them not yet
    // unlocked. Together they choose the summary below.
    uint32_t fresh = 0, listed = 0;
    for (uint32_t i = 0; i < c->skillCount; ++i) {
        const uint32_t skill = c->skills[i];
        // An id that is 0 or beyond the skill table is logged and left out; the rest of the offer
        // is still shown.
        if (!skill || skill >= CONST_SKILL_COUNT) {
            LogPrintfA(kLogError, "GmSkCapture: offered skill %u not listed", skill);
            continue;
        }
        const bool known = CharCliSkillIsUnlocked(skill) != 0;
        pAdd(list, skill, known ? 3 : 0);
        ++listed;
        if (!known) ++fresh;
    }
    const FrameId summary = FrCreate(frame, 0, GM_SKCAPTURE_SUMMARY, CtlTextMlProc, 0, nullptr);
    // Nothing listed gives 867, at least one new skill 865, only known ones 866. An offer of three
    // ids where one is 0 and the other two are known has listed 2 and fresh 0, so it shows 866.
    CtlTextMlSetText(summary, TextEncodeId(!listed ? 867 : fresh ? 865 : 866));
    // Sets the first state of the Capture button, so it has to follow the creation of both button
    // and list.
    pCaptureButton(r);
    FrSubscribe(frame, CHAR_EVENT_SKILL_LEARNED);
    FrSubscribe(frame, CHAR_EVENT_CAPTURE_ENDED);
    return true;
}

void pCaptureLayout(FrameId frame, float w, float h) {
    if (w == 0 || h == 0) return;
    FrameRect rect = pButtons(frame, GM_SKCAPTURE_CAPTURE, GM_SKCAPTURE_CANCEL, 120, w, h);
    const float font = FrGetFontHeight(frame);
    if (const FrameId s = FrGetChild(frame, GM_SKCAPTURE_SUMMARY))
        MarginsPlace(s, 0x114, &rect, nullptr);
    MarginsInset(MARGINS_TOP, &rect, font);
    if (const FrameId t = FrGetChild(frame, GM_SKCAPTURE_TEXT))
        MarginsPlace(t, 0x114, &rect, nullptr);
    if (const FrameId agents = FrGetChild(frame, GM_SKCAPTURE_AGENTS)) {
        // The agent names are indented by 20 in a copy, so the indent does not carry over to the
        // list below. Since rect itself is not passed to this placement, the height used is taken
        // off by hand, plus one font height as a gap: 32 high with a font of 16 removes 48.
        FrameRect inner = rect;
        inner.left += 20;
        MarginsConstraint c{};
        MarginsPlace(agents, 0x114, &inner, &c);
        MarginsInset(MARGINS_TOP, &rect, c.outHeight + font);
    }
    if (const FrameId list = FrGetChild(frame, GM_SKCAPTURE_LIST))
        MarginsPlace(list, 0x60, &rect, nullptr);
}

}  // namespace

uint32_t GmSkTome(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The tick is subscribed only when creation was refused, so an accepted tome does not
            // ask for ticks here.
            if (!pTomeCreate(GmSkRecMake<TomeRec>(msg), w))
                FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            break;
        case FR_MSG_TIME_TICK:
            // A refused record leaves nothing to show: the window goes at the next tick.
            if (TomeRec* r = GmSkRecFind<TomeRec>(msg); r && !r->itemId) FrDestroy(msg->frameId);
            return 0;
        case FR_MSG_DESTROY:
            GmSkRecFree<TomeRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            TomeRec* r = GmSkRecFind<TomeRec>(msg);
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!r || !r->itemId || !n) return 0;
            if (n->childId == GM_SKTOME_LEARN && n->code == FR_NOTIFY_ACTIVATED) {
                // The selection is read again at the press. Only an empty one is turned down here;
                // an already known skill is held back by the button state from pTomeButton.
                const SkillListRecord rec = pSelected(FrGetChild(r->frame, GM_SKTOME_LIST));
                if (!rec.skillId) return 0;
                ItCliItemUseOnSkill(r->itemId, rec.skillId);
                // Destroying the frame leads to FR_MSG_DESTROY, which frees the record, so r must
                // not be used after this call.
                FrDestroy(r->frame);
            } else if (n->childId == GM_SKTOME_CANCEL && n->code == FR_NOTIFY_ACTIVATED) {
                FrDestroy(r->frame);
            } else if (n->childId == GM_SKTOME_LIST && n->code == GM_SKLIST_NOTIFY_SELECTED) {
                pTomeButton(r);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pTomeLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        // The tome closes once neither of the controlled character's professions matches it.
        // Changes to other agents are ignored.
        case CHAR_EVENT_PROFESSION: {
            TomeRec* r = GmSkRecFind<TomeRec>(msg);
            const uint32_t agent = uint32_t(w);
            if (!r || agent != CharCliGetControlledAgentId()) return 0;
            // The character client holds the professions the event announces.
            if (CharCliAgentGetPrimaryProfession(agent) != r->profession &&
                CharCliAgentGetSecondaryProfession(agent) != r->profession)
                FrDestroy(r->frame);
            return 0;
        }
        case ITEM_EVENT_ITEM_LEFT: {
            // The record {inventory, item, bag, slot} of the item that left.
            TomeRec* r = GmSkRecFind<TomeRec>(msg);
            const auto* left = reinterpret_cast<const uint32_t*>(w);
            if (r && left && left[1] == r->itemId) FrDestroy(r->frame);
            return 0;
        }
        // All of these can change which skills are listed or their flags, so each one refills the
        // list; the refill keeps the selection and updates Learn.
        case CHAR_EVENT_SKILL_LEARNED:
        case CHAR_EVENT_SKILL_REMOVED:
        case ACCT_EVENT_SKILL_UNLOCKED:
        case CHAR_EVENT_SKILLS_RESET:
        case ACCT_EVENT_SKILLS:
            if (TomeRec* r = GmSkRecFind<TomeRec>(msg)) pTomeFill(r);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmSkCapture(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CaptureRec* r = GmSkRecMake<CaptureRec>(msg);
            if (!pCaptureCreate(r, w)) {
                r->refused = r->answered = 1;  // nothing offered, nothing to answer
                FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            }
            break;
        }
        case FR_MSG_TIME_TICK:
            // A refused offer leaves nothing to show: the window goes at the next tick.
            if (CaptureRec* r = GmSkRecFind<CaptureRec>(msg); r && r->refused)
                FrDestroy(msg->frameId);
            return 0;
        // Closing the window without a choice counts as declining. The flag in pDecline makes this
        // harmless after an answer has gone out.
        case FR_MSG_CLOSE_QUERY:
            if (CaptureRec* r = GmSkRecFind<CaptureRec>(msg)) pDecline(r);
            break;
        case FR_MSG_DESTROY:
            GmSkRecFree<CaptureRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            CaptureRec* r = GmSkRecFind<CaptureRec>(msg);
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!r || !n) return 0;
            if (n->childId == GM_SKCAPTURE_CAPTURE && n->code == FR_NOTIFY_ACTIVATED) {
                const SkillListRecord rec = pSelected(FrGetChild(r->frame, GM_SKCAPTURE_LIST));
                // The answered test keeps a second press from sending another 97, or a 97 after a
                // 96.
                if (!rec.skillId || r->answered) return 0;
                r->answered = 1;
                CharMsgSendMsg97(rec.skillId);
                FrDestroy(r->frame);
            } else if (n->childId == GM_SKCAPTURE_CANCEL && n->code == FR_NOTIFY_ACTIVATED) {
                // The destroy case sends nothing, so the answer has to go out before FrDestroy.
                pDecline(r);
                FrDestroy(r->frame);
            } else if (n->childId == GM_SKCAPTURE_LIST && n->code == GM_SKLIST_NOTIFY_SELECTED) {
                pCaptureButton(r);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pCaptureLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case CHAR_EVENT_SKILL_LEARNED: {
            CaptureRec* r = GmSkRecFind<CaptureRec>(msg);
            const uint32_t skill = uint32_t(w);
            if (!r || !skill || skill >= CONST_SKILL_COUNT) return 0;
            const FrameId list = FrGetChild(r->frame, GM_SKCAPTURE_LIST);
            // Starts at 0 so that a query left unanswered reads as not listed, and the event is
            // then ignored.
            uint32_t count = 0;
            FrSendMsg(list, GM_SKLIST_COUNT, skill, reinterpret_cast<FrWord>(&count));
            if (!count) return 0;
            // The entry is removed and added again to change its flags from 0 to 3. The button is
            // then set anew, because the selected skill may be the one just learned.
            FrSendMsg(list, GM_SKLIST_REMOVE, skill, 0);
            pAdd(list, skill, 3);
            pCaptureButton(r);
            return 0;
        }
        case CHAR_EVENT_CAPTURE_ENDED:
            if (CaptureRec* r = GmSkRecFind<CaptureRec>(msg)) {
                r->answered = 1;  // the server ended the offer itself
                FrDestroy(r->frame);
            }
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// ---- The skill place window -----------------------------------------------------------

namespace {

struct PlaceRec {
    FrameId frame;
    uint32_t chosen;  // 0xFFFFFFFF none
    // 0 when no create data came or the id was out of range; the card and the marker then show no
    // skill.
    uint32_t skillId;
    uint32_t owned;
    uint32_t answered;
};

// Serves both as "no slot chosen" and as the reply for not placing the skill. It lies above 7, so
// the tests for a slot below 8 reject it.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The one way a reply leaves this window. The first call wins: after Equip has answered with slot
// 2, a later close query sends nothing.
void pPlaceAnswer(PlaceRec* r, uint32_t slot) {
    if (r->answered) return;
    r->answered = 1;
    CharCliSkillPlaceReply(slot);
}

// Redraws all eight icons from the bar. Without a controlled agent, or for an empty slot or an id
// out of range, skill stays or becomes 0, which empties the icon and clears its tip. The chosen
// slot is not touched.
void pPlaceIcons(PlaceRec* r) {
    const uint32_t agent = CharCliGetControlledAgentId();
    for (uint32_t slot = 0; slot < 8; ++slot) {
        uint32_t skill = 0, word = 0;
        if (agent) CharCliSkillbarGetSlotTiming(agent, slot, &skill, &word);
        if (skill >= CONST_SKILL_COUNT) skill = 0;
        const FrameId icon = FrGetChild(r->frame, GM_SKPLACE_SLOT_FIRST + slot);
        FrSendMsg(icon, GM_SK_IMAGE_SKILL, skill, 0);
        if (skill) {
            const SkTipData d{skill, 0, SK_TIP_LEVEL_AGENT, agent, 0};
            FrSetTip(icon, 0, GmTipSkillProc, &d, sizeof d);
        } else {
            FrClearTip(icon);
        }
    }
}

FrameId pPlaceLabel(FrameId frame, uint32_t id, const char16_t* name, uint32_t text) {
    const FrameId t = FrCreate(frame, 0, id, CtlTextProc, 0, name);
    CtlTextSetText(t, TextEncodeId(text));
    return t;
}

void pPlaceCreate(PlaceRec* r, FrWord w) {
    const auto* c =
        w ? reinterpret_cast<const GmSkPlaceCreate*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    // Needed because the record starts zeroed: with 0 here slot 0 would count as chosen already,
    // and pPlaceChoose would ignore the first click on it.
    r->chosen = kNone;
    r->skillId = c && c->skillId < CONST_SKILL_COUNT ? c->skillId : 0;
    if (c && c->skillId >= CONST_SKILL_COUNT)
        LogPrintfA(kLogError, "GmSkPlace: skill %u out of range shown as none", c->skillId);
    // owned selects the texts, the form and whether label 4 exists at all. Code that looks up
    // label 4 must expect it to be absent when owned is 0.
    r->owned = c && c->owned ? 1 : 0;
    const FrameId frame = r->frame;
    const bool owned = r->owned != 0;
    FrSetFont(pPlaceLabel(frame, 0, u"TxtTitle", 870), 8);
    pPlaceLabel(frame, 1, u"TxtLearned", owned ? 871 : 56176);
    const FrameId card = FrCreate(frame, 0, GM_SKPLACE_CARD, GmCtlSkCardProc, 0, u"SkillInfo");
    FrSendMsg(card, GM_SKCARD_AGENT, CharCliGetControlledAgentId(), 0);
    FrSendMsg(card, GM_SKCARD_SKILL, r->skillId, 0);
    pPlaceLabel(frame, 3, u"TxtNoRoom", owned ? 872 : 56177);
    if (owned) pPlaceLabel(frame, 4, u"TxtLater", 873);
    const FrameId equip = FrCreate(frame, 0x9000, GM_SKPLACE_EQUIP, UiCtlBtn, 0, u"BtnEquip");
    FrSendMsg(equip, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(owned ? 874 : 56175)),
              0);
    // Disabled until pPlaceChoose has a slot.
    FrEnable(equip, 0);
    const FrameId cancel = FrCreate(frame, 0x8000, GM_SKPLACE_CANCEL, UiCtlBtn, 0, u"BtnCancel");
    FrSendMsg(cancel, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(owned ? 875 : 24)), 0);
    const FrameId border = FrCreate(frame, 0, 7, UiCtlFrameSkin, 0, u"IconBorder");
    FrSetMouseFlags(border, 0, 0xFFFFFFFFu);
    // Shows the skill to be placed next to the chosen slot. It starts hidden, and pPlaceChoose
    // gives it its position and size.
    const FrameId marker = FrCreate(frame, 0, GM_SKPLACE_MARKER, GmCtlSkImageProc, 0, nullptr);
    FrSetMouseFlags(marker, 0, 0xFFFFFFFFu);
    FrSendMsg(marker, GM_SK_IMAGE_SKILL, r->skillId, 0);
    FrShow(marker, 0);
    for (uint32_t slot = 0; slot < 8; ++slot) {
        char16_t name[16] = u"SkillIcon";
        // "SkillIcon" fills indexes 0 to 8, so index 9 takes the digit and the zeroed rest of the
        // array still ends the string. Slot 0 becomes SkillIcon1 and slot 7 SkillIcon8.
        name[9] = char16_t(u'1' + slot);
        const FrameId icon =
            FrCreate(frame, 0, GM_SKPLACE_SLOT_FIRST + slot, GmCtlSkImageProc, 0, name);
        FrSetTipPlacement(icon, 12, 3, {-4, -4});
    }
    FrSetForm(frame, owned ? u"GmSkillPlace" : u"GmSkillPlace-NotOwned");
    // Must follow the loop above, since it looks up the eight icons it fills.
    pPlaceIcons(r);
    FrSubscribe(frame, CHAR_EVENT_SKILLBAR);
}

// Marks the new icon, moves the marker to it and unmarks the old one. A slot of 8 or more, or the
// one already chosen, changes nothing.
void pPlaceChoose(PlaceRec* r, uint32_t slot) {
    if (slot >= 8 || slot == r->chosen) return;
    const FrameId icon = FrGetChild(r->frame, GM_SKPLACE_SLOT_FIRST + slot);
    FrSendMsg(icon, GM_SK_IMAGE_MARK, 1, 0);
    const FrameId marker = FrGetChild(r->frame, GM_SKPLACE_MARKER);
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(icon, &at, &size, nullptr, nullptr);
    // The marker takes the icon's size and sits 2 units beyond its height along y: an icon at (10,
    // 40) that is 32 high puts it at (10, 74).
    FrSetPosition(marker, {at.x, at.y + size.height + 2}, size);
    FrShow(marker, 1);
    // On the first choice chosen is still kNone, and there is no old icon to unmark.
    if (r->chosen < 8)
        FrSendMsg(FrGetChild(r->frame, GM_SKPLACE_SLOT_FIRST + r->chosen), GM_SK_IMAGE_MARK, 0, 0);
    FrEnable(FrGetChild(r->frame, GM_SKPLACE_EQUIP), 1);
    // Assigned last because the old value was needed to clear the previous mark.
    r->chosen = slot;
}

}  // namespace

uint32_t GmSkPlace(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        // Names CtlDefProc as the base procedure of this class; the other two windows here have no
        // such case.
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return 0;
        case FR_MSG_CREATE:
            pPlaceCreate(GmSkRecMake<PlaceRec>(msg), w);
            break;
        case FR_MSG_CLOSE_QUERY:
            // Closed without equipping: the skill is not placed now.
            if (PlaceRec* r = GmSkRecFind<PlaceRec>(msg)) pPlaceAnswer(r, kNone);
            break;
        case FR_MSG_DESTROY:
            GmSkRecFree<PlaceRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            PlaceRec* r = GmSkRecFind<PlaceRec>(msg);
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!r || !n) break;
            // The icons' ids are consecutive, so subtracting the first gives slot 0 to 7. The
            // choice is made on mouse down, and the notification still goes on to FrDefProc.
            if (n->childId >= GM_SKPLACE_SLOT_FIRST && n->childId < GM_SKPLACE_SLOT_FIRST + 8 &&
                n->code == FR_NOTIFY_MOUSE_DOWN) {
                pPlaceChoose(r, n->childId - GM_SKPLACE_SLOT_FIRST);
            } else if (n->childId == GM_SKPLACE_EQUIP && n->code == FR_NOTIFY_ACTIVATED &&
                       r->chosen < 8) {
                // Answers before destroying, since the destroy case sends no reply. Returning at
                // once keeps r and the default procedure out of it after FrDestroy.
                pPlaceAnswer(r, r->chosen);
                FrDestroy(r->frame);
                return 0;
            } else if (n->childId == GM_SKPLACE_CANCEL && n->code == FR_NOTIFY_ACTIVATED) {
                // No reply is sent here: Cancel goes through FrClose, and the reply with kNone
                // belongs to the close query case.
                FrClose(r->frame);
                return 0;
            }
            break;
        }
        // w is the agent whose bar changed; only the controlled agent's bar is shown here, so
        // others are ignored.
        case CHAR_EVENT_SKILLBAR:
            if (PlaceRec* r = GmSkRecFind<PlaceRec>(msg);
                r && uint32_t(w) == CharCliGetControlledAgentId())
                pPlaceIcons(r);
            return 0;
    }
    return FrDefProc(msg, w, l);
}
