/*
 * Builds and animates one preview character: UiChModelSetAppearance turns a packed word into a
 * composite and a model, UiChModelPlayAnimation picks a sequence for that model, and
 * UiChModelUpdate advances it and gathers the handles to draw. Playing and equipping need an
 * appearance set first, while a position given earlier is stored and applied when the model
 * arrives. Gathered handles stay in the object until the next update, a new model or the
 * destructor closes them. The module also keeps one plain pointer to the object acting as local
 * player.
 */
#include "Products/Zv/Pregame/UiChModel.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Random.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/UiCharModel.h"
#include "client/game/CharData.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"

namespace {

constexpr uint32_t kPlayCut = 2;
constexpr uint32_t kHighlightMode = 4;
constexpr uint32_t kDyeColours = 8;
constexpr uint32_t kDefaultSlots = 4;

// The pointer holds no reference, so it does not keep the object alive; the destructor clears it.
struct UiChModelModule {
    CUiChModel* localPlayer = nullptr;
};

UiChModelModule& pModule() {
    static UiChModelModule m;
    return m;
}

// The list owns its handles, so they are closed before it is emptied; emptying alone would lose
// the means of closing them.
void pCloseCollected(CUiChModel* m) {
    for (HHandle h : m->collected) HandleClose(h);
    m->collected.Clear();
}

// An id can cover a run of sequences, and one of them is drawn at random: first 10 and count 3
// give 10, 11 or 12. An id the model lacks gives count 0 and falls back to sequence 0, which also
// avoids a remainder by zero. The duration is kept for the random start in UiChModelUpdate.
void pSetSequence(CUiChModel* m, uint32_t id, uint32_t playFlags) {
    uint32_t count = 0, first = 0;
    ModelFindSequence(m->model, id, &count, &first);
    m->sequence = count ? first + RandomInt() % count : 0;
    ModelSequenceInfo info{};
    ModelGetSequenceInfo(m->model, m->sequence, &info);
    m->animLength = info.duration;
    m->animTime = 0;
    ModelSetSequence(m->model, m->sequence, playFlags);
}

}  // namespace

// The player composite is withdrawn before its handle is closed, and the linked model is unlinked
// while both model handles are still open.
CUiChModel::~CUiChModel() {
    UiChModelModule& mod = pModule();
    if (mod.localPlayer == this) {
        CpsSetPlayerComposite(nullptr);
        mod.localPlayer = nullptr;
    }
    pCloseCollected(this);
    if (linkedModel && model) ModelUnlink(model, ModelGetLinkId(linkedModel), linkedModel);
    HandleCloseSafe(composite);
    HandleCloseSafe(model);
    HandleCloseSafe(linkedModel);
    collected.Free();
    for (Array<uint32_t>& l : animLists) l.Free();
}

CUiChModel* UiChModelCreate() {
    CUiChModel* m = new CUiChModel;
    static const uint32_t kDefaults[UI_CH_MODEL_LISTS] = {
        0, 0x8985fc38, 0, 0x7f6faa22, 0xc2420d5a, 0xd0eb63a4, 0x372e7a83};
    // A zero entry leaves its list empty, so lists 0 and 2 play the first id of list 1 until
    // UiChModelSetAnimations fills them.
    for (uint32_t k = 0; k < UI_CH_MODEL_LISTS; ++k)
        if (kDefaults[k]) m->animLists[k].Append(kDefaults[k]);
    UiChModelReset(m);
    return m;
}

// Only the plain state goes back to its defaults; the composite, the model, the items and the
// animation lists stay as they are.
void UiChModelReset(CUiChModel* m) {
    m->appearance = 0;
    m->flags = 0;
    m->forward = Vector3{0, 1, 0};
    m->position = Vector3{0, 0, 0};
    m->sequence = 0;
}

