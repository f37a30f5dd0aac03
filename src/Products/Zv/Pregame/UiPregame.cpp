/*
 * Runs the pregame frame, which switches between login, character selection and the first step of
 * character creation, and keeps the table of characters shown in its scene. UiPregameProc serves
 * one live UiPregameState, made on create and deleted on destroy. Child screens report through
 * pChildNotify, which either changes the table or passes a code up to the game root. The fields
 * hovered, selected and newCharacter, and each pending outfit, refer to characters by index, so
 * entries are emptied in place and removed only all together. A timer dresses characters once
 * their item files have arrived.
 */
#include "Products/Zv/Pregame/UiPregame.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/sound/SndMain.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/UiCharModel.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "client/game/CharData.h"
#include "Products/Zv/Pregame/UiPlaceholder.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiHideBtn.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/net/DnApi.h"
#include "client/net/GcApi.h"
#include "Products/Zv/Ui/UiRoot.h"

namespace {

// Both timers are set again by their own handlers for as long as they have something to wait for,
// with one second between tries.
constexpr uint32_t kTimerEquipment = 1;
constexpr uint32_t kTimerMusic = 2;
constexpr uint32_t kSoundFlags = 0x41, kMusicFlags = 0x43;
constexpr uint32_t kMusicRequestFlags = DN_REQ_HIGH | DN_REQ_KEEP_A;  // priority 17
// An inclusive range of actions, bound while character selection is up and unbound on the way back
// to login.
constexpr uint32_t kFirstAction = 28, kLastAction = 31, kActionFlags = 4;
// Being the largest value, it also fails every test of the form index < Count(), so such a test
// covers "none" as well as a stale index.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kAppearanceWordLimit = 3;
constexpr uint32_t kMsgSelectionHovered = 66;

// Codes the pregame sends to the game root.
enum : uint32_t {
    // These numbers are separate from the codes the child screens send: the login screen's 6 goes
    // up as 11, the selection screen's 6 as 7.
    kToRootAccountCreation = 6,
    kToRootAccountEditing = 7,
    kToRootStore = 10,
    kToRootLoginDone = 11,
    kToRootPlay = 12,
    kToRootEmail = 13,
    kToRootNewCharacter = 14,
};

struct UiPregameModule {
    // Owns the state from pCreate to pDestroy, and is null when there is no pregame frame.
    UiPregameState* live = nullptr;
};

UiPregameModule& pModule() {
    static UiPregameModule m;
    return m;
}

void pPlayFile(uint32_t id, uint32_t flags) {
    char16_t name[8];
    FileMakeName(id, name);
    // The handle is closed at once, so nothing here can stop or change the sound later.
    HSound h = SndPlay(name, flags);
    HandleCloseSafe(h);
}

FrameId pChild(const UiPregameState* s, uint32_t id) { return FrGetChild(s->frame, id); }

// The login screen (it makes its own interface-hide button, child 1).
void pCreateLogin(UiPregameState* s, FrWord arg) {
    FrCreate(s->frame, FRAME_STYLE_FILL_PARENT, UI_PREGAME_CHILD_LOGIN, ActFrLogin, arg, nullptr);
}

void pShowSelection(UiPregameState* s) {
    FrBroadcast(UI_EVENT_SELECTION_SHOWN, 0, 0);
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a) FrBindAction(s->frame, a, kActionFlags);
    FrCreate(s->frame, FRAME_STYLE_FILL_PARENT, UI_PREGAME_CHILD_SELECTION, UiChSelectProc, 0,
             u"UiCharSelect");
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_SELECTION);
}

