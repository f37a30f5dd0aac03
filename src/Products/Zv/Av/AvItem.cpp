/*
 * Shows items lying on the ground, from their first appearance to their pick-up. A new view loads
 * its model and is shown at once, unless its agent was announced as an expected drop; then it
 * stays hidden until AvItemShow, which can hang the model on a drop animation that a trigger ends.
 * A pick-up takes two steps: AvItemAwaitPickup freezes the view and records who takes it, and
 * AvItemPickedUp later unregisters it. The expected and pending lists are shared by all items and
 * hold agent ids.
 */
#include "Products/Zv/Av/AvItem.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvSound.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

using IAgentView::CTrigger;

namespace {

constexpr uint32_t kDropKind = 20;
constexpr uint32_t kDropLink = 36543;
// A filter mask with this bit leaves out items reserved for an agent other than the focus agent.
constexpr uint32_t kFilterReservedBit = 1u << 24;
constexpr uint32_t kItemFlagComposite = 0x4, kItemFlagReserved = 0x8, kItemFlagNoGlow = 0x2000;

struct SoundRow {
    uint32_t type, drop, pickup;
};
// Types without a row use the default sounds: type 7 drops with 91604, while type 1 is not listed
// and gets 91607.
constexpr SoundRow kSounds[] = {
    {0, 91602, 91603},  {2, 91612, 91613},  {4, 91617, 91618},  {5, 91626, 91627},
    {7, 91604, 91605},  {10, 91619, 91620}, {13, 91617, 91618}, {15, 91612, 91613},
    {16, 91612, 91613}, {19, 91602, 91603}, {20, 91606, 91611}, {24, 91612, 91613},
    {26, 91626, 91627}, {27, 91617, 91618}, {32, 91617, 91618},
};

struct Pending {
    uint32_t item;
    uint32_t picker;
};

struct AvItemState {
    Array<uint32_t> expected{ArrayStep{64}};
    Array<Pending> pending{ArrayStep{32}};
};

AvItemState& pState() {
    static AvItemState state;
    return state;
}

const SoundRow* pSoundRow(uint32_t type) {
    for (const SoundRow& r : kSounds)
        if (r.type == type) return &r;
    return nullptr;
}

// Asks whether the item still exists before fetching its data. Callers must handle null, because a
// view can outlast its item.
const ItCliItemData* pData(const CAvItem* v) {
    return ItCliItemExists(v->itemId) ? ItCliItemGetData(v->itemId) : nullptr;
}

// Nothing here stops or follows the sound later, so its handle is closed right away.
void pPlaySound(CAvItem* v, uint32_t fileId) {
    char16_t name[8];
    FileMakeName(fileId, name);
    if (HSound h = AvSoundPlayFile(name, &v->position, 0)) HandleClose(h);
}

// Only the texture belonging to this model instance is recoloured. The file's texture is left
// alone and its handle closed, and without an instance texture the item stays undyed.
void pDye(HModel model, const ItCliItemData* d) {
    HGrTexture instance = nullptr, file = nullptr;
    ModelGetTexture(model, 1, &instance, &file);
    if (file) HandleClose(file);
    if (!instance) return;
    ConstTint tint{};
    ConstItemColorGetTint(d->colour, d->flags, d->dyeCount, &tint);
    GrTextureAdjustColor(instance, tint.brightness, tint.contrast, tint.hue, tint.saturation,
                         tint.value);
    HandleClose(instance);
}

// Also used by AvItemReload, so it must work on a view that is already set up. Without data or a
// model it returns early and the view keeps what it has.
void pLoadModel(CAvItem* v) {
    const ItCliItemData* d = pData(v);
    if (!d) return;
    HModel m = nullptr;
    if ((d->flags & kItemFlagComposite) == 0) {
        char16_t name[8];
        FileMakeName(d->fileId, name);
        m = ModelCreate(name, &v->position, 2, nullptr);
        // Only models loaded from a single file are dyed here; composite ones are built from the
        // item id by CpsCreateItemModel.
        if (m && !ConstItemColorIsDefault(d->colour, d->flags)) pDye(m, d);
    } else {
        m = CpsCreateItemModel(v->itemId, &v->position);
    }
    if (!m) return;
    AvAgentSetModel(v, m);
    HandleClose(m);
    ModelSetSequenceById(v->model, AV_ITEM_ANIM_IDLE, 3);
    // The view's facing has two components; a height of 0 keeps the model's direction level.
    const Vector3 forward{v->facing.x, v->facing.y, 0.0f};
    ModelSetPosition(v->model, &v->position, &forward);
}

// The common end of both ways of showing an item, with or without the drop animation. The glow
// model is created only if there is none yet, and the reserved flag is refreshed last, which
// catches up on an owner set while the item was hidden.
void pFinishShow(CAvItem* v) {
    // An item the item client no longer knows shows no glow and makes no sound.
    if (const ItCliItemData* d = pData(v)) {
        if (!v->glowModel && (d->flags & kItemFlagNoGlow) == 0) {
            char16_t name[8];
            FileMakeName(AV_ITEM_GLOW_FILE, name);
            v->glowModel = ModelCreate(name, &v->position, 2, nullptr);
        }
        pPlaySound(v, AvItemDropSoundFile(d->type));
    }
    AvItemUpdateReserved(v);
}

// Clears the pointer as well, so a later call on the same member does nothing.
void pCloseModel(HModel* m) {
    if (*m) HandleClose(*m);
    *m = nullptr;
}

}  // namespace

