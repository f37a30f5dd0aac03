/*
 * Builds the deck builder window from nested frame procedures: the window holds the attribute
 * section, the profession drop list, an optional template menu and the main pane, and the pane
 * holds the skill bar, the skill list and the descriptions. The chosen agent flows downwards, from
 * pSetAgent in the window to the pane and from there to the bar, list and descriptions, each level
 * keeping its own copy in a record. Events from the character, the account and the preferences
 * then refill just the parts that depend on them. Selections are remembered per agent in the game
 * UI context, so they outlive the window.
 */
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmDeckAttrib.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/core/PrApi.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/CharCliStateMsg.h"

namespace {

constexpr uint32_t kPrefShowList = 12;
constexpr uint32_t kPrefDescriptionStyle = 50;
constexpr uint32_t kDragSkill = 8, kFromOutside = 8;
// Profession numbers run from 0 to 10, with 0 for none; bit n of the allowed mask stands for
// profession n.
constexpr uint32_t kProfessions = 11;
// The window's caption: on maps of kind 5, and elsewhere.
constexpr uint32_t kTextCaptionKind5 = 78942, kTextCaption = 35886;

// Agent 0 means no agent and is turned away before the lookup. pIsControlled does the same, so 0
// is not taken for the controlled character even if that lookup gives 0.
bool pIsHero(uint32_t agent) { return agent && CharCliHeroFindByAgent(agent) != nullptr; }
bool pIsControlled(uint32_t agent) { return agent && agent == CharCliGetControlledAgentId(); }

// Word of the game UI context that remembers the agent's selection: 0 the
// controlled character, 1-7 the first seven active heroes.
uint32_t* pRemembered(uint32_t agent) {
    // Gives null without a context, for agent 0, for an agent that is neither controlled nor an
    // active hero, and for heroes past the seventh. Callers must test for it.
    GmContext* c = GmContextGet();
    if (!c || !agent) return nullptr;
    if (pIsControlled(agent)) return &c->deckState[0];
    // Heroes are matched by their place in the enumeration, not by an id: the third active hero
    // uses deckState[3]. When the order of the heroes changes, the word belongs to whichever hero
    // now holds that place.
    uint32_t cursor = 0, n = 1;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
        if (n >= 8) break;
        if (h->agentId == agent) return &c->deckState[n];
        ++n;
    }
    return nullptr;
}

// ---- The bar's descriptions ---------------------------------------------------------------

struct DescRec {
    FrameId frame;
    uint32_t agentId;
};

// Passes a plain string through the literal format, so that markup and names can be joined with
// encoded texts by TextConcat.
EncodedText pLiteral(const char16_t* s) {
    return TextEncodeFmt(GM_SK_TEXT_LITERAL, TEXT_PARAM_STR1, s, TEXT_PARAM_END);
}

// Refreshes all eight rows from the agent's skill bar. Child ids pair up: slot n has its picture
// at id n and its text at id 8 + n, so slot 3 uses children 3 and 11. Without an agent every slot
// counts as empty.
void pDescFill(DescRec* r) {
    for (uint32_t slot = 8; slot-- > 0;) {
        uint32_t skill = 0, word = 0;
        if (r->agentId) CharCliSkillbarGetSlotTiming(r->agentId, slot, &skill, &word);
        // An id beyond the skill table is treated as an empty slot, because ConstSkillGet below
        // indexes by it.
        if (skill >= CONST_SKILL_COUNT) skill = 0;
        const FrameId image = FrGetChild(r->frame, slot);
        FrSendMsg(image, GM_SK_IMAGE_AGENT, r->agentId, 0);
        FrSendMsg(image, GM_SK_IMAGE_SKILL, skill, 0);
        EncodedText body;
        if (skill) {
            const EncodedText name =
                TextConcat(TextConcat(pLiteral(u"<c=@Label>"),
                                      TextEncodeId(ConstSkillGet(skill)[CONST_SKILL_WORD_NAME])),
                           pLiteral(u"</c>"));
            // With an agent the description is worked out at that agent's level in the skill's
            // attribute; this is why attribute events lead to a refill.
            const EncodedText desc =
                r->agentId
                    ? GmSkGetDescriptionAtLevel(skill, GmSkGetAttributeLevel(skill, r->agentId))
                    : GmSkGetDescription(skill);
            body = TextEncodeFmt(58889, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2, desc,
                                 TEXT_PARAM_END);
        } else {
            body = TextEncodeId(MsCliIsMapKind5() ? 78940 : 58888);
        }
        // The outer colour wraps the whole body, while the name inside keeps its own label colour
        // from the inner tag.
        body = TextConcat(TextConcat(pLiteral(u"<c=#B0B0B0>"), body), pLiteral(u"</c>"));
        CtlTextMlSetText(FrGetChild(r->frame, 8 + slot), body);
    }
}

