// The character view's model beyond the build: equipment slots and held
// weapons, transformation, the portrait copy, effect models at attach
// points, the bang marker, team colours and capes, glow, hit flash and the
// texture modes the character's state asks for.
#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/model/MdlPreload.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstSkill.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kEquipSlots = 9;
constexpr uint32_t kMapTypeEffectFile = 14930;
constexpr uint32_t kPortraitAnim = 0x8985fc38u;
constexpr uint32_t kTeamColorMapFlag = 0x40000;
constexpr uint32_t kRecordFlagBang3 = 0x40, kRecordFlagBang4 = 0x80;
constexpr uint32_t kRecordFlagSecondSet = 0x200;
constexpr uint32_t kTexModeTint = 10, kTexModeFlash = 8, kTexMode3 = 3;
constexpr float kHitFlashSeconds = 0.15f;

// Must not exceed 2, because pFreeRecord walks just two entries of a record's models and points.
uint32_t pModelCount(uint32_t kind) {
    return kind == AV_FX_PAIR || kind == AV_FX_PROFESSION || kind == AV_FX_SHEATH ? 2u : 1u;
}

// The link location model i of a record of the kind wants; 0 for the
// effect model's own link id.
uint32_t pWantedPoint(uint32_t kind, uint32_t key, uint32_t i) {
    switch (kind) {
        case AV_FX_SKILL:
            return AV_LINK_MAIN_HAND;
        case AV_FX_MAP_TYPE:
            return AV_LINK_MAP_TYPE;
        case AV_FX_BANG:
            return AV_LINK_DEFAULT;
        case AV_FX_PAIR:
        case AV_FX_SHEATH:
            return i == 0 ? AV_LINK_OFF_HAND : AV_LINK_MAIN_HAND;
        case AV_FX_PROFESSION:
            return i == 0 && key == 0 ? AV_LINK_OFF_HAND : AV_LINK_MAIN_HAND;
        case AV_FX_OFFHAND:
            return AV_LINK_OFF_HAND;
        case AV_FX_MAINHAND:
            return AV_LINK_MAIN_HAND;
        case AV_FX_OFFHAND2:
            return AV_LINK_OFF_HAND2;
        default:
            return 0;
    }
}

// Takes the models off their parent before any handle is closed. r->parent is the model the record
// was attached to, which need not be the view's present one, so unlinking still works after a
// model change. r is deleted, so the list walkers read the next record beforehand.
void pFreeRecord(IAgentView::LinkObject* r) {
    for (uint32_t i = 0; i < 2; ++i) {
        if (!r->models[i]) continue;
        if (r->parent) ModelUnlink(r->parent, r->points[i], r->models[i]);
        HandleClose(r->models[i]);
    }
    if (r->parent) HandleClose(r->parent);
    r->link.Unlink();
    delete r;
}

// The longest time the record's models still play; they are told to finish.
float pTimeLeft(IAgentView::LinkObject* r) {
    // Asking has an effect, since ModelFinish runs on each model present. The maximum keeps a pair
    // together until its slower half is done; 0 means the record can go at once.
    float longest = 0.0f;
    for (HModel m : r->models)
        if (m) longest = std::max(longest, ModelFinish(m, 1));
    return longest;
}

// Takes channels as 0 to 255 but alpha as 0 to 1, so r = 51 becomes 0.2. Glow and team colour both
// write vector 0, and the later call wins.
void pSetColour(HModel model, uint32_t r, uint32_t g, uint32_t b, float a) {
    const float rgba[4] = {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
    ModelSetVector(model, 0, rgba);
}

void pMakeName(uint32_t fileId, char16_t* name) { FileMakeName(FileId(fileId), name); }

}  // namespace

// ---- Equipment -----------------------------------------------------------------------

