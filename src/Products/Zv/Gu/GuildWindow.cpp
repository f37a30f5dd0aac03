/*
 * Builds the guild window as a tree of frames whose procedures share the client's guild records
 * and look them up by child id. GuildWindow creates the transaction store, then pRebuild picks the
 * tabbed navigation for a guild member or the invitation page for a player without a guild. Roster
 * events pass from pRosterProc through the category list to pCategoryProc and its member rows, and
 * selections and double clicks travel back up as notices. Invitations are sent, accepted and
 * declined as guild transactions, and their completion events give the buttons back. Procedures
 * subscribe to events when created and recompute their texts from the current records.
 */
#include "Products/Zv/Gu/GuildWindow.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gu/GuildAlliance.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gu/GuildMember.h"
#include "Products/Zv/Gu/GuildRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/MsCli.h"
#include "platform/OsTime.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The layouts count in this row height. pCategoryHeight and the category's layout both use
// multiples of it, so a change here keeps the measured height and the placement in step.
constexpr float kLine = 22;
constexpr float kIndent = 16;
constexpr uint32_t kColourNormal = 0xFFF0F0F0, kColourSelected = 0xFFFFEAB8;
constexpr uint32_t kTextGuildTitle = 510, kTextTravel = 511, kTextTravelLeave = 512;
constexpr uint32_t kTextCreateTitle = 526, kTextCreate = 527, kTextStatusLine = 31242;
constexpr uint32_t kTextNone = 537, kTextNoName = 100267;
// Indexed by the GUILD_PAGE constants in pNavProc, so the order must follow their values and not
// the order in which the tabs are added.
constexpr uint32_t kTabTexts[4] = {535, 536, 534, 533};
constexpr uint32_t kTravelStatus = 40;

// ---- Helpers ----------------------------------------------------------------------

// The room a frame's layout places its children in: its client rectangle,
// inside its margins (a page's children stood over its tabs by the margins).
FrSize pSize(FrameId f) {
    // Heights are top minus bottom, so y grows upwards. The layouts therefore start at the height
    // and subtract to go down. Negative sizes become 0.
    const FrameRect c = FrRectGetClient(f);
    return FrSize{std::max(c.right - c.left, 0.0f), std::max(c.top - c.bottom, 0.0f)};
}

FrameId pText(FrameId parent, uint32_t style, uint32_t id, const char16_t* name, EncodedText text,
              uint32_t colour = kColourNormal) {
    const FrameId t = FrCreate(parent, style, id, CtlTextProc, 0, name);
    CtlTextSetText(t, text);
    // The message carries the address of the colour parameter, which is valid only until pText
    // returns.
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    return t;
}

