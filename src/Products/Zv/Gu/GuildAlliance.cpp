/*
 * Runs the alliance page: guild rows grouped in categories, with buttons that act on the selected
 * guild. Client events reach the page, which passes entry changes down through the category list
 * as messages. Selections come back up as notices, from row to category to list, until the page
 * stores the guild id and works out the buttons again. Removing, leaving and cancelling go through
 * a confirm box and then start a transaction, whose id blocks further ones until the request-done
 * event brings it back.
 */
#include "Products/Zv/Gu/GuildAlliance.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "client/game/ConstText.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "platform/OsTime.h"
#include "Engine/frame/FrFrame.h"

namespace {

// All heights here are built from this line: a guild row is two lines high, and so is the space a
// category gives its hint or its invite form.
constexpr float kAllyLine = 22, kAllyIndent = 16, kAllyButtonWidth = 150;
constexpr uint32_t kAllyColourNormal = 0xFFF0F0F0, kAllyColourSelected = 0xFFFFEAB8;
constexpr uint32_t kAllyNoName = 100267;
constexpr uint32_t kAllyFaction = 4;

// ---- Rows -------------------------------------------------------------------------

enum : uint32_t {
    kAllyRowSelect = 0,
    kAllyRowTabard = 1,
    kAllyRowFaction = 2,
    kAllyRowTitle = 3,
    kAllyRowDate = 4
};

// Makes a text of a row. Its mouse flags are cleared so that the row under it gets the clicks, and
// the colour goes by address, to be read during the send.
FrameId pAllyText(FrameId parent, uint32_t id, const char16_t* name, uint32_t colour) {
    const FrameId t = FrCreate(parent, 0x20000, id, CtlTextProc, 0, name);
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    FrSetMouseFlags(t, 0, ~0u);
    return t;
}

// Refreshes what depends on the guild alone: points, cape, name and tag. The guild id is the row's
// child id, so this works from a guild event that brings no alliance entry.
void pAllyRowRefreshGuild(FrameId f) {
    const uint32_t guild = FrGetChildId(f);
    // Both start at 0, so a lookup that writes nothing shows 0 points.
    uint32_t faction = 0, points = 0;
    GuCliGetGuildFaction(guild, &faction, &points);
    CtlTextSetText(FrGetChild(f, kAllyRowFaction),
                   TextEncodeFmt(34456, TEXT_PARAM_NUM1, points, TEXT_PARAM_END));
    const FrameId tabard = FrGetChild(f, kAllyRowTabard);
    const uint32_t* cape = GuCliGetGuildCape(guild);
    // The tabard is only sent a cape that exists, and is hidden otherwise, so an old cape does not
    // stay in view.
    if (cape) {
        UiTabardArg arg{0, cape};
        FrSendMsg(tabard, UI_TABARD_SET, reinterpret_cast<FrWord>(&arg), 0);
    }
    FrShow(tabard, cape != nullptr);
    const char16_t* name = GuCliGetGuildName(guild);
    const char16_t* tag = GuCliGetGuildTag(guild);
    // A missing name or tag becomes an empty string, as the format takes two strings.
    CtlTextSetText(FrGetChild(f, kAllyRowTitle),
                   TextEncodeFmt(510, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_STR2,
                                 tag ? tag : u"", TEXT_PARAM_END));
}

// Fills a row from an entry: first the date, which only the entry has, then the guild's own data.
// The entry's address is not kept.
void pAllyRowUpdate(FrameId f, const GuCliAllianceEntry* e) {
    const FrameId date = FrGetChild(f, kAllyRowDate);
    // A join date of 0 means there is none: the text is left as it was and the date frame is
    // hidden below.
    if (e->joinDate) {
        const uint64_t t = OsTimePackedToFileTime(e->joinDate);
        // The formatter takes the 64-bit file time as its low and high 32 bits.
        const EncodedText d = ConstTimeFormatDateText(uint32_t(t), uint32_t(t >> 32));
        // Entries of kind 1 use another sentence for the date than the others do. If the date
        // cannot be formatted, text 100267 stands in for it.
        CtlTextSetText(date, TextEncodeFmt(e->kind == 1 ? 31678 : 566, TEXT_PARAM_TEXT1,
                                           d ? d : TextEncodeId(kAllyNoName), TEXT_PARAM_END));
    }
    FrShow(date, e->joinDate != 0);
    pAllyRowRefreshGuild(f);
}

// Selection shows in two places, the title's colour and the highlight under the texts, and both
// have to change together.
void pAllyRowSelect(FrameId f, bool on) {
    const uint32_t colour = on ? kAllyColourSelected : kAllyColourNormal;
    FrSendMsg(FrGetChild(f, kAllyRowTitle), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    // Selection uses SET_B and hovering SET_A, so a selected row stays marked when the pointer
    // leaves it.
    FrSendMsg(FrGetChild(f, kAllyRowSelect), GM_SELECTION_SET_B, on, 0);
}

// ---- Category ---------------------------------------------------------------------

enum : uint32_t { kAllyCatHeader = 0, kAllyCatForm = 1, kAllyCatRows = 2, kAllyCatHint = 3 };

// State of one category frame, allocated at its creation, kept in its instance word and deleted at
// its destruction.
struct AllyCategory {
    // Number of rows, kept by hand: it goes up only when a row was really added and down only when
    // one was really removed. The header and the empty check rely on it.
    uint32_t count = 0;
    // The category's child id, copied at creation. Kinds 1 to 3 have names; 1 is the one with the
    // invite hint and form.
    uint32_t key = 4;
    bool selectingFirst = false;  // the list asked: no notices of the selection
};

// Valid only between the create and destroy messages, while the instance word holds the state.
AllyCategory* pAllyCat(const FrameMsg* msg) {
    return reinterpret_cast<AllyCategory*>(*msg->instance);
}

// Guild names compare on their first 32 characters; a guild without a name is not after.
bool pAllyNameAfter(uint32_t a, uint32_t b) {
    const char16_t* na = GuCliGetGuildName(a);
    const char16_t* nb = GuCliGetGuildName(b);
    // Neither order counts as after when a name is missing, so the comparison gives such a guild
    // no place of its own.
    if (!na || !nb) return false;
    for (uint32_t i = 0; i < 32; ++i) {
        // Compares character codes without regard to language, so capitals come before small
        // letters: "Zeta" (0x5A) sorts before "alpha" (0x61).
        if (na[i] != nb[i]) return na[i] > nb[i];
        // Both names end here with no difference found, so they are equal and neither comes after
        // the other.
        if (na[i] == 0) return false;
    }
    return false;
}

// The rows' order: by guild name.
uint32_t pAllyRowAfter(FrameId a, FrameId b) {
    // A row's child id is its guild id, so the names can be looked up from the frames alone.
    return pAllyNameAfter(FrGetChildId(a), FrGetChildId(b));
}

bool pAllyObserving() { return MsCliIsObserving() != 0; }

bool pAllyLeads() { return GuCliIsAllianceLeader() != 0; }

// Brings the whole category frame in line with its state: header, hint, invite form and folding.
// It can be called after any change, since it makes or destroys a child only where the present one
// does not fit.
void pAllyCatApply(FrameId f, const AllyCategory& s) {
    const uint32_t name = GuildAllianceCategoryNameText(s.key);
    // The count appears from two guilds on; with none or one the header is the bare category name.
    const EncodedText header = s.count > 1
                                   ? TextEncodeFmt(33692, TEXT_PARAM_TEXT1, TextEncodeId(name),
                                                   TEXT_PARAM_NUM1, s.count, TEXT_PARAM_END)
                                   : TextEncodeId(name);
    FrSendMsg(FrGetChild(f, kAllyCatHeader), UI_GROUP_SET_NAME, reinterpret_cast<FrWord>(header),
              0);
    bool allowed = false;
    uint32_t hint = 0;
    // For any other key the hint stays 0 and allowed stays false, so those categories get neither
    // hint nor form.
    if (s.key == 1) {
        uint32_t faction = 0, points = 0;
        // Guild 0 stands for the player's own guild here; the result is passed on as its faction
        // and status.
        GuCliGetGuildFaction(0u, &faction, &points);
        hint = GuildAllianceInviteHint(pAllyObserving(), pAllyLeads(), GuCliGetGuildStatus(0),
                                       faction, &allowed);
    }
    FrameId hintFrame = FrGetChild(f, kAllyCatHint);
    if (hint && !hintFrame)
        hintFrame = FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, kAllyCatHint, CtlTextMlProc, 0,
                             u"TxtInviteHint");
    if (hint) CtlTextMlSetText(hintFrame, TextEncodeId(hint));
    if (!hint && hintFrame) FrDestroy(hintFrame);
    const FrameId form = FrGetChild(f, kAllyCatForm);
    // A form that is already there is kept, so a refresh does not reset it; it goes only when
    // inviting is no longer allowed.
    if (allowed && !form)
        FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, kAllyCatForm, GuildInviteEdit, 0, u"InviteEdit");
    if (!allowed && form) FrDestroy(form);
    const GuildContext* c = GuildContextExists() ? GuildContextGet() : nullptr;
    // A set bit means collapsed, with the key as bit number: key 3 is the value 8. Without a guild
    // context the category counts as open. The mask keeps the shift within 32 bits.
    const bool open = !c || (c->collapsedAlliance >> (s.key & 31) & 1u) == 0;
    // Done after the hint and form were made, so that children new in this call follow the folding
    // too.
    for (uint32_t id : {uint32_t{kAllyCatForm}, uint32_t{kAllyCatRows}, uint32_t{kAllyCatHint}})
        if (const FrameId child = FrGetChild(f, id)) FrShow(child, open);
    FrInvalidateLayout(f);
    FrUpdateSize(f);
}