// One walk serves both placing and measuring, so the two cannot drift apart. With extent set
// nothing is moved and only the used size is written.
void pDescLayout(FrameId frame, float w, float h, FrSize* extent) {
    const float font = FrGetFontHeight(frame);
    // Pictures are squares three text lines high plus 4 units: a font height of 10 gives 34. The
    // text starts a quarter of a font height to the right of it, at 36.5.
    const float side = 3 * font + 4;
    // The y axis points up, so rows start at the height h and are stacked by subtracting from top;
    // slot 0 is the highest row.
    float top = h;
    for (uint32_t slot = 0; slot < 8; ++slot) {
        const FrameId image = FrGetChild(frame, slot), text = FrGetChild(frame, 8 + slot);
        const float textW = std::max(w - side - font / 4, 0.0f);
        // The large height leaves the text free to grow, so only the width limits it. A missing
        // text child counts as height 0.
        const float textH = text ? FrMeasure(text, {textW, 100000}).height : 0;
        const float row = std::max(side, textH);
        if (!extent) {
            if (image) FrSetPosition(image, {0, top - side}, {side, side});
            if (text) FrSetPosition(text, {side + font / 4, top - textH}, {textW, textH});
        }
        // Each row is as high as its taller part, and the gap follows all but the last. At font
        // height 10, eight rows of 34 and seven gaps of 10 use 342 units.
        top -= row + (slot < 7 ? font : 0);
    }
    if (extent) {
        // The width is passed through unchanged. In the height h cancels out, so the result is the
        // sum of rows and gaps whatever height was offered.
        extent->width = w;
        extent->height = h - top;
    }
}

// ---- The main pane ------------------------------------------------------------------------

struct PaneRec {
    FrameId frame;
    uint32_t agentId;
};

FrameId pChild(const PaneRec* r, uint32_t id) { return FrGetChild(r->frame, id); }

// Applies preference 12 to the children: either the descriptions show, or the bar and the list
// with its notices. The empty notice stands in for the list, so the list is shown only while that
// notice does not exist. It must therefore run after the notice is created or destroyed.
void pPaneVisibility(PaneRec* r) {
    const bool list = PrGetFlag(kPrefShowList) != 0;
    FrShow(pChild(r, GM_DECK_PANE_DESCRIPTIONS), list ? 0 : 1);
    // The empty and location texts exist only in some cases, so each child is tested first.
    for (uint32_t id : {GM_DECK_PANE_BAR, GM_DECK_PANE_EMPTY, GM_DECK_PANE_LOCATION})
        if (const FrameId f = pChild(r, id)) FrShow(f, list ? 1 : 0);
    FrShow(pChild(r, GM_DECK_PANE_LIST), list && !pChild(r, GM_DECK_PANE_EMPTY) ? 1 : 0);
    FrShow(pChild(r, GM_DECK_PANE_TOGGLE), 1);
    FrInvalidateLayout(r->frame);
}

// Skill 0 and ids outside the table are dropped silently. With variant set, the list gets the id
// that GmDeckBuilderOffered picks for the current map; otherwise the id goes in as given.
void pAddSkill(PaneRec* r, uint32_t skill, bool variant) {
    if (!skill || skill >= CONST_SKILL_COUNT) return;
    const SkillListRecord rec{variant ? GmDeckBuilderOffered(skill) : skill, 0};
    FrSendMsg(pChild(r, GM_DECK_PANE_LIST), GM_SKLIST_ADD, reinterpret_cast<FrWord>(&rec), 0);
}

// Must follow every change to the list's contents. It creates or destroys the notice only when the
// list's state and the notice disagree, so repeated calls do not stack up notices.
void pUpdateEmpty(PaneRec* r) {
    uint32_t empty = 0;
    FrSendMsg(pChild(r, GM_DECK_PANE_LIST), GM_SKLIST_IS_EMPTY, 0,
              reinterpret_cast<FrWord>(&empty));
    const FrameId notice = pChild(r, GM_DECK_PANE_EMPTY);
    if (empty && !notice) {
        const FrameId n = FrCreate(r->frame, 0x9100, GM_DECK_PANE_EMPTY, CtlTextProc, 0, nullptr);
        CtlTextSetText(n, TextEncodeId(43670));
    } else if (!empty && notice) {
        FrDestroy(notice);
    }
    pPaneVisibility(r);
}