FrameId pButton(FrameId parent, uint32_t id, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8000, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// Stacks the visible children in the order given from the top, each a line
// high unless height says otherwise; returns the height used.
float pStack(FrameId frame, const std::vector<FrameId>& rows, float left = 0,
             float (*height)(FrameId) = nullptr) {
    const FrSize size = pSize(frame);
    float y = size.height;
    for (FrameId r : rows) {
        // Null and hidden frames take no room, so callers can pass children that may not exist.
        if (!r || !FrIsVisible(r)) continue;
        const float h = height ? height(r) : kLine;
        // A row's position is its lower edge, so y is lowered before placing. In a frame 100 high,
        // three rows of 22 land at 78, 56 and 34, and 66 is returned.
        y -= h;
        FrSetPosition(r, FrPoint{left, y}, FrSize{std::max(size.width - left, 0.0f), h});
    }
    return size.height - y;
}

std::vector<FrameId> pChildren(FrameId parent) {
    // The children are gathered into a list of their own first, so callers can send them messages
    // or count them without holding a place in the sibling chain.
    std::vector<FrameId> out;
    for (FrameId c = FrGetRelative(parent, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(parent, FR_REL_NEXT_CREATED, c))
        out.push_back(c);
    return out;
}

const char16_t* pOrEmpty(const char16_t* s) { return s ? s : u""; }

// Null while no context exists. Callers must cope with that: categories then count as open and the
// chosen page is not remembered.
GuildContext* pContext() { return GuildContextExists() ? GuildContextGet() : nullptr; }

// The local date of a packed date word (none while the game's texts are not installed).
EncodedText pDateText(uint32_t packed) {
    const uint64_t t = OsTimePackedToFileTime(packed);
    // The 64-bit file time is handed over as its low half followed by its high half.
    const EncodedText text = ConstTimeFormatDateText(uint32_t(t), uint32_t(t >> 32));
    return text ? text : TextEncodeId(kTextNoName);
}

// ---- Invite form ------------------------------------------------------------------

constexpr GuildInviteKindRow kInviteKinds[3] = {
    {1000, 28231, 32, GUILD_OP_INVITE_GUILD_TO_ALLIANCE, 523},
    {100, 28232, 20, GUILD_OP_INVITE_MEMBER, 524},
    {100, 28233, 20, GUILD_OP_INVITE_GUEST, 525},
};

// Child ids of the confirm box. The notification handler tells the two buttons apart by them.
enum : uint32_t { kConfirmOk = 0, kConfirmCancel = 1, kConfirmText = 2 };
constexpr uint32_t kNotifyConfirmed = GUILD_CONFIRM_NOTIFY_OK;

}  // namespace

// Asks a yes or no question and reports the answer to its parent as a notification, then removes
// itself. The create parameter is the encoded question; without one the prompt stays empty.
uint32_t GuildConfirmBox(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // At creation w points to a word that holds the parameter, so it is read through once
            // to get the text.
            const auto text =
                w ? reinterpret_cast<EncodedText>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
            const FrameId t = FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, kConfirmText, CtlTextMlProc, 0,
                                       u"TxtPrompt");
            if (text) CtlTextMlSetText(t, text);
            pButton(f, kConfirmOk, u"BtnOk", TEXT_YES);
            pButton(f, kConfirmCancel, u"BtnCancel", TEXT_NO);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->code == FR_NOTIFY_ACTIVATED &&
                (n->childId == kConfirmOk || n->childId == kConfirmCancel)) {
                // The parent is told before the box goes, and its handler may destroy the box
                // itself, as pInvite does with an old one. Hence the validity test before
                // FrDestroy, and the return that skips FrDefProc for a frame that is gone.
                FrNotifyParent(f,
                               n->childId == kConfirmOk ? kNotifyConfirmed
                                                        : uint32_t{GUILD_CONFIRM_NOTIFY_CANCEL},
                               0, 0);
                if (FrIsValid(f)) FrDestroy(f);
                return 0;
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            // The prompt takes the room above the bottom line, which the two buttons share in
            // halves.
            if (const FrameId t = FrGetChild(f, kConfirmText))
                FrSetPosition(t, FrPoint{0, kLine},
                              FrSize{s.width, std::max(s.height - kLine, 0.f)});
            const float half = s.width / 2;
            if (const FrameId b = FrGetChild(f, kConfirmOk))
                FrSetPosition(b, FrPoint{0, 0}, FrSize{half, kLine});
            if (const FrameId b = FrGetChild(f, kConfirmCancel))
                FrSetPosition(b, FrPoint{half, 0}, FrSize{half, kLine});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

namespace {

// Starts the operation of this form's kind with the typed name and resets the form. It is reached
// directly from pInvite or after the confirm box reports yes.
void pInviteSubmit(FrameId f) {
    const uint32_t kind = FrGetUserData(f);
    const GuildInviteKindRow& row = GuildInviteKind(kind);
    const FrameId edit = FrGetChild(f, GUILD_INVITE_EDIT);
    char16_t name[GU_NAME_CHARS + 1] = {};
    // The count is one above the longest name, which leaves room for the terminator in the zeroed
    // buffer.
    CtlEditGetText(edit, row.maxLength + 1, name);
    // An empty name starts nothing, yet the form is reset below all the same.
    if (name[0] && GuildTransactionExists())
        GuildTransactionStart(row.op, reinterpret_cast<uintptr_t>(name), name);
    // Starting the operation can run other handlers, so the edit is tested again before it is
    // cleared. The button is disabled to match the empty text.
    if (FrIsValid(edit)) CtlEditSetText(edit, u"");
    if (const FrameId b = FrGetChild(f, GUILD_INVITE_BUTTON)) FrEnable(b, 0);
}

// The amount as the item names write money (none while the game's texts are
// not installed).
EncodedText pMoney(uint32_t amount) {
    const EncodedText text = ItemNameFormatMoney(amount, 0);
    return text ? text : TextEncodeId(kTextNoName);
}

void pInvite(FrameId f) {
    // Ends in one of three ways: a box naming the missing amount, a box asking for confirmation,
    // or an immediate submit.
    const GuildInviteKindRow& row = GuildInviteKind(FrGetUserData(f));
    // Boxes left from an earlier press go first, so their child ids are free and no outdated
    // amount stays on show.
    FrDestroy(FrGetChild(f, GUILD_INVITE_SHORT_BOX));
    FrDestroy(FrGetChild(f, GUILD_INVITE_CONFIRM_BOX));
    const uint32_t gold = ItCliGetGoldCharacter();
    // Comparing first keeps the unsigned subtraction below from wrapping. A cost of 100 with 30
    // gold reports 70 missing, while exactly 100 gold is enough.
    if (row.cost > gold) {
        UiErrorMsgBoxCreate(
            f, GUILD_INVITE_SHORT_BOX,
            TextEncodeFmt(row.shortText, TEXT_PARAM_TEXT1, pMoney(row.cost - gold), TEXT_PARAM_END),
            0, 0);
        return;
    }
    // A free invitation, or one whose kind has no real confirmation text, skips the question.
    if (row.cost != 0 && row.confirmText != kTextNoName) {
        const EncodedText text =
            TextEncodeFmt(row.confirmText, TEXT_PARAM_TEXT1, pMoney(row.cost), TEXT_PARAM_END);
        // Nothing is sent yet. The answer comes back to GuildInviteEdit as a notification of this
        // child, and that handler submits.
        const FrameId box = FrCreate(f, 0, GUILD_INVITE_CONFIRM_BOX, GuildConfirmBox,
                                     reinterpret_cast<FrWord>(text), u"Confirm");
        FrPushHandler(box, UiCtlDlg, 1);
        return;
    }
    pInviteSubmit(f);
}

}  // namespace

const GuildInviteKindRow& GuildInviteKind(uint32_t kind) {
    // The table has three rows, 0 to 2. GuildInviteEdit uses 3 when it gets no create parameter,
    // and that value fails here.
    ASSERTMSG(kind < 3, "GuildInviteEdit: kind out of range");
    return kInviteKinds[kind];
}

uint32_t GuildInviteEdit(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const uint32_t kind = w ? uint32_t(*reinterpret_cast<const FrWord*>(w)) : 3;
            const GuildInviteKindRow& row = GuildInviteKind(kind);
            // The kind is kept as the frame's user data, from which pInvite and pInviteSubmit read
            // it back. It is the form's only state besides its children.
            FrSetUserData(f, kind);
            const FrameId b =
                pButton(f, GUILD_INVITE_BUTTON, u"BtnInvite", GuildOpNameText(row.op));
            // The edit starts empty, so the button starts disabled; the edit's change notice
            // enables it.
            FrEnable(b, 0);
            const FrameId e = FrCreate(f, 0x24B800, GUILD_INVITE_EDIT, UiCtlEdit, 0, u"EditInvite");
            FrSendMsg(e, CTLEDIT_SETMAXLENGTH, row.maxLength + 1, 0);
            // The gold child exists only for a kind that costs something, and the layout tests for
            // the child instead of the cost.
            if (row.cost) {
                const FrameId g = FrCreate(f, 0x8400, GUILD_INVITE_GOLD, GmGold, 0, u"Gold");
                FrSendMsg(g, GM_GOLD_MSG_SET, row.cost, 0);
            }
            // All mouse input but the wheel, which the scrolling view around
            // the categories takes, as it does over the rows.
            FrSetMouseFlags(f, ~0u & ~uint32_t{FR_MOUSE_WHEEL}, 0);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            if (n->childId == GUILD_INVITE_EDIT && n->code == CTLEDIT_NOTIFY_CHANGED) {
                // One character and its terminator are enough to tell whether the edit is empty.
                char16_t first[2] = {};
                CtlEditGetText(n->frame, 2, first);
                FrEnable(FrGetChild(f, GUILD_INVITE_BUTTON), first[0] != 0);
            } else if (n->childId == GUILD_INVITE_EDIT && n->code == CTLEDIT_NOTIFY_ENTER) {
                const FrameId b = FrGetChild(f, GUILD_INVITE_BUTTON);
                // Enter goes through the button's click, so it follows the same path as the mouse
                // and does nothing while the button is disabled.
                if (FrIsEnabled(b)) FrSendMsg(b, CTLBTN_CLICK, 0, 0);
            } else if (n->childId == GUILD_INVITE_BUTTON && n->code == FR_NOTIFY_ACTIVATED) {
                pInvite(f);
            } else if (n->childId == GUILD_INVITE_CONFIRM_BOX && n->code == kNotifyConfirmed) {
                // The name is read from the edit at this point, so a change made while the
                // question was open counts.
                pInviteSubmit(f);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            const float goldWidth = FrGetChild(f, GUILD_INVITE_GOLD) ? 90.f : 0.f;
            const float buttonWidth = 90;
            // The edit gets what the fixed columns leave. At a width of 400 with a cost it is 220
            // wide, the gold starts at 220 and the button at 310; without a cost the edit is 310
            // wide.
            const float editWidth = std::max(s.width - goldWidth - buttonWidth, 0.f);
            if (const FrameId e = FrGetChild(f, GUILD_INVITE_EDIT))
                FrSetPosition(e, FrPoint{0, 0}, FrSize{editWidth, s.height});
            if (const FrameId g = FrGetChild(f, GUILD_INVITE_GOLD))
                FrSetPosition(g, FrPoint{editWidth, 0}, FrSize{goldWidth, s.height});
            if (const FrameId b = FrGetChild(f, GUILD_INVITE_BUTTON))
                FrSetPosition(b, FrPoint{editWidth + goldWidth, 0}, FrSize{buttonWidth, s.height});
            // The boxes hang below the form at a negative y, from -88 to 0, and take no room from
            // its controls.
            for (uint32_t box :
                 {uint32_t{GUILD_INVITE_SHORT_BOX}, uint32_t{GUILD_INVITE_CONFIRM_BOX}})
                if (const FrameId c = FrGetChild(f, box))
                    FrSetPosition(c, FrPoint{0, -4 * kLine}, FrSize{s.width, 4 * kLine});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Invitations --------------------------------------------------------------------

namespace {

constexpr uint32_t kGuestLifetime = 480;  // minutes
constexpr uint32_t kTextHoursLeft = 519, kTextMinutesLeft = 520, kTextInviter = 522;
constexpr uint32_t kTimerTimeLeft = 0;

// State of one invitation list, owned by the frame through msg->instance from creation until
// FR_MSG_DESTROY. It holds indices and transaction ids but no record pointers, so a record that
// goes away leaves nothing dangling here.
struct InviteList {
    uint32_t kind = 3;
    // Transaction id of the accept under way, or 0. While it is set, Accept is disabled for
    // whichever row is selected.
    uint32_t pendingAccept = 0;
    uint32_t selected = 0;                            // invitation index + 1, 0 none
    std::vector<std::pair<uint32_t, uint32_t>> busy;  // index, transaction
};

InviteList* pList(const FrameMsg* msg) { return reinterpret_cast<InviteList*>(*msg->instance); }

// Returns 0 for an invitation that is not busy. That is unambiguous because pAccept and pDecline
// store nonzero ids only.
uint32_t pBusy(const InviteList& s, uint32_t index) {
    for (const auto& [i, t] : s.busy)
        if (i == index) return t;
    return 0;
}

EncodedText pTimeLeftText(const GuCliInvitation* r) {
    // At most one of the two values comes back nonzero, so the text names hours while there are
    // any and minutes otherwise. An expired invitation reads 0 minutes.
    uint32_t hours = 0, minutes = 0;
    GuildInvitationTimeLeft(r->ageMinutes, r->receiptMs, TimeGetMs(), &hours, &minutes);
    return hours ? TextEncodeFmt(kTextHoursLeft, TEXT_PARAM_NUM1, hours, TEXT_PARAM_END)
                 : TextEncodeFmt(kTextMinutesLeft, TEXT_PARAM_NUM1, minutes, TEXT_PARAM_END);
}

// One invitation: the guild, who invited, and for guests the time left.
uint32_t pInvitationRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter is the record's address, reached through the word w points to.
            // The row does not keep it; later updates look the record up by child id.
            const auto* r =
                reinterpret_cast<const GuCliInvitation*>(*reinterpret_cast<const FrWord*>(w));
            pText(f, 0x20000, 0, u"TxtGuild",
                  TextEncodeFmt(kTextGuildTitle, TEXT_PARAM_STR1, r->guildName, TEXT_PARAM_STR2,
                                r->tag, TEXT_PARAM_END));
            const FrameId by =
                pText(f, 0x20000, 1, u"TxtInviter",
                      TextEncodeFmt(kTextInviter, TEXT_PARAM_STR1, r->inviter, TEXT_PARAM_TEXT2,
                                    pDateText(r->date), TEXT_PARAM_END));
            FrSetFont(by, 2);
            // Invitations of kind 1 run out, so they get a countdown text and the timer that
            // refreshes it.
            if (r->kind == 1) {
                const FrameId t = pText(f, 0x22000, 2, u"TxtTime", pTimeLeftText(r));
                FrSetFont(t, 2);
                FrSetTimer(f, kTimerTimeLeft, 30);
            }
            break;
        }
        case FR_MSG_TIMER:
            // The row's child id is the invitation index. The record may already be gone when the
            // timer fires, and then the text stays as it was.
            if (const GuCliInvitation* r = GuCliGetInvitation(FrGetChildId(f)))
                if (const FrameId t = FrGetChild(f, 2)) CtlTextSetText(t, pTimeLeftText(r));
            break;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Sends 8 for a double click and 7 for a single press of button 0, with the invitation
            // index as the first word.
            if (m && m->button == 0) FrNotifyParent(f, m->dbl ? 8 : 7, FrGetChildId(f), 0);
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            // This is half the height: a row of 44 gives two lines of 22. The time text covers the
            // right half of the lower line, next to the inviter.
            const float third = s.height / 2;
            if (const FrameId c = FrGetChild(f, 0))
                FrSetPosition(c, FrPoint{0, third}, FrSize{s.width, third});
            if (const FrameId c = FrGetChild(f, 1))
                FrSetPosition(c, FrPoint{0, 0}, FrSize{s.width, third});
            if (const FrameId c = FrGetChild(f, 2))
                FrSetPosition(c, FrPoint{s.width / 2, 0}, FrSize{s.width / 2, third});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pInvitationRowsProc(FrameMsg* msg, FrWord w, FrWord l) {
    // Rows are two lines high, 44, to match the two halves that pInvitationRowProc lays out.
    if (msg->msgId == FR_MSG_LAYOUT)
        pStack(msg->frameId, pChildren(msg->frameId), 0, [](FrameId) { return 2 * kLine; });
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // A row's parent is this frame and not the invitation list, so the press must be passed
        // on. word1 still carries the invitation index.
        if (n && (n->code == 7 || n->code == 8)) FrNotifyParent(msg->frameId, n->code, n->word1, 0);
    }
    return FrDefProc(msg, w, l);
}

// Who may accept depends on the kind: kind 0 needs the guild leader, kind 1 a map that allows
// travel. For the rest the button is shown to everyone.
bool pShowAccept(uint32_t kind) {
    if (kind == 0) return GuCliGetOwnRank() == GU_RANK_LEADER;
    if (kind == 1) return GuildTravelAllowed();
    return true;
}
// Kind 1 has no decline button. Kind 0 needs the leader here as well.
bool pShowDecline(uint32_t kind) {
    if (kind == 0) return GuCliGetOwnRank() == GU_RANK_LEADER;
    return kind == 2;
}

// Recomputes both buttons and the row colours from the state, so it must run after a change to the
// selection, the pending operations or the player's rank.
void pRefreshButtons(FrameId f, const InviteList& s) {
    // A selection counts only while its record still exists. The test for 0 comes first, so the
    // index 0 - 1 is never looked up.
    const bool selected = s.selected != 0 && GuCliGetInvitation(s.selected - 1);
    const bool free = selected && pBusy(s, s.selected - 1) == 0;
    if (const FrameId a = FrGetChild(f, GUILD_INVITES_ACCEPT)) {
        FrShow(a, pShowAccept(s.kind));
        // Accept waits for the selected invitation to be free and for any other accept to end.
        // Decline below needs only the first of these.
        FrEnable(a, pShowAccept(s.kind) && free && s.pendingAccept == 0);
    }
    if (const FrameId d = FrGetChild(f, GUILD_INVITES_DECLINE)) {
        FrShow(d, pShowDecline(s.kind));
        FrEnable(d, pShowDecline(s.kind) && free);
    }
    const FrameId rows = FrGetChild(f, GUILD_INVITES_ROWS);
    for (FrameId r : pChildren(rows)) {
        // Child ids are indices from 0 while the selection counts from 1, so a selection of 0
        // matches no row.
        const uint32_t colour = FrGetChildId(r) + 1 == s.selected ? kColourSelected : kColourNormal;
        if (const FrameId t = FrGetChild(r, 0))
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }
    FrInvalidateLayout(f);
}

void pAddInvitation(FrameId f, const InviteList& s, const GuCliInvitation* r) {
    // Events reach lists of different kinds, so each list takes just the invitations of its own.
    if (!r || r->kind != s.kind) return;
    const FrameId rows = FrGetChild(f, GUILD_INVITES_ROWS);
    // An invitation that already has a row is not added twice.
    if (FrGetChild(rows, r->index)) return;
    // The index becomes the row's child id. The timer, the selection and the removal event all
    // find the row or its record by it.
    FrCreate(rows, 0, r->index, pInvitationRowProc, reinterpret_cast<FrWord>(r), nullptr);
}

void pAccept(FrameId f, InviteList& s) {
    // The button's state decides: a second press (or a double click) while
    // an accept is pending does nothing.
    const FrameId button = FrGetChild(f, GUILD_INVITES_ACCEPT);
    // pRefreshButtons has already folded rank, travel, busy rows and a pending accept into this
    // state, so a double click on a row passes the same conditions as a press of the button.
    if (!button || !FrIsVisible(button) || !FrIsEnabled(button)) return;
    const GuCliInvitation* r = s.selected ? GuCliGetInvitation(s.selected - 1) : nullptr;
    if (!r) return;
    // Accepting kind 1 means travelling to the guild's hall, so it broadcasts the key and starts
    // no transaction. Without a key nothing is sent.
    if (s.kind == 1) {
        if (r->hasKey) FrBroadcast(GUILD_EVENT_TRAVEL_HALL, reinterpret_cast<FrWord>(r->key), 0);
    } else if (GuildTransactionExists()) {
        // The index is copied first, so nothing reads r once the operation has started.
        const uint32_t index = r->index;
        const uint32_t op =
            s.kind == 2 ? GUILD_OP_ACCEPT_GUILD_INVITE : GUILD_OP_ACCEPT_ALLIANCE_INVITE;
        const uint32_t id = GuildTransactionStart(op, index, r->guildName);
        // An id of 0 means nothing was started, and nothing is marked as pending. The frame is
        // tested before s is touched, because s is freed together with it.
        if (id && FrIsValid(f)) {
            s.pendingAccept = id;
            s.busy.emplace_back(index, id);
        }
    }
    if (FrIsValid(f)) pRefreshButtons(f, s);
}

void pDecline(FrameId f, InviteList& s) {
    const FrameId button = FrGetChild(f, GUILD_INVITES_DECLINE);
    // No visibility test is needed here, because pRefreshButtons disables the decline button
    // whenever it hides it.
    if (!button || !FrIsEnabled(button) || !GuildTransactionExists()) return;
    const GuCliInvitation* r = s.selected ? GuCliGetInvitation(s.selected - 1) : nullptr;
    if (!r) return;
    const uint32_t index = r->index;
    const uint32_t op =
        s.kind == 2 ? GUILD_OP_DECLINE_GUILD_INVITE : GUILD_OP_DECLINE_ALLIANCE_INVITE;
    const uint32_t id = GuildTransactionStart(op, index, r->guildName);
    // pendingAccept stays untouched, so declining one invitation does not hold up accepting
    // another.
    if (id && FrIsValid(f)) s.busy.emplace_back(index, id);
    if (FrIsValid(f)) pRefreshButtons(f, s);
}

}  // namespace

// Splits what is left of a guest invitation into whole hours or, in the last hour, minutes. Both
// are 0 once it has run out.
void GuildInvitationTimeLeft(uint32_t ageMinutes, uint32_t receiptMs, uint32_t nowMs,
                             uint32_t* hours, uint32_t* minutes) {
    // The age at receipt plus the whole minutes since then. The clock difference is unsigned and
    // survives a wrap, and the 64-bit sum cannot overflow.
    const uint64_t age = uint64_t(ageMinutes) + (nowMs - receiptMs) / 60000u;
    *hours = 0;
    *minutes = 0;
    // Leaving here also keeps the subtraction below from going under zero.
    if (age >= kGuestLifetime) return;
    const uint32_t left = kGuestLifetime - uint32_t(age);
    // Hours are rounded up, since 539 is 480 + 59. An age of 120 leaves 360 minutes and gives 419
    // / 60 = 6 hours; an age of 419 leaves 61 and gives 2; an age of 421 leaves 59 and is shown in
    // minutes.
    if (left >= 60)
        *hours = (539 - uint32_t(age)) / 60;
    else
        *minutes = left;
}

uint32_t GuildInvitationList(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* s = new InviteList;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // A missing create parameter gives kind 3, which has no header of its own and falls
            // back to text 100267.
            s->kind = w ? uint32_t(*reinterpret_cast<const FrWord*>(w)) : 3;
            static constexpr uint32_t kHeaders[3] = {517, 530, 27727};
            pText(f, 0x28000, GUILD_INVITES_HEADER, u"TxtHeader",
                  TextEncodeId(s->kind < 3 ? kHeaders[s->kind] : kTextNoName));
            FrCreate(f, 0, GUILD_INVITES_ROWS, pInvitationRowsProc, 0, u"ListInvites");
            pButton(f, GUILD_INVITES_ACCEPT, u"BtnAccept", s->kind == 1 ? 518 : 528);
            pButton(f, GUILD_INVITES_DECLINE, u"BtnDecline", 529);
            // Invitations already known are added from the records, later ones by event. This has
            // to follow the creation of the rows frame, in which pAddInvitation places them.
            uint32_t cursor = 0;
            while (const GuCliInvitation* r = GuCliNextInvitation(&cursor))
                pAddInvitation(f, *s, r);
            for (uint32_t e : {uint32_t{GU_EVENT_INVITATION}, uint32_t{GU_EVENT_INVITATION_GONE},
                               uint32_t{GU_EVENT_RANK}, uint32_t{GU_EVENT_REQUEST_DONE}})
                FrSubscribe(f, e);
            // Runs last in the creation, when both buttons and the rows exist, and sets their
            // first visible and enabled state.
            pRefreshButtons(f, *s);
            return 0;
        }
        case FR_MSG_DESTROY:
            // Frees the state made at creation; handlers that call pList rely on its not running
            // again after this.
            delete pList(msg);
            *msg->instance = 0;
            break;
        case GU_EVENT_INVITATION:
            pAddInvitation(f, *pList(msg), reinterpret_cast<const GuCliInvitation*>(w));
            pRefreshButtons(f, *pList(msg));
            return 0;
        case GU_EVENT_INVITATION_GONE: {
            InviteList& s = *pList(msg);
            // w is the invitation index, which is the row's child id.
            FrDestroy(FrGetChild(FrGetChild(f, GUILD_INVITES_ROWS), uint32_t(w)));
            // Without this a later invitation with the same index would appear already selected.
            if (s.selected == uint32_t(w) + 1) s.selected = 0;
            pRefreshButtons(f, s);
            return 0;
        }
        case GU_EVENT_RANK:
            pRefreshButtons(f, *pList(msg));
            return 0;
        case GU_EVENT_REQUEST_DONE: {
            InviteList& s = *pList(msg);
            if (l == 0) return 0;  // the invitation goes, and its row with it
            // w is the transaction id. With a nonzero result the invitation stays, so its busy
            // mark and a matching pending accept are dropped and the player can try again. Marks
            // of other transactions remain.
            if (s.pendingAccept == uint32_t(w)) s.pendingAccept = 0;
            s.busy.erase(std::remove_if(s.busy.begin(), s.busy.end(),
                                        [&](const auto& b) { return b.second == uint32_t(w); }),
                         s.busy.end());
            pRefreshButtons(f, s);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            InviteList& s = *pList(msg);
            if (n->childId == GUILD_INVITES_ROWS && (n->code == 7 || n->code == 8)) {
                // word1 is the index passed up from the row; it is stored plus one, so that 0 can
                // mean no selection.
                s.selected = uint32_t(n->word1) + 1;
                pRefreshButtons(f, s);
                // The refresh above must come first: pAccept trusts the Accept button's state,
                // which until then belonged to the row selected before.
                if (n->code == 8) pAccept(f, s);
            } else if (n->childId == GUILD_INVITES_ACCEPT && n->code == FR_NOTIFY_ACTIVATED) {
                pAccept(f, s);
            } else if (n->childId == GUILD_INVITES_DECLINE && n->code == FR_NOTIFY_ACTIVATED) {
                pDecline(f, s);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            const FrameId rows = FrGetChild(f, GUILD_INVITES_ROWS);
            // From the top come the header, a free line, the rows and the buttons. In a list 200
            // high the header starts at 178, the rows span 22 to 156 and the buttons lie below 22.
            const float rowsHeight = std::max(s.height - 2 * kLine, 0.f);
            if (const FrameId h = FrGetChild(f, GUILD_INVITES_HEADER))
                FrSetPosition(h, FrPoint{0, s.height - kLine}, FrSize{s.width, kLine});
            FrSetPosition(rows, FrPoint{0, kLine},
                          FrSize{s.width, std::max(rowsHeight - kLine, 0.f)});
            const float half = s.width / 2;
            if (const FrameId b = FrGetChild(f, GUILD_INVITES_ACCEPT))
                FrSetPosition(b, FrPoint{0, 0}, FrSize{half, kLine});
            if (const FrameId b = FrGetChild(f, GUILD_INVITES_DECLINE))
                FrSetPosition(b, FrPoint{half, 0}, FrSize{half, kLine});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Roster -------------------------------------------------------------------------

namespace {

constexpr uint32_t kTimerRoster = 0;
constexpr float kRosterTick = 60;
constexpr uint32_t kTextGuestCount = 33692, kTextCount = 35880;

bool pObserving() { return MsCliIsObserving() != 0; }

// The hint and whether the category of key offers the invite form.
uint32_t pInviteHint(uint32_t key, bool* allowed) {
    *allowed = false;
    // A hint of 0 means no text at all. Observers get neither hint nor form, and neither do the
    // other categories at the end.
    if (pObserving()) return 0;
    const uint32_t rank = GuCliGetOwnRank();
    if (key == GU_RANK_GUEST) {
        *allowed = rank >= GU_RANK_OFFICER;
        return *allowed ? 516 : 36693;
    }
    if (key == GU_RANK_INVITEE) {
        // The rank is tested before the guild's status. A lower rank reads 36694 whatever the
        // status, while an officer of a guild below status 40 reads 36695.
        if (rank < GU_RANK_OFFICER) return 36694;
        *allowed = GuCliGetGuildStatus(0) >= kTravelStatus;
        return *allowed ? 515 : 36695;
    }
    return 0;
}

EncodedText pHeaderText(uint32_t key, uint32_t count, uint32_t online) {
    const uint32_t name = GuildMemberCategoryNameText(key);
    // The leader category and an empty one show the bare name, with no count.
    if (key == GU_RANK_LEADER || count == 0) return TextEncodeId(name);
    if (key == GU_RANK_GUEST)
        return TextEncodeFmt(kTextGuestCount, TEXT_PARAM_TEXT1, TextEncodeId(name), TEXT_PARAM_NUM1,
                             count, TEXT_PARAM_END);
    // The other categories show online before total: 3 of 12 members online sends 3 and then 12.
    // Guests above show the total alone.
    return TextEncodeFmt(kTextCount, TEXT_PARAM_TEXT1, TextEncodeId(name), TEXT_PARAM_NUM1, online,
                         TEXT_PARAM_NUM2, count, TEXT_PARAM_END);
}

// The rows' order: whether row a goes after row b at this time.
uint32_t pMemberRowAfter(FrameId a, FrameId b) {
    // Rows carry the member id as their child id, so the comparison reads current records. If
    // either record is gone the answer is 0, not after.
    const GuCliMember* ma = GuCliGetMember(FrGetChildId(a));
    const GuCliMember* mb = GuCliGetMember(FrGetChildId(b));
    return ma && mb && GuildMemberAfter(ma, mb, TimeGetMs());
}

// State of one category frame, allocated at its creation and freed in FR_MSG_DESTROY.
struct MemberCategory {
    bool selectingFirst = false;  // the list asked: no notices of the selection
};

MemberCategory* pCategory(const FrameMsg* msg) {
    return reinterpret_cast<MemberCategory*>(*msg->instance);
}

FrameId pCategoryRows(FrameId f) { return FrGetChild(f, GUILD_CATEGORY_ROWS); }

// Brings everything but the rows up to date: header text, hint, invite form and the open or
// collapsed state. It starts from the current rows and rank, so it can be called after any change
// and repeated without harm.
void pCategoryApply(FrameId f) {
    const uint32_t key = FrGetChildId(f);
    const FrameId rows = pCategoryRows(f);
    uint32_t count = 0, online = 0;
    // The counts come from the rows in this category, so the header agrees with what is listed
    // below it. A nonzero status counts as online.
    for (FrameId r : pChildren(rows)) {
        ++count;
        if (const GuCliMember* m = GuCliGetMember(FrGetChildId(r)); m && m->status) ++online;
    }
    FrSendMsg(FrGetChild(f, GUILD_CATEGORY_HEADER), UI_GROUP_SET_NAME,
              reinterpret_cast<FrWord>(pHeaderText(key, count, online)), 0);
    bool allowed = false;
    const uint32_t hint = pInviteHint(key, &allowed);
    FrameId hintFrame = FrGetChild(f, GUILD_CATEGORY_HINT);
    // The hint frame exists only while there is a hint. It is created on first need, given new
    // text when the rank or status changes, and destroyed when no hint applies.
    if (hint && !hintFrame)
        hintFrame = FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, GUILD_CATEGORY_HINT, CtlTextMlProc, 0,
                             u"TxtInviteHint");
    if (hint) CtlTextMlSetText(hintFrame, TextEncodeId(hint));
    if (!hint && hintFrame) FrDestroy(hintFrame);
    const FrameId form = FrGetChild(f, GUILD_CATEGORY_FORM);
    // A form that already exists is left alone, so a name being typed survives a refresh. It is
    // destroyed as soon as inviting is no longer allowed.
    if (allowed && !form)
        FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, GUILD_CATEGORY_FORM, GuildInviteEdit,
                 key == GU_RANK_GUEST ? 2 : 1, u"InviteEdit");
    if (!allowed && form) FrDestroy(form);
    const GuildContext* c = pContext();
    // Each rank has one bit, set when collapsed, and masking with 31 keeps the shift within the
    // word. A mask of 8 collapses key 3 and leaves the others open.
    const bool open = !c || (c->collapsedMembers >> (key & 31) & 1u) == 0;
    for (uint32_t id : {uint32_t{GUILD_CATEGORY_FORM}, uint32_t{GUILD_CATEGORY_ROWS},
                        uint32_t{GUILD_CATEGORY_HINT}})
        if (const FrameId child = FrGetChild(f, id)) FrShow(child, open);
    // Children may have come, gone or been hidden, which alters the measured height as well as the
    // inner layout, so both are requested.
    FrInvalidateLayout(f);
    FrUpdateSize(f);
}

// The shown rows' height (the frame list stacks them at their measured height).
float pCategoryRowsHeight(FrameId f, float width) {
    const FrameId rows = pCategoryRows(f);
    // Hidden rows count as 0, which is what makes a collapsed category shrink to its header.
    return rows && FrIsVisible(rows) ? FrMeasure(rows, FrSize{width, 0}).height : 0;
}

float pCategoryHeight(FrameId f, float width) {
    // One line for the header and two for a visible hint or form. With both shown and no rows that
    // is 22 + 44 + 44 = 110.
    float h = kLine;
    for (uint32_t id : {uint32_t{GUILD_CATEGORY_HINT}, uint32_t{GUILD_CATEGORY_FORM}})
        if (const FrameId c = FrGetChild(f, id); c && FrIsVisible(c)) h += 2 * kLine;
    // Rows are measured at the indented width that the layout gives them, so the height asked for
    // is the height used.
    return h + pCategoryRowsHeight(f, std::max(width - kIndent, 0.f));
}

// One category of the roster: a header, an optional hint and invite form, and the sorted member
// rows. The list drives it with messages 64 and 66 to 73; where these have an answer it is written
// to the address in l, if one is given.
uint32_t pCategoryProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            *msg->instance = reinterpret_cast<uintptr_t>(new MemberCategory);
            // The category's child id is the member rank it stands for.
            const uint32_t key = FrGetChildId(f);
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, GUILD_CATEGORY_HEADER, UiCtlGroupHeader, 0,
                     u"Header");
            // The rows: a selecting frame list in the member order. It leaves
            // the wheel to the scrolling view around the categories.
            const FrameId rows = FrCreate(f, FRAME_STYLE_RESIZE_PARENT, GUILD_CATEGORY_ROWS,
                                          CtlFrameListProc, 0, u"Members");
            FrPushHandler(rows, CtlFrameListSelectProc, 0);
            // The list sorts with this comparison, so a row's place depends on the record and not
            // on when it was added.
            CtlSend78W(rows, reinterpret_cast<FrWord>(&pMemberRowAfter));
            const GuildContext* c = pContext();
            const bool open = !c || (c->collapsedMembers >> (key & 31) & 1u) == 0;
            FrSendMsg(FrGetChild(f, GUILD_CATEGORY_HEADER), UI_GROUP_SET_OPEN, open, 0);
            // Only these two categories have a hint or a form, and these depend on the player's
            // rank or the guild's status.
            if (key == GU_RANK_GUEST || key == GU_RANK_INVITEE) {
                FrSubscribe(f, GU_EVENT_RANK);
                FrSubscribe(f, GU_EVENT_STATUS);
            }
            // Comes after the header and the rows are created, because it fills the one and counts
            // the other.
            pCategoryApply(f);
            break;
        }
        case FR_MSG_DESTROY:
            delete pCategory(msg);
            *msg->instance = 0;
            break;
        case GU_EVENT_RANK:
        case GU_EVENT_STATUS:
            pCategoryApply(f);
            return 0;
        case 64:  // clear the selection
            CtlSend80(pCategoryRows(f));
            return 0;
        case 66:  // is empty
            if (l) *reinterpret_cast<uint32_t*>(l) = CtlQuery71(pCategoryRows(f));
            return 0;
        case 67:    // add, and refresh the header
        case 68: {  // add quietly
            const auto* m = reinterpret_cast<const GuCliMember*>(w);
            const FrameId rows = pCategoryRows(f);
            // A member that already has a row is not added again. The id becomes the row's child
            // id, by which update, removal and sorting find it.
            if (m && !FrGetChild(rows, m->id))
                CtlQuery65Args4(rows, 0, m->id, GuildMember, reinterpret_cast<FrWord>(m));
            // Message 68 leaves the header as it is, so many rows can be added and counted once
            // afterwards with message 69.
            if (msg->msgId == 67 && FrIsValid(f)) pCategoryApply(f);
            return 0;
        }
        case 69:  // refresh the header
            pCategoryApply(f);
            return 0;
        case 70: {  // remove
            const FrameId rows = pCategoryRows(f);
            // Whether the row existed is noted before the removal, so the answer in l stays right
            // and the header is refreshed only when a row went.
            const bool found = FrGetChild(rows, uint32_t(w)) != 0;
            if (l) *reinterpret_cast<uint32_t*>(l) = found;
            if (found) {
                FrSendMsg(rows, CTLFRAMELIST_REMOVEITEM, w, 0);
                pCategoryApply(f);
            }
            return 0;
        }
        case 71: {  // update
            const auto* m = reinterpret_cast<const GuCliMember*>(w);
            const FrameId rows = pCategoryRows(f);
            const FrameId r = m ? FrGetChild(rows, m->id) : 0;
            if (l) *reinterpret_cast<uint32_t*>(l) = r != 0;
            if (r) {
                // The row takes the new record first and is then sorted again, since its name or
                // online state may have changed. The header follows because the online count may
                // differ.
                FrSendMsg(r, GUILD_MEMBER_UPDATE, w, 0);
                FrSendMsg(rows, CTLFRAMELIST_RESORTITEM, m->id, 0);
                pCategoryApply(f);
            }
            return 0;
        }
        case 72: {  // select the first row in the member order
            const FrameId rows = pCategoryRows(f);
            const FrameId first = FrGetRelative(rows, FR_REL_FIRST_CREATED, 0);
            const uint32_t id = first ? FrGetChildId(first) : 0;
            MemberCategory& s = *pCategory(msg);
            // Marks the selection as asked for by the list. The notice it causes is then swallowed
            // in FR_MSG_CHILD_NOTIFY and not reported back as a choice of the user.
            s.selectingFirst = true;
            // With no rows there is nothing to select, so the selection is cleared and 0 is
            // answered.
            if (id)
                CtlSend82W(rows, id);
            else
                CtlSend80(rows);
            // The state is freed with the frame, so the flag is reset only if the category
            // outlived the selection.
            if (FrIsValid(f)) s.selectingFirst = false;
            if (l) *reinterpret_cast<uint32_t*>(l) = id;
            return 0;
        }
        case 73: {  // time tick: the offline times moved on, sort again
            const FrameId rows = pCategoryRows(f);
            // The rows get the new time before the list sorts again; w is that time in ms.
            for (FrameId r : pChildren(rows)) FrSendMsg(r, GUILD_MEMBER_TICK, w, 0);
            CtlSend74(rows);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The category takes the full width offered and reports the height that goes with it.
            m->size[0] = m->maxWidth;
            m->size[1] = pCategoryHeight(f, m->maxWidth);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == GUILD_CATEGORY_ROWS) {
                // Two notices come from the rows frame: one wraps a notice of a single row, the
                // other reports a changed selection.
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    // A row's own notice: a double click.
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (item->code == GUILD_MEMBER_NOTIFY_DOUBLE)
                        FrNotifyParent(f, GUILD_CATEGORY_NOTIFY_DOUBLE, item->childId, 0);
                } else if (n->code == CTLFRAMELIST_NOTIFY_SELECTED &&
                           !pCategory(msg)->selectingFirst) {
                    // The user selected a row: this category becomes the
                    // list's selected one, then the row is reported.
                    const FrWord id = n->word1;
                    // The member id was copied before this, so n is not read again after the first
                    // notice. The second is sent only if the category is still there.
                    FrNotifyParent(f, 7, 0, 0);
                    if (FrIsValid(f)) FrNotifyParent(f, GUILD_CATEGORY_NOTIFY_SELECT, id, 0);
                }
                // Row notices end here, handled or not, and do not reach FrDefProc.
                return 0;
            }
            if (n && n->childId == GUILD_CATEGORY_HEADER && n->code == FR_NOTIFY_ACTIVATED) {
                if (GuildContext* c = pContext()) {
                    const uint32_t bit = 1u << (FrGetChildId(f) & 31);
                    // A nonzero word1 means the header is now open, which clears the bit; zero
                    // sets it. pCategoryApply then shows or hides the children from that bit.
                    c->collapsedMembers =
                        n->word1 ? c->collapsedMembers & ~bit : c->collapsedMembers | bit;
                }
                pCategoryApply(f);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            float y = s.height - kLine;
            if (const FrameId h = FrGetChild(f, GUILD_CATEGORY_HEADER))
                FrSetPosition(h, FrPoint{0, y}, FrSize{s.width, kLine});
            const float width = std::max(s.width - kIndent, 0.f);
            for (uint32_t id : {uint32_t{GUILD_CATEGORY_HINT}, uint32_t{GUILD_CATEGORY_FORM}}) {
                const FrameId c = FrGetChild(f, id);
                if (!c || !FrIsVisible(c)) continue;
                y -= 2 * kLine;
                // The hint or form is one line high in the middle of its two-line band, with 11
                // free above and below. The band's height matches pCategoryHeight.
                FrSetPosition(c, FrPoint{kIndent, y + kLine / 2}, FrSize{width, kLine});
            }
            const float rowsHeight = pCategoryRowsHeight(f, width);
            // The rows hang directly under what was placed before them. If the frame is lower than
            // the content, their bottom stops at 0.
            FrSetPosition(pCategoryRows(f), FrPoint{kIndent, std::max(y - rowsHeight, 0.f)},
                          FrSize{width, rowsHeight});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// Whether categories without members stay listed. It depends on the player's rank, so pRosterProc
// sends it again with each rank event.
bool pKeepEmpty() { return !pObserving() && GuCliGetOwnRank() >= GU_RANK_OFFICER; }

// Member records from the server reach the list only when they may be shown.
void pListMember(FrameId list, uint32_t msgId, const GuCliMember* m) {
    // A record that fails the check is dropped whole: an add creates no row and an update leaves
    // the existing row as it was.
    if (m && GuildMemberIsValid(m)) FrSendMsg(list, msgId, reinterpret_cast<FrWord>(m), 0);
}

void pShowTabard(FrameId roster) {
    const FrameId tabard = FrGetChild(roster, GUILD_ROSTER_TABARD);
    const uint32_t* cape = GuCliGetGuildCape(0);
    // Without a cape nothing new is sent and the tabard is hidden, whatever it showed before.
    if (cape) {
        UiTabardArg arg{0, cape};
        FrSendMsg(tabard, UI_TABARD_SET, reinterpret_cast<FrWord>(&arg), 0);
    }
    FrShow(tabard, cape != nullptr);
}

constexpr uint32_t kRosterList = 0;

uint32_t pRosterProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    const auto list = [f] { return FrGetChild(f, kRosterList); };
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // This structure lives only until the end of the block, so its address is good for the
            // creation call and not beyond.
            const GuildCategoryListCreate lc{GUILD_LIST_MEMBER, pCategoryProc};
            const FrameId members = FrCreate(f, 0, kRosterList, GuildCategoryList,
                                             reinterpret_cast<FrWord>(&lc), u"Members");
            FrCreate(f, 0x1800, GUILD_ROSTER_TABARD, UiCtlTabard, 0, u"Tabard");
            uint32_t cursor = 0;
            // Members known so far are added quietly and the headers are refreshed once
            // afterwards, which avoids a recount for every member.
            while (const GuCliMember* m = GuCliNextMember(&cursor))
                pListMember(members, GUILD_MLIST_ADD_QUIET, m);
            FrSendMsg(members, GUILD_MLIST_REFRESH, 0, 0);
            FrSendMsg(members, GUILD_MLIST_KEEP_EMPTY, pKeepEmpty(), 0);
            pShowTabard(f);
            for (uint32_t e : {uint32_t{GU_EVENT_MEMBER_ADDED}, uint32_t{GU_EVENT_MEMBER_REMOVED},
                               uint32_t{GU_EVENT_MEMBER_CHANGED}, uint32_t{GU_EVENT_RANK},
                               uint32_t{GU_EVENT_GUILD_CHANGED}})
                FrSubscribe(f, e);
            FrSetTimer(f, kTimerRoster, kRosterTick);
            break;
        }
        case GU_EVENT_MEMBER_ADDED:
            pListMember(list(), GUILD_MLIST_ADD, reinterpret_cast<const GuCliMember*>(w));
            return 0;
        case GU_EVENT_MEMBER_REMOVED:
            FrSendMsg(list(), GUILD_MLIST_REMOVE, w, 0);
            return 0;
        case GU_EVENT_MEMBER_CHANGED:
            if (const auto* c = reinterpret_cast<const GuCliMemberChange*>(w))
                pListMember(list(), GUILD_MLIST_UPDATE, c->member);
            return 0;
        case GU_EVENT_RANK:
            FrSendMsg(list(), GUILD_MLIST_KEEP_EMPTY, pKeepEmpty(), 0);
            return 0;
        case GU_EVENT_GUILD_CHANGED:
            // Guild changes arrive for other guilds too; only a change of the player's own guild,
            // given as its id or as 0, can alter this tabard.
            if (uint32_t(w) == 0 || uint32_t(w) == GuCliGetOwnGuildId()) pShowTabard(f);
            return 0;
        case FR_MSG_TIMER:
            // The offline times moved on: redraw them and sort again.
            FrSendMsg(list(), GUILD_MLIST_TICK, TimeGetMs(), 0);
            break;
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            // A third of the width, capped at 120. At a width of 600 the list gets 480 and the
            // tabard 120; at 300 they get 200 and 100. The tabard is twice as high as wide and
            // sits at the top right.
            const float tabardWidth = std::min(s.width / 3, 120.f);
            FrSetPosition(list(), FrPoint{0, 0}, FrSize{s.width - tabardWidth, s.height});
            FrSetPosition(FrGetChild(f, GUILD_ROSTER_TABARD),
                          FrPoint{s.width - tabardWidth, s.height - 2 * tabardWidth},
                          FrSize{tabardWidth, 2 * tabardWidth});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// ---- Status page: message of the day and history ------------------------------------