// The shown rows' height (the frame list stacks them at their measured height).
float pAllyRowsHeight(FrameId f, float width) {
    const FrameId rows = FrGetChild(f, kAllyCatRows);
    // Hidden rows take no height, which is how a collapsed category shrinks to its header.
    return rows && FrIsVisible(rows) ? FrMeasure(rows, FrSize{width, 0}).height : 0;
}

// Adds up the same parts that the layout places: one line of header, two lines for each visible
// hint or form, then the rows. With both shown and three rows of 44 that is 22 + 88 + 132 = 242. A
// change here needs the same change in the layout case.
float pAllyCatHeight(FrameId f, float width) {
    float h = kAllyLine;
    for (uint32_t id : {uint32_t{kAllyCatHint}, uint32_t{kAllyCatForm}})
        if (const FrameId c = FrGetChild(f, id); c && FrIsVisible(c)) h += 2 * kAllyLine;
    // The rows are measured at the width left after the indent, the one they get in the layout.
    return h + pAllyRowsHeight(f, std::max(width - kAllyIndent, 0.f));
}

// ---- Page -------------------------------------------------------------------------

struct AllyPage {
    // Guild id of the selected row, 0 when nothing is selected.
    uint32_t selectedGuild = 0;
    // Id of the running transaction, 0 when there is none. While it is set the buttons are
    // disabled and no second request can start.
    uint32_t pendingOp = 0;
};