void CAvChar::RebuildModel() {
    // The worn items are read before the build and put into the composite that exists afterwards;
    // read later, they would be lost if the build replaced the composite.
    uint32_t items[kEquipSlots] = {};
    if (composite)
        for (uint32_t s = 0; s < kEquipSlots; ++s) items[s] = CpsGetSlotItem(composite, s);
    BuildModel();
    if (composite)
        for (uint32_t s = 0; s < kEquipSlots; ++s)
            if (items[s]) CpsSetSlotItem(composite, s, items[s], 0);
    // The new model has none of the old one's texture modes: the glow, the
    // team colour and texture mode 3 go on it again.
    viewFlags &= ~uint32_t(AV_CHAR_VIEW_TINTED);
    // Glow goes first. SetGlow marks the view as tinted, so RefreshTeamColors does not add the
    // shared tint mode again, and a team colour, where one applies, then overwrites the glow's
    // colour.
    if (viewFlags & AV_CHAR_VIEW_GLOW) SetGlow(glowIndex);
    RefreshTeamColors();
    RefreshTextureMode3();
    EnterChosen(6);
}

void CAvChar::RefreshEquipment() { RebuildModel(); }

// Changes what the composites show and leaves weaponItem and offhandItem alone. Item 0 empties the
// slot. The transformed composite receives the two hand slots and no others.
void CAvChar::SetEquipSlot(uint32_t slot, uint32_t item) {
    ASSERTMSG(slot < kEquipSlots, "Equipment slot out of range");
    if (composite) CpsSetSlotItem(composite, slot, item, 0);
    if (slot <= 1 && transformComposite) CpsSetSlotItem(transformComposite, slot, item, 0);
}

// Records a hand item first, then picks one way to show it: held object, sheathed weapon or plain
// slot. Held objects are tested first because AvCharShowSheathed does nothing while one is
// flagged.
void CAvChar::EquipWeapon(uint32_t slot, uint32_t item) {
    ASSERTMSG(slot < kEquipSlots, "Equipment slot out of range");
    if (item != 0 && !ItCliItemExists(item)) {
        AvLogPrintf(2, "(AgentId=%d) equipped unreported item #%d", int(agentId), int(item));
        return;
    }
    if (slot <= 1) {
        if (slot == 0)
            AvCharSetWeapons(this, item, offhandItem);
        else
            AvCharSetWeapons(this, weaponItem, item);
        if (charFlags & AV_CHAR_HELD_OBJECT) {
            AvCharShowHeldItems(this);
            return;
        }
        if (slot == 0 && (charFlags & AV_CHAR_SHEATHED)) {
            AvCharShowSheathed(this);
            return;
        }
    }
    SetEquipSlot(slot, item);
}

void CAvChar::WearReported() {
    if (agentId == 0) return;
    for (uint32_t slot = 0; slot < kEquipSlots; ++slot)
        if (const uint32_t item = ItCliInventoryGetEquipped(agentId, slot, nullptr))
            EquipWeapon(slot, item);
}

// The recorded hand item is cleared before anything is redrawn, because the show functions decide
// from weaponItem and offhandItem.
void CAvChar::UnequipWeapon(uint32_t slot) {
    ASSERTMSG(slot < kEquipSlots, "Equipment slot out of range");
    if (slot == 0 && weaponItem) AvCharSetWeapons(this, 0, offhandItem);
    if (slot == 1 && offhandItem) AvCharSetWeapons(this, weaponItem, 0);
    if (slot <= 1 && (charFlags & AV_CHAR_HELD_OBJECT)) {
        AvCharShowHeldItems(this);
        // AvCharShowHeldItems can return early and leave the slots alone. Example: the only item
        // is a main-hand weapon; removing it makes both hands 0, so unless the held kind is 5 the
        // old item would stay in slot 0 without this call.
        if ((slot == 0 && weaponItem == 0) || (slot == 1 && offhandItem == 0))
            SetEquipSlot(slot, 0);
        return;
    }
    if (slot == 0 && (charFlags & AV_CHAR_SHEATHED)) {
        AvCharShowSheathed(this);
        if (weaponItem == 0) SetEquipSlot(0, 0);
        return;
    }
    SetEquipSlot(slot, 0);
}

// ---- Transformation and copies -------------------------------------------------------

