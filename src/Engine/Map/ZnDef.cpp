// Zone definitions: the model entries that grow in zones, by definition id.
#include <cmath>
#include <unordered_set>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/ZnTypes.h"

namespace {

// Checks the fields of a zone definition, builds a ZoneDef from them and keeps it in a ZnDefSet
// under its id. ZnDefSetConstruct has to run first, since creating and purging assert it. A
// definition lives by its reference count: ZnDefRelease just counts down, and ZnDefSetPurge later
// deletes what stands at zero and puts the id on a free list that ZnDefCreate draws from. Entries
// of level 0 supply the sprite names that ZnDefSetListSprites gathers.
bool pFinite(float v) { return std::isfinite(v); }

}  // namespace

// The limits double from 9.6 to 19.2, 38.4 and 76.8, and anything beyond is level 4. A radius of
// 20 passes the first two limits and gives 2; a radius equal to a limit goes to the next level.
uint32_t ZnDefLevel(float radius) {
    float limit = 9.6f;
    for (uint32_t level = 0; level < 4; ++level, limit *= 2.0f)
        if (limit > radius) return level;
    return 4;
}

float ZnDefFadeStart(uint32_t level, uint32_t fadeBand) {
    // For levels 1 to 4 these radii equal ZnLevelRadius, which pFade takes as the far end of the
    // fade, so change both together. Level 1 with band 1 gives 4416 - 1000 = 3416.
    static const uint32_t kRadius[ZN_LEVELS] = {1920, 4416, 7296, 12288, 15360};
    static const uint32_t kBand[3] = {500, 1000, 2000};
    const uint32_t r = kRadius[level];
    const uint32_t band = fadeBand < 3 ? kBand[fadeBand] : 1000;
    const uint32_t half = r / 2;
    const uint32_t less = r - band;
    return static_cast<float>(half > less ? half : less);
}

void ZnDefSetConstruct(ZnDefSet* set) {
    set->defs.Free();
    set->freeIds.Free();
    set->defs.Append(nullptr);  // slot 0 is never used
    set->constructed = 1;
}

void ZnDefSetPurge(ZnDefSet* set) {
    ASSERT(set->constructed);
    for (uint32_t id = 1; id < set->defs.Count(); ++id) {
        ZoneDef* def = set->defs[id];
        if (def && def->refCount == 0) {
            delete def;
            set->defs[id] = nullptr;
            set->freeIds.Append(id);
        }
    }
}

void ZnDefSetDestroy(ZnDefSet* set) {
    if (!set->constructed) return;
    // Deletes what is unreferenced; a definition that still has references trips the assert below.
    ZnDefSetPurge(set);
    for (uint32_t id = 0; id < set->defs.Count(); ++id) ASSERT(set->defs[id] == nullptr);
    set->defs.Free();
    set->freeIds.Free();
    set->constructed = 0;
}

