/*
 * Runs the character selection screen, one frame whose state lives in a single module object
 * shared by all the functions here. pRebuild turns the account's character list into cards for the
 * parent frame and the selector child, and pSelect makes one name current and brings the info
 * pane, the restriction text, the buttons and the selector into line with it. Presses arrive
 * through pChildNotify and server answers through pPlatformEvent. Deleting a character, or playing
 * one that is not yet current, locks the screen behind a wait dialog until the answer comes.
 */
#include "Products/Zv/Pregame/UiCharSel.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Pregame/UiAccountEdit.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiCharSelInfo.h"
#include "Products/Zv/Pregame/UiCharSelPaid.h"
#include "Products/Zv/Pregame/UiCharSelPurchase.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Pregame/UiCharSelPlay.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/PrApi.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"
#include "client/game/ConstMission.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNameChars = 64;
// Room for the slot order string: one unit per slot.
constexpr uint32_t kOrderChars = 256;
constexpr uint32_t kPrefSort = 0;
constexpr uint32_t kTextTitle = 452;
constexpr float kFadeSeconds = 0.25f;
// The play restriction of a character that must get a new name first.
constexpr uint32_t kRestrictionRename = 107;
// Stands for "no text" in the restriction lookup, both as the result and as its parameter; it is
// compared against and not shown.
constexpr uint32_t kTextNone = 100267;
constexpr uint16_t kRenameEntitlement = UI_CHPAID_RENAME_ENTITLEMENT;
constexpr uint32_t kTextSlotCount = 41843;
constexpr uint32_t kTextSortLabel = 36213;
constexpr uint32_t kBannerFile = 164426, kPaneBackFile = 296984;
constexpr uint32_t kSoundClick = 175328;
constexpr uint32_t kMouseAll = FR_MOUSE_LEFT | FR_MOUSE_MIDDLE | FR_MOUSE_RIGHT |
                               FR_MOUSE_DROP_TARGET | FR_MOUSE_HOVER | FR_MOUSE_WHEEL;

// The root's return dialog: 0x1000017c {show} sets its mark (the player chose
// to leave the game world for the store), 0x1000017e {out word} reads it.
constexpr uint32_t kTimerStore = 1;

// The online-status choices (text, value) in list order.
struct StatusItem {
    // Position and value differ: the second entry carries 3 and the last one 0. pEnterGame puts
    // the value, not the position, into the play record.
    uint32_t text, value;
};
constexpr StatusItem kStatusItems[UI_CHSEL_STATUS_CHOICES] = {
    {71971, 1}, {71968, 3}, {71969, 2}, {71970, 0}};
// The sort orders' names, in order 0-2.
constexpr uint32_t kSortTexts[3] = {33901, 33903, 34767};

// Codes raised to the pregame frame.
enum : uint32_t {
    kUpEditAccount = 6,
    kUpCard = 7,
    kUpCreate = 8,
    kUpClear = 9,
    kUpDeleted = 10,
    kUpLogout = 11,
    kUpStore = 12,
    kUpRenamed = 13,
    kUpPlay = 14,
    kUpSelected = 15,
};

struct ButtonRow {
    uint32_t id;
    const char16_t* name;
    uint32_t style;
    uint32_t text;
};
// Play and create each come twice with the same text; pRefreshButtons shows one of each pair,
// depending on whether the screen is to look as it does with a character.
const ButtonRow kButtons[] = {
    {UI_CHSEL_CHILD_PLAY, u"Play", 0x188000, 451},
    {UI_CHSEL_CHILD_CREATE, u"CharCreate", 0x88000, 447},
    {UI_CHSEL_CHILD_PLAY_NO_CHAR, u"PlayNoChar", 0x88000, 451},
    {UI_CHSEL_CHILD_CREATE_NO_CHAR, u"CharCreateNoChar", 0x188000, 447},
    {UI_CHSEL_CHILD_DELETE, u"CharDelete", 0x88002, 448},
    {UI_CHSEL_CHILD_LOGOUT, u"Logout", 0x88800, 450},
    {UI_CHSEL_CHILD_EDIT_ACCOUNT, u"EditAcct", 0x88000, 449},
    {UI_CHSEL_CHILD_RENAME, u"CharRename", 0x88002, 87533},
};

// One instance serves the whole process, and frame is 0 while no screen is up. selectedName is the
// selection proper. selectedIndex keeps the last card even while the name is empty, so that
// creation can be told which slot was meant.
struct UiChSelectModule {
    FrameId frame = 0;
    uint32_t characterCount = 0;
    uint32_t slotCount = 0;
    uint32_t sortOrder = 0;
    uint32_t restricted = 0;           // the account owns no chapter
    uint32_t characterRestricted = 0;  // the selected character's campaign is not owned
    uint32_t slotOffer = 0;
    // Stays -1 until the first panel reports a count with its code 7.
    int32_t pendingCount = -1;
    uint32_t selectedIndex = 0;
    char16_t selectedName[kNameChars] = {};
    // The cards' names in card order (empty: a free slot).
    Array<CharListEntry> cards;
};

UiChSelectModule& pModule() {
    static UiChSelectModule m;
    return m;
}

FrameId pChild(uint32_t id) { return FrGetChild(pModule().frame, id); }

// A child that does not exist is passed over, so callers need not check which children have been
// made.
void pShowEnable(uint32_t id, uint32_t show, uint32_t enable) {
    if (FrameId c = pChild(id)) {
        FrShow(c, show);
        FrEnable(c, enable);
    }
}