void CAvChar::Transform(uint32_t key) {
    transformKey = key;
    DetachEffectModels(1, AV_FX_LASTING);
    if (transformAnimSet) AvAnimSetRelease(transformAnimSet);
    transformAnimSet = nullptr;
    if (transformComposite) HandleClose(transformComposite);
    transformComposite = nullptr;
    // Has to run while the old model is still set, since it removes the flash mode from the
    // current model and cancels the pending trigger.
    SetHitFlash(0);
    HModel built = nullptr;
    float s = 1.0f;
    transformComposite = CpsCreateAgentComposite(agentId, key, &position, &built, &s);
    AvAgentSetModel(this, built);
    // The build can yield no model. Then there is no transformed animation set, and
    // AttachEffectModel falls back to animSet.
    if (built) {
        transformAnimSet = AvAnimSetAcquire(built, RecordFlags() & kRecordFlagSecondSet);
        HandleClose(built);
    }
    AvAgentSetScale(this, CheckScale(s), 0);
    if (weaponItem) CpsSetSlotItem(transformComposite, 0, weaponItem, 0);
    if (offhandItem) CpsSetSlotItem(transformComposite, 1, offhandItem, 0);
    uint32_t id;
    int32_t sequence;
    if (ChooseAnim(15, &id, &sequence))
        SetAnimState(15, id, sequence, AV_DURATION_NATURAL);
    else
        EnterChosen(ChooseIdleState());
    AvCharShowHeldItems(this);
}

void CAvChar::RevertTransform() {
    if (!transformComposite) return;
    if (!composite) {
        // Without an own composite there is nothing to return to: stay transformed.
        AvLogPrintf(2, "(AgentId=%d) transformation reverted without own composite", int(agentId));
        return;
    }
    if (transformAnimSet) AvAnimSetRelease(transformAnimSet);
    transformAnimSet = nullptr;
    HandleClose(transformComposite);
    transformComposite = nullptr;
    HModel own = CpsGetModel(composite);
    AvAgentSetModel(this, own);
    // Comes after the model switch because AttachEffectModel links to the view's current model.
    AttachMapTypeEffect();
    if (own) {
        AvAgentSetScale(this, CheckScale(ModelGetScale(own)), 0);
        HandleClose(own);
    }
    transformKey = 0;
    EnterChosen(ChooseIdleState());
    AvCharShowHeldItems(this);
}

// Builds a separate model and composite and hands both handles to the caller without closing them;
// either can be null. A transformation wins over the player's look, and that over the plain agent
// composite.
void CAvChar::CopyModel(HModel* outModel, HHandle* outComposite) {
    HModel built = nullptr;
    float s = 1.0f;
    HHandle copy = nullptr;
    if (transformComposite) {
        copy = CpsCreateAgentComposite(agentId, transformKey, &position, &built, &s);
    } else if (playerId != 0 && playerComposite) {
        const uint32_t* record = characterKey ? CharCliCharacterGetRecord(characterKey) : nullptr;
        const uint32_t appearance = record ? record[CHAR_RECORD_APPEARANCE] : 0u;
        copy = CpsCreatePlayer(0, 0, appearance, &position, &built, &s);
        for (uint32_t slot = 0; copy && slot < kEquipSlots; ++slot)
            if (uint32_t item = CpsGetSlotItem(composite, slot))
                CpsSetSlotItem(copy, slot, item, 0);
    } else {
        copy = CpsCreateAgentComposite(agentId, characterKey, &position, &built, &s);
    }
    if (built) ModelSetSequenceById(built, kPortraitAnim, MDL_PLAY_CUT);
    *outModel = built;
    *outComposite = copy;
}

// The limits themselves count as outside: they are logged and come back unchanged. The negated
// test also catches NaN, which then fails the upper comparison and becomes AV_CHAR_SCALE_MIN.
float CAvChar::CheckScale(float s) {
    // The scale comes from composite data: keep it inside the sound range
    // (0 means the model keeps its own scale).
    if (s != 0.0f && !(s > AV_CHAR_SCALE_MIN && s < AV_CHAR_SCALE_MAX)) {
        LogPrintfA(2, "AgentView: agent %u composite scale %g out of range", agentId, double(s));
        s = s >= AV_CHAR_SCALE_MAX ? AV_CHAR_SCALE_MAX : AV_CHAR_SCALE_MIN;
    }
    return s;
}

