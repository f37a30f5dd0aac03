/*
 * Runs character creation as a walk through six states held in a shared context, with one root at
 * a time. Buttons, pages and the tabs of the state bar change the context's state, and the state
 * event then shows, hides or makes the child frames. Create sends the name and appearance; the
 * answer either reopens the pages with an error dialog or stores the character and asks to play
 * it. A platform event then ends the wait and the parent is told the result. Two marks, requestOut
 * and the confirming flag, tell which answer is awaited, and stray answers are dropped.
 */
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Pregame/UiCreateArt.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNameChars = 20;
constexpr uint32_t kOrderChars = 256;
constexpr uint32_t kTextCameraHelp = 438;
constexpr uint32_t kFileCameraHelp = 175120;
constexpr uint32_t kFileTabHighlight = 164424;
constexpr uint32_t kFileStateMarkers = 144533;

// Confirming lasts from the stored new character to the platform event that answers it; cancelled
// is set once and stays.
enum : uint32_t {
    kFlagCancelled = 1,
    kFlagConfirming = 2,
};

// One row per child frame, and the row number is the child id, so the rows must keep the order of
// the CR_CHILD values. Bit n of mask shows the child in state n: 0x1f keeps StateNext in states 0
// to 4, and 0x3e keeps StatePrev in 1 to 5. A non-zero focus gives the page a default handler and
// activates it each time pStateUpdate shows it.
struct PageDef {
    const char16_t* name;
    FrameProc proc;
    uint32_t mask;
    int32_t sortKey;
    uint32_t focus;
    uint32_t text;  // the buttons' and the title's text
    uint32_t style;
};

const PageDef kPages[CR_CHILD_ROWS] = {
    {u"Appearance", CrAppearanceGroup, 0x08, 0, 0, 0, 0},
    {u"BodyScale", CrBodyScalePage, 0x10, 0, 0, 0, 0},
    {u"CameraHelp", CrCameraHelp, 0x20, 0, 0, 0, 0},
    {u"Chapter", CrChapterPage, 0x01, 0, 0, 0, 0},
    {u"Doll", CrDoll, 0x38, 0, 0, 0, 0},
    {u"ItemColor", CrItemColorGroup, 0x10, 0, 0, 0, 0},
    {u"Name", CrNamePage, 0x20, 0, 1, 0, 0},
    {u"Profession", CrProfessionPage, 0x02, 0, 0, 0, 0},
    {u"Sex", CrSexPage, 0x04, 0, 1, 0, 0},
    {u"State", CrState, 0x3f, 0, 0, 0, 0},
    {u"StateCancel", UiCtlBtn, 0x01, 2, 0, 27, 0x800},
    {u"StateCreate", UiCtlBtn, 0x20, 2, 0, 447, 0x1000},
    {u"StateNext", UiCtlBtn, 0x1f, 2, 0, 28, 0x1000},
    {u"StatePrev", UiCtlBtn, 0x3e, 2, 0, 27, 0x800},
    {u"StateTitle", CtlTextProc, 0xffffffff, 1, 0, 0, 0x9000},
};

struct StateDef {
    const char16_t* form;
    uint32_t title;
    uint32_t label;
};
const StateDef kStates[CR_STATES] = {
    {u"CharCreate-StateChapterSelection", 362, 348},
    {u"CharCreate-StateProfession", 364, 349},
    {u"CharCreate-StateSex", 366, 351},
    {u"CharCreate-StateAppearance", 360, 346},
    {u"CharCreate-StateBody", 361, 347},
    {u"CharCreate-StateName", 365, 350},
};

struct CharCreateRoot {
    CrContext* context = nullptr;
    FrameId frame = 0;
    uint32_t flags = 0;
    // 1 from the send until the server creates or refuses; while it is 0 such answers are ignored.
    uint32_t requestOut = 0;
    char16_t name[kNameChars + 1] = {};
    char16_t order[kOrderChars] = {};
    UiNewCharacterRecord record{};
};