// Rebuilds the list from one of three sources: on maps of kind 5 the agent's own bar, for a hero
// the account's unlocked skills, for the controlled character the learned skills. The map test
// comes first, so there even a hero shows just the bar. Agent 0 leaves the list cleared, and
// pUpdateEmpty then deals with the notice.
void pFill(PaneRec* r) {
    const FrameId list = pChild(r, GM_DECK_PANE_LIST);
    const uint32_t agent = r->agentId;
    // Read first: the first skill added becomes the selection and is kept too.
    const uint32_t* remembered = pRemembered(agent);
    const uint32_t wanted = remembered ? *remembered : 0;
    FrSendMsg(list, GM_SKLIST_CLEAR, 0, 0);
    if (agent && MsCliIsMapKind5()) {
        for (uint32_t slot = 8; slot-- > 0;) {
            uint32_t skill = 0, word = 0;
            CharCliSkillbarGetSlotTiming(agent, slot, &skill, &word);
            pAddSkill(r, skill, false);
        }
    } else if (agent && !pIsControlled(agent)) {
        // An agent that is neither controlled nor a hero is logged and gets no skills; the steps
        // after the branches still run.
        if (!pIsHero(agent)) {
            LogPrintfA(kLogError, "GmDeckBuilder: agent %u is no hero of the player", agent);
        } else {
            const uint32_t p = CharCliAgentGetPrimaryProfession(agent);
            const uint32_t s = CharCliAgentGetSecondaryProfession(agent);
            for (uint32_t skill = GmSkNextUnlocked(0); skill; skill = GmSkNextUnlocked(skill)) {
                const ConstSkillRow* row = ConstSkillGet(skill);
                const uint32_t prof = ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION);
                // A hero is offered skills without a profession and those of its two professions.
                // The title byte must also be 48 and the limited flag clear.
                if ((prof == 0 || prof == p || prof == s) &&
                    ConstRowByte(row, CONST_SKILL_BYTE_TITLE) == 48 &&
                    !(row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_LIMITED))
                    pAddSkill(r, skill, true);
            }
        }
    } else if (agent) {
        uint32_t cursor = 0, skill = 0, count = 0;
        while (CharCliSkillEnumLearned(&cursor, &skill, &count))
            for (uint32_t n = 0; n < count; ++n) pAddSkill(r, skill, true);
    }
    pUpdateEmpty(r);
    // Sent last, since the entry has to be in the list before it can be selected.
    if (wanted) FrSendMsg(list, GM_SKLIST_SELECT, wanted, 0);
}

// Saves the current choice for the record's agent, so it must run before agentId changes. It
// leaves the stored word alone if the agent has none, or if the list is gone or being destroyed.
void pRememberSelection(PaneRec* r) {
    uint32_t* slot = pRemembered(r->agentId);
    const FrameId list = pChild(r, GM_DECK_PANE_LIST);
    if (!slot || !list || FrIsDestroying(list)) return;
    SkillListRecord rec{};
    FrSendMsg(list, GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&rec));
    // The record starts zeroed; if no skill comes back, the earlier choice is kept instead of
    // being overwritten with 0.
    if (rec.skillId) *slot = rec.skillId;
}

// The order matters: the old agent's selection is saved first, then the record changes, then the
// children learn the new agent, and pFill comes last because it reads the record and fills a list
// that already knows its agent.
void pPaneSetAgent(PaneRec* r, uint32_t agent) {
    if (agent == r->agentId) return;
    pRememberSelection(r);
    r->agentId = agent;
    const FrameId view = pChild(r, GM_DECK_PANE_DESCRIPTIONS);
    // The message goes to the frame that CtlQuery7FFFFFFC gives for the view, not to the view
    // itself, since GmDeckBuilderDescriptions is the one that handles it.
    if (const FrameId desc = view ? CtlQuery7FFFFFFC(view) : 0)
        FrSendMsg(desc, GM_DECK_SET_AGENT, agent, 0);
    FrSendMsg(pChild(r, GM_DECK_PANE_BAR), GM_SK_BAR_SET_AGENT, agent, 0);
    const FrameId list = pChild(r, GM_DECK_PANE_LIST);
    FrSendMsg(list, GM_SKLIST_AGENT, agent, 0);
    const char16_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
    // Agent 0, or an agent whose name is null, gets a fixed text in place of the name.
    const EncodedText caption = TextEncodeFmt(
        44160, TEXT_PARAM_TEXT1, name ? pLiteral(name) : TextEncodeId(3), TEXT_PARAM_END);
    FrSendMsg(list, GM_SKLIST_CAPTION, reinterpret_cast<FrWord>(caption), 0);
    pFill(r);
}