// ---- Effect models -------------------------------------------------------------------

uint32_t CAvChar::AttachEffectModel(uint32_t kind, uint32_t key, const char16_t* name, float scale,
                                    uint32_t fxFlags) {
    // Returns 1 when the effect is attached or, with AV_FX_ONCE, already there, and 0 when it is
    // refused.
    if ((viewFlags & AV_CHAR_VIEW_DEAD) || !model || !name || !name[0]) return 0;
    if ((fxFlags & AV_FX_ANY_FILE) == 0 && !ModelPreload(name)) return 0;
    // A fading record does not count as present, so an effect can be attached again while its old
    // copy plays out.
    if (fxFlags & AV_FX_ONCE)
        for (IAgentView::LinkObject* r = effectModels.Head(); r; r = effectModels.Next(r))
            if (r->kind == kind && r->key == key && !r->fading) return 1;
    // A data scale other than 1 beats the argument: with 1.5 in the data, a requested 1.0 becomes
    // 1.5.
    const float defaultScale = ModelGetDataScale(model);
    if (defaultScale != 1.0f) scale = defaultScale;
    AvAnimSet* set = transformAnimSet ? transformAnimSet : animSet;
    auto* r = new IAgentView::LinkObject;
    r->kind = kind;
    r->key = key;
    // The record holds its own handle to the model it hangs on, so pFreeRecord can unlink from the
    // right one after the view changes models.
    r->parent = HandleDuplicate(model);
    effectModels.InsertTail(r);
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < pModelCount(kind); ++i) {
        HModel m = ModelCreate(name, &origin, 2, nullptr);
        if (scale != 0.0f && scale != 1.0f) ModelSetScale(m, scale);
        ModelSetRenderLayer(m, 2);
        uint32_t point = pWantedPoint(kind, key, i);
        if (point == 0) point = ModelGetLinkId(m);
        // Falls back to the default link if none is wanted, there is no animation set or the set
        // lacks the link. The final choice is stored, since unlinking needs the same location.
        if (point == 0 || !set || !AvAnimSetHasLink(set, point)) point = AV_LINK_DEFAULT;
        ModelLink(model, point, m, MDL_LINK_OWN_ALPHA);
        r->models[i] = m;
        r->points[i] = point;
    }
    return 1;
}

// Removes an effect in two stages. With play time left, the record is marked fading and a trigger
// is set for that time, carrying the kind and key that RemoveFadedModels matches; otherwise it is
// freed at once.
void CAvChar::DetachEffectModel(uint32_t kind, uint32_t key) {
    IAgentView::LinkObject* r = effectModels.Head();
    while (r) {
        IAgentView::LinkObject* next = effectModels.Next(r);
        if (r->kind == kind && r->key == key && !r->fading) {
            const float left = pTimeLeft(r);
            if (left > 0.0f) {
                r->fading = 1;
                AddTrigger(AV_CHAR_TRIGGER_REMOVE_FADED, left, kind, key);
            } else {
                pFreeRecord(r);
            }
        }
        r = next;
    }
}

void CAvChar::DetachEffectModels(uint32_t immediately, uint32_t exceptKind) {
    IAgentView::LinkObject* r = effectModels.Head();
    while (r) {
        IAgentView::LinkObject* next = effectModels.Next(r);
        if (r->kind != exceptKind) {
            // Immediate removal counts the time left as 0, so records already fading are freed
            // too. Otherwise a fading record with time left keeps its first trigger and gets no
            // second one.
            const float left = immediately ? 0.0f : pTimeLeft(r);
            if (left > 0.0f && !r->fading) {
                r->fading = 1;
                AddTrigger(AV_CHAR_TRIGGER_REMOVE_FADED, left, r->kind, r->key);
            } else if (left <= 0.0f) {
                pFreeRecord(r);
            }
        }
        r = next;
    }
}