AllyPage* pAllyPage(const FrameMsg* msg) { return reinterpret_cast<AllyPage*>(*msg->instance); }

FrameId pAllyButton(FrameId parent, uint32_t id, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8100, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// Has the list keep empty categories only for an alliance leader who is not observing. The invite
// form lives inside category 1, so for that player the category has to stay even without a row.
void pAllyKeepEmpty(FrameId f) {
    FrSendMsg(FrGetChild(f, GUILD_ALLIANCE_LIST), GUILD_LIST_KEEP_EMPTY,
              !pAllyObserving() && pAllyLeads(), 0);
}

// Collects the facts about the selected guild and applies the answer of GuildAllianceButtons to
// the frames. Anything that changes the selection, the rank, an entry or the pending request has
// to end with this call.
void pAllyButtons(FrameId f, const AllyPage& p) {
    const uint32_t sel = p.selectedGuild;
    uint32_t status = 0;
    if (sel) status = GuCliGetGuildStatus(sel);
    // The test for a selection comes first, so that an own guild id of 0 is not taken for a
    // selected own guild. The last field needs no query: the leave-hall button is made only in the
    // own hall, so its presence is the answer.
    const GuildAllianceState s{sel,
                               sel != 0 && sel == GuCliGetOwnGuildId(),
                               sel ? GuCliGetAllianceEntryKind(sel) : 0,
                               status,
                               pAllyLeads(),
                               GuCliGetOwnRank(),
                               p.pendingOp != 0,
                               FrGetChild(f, GUILD_ALLIANCE_LEAVE_HALL) != 0};
    GuildAllianceButton b[GUILD_ALLIANCE_BUTTONS];
    GuildAllianceButtons(s, b);
    // The travel and leave-hall buttons are not made in every case, so missing children are
    // skipped.
    for (const GuildAllianceButton& x : b)
        if (const FrameId c = FrGetChild(f, x.child)) {
            FrShow(c, x.shown);
            FrEnable(c, x.enabled);
        }
    // Visible buttons are packed from the right edge, so a change in which are shown moves the
    // others.
    FrInvalidateLayout(f);
}

void pAllyTabard(FrameId f) {
    const FrameId tabard = FrGetChild(f, GUILD_ALLIANCE_TABARD);
    const uint32_t* cape = GuCliGetGuildCape(GuCliGetLeadingGuild());
    if (cape) {
        UiTabardArg arg{0, cape};
        FrSendMsg(tabard, UI_TABARD_SET, reinterpret_cast<FrWord>(&arg), 0);
    }
    FrShow(tabard, cape != nullptr);
}

// The invitation list exists only while there are invitations. The layout reserves room for it by
// its existence, hence the new layout after either change.
void pAllyInvites(FrameId f) {
    const bool any = GuCliGetInvitationCount(0) != 0;
    const FrameId list = FrGetChild(f, GUILD_ALLIANCE_INVITES);
    if (any && !list) FrCreate(f, 0, GUILD_ALLIANCE_INVITES, GuildInvitationList, 0, u"InviteList");
    if (!any && list) FrDestroy(list);
    FrInvalidateLayout(f);
}

const char16_t* pAllyName(uint32_t guild) {
    const char16_t* n = GuCliGetGuildName(guild);
    return n ? n : u"";
}

// Opens the confirm box for an operation on the selected guild. Nothing is sent yet; pAllyStart
// does that when the box reports OK.
void pAllyAsk(FrameId f, AllyPage& p, uint32_t op) {
    // Holds because the buttons that lead here are enabled only with a selection and no pending
    // request, and a click on a disabled one is dropped.
    ASSERT(p.selectedGuild != 0 && p.pendingOp == 0);
    // One box at a time: a second click while it is open is ignored.
    if (FrGetChild(f, GUILD_ALLIANCE_CONFIRM)) return;
    const char16_t* name = GuCliGetGuildName(p.selectedGuild);
    EncodedText text = nullptr;
    if (op == GUILD_OP_LEAVE_ALLIANCE)
        text = TextEncodeId(597);
    else {
        const uint32_t id = op == GUILD_OP_REMOVE_GUILD_FROM_ALLIANCE ? 612 : 1850;
        // Without a guild name the sentence is used unformatted, with no name put in.
        text = name ? TextEncodeFmt(id, TEXT_PARAM_STR1, name, TEXT_PARAM_END) : TextEncodeId(id);
    }
    const FrameId box = FrCreate(f, 0x95030, GUILD_ALLIANCE_CONFIRM, GuildConfirmBox,
                                 reinterpret_cast<FrWord>(text), u"Confirm");
    FrPushHandler(box, UiCtlDlg, 1);
    // The operation travels with the box as its user data, and the page reads it back from there
    // on OK.
    FrSetUserData(box, op);
}

// Starts the confirmed transaction and keeps its id. The state is tested again because it may have
// changed while the box was open: an alliance-cleared event, for one, sets the selection to 0.
void pAllyStart(FrameId f, AllyPage& p, uint32_t op) {
    if (p.pendingOp != 0 || p.selectedGuild == 0) return;
    const uint32_t g = p.selectedGuild;
    // The second argument differs by operation: the guild id to remove a guild, 0 to leave, and
    // the address of the guild's name to cancel an invitation. Another operation starts nothing.
    if (op == GUILD_OP_REMOVE_GUILD_FROM_ALLIANCE)
        p.pendingOp = GuildTransactionStart(op, g, pAllyName(g));
    else if (op == GUILD_OP_LEAVE_ALLIANCE)
        p.pendingOp = GuildTransactionStart(op, 0, pAllyName(GuCliGetLeadingGuild()));
    else if (op == GUILD_OP_CANCEL_ALLIANCE_INVITE)
        p.pendingOp =
            GuildTransactionStart(op, reinterpret_cast<uintptr_t>(pAllyName(g)), pAllyName(g));
    // Disables the buttons right away if a transaction began.
    pAllyButtons(f, p);
}

void pAllyTravel(const AllyPage& p) {
    if (!p.selectedGuild) return;
    const uint8_t* key = GuCliGetAllianceEntryKey(p.selectedGuild);
    // The broadcast carries the address of the entry's key; a guild without one starts no travel.
    if (key) FrBroadcast(GUILD_EVENT_TRAVEL_HALL, reinterpret_cast<FrWord>(key), 0);
}

// The y axis points up: the button strip lies at the bottom, the guild list above it and the
// invitations at the top. The tabard fills the whole page behind them.
void pAllyLayout(FrameId f) {
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(f, &at, &size, nullptr, nullptr);
    FrSetPosition(FrGetChild(f, GUILD_ALLIANCE_TABARD), FrPoint{0, 0}, size);
    // Buttons are set from the right edge inwards in the order below, and hidden ones leave no
    // gap. On a page 600 wide the first visible one starts at 450, the next at 300.
    float right = size.width, strip = 0;
    for (uint32_t id : {uint32_t{GUILD_ALLIANCE_TRAVEL}, uint32_t{GUILD_ALLIANCE_LEAVE_HALL},
                        uint32_t{GUILD_ALLIANCE_LEAVE}, uint32_t{GUILD_ALLIANCE_REMOVE},
                        uint32_t{GUILD_ALLIANCE_CANCEL}}) {
        const FrameId b = FrGetChild(f, id);
        if (!b || !FrIsVisible(b)) continue;
        right -= kAllyButtonWidth;
        FrSetPosition(b, FrPoint{right, 0}, FrSize{kAllyButtonWidth, kAllyLine});
        // The strip takes room only if at least one button is visible; otherwise the list reaches
        // the bottom.
        strip = kAllyLine;
    }
    float top = size.height;
    if (const FrameId inv = FrGetChild(f, GUILD_ALLIANCE_INVITES)) {
        // A third of the page but at most six lines: 100 for a height of 300, 132 for a height of
        // 600.
        const float h = std::min(size.height / 3, 6 * kAllyLine);
        top -= h;
        FrSetPosition(inv, FrPoint{0, top}, FrSize{size.width, h});
    }
    // The list gets what is left, with 0 as the least height on a very low page.
    FrSetPosition(FrGetChild(f, GUILD_ALLIANCE_LIST), FrPoint{0, strip},
                  FrSize{size.width, std::max(top - strip, 0.f)});
    if (const FrameId c = FrGetChild(f, GUILD_ALLIANCE_CONFIRM))
        FrSetPosition(c, FrPoint{size.width / 4, size.height / 3},
                      FrSize{size.width / 2, 3 * kAllyLine});
}

}  // namespace