void pPaneCreate(PaneRec* r) {
    const FrameId frame = r->frame;
    const FrameId toggle = FrCreate(frame, CTLBTN_STYLE_TOGGLE | CTLBTN_STYLE_PRESSCLICK,
                                    GM_DECK_PANE_TOGGLE, CtlBtnProc, 0, nullptr);
    // The button's check is the inverse of the preference: checked means the descriptions are
    // showing, not the list.
    FrSendMsg(toggle, CTLBTN_SETCHECK, PrGetFlag(kPrefShowList) ? 0 : 1, 0);
    const CtlViewContent content{0, GmDeckBuilderDescriptions, 0};
    FrCreate(frame, 0x8000, GM_DECK_PANE_DESCRIPTIONS, UiCtlView,
             reinterpret_cast<FrWord>(&content), nullptr);
    FrCreate(frame, 0x4500, GM_DECK_PANE_BAR, GmSkBarProc, 0, u"SkillBar");
    const FrameId list = FrCreate(frame, 0x500, GM_DECK_PANE_LIST, GmCtlSkListProc, 0, nullptr);
    FrSendMsg(list, GM_SKLIST_PURPOSE, GM_SKLIST_PURPOSE_DECK, 0);
    // Outside instance type 0 the pane gets a location text, which pPaneLayout puts over the bar.
    // It is created once here and later only shown or hidden.
    if (MsCliGetInstanceType() != 0) {
        const FrameId n = FrCreate(frame, 0x9100, GM_DECK_PANE_LOCATION, CtlTextProc, 0, nullptr);
        CtlTextSetText(n, TextEncodeId(MsCliIsMapKind5() ? 78941 : 43669));
    }
    for (uint32_t e : std::initializer_list<uint32_t>{
             CHAR_EVENT_PROFESSION, CHAR_EVENT_SKILL_LEARNED, CHAR_EVENT_SKILLBAR,
             CHAR_EVENT_SKILLS_RESET, CHAR_EVENT_SKILL_REMOVED, ACCT_EVENT_SKILL_UNLOCKED,
             ACCT_EVENT_SKILLS, PR_EVENT_FLAG})
        FrSubscribe(frame, e);
    // Comes after all the children are made, because filling sends messages to the list and sets
    // the visibility of the others.
    pFill(r);
}

// Uses two arrangements, chosen by whether the bar is visible. With the bar, it sits in the lower
// half, the toggle is centred on its upper edge, and the list or the empty notice fills the space
// above. Without it, the toggle is at the top and the descriptions take the rest.
void pPaneLayout(PaneRec* r, float w, float h) {
    if (w == 0 || h == 0) return;
    FrameRect rect{0, 0, w, h};
    const FrameId toggle = pChild(r, GM_DECK_PANE_TOGGLE);
    const FrameId bar = pChild(r, GM_DECK_PANE_BAR);
    if (bar && FrIsVisible(bar)) {
        FrameRect lower{0, 0, w, h / 2};
        // Zeroed, then filled by MarginsPlace with where the bar ended up; the location text, the
        // toggle and the list are all placed from it.
        MarginsConstraint c{};
        MarginsPlace(bar, 0x103, &lower, &c);
        if (const FrameId loc = pChild(r, GM_DECK_PANE_LOCATION))
            FrSetPosition(loc, {c.x, c.y}, {c.outWidth, c.outHeight});
        const FrSize t = FrMeasure(toggle, {64, 12});
        // Falls back to 64 by 12 where the button reports no size. For a bar at x 10 that is 300
        // wide, a toggle of 64 starts at 10 + (300 - 64) / 2 = 128.
        const float tw = t.width > 0 ? t.width : 64, th = t.height > 0 ? t.height : 12;
        FrSetPosition(toggle, {c.x + (c.outWidth - tw) / 2, c.y + c.outHeight}, {tw, th});
        rect.bottom = c.y + c.outHeight + th;
        const FrameId list = pChild(r, GM_DECK_PANE_LIST);
        if (list && FrIsVisible(list)) {
            MarginsInset(MARGINS_BOTTOM, &rect, 2);
            // MarginsPlace gets a pointer to the rectangle it works on, so the list and the notice
            // each use a copy and rect itself stays whole.
            FrameRect l = rect;
            MarginsPlace(list, 0x60, &l, nullptr);
        }
        if (const FrameId empty = pChild(r, GM_DECK_PANE_EMPTY)) {
            FrameRect e = rect;
            MarginsPlace(empty, 0x60, &e, nullptr);
        }
        return;
    }
    rect.top += 2;
    MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 64, 12, 0, 0, 0, 0};
    MarginsPlace(toggle, 0x112, &rect, &c);
    MarginsInset(MARGINS_TOP, &rect, 4);
    if (const FrameId view = pChild(r, GM_DECK_PANE_DESCRIPTIONS))
        MarginsPlace(view, 0x60, &rect, nullptr);
}

