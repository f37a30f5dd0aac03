// Map sound emitters: ambience A and B voices weighed around the camera target.
#include "Engine/Map/MapSound.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSection.h"
#include "Engine/sound/SndMain.h"

// A sound name shared by its users. The record owns its text, and refs counts the holders that
// still have to call pRelease.
struct MapSoundName {
    char16_t* text;
    uint32_t hash;
    uint32_t refs;
};

namespace {

constexpr uint32_t kPlayFlagsA = 0;
constexpr uint32_t kPlayFlagsB = 3;
// The number of voices a list may keep playing after an update.
constexpr uint32_t kVoicesKept = 4;

// The process-wide table of interned sound names.
struct NameTable {
    Array<MapSoundName*> names;
};

// Created on first use and shared by the MapSound objects of the process, so two maps that use the
// same sound share one record. Nothing here locks it, so calls must not overlap between threads.
NameTable& pNames() {
    static NameTable table;
    return table;
}

// Returns the existing record with one more reference, or a new one with a count of 1. Either way
// the caller owes one pRelease. The hash is compared first to spare most string comparisons.
MapSoundName* pIntern(const char16_t* text) {
    const uint32_t hash = StrHashIW(text);
    for (MapSoundName* n : pNames().names)
        if (n->hash == hash && StrCmpIW(n->text, text) == 0) {
            ++n->refs;
            return n;
        }
    MapSoundName* n = new MapSoundName{StrDupW(text), hash, 1};
    pNames().names.Append(n);
    return n;
}

void pRelease(MapSoundName* name) {
    if (!name) return;
    Array<MapSoundName*>& names = pNames().names;
    for (uint32_t i = 0; i < names.Count(); ++i) {
        if (names[i] != name) continue;
        if (--name->refs == 0) {
            // The removal may change the order of the table, which is fine because the loop
            // returns straight after it. The record leaves the table before its memory is freed,
            // so a later lookup can't meet it.
            names.RemoveUnordered(i);
            MemFree(name->text);
            delete name;
        }
        return;
    }
    ASSERTMSG(false, "MapSound: release of a name not in the table");
}

// The name of dependency index, interned; false for an index past the list.
bool pResolve(const char16_t* deps, uint32_t index, MapSoundName** out) {
    *out = nullptr;
    // An index that means "no name" is a success with a null result, unlike an index the
    // dependency list can't resolve.
    if (index == MAP_SOUND_NO_NAME) return true;
    const char16_t* text = MapPathGetName(deps, index);
    if (!text) return false;
    *out = pIntern(text);
    return true;
}

void pStopVoice(MapSoundVoice& v, uint32_t fadeMs) {
    if (v.sound) {
        // The sound is stopped before its handle is closed, since the stop call still needs the
        // handle. Clearing the pointer keeps a second call from closing it again.
        SndStop(v.sound, fadeMs);
        HandleClose(v.sound);
        v.sound = nullptr;
    }
}

void pClearList(MapSoundVoiceList& list, uint32_t fadeMs) {
    for (MapSoundVoice& v : list.voices) pStopVoice(v, fadeMs);
    list.voices.SetCount(0);
}

// A list has one voice per emitter, with -1 standing for the default sound. A voice from an
// earlier update is taken over with its running sound, so it plays on without a restart. The name
// is borrowed without a reference, so its owner must outlive the voice.
void pAddVoice(MapSoundVoiceList& list, int32_t emitter, MapSoundName* name, float w) {
    if (!list.enabled) return;
    for (MapSoundVoice& v : list.voices) {
        if (v.emitter != emitter) continue;
        if (v.generation == list.generation) {
            // Adding twice within one update sums the weights, while the first touch in a new
            // update replaces the old weight.
            v.weight += w;
        } else {
            v.generation = list.generation;
            v.weight = w;
        }
        return;
    }
    list.voices.Append(MapSoundVoice{0, list.generation, emitter, name, nullptr, w});
}

void pApply(MapSoundVoiceList& list, uint32_t flags) {
    if (!list.enabled || list.voices.Empty()) return;
    std::stable_sort(list.voices.begin(), list.voices.end(),
                     [](const MapSoundVoice& a, const MapSoundVoice& b) {
                         if (a.generation != b.generation) return a.generation < b.generation;
                         return a.weight > b.weight;
                     });
    // Voices of older generations sort first: the current ones are at the end,
    // heaviest first.
    uint32_t first = 0;
    while (first < list.voices.Count() && list.voices[first].generation != list.generation) ++first;
    float total = 0.0f;
    Array<MapSoundVoice> kept;
    for (uint32_t i = 0; i < list.voices.Count(); ++i) {
        MapSoundVoice& v = list.voices[i];
        // With two stale and six current voices, first is 2: entries 2 to 5 are kept, and 0, 1, 6
        // and 7 fade out.
        if (i >= first && i < first + kVoicesKept) {
            total += v.weight;
            if (!v.sound && !v.failed && v.name) {
                v.sound = SndPlay(MapSoundGetNameText(v.name), flags);
                // The mark stops a sound that would not start from being tried again on later
                // updates while its voice is kept.
                if (!v.sound) v.failed = 1;
            }
            kept.Append(v);
        } else {
            pStopVoice(v, 1000);
        }
    }
    list.voices = static_cast<Array<MapSoundVoice>&&>(kept);
    // Volumes are scaled down only when the weights exceed 1: two voices of weight 1 play at 0.5
    // each, while 0.5 and 0.25 stay as they are.
    const float divisor = std::max(total, 1.0f);
    for (MapSoundVoice& v : list.voices)
        if (v.sound) SndSetVolume(v.sound, v.weight / divisor);
}

void pInitList(MapSoundVoiceList& list) {
    list.enabled = 1;
    list.generation = 0;
}

}  // namespace