// Undoes pShowSelection and ends the session. The equipment timer and the selection screen go
// before the characters they work with, and the login screen is made with argument 0, that is,
// without an e-mail.
void pShowLogin(UiPregameState* s) {
    FrKillTimer(s->frame, kTimerEquipment);
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a)
        FrUnbindAction(s->frame, a, kActionFlags);
    FrDestroy(pChild(s, UI_PREGAME_CHILD_SELECTION));
    s->hovered = kNone;
    s->selected = kNone;
    UiPregameClearCharacters(s);
    GcLogout();
    pCreateLogin(s, 0);
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_LOGIN);
    FrBroadcast(UI_EVENT_LOGIN_SHOWN, 0, 0);
}

// Returns from the creation screen without rebuilding: UiPregameBeginNewCharacter only hid and
// disabled the selection screen, so it is shown and enabled again.
void pShowSelectionAgain(UiPregameState* s) {
    FrDestroy(pChild(s, UI_PREGAME_CHILD_KIND));
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a) FrBindAction(s->frame, a, kActionFlags);
    if (FrameId sel = pChild(s, UI_PREGAME_CHILD_SELECTION)) {
        // Starts as kNone, so if the screen does not answer message 64, the bounds test below
        // fails and no marker is placed.
        uint32_t hovered = kNone;
        FrSendMsg(sel, 64, reinterpret_cast<FrWord>(&hovered), 0);
        if (hovered < s->characters.Count()) {
            if (CUiChModel* m = s->characters[hovered].model) UiPregamePlaceCharacterMarker(s, m);
        }
        FrShow(sel, 1);
        FrEnable(sel, 1);
    }
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_SELECTION);
    s->hovered = kNone;
}

// A child that is being destroyed no longer counts.
bool pHas(const UiPregameState* s, uint32_t id) {
    FrameId f = pChild(s, id);
    return f != 0 && !FrIsDestroying(f);
}

// The order of the tests matters: the selection screen stays alive, hidden, behind the creation
// screen, so the creation screen has to be looked for first.
uint32_t pState(const UiPregameState* s) {
    if (pHas(s, UI_PREGAME_CHILD_KIND)) return UI_STATE_NEWCHAR_KIND;
    if (pHas(s, UI_PREGAME_CHILD_SELECTION)) return UI_STATE_CHARSELECT;
    if (pHas(s, UI_PREGAME_CHILD_LOGIN)) return UI_STATE_LOGIN;
    return UI_STATE_PREGAME;
}

void pCreate(FrameId frame, FrWord arg) {
    UiPregameModule& m = pModule();
    ASSERTMSG(m.live == nullptr, "UiPregame: a second pregame frame");
    UiPregameState* s = new UiPregameState;
    s->frame = frame;
    // Set before the scene and the child screens are made, so UiPregameGet already returns the
    // state while they are being built.
    m.live = s;
    UiPregameSceneCreate(s);
    // The screen: the login screen with the account's e-mail, else character selection.
    if (arg)
        pCreateLogin(s, arg);
    else
        pShowSelection(s);
    // The download display comes from a hook; without one, an empty placeholder frame takes its
    // place.
    const FrameProc dnProc = UiGmApiGet().dnStatProc ? UiGmApiGet().dnStatProc : UiPlaceholderProc;
    const FrameId dn = FrCreate(frame, 0, UI_PREGAME_CHILD_DOWNLOAD, dnProc, 0, u"DnStat");
    FrSetZOrder(dn, 1);
    FrSetForm(frame, u"UiPregame");
    const uint32_t music = UI_PREGAME_FILE_MUSIC;
    DnRequestFiles(1, &music, kMusicRequestFlags);
    pPlayFile(UI_PREGAME_FILE_SOUND, kSoundFlags);
    // A delay of 0 makes the first check for the music file right away; pTimer then repeats it
    // each second until the file is there.
    FrSetTimer(frame, kTimerMusic, 0);
    FrSubscribe(frame, UI_EVENT_BACK_TO_SELECTION);
    FrSubscribe(frame, UI_EVENT_RETURN_PREGAME);
    UiPregameSceneFog();
}

