// The composite API: start-up load, clean-up and composite data queries.
#include "Products/Zv/Av/CpsApi.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsData.h"

namespace {

enum CpsManifestForm : uint32_t { kFormFull = 0, kFormHalf = 1 };

void pAddCompositeFiles(const CpsCompositeDef* def, uint32_t form, Array<uint32_t>* manifest) {
    if (def->header & CPS_HEADER_DEV) return;
    for (uint32_t k = 0; k < CPS_VALUES; ++k) {
        uint32_t id = def->values[k];
        if (id == 0) continue;
        manifest->Append(form == kFormHalf && CpsDataIsHalfResSlot(k) ? id + 1 : id);
    }
}

}  // namespace

void CpsLoadData() { CpsDataLoad(CPS_DATA_FILE_ID); }

void CpsCloseAll() { CpsCacheClear(); }

const uint16_t* CpsGetCompositeList(uint32_t list, uint32_t race, uint32_t profession,
                                    uint32_t* count) {
    return CpsDataGetList(list, race, profession, count);
}

uint32_t CpsGetKind(uint32_t id) {
    if (!CpsDataIsComposite(id)) return 20;
    return CpsHeaderKind(CpsDataGetComposite(id)->header);
}

uint32_t CpsIsItem(uint32_t id) {
    if (!CpsDataIsComposite(id)) return 0;
    return CpsHeaderKind(CpsDataGetComposite(id)->header) >= CPS_KIND_ITEM ? 1u : 0u;
}

uint32_t CpsMatches(uint32_t id, uint32_t profession, uint32_t kind) {
    if (!CpsDataIsComposite(id)) return 0;
    uint32_t h = CpsDataGetComposite(id)->header;
    return CpsHeaderKind(h) == kind && CpsHeaderProfession(h) == profession ? 1u : 0u;
}

void CpsAddAllToManifest(Array<uint32_t>* manifest) {
    ASSERT(manifest != nullptr);
    uint32_t count = 0;
    const CpsCompositeDef* defs = CpsDataGetComposites(&count);
    for (uint32_t id = 1; id < count; ++id) pAddCompositeFiles(&defs[id], kFormHalf, manifest);
}

void CpsAddItemsToManifest(uint32_t count, const uint32_t* ids, Array<uint32_t>* manifest) {
    ASSERT(manifest != nullptr && (count == 0 || ids != nullptr));
    for (uint32_t i = 0; i < count; ++i) {
        // Ids come from item data: one beyond the table names nothing.
        if (!CpsDataIsComposite(ids[i])) {
            LogPrintfA(kLogError, "Composite %u requested for manifest is not in the table",
                       ids[i]);
            continue;
        }
        if (!CpsIsItem(ids[i]))
            LogPrintfA(kLogPerf, "Non-item composite %u requested for manifest", ids[i]);
        pAddCompositeFiles(CpsDataGetComposite(ids[i]), kFormFull, manifest);
    }
}