// Touches fading records alone, so an effect attached again under the same kind and key during the
// fade stays.
void CAvChar::RemoveFadedModels(uint32_t kind, uint32_t key) {
    IAgentView::LinkObject* r = effectModels.Head();
    while (r) {
        IAgentView::LinkObject* next = effectModels.Next(r);
        if (r->kind == kind && r->key == key && r->fading) pFreeRecord(r);
        r = next;
    }
}

void CAvChar::AttachMapTypeEffect() {
    if (playerId == 0) return;
    const uint32_t word = AvMapGetRowWord2();
    if (word != 3 && word != 19) return;
    char16_t name[16];
    pMakeName(kMapTypeEffectFile, name);
    AttachEffectModel(AV_FX_MAP_TYPE, 0, name, 1.0f, AV_FX_ONCE | AV_FX_ANY_FILE);
}

void CAvChar::SetBangMarker(uint32_t index) {
    ASSERTMSG(index < 8, "Bang marker out of range");
    const uint32_t* row = ConstNpcBangGet(index);
    const uint32_t record = RecordFlags();
    // Flag 0x40 takes word 2 of the row, flag 0x80 word 3, neither word 1. With both set, 0x40
    // wins.
    const uint32_t file = (record & kRecordFlagBang3)   ? row[2]
                          : (record & kRecordFlagBang4) ? row[3]
                                                        : row[1];
    IAgentView::LinkObject* r = effectModels.Head();
    while (r) {
        IAgentView::LinkObject* next = effectModels.Next(r);
        // DetachEffectModel walks the same list and can free r. The saved next stays valid as long
        // as an index has at most one live bang record, which AV_FX_ONCE in the attach below
        // provides for.
        if (r->kind == AV_FX_BANG && r->key != index && !r->fading)
            DetachEffectModel(AV_FX_BANG, r->key);
        r = next;
    }
    if (file != 0) {
        char16_t name[16];
        pMakeName(file, name);
        AttachEffectModel(AV_FX_BANG, index, name, 1.0f, AV_FX_ONCE | AV_FX_ANY_FILE);
    }
    // Set even if the row gives no file, so the flag does not prove that a model is attached.
    viewFlags |= AV_CHAR_VIEW_BANG;
}

void CAvChar::ClearBangMarker() {
    IAgentView::LinkObject* r = effectModels.Head();
    while (r) {
        IAgentView::LinkObject* next = effectModels.Next(r);
        if (r->kind == AV_FX_BANG && !r->fading) DetachEffectModel(AV_FX_BANG, r->key);
        r = next;
    }
    viewFlags &= ~uint32_t(AV_CHAR_VIEW_BANG);
}

// ---- Colours and texture modes -------------------------------------------------------

void CAvChar::RefreshTeamColors() {
    if ((flags & AV_FLAG_DRAWN) == 0 || !model || !charData) return;
    const uint32_t team = charData->teamColor;
    const uint32_t mapFlag = (AvMapGetRowFlags() & kTeamColorMapFlag) != 0;
    // The hidden flag gives way to a team colour on a map with the team colour flag. Example: team
    // 3 with the hidden flag shows on such a map and stays hidden elsewhere.
    const bool shown = !((viewFlags & AV_CHAR_VIEW_TEAM_HIDDEN) && !(mapFlag && team));
    uint32_t colour = shown ? team : 0u;
    // Player composites carry their colour on a cape and skip the model tint below. The old cape
    // comes off first, so hiding the colours also hides the cape.
    if (playerComposite) {
        CpsRemoveCape(composite);
        if (!shown) return;
        // Without the map flag a guild emblem is still set, with colour 0, but the plain coloured
        // cape is left out.
        if (!mapFlag) colour = 0;
        const uint32_t* cape = charData->guildId ? GuCliGetGuildCape(charData->guildId) : nullptr;
        if (cape) {
            const CpsCapeEmblem emblem{cape[0], cape[1], cape[2], cape[3],
                                       cape[4], cape[5], cape[6]};
            CpsSetCapeEmblem(composite, &emblem, colour);
        } else if (colour) {
            CpsSetCapeColor(composite, colour);
        }
        return;
    }
    if (colour && mapFlag) {
        if ((viewFlags & AV_CHAR_VIEW_TINTED) == 0) {
            ModelAddTextureMode(model, kTexModeTint);
            viewFlags |= AV_CHAR_VIEW_TINTED;
        }
        // Splits the packed colour by bytes, alpha on top: 0xFF3366CC gives red 51, green 102,
        // blue 204 and alpha 1.0.
        const uint32_t argb = ConstColorGetTeamColor(colour);
        pSetColour(model, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                   float(argb >> 24) / 255.0f);
    } else if ((viewFlags & AV_CHAR_VIEW_TINTED) && (viewFlags & AV_CHAR_VIEW_GLOW) == 0) {
        ModelRemoveTextureMode(model, kTexModeTint);
        viewFlags &= ~uint32_t(AV_CHAR_VIEW_TINTED);
    }
}