// The rules for the five buttons, computed from the given state alone without touching a frame.
// Shown and enabled are separate: a button that applies but cannot be used now stays visible and
// disabled.
void GuildAllianceButtons(const GuildAllianceState& s,
                          GuildAllianceButton out[GUILD_ALLIANCE_BUTTONS]) {
    // Common to all five: without a selection, or with a request running, nothing is enabled.
    const bool idle = s.selected != 0 && !s.pending;
    const bool ownHall = s.own && s.hall;
    // Travel gives way to the leave-hall button when the own guild is selected in its own hall.
    // Otherwise it is shown, but a guild of status 30, below the 40 needed, or an entry of kind 1
    // leaves it disabled.
    out[0] = {GUILD_ALLIANCE_TRAVEL, !ownHall, idle && !ownHall && s.status >= 40 && s.kind != 1};
    out[1] = {GUILD_ALLIANCE_LEAVE_HALL, s.own, idle && s.own};
    const bool rank5 = s.rank == GU_RANK_LEADER;
    // Only the guild's leader sees this, and only on the own guild. On an entry of kind 3 it is
    // shown but stays disabled.
    out[2] = {GUILD_ALLIANCE_LEAVE, s.own && rank5, idle && s.own && rank5 && s.kind != 3};
    // Entries of kind 1 are cancelled, not removed. The two conditions exclude each other, so
    // remove and cancel do not appear together.
    const bool removable = s.leads && !s.own && s.kind != 1;
    out[3] = {GUILD_ALLIANCE_REMOVE, removable, idle && removable};
    const bool cancel = s.leads && s.kind == 1;
    out[4] = {GUILD_ALLIANCE_CANCEL, cancel, idle && cancel};
}