// Which buttons show and which may be pressed follow the selection.
void pRefreshButtons() {
    UiChSelectModule& m = pModule();
    // The state of all the buttons is worked out afresh from the module, so this has to run after
    // every change to the selection, the counts or the account's restriction. The frame's own
    // enabled state counts too, which is why FR_MSG_ENABLE_CHANGED leads here.
    const UiChSelectButtons b = UiChSelectGetButtons(FrIsEnabled(m.frame), m.selectedName[0] != 0,
                                                     m.characterCount, m.slotCount, m.restricted);
    pShowEnable(UI_CHSEL_CHILD_PLAY, b.showWithCharacter, b.playEnabled);
    pShowEnable(UI_CHSEL_CHILD_PLAY_NO_CHAR, !b.showWithCharacter, b.playEnabled);
    pShowEnable(UI_CHSEL_CHILD_CREATE, b.showWithCharacter, b.createEnabled);
    pShowEnable(UI_CHSEL_CHILD_CREATE_NO_CHAR, !b.showWithCharacter, b.createEnabled);
    pShowEnable(UI_CHSEL_CHILD_DELETE, 1, b.deleteEnabled);
    pShowEnable(UI_CHSEL_CHILD_LOGOUT, 1, b.accountEnabled);
    pShowEnable(UI_CHSEL_CHILD_EDIT_ACCOUNT, 1, b.accountEnabled);
    // Rename is left shown even with no renames to use; pRenameButton and pAccountRefresh hide it
    // through its alpha instead.
    pShowEnable(
        UI_CHSEL_CHILD_RENAME, 1,
        b.deleteEnabled && GcGetAccountEntitlement(kRenameEntitlement) != GcGetRenamesUsed());
    pShowEnable(UI_CHSEL_CHILD_STATUS, 1, b.playEnabled);
}

uint32_t pRenamesLeft() {
    return GcGetAccountEntitlement(kRenameEntitlement) != GcGetRenamesUsed() ? 1 : 0;
}

// "CharRename" shows and works only while the account has renames to use.
void pRenameButton() {
    const FrameId b = pChild(UI_CHSEL_CHILD_RENAME);
    if (!b) return;
    const uint32_t on = pRenamesLeft();
    // The button's present state is read back, so this can switch it off but not on.
    FrEnable(b, on && FrIsEnabled(b));
    FrSetAlpha(b, on ? 1.0f : 0.0f);
}

void pSlotCountText() {
    UiChSelectModule& m = pModule();
    if (FrameId t = pChild(UI_CHSEL_CHILD_SLOT_COUNT))
        CtlTextSetText(t, TextEncodeFmt(kTextSlotCount, TEXT_PARAM_NUM1, m.slotCount,
                                        TEXT_PARAM_NUM2, m.characterCount, TEXT_PARAM_END));
}

// Both children are removed first, because the account may have changed from restricted to
// unrestricted or back since the last call. One of the two is then made again, the plain title or
// the restriction text.
void pTitle() {
    UiChSelectModule& m = pModule();
    FrDestroy(pChild(UI_CHSEL_CHILD_TITLE));
    FrDestroy(pChild(UI_CHSEL_CHILD_ACCOUNT_RESTRICT));
    if (!m.restricted) {
        const FrameId title =
            FrCreate(m.frame, 0x9000, UI_CHSEL_CHILD_TITLE, CtlTextProc, 0, u"Title");
        CtlTextSetText(title, TextEncodeId(kTextTitle));
        return;
    }
    const FrameId t =
        FrCreate(m.frame, 0, UI_CHSEL_CHILD_ACCOUNT_RESTRICT, CtlTextProc,
                 reinterpret_cast<FrWord>(ActContentDefaultText()), u"TxtAcctRestrict");
    FrPushHandler(t, UiCtlHint, 2);
    FrSetZOrder(t, 3);
}

// The pane's background: a panel under its texts, a little taller than the pane.
uint32_t pPaneBackground(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT && w) {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        // Only the pass with layer bit 0 draws the panel, and the default handler still runs in
        // every case. The bottom edge lies 36 beyond the frame: a frame ending at 200 gets a panel
        // down to 236.
        if (info->layerMask & 1) {
            char16_t name[8];
            FileMakeName(kPaneBackFile, name);
            const float r[4] = {info->frameRect[0], info->frameRect[1], info->frameRect[2],
                                info->frameRect[3] + 36};
            const uint32_t tex[2] = {128, 128}, origin[2] = {0, 0}, texels[2] = {128, 128};
            FrContentAddTexture(msg->frameId, r, name, tex, origin, texels, 7, 18, 1, nullptr);
        }
    }
    return FrDefProc(msg, w, l);
}

void pFadeOutDetails() {
    if (FrameId pane = pChild(UI_CHSEL_CHILD_INFO)) FrFadeAlpha(pane, 0, 1, 0, kFadeSeconds);
    if (FrameId t = pChild(UI_CHSEL_CHILD_CHAR_RESTRICT)) FrFadeAlpha(t, 0, 1, 0, kFadeSeconds);
}

// The pane answers through out, which stays 0 if nothing is written to it.
uint32_t pAsk(FrameId pane, uint32_t msgId) {
    uint32_t out = 0;
    FrSendMsg(pane, msgId, 0, reinterpret_cast<FrWord>(&out));
    return out;
}

// The restriction text follows the selected character's campaign.
void pRestrictionCheck() {
    UiChSelectModule& m = pModule();
    const FrameId pane = pChild(UI_CHSEL_CHILD_INFO);
    if (!pane) return;
    uint32_t parameter = kTextNone;
    const uint32_t text = UiChSelectRestriction(
        pAsk(pane, UI_CHINFO_MSG_VALID), pAsk(pane, UI_CHINFO_MSG_PVP_ONLY),
        int32_t(pAsk(pane, UI_CHINFO_MSG_CAMPAIGN)), pAsk(pane, UI_CHINFO_MSG_PRIMARY),
        MsCliGetChapterMask(), MsCliGetChapterMaskAlt(), &parameter);
    // Recorded for a restricted account as well, although the character's own text is skipped
    // there: pTitle has already put up the text for the whole account.
    m.characterRestricted = text != kTextNone;
    if (m.restricted) return;
    FrameId t = pChild(UI_CHSEL_CHILD_CHAR_RESTRICT);
    if (!m.characterRestricted) {
        if (t) FrFadeAlpha(t, 0, 1, 0, kFadeSeconds);
        return;
    }
    const bool fresh = t == 0;
    if (fresh) {
        // Made only when a restricted character is first selected. Later ones reuse the frame with
        // a new text, and an unrestricted character fades it out without destroying it.
        t = FrCreate(m.frame, 0, UI_CHSEL_CHILD_CHAR_RESTRICT, CtlTextProc, 0, u"TxtCharRestrict");
        FrSetForm(m.frame, u"UiCharSelect");
        FrPushHandler(t, UiCtlHint, 2);
        FrSetZOrder(t, 1);
    }
    CtlTextSetText(
        t, parameter == kTextNone
               ? TextEncodeId(text)
               : TextEncodeFmt(text, TEXT_PARAM_TEXT1, TextEncodeId(parameter), TEXT_PARAM_END));
    FrFadeAlpha(t, fresh ? uint32_t(FR_FADE_FROM) : 0u, 0, 1, kFadeSeconds);
}