// An existing composite is changed in place, and the model and its animation time are left alone.
// Only when it refuses the word, or none exists, is a new composite built together with a new
// model, which then starts an animation from list 1.
void UiChModelSetAppearance(CUiChModel* m, uint32_t a) {
    m->appearance = a;
    if (m->composite && CpsSetAppearance(m->composite, a, nullptr)) return;
    HandleCloseSafe(m->composite);
    m->composite = nullptr;
    HHandle newModel = nullptr;
    m->composite = CpsCreatePlayer(3, 0, a, &m->position, &newModel, nullptr);
    // Without player assets the view keeps the model it has (if any).
    if (!m->composite) return;
    ASSERTMSG(newModel != nullptr, "UiChModel: no model for the appearance");
    if (pModule().localPlayer == m) CpsSetPlayerComposite(m->composite);
    if (m->model) {
        HandleClose(m->model);
        m->model = newModel;
        UiChModelPlayAnimation(m, 1, kPlayCut);
        // pSetSequence has just put animTime back to 0, so this update runs with no time passed.
        ModelUpdate(m->model, nullptr, m->animTime, 0);
    } else {
        m->model = newModel;
        UiChModelPlayAnimation(m, 1, 0);
    }
    ModelSetPosition(m->model, &m->position, &m->forward);
    // What was collected came from the previous model and must not be drawn for the new one.
    pCloseCollected(m);
}

void UiChModelSetPosition(CUiChModel* m, const Vector3* position, const Vector3* forward) {
    m->position = *position;
    m->forward = *forward;
    if (m->model) ModelSetPosition(m->model, position, forward);
}

// A count of 0 leaves the list empty, and playing it then falls back to list 1. The running
// sequence goes on until the next UiChModelPlayAnimation.
void UiChModelSetAnimations(CUiChModel* m, uint32_t list, uint32_t count, const uint32_t* ids) {
    ASSERTMSG(list < UI_CH_MODEL_LISTS, "UiChModel: animation list out of range");
    m->animLists[list].Clear();
    if (count) m->animLists[list].Append(ids, count);
}

void UiChModelPlayAnimation(CUiChModel* m, uint32_t list, uint32_t playFlags) {
    ASSERTMSG(m->model != nullptr, "UiChModel: an animation without a model");
    ASSERTMSG(list < UI_CH_MODEL_LISTS, "UiChModel: animation list out of range");
    const Array<uint32_t>& l = m->animLists[list];
    uint32_t id;
    if (!l.Empty()) {
        id = l[RandomInt() % l.Count()];
    } else {
        ASSERTMSG(!m->animLists[1].Empty(), "UiChModel: no animation to play");
        id = m->animLists[1][0];
    }
    pSetSequence(m, id, playFlags);
}

void UiChModelRandomizeStart(CUiChModel* m) { m->flags |= 1; }

void UiChModelUpdate(CUiChModel* m, float dt, Array<HHandle>* out) {
    pCloseCollected(m);
    if (!m->model) return;
    m->animTime += dt;
    float step = dt;
    if (m->flags & 1) {
        // The bit is cleared at once so that the jump happens a single time. The factor below runs
        // from 0 to 0.49: a sequence of 4 seconds starts between 0 and 1.96 seconds.
        m->flags &= ~1u;
        // A random point in the first half of the sequence.
        m->animTime = float(RandomInt() % 50) * m->animLength * 0.01f;
        step = m->animTime;
    }
    Array<HHandle> fresh;
    ModelUpdate(m->model, &fresh, step, 0);
    for (HHandle h : fresh) {
        // collected gets a handle of its own, so closing it at the next update leaves the one
        // passed to out open.
        m->collected.Append(HandleDuplicate(h));
        if (out) out->Append(h);
    }
    fresh.Free();
}

// These are the object's own handles, not duplicates: the caller must not close them, and they
// hold only until the next update or new model.
void UiChModelCollect(CUiChModel* m, Array<HHandle>* out) {
    ASSERTMSG(out != nullptr, "UiChModel: no list to collect into");
    for (HHandle h : m->collected) out->Append(h);
}

void UiChModelClearHighlight(CUiChModel* m) {
    if (m->model) ModelRemoveTextureMode(m->model, kHighlightMode);
}

void UiChModelGetLinkLocations(CUiChModel* m, uint32_t linkId, Array<Vector3>* positions,
                               Array<Vector3>* directions) {
    if (m->model && ModelIsReady(m->model))
        ModelGetLinkLocations(m->model, linkId, positions, directions);
}

float UiChModelGetScale(CUiChModel* m) { return m->model ? ModelGetScale(m->model) : 1.0f; }