const char16_t* MapSoundGetNameText(const MapSoundName* name) {
    return name ? name->text : nullptr;
}

uint32_t MapSoundGetNameCount() { return pNames().names.Count(); }

MapSound* MapSoundCreate() {
    MapSound* s = new MapSound{};
    pInitList(s->listA);
    pInitList(s->listB);
    return s;
}

MapSound* MapSoundImport(uint32_t size, const uint8_t* data, const char16_t* deps) {
    ByteReader r(data, size);
    if (r.U32() != MAP_SOUND_MAGIC || r.U32() != MAP_SOUND_VERSION || !r.Ok()) return nullptr;
    MapSound* s = MapSoundCreate();
    // From here on ok gathers the result and later steps are skipped once it is false. Failures
    // then meet at one exit, where MapSoundFree releases the names interned so far.
    bool ok = MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, 0, nullptr) != 0;
    if (ok) {
        const uint32_t a = r.U16();
        const uint32_t b = r.U16();
        ok = r.Ok() && pResolve(deps, a, &s->defaults.nameA) &&
             pResolve(deps, b, &s->defaults.nameB);
    }
    ok = ok && MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, 1, nullptr) != 0;
    const uint32_t count = ok ? r.U16() : 0;
    // A record is 24 bytes: two 2-byte name indices, two position integers and three radii, stored
    // as inner, outer, middle.
    ok = ok && r.Ok() && r.Left() >= count * 24u;
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint32_t a = r.U16();
        const uint32_t b = r.U16();
        const int32_t x = r.I32();
        const int32_t y = r.I32();
        const uint32_t inner = r.U32();
        const uint32_t outer = r.U32();
        const uint32_t middle = r.U32();
        // Unordered or zero radii drop the emitter without failing the import. The record has been
        // read in full and no name taken yet, so the next one can follow directly.
        if (inner == 0 || !(inner <= middle && middle <= outer)) continue;
        MapSoundEmitter e{};
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        // Radii are kept squared so that the update can compare squared distances without a square
        // root.
        e.inner2 = static_cast<float>(inner) * static_cast<float>(inner);
        e.middle2 = static_cast<float>(middle) * static_cast<float>(middle);
        e.outer2 = static_cast<float>(outer) * static_cast<float>(outer);
        if (!pResolve(deps, a, &e.nameA) || !pResolve(deps, b, &e.nameB)) {
            // This emitter is not in the list yet, so MapSoundFree would miss its first name. A
            // failed resolve leaves a null pointer, which pRelease ignores.
            pRelease(e.nameA);
            ok = false;
            break;
        }
        s->emitters.Append(e);
    }
    ok = ok && MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r) != 0;
    if (!ok) {
        MapSoundFree(s);
        return nullptr;
    }
    return s;
}

void MapSoundFree(MapSound* sound) {
    if (!sound) return;
    // Voices go first because they borrow their names from the defaults and emitters released
    // below.
    pClearList(sound->listA, 0);
    pClearList(sound->listB, 0);
    pRelease(sound->defaults.nameA);
    pRelease(sound->defaults.nameB);
    for (MapSoundEmitter& e : sound->emitters) {
        pRelease(e.nameA);
        pRelease(e.nameB);
    }
    delete sound;
}

