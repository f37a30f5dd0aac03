/*
 * Keeps a sparse table of posed figures that callers address by index. Placing stores a position
 * and facing, dressing builds the composite and its model, and collecting adds the pieces of the
 * near figures to the draw list. Records are made on first use by placing or dressing and live
 * until shutdown; removal closes only their handles. Place a figure before dressing it, because
 * dressing is the step that hands the stored place to the model.
 */
#include "Products/Zv/Av/AvMannequin.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/net/DnApi.h"

namespace {

constexpr uint32_t kDownloadFlags = 16;

struct Mannequin {
    Vector2 facing{1.0f, 0.0f};
    Vector3 position{0.0f, 0.0f, 0.0f};
    HComposite composite = nullptr;
    HModel model = nullptr;
};

// Slot i holds the record of index i, or null while that index has not been placed or dressed.
struct AvMannequinState {
    Array<Mannequin*> records;
};

AvMannequinState& pState() {
    static AvMannequinState state;
    return state;
}

// Nulls both handles after closing them, so a repeated call finds nothing left to close. The
// record itself stays in its slot.
void pRelease(Mannequin* m) {
    if (m->composite) HandleClose(m->composite);
    if (m->model) HandleClose(m->model);
    m->composite = nullptr;
    m->model = nullptr;
}

// The record of an index, made on first use; null for an index of 64 or more.
Mannequin* pGet(uint32_t index) {
    if (index >= AV_MANNEQUINS) {
        LogPrintfA(2, "AgentView: mannequin index %u refused", index);
        return nullptr;
    }
    // Asking for index 5 of an empty table appends six nulls, and only the last of them gets a
    // record.
    Array<Mannequin*>& records = pState().records;
    while (records.Count() <= index) records.Append(nullptr);
    if (!records[index]) records[index] = new Mannequin;
    return records[index];
}

const Mannequin* pFind(uint32_t index) {
    const Array<Mannequin*>& records = pState().records;
    return index < records.Count() ? records[index] : nullptr;
}

}  // namespace

uint32_t AvMannequinPlace(uint32_t index, const Vector3* position, const Vector2* facing) {
    Mannequin* m = pGet(index);
    if (!m) return 0;
    m->position = *position;
    m->facing = *facing;
    return 1;
}

uint32_t AvMannequinDress(uint32_t index, uint32_t appearance, uint32_t itemCount,
                          const uint32_t* compositeIds, const uint32_t* colours,
                          const uint32_t* dyeCounts) {
    Mannequin* m = pGet(index);
    if (!m) return 0;
    // The old handles must be closed first, since the creation below overwrites both fields.
    pRelease(m);
    float scale = 1.0f;
    m->composite = CpsCreatePlayer(2, 0, appearance, &m->position, &m->model, &scale);
    if (m->composite)
        for (uint32_t i = 0; i < itemCount; ++i)
            CpsEquipItem(m->composite, compositeIds[i], colours[i], dyeCounts[i]);
    Array<uint32_t> manifest;
    CpsAddItemsToManifest(itemCount, compositeIds, &manifest);
    // The items' files are asked of the download front end.
    if (manifest.Count()) DnRequestFiles(manifest.Count(), manifest.Data(), kDownloadFlags);
    if (m->model) {
        const Vector3 forward{m->facing.x, m->facing.y, 0.0f};
        ModelSetPosition(m->model, &m->position, &forward);
        ModelSetSequenceById(m->model, AV_MANNEQUIN_POSE, 0);
        ModelSetScale(m->model, AV_MANNEQUIN_SCALE);
    }
    return 1;
}

// The record keeps its place, so AvMannequinExists still answers 1 while AvMannequinGetModel
// answers null, and dressing it again needs no new placing.
void AvMannequinRemove(uint32_t index) {
    Array<Mannequin*>& records = pState().records;
    if (index < records.Count() && records[index]) pRelease(records[index]);
}

void AvMannequinCollect(const Vector3* point, Array<HGrModel>* drawList) {
    // Squared distances are compared, which spares the square root. An offset of (3000, 4000, 0)
    // gives 25,000,000, equal to the limit, and is left out.
    const float limit = AV_MANNEQUIN_DISTANCE * AV_MANNEQUIN_DISTANCE;
    for (Mannequin* m : pState().records) {
        if (!m || !m->model) continue;
        const float dx = m->position.x - point->x, dy = m->position.y - point->y,
                    dz = m->position.z - point->z;
        if (!(dx * dx + dy * dy + dz * dz < limit)) continue;
        // The draw list keeps its own handles of the pieces.
        Array<HGrModel> drawn;
        // The elapsed time of zero is what keeps the figure frozen.
        ModelUpdate(m->model, &drawn, 0.0f, 0);
        for (HGrModel h : drawn) drawList->Append(HandleDuplicate(h));
    }
}

void AvMannequinShutdown() {
    Array<Mannequin*>& records = pState().records;
    for (Mannequin* m : records) {
        if (!m) continue;
        // Deleting a record does not close its handles, so they are released first.
        pRelease(m);
        ASSERT(m->composite == nullptr && m->model == nullptr);
        delete m;
    }
    records.Free();
}

uint32_t AvMannequinGetSlotCount() { return pState().records.Count(); }
uint32_t AvMannequinExists(uint32_t index) { return pFind(index) ? 1u : 0u; }
HModel AvMannequinGetModel(uint32_t index) {
    const Mannequin* m = pFind(index);
    return m ? m->model : nullptr;
}
// Leaves both outputs untouched when the index has no record.
void AvMannequinGetPlace(uint32_t index, Vector3* position, Vector2* facing) {
    if (const Mannequin* m = pFind(index)) {
        *position = m->position;
        *facing = m->facing;
    }
}