// The info pane shows the named character; made on first use.
void pShowDetails(const char16_t* name) {
    UiChSelectModule& m = pModule();
    FrameId pane = pChild(UI_CHSEL_CHILD_INFO);
    const bool fresh = pane == 0;
    if (pane) {
        // An existing pane gets the name by message, a new one as its create parameter.
        FrSendMsg(pane, UI_CHINFO_MSG_SHOW, reinterpret_cast<FrWord>(name), 0);
    } else {
        pane = FrCreate(m.frame, 0, UI_CHSEL_CHILD_INFO, UiChInfoProc,
                        reinterpret_cast<FrWord>(name), u"Info");
        FrSetForm(m.frame, u"UiCharSelect");
        FrPushHandler(pane, pPaneBackground, 0);
        FrSetZOrder(pane, 1);
    }
    FrFadeAlpha(pane, fresh ? uint32_t(FR_FADE_FROM) : 0u, 0, 1, kFadeSeconds);
    // Has to come after the pane has its character, since the check asks the pane for the campaign
    // and the profession.
    pRestrictionCheck();
}

uint32_t pCardOf(const char16_t* name) {
    const UiChSelectModule& m = pModule();
    // Empty names are turned away before the search, because free slots have empty names too and
    // the first of them would match.
    if (!name || !name[0]) return UI_CHSEL_NO_ORDER;
    for (uint32_t i = 0; i < m.cards.Count(); ++i)
        if (StrCmpW(m.cards[i].info.name, name, GC_CHAR_NAME_CHARS) == 0) return i;
    return UI_CHSEL_NO_ORDER;
}

// Selects the named character (null or empty: none), telling the parent when asked.
void pSelect(const char16_t* name, uint32_t tell) {
    UiChSelectModule& m = pModule();
    // name must not point at selectedName itself, which is emptied before the copy; pRebuild
    // passes its own buffer, keep.
    m.selectedName[0] = 0;
    if (name) StrCopyW(m.selectedName, name, kNameChars);
    const uint32_t card = pCardOf(m.selectedName);
    // An empty or unknown name leaves selectedIndex on the card it had.
    if (card != UI_CHSEL_NO_ORDER) m.selectedIndex = card;
    if (m.selectedName[0]) {
        pShowDetails(m.selectedName);
    } else {
        pFadeOutDetails();
        m.characterRestricted = 0;
    }
    pRefreshButtons();
    if (tell) FrNotifyParent(m.frame, kUpSelected, reinterpret_cast<FrWord>(m.selectedName), 0);
    // The selector is told even when the choice began there, and a word of 0 takes its selection
    // away.
    if (FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR))
        FrSendMsg(selector, UI_CHSELECTOR_MSG_SELECT,
                  m.selectedName[0] ? reinterpret_cast<FrWord>(m.selectedName) : 0, 0);
}

// Reads the characters again, sorts them and sends every card out anew. Since all earlier cards
// are replaced, pointers into m.cards obtained before this call no longer hold.
void pRebuild(uint32_t sortOrder) {
    UiChSelectModule& m = pModule();
    m.sortOrder = sortOrder;
    m.slotCount = UiCharSelSlotCount();
    m.cards.Clear();
    m.characterCount = UiCharSelListBuild(&m.cards, m.slotCount);
    pSlotCountText();
    char16_t again[kOrderChars];
    // The stored slot order goes into the sort, and the string written to again replaces it only
    // when the sort returns nonzero.
    if (UiCharSelListSort(&m.cards, sortOrder, PrGetString(UI_CHSEL_PREF_SLOT_ORDER), again,
                          kOrderChars))
        PrSetString(UI_CHSEL_PREF_SLOT_ORDER, again);
    // Parent and selector are both emptied before the loop and then get one entry for each card,
    // free slots included, so their entries arrive in the order of m.cards.
    FrNotifyParent(m.frame, kUpClear, 0, 0);
    const FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR);
    if (selector) FrSendMsg(selector, UI_CHSELECTOR_MSG_CLEAR, 0, 0);
    for (CharListEntry& e : m.cards) {
        // Word 1 the record, word 2 the model; both 0 for a free slot.
        if (!e.info.name[0]) {
            FrNotifyParent(m.frame, kUpCard, 0, 0);
            const FrWord none[2] = {0, 0};
            if (selector)
                FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(none), 0);
            continue;
        }
        // The parent dresses the model from the record and keeps its own reference.
        CUiChModel* model = UiChModelCreate();
        // This reference covers the calls below. The parent comes first, so that the selector
        // receives a model that is already dressed. The Release at the end destroys a model that
        // nobody has kept.
        model->AddRef();
        FrNotifyParent(m.frame, kUpCard, reinterpret_cast<FrWord>(&e.info),
                       reinterpret_cast<FrWord>(model));
        const FrWord pair[2] = {reinterpret_cast<FrWord>(&e.info), reinterpret_cast<FrWord>(model)};
        if (selector) FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(pair), 0);
        model->Release();
    }
    // The selection stays by name; else the account's current character.
    char16_t keep[kNameChars] = {};
    // The name is copied to keep because pSelect empties selectedName before it reads its
    // argument. A current character whose deleteTimer is not 0 is not chosen as the starting
    // selection.
    if (m.selectedName[0]) {
        StrCopyW(keep, m.selectedName, kNameChars);
    } else {
        GcCharInfo current{};
        if (GcGetCharacterInfo(nullptr, &current) && current.deleteTimer == 0)
            StrCopyW(keep, current.name, GC_CHAR_NAME_CHARS);
    }
    // A name that has left the list selects nothing, so an outdated selection does not survive a
    // rebuild.
    pSelect(pCardOf(keep) != UI_CHSEL_NO_ORDER ? keep : nullptr, 1);
}

void pEnterGame() {
    UiChSelectModule& m = pModule();
    GcCharInfo info{};
    if (!GcGetCharacterInfo(m.selectedName, &info)) {
        LogPrintfA(kLogError, "UiChSelect: the selected character is not in the list");
        return;
    }
    const FrameId list = pChild(UI_CHSEL_CHILD_STATUS);
    // Without the status list the value of the first choice, 1, is used.
    const uint32_t status = list ? CtlQuery72Args(list, CtlQuery70P(list)) : kStatusItems[0].value;
    CharPlayRecord record;
    // A zero return means there is no record to play with, and the parent hears nothing.
    if (!UiChSelectFillPlayRecord(&info, status, &record)) return;
    FrNotifyParent(m.frame, kUpPlay, reinterpret_cast<FrWord>(&record), 0);
}