void pDestroy() {
    UiPregameModule& m = pModule();
    if (!m.live) return;
    // Releases the models first, while the table still lists them. The arrays, the scene and the
    // state itself follow.
    UiPregameClearCharacters(m.live);
    m.live->characters.Free();
    m.live->pending.Free();
    UiPregameSceneDestroy(m.live);
    delete m.live;
    m.live = nullptr;
}

// Turns the item ids into the files they need and tells whether all of them are in the archive.
// With request set, the whole file list is requested, not just the missing part. A list without
// items needs no files and counts as present.
bool pFilesPresent(uint32_t count, const UiChSummaryComponent* items, bool request) {
    Array<uint32_t> ids, files;
    for (uint32_t i = 0; i < count; ++i)
        if (CpsIsItem(items[i].id)) ids.Append(items[i].id);
    if (!ids.Empty()) CpsAddItemsToManifest(ids.Count(), ids.Data(), &files);
    if (request && !files.Empty()) DnRequestFiles(files.Count(), files.Data(), DN_REQ_HIGH);
    bool present = true;
    for (uint32_t f : files)
        present = present && FileArchiveHasDefault() && FileStreamExists(nullptr, f, 0);
    ids.Free();
    files.Free();
    return present;
}

void pEquipItems(CUiChModel* m, uint32_t count, const UiChSummaryComponent* items) {
    // Skips the same non-item components as pFilesPresent, so nothing is equipped whose files were
    // not checked.
    for (uint32_t i = 0; i < count; ++i)
        if (CpsIsItem(items[i].id)) UiChModelEquip(m, items[i].id, items[i].value, items[i].dye);
}

// Timer 1: characters whose item files have all arrived put them on.
void pPendingTimer(UiPregameState* s) {
    // The index moves on only when an outfit stays, because a removal shifts the next one into its
    // place. The reference p is not used after the removal.
    for (uint32_t i = 0; i < s->pending.Count();) {
        const UiPregamePending& p = s->pending[i];
        CUiChModel* m = p.entry < s->characters.Count() ? s->characters[p.entry].model : nullptr;
        // The character was emptied or is gone, so its outfit has no one to wear it.
        if (!m) {
            s->pending.RemoveOrdered(i);
            continue;
        }
        if (!pFilesPresent(p.count, p.items, false)) {
            ++i;
            continue;
        }
        // Takes off the default look that UiPregameLoadEquipment put on while the files were
        // missing.
        UiChModelClearItems(m);
        pEquipItems(m, p.count, p.items);
        s->pending.RemoveOrdered(i);
    }
    if (!s->pending.Empty()) FrSetTimer(s->frame, kTimerEquipment, 1.0f);
}

// Returns the first match among entries that have a model. Emptied entries are passed over, and a
// null or unknown name gives kNone.
uint32_t pFindName(const UiPregameState* s, const char16_t* name) {
    if (!name) return kNone;
    for (uint32_t i = 0; i < s->characters.Count(); ++i)
        if (s->characters[i].model && StrCmpW(s->characters[i].name, name, 20) == 0) return i;
    return kNone;
}

void pDropPending(UiPregameState* s, uint32_t entry) {
    for (uint32_t i = 0; i < s->pending.Count();)
        if (s->pending[i].entry == entry)
            s->pending.RemoveOrdered(i);
        else
            ++i;
}

// Clears the entry but leaves its place in the table, so the indexes of other characters stay
// right. Its waiting outfits go first; otherwise the timer could later put them on a new model in
// the same place.
void pEmptyEntry(UiPregameState* s, uint32_t index) {
    pDropPending(s, index);
    UiPregameCharacter& c = s->characters[index];
    if (c.model) c.model->Release();
    c.model = nullptr;
    for (char16_t& ch : c.name) ch = 0;
}

