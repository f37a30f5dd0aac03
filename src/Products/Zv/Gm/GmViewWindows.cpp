// The in-game window table: the 57 rows of the windows the game view hosts
// (row i is the view's child i + 17), opened, closed, toggled, reopened at
// the view's creation and placed from their window preferences.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CtChat.h"
#include "client/game/Friend.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "Base/rtl/File.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ItemText.h"
#include "client/game/TrdCli.h"
#include "client/game/TrdCliMsg.h"
#include "Engine/frame/FrFrame.h"

namespace {

// A titleId at or above this value means the table gives the window no caption.
constexpr uint32_t kNoCaption = 100267;
constexpr uint32_t kRowInventory = 17, kRowAggregate = 19, kRowEquipSet = 21, kRowPvpItem = 38;
constexpr uint32_t kRowMap = 23, kRowSelectMission = 42, kRowTrade = 53, kRowVendor = 54;
constexpr uint32_t kChildCompass = 13, kChildChat = 12, kChildParty = 88, kChildTrade = 111;
constexpr uint32_t kChildRedirect = 89;
// Preference slots for windows whose placement is handled outside the table: the party window is
// not a row, and the vendor row is saved and placed by explicit code.
constexpr uint32_t kSlotVendor = 91, kSlotParty = 71;
constexpr uint32_t kDlgWidth = 8, kDlgHeight = 16;
constexpr uint32_t kTransientRows[] = {25, 55};
constexpr uint32_t kRowNpc = 25, kSoundTradePrompt = 134899;

// The position in the table is the row number, and the row plus GM_VIEW_WINDOW_FIRST is the child
// id: Inventory is row 17 and so child 34. The kRow constants and the start menu's row list rely
// on this order, so a row inserted in the middle shifts all of them. The table is writable because
// each proc starts null and is filled in through GmWindowSetProc.
GmWindowDef& pRow(uint32_t row) {
    static GmWindowDef rows[GM_VIEW_WINDOW_ROWS] = {
        {nullptr, u"AgentCommander0", 0x63, 0x20, 0x1, 100267, 220, 17, 50},
        {nullptr, u"AgentCommander1", 0x63, 0x20, 0x1, 100267, 221, 17, 51},
        {nullptr, u"AgentCommander2", 0x63, 0x20, 0x1, 100267, 222, 17, 52},
        {nullptr, u"AgentCommander3", 0x63, 0x20, 0x1, 100267, 258, 17, 93},
        {nullptr, u"AgentCommander4", 0x63, 0x20, 0x1, 100267, 259, 17, 94},
        {nullptr, u"AgentCommander5", 0x63, 0x20, 0x1, 100267, 260, 17, 95},
        {nullptr, u"AgentCommander6", 0x63, 0x20, 0x1, 100267, 261, 17, 96},
        {nullptr, u"Announcement", 0x59, 0x20, 0x0, 823, 262, 17, 101},
        {nullptr, u"Attributes", 0x59, 0x20, 0x1, 706, 138, 1, 53},
        {nullptr, u"AutoTourn", 0x59, 0x20, 0x0, 100267, 262, 17, 54},
        {nullptr, u"DeckBuilder", 0x59, 0x20, 0x1, 100267, 143, 2, 55},
        {nullptr, u"Dye", 0x59, 0x20, 0x0, 56399, 262, 17, 56},
        {nullptr, u"FeatBoard", 0x59, 0x20, 0x0, 100267, 262, 17, 101},
        {nullptr, u"Friends", 0x59, 0x20, 0x1, 1343, 185, 4, 57},
        {nullptr, u"Guild", 0x59, 0x20, 0x1, 1344, 186, 5, 58},
        {nullptr, u"HairStyle", 0x41, 0x20, 0x0, 84433, 262, 17, 59},
        {nullptr, u"HelpGuide", 0x59, 0x20, 0x1, 69097, 228, 6, 60},
        {nullptr, u"Inventory", 0x41, 0x20, 0x1, 100267, 139, 7, 61},
        {nullptr, u"InvAccount", 0x41, 0x20, 0x0, 795, 262, 17, 62},
        {nullptr, u"InvAggregate", 0x41, 0x20, 0x1, 843, 184, 0, 63},
        {nullptr, u"InvAuxiliary", 0x41, 0x0, 0x20, 802, 262, 17, 64},
        {nullptr, u"InvEquipSet", 0x41, 0x20, 0x0, 1161, 262, 17, 101},
        {nullptr, u"InvUpgrade", 0x41, 0x30, 0x0, 39909, 262, 17, 90},
        {nullptr, u"MapWindow", 0x59, 0x20, 0x1, 100267, 182, 9, 65},
        {nullptr, u"MercenaryRoster", 0x41, 0x20, 0x0, 93655, 262, 17, 101},
        {nullptr, u"NPCInteract", 0x1, 0x20, 0x0, 100267, 262, 17, 101},
        {nullptr, u"ObserveSelect", 0x59, 0x20, 0x1, 827, 194, 10, 67},
        {nullptr, u"PartyBattle", 0x59, 0x20, 0x0, 100267, 262, 17, 70},
        {nullptr, u"PartyMinions", 0x59, 0x20, 0x1, 88052, 253, 17, 92},
        {nullptr, u"PartySearch", 0x59, 0x20, 0x1, 52266, 191, 14, 72},
        {nullptr, u"PetCommanderPlayer", 0x63, 0x20, 0x0, 100267, 223, 17, 73},
        {nullptr, u"PetCommanderHero0", 0x63, 0x20, 0x0, 100267, 224, 17, 74},
        {nullptr, u"PetCommanderHero1", 0x63, 0x20, 0x0, 100267, 225, 17, 75},
        {nullptr, u"PetCommanderHero2", 0x63, 0x20, 0x0, 100267, 226, 17, 76},
        {nullptr, u"PetCommanderHero3", 0x63, 0x20, 0x0, 100267, 254, 17, 97},
        {nullptr, u"PetCommanderHero4", 0x63, 0x20, 0x0, 100267, 255, 17, 98},
        {nullptr, u"PetCommanderHero5", 0x63, 0x20, 0x0, 100267, 256, 17, 99},
        {nullptr, u"PetCommanderHero6", 0x63, 0x20, 0x0, 100267, 257, 17, 100},
        {nullptr, u"PvpItemCreate", 0x59, 0x20, 0x0, 50515, 218, 17, 77},
        {nullptr, u"Quest", 0x59, 0x20, 0x1, 1116, 142, 15, 78},
        {nullptr, u"Salvage", 0x41, 0x30, 0x0, 38526, 262, 17, 79},
        {nullptr, u"ScoreChart", 0x59, 0x20, 0x1, 1151, 189, 16, 80},
        {nullptr, u"SelectMission", 0x59, 0x20, 0x0, 836, 262, 17, 82},
        {nullptr, u"DlgSkillCapture", 0x59, 0x20, 0x0, 860, 262, 17, 101},
        {nullptr, u"DlgSkillPlace", 0x1, 0x20, 0x0, 100267, 262, 17, 101},
        {nullptr, u"SkillTome", 0x59, 0x20, 0x0, 100267, 262, 17, 83},
        {nullptr, u"TempltCodeEquip", 0x41, 0x20, 0x0, 50525, 209, 17, 101},
        {nullptr, u"TempltCodeSkill", 0x41, 0x20, 0x0, 50526, 210, 17, 101},
        {nullptr, u"TempltLoadEquip", 0x59, 0x20, 0x0, 50525, 209, 17, 84},
        {nullptr, u"TempltLoadSkill", 0x59, 0x20, 0x0, 50526, 210, 17, 84},
        {nullptr, u"TempltManage", 0x59, 0x20, 0x0, 54203, 211, 17, 86},
        {nullptr, u"TempltSaveEquip", 0x59, 0x20, 0x0, 50530, 212, 17, 87},
        {nullptr, u"TempltSaveSkill", 0x59, 0x20, 0x0, 50531, 213, 17, 88},
        {nullptr, u"DlgTrade", 0x41, 0x20, 0x0, 100267, 262, 17, 89},
        {nullptr, u"Vendor", 0x59, 0x20, 0x0, 100267, 262, 17, 101},
        {nullptr, u"NPCInteract", 0x41, 0x20, 0x0, 100267, 262, 17, 101},
        {nullptr, u"Vote", 0x0, 0x30, 0x0, 100267, 262, 17, 101},
    };
    ASSERTMSG(row < GM_VIEW_WINDOW_ROWS, "GmView: a window row out of range");
    return rows[row];
}

// Runs when a window opens and again when the key bindings are refreshed. A row without a title
// leaves the caption alone, so a name set later by the opener, such as the vendor's, survives a
// refresh.
void pSetCaption(FrameId window, const GmWindowDef& def) {
    if (def.titleId < kNoCaption) FrSetCaption(window, TextEncodeId(def.titleId));
    if (def.actionId == GM_WINDOW_NO_ACTION) return;
    uint32_t iterator = 0, key = 0;
    // A key the tables give no name keeps the caption without a key label.
    if (FrFindActionKey(def.actionId, &iterator, &key))
        if (const EncodedText name = ConstKeyGetName(key)) FrSetCaptionKey(window, name);
}

// The saved placement is applied first, then each dimension whose dlgFlags bit is missing is set
// to 0, so a stored size does not stick. For example, 0x59 contains both 8 and 16 and keeps its
// width and height, while 0x41 contains neither and has both zeroed.
void pPlace(FrameId window, const GmWindowDef& def) {
    if (def.prefSlot >= GM_WINDOW_NO_SLOT) return;
    GmViewPlaceFromPref(window, def.prefSlot);
    if (!(def.dlgFlags & kDlgWidth)) FrSetWidth(window, 0);
    if (!(def.dlgFlags & kDlgHeight)) FrSetHeight(window, 0);
}

// Converts the frame's current placement into the form the preference slot stores. The four edges
// are passed in the order left, bottom, right, top, which must not be rearranged.
void pStorePlacement(FrameId frame, uint32_t slot) {
    FramePlacement fp{};
    FrGetPlacement(frame, &fp);
    const PrPlacement p{fp.anchors, {fp.left, fp.bottom, fp.right, fp.top}};
    PrWindow w{};
    PrWindowFromPlacement(slot, &p, &w);
    PrSetWindow(slot, &w);
}

}  // namespace