uint32_t GuildAllianceInviteHint(bool observing, bool leads, uint32_t ownStatus,
                                 uint32_t ownFaction, bool* allowed) {
    *allowed = false;
    // The first reason that applies decides the hint, so the order matters: an alliance leader of
    // faction 4 with status 10 gets 33162, not 33165. While observing there is no hint at all.
    if (observing) return 0;
    if (!leads) return 33164;
    if (ownFaction == kAllyFaction) return 33162;
    if (ownStatus < 20) return 33165;
    *allowed = true;
    // The only way out with allowed set, for instance for an alliance leader of faction 1 with
    // status 20.
    return 514;
}

uint32_t GuildAllianceCategoryNameText(uint32_t kind) {
    static constexpr uint32_t kNames[] = {506, 505, 504};
    // Kinds count from 1, so 1, 2 and 3 give 506, 505 and 504; anything else gives text 100267.
    return kind >= 1 && kind <= 3 ? kNames[kind - 1] : kAllyNoName;
}

// A guild row, created by its category with the guild id as its child id. Besides the frame
// messages it takes 64 and 65 to clear and set the selection and 66 to take new entry data.
uint32_t GuildAllianceMember(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The highlight lies under the texts: hover and selection.
            FrSetZOrder(FrCreate(f, 0, kAllyRowSelect, GmCtlSelectionProc, 0, u"Selection"), -1);
            FrCreate(f, 0x1800, kAllyRowTabard, UiCtlTabard, 0, u"Tabard");
            // Stays hidden until a cape is known; the refresh decides that.
            FrShow(FrGetChild(f, kAllyRowTabard), false);
            pAllyText(f, kAllyRowFaction, u"TxtFaction", kAllyColourNormal);
            pAllyText(f, kAllyRowTitle, u"TxtTitle", kAllyColourNormal);
            pAllyText(f, kAllyRowDate, u"TxtJoinDate", kAllyColourNormal);
            // At creation w is the address of a word that holds the entry's address, whereas in
            // message 66 it is the entry's address itself.
            if (w)
                pAllyRowUpdate(f, reinterpret_cast<const GuCliAllianceEntry*>(
                                      *reinterpret_cast<const FrWord*>(w)));
            FrSubscribe(f, GU_EVENT_GUILD_CHANGED);
            FrSubscribe(f, GU_EVENT_GUILD_ADDED);
            return 0;
        }
        case GU_EVENT_GUILD_CHANGED:
        case GU_EVENT_GUILD_ADDED:
            // All rows subscribe to these events, so each one picks out its own guild by its child
            // id.
            if (uint32_t(w) == FrGetChildId(f)) pAllyRowRefreshGuild(f);
            return 0;
        case 64:
        case 65:
            pAllyRowSelect(f, msg->msgId == 65);
            return 0;
        case 66:
            if (w) pAllyRowUpdate(f, reinterpret_cast<const GuCliAllianceEntry*>(w));
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Only button 0 counts. The parent hears 8 for a double click, which the category
            // passes on as an activation, and 7 for a single one.
            if (m && m->button == 0) FrNotifyParent(f, m->dbl ? 8 : 7, 0, 0);
            break;
        }
        case FR_MSG_MOUSE_OVER:  // word 1: the pointer came (1) or left (0)
            FrSendMsg(FrGetChild(f, kAllyRowSelect), GM_SELECTION_SET_A, w != 0, 0);
            break;
        case FR_MSG_MEASURE: {  // two lines, as wide as offered
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = 2 * kAllyLine;
            return 0;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            // The tabard is half as wide as high and at most two lines high, even if the row is
            // given more.
            const float t = std::min(size.height, 2 * kAllyLine);
            FrSetPosition(FrGetChild(f, kAllyRowSelect), FrPoint{0, 0}, size);
            FrSetPosition(FrGetChild(f, kAllyRowTabard), FrPoint{0, 0}, FrSize{t / 2, t});
            // The title and points share the upper half at two to one, and the date has the lower
            // half. In a row of 326 x 44 the tabard takes 22, the title 200 from 26 on and the
            // points 100 from 226 on.
            const float x = t / 2 + 4, wdt = std::max(size.width - x, 0.f);
            FrSetPosition(FrGetChild(f, kAllyRowTitle), FrPoint{x, size.height / 2},
                          FrSize{wdt * 2 / 3, size.height / 2});
            FrSetPosition(FrGetChild(f, kAllyRowFaction), FrPoint{x + wdt * 2 / 3, size.height / 2},
                          FrSize{wdt / 3, size.height / 2});
            FrSetPosition(FrGetChild(f, kAllyRowDate), FrPoint{x, 0}, FrSize{wdt, size.height / 2});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// A category of the list. It keeps its rows sorted by name, answers the list's messages 64 and 66
// to 70, and reports selections upwards. Where a message asks something, the answer is written
// through l, which may be null.
uint32_t GuildAllianceCategory(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* s = new AllyCategory;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // The state is in the instance word before any child is made, because a child's notice
            // would read it from there.
            s->key = FrGetChildId(f);
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, kAllyCatHeader, UiCtlGroupHeader, 0, u"Header");
            const FrameId rows = FrCreate(f, FRAME_STYLE_RESIZE_PARENT, kAllyCatRows,
                                          CtlFrameListProc, 0, u"Guilds");
            // The pushed handler adds row selection to the plain frame list; the selection notices
            // handled below depend on it.
            FrPushHandler(rows, CtlFrameListSelectProc, 0);
            CtlSend78W(rows, reinterpret_cast<FrWord>(&pAllyRowAfter));
            const GuildContext* c = GuildContextExists() ? GuildContextGet() : nullptr;
            const bool open = !c || (c->collapsedAlliance >> (s->key & 31) & 1u) == 0;
            // The header keeps its own open mark, so it has to be told the remembered state;
            // pAllyCatApply folds only the other children.
            FrSendMsg(FrGetChild(f, kAllyCatHeader), UI_GROUP_SET_OPEN, open, 0);
            // Only category 1 has a hint and a form that depend on these facts, so the others need
            // no events.
            if (s->key == 1)
                for (uint32_t e : {uint32_t{GU_EVENT_ALLIANCE_ENTRY}, uint32_t{GU_EVENT_RANK},
                                   uint32_t{GU_EVENT_FACTION}, uint32_t{GU_EVENT_STATUS}})
                    FrSubscribe(f, e);
            pAllyCatApply(f, *s);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pAllyCat(msg);
            *msg->instance = 0;
            break;
        case GU_EVENT_ALLIANCE_ENTRY: {
            const auto* e = reinterpret_cast<const GuCliAllianceEntry*>(w);
            // Only the own guild's entry can change what the player may do here; entries of other
            // guilds are skipped.
            if (e && e->guild != GuCliGetOwnGuildId()) return 0;
            pAllyCatApply(f, *pAllyCat(msg));
            return 0;
        }
        case GU_EVENT_RANK:
        case GU_EVENT_FACTION:
        case GU_EVENT_STATUS:
            pAllyCatApply(f, *pAllyCat(msg));
            return 0;
        case 64:  // clear the selection
            CtlSend80(FrGetChild(f, kAllyCatRows));
            return 0;
        case 66: {  // add
            const auto* e = reinterpret_cast<const GuCliAllianceEntry*>(w);
            AllyCategory& s = *pAllyCat(msg);
            const FrameId rows = FrGetChild(f, kAllyCatRows);
            // A guild that already has a row is not added again, which keeps the count equal to
            // the rows.
            if (!e || FrGetChild(rows, e->guild)) return 0;
            CtlQuery65Args4(rows, 0, e->guild, GuildAllianceMember, reinterpret_cast<FrWord>(e));
            // Creating the row may run other code that destroys this category, and its state with
            // it, so s may be touched only after this check.
            if (!FrIsValid(f)) return 0;
            ++s.count;
            pAllyCatApply(f, s);
            return 0;
        }
        case 67:  // is empty
            if (l) *reinterpret_cast<uint32_t*>(l) = pAllyCat(msg)->count == 0;
            return 0;
        case 68: {  // remove
            AllyCategory& s = *pAllyCat(msg);
            const FrameId rows = FrGetChild(f, kAllyCatRows);
            const bool found = FrGetChild(rows, uint32_t(w)) != 0;
            // Tells the sender whether this category held the guild; written before the early
            // return so that a miss is answered too.
            if (l) *reinterpret_cast<uint32_t*>(l) = found;
            if (!found) return 0;
            ASSERT(s.count > 0);
            FrSendMsg(rows, CTLFRAMELIST_REMOVEITEM, w, 0);
            --s.count;
            pAllyCatApply(f, s);
            return 0;
        }
        // Selects the first row and returns its guild id through l. An empty category clears its
        // selection and returns 0.
        case 69: {  // select the first row
            AllyCategory& s = *pAllyCat(msg);
            const FrameId rows = FrGetChild(f, kAllyCatRows);
            const FrameId first = FrGetRelative(rows, FR_REL_FIRST_CREATED, 0);
            const uint32_t id = first ? FrGetChildId(first) : 0;
            // The selection below raises the same notice as a user's click. With this flag set the
            // notice is swallowed, since the sender already gets the id as its answer.
            s.selectingFirst = true;
            if (id)
                CtlSend82W(rows, id);
            else
                CtlSend80(rows);
            // The state is gone if the category was destroyed meanwhile, so the flag is reset only
            // on a living frame.
            if (FrIsValid(f)) s.selectingFirst = false;
            if (l) *reinterpret_cast<uint32_t*>(l) = id;
            return 0;
        }
        case 70: {  // update
            const auto* e = reinterpret_cast<const GuCliAllianceEntry*>(w);
            const FrameId rows = FrGetChild(f, kAllyCatRows);
            const FrameId r = e ? FrGetChild(rows, e->guild) : 0;
            if (l) *reinterpret_cast<uint32_t*>(l) = r != 0;
            if (r) {
                // The row takes its new data first, and then the list puts it back in order, as
                // its place depends on the guild's name.
                FrSendMsg(r, 66, w, 0);
                FrSendMsg(rows, CTLFRAMELIST_RESORTITEM, e->guild, 0);
            }
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = pAllyCatHeight(f, m->maxWidth);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            AllyCategory& s = *pAllyCat(msg);
            if (n->childId == kAllyCatHeader && n->code == FR_NOTIFY_ACTIVATED) {
                if (GuildContextExists()) {
                    GuildContext* c = GuildContextGet();
                    const uint32_t bit = 1u << (s.key & 31);
                    // Word 1 tells whether the header was opened: opening clears the category's
                    // bit, closing sets it. pAllyCatApply then reads that bit, so without a
                    // context the category stays open.
                    c->collapsedAlliance =
                        n->word1 ? c->collapsedAlliance & ~bit : c->collapsedAlliance | bit;
                }
                pAllyCatApply(f, s);
                return 0;
            }
            if (n->childId == kAllyCatRows) {
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    // A row's own notice: a double click.
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (item->code == 8)
                        FrNotifyParent(f, GUILD_CATEGORY_NOTIFY_DOUBLE, item->childId, 0);
                } else if (n->code == CTLFRAMELIST_NOTIFY_SELECTED && !s.selectingFirst) {
                    // The user selected a row: this category becomes the
                    // list's selected one, then the row is reported.
                    const FrWord id = n->word1;
                    FrNotifyParent(f, 7, 0, 0);
                    // The first notice may lead the parent to destroy this category, so the second
                    // is sent only if it still exists. The id was copied out of the notice
                    // beforehand.
                    if (FrIsValid(f)) FrNotifyParent(f, GUILD_CATEGORY_NOTIFY_SELECT, id, 0);
                }
                return 0;
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            // Goes down from the top edge with the heights that pAllyCatHeight added up. In a
            // category 242 high the header is at 220, the hint at 187, the form at 143, and three
            // rows of 44 fill 132 down to 0.
            float y = size.height - kAllyLine;
            FrSetPosition(FrGetChild(f, kAllyCatHeader), FrPoint{0, y},
                          FrSize{size.width, kAllyLine});
            const float width = std::max(size.width - kAllyIndent, 0.f);
            for (uint32_t id : {uint32_t{kAllyCatHint}, uint32_t{kAllyCatForm}}) {
                const FrameId c = FrGetChild(f, id);
                if (!c || !FrIsVisible(c)) continue;
                y -= 2 * kAllyLine;
                // Each takes one line in the middle of its two-line space, leaving half a line
                // above and below.
                FrSetPosition(c, FrPoint{kAllyIndent, y + kAllyLine / 2}, FrSize{width, kAllyLine});
            }
            const float rowsHeight = pAllyRowsHeight(f, width);
            FrSetPosition(FrGetChild(f, kAllyCatRows),
                          FrPoint{kAllyIndent, std::max(y - rowsHeight, 0.f)},
                          FrSize{width, rowsHeight});
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// The page itself. It owns the selection and the pending request, and it is the only part that
// turns client events into list messages and button states.
uint32_t GuildAlliance(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* p = new AllyPage;
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            // Hands the list the procedure for its category frames, so the list makes them without
            // knowing about alliances.
            const GuildCategoryListCreate lc{GUILD_LIST_BASE, GuildAllianceCategory};
            const FrameId list =
                FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GUILD_ALLIANCE_LIST, GuildCategoryList,
                         reinterpret_cast<FrWord>(&lc), u"Guilds");
            FrCreate(f, 0x1900, GUILD_ALLIANCE_TABARD, UiCtlTabard, 0, u"Tabard");
            FrSetZOrder(FrGetChild(f, GUILD_ALLIANCE_TABARD), -1);
            pAllyButton(f, GUILD_ALLIANCE_REMOVE, u"BtnRemove", 507);
            pAllyButton(f, GUILD_ALLIANCE_LEAVE, u"BtnLeave", 565);
            // Decided once at creation; pAllyButtons later takes the presence of this button as
            // the sign of being in the own hall.
            if (GuildInOwnHall()) pAllyButton(f, GUILD_ALLIANCE_LEAVE_HALL, u"BtnLeaveHall", 512);
            pAllyButton(f, GUILD_ALLIANCE_CANCEL, u"BtnCancel", 509);
            if (GuildTravelAllowed()) pAllyButton(f, GUILD_ALLIANCE_TRAVEL, u"BtnTravel", 508);
            uint32_t cursor = 0;
            // The cursor keeps the position between calls, and a null entry ends the loop.
            while (const GuCliAllianceEntry* e = GuCliAllianceEnumGuilds(&cursor))
                FrSendMsg(list, GUILD_LIST_ADD, reinterpret_cast<FrWord>(e), 0);
            pAllyKeepEmpty(f);
            pAllyInvites(f);
            // The list writes the selected guild straight into the page's state, so this must come
            // after the rows were added and before the buttons are worked out.
            FrSendMsg(list, GUILD_LIST_SELECT_FIRST, reinterpret_cast<FrWord>(&p->selectedGuild),
                      0);
            pAllyButtons(f, *p);
            pAllyTabard(f);
            for (uint32_t e :
                 {uint32_t{GU_EVENT_ALLIANCE_ENTRY}, uint32_t{GU_EVENT_ALLIANCE_REMOVED},
                  uint32_t{GU_EVENT_ALLIANCE_CLEARED}, uint32_t{GU_EVENT_RANK},
                  uint32_t{GU_EVENT_GUILD_CHANGED}, uint32_t{GU_EVENT_GUILD_ADDED},
                  uint32_t{GU_EVENT_INVITATION}, uint32_t{GU_EVENT_INVITATION_GONE},
                  uint32_t{GU_EVENT_REQUEST_DONE}})
                FrSubscribe(f, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pAllyPage(msg);
            *msg->instance = 0;
            break;
        case GU_EVENT_ALLIANCE_ENTRY: {
            const auto* e = reinterpret_cast<const GuCliAllianceEntry*>(w);
            if (!e) return 0;
            const FrameId list = FrGetChild(f, GUILD_ALLIANCE_LIST);
            FrSendMsg(list, GUILD_LIST_UPDATE, w, 0);
            // The own entry can change whether the player leads the alliance, which decides about
            // empty categories.
            if (e->guild == GuCliGetOwnGuildId()) pAllyKeepEmpty(f);
            pAllyButtons(f, *pAllyPage(msg));
            // An entry of kind 3 may bring a new leading guild, whose cape is the page's
            // background.
            if (e->kind == 3) pAllyTabard(f);
            return 0;
        }
        case GU_EVENT_ALLIANCE_REMOVED: {
            AllyPage& p = *pAllyPage(msg);
            FrSendMsg(FrGetChild(f, GUILD_ALLIANCE_LIST), GUILD_LIST_REMOVE, w, 0);
            // Removing a row may send notices that end this page, so its state is used only if the
            // frame is still there.
            if (FrIsValid(f)) pAllyButtons(f, p);
            return 0;
        }
        case GU_EVENT_ALLIANCE_CLEARED: {
            AllyPage& p = *pAllyPage(msg);
            // Reset before the list is cleared, so a notice of an empty selection sent meanwhile
            // is no change and is ignored.
            p.selectedGuild = 0;
            FrSendMsg(FrGetChild(f, GUILD_ALLIANCE_LIST), GUILD_LIST_CLEAR, 0, 0);
            pAllyButtons(f, p);
            return 0;
        }
        case GU_EVENT_RANK:
            pAllyKeepEmpty(f);
            pAllyButtons(f, *pAllyPage(msg));
            return 0;
        case GU_EVENT_GUILD_CHANGED:
        case GU_EVENT_GUILD_ADDED:
            if (uint32_t(w) == GuCliGetLeadingGuild()) pAllyTabard(f);
            return 0;
        case GU_EVENT_INVITATION:
        case GU_EVENT_INVITATION_GONE:
            pAllyInvites(f);
            return 0;
        case GU_EVENT_REQUEST_DONE: {
            AllyPage& p = *pAllyPage(msg);
            // Other requests end with the same event, so the id has to match the one started here.
            // Only then do the buttons come back.
            if (p.pendingOp != 0 && uint32_t(w) == p.pendingOp) {
                p.pendingOp = 0;
                pAllyButtons(f, p);
            }
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) break;
            AllyPage& p = *pAllyPage(msg);
            switch (n->childId) {
                case GUILD_ALLIANCE_LIST:
                    // A notice that repeats the current selection is ignored, so the buttons are
                    // not worked out again for nothing.
                    if (n->code == GUILD_LIST_NOTIFY_SELECTION &&
                        uint32_t(n->word1) != p.selectedGuild) {
                        p.selectedGuild = uint32_t(n->word1);
                        pAllyButtons(f, p);
                    } else if (n->code == GUILD_LIST_NOTIFY_ACTIVATED) {
                        // A double click does what the visible button would: it leaves the hall if
                        // that is possible, else it travels. With neither button usable it does
                        // nothing.
                        const FrameId hall = FrGetChild(f, GUILD_ALLIANCE_LEAVE_HALL);
                        const FrameId travel = FrGetChild(f, GUILD_ALLIANCE_TRAVEL);
                        if (hall && FrIsVisible(hall) && FrIsEnabled(hall))
                            FrBroadcast(GUILD_EVENT_LEAVE_HALL, 0, 0);
                        else if (travel && FrIsVisible(travel) && FrIsEnabled(travel))
                            pAllyTravel(p);
                    }
                    return 0;
                case GUILD_ALLIANCE_CONFIRM:
                    // The operation comes from the box's user data, where pAllyAsk put it.
                    if (n->code == GUILD_CONFIRM_NOTIFY_OK)
                        pAllyStart(f, p, FrGetUserData(FrGetChild(f, GUILD_ALLIANCE_CONFIRM)));
                    return 0;
                default:
                    break;
            }
            // From here on the child is a button, and only its activation matters.
            if (n->code != FR_NOTIFY_ACTIVATED) break;
            const FrameId b = FrGetChild(f, n->childId);
            // Drops a click on a disabled button; pAllyAsk asserts a selection and no pending
            // request, which only the enabled state guarantees.
            if (!b || !FrIsEnabled(b)) return 0;
            switch (n->childId) {
                case GUILD_ALLIANCE_REMOVE:
                    pAllyAsk(f, p, GUILD_OP_REMOVE_GUILD_FROM_ALLIANCE);
                    return 0;
                case GUILD_ALLIANCE_LEAVE:
                    pAllyAsk(f, p, GUILD_OP_LEAVE_ALLIANCE);
                    return 0;
                case GUILD_ALLIANCE_CANCEL:
                    pAllyAsk(f, p, GUILD_OP_CANCEL_ALLIANCE_INVITE);
                    return 0;
                case GUILD_ALLIANCE_TRAVEL:
                    pAllyTravel(p);
                    return 0;
                case GUILD_ALLIANCE_LEAVE_HALL:
                    FrBroadcast(GUILD_EVENT_LEAVE_HALL, 0, 0);
                    return 0;
            }
            break;
        }
        case FR_MSG_LAYOUT:
            pAllyLayout(f);
            break;
    }
    return FrDefProc(msg, w, l);
}