// Class message 65: character creation starts with an empty entry for the new character.
void pCreationStarts(UiPregameState* s) {
    if (s->newCharacter == kNone) return;
    // Hides the screens without destroying them, so pCreationEnded can show one of them again.
    for (uint32_t id : {UI_PREGAME_CHILD_KIND, UI_PREGAME_CHILD_SELECTION}) {
        if (FrameId c = pChild(s, id)) {
            FrEnable(c, 0);
            FrShow(c, 0);
        }
    }
    if (s->selected == kNone) {
        // Finds a free place, starting with the index the selection screen gave. With three
        // occupied entries and newCharacter 1, the search finds none free and entry 3 is appended.
        // With newCharacter 5 and three entries, the loop below adds empty ones until index 5
        // exists.
        uint32_t index = s->newCharacter;
        if (index < s->characters.Count() && s->characters[index].model) {
            index = kNone;
            for (uint32_t i = 0; i < s->characters.Count() && index == kNone; ++i)
                if (!s->characters[i].model) index = i;
        }
        if (index == kNone) {
            index = s->characters.Count();
            s->characters.Append(UiPregameCharacter{nullptr, {}});
        }
        while (index >= s->characters.Count())
            s->characters.Append(UiPregameCharacter{nullptr, {}});
        s->selected = index;
    }
    // Also covers an entry that was already selected: its earlier model is released before the new
    // one takes its place.
    pEmptyEntry(s, s->selected);
    CUiChModel* m = UiChModelCreate();
    // The table holds its own reference to each model, taken here and in UiPregameAddCharacter and
    // given back in pEmptyEntry or UiPregameClearCharacters.
    m->AddRef();
    s->characters[s->selected].model = m;
    UiPregamePlaceCharacter(s, m);
    s->hovered = kNone;
}

// Class message 64: back from character creation.
void pCreationEnded(UiPregameState* s) {
    if (FrameId kind = pChild(s, UI_PREGAME_CHILD_KIND)) {
        FrShow(kind, 1);
        FrEnable(kind, 1);
        // Going back to the creation screen discards the preview model. The next creation then
        // picks a place afresh, since selected is kNone.
        if (s->selected < s->characters.Count()) {
            pEmptyEntry(s, s->selected);
            s->selected = kNone;
        }
    } else {
        pShowSelectionAgain(s);
    }
    s->hovered = kNone;
}

void pTimer(UiPregameState* s, uint32_t id) {
    if (id == kTimerEquipment) {
        pPendingTimer(s);
        return;
    }
    // Once the music has been started its timer is not set again, so it is started once for each
    // pregame frame.
    if (id != kTimerMusic) return;
    // The music plays as soon as its file has arrived.
    if (FileArchiveHasDefault() && FileStreamExists(nullptr, UI_PREGAME_FILE_MUSIC, 0))
        pPlayFile(UI_PREGAME_FILE_MUSIC, kMusicFlags);
    else
        FrSetTimer(s->frame, kTimerMusic, 1.0f);
}