void pPaneNotify(PaneRec* r, const FrameNotify* n) {
    // Only flips the preference. The button's check and the visibility follow when PR_EVENT_FLAG
    // reaches GmDeckBuilderPane.
    if (n->childId == GM_DECK_PANE_TOGGLE && n->code == FR_NOTIFY_ACTIVATED) {
        PrSetFlag(kPrefShowList, PrGetFlag(kPrefShowList) ? 0 : 1);
        return;
    }
    if (n->childId != GM_DECK_PANE_LIST) return;
    if (n->code == FR_NOTIFY_DESTROYED) pRememberSelection(r);
    // Every choice is kept at once: by the time the list's own destruction is
    // told, its entries are gone.
    if (n->code == GM_SKLIST_NOTIFY_SELECTED && n->word1) {
        const auto* rec = reinterpret_cast<const SkillListRecord*>(n->word1);
        if (uint32_t* slot = pRemembered(r->agentId); slot && rec->skillId) *slot = rec->skillId;
    }
    if (n->code == GM_SKLIST_NOTIFY_DRAG_SIZE && n->word2) {
        // The dragged picture takes the size of a bar slot.
        float rect[4] = {};
        FrSendMsg(pChild(r, GM_DECK_PANE_BAR), GM_SK_BAR_GET_SLOT_RECT,
                  reinterpret_cast<FrWord>(rect), 0);
        // The rectangle starts as zeros, so if the bar supplies no slot the test fails and the
        // size offered by the list stays as it was.
        if (rect[2] > rect[0] && rect[3] > rect[1])
            *reinterpret_cast<FrSize*>(n->word2) = {rect[2] - rect[0], rect[3] - rect[1]};
    }
    // Answers the list's question through word 2: skills may be dragged only in instance type 0.
    if (n->code == GM_SKLIST_NOTIFY_MAY_DRAG && n->word2)
        *reinterpret_cast<uint32_t*>(n->word2) = MsCliGetInstanceType() == 0 ? 1 : 0;
}

// ---- The window ---------------------------------------------------------------------------

struct DeckRec {
    FrameId frame;
    uint32_t agentId;
};

// Refills the drop list with the secondary professions open to the agent and selects the current
// one. It starts by clearing and disabling the control, so every early return leaves it empty and
// out of use.
void pFillProfessions(DeckRec* r) {
    const FrameId drop = FrGetChild(r->frame, GM_DECK_CHILD_PROFESSION);
    if (!drop) return;
    FrSendMsg(drop, CTLDROPLIST_CLEAR, 0, 0);
    FrEnable(drop, 0);
    const uint32_t agent = r->agentId;
    if (!agent) return;
    const uint32_t p = CharCliAgentGetPrimaryProfession(agent);
    const uint32_t s = CharCliAgentGetSecondaryProfession(agent);
    // Numbers of 11 and above would run past the name lookup and the bit mask. Equal professions
    // are refused too, except 0/0, which is a character with neither.
    if (p >= kProfessions || s >= kProfessions || (p == s && p != 0)) {
        LogPrintfA(kLogError, "GmDeckBuilder: professions %u/%u of agent %u not offered", p, s,
                   agent);
        return;
    }
    const CharCliActiveHero* hero = CharCliHeroFindByAgent(agent);
    // For heroes the mask is 2047, which has bits 0 to 10 set, so no profession is ruled out by
    // it.
    const uint32_t allowed = hero ? 2047u : CharCliGetUnlockedProfessions(agent);
    const EncodedText primary = p ? TextEncodeId(ConstCharGetProfessionName(p)) : TextEncodeId(3);
    uint32_t items = 0, selected = 0;
    for (uint32_t prof = 0; prof < kProfessions; ++prof) {
        // The current secondary is listed even when the mask lacks it. None (0) and the primary
        // are left out unless they are the current secondary. With primary 1, secondary 3 and bits
        // 1 to 3 allowed, the items are 2 and 3.
        if (prof != s && (prof == 0 || prof == p || !(allowed & (1u << prof)))) continue;
        EncodedText text =
            prof == 0
                ? primary
                : TextEncodeFmt(44162, TEXT_PARAM_TEXT1, primary, TEXT_PARAM_TEXT2,
                                TextEncodeId(ConstCharGetProfessionName(prof)), TEXT_PARAM_END);
        if (hero) {
            const uint32_t* data = CharCliHeroGetData(hero->heroId);
            text = TextEncodeFmt(GM_SK_TEXT_LITERAL, TEXT_PARAM_TEXT1, text, TEXT_PARAM_TEXT2,
                                 TextEncodeId(data && data[7] ? 10 : 11), TEXT_PARAM_END);
        }
        CtlDropListAddItem(drop, text, prof);
        // The selection is a position in the list, not a profession number: in a list of 2 and 3
        // with secondary 3, it is 1.
        if (prof == s) selected = items;
        ++items;
    }
    CtlSend75W(drop, selected);
    // With a single item there is nothing to choose, so the control is enabled only from two items
    // on, and only in instance type 0.
    FrEnable(drop, MsCliGetInstanceType() == 0 && items >= 2 ? 1 : 0);
}

// Returns a reference to one static pointer, so the public setter and pCreate work on the same
// value. It is null until set.
FrameProc& pDeckStorageMenu() {
    static FrameProc proc = nullptr;
    return proc;
}