// The hooks' store and play calls; pCreated falls back on the Gc calls where one is null.
const CharCreateAuthCalls& pAuth() { return PregameGetHooks().createAuth; }

// Null while no creation screen exists; CharCreate then leaves messages other than create and
// destroy to the default procedure.
CharCreateRoot*& pRoot() {
    static CharCreateRoot* r = nullptr;
    return r;
}

void pClick() {
    char16_t name[32];
    FileMakeName(CR_FILE_CLICK, name);
    UiSoundPlay(name, 0);
}

FrameId pChild(const CharCreateRoot* r, uint32_t id) { return FrGetChild(r->frame, id); }

void pCreateRow(CharCreateRoot* r, uint32_t id) {
    const PageDef& d = kPages[id];
    // The pages get the context; the buttons and the title take no create parameter.
    const bool page = d.proc != UiCtlBtn && d.proc != CtlTextProc;
    const FrameId c = FrCreate(r->frame, d.style, id, d.proc,
                               page ? reinterpret_cast<FrWord>(r->context) : 0, d.name);
    if (d.focus) FrPushHandler(c, CtlDefProc, 0);
    if (d.sortKey) FrSetZOrder(c, d.sortKey);
    if (d.proc == UiCtlBtn) CtlBtnSetText(c, TextEncodeId(d.text));
    // The readiness event may have come before this button existed, so its first state is read
    // from the context.
    if (id == CR_CHILD_CREATE) FrEnable(c, CrContextIsReady(r->context));
}

// Children are made the first time their state comes up and afterwards only hidden and shown, so a
// page keeps its frame when the user goes back. In state 3 the test bit is 0x08, which picks
// Appearance, Doll, State, StateNext, StatePrev and the title.
void pStateUpdate(CharCreateRoot* r) {
    const uint32_t state = CrContextGetState(r->context);
    ASSERTMSG(state < CR_STATES, "CharCreate: state out of range");
    for (uint32_t id = 0; id < CR_CHILD_ROWS; ++id) {
        FrameId c = pChild(r, id);
        if (kPages[id].mask & (1u << state)) {
            if (!c) {
                pCreateRow(r, id);
                c = pChild(r, id);
            } else {
                FrShow(c, 1);
            }
            if (kPages[id].focus) FrActivate(c);
            if (id == CR_CHILD_TITLE) CtlTextSetText(c, TextEncodeId(kStates[state].title));
        } else if (c) {
            FrShow(c, 0);
        }
    }
    FrSetForm(r->frame, kStates[state].form);
}

// Create goes on only when the context is ready too; turning the others on does not override that.
void pLock(CharCreateRoot* r, uint32_t enable) {
    for (uint32_t id = 0; id < CR_CHILD_ROWS; ++id) {
        const FrameId c = pChild(r, id);
        if (!c) continue;
        const uint32_t on = id == CR_CHILD_CREATE ? enable && CrContextIsReady(r->context) : enable;
        FrEnable(c, on);
    }
}

// Without a name page the stored name stays as it is. Index 19 is forced to zero, so at most 19
// characters remain.
void pGetName(CharCreateRoot* r) {
    if (const FrameId page = pChild(r, CR_CHILD_NAME))
        FrSendMsg(page, CR_NAME_MSG_GET, kNameChars, reinterpret_cast<FrWord>(r->name));
    r->name[kNameChars - 1] = 0;
}

// Works on r->name, which must be filled first: the Create button does so through pGetName, and a
// second try from the refusal dialog uses the name that pRefused read and lent to the dialog. The
// children are locked until an answer comes.
void pSendCreate(CharCreateRoot* r) {
    pClick();
    const uint32_t appearance = CrContextGetAppearance(r->context);
    pLock(r, 0);
    // The new order is kept until the server has created the character: a
    // refused or repeated request must not shift the stored order.
    Array<GcCharInfo> list;
    GcCharInfo info{};
    for (uint32_t i = 0; GcGetCharacterInfoAt(i, &info); ++i) list.Append(info);
    uint32_t slot = 0;
    FrSendMsg(CrContextGetPreviewFrame(r->context), CR_PREVIEW_MSG_SLOT,
              reinterpret_cast<FrWord>(&slot), 0);
    CharCreateSlotOrder(list.Data(), list.Count(), r->name, slot,
                        PrGetString(UI_CHSEL_PREF_SLOT_ORDER), r->order, kOrderChars);
    list.Free();
    const uint32_t words[2] = {appearance, 0};
    // Set before the call, since pCreated and pRefused drop an answer that finds it 0.
    r->requestOut = 1;
    MsCliCharacterCreate(r->name, words);
}

