/*
 * Runs a card that shows one skill: icon, name, up to four stats, a scrolling description and an
 * optional tag line. Messages store the skill, flags and agent in the card's record; a new skill
 * rebuilds the stats and texts, while other changes redo just the icon state or the texts.
 * Subscribed events refresh the texts when they concern what the card shows. A mouse press asks
 * the parent for permission and then starts a drag.
 */
#include "Products/Zv/Sk/GmCtlSkCard.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkListGroup.h"
#include "Products/Zv/Sk/GmCtlSkStat.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

constexpr uint32_t kPrefDescriptionStyle = 50;
constexpr const char16_t* kFormNoTag = u"GmCtlSkList-Description-NoTag";
constexpr const char16_t* kFormTag = u"GmCtlSkList-Description-Tag";
// The stat children 1-4 by column (cost, activation, recharge, health).
constexpr uint32_t kStatChild[4] = {1, 2, 3, 4};
constexpr const char16_t* kStatName[4] = {u"SkillStat2", u"SkillStat3", u"SkillStat4",
                                          u"SkillStat1"};

// A skillId of 0 is an empty card, and an agentId of 0 asks for the description without a level.
// Bit 0 of flags greys the icon; the flags as a whole choose the tag text.
struct CardRec {
    FrameId frame;
    uint32_t skillId, flags, agentId;
};

// The card's two forms as this client lays them out; a form file that
// defines them first wins.
void pDefineForms(FrameId frame) {
    const uint32_t byId = FR_FORM_BY_CHILD_ID;
    // The rows both forms share, then the description below the name or below the tag.
    FrFormDefinition rows[8] = {
        {GM_SKCARD_ICON, 4, 4, 56, 56, byId, 0, 0},
        {GM_SKCARD_NAME, 66, 4, 140, 18, byId, 0, 0},
        {4, 206, 4, 35, 18, byId, 0, 0},
        {1, 241, 4, 35, 18, byId, 0, 0},
        {2, 276, 4, 35, 18, byId, 0, 0},
        {3, 311, 4, 35, 18, byId, 0, 0},
    };
    // Slot 6 holds the description for the first form and is then overwritten with the tag for the
    // second, so the two definitions must stay in this order. The tag pushes the description down
    // by 16 and shortens it by 16; its lower edge stays at 141 in both forms.
    rows[6] = {GM_SKCARD_DESC, 66, 24, 280, 117, byId, 0, 0};
    FrDefineForm(frame, kFormNoTag, 350, 145, 7, rows);
    rows[6] = {GM_SKCARD_TAG, 66, 22, 280, 16, byId, 0, 0};
    rows[7] = {GM_SKCARD_DESC, 66, 40, 280, 101, byId, 0, 0};
    FrDefineForm(frame, kFormTag, 350, 145, 8, rows);
}