namespace {

// Child ids of the message page. The three buttons must stay consecutive in this order, because
// the layout loops from kMotdBtnEdit to kMotdBtnSubmit and derives their columns from the
// difference.
enum : uint32_t {
    kMotdTitle = 0,
    kMotdAuthor = 1,
    kMotdEdit = 2,
    kMotdBtnEdit = 3,
    kMotdBtnCancel = 4,
    kMotdBtnSubmit = 5,
};
constexpr uint32_t kTextMotdTitle = 580, kTextAuthor = 579, kTextEditing = 578;
constexpr uint32_t kTextHistoryTitle = 577, kTextHistoryLine = 31279;

void pMotdAuthor(FrameId f, const char16_t* name) {
    // A missing or empty name clears the line by setting text 0.
    CtlTextSetText(FrGetChild(f, kMotdAuthor),
                   name && name[0]
                       ? TextEncodeFmt(kTextAuthor, TEXT_PARAM_STR1, name, TEXT_PARAM_END)
                       : TextEncodeId(0));
}

const char16_t* pCurrentAuthor() {
    const char16_t* motd = GuCliGetMotd();
    // An empty message shows no author, even if one is still on record.
    return motd && motd[0] ? GuCliGetMotdAuthor() : u"";
}

bool pMotdEditing(FrameId f) {
    // Whether the player is editing is not stored anywhere else: the enabled Cancel button is the
    // state. pMotdButtons must therefore run before anything that asks for it.
    const FrameId cancel = FrGetChild(f, kMotdBtnCancel);
    return cancel && FrIsEnabled(cancel) != 0;
}

void pMotdButtons(FrameId f, bool editing) {
    const bool officer = GuCliGetOwnRank() >= GU_RANK_OFFICER;
    for (uint32_t b :
         {uint32_t{kMotdBtnEdit}, uint32_t{kMotdBtnCancel}, uint32_t{kMotdBtnSubmit}}) {
        // Below officer rank the buttons are hidden, but their enabled state is still set, so
        // pMotdEditing keeps giving the right answer.
        FrShow(FrGetChild(f, b), officer);
        // The comparison flips the group: while editing, Edit is off and Cancel and Submit are on;
        // otherwise it is the other way round.
        FrEnable(FrGetChild(f, b), (b == kMotdBtnEdit) != editing);
    }
}

void pMotdShow(FrameId f, const char16_t* text) {
    const FrameId edit = FrGetChild(f, kMotdEdit);
    // Null keeps what the edit holds and just updates its read-only state, which pMotdSubmit uses.
    if (text) CtlEditSetText(edit, text);
    const bool editing = pMotdEditing(f);
    FrSendMsg(edit, CTLEDIT_SETREADONLY, editing ? 0 : 1, 0);
    if (editing) FrSetFocus(edit);
}

void pMotdCancel(FrameId f) {
    // Editing ends first, so that pMotdShow makes the edit read-only again; then the current
    // message replaces what was typed.
    pMotdButtons(f, false);
    pMotdShow(f, GuCliGetMotd());
    pMotdAuthor(f, pCurrentAuthor());
    FrSetFocus(0);
}

void pMotdSubmit(FrameId f) {
    char16_t text[GU_MOTD_CHARS + 1] = {};
    CtlEditGetText(FrGetChild(f, kMotdEdit), GU_MOTD_CHARS + 1, text);
    // The message is cut to at most GU_MOTD_CHARS - 1 characters before it is sent.
    text[GU_MOTD_CHARS - 1] = 0;
    GuCliSetMotd(text, 0);
    pMotdButtons(f, false);
    // The typed text stays on show without waiting for the server's event.
    pMotdShow(f, nullptr);
    // The player's own name appears as author at once; clearing the message shows none.
    pMotdAuthor(f, text[0] ? GuCliGetOwnMemberName() : u"");
    FrSetFocus(0);
}

uint32_t pMotdProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId title = pText(f, 0x20000, kMotdTitle, u"TxtTitle",
                                        TextEncodeId(kTextMotdTitle), kColourSelected);
            FrSetFont(title, 8);
            pText(f, 0x32000, kMotdAuthor, u"TxtAuthor", TextEncodeId(0));
            const FrameId edit = FrCreate(f, 0xB8000, kMotdEdit, UiCtlEdit, 0, u"EditMessage");
            FrSendMsg(edit, CTLEDIT_SETMAXLENGTH, GU_MOTD_CHARS, 0);
            pButton(f, kMotdBtnEdit, u"BtnEdit", 18);
            pButton(f, kMotdBtnCancel, u"BtnCancel", 24);
            pButton(f, kMotdBtnSubmit, u"BtnSubmit", 23);
            // The buttons come first, because pMotdShow derives the read-only state from them.
            pMotdButtons(f, false);
            pMotdShow(f, GuCliGetMotd());
            pMotdAuthor(f, pCurrentAuthor());
            FrSubscribe(f, GU_EVENT_MOTD);
            FrSubscribe(f, GU_EVENT_RANK);
            break;
        }
        case GU_EVENT_MOTD:
            // While the player types, the typed text stays.
            if (!pMotdEditing(f)) {
                pMotdShow(f, GuCliGetMotd());
                pMotdAuthor(f, pCurrentAuthor());
            }
            return 0;
        case GU_EVENT_RANK:
            // A player who falls below officer while editing loses the draft and sees the current
            // message again. An officer's draft continues, because the next call passes the
            // present state back in.
            if (GuCliGetOwnRank() < GU_RANK_OFFICER) pMotdCancel(f);
            pMotdButtons(f, pMotdEditing(f));
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            if (n->code == FR_NOTIFY_ACTIVATED && n->childId == kMotdBtnEdit) {
                // Editing starts from the current message. The order matters once more: the
                // buttons switch the state, then pMotdShow makes the edit writable and gives it
                // the focus.
                pMotdButtons(f, true);
                pMotdShow(f, GuCliGetMotd());
                CtlTextSetText(FrGetChild(f, kMotdAuthor), TextEncodeId(kTextEditing));
            } else if (n->code == FR_NOTIFY_ACTIVATED && n->childId == kMotdBtnCancel) {
                pMotdCancel(f);
            } else if (n->code == FR_NOTIFY_ACTIVATED && n->childId == kMotdBtnSubmit) {
                pMotdSubmit(f);
            } else if (n->childId == kMotdEdit && pMotdEditing(f) &&
                       (n->code == CTLEDIT_NOTIFY_ENTER || n->code == CTLEDIT_NOTIFY_ESCAPE)) {
                // Enter and Escape match Submit and Cancel. They count only while editing, so keys
                // in the read-only edit change nothing.
                if (n->code == CTLEDIT_NOTIFY_ENTER)
                    pMotdSubmit(f);
                else
                    pMotdCancel(f);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            float y = s.height - kLine;
            FrSetPosition(FrGetChild(f, kMotdTitle), FrPoint{0, y}, FrSize{s.width / 2, kLine});
            FrSetPosition(FrGetChild(f, kMotdAuthor), FrPoint{s.width / 2, y},
                          FrSize{s.width / 2, kLine});
            const float third = s.width / 3;
            // The buttons share the bottom line in thirds: at a width of 300 they start at 0, 100
            // and 200.
            for (uint32_t b = kMotdBtnEdit; b <= kMotdBtnSubmit; ++b)
                FrSetPosition(FrGetChild(f, b), FrPoint{third * float(b - kMotdBtnEdit), 0},
                              FrSize{third, kLine});
            FrSetPosition(FrGetChild(f, kMotdEdit), FrPoint{0, kLine},
                          FrSize{s.width, std::max(y - kLine, 0.f)});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

void pHistoryAdd(FrameId list, const GuCliHistoryEntry* e) {
    // Newest first: each entry goes above the ones before it.
    const uint32_t order = uint32_t(pChildren(list).size());
    // The rows all use child id 0, so they are told apart by the user data set below. An entry
    // whose text is not a valid encoded text shows 100267 in its place.
    const FrameId t = pText(
        list, 0, 0, nullptr,
        TextEncodeFmt(kTextHistoryLine, TEXT_PARAM_TEXT1, pDateText(e->date), TEXT_PARAM_TEXT2,
                      TextIsValidEncoded(e->text) ? e->text : TextEncodeId(kTextNoName),
                      TEXT_PARAM_END));
    // The number of rows already there becomes the order, so the third entry gets 2 and stands
    // above 1 and 0.
    FrSetUserData(t, order);
}

uint32_t pHistoryListProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_LAYOUT) {
        std::vector<FrameId> rows = pChildren(msg->frameId);
        // Sorted at layout time by descending order number, so the frames themselves need not be
        // rearranged when an entry arrives.
        std::stable_sort(rows.begin(), rows.end(),
                         [](FrameId a, FrameId b) { return FrGetUserData(a) > FrGetUserData(b); });
        pStack(msg->frameId, rows);
    }
    return FrDefProc(msg, w, l);
}