void pFailCreated(CharCreateRoot* r, uint32_t length) {
    LogPrintfA(kLogError, "CharCreate: a created character's record of %u bytes refused", length);
    const uint32_t record[2] = {length, 0};
    UiErrorDialogCreate(r->frame, CR_CHILD_CONFIRM_ERROR, CR_REQUEST_CONFIRM, record);
}

// Takes the server's record, stores the new slot order and the character, and starts playing it.
// The children stay locked meanwhile; a record that cannot be copied ends in the error dialog
// before anything is stored.
void pCreated(CharCreateRoot* r, const MsCliCreatedRecord* c) {
    if (!c || !r->requestOut) {
        LogPrintfA(kLogError, "CharCreate: a created character without a request");
        return;
    }
    r->requestOut = 0;
    pLock(r, 0);
    CrContextMarkCreating(r->context);
    if (!CharCreateCopyRecord(c->key, c->name, c->word4, c->length, c->data, &r->record)) {
        pFailCreated(r, c->length);
        return;
    }
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, r->order);
    FrCreate(r->frame, 0, CR_CHILD_WAIT, DlgNetCancel, 0, nullptr);
    static const uint32_t kNone[2] = {0, 0};
    FrBroadcast(UI_EVENT_GAME_LOGIN, reinterpret_cast<FrWord>(kNone), 0);
    FrSubscribe(r->frame, FR_MSG_PLATFORM_EVENT);
    // The record's name can fill its whole field without a terminator; the longer local copy has a
    // zero after it.
    char16_t name[kNameChars + 1] = {};
    MemCopy(name, r->record.name, sizeof(r->record.name));
    // The account's list gets the new character's card, then it becomes the current one.
    if (pAuth().store)
        pAuth().store(name, r->record.key, r->record.summarySize, r->record.summary);
    else
        GcCreateCharacter(name, r->record.key, r->record.summarySize, r->record.summary);
    if (pAuth().play)
        pAuth().play(name);
    else
        GcPlayCharacter(name);
    r->flags |= kFlagConfirming;
}

void pRefused(CharCreateRoot* r, uint32_t code) {
    if (!r->requestOut) {
        LogPrintfA(kLogError, "CharCreate: a refusal (%u) without a request", code);
        return;
    }
    r->requestOut = 0;
    pLock(r, 1);
    // The name is read before the dialog is made, which is given it by pointer; an older dialog is
    // destroyed first because both use the same child id.
    pGetName(r);
    FrDestroy(pChild(r, CR_CHILD_REFUSED));
    UiErrorCodeDialogCreate(r->frame, CR_CHILD_REFUSED, code, r->name);
}

// Answers to other requests are left alone. Result 0 hands the kept record to the parent with code
// 8, 1 sends code 6, and any other value opens the error dialog. An answer without data, or with
// words[2] below 4, counts as 2.
void pConfirmed(CharCreateRoot* r, const FrPlatformEventMsg* e) {
    if (!e || e->words[0] != CR_REQUEST_CONFIRM || !(r->flags & kFlagConfirming)) return;
    r->flags &= ~kFlagConfirming;
    FrUnsubscribe(r->frame, FR_MSG_PLATFORM_EVENT);
    FrDestroy(pChild(r, CR_CHILD_WAIT));
    const auto* record = static_cast<const uint32_t*>(e->rest);
    const uint32_t result = record && e->words[2] >= 4 ? record[0] : 2;
    if (result == 0) {
        FrNotifyParent(r->frame, 8, reinterpret_cast<FrWord>(&r->record), 0);
    } else if (result == 1) {
        FrNotifyParent(r->frame, 6, 0, 0);
    } else {
        const uint32_t fallback[2] = {result, 0};
        UiErrorDialogCreate(r->frame, CR_CHILD_CONFIRM_ERROR, CR_REQUEST_CONFIRM,
                            record ? record : fallback);
    }
}