// The cases are tried in a fixed order: restriction 107 opens the rename dialog, another
// restriction opens an error dialog, the account's current character enters at once, and a
// different one is first requested from the server. The rename test has to precede the general
// one, which would catch 107 as well.
void pPlay() {
    UiChSelectModule& m = pModule();
    ASSERTMSG(m.selectedName[0], "UiChSelect: Play without a selected character");
    GcCharInfo info{};
    if (!GcGetCharacterInfo(m.selectedName, &info)) return;
    if (info.restriction == kRestrictionRename) {
        FrDestroy(pChild(UI_CHSEL_CHILD_RENAME_DLG));
        const FrameId d =
            FrCreate(m.frame, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, UI_CHSEL_CHILD_RENAME_DLG,
                     UiChRenameProc, reinterpret_cast<FrWord>(m.selectedName), u"CharRenameDlg");
        FrPushHandler(d, UiCtlDlg, 0);
        return;
    }
    if (info.restriction != 0) {
        UiErrorCodeDialogCreate(m.frame, UI_CHSEL_CHILD_ERROR, info.restriction, nullptr);
        return;
    }
    GcCharInfo current{};
    if (GcGetCharacterInfo(nullptr, &current) &&
        StrCmpW(current.name, m.selectedName, GC_CHAR_NAME_CHARS) == 0) {
        pEnterGame();
        return;
    }
    // Another character becomes the current one first.
    FrEnable(m.frame, 0);
    // The dialog goes up before the request is sent, because pPlatformEvent ignores
    // UI_CHSEL_EVENT_PLAYED unless this dialog exists. That event also enables the screen again
    // and goes on to pEnterGame.
    FrCreate(m.frame, 0, UI_CHSEL_CHILD_PLAY_WAIT, DlgNetCancel, 0, nullptr);
    const uint32_t none[2] = {0, 0};
    FrBroadcast(UI_EVENT_GAME_LOGIN, reinterpret_cast<FrWord>(none), 0);
    GcPlayCharacter(m.selectedName);
}

void pDeleteRequest(const char16_t* name) {
    UiChSelectModule& m = pModule();
    if (!name || !name[0]) return;
    // The screen stays disabled until UI_CHSEL_EVENT_DELETED arrives. The wait dialog has a second
    // use: while it exists, the closing delete dialog does not enable the screen.
    FrEnable(m.frame, 0);
    FrCreate(m.frame, 0, UI_CHSEL_CHILD_DELETE_WAIT, DlgNetCancel, 0, nullptr);
    GcDeleteCharacter(name);
}

void pDeleted(const char16_t* name) {
    UiChSelectModule& m = pModule();
    const FrameId frame = m.frame;
    if (m.characterCount == 0) {
        LogPrintfA(kLogError, "UiChSelect: a deletion with no character listed");
        return;
    }
    char16_t gone[GC_CHAR_NAME_CHARS + 1] = {};
    StrCopyW(gone, name, GC_CHAR_NAME_CHARS + 1);
    FrNotifyParent(frame, kUpDeleted, reinterpret_cast<FrWord>(gone), 0);
    // The parent may destroy the screen in answer to the notification. The module object outlives
    // the frame, but no child may be looked up or messaged after that, so the same test follows
    // the selector's message.
    if (!FrIsValid(frame) || FrIsDestroying(frame)) return;
    if (FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR))
        FrSendMsg(selector, UI_CHSELECTOR_MSG_REMOVE, reinterpret_cast<FrWord>(gone), 0);
    if (!FrIsValid(frame) || FrIsDestroying(frame)) return;
    // Emptied before pRefreshButtons reads it, and before pRebuild, which would otherwise try to
    // keep the deleted name.
    m.selectedName[0] = 0;
    pRefreshButtons();
    pFadeOutDetails();
    // The custom order keeps the deleted character's slot empty where it was.
    char16_t order[kOrderChars];
    UiCharSelSlotOrderForget(gone, PrGetString(UI_CHSEL_PREF_SLOT_ORDER), m.slotCount, order,
                             kOrderChars);
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, order);
    // Taken before the count goes down: a count of 1 means the account is now empty, and the
    // parent is sent on to creation. pRebuild then sets the count again from the list itself.
    const uint32_t wasLast = m.characterCount == 1;
    m.characterCount -= 1;
    if (wasLast) {
        pSelect(nullptr, 0);
        FrNotifyParent(frame, kUpCreate, 0, 0);
    }
    pRebuild(m.sortOrder);
}

// A character got a new name: {old name[20], new name[20]}.
void pRenamed(const char16_t* names) {
    UiChSelectModule& m = pModule();
    // Two fixed fields stand side by side: with 20 units each, the old name begins at unit 0 and
    // the new one at unit 20. The extra unit in fresh leaves room for a terminator behind a name
    // that fills its field.
    char16_t copy[2 * GC_CHAR_NAME_CHARS] = {};
    MemCopy(copy, names, sizeof(copy));
    const uint32_t card = pCardOf(copy);
    if (card != UI_CHSEL_NO_ORDER)
        StrCopyW(m.cards[card].info.name, copy + GC_CHAR_NAME_CHARS, GC_CHAR_NAME_CHARS);
    pFadeOutDetails();
    char16_t fresh[GC_CHAR_NAME_CHARS + 1] = {};
    StrCopyW(fresh, copy + GC_CHAR_NAME_CHARS, GC_CHAR_NAME_CHARS + 1);
    pShowDetails(fresh);
    // The selection moves to the new name directly. pSelect would send the selector that name
    // before UI_CHSELECTOR_MSG_RENAME below has introduced it, and would report a new selection to
    // the parent where only the name has changed.
    m.selectedName[0] = 0;
    StrCopyW(m.selectedName, fresh, kNameChars);
    FrNotifyParent(m.frame, kUpRenamed, reinterpret_cast<FrWord>(copy), 0);
    if (FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR))
        FrSendMsg(selector, UI_CHSELECTOR_MSG_RENAME, reinterpret_cast<FrWord>(copy), 0);
}