CAvItem::CAvItem(uint32_t agent, uint32_t item) : CAvAgent(agent, AV_TYPE_ITEM), itemId(item) {
    pLoadModel(this);
    Array<uint32_t>& expected = pState().expected;
    for (uint32_t i = 0; i < expected.Count(); ++i)
        if (expected[i] == agent) {
            // The announcement is used up by this view; another view of the same agent would be
            // shown at once.
            expected.RemoveUnordered(i);
            return;  // hidden until its drop is shown
        }
    AvItemShow(this, 0);
}

// A view destroyed in the middle of a pick-up takes its pending entry along, so AvItemPickedUp
// does not later act on its agent id. The flag spares the search for other views.
CAvItem::~CAvItem() {
    if (flags & AV_ITEM_PICKUP_PENDING) {
        Array<Pending>& pending = pState().pending;
        for (uint32_t i = 0; i < pending.Count(); ++i)
            if (pending[i].item == agentId) {
                pending.RemoveOrdered(i);
                break;
            }
    }
    pCloseModel(&glowModel);
    pCloseModel(&dropModel);
}

CAvItem* AvGetItem(uint32_t agentId) { return dynamic_cast<CAvItem*>(AvGetItemView(agentId)); }

uint32_t AvItemDropSoundFile(uint32_t type) {
    // Types from 46 on skip the table, so a caller can pass AV_ITEM_SOUND_TYPES itself to get the
    // default.
    const SoundRow* r = type < AV_ITEM_SOUND_TYPES ? pSoundRow(type) : nullptr;
    return r ? r->drop : AV_ITEM_DROP_SOUND;
}

uint32_t AvItemPickupSoundFile(uint32_t type) {
    const SoundRow* r = type < AV_ITEM_SOUND_TYPES ? pSoundRow(type) : nullptr;
    return r ? r->pickup : AV_ITEM_PICKUP_SOUND;
}

void CAvItem::GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) {
    out->kind = 1;
    out->colour = highlighted ? 0xFF00FF00u : 0x6000FF00u;
}

// The line under a reserved item's name: the item client keeps no reserve
// texts, so it is the holding character's name alone (text 2502), and none
// when no character holds it.
static EncodedText pAvItemReservedText(uint32_t reservingAgent, bool owned) {
    constexpr uint32_t kTextLiteral = 8, kTextReservedFor = 2502;
    uint32_t kind = 0;
    if (!owned || !AgAgentGetClientData(reservingAgent, &kind, nullptr) ||
        kind != AG_KIND_CHARACTER)
        return nullptr;
    const char16_t* plain = CharCliAgentGetName(reservingAgent);
    if (!plain) return nullptr;
    // The line's parameter is an encoded text, so the plain name is wrapped in the literal text
    // first.
    const EncodedText name = TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, plain, TEXT_PARAM_END);
    return TextEncodeFmt(kTextReservedFor, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
}