// Steps stop at both ends without a sound: no move past the name state and none before the
// chapter. Only the context changes here; the frames follow when CR_EVENT_STATE reaches
// pStateUpdate.
void pMove(CharCreateRoot* r, int32_t step) {
    const uint32_t s = CrContextGetState(r->context);
    if (step > 0 && s >= CR_STATE_NAME) return;
    if (step < 0 && s == CR_STATE_CHAPTER) return;
    pClick();
    CrContextSetState(r->context, uint32_t(int32_t(s) + step));
}

void pChildNotify(CharCreateRoot* r, const FrameNotify* n) {
    switch (n->childId) {
        case CR_CHILD_CHAPTER:
        case CR_CHILD_PROFESSION:
        case CR_CHILD_SEX:
        case CR_CHILD_NEXT:
            if (n->code == 6) pMove(r, 1);
            break;
        case CR_CHILD_PREV:
            if (n->code == 6) pMove(r, -1);
            break;
        case CR_CHILD_CANCEL:
            if (n->code == 6) {
                pClick();
                // Set before the parent hears, so a CR_QUERY_CANCELLED sent during its handling
                // already gets 1.
                r->flags |= kFlagCancelled;
                FrNotifyParent(r->frame, 7, 0, 0);
            }
            break;
        case CR_CHILD_CREATE:
            // Keeps one request at a time: no second one while an answer or the confirmation is
            // awaited.
            if (n->code == 6 && !r->requestOut && !(r->flags & kFlagConfirming)) {
                pGetName(r);
                pSendCreate(r);
            }
            break;
        case CR_CHILD_REFUSED:
            if (n->code == 7) pSendCreate(r);
            if (n->code == 6) pLock(r, 1);
            break;
        case CR_CHILD_CONFIRM_ERROR:
            if (n->code == 6 || n->code == 7) FrNotifyParent(r->frame, 6, 0, 0);
            break;
        default:
            break;
    }
}

// The equipment slot that holds an item in the player's equipped bag.
uint32_t pEquipSlotOf(uint32_t itemId) {
    // CR_EQUIP_NONE is both the number of slots and the answer for not found. Item 0 is turned
    // away first, or a slot that reports 0 would match it.
    if (!itemId || !ItCliHasInventory()) return CR_EQUIP_NONE;
    const uint32_t inventory = ItCliGetInventoryId();
    for (uint32_t e = 0; e < CR_EQUIP_NONE; ++e) {
        uint32_t shown = 0;
        if (ItCliInventoryGetEquipped(inventory, e, &shown) == itemId) return e;
    }
    return CR_EQUIP_NONE;
}

// The item's icon is made ahead for the colour picks.
void pRequestIcon(uint32_t itemId) {
    if (!itemId) return;
    if (HHandle icon = UiIconGetItem(itemId)) HandleClose(icon);
}

const uint32_t kSubscriptions[] = {
    CR_EVENT_STATE,
    CR_EVENT_READY,
    FR_MSG_FRAME_START,
    CHAR_EVENT_PROFESSION,
    MS_EVENT_CREATE_REFUSED,
    MS_EVENT_CREATED,
    (CHAR_EVENT_START_ITEM + 1),
    (CHAR_EVENT_START_ITEM + 2),
    (CHAR_EVENT_START_ITEM + 4),
    CHAR_EVENT_START_ITEM,
    CR_QUERY_CANCELLED,
    CR_QUERY_CONFIRMING,
};