const GmWindowDef& GmWindowTableRow(uint32_t row) { return pRow(row); }

// Gives a row its window procedure. Until this has been called for a row, opening it through
// GmViewWindowSet logs an error and returns 0.
void GmWindowSetProc(uint32_t row, FrameProc proc) { pRow(row).proc = proc; }

uint32_t GmViewWindowRemembers(uint32_t row) { return pRow(row).options & 1; }

// The common path for opening and closing table windows. Closing returns 0. Opening a window that
// already exists activates it when param is 0, but destroys and rebuilds it when param is nonzero,
// because the parameter is handed over only at creation. Callers that need fresh content therefore
// pass a record, and the others keep the window they have.
FrameId GmViewWindowSet(FrameId view, uint32_t row, bool open, FrWord param) {
    const GmWindowDef& def = pRow(row);
    // The open state is stored before the window is looked up or created, so it records what was
    // asked for, even when the row has no procedure and nothing opens.
    if (def.options & 1) PrSetWindowOpen(def.prefSlot, open ? 1 : 0);
    const uint32_t childId = row + GM_VIEW_WINDOW_FIRST;
    FrameId window = FrGetChild(view, childId);
    if (!open) {
        if (window) FrDestroy(window);
        return 0;
    }
    if (window) {
        if (param == 0) {
            FrActivate(window);
            return window;
        }
        FrDestroy(window);
    }
    if (!def.proc) {
        LogPrintfA(kLogError, "GmView: window row %u has no window in this client", row);
        return 0;
    }
    window = FrCreate(view, def.style, childId, def.proc, param, def.name);
    // A window whose child id is currently hidden is still created, just not shown, so callers get
    // a valid frame to send messages to.
    if (!GmViewIsShown(childId)) FrShow(window, 0);
    FrPushHandler(window, UiCtlDlg, def.dlgFlags);
    pSetCaption(window, def);
    // The form is set on the view, the window's parent, and comes before pPlace so that a saved
    // placement overrides the form's position. Callers with their own form, such as trade and
    // vendor, set it after this function returns.
    FrSetForm(view, u"GmView-Dialog");
    pPlace(window, def);
    return window;
}