// The description's text frame sits inside the view, so it is fetched through the view and not by
// a child id of the card.
FrameId pDescText(const CardRec* r) {
    const FrameId view = FrGetChild(r->frame, GM_SKCARD_DESC);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

void pRefresh(CardRec* r) {
    // An empty card keeps these values, which replace the texts of the skill shown before.
    EncodedText desc = TextEncodeId(GM_SK_TEXT_EMPTY), name = desc;
    if (r->skillId) {
        desc = r->agentId ? GmSkGetDescriptionAtLevel(r->skillId,
                                                      GmSkGetAttributeLevel(r->skillId, r->agentId))
                          : GmSkGetDescription(r->skillId);
        name = TextEncodeId(ConstSkillGet(r->skillId)[CONST_SKILL_WORD_NAME]);
    }
    if (const FrameId text = pDescText(r)) CtlTextMlSetText(text, desc);
    CtlTextSetText(FrGetChild(r->frame, GM_SKCARD_NAME), name);
    const FrameId tag = FrGetChild(r->frame, GM_SKCARD_TAG);
    const uint32_t tagText = GmSkListStatusText(r->flags);
    const EncodedText t = tagText ? TextEncodeId(tagText) : nullptr;
    // A status without a text id and one whose text is empty both count as no tag. The tag's
    // visibility and the form change together, or the description would overlap the tag or leave a
    // gap.
    if (t && t[0]) {
        CtlTextSetText(tag, t);
        FrShow(tag, 1);
        FrSetForm(r->frame, kFormTag);
    } else {
        FrShow(tag, 0);
        FrSetForm(r->frame, kFormNoTag);
    }
}

void pImageState(const CardRec* r) {
    const FrameId icon = FrGetChild(r->frame, GM_SKCARD_ICON);
    FrSendMsg(icon, GM_SK_IMAGE_GREYED, r->flags & 1, 0);
}

// Used when the skill changes. The stats are made before pRefresh, so the form it sets is applied
// with the new children present.
void pRebuild(CardRec* r) {
    const FrameId icon = FrGetChild(r->frame, GM_SKCARD_ICON);
    FrSendMsg(icon, GM_SK_IMAGE_SKILL, r->skillId, 0);
    FrSendMsg(icon, GM_SK_IMAGE_NOT_ALLOWED, GmSkIsAllowed(r->skillId) ? 0 : 1, 0);
    // The old stats go first because the new ones take the same child ids. Skill 0 ends here with
    // no stats at all.
    for (uint32_t child : {4u, 3u, 2u, 1u}) FrDestroy(FrGetChild(r->frame, child));
    if (r->skillId) {
        uint32_t kinds[4];
        GmSkListStatKinds(r->skillId, kinds);
        for (uint32_t i = 0; i < 4; ++i) {
            // This kind marks a column the skill does not use. Its cell stays empty and the other
            // stats keep their places, since the forms place children by id.
            if (kinds[i] == 0xFFFFFFFFu) continue;
            const GmSkStatCreate c{r->skillId, kinds[i]};
            const FrameId s = FrCreate(r->frame, 0, kStatChild[i], GmCtlSkStatProc,
                                       reinterpret_cast<FrWord>(&c), kStatName[i]);
            FrSetMouseFlags(s, 0, 0xFFFFFFFFu);
        }
    }
    pRefresh(r);
    // Scrolls back to the top, or the new description would open at the position left by the
    // previous one.
    if (const FrameId view = FrGetChild(r->frame, GM_SKCARD_DESC))
        FrSendMsg(view, CTLVIEW_SETVPOS, 0, 0);
}

void pCreate(CardRec* r) {
    const FrameId frame = r->frame;
    const FrameId icon = FrCreate(frame, 0, GM_SKCARD_ICON, GmCtlSkImageProc, 0, u"ImgIcon");
    FrSetMouseFlags(icon, 0, 0xFFFFFFFFu);
    // Passed by address from the stack, so it must last until FrCreate returns.
    const CtlViewContent content{0, CtlTextMlProc, 0};
    FrCreate(frame, 0x8000, GM_SKCARD_DESC, UiCtlView, reinterpret_cast<FrWord>(&content),
             u"TxtDesc");
    const FrameId name = FrCreate(frame, 0x20000, GM_SKCARD_NAME, CtlTextProc, 0, u"TxtName");
    FrSetFont(name, 8);
    const FrameId tag = FrCreate(frame, 0x22000, GM_SKCARD_TAG, CtlTextProc, 0, u"TxtTag");
    FrSetFont(tag, 2);
    FrShow(tag, 0);
    pDefineForms(frame);
    FrSetForm(frame, kFormNoTag);
    // No skill is set yet, so this fills in the empty texts; stats first appear with
    // GM_SKCARD_SKILL.
    pRefresh(r);
    FrSubscribe(frame, CHAR_EVENT_ATTRIBUTE);
    FrSubscribe(frame, CHAR_EVENT_TITLE);
    FrSubscribe(frame, PR_EVENT_FLAG);
}

void pMouseDown(CardRec* r, const FrameMouseMsg* m) {
    if (!r->skillId || !m || m->button != 0) return;
    // Copied because a parent's handler may destroy the card and free r; the validity checks below
    // need the id without reading the record.
    const FrameId frame = r->frame;
    // Starts as 0, so a parent that does not answer refuses the drag.
    uint32_t allowed = 0;
    FrNotifyParent(frame, 7, 0, reinterpret_cast<FrWord>(&allowed));
    if (!FrIsValid(frame) || !allowed) return;
    // The icon's size in both forms, used for the cursor image unless the parent writes another.
    FrSize size{56, 56};
    FrNotifyParent(frame, 6, 0, reinterpret_cast<FrWord>(&size));
    if (!FrIsValid(frame)) return;
    if (const FrameId cursor = GmSkListCursorImage(size))
        FrSendMsg(cursor, GM_SK_IMAGE_SKILL, r->skillId, 0);
    GmSkListDragSkill(frame, r->skillId, r->agentId, m->button);
}

}  // namespace