void pChildNotify(UiPregameState* s, const FrameNotify* n) {
    // Forwards both words unchanged under the root's own code. What the words mean depends on the
    // child and the code, so each case below casts them for itself.
    auto up = [s, n](uint32_t code) { FrNotifyParent(s->frame, code, n->word1, n->word2); };
    switch (n->childId) {
        case UI_PREGAME_CHILD_LOGIN:
            if (n->code == 6) up(kToRootLoginDone);
            if (n->code == 7) up(kToRootAccountCreation);
            break;
        case UI_PREGAME_CHILD_SELECTION:
            switch (n->code) {
                case 6:
                    up(kToRootAccountEditing);
                    break;
                case 7:
                    // Either pointer may be null; UiPregameAddCharacter then appends an empty
                    // entry.
                    UiPregameAddCharacter(s, reinterpret_cast<const GcCharInfo*>(n->word1),
                                          reinterpret_cast<CUiChModel*>(n->word2));
                    break;
                case 8:
                    UiPregameBeginNewCharacter(s, static_cast<uint32_t>(n->word1));
                    break;
                case 9:
                    UiPregameClearCharacters(s);
                    break;
                case 10: {
                    const uint32_t i = pFindName(s, reinterpret_cast<const char16_t*>(n->word1));
                    if (i != kNone) {
                        // The indexes are dropped along with the character, so neither points at
                        // the emptied entry.
                        if (s->hovered == i) s->hovered = kNone;
                        if (s->selected == i) s->selected = kNone;
                        pEmptyEntry(s, i);
                    }
                    break;
                }
                case 13: {
                    // The record: the old name (20 characters), then the new one at byte 40.
                    const auto* names = reinterpret_cast<const char16_t*>(n->word1);
                    const uint32_t i = names ? pFindName(s, names) : kNone;
                    if (i != kNone) StrCopyW(s->characters[i].name, names + 20, 20);
                    break;
                }
                case 15:
                    // An unknown or null name clears the hover. The last argument is 0 because the
                    // selection screen sent this itself and need not be told.
                    UiPregameSetHovered(
                        s, pFindName(s, reinterpret_cast<const char16_t*>(n->word1)), 0);
                    break;
                case 11:
                    pShowLogin(s);
                    break;
                case 12:
                    up(kToRootStore);
                    break;
                case 14:
                    up(kToRootPlay);
                    break;
                case 16:
                    up(kToRootEmail);
                    break;
                default:
                    break;
            }
            break;
        case UI_PREGAME_CHILD_KIND:
            if (n->code == 6) pShowSelectionAgain(s);
            if (n->code == 7) up(kToRootNewCharacter);
            break;
        default:
            break;
    }
}

// The selected character's model (null when none is selected).
CUiChModel* pSelectedModel(UiPregameState* s) {
    return s->selected < s->characters.Count() ? s->characters[s->selected].model : nullptr;
}

// The selected character's height as drawn; 0 without one or without a size.
float pSelectedHeight(UiPregameState* s) {
    CUiChModel* m = pSelectedModel(s);
    float h = 0;
    if (m) UiChModelGetHeightRange(m, &h);
    return h;
}

// Character creation's preview: a new appearance for the selected character,
// dressed again with the items it was given.
void pPreviewAppearance(UiPregameState* s, uint32_t appearance) {
    CUiChModel* m = pSelectedModel(s);
    if (!m) return;
    UiChModelSetAppearance(m, appearance);
    // The new appearance needs its items put on again, which works only once composite and model
    // exist. Until then the item list simply keeps them.
    if (m->composite && m->model)
        for (uint32_t slot = 0; slot < UI_CHAR_SLOTS; ++slot)
            if (m->items[slot]) UiChModelEquipSlot(m, m->items[slot], slot);
    // In the close and near modes the camera is left where it is; in the others it is aimed again.
    const uint32_t mode = s->camera.mode;
    if (mode != UI_PREGAME_CAMERA_CLOSE && mode != UI_PREGAME_CAMERA_NEAR) UiPregameRetarget(s, 0);
}

// Character creation's preview: an item (0 none) for one equipment slot of
// the selected character; kept for the next appearance while it has no model yet.
void pPreviewItem(UiPregameState* s, uint32_t item, uint32_t slot) {
    CUiChModel* m = pSelectedModel(s);
    if (!m) return;
    // Checked before the array is touched, because the branch below writes to items[slot]
    // directly.
    if (slot >= UI_CHAR_SLOTS) {
        LogPrintfA(kLogError, "UiPregame: an item for slot %u", slot);
        return;
    }
    if (m->composite && m->model)
        UiChModelEquipSlot(m, item, slot);
    else
        m->items[slot] = item;
}