ZoneDef* ZnDefCreate(ZnDefSet* set, const ZnDefFields& f) {
    ASSERT(set->constructed);
    // The stored counts and values steer array sizes and later arithmetic:
    // each is checked before anything is built.
    uint64_t total = 0;
    for (uint32_t e = 0; e < f.m; ++e) {
        if (f.variantCount[e] >= 256) {
            LogPrintfA(kLogError, "Zones: definition #%u has %u variants in one entry", f.id,
                       f.variantCount[e]);
            return nullptr;
        }
        // The negated range test also refuses NaN, for which both comparisons are false.
        if (f.pattern[e] > 4 || !(f.scaleSpread[e] >= 0.0f && f.scaleSpread[e] <= 0.5f) ||
            !pFinite(f.radius[e]) || f.radius[e] < 0.0f || !pFinite(f.clearance[e]) ||
            !pFinite(f.density[e])) {
            LogPrintfA(kLogError, "Zones: definition #%u has a bad model entry", f.id);
            return nullptr;
        }
        total += f.variantCount[e];
    }
    // Entries address the variant arrays by running offsets, so a wrong sum would let firstVariant
    // + k run past their end.
    if (total != f.v) {
        LogPrintfA(kLogError, "Zones: definition #%u variant counts do not add up", f.id);
        return nullptr;
    }
    for (uint32_t k = 0; k < f.v; ++k)
        if (!pFinite(f.weights[k])) {
            LogPrintfA(kLogError, "Zones: definition #%u has a bad weight", f.id);
            return nullptr;
        }
    if (f.v == 0)
        LogPrintfA(kLogPerf, "Zones: Zone id #%d has zero models", static_cast<int>(f.id));
    uint32_t id = f.id;
    if (id == 0) {
        if (!set->freeIds.Empty())
            id = set->freeIds.Pop();
        else
            id = set->defs.Count();
    }
    if (id > ZN_MAX_DEF_ID) {
        LogPrintfA(kLogError, "Zones: definition id #%u is too large", id);
        return nullptr;
    }
    if (id < set->defs.Count() && set->defs[id] != nullptr) {
        LogPrintfA(kLogError, "Zones: definition id #%u is used twice", id);
        return nullptr;
    }
    // Ids skipped here stay null and are not put on the free list: from a count of 1, id 5 grows
    // the set to 6, and with an empty free list the next automatic id is 6.
    set->defs.GrowCount(id + 1, true);
    // An id taken from the free list is in use again.
    for (uint32_t i = 0; i < set->freeIds.Count(); ++i)
        if (set->freeIds[i] == id) {
            set->freeIds.RemoveOrdered(i);
            break;
        }

    ZoneDef* def = new ZoneDef;
    def->id = id;
    def->weights.Append(f.weights, f.v);
    def->flags.Append(f.flags, f.v);
    for (uint32_t k = 0; k < f.v; ++k) {
        // An offset, not a pointer, because nameChars can move as it grows. The names "ab" and "c"
        // start at 0 and 3.
        def->nameStart.Append(def->nameChars.Count());
        for (const char16_t* c = f.names[k]; *c; ++c) def->nameChars.Append(*c);
        def->nameChars.Append(0);
        def->records.Append(nullptr);
        def->impostorDistances.Append(0.0f);
    }
    uint32_t first = 0;
    for (uint32_t e = 0; e < f.m; ++e) {
        ZoneModelEntry& entry = def->entries.AppendNew();
        entry.level = ZnDefLevel(f.radius[e]);
        entry.fadeBand = f.fadeBand[e];
        entry.fadeStart = ZnDefFadeStart(entry.level, f.fadeBand[e]);
        entry.radius = f.radius[e];
        entry.clearance = f.clearance[e];
        entry.density = f.density[e];
        entry.scaleSpread = f.scaleSpread[e];
        entry.pattern = f.pattern[e];
        entry.variantCount = f.variantCount[e];
        // Entries with 2 and 3 variants get first variants 0 and 2.
        entry.firstVariant = first;
        first += f.variantCount[e];
    }
    set->defs[id] = def;
    return def;
}

void ZnDefAddRef(ZoneDef* def) { ++def->refCount; }

void ZnDefRelease(ZoneDef* def) {
    ASSERTMSG(def->refCount > 0, "ZnDef: released below zero");
    --def->refCount;
}

ZoneDef* ZnDefSetFind(const ZnDefSet* set, uint32_t id) {
    if (id == 0 || id >= set->defs.Count()) return nullptr;
    return set->defs[id];
}

void ZnDefSetListSprites(const ZnDefSet* set, uint32_t onlyInUse, Array<const char16_t*>* out) {
    std::unordered_set<std::u16string> seen;
    for (uint32_t id = 1; id < set->defs.Count(); ++id) {
        const ZoneDef* def = set->defs[id];
        if (!def || (onlyInUse && def->refCount == 0)) continue;
        for (const ZoneModelEntry& e : def->entries) {
            if (e.level != 0) continue;
            for (uint32_t k = 0; k < e.variantCount; ++k) {
                const char16_t* name = def->Name(e.firstVariant + k);
                // Names that fold to the same string are listed once, in the first spelling met.
                // The list holds the definitions' own pointers, not copies.
                if (seen.insert(ZnFoldName(name)).second) out->Append(name);
            }
        }
    }
}