void CAvItem::GetLabels(AvLabel* name, AvLabel* second) {
    if (!ItCliItemExists(itemId)) {
        if (name) *name = AvLabel{};
        if (second) *second = AvLabel{};
        return;
    }
    // A reservation by an agent that is no longer valid counts as none, so the name is not greyed.
    const bool owned = reservingAgent != 0 && AgAgentIsValid(reservingAgent);
    const bool mine = !owned || reservingAgent == AvGetFocusAgent();
    const uint32_t colour = mine ? 0u : 0xFF808080u;
    if (name)
        *name = AvLabel{ItCliItemGetName(itemId, mine ? 255u : 254u, 0), 1, colour, colour, 0};
    if (second) *second = AvLabel{pAvItemReservedText(reservingAgent, owned), 0, 0, 0, 0};
}

// An item waiting to be picked up is no longer updated and stays as it was.
void CAvItem::Update(float elapsed) {
    if ((flags & AV_ITEM_PICKUP_PENDING) == 0) AvAgentUpdate(this, elapsed);
}

uint32_t CAvItem::HitTest(const Vector3* origin, const Vector3* direction, float* distance) {
    if (alpha == 0) return 0;
    const Vector2 centre{position.x, position.y};
    // Smaller z is higher, so the span runs from the position upwards. It is at least 25 units
    // tall and half as wide again as the item, which makes small items easier to hit: at z 100 a
    // height of 10 gives 75 to 100, a height of 40 gives 60 to 100.
    return AvCylinderRayTest(&centre, origin, Radius() * 1.5f,
                             position.z - std::max(Height(), 25.0f), position.z, direction,
                             distance);
}

uint32_t CAvItem::Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) {
    if (notVisible) return 0;
    // In cinematic mode only items of types 6 and 21 are drawn; one without data is left out too.
    if (AvTestModeFlags(AV_MODE_CINEMATIC)) {
        const ItCliItemData* d = pData(this);
        if (!d || (d->type != 6 && d->type != 21)) return 0;
    }
    AvAgentFade(this);
    if ((flags & AV_ITEM_SHOWN) == 0 || alpha == 0) return 0;
    Array<HGrModel> drawn;
    // While the drop plays, the item's model is linked to the drop model, so only the latter is
    // updated. Updating both would advance the item separately from its carrier.
    if (dropModel)
        ModelUpdate(dropModel, &drawn, elapsed, 0);
    else if (model)
        ModelUpdate(model, &drawn, elapsed, 0);
    if (glowModel) ModelUpdate(glowModel, &drawn, elapsed, 0);
    for (HGrModel h : drawn) pieces->Append(HandleDuplicate(h));
    flags |= AV_FLAG_DRAWN;
    return 1;
}

uint32_t CAvItem::MatchesFilter(uint32_t mask, float* penalty) {
    *penalty = 0.0f;
    if ((typeCode & mask) == 0 || (flags & AV_ITEM_PICKUP_PENDING)) return 0;
    if ((mask & kFilterReservedBit) == 0) return 1;
    return reservingAgent == 0 || !AgAgentIsValid(reservingAgent) ||
                   reservingAgent == AvGetFocusAgent()
               ? 1u
               : 0u;
}

void CAvItem::OnTriggerFired(CTrigger* trigger) {
    if (trigger->code != kDropKind) return;
    if (dropModel) {
        // The item's model is unlinked before its carrier is closed; from then on Collect draws it
        // by itself.
        if (model) ModelUnlink(dropModel, kDropLink, model);
        pCloseModel(&dropModel);
    }
    pFinishShow(this);
}

void AvItemExpectDrop(uint32_t itemAgent) { pState().expected.Append(itemAgent); }