uint32_t pHistoryProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId title =
                pText(f, 0x20000, 0, u"TxtTitle", TextEncodeId(kTextHistoryTitle), kColourSelected);
            FrSetFont(title, 8);
            const FrameId list = FrCreate(f, 0, 1, pHistoryListProc, 0, u"ListEvents");
            // Entries are read from index 0 until there are none left. The event below adds later
            // ones at the top in the same way.
            for (uint32_t i = 0; const GuCliHistoryEntry* e = GuCliGetHistoryEntry(i); ++i)
                pHistoryAdd(list, e);
            FrSubscribe(f, GU_EVENT_HISTORY);
            break;
        }
        case GU_EVENT_HISTORY:
            if (const auto* e = reinterpret_cast<const GuCliHistoryEntry*>(w))
                pHistoryAdd(FrGetChild(f, 1), e);
            return 0;
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            FrSetPosition(FrGetChild(f, 0), FrPoint{0, s.height - kLine}, FrSize{s.width, kLine});
            FrSetPosition(FrGetChild(f, 1), FrPoint{0, 0},
                          FrSize{s.width, std::max(s.height - kLine, 0.f)});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t pStatusPageProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrCreate(f, 0, 0, pMotdProc, 0, u"MOTD");
            FrCreate(f, 0, 1, pHistoryProc, 0, u"History");
            break;
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            // The message of the day takes the upper half and the history the lower.
            const float half = s.height / 2;
            FrSetPosition(FrGetChild(f, 0), FrPoint{0, half}, FrSize{s.width, half});
            FrSetPosition(FrGetChild(f, 1), FrPoint{0, 0}, FrSize{s.width, half});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// ---- Navigation and window ----------------------------------------------------------