// The account's chapters or entitlements changed: title, new slots, renames.
void pAccountRefresh() {
    UiChSelectModule& m = pModule();
    m.restricted = GcGetAccountAccess(0) == 0 ? 1 : 0;
    pTitle();
    FrSetForm(m.frame, u"UiCharSelect");
    // Bought slots appear as empty cards without a rebuild.
    const uint32_t slots = UiCharSelSlotCount();
    // Only growth is handled: going from 4 to 6 slots adds two free cards at the end, and a
    // smaller number changes nothing here. Each new card goes to m.cards, the parent and the
    // selector alike, which keeps the three in step.
    while (m.slotCount < slots) {
        m.cards.Append(CharListEntry{UI_CHSEL_NO_ORDER, GcCharInfo{}});
        FrNotifyParent(m.frame, kUpCard, 0, 0);
        const FrWord none[2] = {0, 0};
        if (FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR))
            FrSendMsg(selector, UI_CHSELECTOR_MSG_ADD, reinterpret_cast<FrWord>(none), 0);
        ++m.slotCount;
    }
    if (FrameId b = pChild(UI_CHSEL_CHILD_RENAME)) {
        const uint32_t on = pRenamesLeft();
        // Unlike pRenameButton this can also switch the button on; pRefreshButtons below then
        // decides whether the selection allows it.
        FrEnable(b, on);
        FrSetAlpha(b, on ? 1.0f : 0.0f);
    }
    pSlotCountText();
    pRefreshButtons();
}

void pSlotOffer(uint32_t offer) {
    UiChSelectModule& m = pModule();
    // Kept so that UI_CHSEL_BROADCAST_OFFER can be answered later. The panel is made with the
    // first offer and reused for the following ones.
    m.slotOffer = offer;
    FrameId panel = pChild(UI_CHSEL_CHILD_PURCHASE);
    if (!panel)
        panel = FrCreate(m.frame, 0, UI_CHSEL_CHILD_PURCHASE, UiChPurchaseProc, 0, u"Purchase");
    FrSendMsg(panel, UI_CHBUY_MSG_SET_FLAGS, offer, 0);
    FrSetForm(m.frame, u"UiCharSelect");
}

// A platform event: {code, .., size} and the record after the three words.
void pPlatformEvent(const FrPlatformEventMsg* e) {
    UiChSelectModule& m = pModule();
    if (!e) return;
    const uint32_t code = e->words[0], size = e->words[2];
    const auto* record = static_cast<const uint32_t*>(e->rest);
    switch (code) {
        case UI_CHSEL_EVENT_DELETED: {
            // The wait ends with any answer, before the record is checked; otherwise a failed or
            // short answer would leave the screen locked.
            FrDestroy(pChild(UI_CHSEL_CHILD_DELETE_WAIT));
            FrEnable(m.frame, 1);
            if (!record || size < 4) return;
            // Success must bring the name along: with names of 20 units that is at least 4 + 40 =
            // 44 bytes. A shorter success and a result of 1 end the wait without doing more, and
            // results above 1 open the error dialog.
            if (record[0] == 0 && size >= 4 + 2 * GC_CHAR_NAME_CHARS) {
                char16_t name[GC_CHAR_NAME_CHARS + 1] = {};
                MemCopy(name, reinterpret_cast<const uint8_t*>(e->rest) + 4,
                        2 * GC_CHAR_NAME_CHARS);
                pDeleted(name);
            } else if (record[0] > 1) {
                UiErrorDialogCreate(m.frame, UI_CHSEL_CHILD_ERROR, UI_CHSEL_EVENT_DELETED, record);
            }
            return;
        }
        case UI_CHSEL_EVENT_PLAYED:
            // Only the answer to the screen's own request (its wait dialog is
            // up): creation plays its new character itself.
            if (!pChild(UI_CHSEL_CHILD_PLAY_WAIT)) return;
            FrDestroy(pChild(UI_CHSEL_CHILD_PLAY_WAIT));
            FrEnable(m.frame, 1);
            if (!record || size < 4) return;
            // The same reading of the result as for a deletion: 0 goes on into the game, 1 ends
            // quietly and anything higher is shown as an error.
            if (record[0] == 0 && m.selectedName[0])
                pEnterGame();
            else if (record[0] > 1)
                UiErrorDialogCreate(m.frame, UI_CHSEL_CHILD_ERROR, UI_CHSEL_EVENT_PLAYED, record);
            return;
        case UI_CHSEL_EVENT_SUMMARY:
            pRebuild(m.sortOrder);
            return;
        case UI_CHSEL_EVENT_ACCOUNT:
        case UI_CHSEL_EVENT_ACCOUNT_ALT:
            pAccountRefresh();
            return;
        case UI_CHSEL_EVENT_SLOT_OFFER:
            // Two words are read, the result and the offer, so a record under 8 bytes is refused.
            if (!record || size < 8) {
                LogPrintfA(kLogError, "UiChSelect: a slot offer of %u bytes", size);
                return;
            }
            if (record[0] == 0) pSlotOffer(record[1]);
            return;
        default:
            return;
    }
}

void pOpenPaidRename() {
    UiChSelectModule& m = pModule();
    if (!m.selectedName[0]) return;
    // A dialog left from an earlier press is removed first, so that only one exists and it was
    // made for the present selection.
    FrDestroy(pChild(UI_CHSEL_CHILD_PAID_RENAME_DLG));
    const FrameId d = FrCreate(m.frame, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL,
                               UI_CHSEL_CHILD_PAID_RENAME_DLG, UiChPaidRenameProc,
                               reinterpret_cast<FrWord>(m.selectedName), u"CharPaidRenameDlg");
    FrPushHandler(d, UiCtlDlg, 0);
}