// Passes param 0, which is enough here: the window is opened only when it is missing, so the
// activate and rebuild branches are not reached.
FrameId GmViewWindowToggle(FrameId view, uint32_t row) {
    const bool missing = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST) == 0;
    return GmViewWindowSet(view, row, missing, 0);
}

// A row comes back only if it remembers its state, has a start-menu entry that is enabled now, and
// was stored as open. The agent commander rows remember their state but have no menu command of
// their own, so they are left to other code.
void GmViewWindowsRestore(FrameId view) {
    for (uint32_t row = 0; row < GM_VIEW_WINDOW_ROWS; ++row) {
        const GmWindowDef& def = pRow(row);
        if (!(def.options & 1) || def.menuEntry >= GM_START_MENU_NONE) continue;
        if (def.prefSlot < GM_WINDOW_NO_SLOT && PrIsWindowOpen(def.prefSlot) &&
            GmStartMenuIsEntryEnabled(def.menuEntry))
            GmViewWindowSet(view, row, true, 0);
    }
}

// Closed rows need nothing here, since pSetCaption looks up the key again when they are opened.
void GmViewWindowsRefreshKeys(FrameId view) {
    for (uint32_t row = 0; row < GM_VIEW_WINDOW_ROWS; ++row)
        if (const FrameId w = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST))
            pSetCaption(w, pRow(row));
}