namespace {

uint32_t pUnguildedProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    const bool guilded = GuCliGetOwnGuildId() != 0;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Guest invitations are shown with or without a guild, because this procedure also
            // serves as the invitation tab of a guild member. The rest is for players without a
            // guild.
            FrCreate(f, 0, GUILD_UNGUILDED_GUEST_INVITES, GuildInvitationList, 1, u"InviteGuest");
            if (!guilded) {
                const FrameId title = pText(f, 0x20000, GUILD_UNGUILDED_TITLE, u"TxtCreateTitle",
                                            TextEncodeId(kTextCreateTitle), kColourSelected);
                FrSetFont(title, 8);
                const FrameId text =
                    FrCreate(f, 0, GUILD_UNGUILDED_TEXT, CtlTextMlProc, 0, u"TxtCreate");
                CtlTextMlSetText(text, TextEncodeId(kTextCreate));
                FrCreate(f, 0, GUILD_UNGUILDED_MEMBER_INVITES, GuildInvitationList, 2,
                         u"InviteMember");
            }
            break;
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            // The title's presence tells which variant was created. Testing the child and not the
            // current guild keeps the layout in line with the frames that exist.
            if (!FrGetChild(f, GUILD_UNGUILDED_TITLE)) {
                FrSetPosition(FrGetChild(f, GUILD_UNGUILDED_GUEST_INVITES), FrPoint{0, 0}, s);
                break;
            }
            float y = s.height - kLine;
            FrSetPosition(FrGetChild(f, GUILD_UNGUILDED_TITLE), FrPoint{0, y},
                          FrSize{s.width, kLine});
            y -= 3 * kLine;
            FrSetPosition(FrGetChild(f, GUILD_UNGUILDED_TEXT), FrPoint{0, y},
                          FrSize{s.width, 3 * kLine});
            // The two lists share what is left below the title and three lines of text. At a
            // height of 300 the title starts at 278 and the text at 212, leaving 106 for each
            // list.
            const float half = std::max(y / 2, 0.f);
            FrSetPosition(FrGetChild(f, GUILD_UNGUILDED_MEMBER_INVITES), FrPoint{0, half},
                          FrSize{s.width, half});
            FrSetPosition(FrGetChild(f, GUILD_UNGUILDED_GUEST_INVITES), FrPoint{0, 0},
                          FrSize{s.width, half});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// The status line; the guild's status code is named by the shell's shared
// status texts.
EncodedText pStatusLine() {
    // Both values are set beforehand, so they read as no faction and 0 points if the call writes
    // nothing.
    uint32_t faction = GU_FACTION_NONE, points = 0;
    GuCliGetAllianceFaction(&faction, &points);
    const uint32_t value11 = GuCliGetGuildValue11(0);
    // Text parameters are tagged by number, so each value must stay next to its own tag. A zero
    // value 11 and a missing faction are written as the text for none.
    return TextEncodeFmt(
        kTextStatusLine, TEXT_PARAM_NUM1, GuCliGetGuildValue1(0), TEXT_PARAM_NUM2, points,
        TEXT_PARAM_NUM3, GuCliGetGuildValue3(0), TEXT_PARAM_TEXT1,
        TextEncodeId(UiGetTerritoryNameText(int32_t(GuCliGetGuildStatusCode(0)))), TEXT_PARAM_TEXT2,
        value11 ? TextEncodeFmt(4, TEXT_PARAM_NUM1, value11, TEXT_PARAM_END)
                : TextEncodeId(kTextNone),
        TEXT_PARAM_TEXT3,
        TextEncodeId(faction == GU_FACTION_NONE ? kTextNone : ConstCharGetFactionName(faction)),
        TEXT_PARAM_END);
}

// Updates the status line and, when full is set, also the title and the travel button. Events that
// change just a value of the status line ask for the short form.
void pNavRefresh(FrameId f, bool full) {
    if (const FrameId s = FrGetChild(f, GUILD_NAV_STATUS)) CtlTextMlSetText(s, pStatusLine());
    if (!full) return;
    if (const FrameId t = FrGetChild(f, GUILD_NAV_TITLE))
        CtlTextSetText(
            t, TextEncodeFmt(kTextGuildTitle, TEXT_PARAM_STR1, pOrEmpty(GuCliGetGuildName(0)),
                             TEXT_PARAM_STR2, pOrEmpty(GuCliGetGuildTag(0)), TEXT_PARAM_END));
    // Travel needs both a map that allows it and a guild status of at least 40.
    if (const FrameId b = FrGetChild(f, GUILD_NAV_TRAVEL))
        FrShow(b, GuildTravelAllowed() && GuCliGetGuildStatus(0) >= kTravelStatus);
}

uint32_t pNavProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            pText(f, 0x21000, GUILD_NAV_TITLE, u"TxtGuild", TextEncodeId(kTextNoName),
                  kColourSelected);
            const FrameId status = FrCreate(f, 0, GUILD_NAV_STATUS, CtlTextMlProc, 0, u"TxtStatus");
            FrSetMouseFlags(status, ~0u, 0);
            // The caption is chosen once, when the button is created, from where the player is at
            // that moment.
            const FrameId travel = pButton(f, GUILD_NAV_TRAVEL, u"BtnTravel",
                                           GuildInOwnHall() ? kTextTravelLeave : kTextTravel);
            FrSetHandlerFlags(travel, UiCtlBtn, 0, 1);
            const FrameId pages = FrCreate(f, 0, GUILD_NAV_PAGES, UiCtlTabPage, 0, u"Pages");
            // A tab gets its GUILD_PAGE constant as its id. That value comes back in the selection
            // notice and is what the context remembers.
            CtlQuery64Args5(pages, TextEncodeId(kTabTexts[GUILD_PAGE_ROSTER]), 0, GUILD_PAGE_ROSTER,
                            pRosterProc, 0);
            CtlQuery64Args5(pages, TextEncodeId(kTabTexts[GUILD_PAGE_STATUS]), 0, GUILD_PAGE_STATUS,
                            pStatusPageProc, 0);
            CtlQuery64Args5(pages, TextEncodeId(kTabTexts[GUILD_PAGE_INVITATIONS]), 0,
                            GUILD_PAGE_INVITATIONS, pUnguildedProc, 0);
            CtlQuery64Args5(pages, TextEncodeId(kTabTexts[GUILD_PAGE_ALLIANCE]), 0,
                            GUILD_PAGE_ALLIANCE, GuildAlliance, 0);
            const GuildContext* c = pContext();
            // The remembered page is restored after all four tabs exist, and only if it lies
            // within their range.
            if (c && c->page <= GUILD_PAGE_ALLIANCE) FrSendMsg(pages, CTLPAGE_SELECT, c->page, 0);
            pNavRefresh(f, true);
            for (uint32_t e :
                 {GU_EVENT_ALLIANCE_ENTRY, GU_EVENT_ALLIANCE_REMOVED, GU_EVENT_GUILD_CHANGED,
                  GU_EVENT_GUILD_ADDED, GU_EVENT_VALUE3, GU_EVENT_FACTION, GU_EVENT_VALUE11,
                  GU_EVENT_VALUE1, GU_EVENT_STATUS, GU_EVENT_REFRESHED})
                FrSubscribe(f, e);
            break;
        }
        case GU_EVENT_ALLIANCE_ENTRY:
        case GU_EVENT_ALLIANCE_REMOVED:
        case GU_EVENT_GUILD_CHANGED:
        case GU_EVENT_GUILD_ADDED:
        case GU_EVENT_VALUE3:
        case GU_EVENT_FACTION:
        case GU_EVENT_VALUE11:
        case GU_EVENT_VALUE1:
            pNavRefresh(f, false);
            return 0;
        case GU_EVENT_STATUS:
            // Status events for other guilds are ignored. For the player's own a full refresh is
            // needed, because the travel button depends on the status.
            if (uint32_t(w) == GuCliGetOwnGuildId()) pNavRefresh(f, true);
            return 0;
        case GU_EVENT_REFRESHED:
            pNavRefresh(f, true);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            if (n->childId == GUILD_NAV_PAGES && n->code == CTLPAGE_NOTIFY_SELECTED) {
                // The page is kept in the context and not in this frame, which pRebuild destroys;
                // the next navigation reads it at its creation.
                if (GuildContext* c = pContext()) c->page = uint32_t(n->word1);
            } else if (n->childId == GUILD_NAV_TRAVEL && n->code == FR_NOTIFY_ACTIVATED) {
                // The place is checked again at the press. In the own hall the button leaves;
                // elsewhere it travels, provided the guild has a key.
                if (GuildInOwnHall())
                    FrBroadcast(GUILD_EVENT_LEAVE_HALL, 0, 0);
                else if (const uint8_t* key = GuCliGetOwnGuildKey())
                    FrBroadcast(GUILD_EVENT_TRAVEL_HALL, reinterpret_cast<FrWord>(key), 0);
                // The button is disabled after one press so the request is not sent twice.
                // pNavRefresh changes its visibility but does not enable it.
                FrEnable(n->frame, 0);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = pSize(f);
            float y = s.height - kLine;
            // The title gets two thirds of the top line and the travel button one third. The
            // status line follows, and the pages fill the rest down to 0.
            FrSetPosition(FrGetChild(f, GUILD_NAV_TITLE), FrPoint{0, y},
                          FrSize{s.width * 2 / 3, kLine});
            FrSetPosition(FrGetChild(f, GUILD_NAV_TRAVEL), FrPoint{s.width * 2 / 3, y},
                          FrSize{s.width / 3, kLine});
            y -= kLine;
            FrSetPosition(FrGetChild(f, GUILD_NAV_STATUS), FrPoint{0, y}, FrSize{s.width, kLine});
            FrSetPosition(FrGetChild(f, GUILD_NAV_PAGES), FrPoint{0, 0},
                          FrSize{s.width, std::max(y, 0.f)});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

void pRebuild(FrameId f) {
    // The old content goes first, which frees its child id for the new one. Selections and unsent
    // text in it are lost.
    FrDestroy(FrGetChild(f, GUILD_CHILD_CONTENT));
    // Until the guild data is ready the window stays empty; GU_EVENT_READY then calls this again.
    if (!GuCliIsReady()) return;
    // Guild id 0 means no guild and gives the invitation page, otherwise the tabbed navigation is
    // built.
    FrCreate(f, FRAME_STYLE_FILL_PARENT, GUILD_CHILD_CONTENT,
             GuCliGetOwnGuildId() == 0 ? pUnguildedProc : pNavProc, 0, nullptr);
    FrInvalidateLayout(f);
}

}  // namespace