void pShow(UiPregameState* s, uint32_t show) {
    const uint32_t state = pState(s);
    if (state == UI_STATE_CHARSELECT) {
        if (!show) {
            // While the screen is hidden nothing is hovered, so UiPregameCountedModel falls back
            // to the selected character. The saved index is put back when the screen is shown.
            s->rememberedHovered = s->hovered;
            s->hovered = kNone;
        } else {
            s->hovered = s->rememberedHovered;
        }
        FrShow(pChild(s, UI_PREGAME_CHILD_SELECTION), show);
    } else if (state == UI_STATE_LOGIN) {
        FrShow(pChild(s, UI_PREGAME_CHILD_LOGIN), show);
    } else if (state == UI_STATE_NEWCHAR_KIND) {
        FrShow(pChild(s, UI_PREGAME_CHILD_KIND), show);
    }
}

void pLoginCompleted(UiPregameState* s) {
    FrDestroy(pChild(s, UI_PREGAME_CHILD_SELECTION));
    if (FrameId login = pChild(s, UI_PREGAME_CHILD_LOGIN)) {
        // Disabled first, because a child can go on existing for a while as it is being destroyed,
        // as pHas allows for.
        FrEnable(login, 0);
        FrDestroy(login);
    }
    pShowSelection(s);
}

}  // namespace

UiPregameState* UiPregameGet() { return pModule().live; }

void UiPregameAddCharacter(UiPregameState* s, const GcCharInfo* record, CUiChModel* model) {
    if (!record || !model) {
        // The empty entry still takes up an index, so the characters added after it keep their
        // positions.
        s->characters.Append(UiPregameCharacter{nullptr, {}});
        return;
    }
    model->AddRef();
    UiPregameCharacter c{model, {}};
    StrCopyW(c.name, record->name, 20);
    // Taken before the append, so it is the index of the new entry. UiPregameLoadEquipment looks
    // the model up by it and therefore has to run after the append.
    const uint32_t index = s->characters.Count();
    s->characters.Append(c);
    UiPregamePlaceCharacter(s, model);
    UiChSummary summary;
    UiChSummaryInit(&summary);
    // A summary that fails to parse is logged, but the character stays in the table and is still
    // given an appearance and equipment. The 64 byte buffer is enough: 20 UTF-16 units take at
    // most 60 bytes in UTF-8, plus the terminator.
    if (!UiChSummaryParse(&summary, record->dataSize, record->data, nullptr)) {
        char name[64];
        StrUtf16ToUtf8(name, c.name, sizeof(name));
        LogPrintfA(kLogError,
                   "Character summary invalid for '%s'.  Please log in with this character to "
                   "correct the problem.",
                   name);
    }
    const uint32_t word = CharDataAppearanceGet(CHAR_APPEAR_SET, summary.appearance);
    // A set value of 0 to 2 keeps the appearance; 3 or more replaces the whole appearance with 0.
    UiChModelSetAppearance(model, word < kAppearanceWordLimit ? summary.appearance : 0);
    UiPregameLoadEquipment(s, index, &summary);
    UiChSummaryShutdown(&summary);
}