void MapSoundUpdate(MapSound* sound, const float position[2]) {
    ASSERT(sound != nullptr);
    // The new generation makes existing voices stale; those not added again below are faded out by
    // pApply.
    ++sound->listA.generation;
    ++sound->listB.generation;
    float total = 0.0f;
    int32_t best = -1;
    float bestD2 = 0.0f;
    for (uint32_t i = 0; i < sound->emitters.Count(); ++i) {
        const MapSoundEmitter& e = sound->emitters[i];
        const float dx = position[0] - e.x, dy = position[1] - e.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 > e.outer2) continue;
        // Equal inner and outer radii leave no fade band: full weight inside.
        const float band = e.outer2 - e.inner2;
        // The fade is linear in squared distance. With inner 10, outer 20 and a distance of 15,
        // the weight is (400 - 225) / 300, about 0.58.
        const float w = (d2 < e.inner2 || band <= 0.0f) ? 1.0f : (e.outer2 - d2) / band;
        if (e.nameA) {
            pAddVoice(sound->listA, static_cast<int32_t>(i), e.nameA, w);
            total += w;
        }
        if (!e.nameB) continue;
        // List A mixes the emitters in range, but list B follows a single one, chosen by the zone
        // of its radii the position falls in and then by distance.
        if (best < 0) {
            best = static_cast<int32_t>(i);
            bestD2 = d2;
            continue;
        }
        const MapSoundEmitter& b = sound->emitters[static_cast<uint32_t>(best)];
        bool replace;
        // A choice inside its inner radius yields only to another inside its own inner radius and
        // no farther away. Between inner and middle, an inner hit wins at any distance. Beyond the
        // middle, a hit within the middle radius or a nearer emitter wins. On equal distance the
        // later emitter takes over.
        if (bestD2 <= b.inner2)
            replace = d2 <= e.inner2 && d2 <= bestD2;
        else if (bestD2 <= b.middle2)
            replace = d2 <= e.middle2 && (d2 <= e.inner2 || d2 <= bestD2);
        else
            replace = d2 <= e.middle2 || d2 <= bestD2;
        if (replace) {
            best = static_cast<int32_t>(i);
            bestD2 = d2;
        }
    }
    // The default fills what the emitters leave open: a total of 0.3 gives it 0.7.
    if (total < 1.0f && sound->defaults.nameA)
        pAddVoice(sound->listA, -1, sound->defaults.nameA, 1.0f - total);
    if (best >= 0) {
        const MapSoundEmitter& b = sound->emitters[static_cast<uint32_t>(best)];
        // Past its middle radius the chosen emitter is silent and only the default plays. With
        // middle 20, outer 30 and a distance of 25, its weight is (625 - 400) / 500 = 0.45.
        if (bestD2 > b.middle2) {
            if (sound->defaults.nameB) {
                // Between the middle and the outer radius the default rises to full.
                const float band = b.outer2 - b.middle2;
                const float w = band > 0.0f ? (bestD2 - b.middle2) / band : 1.0f;
                pAddVoice(sound->listB, -1, sound->defaults.nameB, w);
            }
        } else {
            const float band = b.middle2 - b.inner2;
            const float w =
                (bestD2 <= b.inner2 || band <= 0.0f) ? 1.0f : (b.middle2 - bestD2) / band;
            pAddVoice(sound->listB, best, b.nameB, w);
        }
    } else if (sound->defaults.nameB) {
        pAddVoice(sound->listB, -1, sound->defaults.nameB, 1.0f);
    }
    // Applied only after the voices have been added, since anything not refreshed by now is
    // stopped.
    pApply(sound->listA, kPlayFlagsA);
    pApply(sound->listB, kPlayFlagsB);
}

// The flag for list B comes first in the arguments. Voices are cleared here because pApply skips a
// disabled list and would leave them playing. Once enabled again, a list fills on the next update.
void MapSoundSetListsEnabled(MapSound* sound, uint32_t enableB, uint32_t enableA) {
    ASSERT(sound != nullptr);
    sound->listB.enabled = enableB;
    sound->listA.enabled = enableA;
    if (!enableB) pClearList(sound->listB, 500);
    if (!enableA) pClearList(sound->listA, 500);
}

void MapSoundChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->sound == nullptr);
    map->sound = MapSoundCreate();
}

void MapSoundChunkFree(uint32_t, Map* map) {
    MapSoundFree(map->sound);
    map->sound = nullptr;
}

uint32_t MapSoundChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size,
                             const uint8_t* data, const char16_t* deps, MsProgress*, Map* map) {
    // The map owns one sound set, so MapSoundChunkFree must have cleared an earlier one or it
    // would leak.
    ASSERT(map->sound == nullptr);
    map->sound = MapSoundImport(size, data, deps);
    return map->sound ? 1u : 0u;
}
