#include "Products/Zv/Pregame/UiCharSel.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Pregame/UiCharSelPlay.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "Products/Zv/Ui/UiCtlDistrict.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/PrApi.h"
#include "client/game/ConstMission.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kNameChars = 64;
// Room for the slot order string: one unit per slot.
constexpr uint32_t kOrderChars = 256;
constexpr uint32_t kPrefSort = 0;
constexpr uint32_t kTextTitle = 452;
constexpr uint32_t kEvtFriendStatus = 0x10000050;
constexpr float kFadeSeconds = 0.25f;
// The play restriction of a character that must get a new name first.
constexpr uint32_t kRestrictionRename = 107;

// Codes raised to the pregame frame.
enum : uint32_t {
    kUpEditAccount = 6,
    kUpCard = 7,
    kUpCreate = 8,
    kUpClear = 9,
    kUpDeleted = 10,
    kUpLogout = 11,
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
const ButtonRow kButtons[] = {
    {UI_CHSEL_CHILD_PLAY, u"Play", 0x188000, 451},
    {UI_CHSEL_CHILD_CREATE, u"CharCreate", 0x88000, 447},
    {UI_CHSEL_CHILD_PLAY_NO_CHAR, u"PlayNoChar", 0x88000, 451},
    {UI_CHSEL_CHILD_CREATE_NO_CHAR, u"CharCreateNoChar", 0x188000, 447},
    {UI_CHSEL_CHILD_DELETE, u"CharDelete", 0x88002, 448},
    {UI_CHSEL_CHILD_LOGOUT, u"Logout", 0x88800, 450},
    {UI_CHSEL_CHILD_EDIT_ACCOUNT, u"EditAcct", 0x88000, 449},
};

struct UiChSelectModule {
    FrameId frame = 0;
    uint32_t characterCount = 0;
    uint32_t slotCount = 0;
    uint32_t sortOrder = 0;
    uint32_t restricted = 0;  // the account owns no chapter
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

void pShowEnable(uint32_t id, uint32_t show, uint32_t enable) {
    if (FrameId c = pChild(id)) {
        FrShow(c, show);
        FrEnable(c, enable);
    }
}

// Which buttons show and which may be pressed follow the selection.
void pRefreshButtons() {
    UiChSelectModule& m = pModule();
    const UiChSelectButtons b = UiChSelectGetButtons(FrIsEnabled(m.frame), m.selectedName[0] != 0,
                                                     m.characterCount, m.slotCount, m.restricted);
    pShowEnable(UI_CHSEL_CHILD_PLAY, b.showWithCharacter, b.playEnabled);
    pShowEnable(UI_CHSEL_CHILD_PLAY_NO_CHAR, !b.showWithCharacter, b.playEnabled);
    pShowEnable(UI_CHSEL_CHILD_CREATE, b.showWithCharacter, b.createEnabled);
    pShowEnable(UI_CHSEL_CHILD_CREATE_NO_CHAR, !b.showWithCharacter, b.createEnabled);
    pShowEnable(UI_CHSEL_CHILD_DELETE, 1, b.deleteEnabled);
    pShowEnable(UI_CHSEL_CHILD_LOGOUT, 1, b.accountEnabled);
    pShowEnable(UI_CHSEL_CHILD_EDIT_ACCOUNT, 1, b.accountEnabled);
}

uint32_t pCardOf(const char16_t* name) {
    const UiChSelectModule& m = pModule();
    if (!name || !name[0]) return UI_CHSEL_NO_ORDER;
    for (uint32_t i = 0; i < m.cards.Count(); ++i)
        if (StrCmpW(m.cards[i].info.name, name, GC_CHAR_NAME_CHARS) == 0) return i;
    return UI_CHSEL_NO_ORDER;
}

// The district choice for the selected character's last map, in the account's territory.
void pShowDistrict() {
    UiChSelectModule& m = pModule();
    const FrameId d = pChild(UI_CHSEL_CHILD_DISTRICT);
    if (!d) return;
    DistrictChoice c{UI_DISTRICT_MAP_NONE, static_cast<int32_t>(GcGetAccountTerritory()), 0, 0};
    const uint32_t card = pCardOf(m.selectedName);
    if (card != UI_CHSEL_NO_ORDER) {
        const GcCharInfo& info = m.cards[card].info;
        UiChSummary sum;
        UiChSummaryInit(&sum);
        if (info.dataSize && info.dataSize <= GC_CHAR_DATA_BYTES &&
            UiChSummaryParse(&sum, info.dataSize, info.data, nullptr) &&
            sum.mapId < CONST_MAP_COUNT)
            c.mapId = sum.mapId;
        UiChSummaryShutdown(&sum);
    }
    FrSendMsg(d, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
}

// Selects the named character (null or empty: none), telling the parent when asked.
void pSelect(const char16_t* name, uint32_t tell) {
    UiChSelectModule& m = pModule();
    m.selectedName[0] = 0;
    if (name) StrCopyW(m.selectedName, name, kNameChars);
    const uint32_t card = pCardOf(m.selectedName);
    if (card != UI_CHSEL_NO_ORDER) m.selectedIndex = card;
    pRefreshButtons();
    pShowDistrict();
    if (tell) FrNotifyParent(m.frame, kUpSelected, reinterpret_cast<FrWord>(m.selectedName), 0);
}

void pRebuild(uint32_t sortOrder) {
    UiChSelectModule& m = pModule();
    m.sortOrder = sortOrder;
    m.slotCount = UiCharSelSlotCount();
    m.cards.Clear();
    m.characterCount = UiCharSelListBuild(&m.cards, m.slotCount);
    char16_t again[kOrderChars];
    if (UiCharSelListSort(&m.cards, sortOrder, PrGetString(UI_CHSEL_PREF_SLOT_ORDER), again,
                          kOrderChars))
        PrSetString(UI_CHSEL_PREF_SLOT_ORDER, again);
    FrNotifyParent(m.frame, kUpClear, 0, 0);
    for (CharListEntry& e : m.cards) {
        // Word 1 the record, word 2 the model; both 0 for a free slot.
        if (!e.info.name[0]) {
            FrNotifyParent(m.frame, kUpCard, 0, 0);
            continue;
        }
        // The parent dresses the model from the record and keeps its own reference.
        CUiChModel* model = UiChModelCreate();
        model->AddRef();
        FrNotifyParent(m.frame, kUpCard, reinterpret_cast<FrWord>(&e.info),
                       reinterpret_cast<FrWord>(model));
        model->Release();
    }
    // The selection stays by name; else the account's current character.
    char16_t keep[kNameChars] = {};
    if (m.selectedName[0]) {
        StrCopyW(keep, m.selectedName, kNameChars);
    } else {
        GcCharInfo current{};
        if (GcGetCharacterInfo(nullptr, &current) && current.deleteTimer == 0)
            StrCopyW(keep, current.name, GC_CHAR_NAME_CHARS);
    }
    pSelect(pCardOf(keep) != UI_CHSEL_NO_ORDER ? keep : nullptr, 1);
}

void pEnterGame() {
    UiChSelectModule& m = pModule();
    GcCharInfo info{};
    if (!GcGetCharacterInfo(m.selectedName, &info)) {
        LogPrintfA(kLogError, "UiChSelect: the selected character is not in the list");
        return;
    }
    // The online-status choice is not on the screen yet: the first item's value.
    constexpr uint32_t kStatusFirstItem = 1;
    CharPlayRecord record;
    if (!UiChSelectFillPlayRecord(&info, kStatusFirstItem, &record)) return;
    FrNotifyParent(m.frame, kUpPlay, reinterpret_cast<FrWord>(&record), 0);
}

void pPlay() {
    UiChSelectModule& m = pModule();
    ASSERTMSG(m.selectedName[0], "UiChSelect: Play without a selected character");
    GcCharInfo info{};
    if (!GcGetCharacterInfo(m.selectedName, &info)) return;
    if (info.restriction == kRestrictionRename) {
        FrDestroy(pChild(UI_CHSEL_CHILD_RENAME_DLG));
        const FrameId d = FrCreate(m.frame, 48, UI_CHSEL_CHILD_RENAME_DLG, UiChRenameProc,
                                   reinterpret_cast<FrWord>(m.selectedName), u"CharRenameDlg");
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
    FrCreate(m.frame, 0, UI_CHSEL_CHILD_PLAY_WAIT, DlgNetCancel, 0, nullptr);
    const uint32_t none[2] = {0, 0};
    FrBroadcast(kEvtFriendStatus, reinterpret_cast<FrWord>(none), 0);
    GcPlayCharacter(m.selectedName);
}

void pDeleteRequest(const char16_t* name) {
    UiChSelectModule& m = pModule();
    if (!name || !name[0]) return;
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
    if (!FrIsValid(frame) || FrIsDestroying(frame)) return;
    m.selectedName[0] = 0;
    pRefreshButtons();
    // The custom order keeps the deleted character's slot empty where it was.
    char16_t order[kOrderChars];
    UiCharSelSlotOrderForget(gone, PrGetString(UI_CHSEL_PREF_SLOT_ORDER), m.slotCount, order,
                             kOrderChars);
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, order);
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
    char16_t copy[2 * GC_CHAR_NAME_CHARS] = {};
    MemCopy(copy, names, sizeof(copy));
    const uint32_t card = pCardOf(copy);
    if (card != UI_CHSEL_NO_ORDER)
        StrCopyW(m.cards[card].info.name, copy + GC_CHAR_NAME_CHARS, GC_CHAR_NAME_CHARS);
    m.selectedName[0] = 0;
    StrCopyW(m.selectedName, copy + GC_CHAR_NAME_CHARS, GC_CHAR_NAME_CHARS);
    FrNotifyParent(m.frame, kUpRenamed, reinterpret_cast<FrWord>(copy), 0);
}

// A platform event: {code, .., size} and the record after the three words.
void pPlatformEvent(const FrPlatformEventMsg* e) {
    UiChSelectModule& m = pModule();
    if (!e) return;
    const uint32_t code = e->words[0], size = e->words[2];
    const auto* record = static_cast<const uint32_t*>(e->rest);
    switch (code) {
        case UI_CHSEL_EVENT_DELETED: {
            FrDestroy(pChild(UI_CHSEL_CHILD_DELETE_WAIT));
            FrEnable(m.frame, 1);
            if (!record || size < 4) return;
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
            FrDestroy(pChild(UI_CHSEL_CHILD_PLAY_WAIT));
            FrEnable(m.frame, 1);
            if (!record || size < 4) return;
            if (record[0] == 0 && m.selectedName[0])
                pEnterGame();
            else if (record[0] > 1)
                UiErrorDialogCreate(m.frame, UI_CHSEL_CHILD_ERROR, UI_CHSEL_EVENT_PLAYED, record);
            return;
        case UI_CHSEL_EVENT_SUMMARY:
            pRebuild(m.sortOrder);
            return;
        default:
            return;
    }
}

void pChildNotify(const FrameNotify* n) {
    UiChSelectModule& m = pModule();
    switch (n->childId) {
        case UI_CHSEL_CHILD_LOGOUT:
            if (n->code == 6) FrNotifyParent(m.frame, kUpLogout, 0, 0);
            break;
        case UI_CHSEL_CHILD_PLAY:
        case UI_CHSEL_CHILD_PLAY_NO_CHAR:
            if (n->code == 6 && m.selectedName[0]) pPlay();
            break;
        case UI_CHSEL_CHILD_CREATE:
        case UI_CHSEL_CHILD_CREATE_NO_CHAR:
            if (n->code == 6) {
                FrNotifyParent(m.frame, kUpCreate, m.selectedIndex, 0);
                m.selectedName[0] = 0;
            }
            break;
        case UI_CHSEL_CHILD_EDIT_ACCOUNT:
            if (n->code == 6) FrNotifyParent(m.frame, kUpEditAccount, 0, 0);
            break;
        case UI_CHSEL_CHILD_DELETE:
            if (n->code == 6 && m.selectedName[0]) {
                FrDestroy(pChild(UI_CHSEL_CHILD_DELETE_DLG));
                const FrameId d =
                    FrCreate(m.frame, 48, UI_CHSEL_CHILD_DELETE_DLG, UiChDeleteProc,
                             reinterpret_cast<FrWord>(m.selectedName), u"CharDeleteDlg");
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
        case UI_CHSEL_CHILD_RENAME_DLG:
            if (n->code == FR_NOTIFY_CREATED) FrEnable(m.frame, 0);
            if (n->code == FR_NOTIFY_DESTROYED) FrEnable(m.frame, 1);
            if (n->code == 6 && n->word1) pRenamed(reinterpret_cast<const char16_t*>(n->word1));
            break;
        case UI_CHSEL_CHILD_DELETE_WAIT:
            if (n->code == 7) GcCancelRequests(UI_CHSEL_REQUEST_DELETE);
            break;
        case UI_CHSEL_CHILD_PLAY_WAIT:
            if (n->code == 7) GcCancelRequests(UI_CHSEL_REQUEST_PLAY);
            break;
        default:
            break;
    }
}

void pCreate(FrameId frame) {
    UiChSelectModule& m = pModule();
    if (m.frame) LogPrintfA(kLogError, "UiChSelect: a second selection screen");
    m.frame = frame;
    m.selectedName[0] = 0;
    m.selectedIndex = 0;
    m.restricted = GcGetAccountAccess(0) == 0 ? 1 : 0;
    if (!m.restricted) {
        const FrameId title =
            FrCreate(frame, 0x9000, UI_CHSEL_CHILD_TITLE, CtlTextProc, 0, u"Title");
        CtlTextSetText(title, TextEncodeId(kTextTitle));
    }
    for (const ButtonRow& r : kButtons) {
        const FrameId b = FrCreate(frame, r.style, r.id, UiCtlBtn, 0, r.name);
        CtlBtnSetText(b, TextEncodeId(r.text));
    }
    const FrameId district =
        FrCreate(frame, 0, UI_CHSEL_CHILD_DISTRICT, UiCtlDistrictDrop, 0, u"District");
    FrSetPosition(district, FrPoint{20, 20}, FrSize{220, 24});
    const int32_t sort = PrGetEnum(kPrefSort);
    pRebuild(sort >= 0 ? uint32_t(sort) : 0);
    FrFadeAlpha(frame, FR_FADE_FROM, 0, 1, kFadeSeconds);
    // An account without characters goes on to character creation at once.
    if (m.characterCount == 0 && !m.restricted)
        FrNotifyParent(frame, kUpCreate, m.selectedIndex, 0);
    FrSetForm(frame, u"UiCharSelect");
    FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
}

void pDestroy(FrameId frame) {
    UiChSelectModule& m = pModule();
    if (m.frame != frame) return;
    FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
    m.cards.Free();
    m.frame = 0;
}

}  // namespace

uint32_t UiChSelectGetCardCount() { return pModule().cards.Count(); }

const char16_t* UiChSelectGetCardName(uint32_t index) {
    const UiChSelectModule& m = pModule();
    return index < m.cards.Count() ? m.cards[index].info.name : nullptr;
}

const char16_t* UiChSelectGetSelectedName() { return pModule().selectedName; }

void UiChSelectShutdown() {
    UiChSelectModule& m = pModule();
    m.cards.Free();
    m = UiChSelectModule{};
}

uint32_t UiChSelectProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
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
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_PLATFORM_EVENT:
            pPlatformEvent(reinterpret_cast<const FrPlatformEventMsg*>(w));
            return 0;
        case UI_CHSEL_MSG_GET_INDEX:
            // The pregame frame passes its out word first.
            if (FrWord out = l ? l : w) *reinterpret_cast<uint32_t*>(out) = m.selectedIndex;
            return 0;
        case UI_CHSEL_MSG_PLAY_NAME:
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