// Cases that break, such as creation and destruction, go on to FrDefProc; those that return 0 end
// here.
uint32_t GmCtlSkCardProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(GmSkRecMake<CardRec>(msg));
            break;
        case FR_MSG_DESTROY:
            GmSkRecFree<CardRec>(msg);
            break;
        case FR_MSG_MOUSE_DOWN:
            pMouseDown(GmSkRecGet<CardRec>(msg), reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_DRAG_END:
            FrCloseCursorFrame();
            break;
        case GM_SKCARD_AGENT: {
            CardRec* r = GmSkRecGet<CardRec>(msg);
            if (r->agentId == uint32_t(w)) return 0;
            r->agentId = uint32_t(w);
            pRefresh(r);
            return 0;
        }
        case GM_SKCARD_FLAGS: {
            CardRec* r = GmSkRecGet<CardRec>(msg);
            const uint32_t flags = uint32_t(w) & 7;
            // Limits the work to the bits that differ: going from 1 to 3 changes bit 1 alone, so
            // the texts are refreshed and the icon is left as it is.
            const uint32_t changed = flags ^ r->flags;
            if (!changed) return 0;
            r->flags = flags;
            if (changed & 1) pImageState(r);
            if (changed & 6) pRefresh(r);
            return 0;
        }
        case GM_SKCARD_SKILL: {
            CardRec* r = GmSkRecGet<CardRec>(msg);
            const uint32_t skill = uint32_t(w);
            // The id is later used to look up the skill's constant row, so a value out of range is
            // refused here and the card keeps its current skill.
            if (skill >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "GmCtlSkCard: skill %u out of range", skill);
                return 0;
            }
            // Sending the same skill again keeps the stats and the scroll position.
            if (r->skillId == skill) return 0;
            r->skillId = skill;
            pRebuild(r);
            return 0;
        }
        case CHAR_EVENT_ATTRIBUTE: {
            CardRec* r = GmSkRecGet<CardRec>(msg);
            const auto* attribute = reinterpret_cast<const uint32_t*>(l);
            // The level in the description comes from this agent, so changes to other agents are
            // ignored; l must point to the attribute that changed.
            if (!r->skillId || uint32_t(w) != r->agentId || !attribute) return 0;
            if (*attribute == ConstRowByte(ConstSkillGet(r->skillId), CONST_SKILL_BYTE_ATTRIBUTE))
                pRefresh(r);
            return 0;
        }
        case CHAR_EVENT_TITLE: {
            CardRec* r = GmSkRecGet<CardRec>(msg);
            if (r->skillId &&
                uint32_t(w) == ConstRowByte(ConstSkillGet(r->skillId), CONST_SKILL_BYTE_TITLE))
                pRefresh(r);
            return 0;
        }
        case PR_EVENT_FLAG:
            // Other preferences do not affect the card. The refresh fetches the description again.
            if (uint32_t(w) == kPrefDescriptionStyle) pRefresh(GmSkRecGet<CardRec>(msg));
            return 0;
    }
    return FrDefProc(msg, w, l);
}