// Saves the placement of a direct child of the view; a null, invalid or more deeply nested frame
// is ignored. The party window is tested first because its child id 88 lies beyond the table's
// range of 17 to 73.
void GmViewWindowSavePlacement(FrameId view, FrameId frame) {
    if (!frame || !FrIsValid(frame) || FrGetParent(frame) != view) return;
    const uint32_t childId = FrGetChildId(frame);
    if (childId == kChildParty) {
        pStorePlacement(frame, kSlotParty);
        return;
    }
    if (childId < GM_VIEW_WINDOW_FIRST || childId >= GM_VIEW_WINDOW_FIRST + GM_VIEW_WINDOW_ROWS)
        return;
    // The range check above has to come first: a child id below GM_VIEW_WINDOW_FIRST would wrap
    // around in this unsigned subtraction.
    const uint32_t row = childId - GM_VIEW_WINDOW_FIRST;
    // The vendor row uses kSlotVendor in place of its table slot, matching the slot GmViewVendor
    // places it from. Other rows without a slot are not saved.
    const uint32_t slot = row == kRowVendor ? kSlotVendor : pRow(row).prefSlot;
    if (slot < GM_WINDOW_NO_SLOT || row == kRowVendor) pStorePlacement(frame, slot);
}

void GmViewCloseAll(FrameId view) {
    for (uint32_t row = 0; row < GM_VIEW_WINDOW_ROWS; ++row) {
        // An open trade is left running; closing everything else must not end it.
        if (row == kRowTrade) continue;
        if (const FrameId w = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST)) FrClose(w);
    }
    if (const FrameId chat = FrGetChild(view, kChildChat)) FrSendMsg(chat, 64, 0, 0);
}

// Closes the two NPC interaction rows, 25 and 55, before another interaction takes their place.
// Neither row has the remember option, so no preference is written.
void GmViewCloseTransient(FrameId view) {
    for (uint32_t row : kTransientRows) GmViewWindowSet(view, row, false, 0);
}