// Children 3 and 4: the first's code 6 swaps to the second, its code 7
// counts what is pending and shows it; the second's code 8 counts one done
// and goes back to the first while anything is left.
constexpr float kPanelFadeSeconds = 0.5f;
// pendingCount decides whether the first panel comes back. After a report of 2, the first finished
// item leaves 1 and the panel fades in again; the second leaves 0 and it fades out. A report of 0
// does not bring it up at all.
void pPanelNotify(const FrameNotify* n) {
    UiChSelectModule& m = pModule();
    const FrameId first = pChild(UI_CHSEL_CHILD_PANEL_FIRST);
    const FrameId second = pChild(UI_CHSEL_CHILD_PANEL_SECOND);
    if (n->childId == UI_CHSEL_CHILD_PANEL_FIRST && n->code == 6) {
        if (second) FrFadeAlpha(second, FR_FADE_FOCUS, 0, 1, kPanelFadeSeconds);
        if (first) FrFadeAlpha(first, 0, 1, 0, kPanelFadeSeconds);
    } else if (n->childId == UI_CHSEL_CHILD_PANEL_FIRST && n->code == 7) {
        m.pendingCount = int32_t(n->word1);
        if (m.pendingCount != 0 && first) FrFadeAlpha(first, 0, 0, 1, kPanelFadeSeconds);
    } else if (n->childId == UI_CHSEL_CHILD_PANEL_SECOND && n->code == 8) {
        // A word of 0 closes the second panel without counting anything as done.
        if (n->word1) --m.pendingCount;
        if (first) {
            if (m.pendingCount != 0)
                FrFadeAlpha(first, 0, 0, 1, kPanelFadeSeconds);
            else
                FrFadeAlpha(first, 0, 1, 0, kPanelFadeSeconds);
        }
        if (second) FrFadeAlpha(second, 0, 1, 0, kPanelFadeSeconds);
    }
}

void pChildNotify(const FrameNotify* n) {
    UiChSelectModule& m = pModule();
    // Code 6 is the press, and every child except the title gets the click sound for it before the
    // code is acted upon.
    if (n->code == 6 && n->childId != UI_CHSEL_CHILD_TITLE) {
        char16_t sound[8];
        FileMakeName(kSoundClick, sound);
        UiSoundPlay(sound, 0);
    }
    switch (n->childId) {
        case UI_CHSEL_CHILD_ACCOUNT_RESTRICT:
            if (n->code == 11) FrNotifyParent(m.frame, kUpLogout, 0, 0);
            break;
        case UI_CHSEL_CHILD_PANEL_FIRST:
        case UI_CHSEL_CHILD_PANEL_SECOND:
            pPanelNotify(n);
            break;
        case UI_CHSEL_CHILD_PURCHASE:
            if (n->code == 6) UiUrlOpen(UI_CHSEL_PURCHASE_PAGE);
            break;
        case UI_CHSEL_CHILD_RENAME:
            if (n->code == 6) pOpenPaidRename();
            break;
        case UI_CHSEL_CHILD_SELECTOR:
            if (n->code == 7 && n->word1) {
                const auto* c = reinterpret_cast<const UiChSelectorChoice*>(n->word1);
                pSelect(c->name, 1);
                // pSelect moves selectedIndex only for a name it finds, so a chosen free slot
                // needs the index from the choice itself. That index later goes up with kUpCreate.
                // A choice without a card counts as 0.
                m.selectedIndex = c->index == UI_CHSEL_NO_ORDER ? 0 : c->index;
                // A double click is raised as the button's own code 6, so it passes through the
                // same case as a press. A choice with a name goes to Play, one without to Create.
                if (c->doubleClick)
                    FrNotifyParent(pChild(c->name ? UI_CHSEL_CHILD_PLAY : UI_CHSEL_CHILD_CREATE), 6,
                                   0, 0);
            }
            break;
        case UI_CHSEL_CHILD_SORT:
            if (n->code == 6) {
                // Stored before the rebuild, so that the next screen starts in this order: pCreate
                // and CUiChSort both read the preference when they are created.
                PrSetEnum(kPrefSort, int32_t(n->word1));
                pRebuild(uint32_t(n->word1));
            }
            break;
        case UI_CHSEL_CHILD_LOGOUT:
            if (n->code == 6) FrNotifyParent(m.frame, kUpLogout, 0, 0);
            break;
        case UI_CHSEL_CHILD_PLAY:
        case UI_CHSEL_CHILD_PLAY_NO_CHAR:
            // pPlay asserts that a character is selected, so an empty selection has to be stopped
            // here.
            if (n->code == 6 && m.selectedName[0]) pPlay();
            break;
        case UI_CHSEL_CHILD_CREATE:
        case UI_CHSEL_CHILD_CREATE_NO_CHAR:
            if (n->code == 6) {
                FrNotifyParent(m.frame, kUpCreate, m.selectedIndex, 0);
                // With the name gone, the next pRebuild does not hold on to the old selection but
                // starts from the account's current character.
                m.selectedName[0] = 0;
            }
            break;
        case UI_CHSEL_CHILD_EDIT_ACCOUNT:
            if (n->code == 6) FrNotifyParent(m.frame, kUpEditAccount, 0, 0);
            break;
        case UI_CHSEL_CHILD_DELETE:
            // The dialog only asks. Nothing is sent until its own code 6 brings the name back to
            // pDeleteRequest.
            if (n->code == 6 && m.selectedName[0]) {
                FrDestroy(pChild(UI_CHSEL_CHILD_DELETE_DLG));
                const FrameId d = FrCreate(
                    m.frame, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, UI_CHSEL_CHILD_DELETE_DLG,
                    UiChDeleteProc, reinterpret_cast<FrWord>(m.selectedName), u"CharDeleteDlg");
                FrPushHandler(d, UiCtlDlg, 0);
            }
            break;
        case UI_CHSEL_CHILD_DELETE_DLG:
            if (n->code == FR_NOTIFY_CREATED) FrEnable(m.frame, 0);
            // The dialog closes after Delete, with the request still out.
            if (n->code == FR_NOTIFY_DESTROYED && !pChild(UI_CHSEL_CHILD_DELETE_WAIT))
                FrEnable(m.frame, 1);
            if (n->code == 6) pDeleteRequest(reinterpret_cast<const char16_t*>(n->word1));
            break;
        case UI_CHSEL_CHILD_PAID_RENAME_DLG:
        case UI_CHSEL_CHILD_RENAME_DLG:
            // Either rename dialog locks the screen from its creation to its destruction. Its code
            // 6 carries the old and the new name together, in the layout pRenamed expects.
            if (n->code == FR_NOTIFY_CREATED) FrEnable(m.frame, 0);
            if (n->code == FR_NOTIFY_DESTROYED) FrEnable(m.frame, 1);
            if (n->code == 6 && n->word1) pRenamed(reinterpret_cast<const char16_t*>(n->word1));
            break;
        case UI_CHSEL_CHILD_DELETE_WAIT:
            // The screen is not unlocked here; that is left to the handling of
            // UI_CHSEL_EVENT_DELETED, as it is to UI_CHSEL_EVENT_PLAYED for the play request
            // below.
            if (n->code == 7) GcCancelRequests(UI_CHSEL_REQUEST_DELETE);
            break;
        case UI_CHSEL_CHILD_PLAY_WAIT:
            if (n->code == 7) GcCancelRequests(UI_CHSEL_REQUEST_PLAY);
            break;
        default:
            break;
    }
}