// The one place where the window's agent changes. The record is updated before pFillProfessions,
// which reads it, and the broadcast comes last, so listeners find the children already switched.
void pSetAgent(DeckRec* r, uint32_t agent) {
    if (agent == r->agentId) return;
    r->agentId = agent;
    FrSendMsg(FrGetChild(r->frame, GM_DECK_CHILD_ATTRIBS), GM_DECK_ATTRIB_SET_AGENT, agent, 0);
    FrSendMsg(FrGetChild(r->frame, GM_DECK_CHILD_PANE), GM_DECK_SET_AGENT, agent, 0);
    if (const FrameId menu = FrGetChild(r->frame, GM_DECK_CHILD_TEMPLATES))
        FrSendMsg(menu, GM_DECK_SET_AGENT, agent, 0);
    pFillProfessions(r);
    FrSetCaption(r->frame, TextEncodeId(MsCliIsMapKind5() ? kTextCaptionKind5 : kTextCaption));
    FrBroadcast(GM_DECK_EVENT_AGENT, agent, 0);
}

// Creates every child before pSetAgent runs, because that call hands the agent to them by message.
// On maps of kind 5 the attribute section, the drop list and the label are still created but
// hidden, so later messages have a target.
void pCreate(DeckRec* r, FrWord w) {
    const FrameId frame = r->frame;
    FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
    const bool kind5 = MsCliIsMapKind5() != 0;
    const FrameId attribs =
        FrCreate(frame, 0, GM_DECK_CHILD_ATTRIBS, GmDeckBuilderAttribs, 0, nullptr);
    if (kind5) FrShow(attribs, 0);
    const FrameId drop = FrCreate(frame, 0, GM_DECK_CHILD_PROFESSION, CtlDropListProc, 0, nullptr);
    FrPushHandler(drop, UiCtlDropListSkin, 0);
    const FrameId label =
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_DECK_CHILD_LABEL, CtlTextProc, 0, nullptr);
    CtlTextSetText(label, TextEncodeId(44161));
    const uint32_t colour = 0xFFFFEAB8u;
    FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    FrSetFont(label, 8);
    if (kind5) {
        FrShow(drop, 0);
        FrShow(label, 0);
    }
    FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_DECK_CHILD_PANE, GmDeckBuilderPane, 0, nullptr);
    // The skill templates' storage menu (kind 0).
    if (const FrameProc proc = pDeckStorageMenu()) {
        const FrameId menu = FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_DECK_CHILD_TEMPLATES,
                                      proc, 0, u"SaveLoad");
        FrSendMsg(menu, 65, 0, 0);
    }
    // The create word points to a word that in turn holds the address of the agent id. Either
    // level may be null, which counts as no agent given.
    const auto* given =
        w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    uint32_t agent = given ? *given : 0;
    if (agent && !pIsControlled(agent) && !pIsHero(agent)) {
        LogPrintfA(kLogError, "GmDeckBuilder: agent %u is not the player's", agent);
        agent = 0;
    }
    // A missing or rejected agent falls back to the controlled character.
    pSetAgent(r, agent ? agent : CharCliGetControlledAgentId());
    // Flag 49 is cleared only if the attribute section is shown, so on maps of kind 5, where it
    // was hidden above, the flag keeps its value.
    if (FrIsShown(attribs)) PrSetFlag(49, 0);
    for (uint32_t e : std::initializer_list<uint32_t>{
             CHAR_EVENT_SECONDARY_BITS, CHAR_EVENT_PROFESSION, GM_DECK_EVENT_ASK_AGENT})
        FrSubscribe(frame, e);
}

void pLayout(DeckRec* r, float w, float h) {
    if (w == 0 || h == 0) return;
    FrameRect rect{0, 0, w, h};
    const FrameId label = FrGetChild(r->frame, GM_DECK_CHILD_LABEL);
    const FrameId drop = FrGetChild(r->frame, GM_DECK_CHILD_PROFESSION);
    // The label stands for the whole row: when it is hidden, no height is set aside and rect stays
    // the full window.
    if (FrIsVisible(label)) {
        const FrSize ls = FrMeasure(label, {w, h});
        const FrSize ds = FrMeasure(drop, {w, h});
        const FrameId menu = FrGetChild(r->frame, GM_DECK_CHILD_TEMPLATES);
        const FrSize ms = menu ? FrMeasure(menu, {w, h}) : FrSize{0, 0};
        // The row is as high as its tallest member and at least 20, and the smaller ones are
        // centred in it. In a window 300 high, a row of 20 starts at y 280 and the rest ends at
        // 274.
        const float row = std::max({ls.height, ds.height, ms.height, 20.0f});
        const float y = h - row;
        // The template menu 1 unit from the left, the label 10 units beside it.
        float lx = 11;
        if (menu) {
            FrSetPosition(menu, {1, y + (row - ms.height) / 2}, ms);
            lx = 1 + ms.width + 10;
        }
        FrSetPosition(label, {lx, y + (row - ls.height) / 2}, ls);
        // The drop list takes the width left over. With a menu 50 wide the label starts at 61; a
        // label of 80 puts the drop list at 146, which leaves 254 of a width of 400.
        const float dx = lx + ls.width + 5;
        FrSetPosition(drop, {dx, y}, {std::max(w - dx, 0.0f), row});
        rect.top = y - 6;
    }
    const FrameId attribs = FrGetChild(r->frame, GM_DECK_CHILD_ATTRIBS);
    if (FrIsShown(attribs)) {
        MarginsPlace(attribs, 0x130, &rect, nullptr);
        rect.top -= 6;
    }
    MarginsPlace(FrGetChild(r->frame, GM_DECK_CHILD_PANE), 0x60, &rect, nullptr);
}

}  // namespace