// Expects a notification from a child in the table's range, since the row is computed without a
// check. A closing window goes through GmViewWindowSet so that a row which remembers its state is
// also stored as closed.
void GmViewWindowNotify(FrameId view, const FrameNotify* n) {
    const uint32_t row = n->childId - GM_VIEW_WINDOW_FIRST;
    if (n->code == FR_NOTIFY_CLOSING) {
        GmViewWindowSet(view, row, false, 0);
        return;
    }
    switch (row) {
        case kRowInventory:
            if (n->code == 7) GmViewWindowSet(view, kRowAggregate, false, 0);
            // Code 8 is a question: the answer, 1 if the aggregate window is open and 0 if not, is
            // written through the pointer in word1.
            if (n->code == 8 && n->word1)
                *reinterpret_cast<uint32_t*>(n->word1) =
                    FrGetChild(view, kRowAggregate + GM_VIEW_WINDOW_FIRST) != 0;
            if (n->code == 9) GmViewWindowToggle(view, kRowEquipSet);
            if (n->code == 10 && MsCliGetInstanceType() == 0) GmViewWindowToggle(view, kRowPvpItem);
            return;
        case kRowAggregate:
            // Codes 2 and 3 of the aggregate window are passed on to the inventory as messages 64
            // and 65, and are dropped if the inventory is closed.
            if (n->code == 2 || n->code == 3)
                if (const FrameId inv = FrGetChild(view, kRowInventory + GM_VIEW_WINDOW_FIRST))
                    FrSendMsg(inv, n->code == 2 ? 64 : 65, 0, 0);
            return;
        case kRowMap:
            if (n->code == 6)
                if (const FrameId compass = FrGetChild(view, kChildCompass))
                    FrSendMsg(compass, 65, n->word1, 0);
            return;
        case kRowSelectMission:
            if (const FrameId party = FrGetChild(view, kChildParty)) {
                if (n->code == 3) FrSendMsg(party, 67, 0, 0);
                // Here word2 is a pointer to two words, which are unpacked into the two message
                // arguments; a null pointer sends nothing.
                if (n->code == 6 && n->word2) {
                    const auto* r = reinterpret_cast<const FrWord*>(n->word2);
                    FrSendMsg(party, 65, r[0], r[1]);
                }
            }
            return;
        case kRowTrade:
            if (n->code == 6) GmViewGetState().lastTradeActivity = TimeGetMs();
            // Moves the trade from its prompt to the full layout. These are the steps
            // GmViewTradeStarted takes at once for a trade that was not an invitation, so the two
            // places need to stay in step.
            if (n->code == 7) {
                GmViewWindowSet(view, kRowInventory, true, 0);
                FrSetForm(view, u"GmView-Trade");
                GmViewSetHidden(view, kChildTrade, false, GM_HIDE_STATE);
            }
            return;
        default:
            return;
    }
}

void GmViewStartMenuCommand(FrameId view, uint32_t entry) {
    if (entry >= GM_START_MENU_ENTRIES) {
        LogPrintfA(kLogError, "GmView: a start-menu command for entry %u", entry);
        return;
    }
    if (!GmStartMenuIsEntryEnabled(entry)) return;
    // Indexed by menu entry: entry 4 opens row 13, Friends. The zeros at 3, 8, 11, 12 and 13 are
    // placeholders for entries with their own case below. They must not reach the default branch,
    // because row 0 is a real window.
    static const uint32_t kRows[GM_START_MENU_ENTRIES] = {19, 8,  10, 0, 13, 14, 16, 17, 0,
                                                          23, 26, 0,  0, 0,  29, 39, 41};
    switch (entry) {
        case 3:
            FrBroadcast(GM_EVENT_LEAVE_DIALOG, 0, 0);
            return;
        case 8:
            GmViewToggleMissionMap(view);
            return;
        case 11:
            return;  // the observer question box is the observer windows'
        case 12:
            FrBroadcast(GM_EVENT_OPTIONS, 0, 0);
            return;
        case 13:
            GmViewPartyCommand(view);
            return;
        default:
            GmViewWindowToggle(view, kRows[entry]);
            return;
    }
}

// Browsing and the rolling credits use different child ids, so each keeps its own frame. An
// existing frame is reused, and the chapter message goes out either way, so asking again changes
// the chapter without rebuilding the window.
void GmViewShowCredits(FrameId view, bool browse, uint32_t chapter) {
    const uint32_t childId = browse ? GM_VIEW_CHILD_CREDITS_WINDOW : GM_VIEW_CHILD_CREDITS_ROLL;
    const FrameProc proc = GmViewGetChildProc(childId);
    if (!proc) {
        LogPrintfA(kLogError, "GmView: no credits screen in this client");
        return;
    }
    FrameId f = FrGetChild(view, childId);
    if (!f && browse) {
        f = FrCreate(view, 0x420, childId, proc, 0, nullptr);
        FrPushHandler(f, UiCtlDlg, 0x59);
        // The starting size equals the minimum of 300 by 300, so the window opens at its smallest.
        FrSetMinSize(f, 300, 300);
        FrSetPosition(f, FrPoint{362, 234}, FrSize{300, 300});
    } else if (!f) {
        f = FrCreate(view, FRAME_STYLE_FILL_PARENT, childId, proc, 0, nullptr);
        FrSetZOrder(f, -4);
    }
    FrSendMsg(f, 64, chapter, 0);
}