// Handles class query, create and destroy before looking at the state, since the first two arrive
// when none exists yet. The pregame's own messages return 1, even when there was nothing for them
// to do.
uint32_t UiPregameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    UiPregameState* s = pModule().live;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= FRAME_STYLE_VIEWPORT;
            return 0;
        case FR_MSG_CREATE:
            // The message carries the address of the create argument.
            pCreate(frame, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            return 0;
        case FR_MSG_DESTROY:
            pDestroy();
            return 0;
        default:
            break;
    }
    // Without a live state, or for a frame other than its own, the remaining messages are ignored.
    if (!s || s->frame != frame) return 0;
    switch (msg->msgId) {
        case FR_MSG_ENABLE_CHANGED: {
            const uint32_t on = FrIsEnabled(frame);
            // Walks the range of child ids from login to download, so a screen with an id outside
            // it would not follow the parent. Ids without a child are skipped.
            for (uint32_t id = UI_PREGAME_CHILD_LOGIN; id <= UI_PREGAME_CHILD_DOWNLOAD; ++id)
                if (FrameId c = pChild(s, id)) FrEnable(c, on);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN:
        case FR_MSG_MOUSE_DELTA:
        case FR_MSG_MOUSE_WHEEL:
            // While the store is open the scene does not react to the mouse, but the message still
            // counts as handled.
            if (w && UiGetState() != UI_STATE_STORE)
                UiPregameSceneMouse(s, msg->msgId, reinterpret_cast<const FrameMouseMsg*>(w));
            return 1;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(s, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_RENDER:
            UiPregameSceneRender(s, w ? reinterpret_cast<const FrameRenderMsg*>(w)->dt : 0.0f);
            return 0;
        case FR_MSG_UPDATE: {
            float dt = 0;
            // The word is the address of a float; copying the bytes avoids assumptions about its
            // type and alignment.
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            UiPregameSceneUpdate(s, dt);
            return 0;
        }
        case FR_MSG_LAYOUT:
            UiPregameRetarget(s, 0);
            return 0;
        case FR_MSG_TIMER:
            if (w) pTimer(s, reinterpret_cast<const FrTimerMsg*>(w)->timerId);
            return 0;
        case UI_PREGAME_MSG_GET_STATE:
            if (w) *reinterpret_cast<uint32_t*>(w) = pState(s);
            return 1;
        case UI_PREGAME_MSG_AUTO_LOGIN:
            ASSERTMSG(!pHas(s, UI_PREGAME_CHILD_SELECTION),
                      "UiPregame: automatic login while character selection is up");
            // A login screen that is already gone is passed over without an error.
            if (FrameId login = pChild(s, UI_PREGAME_CHILD_LOGIN))
                FrSendMsg(login, UI_PREGAME_MSG_AUTO_LOGIN, w, l);
            return 1;
        case 74:
            pLoginCompleted(s);
            return 1;
        case UI_PREGAME_MSG_SELECTION_AGAIN:
            pCreationEnded(s);
            return 1;
        case UI_PREGAME_MSG_CREATION:
            pCreationStarts(s);
            return 1;
        case UI_PREGAME_MSG_GET_SIZE:
            if (w) *reinterpret_cast<float*>(w) = pSelectedHeight(s);
            return 1;
        case UI_PREGAME_MSG_SCREEN_RANGE:
            if (w) UiPregameCharacterScreenRange(s, reinterpret_cast<float*>(w));
            return 1;
        case UI_PREGAME_MSG_PREVIEW_LOOK:
            pPreviewAppearance(s, uint32_t(w));
            return 1;
        case UI_PREGAME_MSG_PREVIEW_ITEM:
            pPreviewItem(s, uint32_t(w), uint32_t(l));
            return 1;
        case UI_PREGAME_MSG_HOVER_SELECTED:
            s->hovered = w ? s->selected : kNone;
            return 1;
        case UI_PREGAME_MSG_GET_SELECTED:
            if (w) *reinterpret_cast<uint32_t*>(w) = s->selected;
            return 1;
        case UI_PREGAME_MSG_CAMERA_MODE:
            UiPregameSetCameraMode(s, static_cast<uint32_t>(w));
            return 1;
        case UI_PREGAME_MSG_SHOW:
            pShow(s, w ? 1u : 0u);
            return 1;
        case UI_EVENT_RETURN_PREGAME:
            // Word w tells the two uses of this event apart: the broadcast below sends 0 and
            // changes nothing here, while a nonzero word leads back to login. The creation screen
            // is destroyed here because pShowLogin removes only the selection screen, and pState
            // would go on reporting creation.
            if (w && pState(s) == UI_STATE_NEWCHAR_KIND)
                FrDestroy(pChild(s, UI_PREGAME_CHILD_KIND));
            if (w) pShowLogin(s);
            return 0;
        case UI_EVENT_BACK_TO_SELECTION:
            FrBroadcast(UI_EVENT_RETURN_PREGAME, 0, 0);
            return 0;
        default:
            return 0;
    }
}

// Dresses the character at once if all files are present. Otherwise it requests them, queues a
// copy of the components for pPendingTimer and puts on a default look for the time being.
void UiPregameLoadEquipment(UiPregameState* s, uint32_t index, const UiChSummary* summary) {
    CUiChModel* m = index < s->characters.Count() ? s->characters[index].model : nullptr;
    if (!m || !m->composite) return;
    UiPregamePending p{index, 0, {}};
    // Components beyond the fixed size of the pending record are left out.
    for (uint32_t k = 0; k < summary->components.Count() && k < UI_CH_SUMMARY_MAX_COMPONENTS; ++k)
        p.items[p.count++] = summary->components[k];
    // This is the one place that requests the files; the timer later only checks for them.
    if (pFilesPresent(p.count, p.items, true)) {
        UiChModelClearItems(m);
        pEquipItems(m, p.count, p.items);
        return;
    }
    // Tested before the append: if other outfits are waiting, the timer is already set, and
    // setting it again would delay them.
    if (s->pending.Empty()) FrSetTimer(s->frame, kTimerEquipment, 1.0f);
    s->pending.Append(p);
    // The chapter's default look until the files are in.
    uint32_t chapter = summary->campaign;
    // Values outside 1 to 5, such as 0 or 6, use chapter 1.
    if (chapter < 1 || chapter > 5) chapter = 1;
    UiChModelEquipDefaults(m, chapter, 0);
}

void UiPregameSetHovered(UiPregameState* s, uint32_t index, uint32_t tell) {
    ASSERTMSG(index == kNone || index < s->characters.Count(),
              "UiPregame: hovered index out of range");
    if (index == s->hovered) return;
    s->hovered = index;
    // When the hover is cleared this gives the selected character's model, so the marker goes back
    // to that one.
    if (CUiChModel* m = UiPregameCountedModel(s)) UiPregamePlaceCharacterMarker(s, m);
    UiPregameRetarget(s, 0);
    if (tell) {
        // A null name tells the selection screen that nothing is hovered any more.
        const char16_t* name = index != kNone ? s->characters[index].name : nullptr;
        FrSendMsg(pChild(s, UI_PREGAME_CHILD_SELECTION), kMsgSelectionHovered,
                  reinterpret_cast<FrWord>(name), 0);
    }
}

void UiPregameBeginNewCharacter(UiPregameState* s, uint32_t index) {
    if (FrameId sel = pChild(s, UI_PREGAME_CHILD_SELECTION)) {
        FrEnable(sel, 0);
        FrShow(sel, 0);
    }
    // Remembered until message 65 arrives, when pCreationStarts uses it as the preferred place for
    // the new character.
    s->newCharacter = index;
    FrCreate(s->frame, FRAME_STYLE_FILL_PARENT, UI_PREGAME_CHILD_KIND, CrPvpChoice, 0,
             u"CharCreate-PvpPvm");
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_LOGIN);
    s->hovered = kNone;
}

void UiPregameClearCharacters(UiPregameState* s) {
    FrKillTimer(s->frame, kTimerEquipment);
    // Waiting outfits must go together with the table, since their entry numbers would otherwise
    // point at whichever characters are added next.
    s->pending.Clear();
    for (UiPregameCharacter& c : s->characters)
        if (c.model) c.model->Release();
    s->characters.Clear();
    s->hovered = s->selected = kNone;
}

CUiChModel* UiPregameCountedModel(const UiPregameState* s) {
    // Hover wins over selection: with hovered 1 and selected 2 the result is entry 1's model, and
    // with nothing hovered it is entry 2's. An emptied entry or no valid index gives null.
    const uint32_t i = s->hovered != kNone ? s->hovered : s->selected;
    return i < s->characters.Count() ? s->characters[i].model : nullptr;
}