// args is {pvp, preview frame}; null means 0 for both.
void pCreate(FrameId frame, const FrWord* args) {
    ASSERTMSG(pRoot() == nullptr, "CharCreate: a second creation root");
    auto* r = new CharCreateRoot;
    pRoot() = r;
    r->frame = frame;
    if (!UiIconFramesLoaded()) UiIconFramesLoad();
    const uint32_t pvp = args ? uint32_t(args[0]) : 0;
    const FrameId preview = args ? FrameId(args[1]) : 0;
    // Made before any row, because the pages take the context as their create parameter.
    r->context = CrContextCreate(preview);
    CrContextSetPvp(r->context, pvp);
    // Made at once, ahead of the states that show it; pStateUpdate hides it again in states 0 to
    // 2.
    pCreateRow(r, CR_CHILD_DOLL);
    pStateUpdate(r);
    for (uint32_t e : kSubscriptions) FrSubscribe(frame, e);
}

void pDestroy(FrameId frame) {
    CharCreateRoot* r = pRoot();
    if (!r || r->frame != frame) return;
    CpsCloseAll();
    // The children go before the context, as the pages hold its pointer.
    FrDestroyChildren(frame);
    UiIconFramesFree();
    CrContextDestroy(r->context);
    delete r;
    pRoot() = nullptr;
}

}  // namespace

// The order string has one character per listed name, in name order, holding slot + 1 so that slot
// 0 does not end the string. The new name's place among the sorted names is where its character
// goes in. With Ann and Eve stored as {3, 1}, a new Bob in slot 4 gives {3, 5, 1}.
void CharCreateSlotOrder(const GcCharInfo* list, uint32_t count, const char16_t* name,
                         uint32_t slotIndex, const char16_t* old, char16_t* out, uint32_t size) {
    ASSERT(out != nullptr && size > 0);
    std::vector<const GcCharInfo*> kept;
    // Characters with a running delete timer have no place in the order.
    for (uint32_t i = 0; i < count; ++i)
        if (list[i].deleteTimer == 0) kept.push_back(&list[i]);
    std::stable_sort(kept.begin(), kept.end(), [](const GcCharInfo* a, const GcCharInfo* b) {
        return StrCmpW(a->name, b->name, GC_CHAR_NAME_CHARS) < 0;
    });
    uint32_t at = uint32_t(kept.size());
    for (uint32_t i = 0; i < kept.size(); ++i) {
        // Strictly greater, so a new name equal to an old one goes behind it. Without a greater
        // name it goes last.
        if (StrCmpW(kept[i]->name, name, GC_CHAR_NAME_CHARS) > 0) {
            at = i;
            break;
        }
    }
    const char16_t* src = old ? old : u"";
    const uint32_t oldCount = StrLenW(src);
    uint32_t n = 0;
    auto put = [&](char16_t c) {
        // One place is kept for the final zero; characters past size are dropped.
        if (n + 1 < size) out[n++] = c;
    };
    // A stored string shorter than the list is not padded: with an empty one the result is the new
    // character alone.
    for (uint32_t i = 0; i < at && i < oldCount; ++i) put(src[i]);
    put(char16_t(slotIndex + 1));
    for (uint32_t i = at; i < oldCount; ++i) put(src[i]);
    out[n] = 0;
}

// Builds the record aside and assigns it at the end, so a refusal leaves out as it was. Length 0
// is accepted, with or without data; too long a length, or a length with null data, gives 0.
uint32_t CharCreateCopyRecord(const uint8_t key[16], const char16_t* name, uint32_t word4,
                              uint32_t length, const uint8_t* data, UiNewCharacterRecord* out) {
    if (length > CR_RECORD_DATA_BYTES || (length && !data)) return 0;
    UiNewCharacterRecord r{};
    MemCopy(r.key, key, sizeof(r.key));
    // Stops at the terminator or after 20 characters; the rest stays zero. A null name gives an
    // empty one.
    for (uint32_t i = 0; i < kNameChars && name && name[i]; ++i) r.name[i] = name[i];
    r.map = word4;
    r.summarySize = length;
    if (length) MemCopy(r.summary, data, length);
    *out = r;
    return 1;
}