// Affects windows created afterwards, as the pointer is read only in pCreate.
void GmDeckBuilderSetStorageMenuProc(FrameProc proc) { pDeckStorageMenu() = proc; }

// Steps through the account's unlocked skills: start with 0, pass each result back in, and stop at
// 0. Skill 0 itself is never returned, which keeps 0 free as the end mark.
uint32_t GmSkNextUnlocked(uint32_t after) {
    AcctCliBitWords bits{};
    AcctCliGetUnlockedSkills(&bits);
    if (!bits.words) return 0;
    // The bit array may be shorter or longer than the skill table, so the search ends at the
    // smaller of the two.
    const uint32_t end = std::min(bits.count * 32, CONST_SKILL_COUNT);
    for (uint32_t skill = after + 1; skill < end; ++skill)
        if (bits.words[skill / 32] & (1u << (skill % 32))) return skill;
    return 0;
}

// Picks the id to show for a skill on the current map. The related skill replaces it only if map
// flag 0x40000 is set or the map type is 4, the related id is valid and not 0, and the skill is
// not itself flagged as a variant. In all other cases the id comes back unchanged.
uint32_t GmDeckBuilderOffered(uint32_t skillId) {
    if (skillId >= CONST_SKILL_COUNT) return skillId;
    if (!(MsCliGetMapFlags() & 0x40000) && MsCliGetMapType() != 4) return skillId;
    const ConstSkillRow* row = ConstSkillGet(skillId);
    const uint32_t related = row[CONST_SKILL_WORD_RELATED];
    if (related < CONST_SKILL_COUNT && related != 0 &&
        !(row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_VARIANT))
        return related;
    return skillId;
}