// The shown flag is set before the drop animation ends, so Collect already draws the falling item.
// Glow and sound wait for pFinishShow.
void AvItemShow(CAvItem* v, uint32_t withDrop) {
    v->flags |= AV_ITEM_SHOWN;
    if (!withDrop || !v->model) {
        pFinishShow(v);
        return;
    }
    char16_t name[8];
    FileMakeName(AV_ITEM_DROP_FILE, name);
    v->dropModel = ModelCreate(name, &v->position, 2, nullptr);
    const int32_t i = v->dropModel ? AvSeqFind(v->dropModel, 0, 0) : -1;
    // If the drop model or its sequence is missing, the item appears at once instead of waiting
    // for a trigger that would not be created.
    if (i == -1) {
        pCloseModel(&v->dropModel);
        pFinishShow(v);
        return;
    }
    ModelLink(v->dropModel, kDropLink, v->model, 0);
    // Fires after the full length of the drop sequence and leads to OnTriggerFired.
    AvTriggerCreate(kDropKind, v->agentId, AvSeqDuration(v->dropModel, i), 0, 0);
}

void AvItemSetOwner(CAvItem* v, uint32_t agentId) {
    if (v->reservingAgent == agentId) return;
    v->reservingAgent = agentId;
    // A hidden item only stores the owner; pFinishShow sets the flag when the item appears.
    if (v->flags & AV_ITEM_SHOWN) AvItemUpdateReserved(v);
}

void AvItemUpdateReserved(CAvItem* v) {
    const ItCliItemData* d = pData(v);
    const bool byData = d && (d->flags & kItemFlagReserved);
    const bool byOther = v->reservingAgent != 0 && v->reservingAgent != AvGetFocusAgent();
    // The flag is written in both cases, so a reservation that has ended is cleared again.
    AvAgentSetFlags(v, AV_FLAG_RESERVED, byData || byOther ? 1u : 0u);
}

void AvItemRefreshAllReserved() {
    Array<uint32_t> items;
    AvFindAgents(AV_TYPE_ITEM, &items);
    for (uint32_t agent : items)
        if (CAvItem* v = AvGetItem(agent)) AvItemUpdateReserved(v);
}

// The list entry and the flag belong together: the destructor searches the list only when the flag
// is set.
void AvItemAwaitPickup(CAvItem* v, uint32_t picker) {
    pState().pending.Append(Pending{v->agentId, picker});
    v->flags |= AV_ITEM_PICKUP_PENDING;
}

void AvItemPickedUp(uint32_t picker) {
    Array<Pending>& pending = pState().pending;
    for (uint32_t i = 0; i < pending.Count();) {
        if (pending[i].picker != picker) {
            ++i;
            continue;
        }
        // The id is read before the removal, and the index is kept because another entry may now
        // fill this slot.
        const uint32_t item = pending[i].item;
        pending.RemoveUnordered(i);
        CAvItem* v = AvGetItem(item);
        if (!v) continue;
        if (picker == AvGetFocusAgent()) {
            const ItCliItemData* d = pData(v);
            // Sound and event are only for the focus agent's own pick-ups. Both need the view, so
            // they come before it is unregistered.
            pPlaySound(v, AvItemPickupSoundFile(d ? d->type : AV_ITEM_SOUND_TYPES));
            const uint32_t words[1] = {v->itemId};
            FrBroadcast(AV_EVENT_ITEM_PICKED_UP, reinterpret_cast<FrWord>(words), 1);
        }
        // Cleared before unregistering: the entry is already out of the list, and a destructor run
        // from there must not search and change the list during this loop.
        v->flags &= ~AV_ITEM_PICKUP_PENDING;
        AvManagerUnregister(v);
    }
}

void AvItemRemove(CAvItem* v) {
    // An item being picked up stays until AvItemPickedUp unregisters it.
    if ((v->flags & AV_ITEM_PICKUP_PENDING) == 0) AvManagerUnregister(v);
}

// Replaces only the item's own model; the glow and drop models are left as they are.
void AvItemReload(CAvItem* v) {
    if (v->model) AvAgentDeferModelRelease(v);
    pLoadModel(v);
}

uint32_t AvItemGetPendingCount() { return pState().pending.Count(); }
uint32_t AvItemGetExpectedCount() { return pState().expected.Count(); }

void AvItemShutdown() {
    pState().expected.Free();
    pState().pending.Free();
}