// reached3 is a latch kept by the caller: it is set on reaching state 3 or later and never cleared
// here. So state 2 gives camera 0 on the way forward, but 3 after a visit to state 3 and a step
// back.
uint32_t CrStateCamera(uint32_t state, uint32_t* reached3) {
    if (state >= CR_STATE_APPEARANCE) *reached3 = 1;
    switch (state) {
        case CR_STATE_APPEARANCE:
            return 2;
        case CR_STATE_BODY:
            return 1;
        case CR_STATE_NAME:
            return 3;
        default:
            return *reached3 ? 3 : 0;
    }
}

uint32_t CharCreate(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // w points to the create parameter, which is itself the pointer to args.
            pCreate(frame, w ? reinterpret_cast<const FrWord*>(*reinterpret_cast<const FrWord*>(w))
                             : nullptr);
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            pDestroy(frame);
            return FrDefProc(msg, w, l);
        default:
            break;
    }
    CharCreateRoot* r = pRoot();
    if (!r || r->frame != frame) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(r, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_FRAME_START:
            CrContextUpdate(r->context);
            return 0;
        case FR_MSG_PLATFORM_EVENT:
            pConfirmed(r, reinterpret_cast<const FrPlatformEventMsg*>(w));
            return 0;
        case CR_EVENT_STATE:
            pStateUpdate(r);
            return 0;
        case CR_EVENT_READY:
            // Readiness alone does not enable Create while a request or its confirmation is under
            // way.
            if (const FrameId c = pChild(r, CR_CHILD_CREATE))
                FrEnable(c, CrContextIsReady(r->context) && !r->requestOut &&
                                !(r->flags & kFlagConfirming));
            return 0;
        case CHAR_EVENT_PROFESSION:
            if (uint32_t(w) == CharCliGetControlledAgentId())
                CrContextOnProfession(r->context, uint32_t(l));
            return 0;
        case (CHAR_EVENT_START_ITEM + 1):
            pRequestIcon(uint32_t(w));
            CrContextOnItemEntered(r->context, uint32_t(w), pEquipSlotOf(uint32_t(w)));
            return 0;
        case (CHAR_EVENT_START_ITEM + 2):
            pRequestIcon(uint32_t(w));
            CrContextOnItemLeft(r->context, uint32_t(w));
            return 0;
        case CHAR_EVENT_START_ITEM:
        case (CHAR_EVENT_START_ITEM + 4):
            // Out and in again, so the context learns the slot the item has now.
            CrContextOnItemLeft(r->context, uint32_t(w));
            CrContextOnItemEntered(r->context, uint32_t(w), pEquipSlotOf(uint32_t(w)));
            return 0;
        case MS_EVENT_CREATED:
            pCreated(r, reinterpret_cast<const MsCliCreatedRecord*>(w));
            return 0;
        case MS_EVENT_CREATE_REFUSED:
            pRefused(r, uint32_t(w));
            return 0;
        case CR_QUERY_CANCELLED:
            if (w) *reinterpret_cast<uint32_t*>(w) = r->flags & kFlagCancelled ? 1 : 0;
            return 0;
        case CR_QUERY_CONFIRMING:
            if (w) *reinterpret_cast<uint32_t*>(w) = r->flags & kFlagConfirming ? 1 : 0;
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- State bar ------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTabMsgState = 64;
constexpr float kTabSize = 32.0f;

struct TabArgs {
    uint32_t index;
    uint32_t state;
    uint32_t style;
};

// Allocated one by one, because the tabs are created with pointers into args, which must not move
// when the list of bars grows.
struct StateBar {
    FrameId frame = 0;
    CrContext* context = nullptr;
    uint32_t reached3 = 0;
    TabArgs args[CR_STATES] = {};
};

std::vector<StateBar*>& pBars() {
    static std::vector<StateBar*> bars;
    return bars;
}

StateBar* pBar(FrameId frame) {
    for (StateBar* b : pBars())
        if (b->frame == frame) return b;
    return nullptr;
}

struct Tab {
    FrameId frame;
    uint32_t state;    // the tab's own state
    uint32_t current;  // the current state
};

std::vector<Tab>& pTabs() {
    static std::vector<Tab> tabs;
    return tabs;
}

// The pointer is into the vector: creating or destroying a tab can make it invalid.
Tab* pTab(FrameId frame) {
    for (Tab& t : pTabs())
        if (t.frame == frame) return &t;
    return nullptr;
}

// The current tab widens by its label: with a label of 88 units it is 120 wide, the others 32.
float pTabWidth(FrameId tab) {
    const Tab* t = pTab(tab);
    if (!t || t->state != t->current) return kTabSize;
    const FrameId label = FrGetChild(tab, 1);
    const FrSize s = label ? CrFrameSize(label) : FrSize{0, 0};
    return kTabSize + s.width;
}

// Centres the row in the bar. With a bar 600 wide and a current tab of 120, the total is 5 * 32 +
// 120 = 280, so the first tab starts at 160 and the last ends at 440. Missing tabs take no room.
void pBarLayout(StateBar* b) {
    const FrSize size = CrFrameSize(b->frame);
    float total = 0;
    for (uint32_t i = 0; i < CR_STATES; ++i)
        if (FrameId t = FrGetChild(b->frame, i)) total += pTabWidth(t);
    float x = (size.width - total) / 2;
    for (uint32_t i = 0; i < CR_STATES; ++i) {
        const FrameId t = FrGetChild(b->frame, i);
        if (!t) continue;
        const float w = pTabWidth(t);
        FrSetPosition(t, FrPoint{x, 0}, FrSize{w, kTabSize});
        if (const FrameId label = FrGetChild(t, 1)) {
            const FrSize ls = CrFrameSize(label);
            FrSetPosition(label, FrPoint{(w - ls.width) / 2, 9}, ls);
        }
        x += w;
    }
}

void pBarRefresh(StateBar* b) {
    const uint32_t state = CrContextGetState(b->context);
    // The tabs learn the state first, because pTabWidth reads it during the layout that follows.
    for (uint32_t i = 0; i < CR_STATES; ++i)
        if (FrameId t = FrGetChild(b->frame, i)) FrSendMsg(t, kTabMsgState, state, 0);
    pBarLayout(b);
    if (state < CR_STATES)
        FrSendMsg(CrContextGetPreviewFrame(b->context), CR_PREVIEW_MSG_CAMERA,
                  CrStateCamera(state, &b->reached3), 0);
}

// The current tab: the highlight over its whole rectangle, a 16-unit cap at
// each end and the middle stretched. Another tab: the state marker (cell 2)
// centred in a 32 x 32 square, and a passed state's tick (cell 1) over it.
void pTabPaint(FrameId frame, const Tab& t, const FramePaintInfo* info) {
    if (!info) return;
    char16_t name[32];
    const float w = info->width, h = info->height;
    if (t.state == t.current) {
        FileMakeName(kFileTabHighlight, name);
        const uint32_t size[2] = {64, 64};
        // For a tab 120 wide: caps at 0 to 16 and 104 to 120, the middle between them.
        const float caps[3][4] = {{0, 0, 16, h}, {16, 0, w - 16, h}, {w - 16, 0, w, h}};
        const uint32_t origin[3][2] = {{1, 1}, {32, 1}, {32, 1}};
        const uint32_t texels[3][2] = {{31, 62}, {1, 62}, {31, 62}};
        for (uint32_t i = 0; i < 3; ++i)
            FrContentAddTexture(frame, caps[i], name, size, origin[i], texels[i], 7, 0x192, 5,
                                nullptr);
        return;
    }
    FileMakeName(kFileStateMarkers, name);
    const uint32_t size[2] = {64, 64}, texels[2] = {32, 32};
    const float x0 = (w - kTabSize) / 2, y0 = (h - kTabSize) / 2;
    const float square[4] = {x0, y0, x0 + kTabSize, y0 + kTabSize};
    const uint32_t marker[2] = {0, 32}, tick[2] = {32, 0};  // cells 2 and 1
    FrContentAddTexture(frame, square, name, size, marker, texels, 7, 0x192, 5, nullptr);
    if (t.state < t.current)
        FrContentAddTexture(frame, square, name, size, tick, texels, 7, 0x192, 6, nullptr);
}

uint32_t pTabProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            if (const Tab* t = pTab(frame))
                pTabPaint(frame, *t, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_CREATE: {
            const auto* a = reinterpret_cast<const TabArgs*>(*reinterpret_cast<const FrWord*>(w));
            // CR_STATES matches no tab, so none is current until the first kTabMsgState.
            pTabs().push_back(Tab{frame, a ? a->state : 0, CR_STATES});
            const FrameId label = FrCreate(frame, 0, 1, CtlTextProc, 0, u"Label");
            CtlTextSetText(label, TextEncodeId(kStates[a ? a->state : 0].label));
            FrShow(label, 0);
            break;
        }
        case FR_MSG_DESTROY: {
            auto& tabs = pTabs();
            tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                                      [frame](const Tab& t) { return t.frame == frame; }),
                       tabs.end());
            break;
        }
        case kTabMsgState:
            if (Tab* t = pTab(frame)) {
                t->current = uint32_t(w);
                if (const FrameId label = FrGetChild(frame, 1))
                    FrShow(label, t->state == t->current);
                FrInvalidate(frame);
            }
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Other buttons are swallowed too, but send nothing.
            if (m && m->button == 0) FrNotifyParent(frame, 6, 0, 0);
            return 1;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CrState(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* b = new StateBar;
            b->frame = frame;
            b->context = reinterpret_cast<CrContext*>(*reinterpret_cast<const FrWord*>(w));
            ASSERTMSG(b->context != nullptr, "CrState: no creation context");
            pBars().push_back(b);
            for (uint32_t i = 0; i < CR_STATES; ++i) {
                b->args[i] = TabArgs{i, i, 1};
                FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, i, pTabProc,
                         reinterpret_cast<FrWord>(&b->args[i]), nullptr);
            }
            FrSetZOrder(frame, 1);
            FrSubscribe(frame, CR_EVENT_STATE);
            FrSubscribe(frame, CR_EVENT_PROFESSION);
            // No state event has reached this bar yet, so the first state is fetched here.
            pBarRefresh(b);
            break;
        }
        case FR_MSG_DESTROY: {
            auto& bars = pBars();
            for (size_t i = 0; i < bars.size(); ++i) {
                if (bars[i]->frame != frame) continue;
                delete bars[i];
                bars.erase(bars.begin() + long(i));
                break;
            }
            break;
        }
        case CR_EVENT_STATE:
        case CR_EVENT_PROFESSION:
            if (StateBar* b = pBar(frame)) pBarRefresh(b);
            return 0;
        case FR_MSG_LAYOUT:
            if (StateBar* b = pBar(frame)) pBarLayout(b);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            StateBar* b = pBar(frame);
            if (b && n->code == 6 && n->childId < CR_STATES) {
                // The child id is the state, so a click jumps straight there, forward or back.
                CrContextSetState(b->context, n->childId);
                pClick();
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Makes a help text and its picture and lets a form place them; nothing changes after creation, so
// other messages just go to the default procedure.
uint32_t CrCameraHelp(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    if (msg->msgId == FR_MSG_CREATE) {
        const FrameId text =
            FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 0, CtlTextProc, 0, u"TxtHelp");
        CtlTextSetText(text, TextEncodeId(kTextCameraHelp));
        CrImageCreate(frame, 0, 1, kFileCameraHelp, u"ImgHelp", 0);
        FrSetForm(frame, u"CharCreate-CameraHelp");
    }
    return FrDefProc(msg, w, l);
}