void CAvChar::SetTeamColorsShown(uint32_t on) {
    viewFlags =
        on ? viewFlags & ~uint32_t(AV_CHAR_VIEW_TEAM_HIDDEN) : viewFlags | AV_CHAR_VIEW_TEAM_HIDDEN;
    RefreshTeamColors();
}

// The tinted flag stops RefreshTeamColors from adding the mode again, and the glow flag stops it
// from removing the mode. The index is kept so that RebuildModel can restore the glow. Without a
// model nothing is stored.
void CAvChar::SetGlow(uint32_t index) {
    if (!model) return;
    const ConstGlowRow* row = ConstGlowGet(index);
    glowIndex = uint8_t(index);
    viewFlags |= AV_CHAR_VIEW_TINTED | AV_CHAR_VIEW_GLOW;
    ModelAddTextureMode(model, kTexModeTint);
    pSetColour(model, row->red, row->green, row->blue, 1.0f);
}

// A hit during a running flash is ignored and does not lengthen the 0.15 seconds. Switching off
// cancels the pending trigger, so that a leftover one cannot cut the next flash short; with no
// flash running it does nothing.
void CAvChar::SetHitFlash(uint32_t on) {
    if (on) {
        if (!AvIsShown() || (viewFlags & AV_CHAR_VIEW_HIT_FLASH) || !model) return;
        viewFlags |= AV_CHAR_VIEW_HIT_FLASH;
        ModelAddTextureMode(model, kTexModeFlash);
        AddTrigger(AV_CHAR_TRIGGER_HIT_FLASH_OFF, kHitFlashSeconds, 0);
        return;
    }
    if ((viewFlags & AV_CHAR_VIEW_HIT_FLASH) == 0) return;
    viewFlags &= ~uint32_t(AV_CHAR_VIEW_HIT_FLASH);
    CancelTriggers(AV_CHAR_TRIGGER_HIT_FLASH_OFF);
    if (model) ModelRemoveTextureMode(model, kTexModeFlash);
}

void CAvChar::RefreshTextureMode3() {
    if (!model) return;
    if (charFlags & AV_CHAR_TEXMODE3)
        ModelAddTextureMode(model, kTexMode3);
    else
        ModelRemoveTextureMode(model, kTexMode3);
}

// ---- Held and sheathed items ---------------------------------------------------------