// The sort control: its label and a drop list of the three orders; the
// list's choices go up to the screen as the control's own.
struct CUiChSort {
    FrameId frame;

    void OnCreate(FrWord) {
        const FrameId list =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlDropListSkin, 0, u"SortList");
        for (uint32_t text : kSortTexts) CtlDropListAddItem(list, TextEncodeId(text), 0);
        const int32_t sort = PrGetEnum(kPrefSort);
        // A stored value outside 0 to 2 selects the first order.
        CtlSend75W(list, sort >= 0 && sort < 3 ? FrWord(sort) : 0);
        const FrameId label =
            FrCreate(frame, 0x2300, 1, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextSortLabel)), u"SortLabel");
        FrSetFont(label, 8);
    }

    // One routine serves both passes, so measuring and placing take the children in the same
    // order: the label, a gap of half the font height, then the list in what is left. A font
    // height of 16 gives a gap of 8. extent is null when placing.
    void Layout(FrameRect r, FrSize* extent) {
        constexpr uint32_t kLabel = MARGINS_CENTRE | MARGINS_LEFT | MARGINS_CONSUME_WIDTH;  // 134
        constexpr uint32_t kList = MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_WIDTH;      // 148
        const float half = FrGetFontHeight(frame) * 0.5f;
        if (extent) {
            MarginsMeasure(FrGetChild(frame, 1), kLabel, &r, extent, nullptr);
            MarginsInsetAccumulate(4, &r, half, extent);
            MarginsMeasure(FrGetChild(frame, 0), kList, &r, extent, nullptr);
        } else {
            MarginsPlace(FrGetChild(frame, 1), kLabel, &r, nullptr);
            MarginsInset(4, &r, half);
            MarginsPlace(FrGetChild(frame, 0), kList, &r, nullptr);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT && w) {
            const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
            Layout(FrameRect{0, 0, lm->clientWidth, lm->clientHeight}, nullptr);
        } else if (msg->msgId == FR_MSG_MEASURE && w) {
            const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrSize extent{0, 0};
            Layout(FrameRect{0, 0, mm->maxWidth, mm->maxHeight}, &extent);
            mm->size[0] = extent.width;
            mm->size[1] = extent.height;
        } else if (msg->msgId == FR_MSG_CHILD_NOTIFY && w) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Raised from the control's own frame, so the screen sees UI_CHSEL_CHILD_SORT as the
            // sender and not the list inside it. Codes below 6 stay here.
            if (n->childId == 0 && n->code >= 6) FrNotifyParent(frame, n->code, n->word1, n->word2);
        }
    }
};

uint32_t pSortProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChSort>::Proc(msg, w, l);
}

void pCreate(FrameId frame) {
    UiChSelectModule& m = pModule();
    if (m.frame) LogPrintfA(kLogError, "UiChSelect: a second selection screen");
    // Set before any child is made, since pChild, pTitle and pRebuild find the screen through
    // m.frame.
    m.frame = frame;
    m.selectedName[0] = 0;
    m.selectedIndex = 0;
    m.restricted = GcGetAccountAccess(0) == 0 ? 1 : 0;
    m.characterRestricted = 0;
    m.slotOffer = 0;
    m.pendingCount = -1;
    // The screen takes every kind of mouse input over it and hands what it
    // does not use on to the pregame frame's scene (see UiChSelectProc).
    FrSetMouseFlags(frame, kMouseAll, 0);
    pTitle();
    for (const ButtonRow& r : kButtons) {
        const FrameId b = FrCreate(frame, r.style, r.id, UiCtlBtn, 0, r.name);
        CtlBtnSetText(b, TextEncodeId(r.text));
    }
    pRenameButton();
    const FrameId status =
        FrCreate(frame, 0, UI_CHSEL_CHILD_STATUS, UiCtlDropListSkin, 0, u"StatusOverride");
    for (const StatusItem& it : kStatusItems)
        CtlDropListAddItem(status, TextEncodeId(it.text), it.value);
    CtlSend75W(status, 0);
    // Only a logged-in account has a server to ask.
    if (GcAuthIsLoggedIn() && GcGetAccountTerritory() <= 3) GcRequestSlotOffer();
    // Must exist before pRebuild below, which fills the selector card by card but does not create
    // it. The same goes for the slot count text.
    const FrameId selector =
        FrCreate(frame, 0, UI_CHSEL_CHILD_SELECTOR, UiChSelectorProc, 0, u"Selector");
    FrSetZOrder(selector, -1);
    FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHSEL_CHILD_SORT, pSortProc, 0, u"Sort");
    FrSetZOrder(pChild(UI_CHSEL_CHILD_SORT), 2);
    const FrameId count =
        FrCreate(frame, 0x1000, UI_CHSEL_CHILD_SLOT_COUNT, CtlTextProc, 0, u"SlotCount");
    FrSendMsg(count, CTLTEXT_SETSTYLE, 8, 0);
    const int32_t sort = PrGetEnum(kPrefSort);
    // A negative stored order becomes 0. This call also makes the first selection, and because
    // selectedName was emptied above, that is the account's current character if it has a card.
    pRebuild(sort >= 0 ? uint32_t(sort) : 0);
    FrFadeAlpha(frame, FR_FADE_FROM, 0, 1, kFadeSeconds);
    // An account without characters goes on to character creation at once.
    if (m.characterCount == 0 && !m.restricted)
        FrNotifyParent(frame, kUpCreate, m.selectedIndex, 0);
    FrSetForm(frame, u"UiCharSelect");
    // pDestroy takes back these same three subscriptions; one added here needs its counterpart
    // there.
    FrSubscribe(frame, UI_CHSEL_BROADCAST_ACCESS);
    FrSubscribe(frame, UI_CHSEL_BROADCAST_OFFER);
    FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
    // Back from the game world for the store: the mark is spent and the
    // store is asked for once the screen stands.
    uint32_t mark = 0;
    // mark stays 0 when nothing answers the broadcast, and the screen then opens without asking
    // for the store.
    FrBroadcast(UI_EVENT_RETURN_MARK, reinterpret_cast<FrWord>(&mark), 0);
    if (mark) {
        FrBroadcast(UI_EVENT_RETURN_DIALOG, 0, 0);
        // The timer message comes back to UiChSelectProc, which raises kUpStore there.
        FrSetTimer(frame, kTimerStore, 0);
    }
}