void GmViewOpenBook(FrameId view, const uint32_t* record) {
    const FrameProc proc = GmViewGetChildProc(GM_VIEW_CHILD_BOOK);
    if (!proc) {
        LogPrintfA(kLogError, "GmView: no book window in this client");
        return;
    }
    // Comes after the procedure check, so a client without a book window leaves an open NPC
    // dialogue alone.
    GmViewCloseTransient(view);
    FrameId f = FrGetChild(view, GM_VIEW_CHILD_BOOK);
    if (!f) {
        f = FrCreate(view, FRAME_STYLE_TOPLEVEL, GM_VIEW_CHILD_BOOK, proc, 0, u"Book");
        FrSetForm(view, u"GmView");
    }
    // Sent to new and existing frames alike: the book is created with parameter 0 and gets its
    // content from this message.
    FrSendMsg(f, 64, reinterpret_cast<FrWord>(record), 0);
}

void GmViewTournamentEvent(FrameId view, uint32_t event, FrWord word) {
    constexpr uint32_t kRowTournament = 9;
    if (event == GM_EVENT_TOURN_TOGGLE) {
        GmViewWindowToggle(view, kRowTournament);
        return;
    }
    // The open event passes its word as the creation parameter, so a nonzero word rebuilds a
    // window that is already there. Other events pass 0 and keep an existing window; the show
    // event then delivers its word as message 64.
    const FrameId w =
        GmViewWindowSet(view, kRowTournament, true, event == GM_EVENT_TOURN_OPEN ? word : 0);
    if (w && event == GM_EVENT_TOURN_SHOW) FrSendMsg(w, 64, word, 0);
}

void GmViewTradeStarted(FrameId view, uint32_t invited, uint32_t partner) {
    // The server starts one trade at a time; another start while a window is
    // open is dropped.
    if (FrGetChild(view, kRowTrade + GM_VIEW_WINDOW_FIRST)) {
        LogPrintfA(kLogError, "GmView: a trade with %u started while one is open", partner);
        return;
    }
    const char16_t* form = u"GmView-Trade";
    // The name and the sound or inventory steps need a partner who has an agent. Without one the
    // trade window still opens, in the plain trade form.
    if (CharCliPlayerGetAgentId(partner)) {
        if (const char16_t* name = CharCliPlayerGetNameString(partner)) {
            char16_t trimmed[64] = {};
            CtNameTrimSuffix(trimmed, name, 64);
            FriendAdd(trimmed, trimmed, 4);
        }
        // An invitation shows the prompt and plays a sound; the inventory and the trade child wait
        // until the trade window sends code 7.
        if (invited) {
            form = u"GmView-Trade-Prompt";
            char16_t sound[4] = {};
            FileMakeName(kSoundTradePrompt, sound);
            UiSoundPlay(sound, 0);
        } else {
            GmViewWindowSet(view, kRowInventory, true, 0);
            GmViewSetHidden(view, kChildTrade, false, GM_HIDE_STATE);
        }
    }
    // The record lives on this stack frame, so the trade window can read it only while it is being
    // created and has to copy what it needs. The form is set afterwards because GmViewWindowSet
    // applies the general dialog form.
    const uint32_t record[2] = {invited ? 1u : 0u, partner};
    if (GmViewWindowSet(view, kRowTrade, true, reinterpret_cast<FrWord>(record)))
        FrSetForm(view, form);
}

// The request names an agent, while the open trade window knows its partner by player number, so
// the number is converted before comparing. The same partner keeps the current trade; any other
// one cancels it and closes its window before the new request is sent.
void GmViewTradeWith(FrameId view, uint32_t agentId) {
    if (!AgAgentIsValid(agentId)) {
        LogPrintfA(kLogError, "GmView: no trade with agent %u, who is not in the world", agentId);
        return;
    }
    if (const FrameId trade = FrGetChild(view, kRowTrade + GM_VIEW_WINDOW_FIRST)) {
        // The trade window's partner (its message 66); the same player's window takes
        // the request as its view button (message 64).
        uint32_t partner = 0;
        FrSendMsg(trade, 66, reinterpret_cast<FrWord>(&partner), 0);
        if (partner && CharCliPlayerGetAgentId(partner) == agentId) {
            FrSendMsg(trade, 64, 0, 0);
            return;
        }
        TrdCliCancel();
        FrDestroy(trade);
    }
    TrdCliMsgSendTradeWith(agentId);
}