bool GuildTravelAllowed() {
    // An observer is judged by the base map, a player by the current one. A map without a row in
    // the constant data does not allow travel.
    const uint32_t map = MsCliIsObserving() ? MsCliGetBaseMapId() : MsCliGetMapId();
    if (map >= GU_MAP_NONE) return false;  // no map yet
    const ConstMapRow* row = ConstMissionGetMap(map);
    return row && row[1] != 1;
}

// pNavProc asks this twice, for the button's caption and again when it is pressed, so both must
// mean the same place.
bool GuildInOwnHall() { return MsCliGetMapType() == 4 && GuCliGuildHasFlag4(0) == 0; }

uint32_t GuildWindow(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Created before the content, because the invite form and the invitation lists start
            // nothing while no transaction store exists.
            GuildTransactionCreate();
            for (uint32_t e : {uint32_t{GU_EVENT_JOINED}, uint32_t{GU_EVENT_LEFT},
                               uint32_t{GU_EVENT_READY}, uint32_t{GU_EVENT_REQUEST_DONE}})
                FrSubscribe(f, e);
            pRebuild(f);
            break;
        case FR_MSG_DESTROY:
            GuildTransactionDestroy();
            break;
        case GU_EVENT_JOINED:
        case GU_EVENT_LEFT:
        case GU_EVENT_READY:
            // Joining, leaving and readiness change which content fits, so it is replaced as a
            // whole and not adjusted.
            pRebuild(f);
            return 0;
        case GU_EVENT_REQUEST_DONE:
            // w is the transaction id and l its result. The invitation lists subscribe to the same
            // event and clear their own marks by that id.
            GuildTransactionComplete(uint32_t(w), uint32_t(l));
            return 0;
        case FR_MSG_LAYOUT:
            if (const FrameId c = FrGetChild(f, GUILD_CHILD_CONTENT))
                FrSetPosition(c, FrPoint{0, 0}, pSize(f));
            break;
    }
    return FrDefProc(msg, w, l);
}