Vector2 UiChModelGetHeightRange(CUiChModel* m, float* current) {
    if (!m->composite || !m->model || !ModelIsReady(m->model) || m->collected.Empty())
        return Vector2{0, 0};
    const float scale = ModelGetScale(m->model);
    // The scales of the shortest and the tallest body; an unchanged word
    // reports no scale, so the current one stands in for it.
    const uint32_t others = m->appearance & ~CharDataAppearancePack(CHAR_APPEAR_BODY_SCALE, ~0u);
    float low = scale, high = scale;
    CpsSetAppearance(m->composite, others | CharDataAppearancePack(CHAR_APPEAR_BODY_SCALE, 8),
                     &low);
    CpsSetAppearance(m->composite, others | CharDataAppearancePack(CHAR_APPEAR_BODY_SCALE, 7),
                     &high);
    CpsSetAppearance(m->composite, m->appearance, nullptr);
    const Vector2 axis{0, 0};
    float radius = 0, z[2] = {0, 0};
    GrModelListGetBounds(m->collected.Data(), 1, &axis, &radius, z);
    const float h = z[1] - z[0];
    if (current) *current = h;
    if (scale == 0) return Vector2{0, 0};
    return Vector2{low * h / scale, high * h / scale};
}

void UiChModelEquip(CUiChModel* m, uint32_t item, uint32_t colour, uint32_t dyeCount) {
    ASSERTMSG(m->composite != nullptr, "UiChModel: equip without a composite");
    CpsEquipItem(m->composite, item, colour, dyeCount);
}

void UiChModelClearItems(CUiChModel* m) {
    ASSERTMSG(m->composite != nullptr, "UiChModel: items cleared without a composite");
    CpsClearItems(m->composite);
}

// Clearing first keeps a piece of an earlier outfit from staying on where the chapter has no
// default, since item 0 is skipped. The colour is settled before the loop, so all pieces share it.
void UiChModelEquipDefaults(CUiChModel* m, uint32_t chapter, uint32_t colour) {
    ASSERTMSG(m->composite != nullptr, "UiChModel: default outfit without a composite");
    CpsClearItems(m->composite);
    bool known = false;
    for (uint32_t i = 0; i < kDyeColours; ++i) known = known || ConstItemGetDyeColor(i) == colour;
    if (!known) colour = ConstItemGetDyeColor(RandomInt() % kDyeColours);
    const uint32_t profession = CharDataAppearanceGet(CHAR_APPEAR_PROFESSION, m->appearance);
    for (uint32_t slot = 0; slot < kDefaultSlots; ++slot) {
        uint32_t dyeCount = 0;
        const uint32_t item = ConstItemGetDefault(chapter, profession, slot, &dyeCount);
        if (item) CpsEquipItem(m->composite, item, colour, dyeCount);
    }
}

void UiChModelEquipSlot(CUiChModel* m, uint32_t item, uint32_t slot) {
    ASSERTMSG(m->composite != nullptr && m->model != nullptr,
              "UiChModel: slot equipped without a composite and a model");
    ASSERTMSG(slot < 9, "UiChModel: body slot out of range");
    m->items[slot] = item;
    UiCharModelEquip(m->composite, m->model, m->items, nullptr, slot, 0);
}

void UiChModelLinkModel(CUiChModel* m, uint32_t fileId) {
    ASSERTMSG(m->linkedModel == nullptr, "UiChModel: a second linked model");
    char16_t name[8];
    FileMakeName(fileId, name);
    const Vector3 origin{0, 0, 0};
    HHandle linked = ModelCreate(name, &origin, 0, nullptr);
    if (!linked) return;
    // A model not ready at once is dropped (no retry).
    if (!ModelIsReady(linked) || !m->model) {
        HandleClose(linked);
        return;
    }
    ModelLink(m->model, ModelGetLinkId(linked), linked, 0);
    m->linkedModel = linked;
}

// Before the first appearance this passes a null composite; UiChModelSetAppearance supplies the
// real one once it has built it.
void UiChModelMakeLocalPlayer(CUiChModel* m) {
    CpsSetPlayerComposite(m->composite);
    pModule().localPlayer = m;
}

CUiChModel* UiChModelGetLocalPlayer() { return pModule().localPlayer; }