void GmViewNpcDialogue(FrameId view, const FrWord* record) {
    if (!record) return;
    // Word 2 of the record is the encoded text and word 1 the agent. An empty or null text is the
    // signal to close the dialogue, whereas a damaged one is logged and leaves the current window
    // as it is.
    const auto* text = reinterpret_cast<const char16_t*>(record[2]);
    if (!text || !text[0]) {
        GmViewWindowSet(view, kRowNpc, false, 0);
        return;
    }
    if (!TextIsValidEncoded(text)) {
        LogPrintfA(kLogError, "GmView: a damaged dialogue text of agent %u ignored",
                   static_cast<uint32_t>(record[1]));
        return;
    }
    // Row 25 would be rebuilt anyway because its parameter is nonzero; this call is what also
    // closes row 55.
    GmViewCloseTransient(view);
    GmViewWindowSet(view, kRowNpc, true, reinterpret_cast<FrWord>(record));
    GmViewGetState().lastInteraction = static_cast<uint32_t>(record[1]);
}

// Creates the party window when it is due and absent, but never closes it. An observer's window
// depends on PY_FLAG_8, a player's on having a party.
void GmViewPartyWindowSync(FrameId view) {
    const FrameProc proc = GmViewGetChildProc(kChildParty);
    if (!proc || FrGetChild(view, kChildParty)) return;
    const bool show =
        MsCliIsObserving() ? (PyCliGetFlags() & PY_FLAG_8) != 0 : PyCliGetOwnPartyId() != 0;
    if (!show) return;
    const FrameId party = FrCreate(view, FRAME_STYLE_TOPLEVEL, kChildParty, proc, 0, u"Party");
    // The form places the window in the view, so it goes to the view.
    FrSetForm(view, u"GmView-Party");
    // Tells the new party window that mission selection is already open, which it could not have
    // heard before it existed. Code 3 from that window later sends the same message with 0.
    if (FrGetChild(view, kRowSelectMission + GM_VIEW_WINDOW_FIRST)) FrSendMsg(party, 67, 1, 0);
}

void GmViewRedirectOpen(FrameId view) {
    const FrameProc proc = GmViewGetChildProc(kChildRedirect);
    if (!proc || FrGetChild(view, kChildRedirect)) return;
    const FrameId popup = FrCreate(view, 0, kChildRedirect, proc, 0, u"DlgRedirect");
    FrSetZOrder(popup, 2);
    FrSetForm(popup, u"GmView-Popup");
}