namespace {

// Positions inside charFlags: the kind fills bits 16 to 23, the variant bits 24 to 30. For
// example, 0x01020000 holds kind 2 and variant 1.
constexpr uint32_t kHeldKindShift = 16, kHeldVariantShift = 24;

// A weapon letter set by the held items: a change re-enters idle states.
void pApplyLetter(CAvChar* v, uint32_t letter) {
    // The letter is stored in any case, but the state is re-entered only if the letter changed and
    // the state is 2 or 3.
    const uint32_t old = v->animVariant;
    v->animVariant = uint8_t(letter);
    if (letter != old && (v->animState == 2 || v->animState == 3)) v->EnterChosen(v->ChooseState());
}

void pAttachFile(CAvChar* v, uint32_t kind, uint32_t fileId) {
    char16_t name[16];
    pMakeName(fileId, name);
    v->AttachEffectModel(kind, 0, name, 1.0f, AV_FX_ONCE | AV_FX_ANY_FILE);
}

// Relies on the hand kinds having consecutive values from AV_FX_SHEATH to AV_FX_OFFHAND2, and on
// pAttachFile using the same key 0.
void pDetachHandModels(CAvChar* v) {
    for (uint32_t kind = AV_FX_SHEATH; kind <= AV_FX_OFFHAND2; ++kind)
        v->DetachEffectModel(kind, 0);
}

struct SheathRow {
    uint8_t type;
    uint8_t kind;
    uint32_t file;
};
constexpr SheathRow kSheaths[] = {
    {2, AV_FX_MAINHAND, 153621},  {5, AV_FX_OFFHAND, 153624},   {15, AV_FX_OFFHAND, 153627},
    {22, AV_FX_MAINHAND, 153630}, {26, AV_FX_MAINHAND, 153633}, {27, AV_FX_MAINHAND, 153636},
    {32, AV_FX_SHEATH, 164529},   {35, AV_FX_OFFHAND, 265607},  {36, AV_FX_MAINHAND, 265608},
};

}  // namespace

void AvCharShowHeldItems(CAvChar* v) {
    pDetachHandModels(v);
    const uint32_t held = v->charFlags & AV_CHAR_HELD_OBJECT;
    const uint32_t k = (v->charFlags >> kHeldKindShift) & 0xFF;
    const uint32_t variant = (v->charFlags >> kHeldVariantShift) & 0x7F;
    // Kind 5 is shown with empty hands as well; for other kinds, having no items ends the work
    // with the slots untouched.
    if (v->weaponItem == 0 && v->offhandItem == 0 && k != 5) return;
    if (v->weaponType == 6 || held == 0) {
        // Both hands show their items on the composites.
        v->SetEquipSlot(0, v->weaponItem);
        v->SetEquipSlot(1, v->offhandItem);
        AvCharSetWeapons(v, v->weaponItem, v->offhandItem);
        return;
    }
    uint32_t mainFile = 0, offFile = 0, offKind = AV_FX_OFFHAND;
    uint32_t letter = v->animVariant;
    switch (k) {
        case 1:
            mainFile = 369360, letter = 11;
            break;
        case 2:
            mainFile = 369359, letter = 1, offFile = 369356, offKind = AV_FX_OFFHAND2;
            break;
        case 3:
            if (v->weaponType != 2 && v->weaponType != 27) return;
            mainFile = 14392, letter = 1;
            break;
        case 5:
            mainFile = 14392, letter = 2;
            break;
        default:
            break;
    }
    // The variant is looked at after the kind and overrides its off-hand choice. Kind 2 with
    // variant 1 keeps main file 369359 and letter 1, but the off-hand file changes from 369356 to
    // 175885.
    if (variant == 1) {
        offFile = 175885, offKind = AV_FX_OFFHAND;
    } else if (variant == 2 && v->weaponType == 2) {
        offFile = 230701, offKind = AV_FX_OFFHAND, letter = 9;
    }
    // A hand that gets an effect model has its composite slot emptied, so that item and model do
    // not show together.
    v->SetEquipSlot(0, mainFile ? 0u : v->weaponItem);
    v->SetEquipSlot(1, offFile ? 0u : v->offhandItem);
    if (mainFile) pAttachFile(v, AV_FX_MAINHAND, mainFile);
    if (offFile) pAttachFile(v, offKind, offFile);
    pApplyLetter(v, letter);
}

void AvCharShowSheathed(CAvChar* v) {
    if (v->charFlags & AV_CHAR_HELD_OBJECT) return;
    pDetachHandModels(v);
    if (v->weaponItem == 0) return;
    if (v->weaponType == 6 || (v->charFlags & AV_CHAR_SHEATHED) == 0) {
        v->SetEquipSlot(0, v->weaponItem);
        return;
    }
    // The hand is emptied before the table is searched, so a weapon type without a row shows no
    // weapon.
    v->SetEquipSlot(0, 0);
    for (const SheathRow& row : kSheaths)
        if (row.type == v->weaponType) pAttachFile(v, row.kind, row.file);
}