uint32_t GmDeckBuilderDescriptions(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            DescRec* r = GmSkRecMake<DescRec>(msg);
            for (uint32_t slot = 0; slot < 8; ++slot)
                FrCreate(r->frame, FRAME_STYLE_LAYOUT_PARENT, slot, GmCtlSkImageProc, 0, nullptr);
            for (uint32_t slot = 0; slot < 8; ++slot)
                FrCreate(r->frame, FRAME_STYLE_LAYOUT_PARENT, 8 + slot, CtlTextMlProc, 0, nullptr);
            for (uint32_t e : std::initializer_list<uint32_t>{
                     CHAR_EVENT_ATTRIBUTE, CHAR_EVENT_SKILLBAR, CHAR_EVENT_TITLE, PR_EVENT_FLAG})
                FrSubscribe(r->frame, e);
            pDescFill(r);
            break;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<DescRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Texts have ids 8 to 15. Notification 7 with word 1 equal to 1 from one of them turns
            // the list preference on; the pane switches over when it gets PR_EVENT_FLAG.
            if (n && n->childId >= 8 && n->childId < 16 && n->code == 7 && n->word1 == 1)
                PrSetFlag(kPrefShowList, 1);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pDescLayout(msg->frameId, m->clientWidth, m->clientHeight, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            FrSize e{};
            pDescLayout(msg->frameId, m->maxWidth, m->maxHeight, &e);
            m->size[0] = e.width;
            m->size[1] = e.height;
            return 0;
        }
        case GM_DECK_SET_AGENT: {
            DescRec* r = GmSkRecGet<DescRec>(msg);
            if (r->agentId == uint32_t(w)) return 0;
            r->agentId = uint32_t(w);
            pDescFill(r);
            return 0;
        }
        case CHAR_EVENT_ATTRIBUTE:
        case CHAR_EVENT_SKILLBAR: {
            DescRec* r = GmSkRecGet<DescRec>(msg);
            // Attribute and bar events name an agent in word 1; the title case below refills
            // without such a test.
            if (uint32_t(w) == r->agentId) pDescFill(r);
            return 0;
        }
        case CHAR_EVENT_TITLE:
            pDescFill(GmSkRecGet<DescRec>(msg));
            return 0;
        case PR_EVENT_FLAG:
            // The description style preference changes the wording of the texts, so they are built
            // anew; other flags are ignored.
            if (uint32_t(w) == kPrefDescriptionStyle) pDescFill(GmSkRecGet<DescRec>(msg));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmDeckBuilderPane(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pPaneCreate(GmSkRecMake<PaneRec>(msg));
            break;
        case FR_MSG_DESTROY:
            GmSkRecFree<PaneRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY:
            if (w) pPaneNotify(GmSkRecGet<PaneRec>(msg), reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pPaneLayout(GmSkRecGet<PaneRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case GM_DECK_SET_AGENT:
            pPaneSetAgent(GmSkRecGet<PaneRec>(msg), uint32_t(w));
            return 0;
        case CHAR_EVENT_PROFESSION: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            // Only a hero's list is filtered by profession; the controlled character's comes from
            // its learned skills, so a new profession does not change it.
            if (uint32_t(w) == r->agentId && pIsHero(r->agentId)) pFill(r);
            return 0;
        }
        case CHAR_EVENT_SKILL_LEARNED: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            // Learned skills feed only the controlled character's list. The single entry is added
            // in place, which avoids a full refill.
            if (pIsControlled(r->agentId)) {
                pAddSkill(r, uint32_t(w), true);
                pUpdateEmpty(r);
            }
            return 0;
        }
        case CHAR_EVENT_SKILLBAR: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            // The list mirrors the bar only on maps of kind 5, so elsewhere a bar change needs no
            // refill.
            if (uint32_t(w) == r->agentId && MsCliIsMapKind5()) pFill(r);
            return 0;
        }
        case CHAR_EVENT_SKILLS_RESET: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            if (pIsControlled(r->agentId)) pFill(r);
            return 0;
        }
        case CHAR_EVENT_SKILL_REMOVED: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            if (pIsControlled(r->agentId)) {
                FrSendMsg(pChild(r, GM_DECK_PANE_LIST), GM_SKLIST_REMOVE, w, 0);
                pUpdateEmpty(r);
            }
            return 0;
        }
        case ACCT_EVENT_SKILL_UNLOCKED: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            // Account unlocks are the source of hero lists alone, so nothing happens while the
            // controlled character is shown.
            if (pIsHero(r->agentId)) {
                pAddSkill(r, uint32_t(w), true);
                pUpdateEmpty(r);
            }
            return 0;
        }
        case ACCT_EVENT_SKILLS: {
            PaneRec* r = GmSkRecGet<PaneRec>(msg);
            if (pIsHero(r->agentId)) pFill(r);
            return 0;
        }
        case PR_EVENT_FLAG:
            if (uint32_t(w) == kPrefShowList) {
                PaneRec* r = GmSkRecGet<PaneRec>(msg);
                // Word 2 carries the new flag value and is inverted for the button, as in
                // pPaneCreate.
                FrSendMsg(pChild(r, GM_DECK_PANE_TOGGLE), CTLBTN_SETCHECK, l ? 0 : 1, 0);
                pPaneVisibility(r);
            }
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmDeckBuilder(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(GmSkRecMake<DeckRec>(msg), w);
            break;
        case FR_MSG_DESTROY:
            // Listeners are told that no agent is chosen while the record still exists; it is
            // freed only after the broadcast. The lookup may find no record, and then nothing is
            // sent.
            if (DeckRec* r = GmSkRecFind<DeckRec>(msg)) {
                r->agentId = 0;
                FrBroadcast(GM_DECK_EVENT_AGENT, 0, 0);
            }
            GmSkRecFree<DeckRec>(msg);
            break;
        case FR_MSG_DRAG_QUERY: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // Only skill drags with both data and a place for the result are answered, and only in
            // instance type 0.
            if (d && d->kind == kDragSkill && d->data && d->result && MsCliGetInstanceType() == 0) {
                SkBarDragData data{};
                std::memcpy(&data, d->data, sizeof data);
                // A skill that comes from a bar slot gets the result 5. One from outside the bar,
                // with source slot 8, leaves the result untouched.
                if (data.sourceSlot != kFromOutside) *reinterpret_cast<uint32_t*>(d->result) = 5;
            }
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            DeckRec* r = GmSkRecGet<DeckRec>(msg);
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == GM_DECK_CHILD_PROFESSION &&
                n->code == CTLDROPLIST_NOTIFY_SELECTED && r->agentId) {
                // The notification gives the item, and the message returns its value, which is the
                // profession number stored by pFillProfessions.
                CtlDropListValue v{uint32_t(n->word1), 0};
                FrSendMsg(n->frame, CTLDROPLIST_GETVALUE, reinterpret_cast<FrWord>(&v), 0);
                // This only sends the request. The drop list is refilled when a profession event
                // for this agent arrives.
                if (v.value < kProfessions) CharMsgSendMsg72(r->agentId, v.value);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pLayout(GmSkRecGet<DeckRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case CHAR_EVENT_SECONDARY_BITS:
        case CHAR_EVENT_PROFESSION: {
            DeckRec* r = GmSkRecGet<DeckRec>(msg);
            if (uint32_t(w) == r->agentId) pFillProfessions(r);
            return 0;
        }
        case GM_DECK_EVENT_ASK_AGENT: {
            DeckRec* r = GmSkRecGet<DeckRec>(msg);
            // The answer is written through word 2. A window already being destroyed stays silent,
            // so the asker's value is left as it was.
            if (l && !FrIsDestroying(r->frame)) *reinterpret_cast<uint32_t*>(l) = r->agentId;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