// Kind 6 goes to row 55 and the other accepted kinds to row 54. A record with open set starts
// over: the old window is destroyed and both NPC rows are closed. Without it, the offer updates
// the window already there, or creates one if none exists.
void GmViewVendor(FrameId view, const VnOpenRecord* record) {
    constexpr uint32_t kRowVendorNpc = 55, kKindGuildFaction = 6, kKindNone = 7, kKinds = 17;
    constexpr uint32_t kBig = 1, kDlgNoPlacedEvent = 4, kTextNoName = 3, kTextLiteral = 8;
    if (!record) return;
    // Kinds without a pane would open an empty window.
    if (record->kind >= kKinds || record->kind == kKindNone) {
        LogPrintfA(kLogError, "GmView: a vendor offer of kind %u ignored", record->kind);
        return;
    }
    const uint32_t row = record->kind == kKindGuildFaction ? kRowVendorNpc : kRowVendor;
    FrameId window = FrGetChild(view, row + GM_VIEW_WINDOW_FIRST);
    if (window && record->open) {
        FrDestroy(window);
        window = 0;
    }
    if (record->open) {
        GmViewGetState().lastInteraction = record->agentId;
        GmViewWindowSet(view, kRowNpc, false, 0);
        GmViewWindowSet(view, kRowVendorNpc, false, 0);
    }
    // Must be read after the destroy above and before the creation below; it separates a window
    // built for this offer from one that was already open.
    const bool created = window == 0;
    if (row == kRowVendor) {
        const bool big = record->kind == 8 || record->kind == 9;
        if (!window) window = GmViewWindowSet(view, row, true, 0);
        if (!window) return;
        // A new window takes the form of its first offer; an open one only grows to the big form.
        if (created || (FrGetUserData(window) != kBig && big)) {
            // The user data remembers which form is in use. If kind 3 creates the window it holds
            // 0; a following kind 8 switches to the big form and stores 1; another kind 3 then
            // changes nothing, so the window does not shrink between offers.
            FrSetUserData(window, big ? kBig : 0);
            if (big) {
                FrSetForm(view, u"GmView-Vendor-Big");
                FrSetHandlerFlags(window, UiCtlDlg, kDlgNoPlacedEvent, 0);
            } else {
                FrSetForm(view, u"GmView-Vendor");
                // Only the ordinary form takes the saved vendor placement; the big form stays
                // where its layout puts it.
                GmViewPlaceFromPref(window, kSlotVendor);
            }
        }
    } else {
        window = GmViewWindowSet(view, row, true, 0);
        if (!window) return;
    }
    // Row 54 is captioned when it is created, row 55 on every offer. The agent's name is used if
    // the agent is valid and has one; otherwise a fixed text stands in.
    if (created || row == kRowVendorNpc) {
        const char16_t* name =
            AgAgentIsValid(record->agentId) ? CharCliAgentGetName(record->agentId) : nullptr;
        if (name && name[0])
            FrSetCaption(window,
                         TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
        else
            FrSetCaption(window, TextEncodeId(kTextNoName));
    }
    // The offer goes last, once the window has its form and caption. Both rows were opened with
    // parameter 0, so this message is how the content arrives.
    FrSendMsg(window, 64, reinterpret_cast<FrWord>(record), 0);
}

void GmViewStorageOpen(FrameId view, const uint32_t* record) {
    constexpr uint32_t kRowStorage = 18;
    // Closed before the pane count is checked, so a refused request does not leave an earlier
    // storage window on screen.
    GmViewWindowSet(view, kRowStorage, false, 0);
    if (!ItCliGetStoragePaneCount()) {
        LogPrintfA(kLogError, "GmView: the storage keeper's account has no storage panes");
        return;
    }
    GmViewWindowSet(view, kRowStorage, true, reinterpret_cast<FrWord>(record));
}

// The record's length depends on the event: placing a skill reads word 1 here, and a tome reads
// three words. An event other than the three handled ones does nothing.
void GmViewSkillOffer(FrameId view, uint32_t event, const uint32_t* record) {
    constexpr uint32_t kRowCapture = 43, kRowPlace = 44, kRowTome = 45;
    if (!record) {
        LogPrintfA(kLogError, "GmView: a skill offer 0x%08x without its record ignored", event);
        return;
    }
    switch (event) {
        case GM_EVENT_SKILL_CAPTURE:
            if (const FrameId w = FrGetChild(view, kRowCapture + GM_VIEW_WINDOW_FIRST))
                FrDestroy(w);
            GmViewWindowSet(view, kRowCapture, true, reinterpret_cast<FrWord>(record));
            break;
        case GM_EVENT_SKILL_PLACE:
            GmViewCloseTransient(view);
            GmViewWindowSet(view, kRowPlace, true, reinterpret_cast<FrWord>(record));
            GmViewGetState().lastInteraction = record[1];
            break;
        case GM_EVENT_SKILL_TOME: {
            // The old tome window goes first, so an item that no longer exists leaves no window
            // behind.
            GmViewWindowSet(view, kRowTome, false, 0);
            if (!ItCliItemExists(record[0])) return;
            // The window is given a pointer to this local copy, which is valid only until the case
            // ends, so it must take the three words during creation.
            const uint32_t tome[3] = {record[0], record[1], record[2]};
            const FrameId w = GmViewWindowSet(view, kRowTome, true, reinterpret_cast<FrWord>(tome));
            // The caption is the item's own name. If the window could not be opened the name is
            // not looked up, and without a name the caption is left unchanged.
            if (const ConstEncodedText name = w ? ItCliItemGetName(record[0], 0, 0) : nullptr)
                FrSetCaption(w, name);
            break;
        }
    }
}