void pDestroy(FrameId frame) {
    UiChSelectModule& m = pModule();
    // A frame that is not the current one leaves the shared state alone, so it cannot tear down a
    // screen that has taken its place.
    if (m.frame != frame) return;
    FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
    FrUnsubscribe(frame, UI_CHSEL_BROADCAST_ACCESS);
    FrUnsubscribe(frame, UI_CHSEL_BROADCAST_OFFER);
    m.cards.Free();
    m.frame = 0;
}

}  // namespace

// Returns the text that tells why a character cannot be played, or kTextNone. With campaign 2 and
// mask 6, bit 2 is set and nothing is restricted; with mask 2 the result is 459 and parameter
// names chapter 2. A PvP-only character is judged by its profession's chapter and pvpMask instead.
// Campaign -1 becomes a huge unsigned number: the test against 32 keeps it out of the shift, and
// it ends as 1260. Chapter 0 without its bit gives 85984.
uint32_t UiChSelectRestriction(uint32_t valid, uint32_t pvpOnly, int32_t campaign,
                               uint32_t profession, uint32_t mask, uint32_t pvpMask,
                               uint32_t* parameter) {
    *parameter = kTextNone;
    if (!valid || profession >= UI_CHINFO_NO_PROFESSION) return kTextNone;
    const uint32_t chapter =
        pvpOnly ? ConstCharGetProfessionChapter(profession) : uint32_t(campaign);
    const uint32_t owned = pvpOnly ? pvpMask : mask;
    if (chapter < 32 && (owned >> chapter) & 1) return kTextNone;
    if (chapter >= 6) return 1260;
    if (chapter == 0) return 85984;
    *parameter = ConstChapterGetName(chapter);
    return 459;
}

uint32_t UiChSelectGetCardCount() { return pModule().cards.Count(); }

// A free slot gives an empty string and an index past the end gives null. The pointer leads into
// m.cards and holds only until the cards change.
const char16_t* UiChSelectGetCardName(uint32_t index) {
    const UiChSelectModule& m = pModule();
    return index < m.cards.Count() ? m.cards[index].info.name : nullptr;
}

// Not null, but empty when nothing is selected. It points at the module's buffer, so its contents
// follow the selection.
const char16_t* UiChSelectGetSelectedName() { return pModule().selectedName; }

void UiChSelectShutdown() {
    UiChSelectModule& m = pModule();
    m.cards.Free();
    // A fresh object puts every field back to its default, pendingCount to -1 included.
    m = UiChSelectModule{};
}

uint32_t UiChSelectProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        // Creation and destruction come before the frame test below, because m.frame is set only
        // by pCreate and would turn a new screen away.
        case FR_MSG_CREATE:
            pCreate(frame);
            return 0;
        case FR_MSG_DESTROY:
            pDestroy(frame);
            return 0;
        default:
            break;
    }
    UiChSelectModule& m = pModule();
    if (m.frame != frame) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_ENABLE_CHANGED:
            pRefreshButtons();
            return 0;
        case FR_MSG_SHOW_CHANGED:
            // The selector is shown or hidden explicitly along with the screen, and the default
            // handling follows.
            if (FrameId selector = pChild(UI_CHSEL_CHILD_SELECTOR))
                FrShow(selector, FrIsShown(frame));
            return FrDefProc(msg, w, l);
        case FR_MSG_PAINT:
            if (w) {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                char16_t name[8];
                FileMakeName(kBannerFile, name);
                // The whole 256 by 64 texture is spread over the full width of the screen at a
                // fixed height of 64.
                const float r[4] = {0, 0, info->width, 64};
                const uint32_t tex[2] = {256, 64}, origin[2] = {0, 0}, texels[2] = {256, 64};
                FrContentAddTexture(frame, r, name, tex, origin, texels, 7, 18, 0, nullptr);
            }
            return FrDefProc(msg, w, l);
        case UI_CHSEL_BROADCAST_ACCESS:
            pAccountRefresh();
            return 0;
        case FR_MSG_TIMER:
            if (w && reinterpret_cast<const FrTimerMsg*>(w)->timerId == kTimerStore)
                FrNotifyParent(frame, kUpStore, 0, 0);
            return 0;
        case UI_CHSEL_BROADCAST_OFFER:
            // The asker provides three words; the last offer goes into the middle one and the
            // outer two are set to 0. Without a pointer there is nothing to fill.
            if (l) {
                auto* out = reinterpret_cast<uint32_t*>(l);
                out[0] = 0, out[1] = m.slotOffer, out[2] = 0;
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(reinterpret_cast<const FrameNotify*>(w));
            return 0;
        // Presses, drags and the wheel over the screen turn and zoom the
        // scene behind it, as they would without the screen.
        case FR_MSG_MOUSE_DOWN:
        case FR_MSG_MOUSE_DELTA:
        case FR_MSG_MOUSE_UP:
        case FR_MSG_MOUSE_WHEEL:
            // The message goes on with its id and both words unchanged; a screen without a parent
            // falls back to the default handler.
            if (FrameId parent = FrGetParent(frame)) return FrMsgSendTop(parent, msg->msgId, w, l);
            return FrDefProc(msg, w, l);
        case FR_MSG_PLATFORM_EVENT:
            pPlatformEvent(reinterpret_cast<const FrPlatformEventMsg*>(w));
            return 0;
        case UI_CHSEL_MSG_GET_INDEX:
            // The pregame frame passes its out word first.
            if (FrWord out = l ? l : w) *reinterpret_cast<uint32_t*>(out) = m.selectedIndex;
            return 0;
        case UI_CHSEL_MSG_PLAY_NAME:
            // Selections made by message are not reported back with kUpSelected. The name test
            // then keeps an empty request away from the assertion in pPlay.
            pSelect(reinterpret_cast<const char16_t*>(w), 0);
            if (m.selectedName[0]) pPlay();
            return 0;
        case UI_CHSEL_MSG_SELECT_NAME:
            pSelect(reinterpret_cast<const char16_t*>(w), 0);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
