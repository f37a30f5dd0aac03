/*
 * Runs the parts of a model instance that change with time besides its pose: sounds, spawned
 * children, visibility switches, colours, material constants, lights, clouds, lightning, cloths
 * and streaks. The event functions take a time window from a up to but not including b, so
 * adjoining windows fire an event once. The animate and step functions read the instance's current
 * sequence time, the model clock or the elapsed ticks, and pass results to the graphics handles.
 * Visibility switches write link slot and cloud flags that the cloud and lightning steps read, so
 * a change shows in the same update only if the switches run first. Colours, constants, switches
 * and cloths share one part numbering: meshes, clouds, cloths, lightnings, then streaks.
 */
#include "Engine/model/MdlAnimFx.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrStreak.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlPose.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"

namespace {

// Layout of one record: time at 0, name index at 4, a float for SndPlay3d at 8, and three signed
// 16-bit coordinates at 12, 14 and 16.
constexpr uint32_t kSoundRecordSize = 18;
// There are 100000 ticks in a second, so a step of 500 ticks lasts 0.005 seconds.
constexpr float kSecondsPerTick = 0.00001f;
// Effects without a bone of their own ride on the record's default bone.
constexpr uint32_t kNoBone = 0xFFFFFFFF;
constexpr uint32_t kDefaultBone = 0;

// A name of the record's tables as a file to open: a relative disk path is
// taken from the model file's folder.
const char16_t* pResolveName(const CMdlAnimData* a, const char16_t* name, char16_t* buffer) {
    // The name comes back unchanged when FileNameToId gives it an id, when it is not relative, or
    // when the model has no disk path to take a folder from. The result points either at name or
    // into buffer, so the caller keeps buffer alive as long as it uses the result.
    if (FileNameToId(name) || !PathIsRelative(name) || !a->name || FileNameToId(a->name))
        return name;
    char16_t dir[FILE_PATH_CHARS];
    PathGetDir(dir, a->name, FILE_PATH_CHARS);
    if (!dir[0]) return name;
    PathCombine(buffer, dir, name, FILE_PATH_CHARS);
    return buffer;
}

// Times and coordinates in the records are signed, while ByteLoad32 yields an unsigned word.
int32_t pI32(const uint8_t* p) { return static_cast<int32_t>(ByteLoad32(p)); }

// Copies the bits instead of casting the pointer, because a float in a packed record may lie at an
// unaligned address.
float pF32(const uint8_t* p) {
    uint32_t bits = ByteLoad32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Brings a newly started sound up to the values set earlier through ModelSetSoundParam, which
// itself reaches only the sounds already in the arrays.
void pApplySoundParams(const ModelInstance* inst, HSound sound) {
    for (const ModelSoundParam& p : inst->soundParams) SndSetSoundParam(sound, p.id, p.value);
}

// Updates the world positions of one array of sounds; finished ones are
// closed, the last entry taking their place. Whether any still plays.
bool pUpdateSoundArray(const ModelInstance* inst, Array<ModelSound>& sounds) {
    for (uint32_t i = 0; i < sounds.Count();) {
        const Vector3 world = pModelPlacePoint(inst, sounds[i].position);
        // A zero result marks the sound as finished. The index then stays where it is, because
        // RemoveUnordered has put a different, still unchecked entry at i.
        if (SndSetPosition(sounds[i].sound, &world)) {
            ++i;
            continue;
        }
        HandleClose(sounds[i].sound);
        sounds.RemoveUnordered(i);
    }
    return sounds.Count() != 0;
}

// The mesh count is also the number of the first part after the meshes. An instance without
// geometry data has 0.
uint32_t pMainCount(const ModelInstance* inst) {
    return inst->geomData ? inst->geomData->meshCount : 0;
}

// Runs the action list of switch k with the on or the off column.
void pRunActions(ModelInstance* inst, uint32_t k, bool on) {
    // Switch k uses action list k. The indices in the list come from the file, so each kind checks
    // its index against the array it addresses before use.
    const CMdlGeomData* g = inst->geomData;
    if (!g || k >= g->visSlotCount) return;
    const MdlVisSlot& list = g->visSlots[k];
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t index = list.entries[i].index;
        switch (list.entries[i].kind) {
            case 0:
            case 5:
                if (index >= pMainCount(inst)) break;
                GrModelSetPartVisible(inst->grModel, index, on);
                if (inst->grOverlay && (inst->flags & MDL_FLAG_OVERLAY_FOLLOWS))
                    GrModelSetPartVisible(inst->grOverlay, index, on);
                break;
            case 1:
                if (index >= inst->lights.Count() || !inst->lights[index]) break;
                if (on)
                    GrLightEnable(inst->lights[index]);
                else
                    GrLightDisable(inst->lights[index]);
                break;
            case 2:
                // Only the flag changes here; pModelStepClouds passes it on to the cloud when it
                // next updates.
                if (index < inst->clouds.Count()) inst->clouds[index].enabled = on;
                break;
            case 3:
                // The flag hides nothing in this function. Cloud emitters and lightning endpoints
                // on this slot read it in their own steps.
                if (index < inst->linkSlots.Count()) inst->linkSlots[index].visible = on;
                break;
            case 4: {
                if (index >= inst->cloths.Count()) break;
                // Cloth parts follow the meshes and clouds: with 3 meshes and 2 clouds, cloth 1 is
                // part 3 + 2 + 1 = 6.
                const uint32_t part = pMainCount(inst) + inst->clouds.Count() + index;
                GrModelSetPartVisible(inst->grModel, part, on);
                if (inst->grOverlay && (inst->flags & MDL_FLAG_OVERLAY_FOLLOWS))
                    GrModelSetPartVisible(inst->grOverlay, part, on);
                break;
            }
            default:
                break;  // a kind the format does not know
        }
    }
}

// The models whose spawn events are creating a child right now (a child is
// built, and spawns its own children, inside its parent's spawn), and the
// generation the next new instance takes.
struct SpawnChain {
    // Used as a stack, of which the first count entries are valid. pSpawnAllowed refuses a spawn
    // at the limit, so the push in pSpawn stays inside the array.
    const CMdlAnimData* records[kMdlSpawnDepthMax];
    uint32_t count = 0;
    uint32_t nextDepth = 0;
};
// One chain serves all instances, since a nested spawn runs on a different instance than the one
// that began it.
SpawnChain& pChain() {
    static SpawnChain chain;
    return chain;
}

// The pointer test catches a shared record, and the name test catches a second record with the
// same name. Two records with empty names do not count as the same model.
bool pSameModel(const CMdlAnimData* a, const CMdlAnimData* b) {
    return a == b || (a->name && b->name && a->name[0] && StrCmpIW(a->name, b->name) == 0);
}

// Spawn lists come from files: a model that spawns itself, a cycle of models
// or a chain deeper than the limit would recurse without end.
bool pSpawnAllowed(const ModelInstance* inst) {
    const SpawnChain& c = pChain();
    char name[FILE_PATH_CHARS];
    // The two counters cover different cases. The chain holds only creations still in progress,
    // while spawnDepth stays with the instance and also stops a child that spawns later from its
    // own update, when the chain is empty again.
    if (inst->spawnDepth >= kMdlSpawnDepthMax || c.count >= kMdlSpawnDepthMax) {
        LogPrintfA(2, "Model: %s spawns deeper than %u models; its child is not loaded",
                   pModelNameForLog(inst->animData->name, name, sizeof(name)), kMdlSpawnDepthMax);
        return false;
    }
    // Compares with each model now in the act of spawning, so a cycle such as A, B, A stops at the
    // second A before it spawns again.
    for (uint32_t i = 0; i < c.count; ++i) {
        if (!pSameModel(c.records[i], inst->animData)) continue;
        LogPrintfA(2, "Model: %s spawns a model that spawned it; its child is not loaded",
                   pModelNameForLog(inst->animData->name, name, sizeof(name)));
        return false;
    }
    return true;
}

// Runs spawn event `event` of data: kind 0 creates the model named in the
// instance's own spawn names and links it by its link id, for good when
// the event lies at the end of time, else until its animation ends.
void pSpawn(ModelInstance* inst, const CMdlAnimData* data, uint32_t event) {
    // The events come from data, which may belong to another record that supplies the sequence,
    // but their name indices count in the instance's own table.
    const CMdlAnimData* own = inst->animData;
    if (event >= data->pairCount || !own) return;
    // A pair is 8 bytes: the kind at 0 and the name index at 4. Its time is kept apart, in
    // pairWords.
    const uint8_t* pair = data->pairs + 8 * event;
    if (ByteLoad32(pair) != 0) return;
    const uint32_t nameIndex = ByteLoad32(pair + 4);
    if (nameIndex >= own->names4014.count) return;
    // This must come before the push below, because it is what guarantees a free place in the
    // chain.
    if (!pSpawnAllowed(inst)) return;
    char16_t buffer[FILE_PATH_CHARS];
    const char16_t* name = pResolveName(own, own->names4014.names[nameIndex], buffer);
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    SpawnChain& c = pChain();
    // Creating the child can run further spawns through this same function. Each level saves and
    // restores nextDepth and pops its own record, also when creation fails, so the chain is
    // balanced on return.
    const uint32_t savedDepth = c.nextDepth;
    c.records[c.count++] = own;
    c.nextDepth = inst->spawnDepth + 1;
    HModel child = ModelCreateSimple(name, &origin);
    c.nextDepth = savedDepth;
    --c.count;
    if (!child) return;
    // A link id of 0 leaves the child unlinked; its handle is then simply closed.
    if (uint32_t linkId = ModelGetLinkId(child)) {
        const bool forever = data->pairWords[event] == static_cast<uint32_t>(kMdlSpawnForever);
        pModelLink(inst, linkId, MDL_RESOLVE(child), forever ? 0u : uint32_t(MDL_LINK_ONE_SHOT));
    }
    // The handle from ModelCreateSimple belongs to this function and is closed whether or not a
    // link was made.
    HandleClose(child);
}

// The material of a part: word 1 (its flags) and word 5 (its colour track,
// 1-based, 0 none); a first-table record with a shader kind takes no track.
struct PartMaterial {
    uint32_t flags = 0;
    uint32_t track = 0;
    bool exists = false;
};

// Material numbers run through the first table and on into the named one: with 10 records in the
// first table, m = 12 is named[2]. The number ~0u, which callers pass for a part without a record,
// fits neither table and leaves exists false.
PartMaterial pPartMaterial(const CMdlGeomData* g, uint32_t m) {
    PartMaterial out;
    if (m < g->materialCount) {
        const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * m;
        out.flags = rec[MDL_MAT_BLEND_AUX];
        out.track = rec[MDL_MAT_BYTE] == 0 ? rec[MDL_MAT_ZERO] : 0;
        out.exists = true;
    } else if (m - g->materialCount < g->namedCount) {
        const MdlNamedMaterial& rec = g->named[m - g->materialCount];
        out.flags = rec.blendAux;
        out.track = rec.zero;
        out.exists = true;
    }
    return out;
}

// Material flag bits of the colour animation.
constexpr uint32_t kMatBaseColour = 0x1;    // clouds and lightning keep the base colour
constexpr uint32_t kMatSequenceTime = 0x4;  // the track runs on the sequence time

// The time at which a track is read: the sequence time, or the model clock
// modulo the track's span (0 when its first and last keys share a time).
int32_t pTrackTime(const MdlTrack& t, bool onSequence, int32_t sequenceTime, int64_t clock) {
    // On the model clock the track repeats: keys from 100 to 1100 span 1000, so clock 2350 reads
    // at 350. The first key's time is not added back. The span is taken in 64 bits so that distant
    // signed times cannot overflow. Here t needs at least one key, which callers check first, as
    // count - 1 would wrap for an empty track.
    if (onSequence) return sequenceTime;
    const int64_t span = int64_t(MdlTrackGetTime(t, t.count - 1)) - MdlTrackGetTime(t, 0);
    return span > 0 ? static_cast<int32_t>(clock % span) : 0;
}

// False if a component is NaN or infinite, the sign of a link slot without a position.
bool pFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first byte ends up lowest: bytes 10, 20, 30, FF in hex pack to FF302010.
uint32_t pPack(const uint8_t bgra[4]) {
    return bgra[0] | (uint32_t(bgra[1]) << 8) | (uint32_t(bgra[2]) << 16) |
           (uint32_t(bgra[3]) << 24);
}

}  // namespace

// Starts the current sequence's sounds whose time lies in the window. The data at anim->sounds is
// two arrays in a row: n sorted 4-byte sequence rows, then n records in the same order.
void pModelFireSoundEvents(ModelInstance* inst, int64_t a, int64_t b, const ModelPlayState* state) {
    if (inst->flags & MDL_FLAG_NO_SOUND_EVENTS) return;
    const CMdlAnimData* anim = inst->animData;
    if (!anim || !anim->soundCount || !state->sequence || a >= b) return;
    // The row is the position of the sequence in this record's own table. A row at or past the
    // count plays nothing.
    const uint32_t row = static_cast<uint32_t>(state->sequence - anim->sequences);
    if (row >= anim->sequenceCount) return;
    const uint32_t n = anim->soundCount;
    const uint8_t* indices = anim->sounds;
    const uint8_t* records = anim->sounds + 4 * n;
    // The entries of a row are consecutive in the sorted index array.
    uint32_t lo = 0, hi = n;
    // Finds the first entry not below row. For the rows 0, 2, 2, 5 and row 2, hi falls to 2 and
    // then 1, and lo rises to 1; the loop below then visits entries 1 and 2 and stops at the 5.
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (ByteLoad32(indices + 4 * mid) < row)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t k = lo; k < n && ByteLoad32(indices + 4 * k) == row; ++k) {
        const uint8_t* r = records + kSoundRecordSize * k;
        const int64_t time = pI32(r);
        // Times rise within a row, so the first one at or after b ends the search. An event
        // exactly at b is left for the window that starts there.
        if (time >= b) break;
        if (time < a) continue;
        const uint32_t nameIndex = ByteLoad32(r + 4);
        if (nameIndex >= anim->names4006.count) continue;  // no such sound
        char16_t buffer[FILE_PATH_CHARS];
        const char16_t* name = pResolveName(anim, anim->names4006.names[nameIndex], buffer);
        const uint32_t flags =
            (inst->flags & MDL_FLAG_ALT_SOUND_FLAGS) ? MDL_SOUND_EVENT_ALT : MDL_SOUND_EVENT;
        // The coordinates are signed whole numbers in the model's space; pModelPlacePoint turns
        // them into a world position.
        const Vector3 local = {static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 12))),
                               static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 14))),
                               static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 16)))};
        const Vector3 world = pModelPlacePoint(inst, local);
        HSound sound = SndPlay3d(name, flags, &world, pF32(r + 8));
        if (!sound) continue;
        // The local position is stored, not the world one, so that pModelUpdateSounds can place
        // the sound anew when the model moves.
        inst->sounds.Append(ModelSound{sound, local});
        pApplySoundParams(inst, sound);
        // Marks that there are sounds to follow. pModelUpdateSounds clears the flag again once
        // nothing is left playing.
        inst->flags |= MDL_FLAG_SOUND_POSITIONS;
    }
}

// The generation for an instance being created: the spawning parent's depth plus one inside
// pSpawn, and 0 when no spawn is under way.
uint32_t pModelSpawnDepth() { return pChain().nextDepth; }

// Runs one event at once, whatever its time, from the instance's own record.
void pModelSpawnChild(ModelInstance* inst, uint32_t event) {
    if (inst->animData) pSpawn(inst, inst->animData, event);
}

// Unlike the sound events, these are not stored by row: the whole list belongs to the record that
// supplies the sequence. Its times rise, so the scan ends at the first one at or after b.
void pModelFireSpawnEvents(ModelInstance* inst, int64_t a, int64_t b, const ModelPlayState* state) {
    const CMdlAnimData* data = pModelSequenceData(inst, state->sequence);
    if (!data || !data->pairCount || a >= b) return;
    for (uint32_t k = 0; k < data->pairCount; ++k) {
        const int64_t time = static_cast<int32_t>(data->pairWords[k]);
        if (time >= b) break;
        if (time >= a) pSpawn(inst, data, k);
    }
}

void pModelUpdateSounds(ModelInstance* inst) {
    // The flag is worked out afresh on each call: it comes back if a one-shot sound is still
    // playing or if loop sounds exist.
    inst->flags &= ~uint32_t(MDL_FLAG_SOUND_POSITIONS);
    if (pUpdateSoundArray(inst, inst->sounds)) inst->flags |= MDL_FLAG_SOUND_POSITIONS;
    if (inst->loopSounds.Count()) {
        // Set from the count before the pass below, so when the last loop sound is closed here the
        // flag stays until the next call.
        inst->flags |= MDL_FLAG_SOUND_POSITIONS;
        pUpdateSoundArray(inst, inst->loopSounds);
    }
}

// Keeps one entry per id in ascending order, so the scan stops either at the entry or at the place
// where it belongs. Setting the value an id already has returns without touching the sounds.
void ModelSetSoundParam(HModel model, uint32_t id, uint32_t value) {
    ModelInstance* inst = MDL_RESOLVE(model);
    Array<ModelSoundParam>& params = inst->soundParams;
    uint32_t at = 0;
    while (at < params.Count() && params[at].id < id) ++at;
    if (at < params.Count() && params[at].id == id) {
        if (params[at].value == value) return;
        params[at].value = value;
    } else {
        params.Insert(at, ModelSoundParam{id, value});
    }
    // Sounds already playing are told here; one started later by a sound event gets the stored
    // list from pApplySoundParams.
    for (const ModelSound& s : inst->sounds) SndSetSoundParam(s.sound, id, value);
    for (const ModelSound& s : inst->loopSounds) SndSetSoundParam(s.sound, id, value);
}

// Gives the state, 0 or 1, of a switch at time t, or -1 when the switch is to be left as it is.
// The record holds the key count at 4, the state that means off at 8 and the key times from 12.
// Without keys the result equals an off state of 0 or 1, so such a switch is off; a single key
// decides nothing.
int32_t pModelSwitchState(const uint8_t* record, int32_t t) {
    const uint32_t n = ByteLoad32(record + 4);
    const uint32_t offState = ByteLoad32(record + 8);
    if (n == 0) return offState ? 1 : 0;
    if (n == 1) return -1;
    // The last key at or before t, by bisection over the rising times.
    const uint8_t* times = record + 12;
    // The bisection below needs times[lo] at or before t from the start, so a time before the
    // first key is answered here.
    if (t < pI32(times)) return 0;
    uint32_t lo = 0, hi = n;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (pI32(times + 4 * mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    // Each key flips the state, so the parity of the key's index is the answer. With keys at 0,
    // 100 and 250, time 120 gives index 1 and state 1, while time 300 gives index 2 and state 0.
    return static_cast<int32_t>(lo & 1);
}

void pModelSwitchVisibility(ModelInstance* inst) {
    if (!inst->animData || !inst->animData->visSlotRecords.count) return;
    const CMdlAnimData* data = pModelSequenceData(inst, inst->current.sequence);
    if (!data) return;
    const MdlTable& switches = data->visSlotRecords;
    const int32_t t = inst->current.time;
    // Each switch owns one bit of the mask.
    for (uint32_t k = 0; k < switches.count && k < 32; ++k) {
        // Switches are handled in rising order and depend on bits of the same mask. A switch that
        // depends on a lower number sees that one's new state in this pass; one that depends on a
        // higher number sees it in the next call.
        const uint8_t* rec = switches.records[k];
        const uint32_t depend = ByteLoad32(rec);
        const int32_t state = pModelSwitchState(rec, t);
        if (state < 0 || depend >= 32) continue;
        // A switch is off when the one it depends on is off or when its own keys say so.
        const bool off = !(inst->visibleMask & (1u << depend)) ||
                         static_cast<uint32_t>(state) == ByteLoad32(rec + 8);
        const bool set = (inst->visibleMask & (1u << k)) != 0;
        // The actions run only when the bit changes, so a steady switch does not overwrite
        // visibility set by other means on each update.
        if (off && set) {
            inst->visibleMask &= ~(1u << k);
            pRunActions(inst, k, false);
        } else if (!off && !set) {
            inst->visibleMask |= 1u << k;
            pRunActions(inst, k, true);
        }
    }
}

// Returns whether a cloud still needs stepping. Time is gathered until at least 500 ticks have
// passed, and until then the answer is true, because the waiting time has yet to be delivered.
bool pModelStepClouds(ModelInstance* inst, int32_t ticks) {
    // Without clouds nothing is active (the instance need not stay animated).
    if (inst->clouds.Count() == 0) return false;
    inst->cloudTimer += ticks;
    if (inst->cloudTimer < 500) return true;
    const CMdlGeomData* g = inst->geomData;
    bool active = false;
    const uint32_t groups = inst->clouds.Count();
    for (uint32_t c = 0; c < groups; ++c) {
        Array<uint32_t> visible;
        // Builds one visibility word for each emitter of cloud c, in record order. Emitter records
        // are 80 bytes long, with the link slot in the byte at 16.
        for (uint32_t e = 0; g && e < g->attachmentCount; ++e) {
            if (g->attachmentOwners[e] != c) continue;
            const uint32_t slot = g->attachments[80 * e + 16];
            // A slot number past the link slots does not hide the emitter, which then follows the
            // cloud's own switch alone.
            bool on = inst->clouds[c].enabled &&
                      (slot >= inst->linkSlots.Count() || inst->linkSlots[slot].visible);
            visible.Append(on ? 1u : 0u);
            active = active || on;
        }
        // The cloud receives the whole gathered time, not a fixed 500 ticks. Its result can keep
        // it active after all its emitters are off.
        if (inst->clouds[c].cloud && GrCloudUpdate(inst->clouds[c].cloud, pModelGetWind(),
                                                   static_cast<float>(inst->cloudTimer) * 0.00001f,
                                                   visible.Count(), visible.Data()))
            active = true;
    }
    // Reset only after the loop, so that each cloud group is given the same elapsed time.
    inst->cloudTimer = 0;
    return active;
}

// Makes the child's surface emitters emit from all mesh parts of the parent, or detaches them when
// bind is 0. A parent without meshes changes nothing, in either direction.
void pModelBindSurfaceClouds(ModelInstance* parent, ModelInstance* child, uint32_t bind) {
    const CMdlGeomData* g = child->geomData;
    const uint32_t parts = pMainCount(parent);
    if (!g || parts == 0) return;
    Array<uint32_t> list;
    // The list simply names parts 0 to parts - 1, as the emitter may use each mesh of the parent.
    for (uint32_t i = 0; i < parts; ++i) list.Append(i);
    for (uint32_t e = 0; e < g->attachmentCount; ++e) {
        const uint8_t* r = g->attachments + 80 * e;
        if (ByteLoad32(r + 20) != 2) continue;  // not a surface emitter
        const uint32_t owner = g->attachmentOwners[e];
        if (owner >= child->clouds.Count() || !child->clouds[owner].cloud) continue;
        if (bind)
            GrCloudSetEmitterModel(child->clouds[owner].cloud, g->attachmentNumbers[e],
                                   parent->grModel, parts, list.Data());
        else
            GrCloudSetEmitterModel(child->clouds[owner].cloud, g->attachmentNumbers[e], nullptr, 0,
                                   nullptr);
    }
}

// Two flags lead here: MDL_FLAG_COLORS asks for one rewrite of all parts, while
// MDL_FLAG_COLOR_ANIM keeps the parts with a colour track running.
void pModelAnimateColours(ModelInstance* inst) {
    if (!(inst->flags & (MDL_FLAG_COLORS | MDL_FLAG_COLOR_ANIM)) || !inst->grModel) return;
    const bool rewrite = (inst->flags & MDL_FLAG_COLORS) != 0;
    // The request is used up here, also when a tint ends the call on the next line.
    inst->flags &= ~uint32_t(MDL_FLAG_COLORS);
    if (inst->flags & MDL_FLAG_TINT) return;
    const CMdlGeomData* g = inst->geomData;
    if (!g) return;
    const Vector4& v = inst->vectors[3];
    // The vector holds red, green and blue in x, y and z, but the bytes go blue first, hence the
    // reversed order. Alpha comes from the instance.
    const uint8_t baseBytes[4] = {
        static_cast<uint8_t>(v.z * 255.0f), static_cast<uint8_t>(v.y * 255.0f),
        static_cast<uint8_t>(v.x * 255.0f), static_cast<uint8_t>(inst->alpha)};
    const uint32_t base = pPack(baseBytes);
    // The constant is 1/255, so alpha 255 gives a factor of about 1 and alpha 51 about 0.2.
    const float factor = static_cast<float>(inst->alpha) * 0.003921569f;
    const CMdlAnimData* data = pModelSequenceData(inst, inst->current.sequence);
    if (!data) data = inst->animData;
    const int64_t clock = ModelGetClock();

    // colour of material m: true with *out set when it has a track.
    auto animated = [&](uint32_t m, bool effect, uint32_t* out) {
        const PartMaterial mat = pPartMaterial(g, m);
        // The base-colour bit counts only for clouds and lightning; a mesh or cloth with the same
        // bit still follows its track.
        if (!mat.exists || !mat.track || (effect && (mat.flags & kMatBaseColour))) return false;
        // A material that names a track while the record has no colour table turns white with the
        // instance's alpha, not the base colour.
        if (!data || data->list3.count == 0) {
            const uint8_t white[4] = {255, 255, 255, static_cast<uint8_t>(factor * 255.0f)};
            *out = pPack(white);
            return true;
        }
        const MdlTrack t = MdlTrackFromTable(data->list3, mat.track);
        if (!t.count) return false;  // an index past the table
        const int32_t at =
            pTrackTime(t, (mat.flags & kMatSequenceTime) != 0, inst->current.time, clock);
        uint8_t bgra[4];
        pTrackColorAlpha(t, at, factor, bgra);
        *out = pPack(bgra);
        return true;
    };
    // A part with a track is written on each call, since its colour moves. The others are written
    // only on a rewrite and otherwise keep what they have.
    auto serve = [&](uint32_t part, uint32_t m, bool effect) {
        uint32_t c;
        if (animated(m, effect, &c))
            GrModelSetPartColor(inst->grModel, part, &c);
        else if (rewrite)
            GrModelSetPartColor(inst->grModel, part, &base);
    };
    uint32_t part = 0;
    for (uint32_t k = 0; k < g->meshCount; ++k) serve(part++, g->meshes[k].material, false);
    // The loops over effects count what the instance holds, not what the record lists. A missing
    // record gives ~0u but still uses up a part number, so the parts after it keep the right ones.
    for (uint32_t c = 0; c < inst->clouds.Count(); ++c) {
        const uint32_t m = c < g->cloudCount ? ByteLoad32(g->clouds + 88 * c + 8) : ~0u;
        serve(part++, m, true);
    }
    for (uint32_t c = 0; c < inst->cloths.Count(); ++c) {
        const uint32_t m = c < g->cloths.Count() ? g->cloths[c].material : ~0u;
        serve(part++, m, false);
    }
    for (uint32_t l = 0; l < inst->lightnings.Count(); ++l) {
        const uint32_t m = l < g->rec48Count ? ByteLoad32(g->rec48 + 48 * l + 4) : ~0u;
        serve(part++, m, true);
    }
}

// Sets the animated shader constants of the parts' materials. It works in two passes: first one
// value for each constant, then each part picks the values its material's range names.
void pModelAnimateMaterials(ModelInstance* inst) {
    if (!(inst->flags & MDL_FLAG_MATERIAL_ANIM) || !inst->grModel) return;
    const CMdlGeomData* g = inst->geomData;
    const CMdlAnimData* a = inst->animData;
    if (!g || !a || g->constCount == 0) return;
    // The values, once per update, before any part is served.
    const int64_t clock = ModelGetClock();
    // Entry i belongs to constant i, so a value is appended even for a constant without keys; that
    // one stays at zero.
    Array<Vector4> values;
    for (uint32_t i = 0; i < g->constCount; ++i) {
        const MdlConstRecord& c = g->constants[i];
        // Two bits choose table and key type: 0 vectors from list 6, 2 floats from list 4, 4
        // colours from list 3, 6 bytes from list 5. Bit 0 selects the sequence time, so c.a = 5 is
        // a colour read on the sequence time.
        const uint32_t kind = c.a & 0x6;
        const MdlTable& table = kind == 0   ? a->list6
                                : kind == 4 ? a->list3
                                : kind == 2 ? a->list4
                                            : a->list5;
        const MdlTrack t = MdlTrackFromTable(table, c.zero);
        Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
        if (t.count) {
            const int32_t at = pTrackTime(t, (c.a & 0x1) != 0, inst->current.time, clock);
            if (kind == 0) {
                v = pTrackVector4(t, at);
            } else if (kind == 4) {
                uint8_t bgra[4];
                pTrackColorAlpha(t, at, 1.0f, bgra);
                // Turns the blue-first bytes into red, green, blue, alpha from 0 to 1.
                v = {bgra[2] / 255.0f, bgra[1] / 255.0f, bgra[0] / 255.0f, bgra[3] / 255.0f};
            } else {
                // A single value fills all four components; a byte of 51 becomes 0.2 in each.
                const float f = kind == 2 ? pTrackScalar(t, at) : pTrackByte(t, at) / 255.0f;
                v = {f, f, f, f};
            }
        }
        values.Append(v);
    }
    // A translucent instance without a tint uses the alpha set, whose ranges differ from those of
    // the normal one.
    const MdlTexSet* set = (inst->alpha < 255 && !(inst->flags & MDL_FLAG_TINT))
                               ? inst->materialsAlpha
                               : inst->materials;
    if (!set) return;
    auto serve = [&](uint32_t part, uint32_t m) {
        if (m >= set->count) return;
        // The range holds positions in indexList, and the entry there is the constant's number.
        // The material number ~0u of a missing record has already been dropped by the count test.
        for (uint32_t k = set->rangeStart[m]; k < set->rangeEnd[m]; ++k) {
            ASSERT(k < set->indexList.Count());
            const uint32_t n = set->indexList[k];
            if (n >= g->constCount) continue;  // a range past the record's constants
            const Vector4& v = values[n];
            const float f[4] = {v.x, v.y, v.z, v.w};
            GrModelSetPartConstant(inst->grModel, part, g->constants[n].constId, f);
        }
    };
    uint32_t part = 0;
    for (uint32_t k = 0; k < g->meshCount; ++k) serve(part++, g->meshes[k].material);
    for (uint32_t c = 0; c < inst->clouds.Count(); ++c)
        serve(part++, c < g->cloudCount ? ByteLoad32(g->clouds + 88 * c + 8) : ~0u);
    for (uint32_t c = 0; c < inst->cloths.Count(); ++c)
        serve(part++, c < g->cloths.Count() ? g->cloths[c].material : ~0u);
    for (uint32_t l = 0; l < inst->lightnings.Count(); ++l)
        serve(part++, l < g->rec48Count ? ByteLoad32(g->rec48 + 48 * l + 4) : ~0u);
    // Streaks come last in the part order, so adding a kind of part before them would shift their
    // numbers here and in every other function that counts parts.
    for (uint32_t k = 0; k < inst->streaks.Count(); ++k)
        serve(part++, k < g->boundCount ? ByteLoad32(g->bounds + 16 * k + 4) : ~0u);
}

// Light tracks are read on the sequence time only, not on the model clock.
void pModelAnimateLights(ModelInstance* inst) {
    const CMdlGeomData* g = inst->geomData;
    if (!g || g->animRecords.count == 0) return;
    const int32_t t = inst->current.time;
    for (uint32_t i = 0; i < g->animRecords.count; ++i) {
        const uint8_t* rec = g->animRecords.records[i];
        const uint32_t number = ByteLoad32(rec);
        // Light numbers are 1-based; 0 or one past the lights names none.
        if (number == 0 || number > g->rec28Count || number > inst->lights.Count()) continue;
        HGrLight light = inst->lights[number - 1];
        if (!light) continue;
        const uint8_t* base = g->rec28 + 28 * (number - 1);
        const uint32_t counts[4] = {ByteLoad32(rec + 8), ByteLoad32(rec + 12), ByteLoad32(rec + 16),
                                    ByteLoad32(rec + 20)};
        MdlTrack tracks[4];
        // The four tracks are packed back to back from byte 24, each with its times first and its
        // values after. A colour key takes 4 + 3 = 7 bytes and a scalar key 4 + 4 = 8. With 2
        // colour keys, the next track starts at 24 + 14 = 38, so the data may be unaligned.
        const uint8_t* p = rec + 24;
        for (uint32_t k = 0; k < 4; ++k) {
            tracks[k].count = counts[k];
            tracks[k].times = counts[k] ? p : nullptr;
            tracks[k].values = counts[k] ? p + 4 * counts[k] : nullptr;
            p += counts[k] * (k == 0 ? 7u : 8u);
        }
        // The light's own record supplies the resting values; a track with keys replaces just the
        // value it drives.
        uint8_t colour[3] = {base[1], base[2], base[3]};
        float v[3];
        for (uint32_t k = 0; k < 3; ++k) {
            uint32_t bits = ByteLoad32(base + 4 + 4 * k);
            std::memcpy(&v[k], &bits, 4);
        }
        if (tracks[0].count) pTrackColor(tracks[0], t, colour);
        for (uint32_t k = 1; k < 4; ++k)
            if (tracks[k].count) v[k - 1] = pTrackScalar(tracks[k], t);
        GrLightSetColor(light, colour, v[0]);
        // With v[2] at zero the light keeps the range it has.
        if (v[2] != 0.0f) GrLightSetRange(light, v[1], v[2]);
    }
}

void pModelStepLightning(ModelInstance* inst, int32_t ticks) {
    const CMdlGeomData* g = inst->geomData;
    if (!g) return;
    // Both cursors run on through all records, whose endpoints lie in two shared lists. If record
    // 0 has 3 starts, those of record 1 begin at item 3, byte 72. For this reason a record that
    // fails the test below ends the function: going on would misplace the points after it. The
    // sums are 64-bit so that large counts from the file cannot wrap.
    uint64_t starts = 0, ends = 0;
    const uint32_t n =
        g->rec48Count < inst->lightnings.Count() ? g->rec48Count : inst->lightnings.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = g->rec48 + 48 * i;
        const uint32_t flags = ByteLoad32(r), ns = ByteLoad32(r + 40), ne = ByteLoad32(r + 44);
        HGrLightning l = inst->lightnings[i];
        // The build made one per record; the lists cover every record's points.
        if (!l || starts + ns > g->rec48Sum24 || ends + ne > g->rec48Sum16) return;
        // Takes a point through the transform on top of the world stack, so the caller must have
        // that in place before this step.
        auto inModel = [&](const Vector4& v) {
            Vector3 p = {v.x, v.y, v.z};
            GrTransTransformPoints(GR_STACK_WORLD, 1, 1, &p);
            return p;
        };
        auto slotPoint = [&](uint32_t slot, bool* visible) {
            *visible = slot < inst->linkSlots.Count() && inst->linkSlots[slot].visible;
            return slot < inst->linkSlots.Count() ? inst->linkSlots[slot].position
                                                  : Vector3{0.0f, 0.0f, 0.0f};
        };
        // Bit k says that the link slot of endpoint k is visible. Endpoints from 32 on are still
        // positioned but have no bit.
        uint32_t startMask = 0, endMask = 0;
        for (uint32_t k = 0; k < ns; ++k, ++starts) {
            const uint8_t* s = g->rec48Items24 + 24 * starts;
            bool visible = false;
            Vector3 p = slotPoint(ByteLoad32(s), &visible);
            // Flag 0x2 replaces the slot's position with a point set on the instance, vectors[1]
            // for starts and vectors[2] for ends. Visibility still comes from the slot.
            if (flags & 0x2) p = inModel(inst->vectors[1]);
            if (visible && k < 32) startMask |= 1u << k;
            float range[2], period;
            std::memcpy(&period, s + 8, 4);
            std::memcpy(range, s + 12, 8);
            const float pos[3] = {p.x, p.y, p.z};
            GrLightningSetSource(l, k, pModelEndpointShape(ByteLoad32(s + 4)), period, range, pos,
                                 ByteLoad32(s + 20));
        }
        for (uint32_t k = 0; k < ne; ++k, ++ends) {
            const uint8_t* e = g->rec48Items16 + 16 * ends;
            bool visible = false;
            Vector3 p = slotPoint(ByteLoad32(e), &visible);
            if (flags & 0x2) p = inModel(inst->vectors[2]);
            // Flag 0x1 takes over the height alone, so the end keeps the slot's x and y.
            if (flags & 0x1) p.z = inModel(inst->vectors[2]).z;
            if (visible && k < 32) endMask |= 1u << k;
            float range[2];
            std::memcpy(range, e + 8, 8);
            const float pos[3] = {p.x, p.y, p.z};
            GrLightningSetTarget(l, k, pModelEndpointShape(ByteLoad32(e + 4)), range, pos);
        }
        // Comes after the endpoint loops, so the update works with this step's positions and
        // masks.
        GrLightningUpdate(l, startMask, static_cast<float>(ticks) * 0.00001f, endMask);
    }
}

void pModelStepCloths(ModelInstance* inst, int32_t ticks, bool switchAllowed) {
    const CMdlGeomData* g = inst->geomData;
    if (!g || !inst->grModel || inst->cloths.Count() == 0) return;
    // Far levels simulate the coarse mesh; the switch follows the level.
    const uint32_t level = inst->renderState & MDL_RS_LEVEL_MASK;
    const bool coarse = level == 2 || level == 4;
    // MDL_RS_CLOTHS_PAUSED records that the coarse mesh is in use, so a switch is due only when
    // the bit and the level disagree. When switching is not allowed the bit stays as it is and the
    // change waits for a later call.
    const bool switching =
        switchAllowed && ((inst->renderState & MDL_RS_CLOTHS_PAUSED) != 0) != coarse;
    GrModel* model = GrModelResolve(inst->grModel);
    // The single bone transforms of the model, by transform slot (colliders).
    Array<GrTransform> bones;
    // The transforms are read once, at the first cloth that will be simulated, and then shared by
    // the rest; if all cloths are at rest the work is saved.
    bool bonesRead = false;
    const Vector3& wind = *pModelGetWind();
    const float seconds = static_cast<float>(ticks) * kSecondsPerTick;
    const uint32_t first = g->meshCount + inst->clouds.Count();
    const uint32_t n =
        g->cloths.Count() < inst->cloths.Count() ? g->cloths.Count() : inst->cloths.Count();
    for (uint32_t i = 0; i < n; ++i) {
        HGrCloth cloth = inst->cloths[i];
        if (!cloth) continue;
        // Done before the record is tested, so a cloth left at rest also follows the level.
        if (switching) GrClothSelectLevel(cloth, coarse ? 1u : 0u);
        const MdlClothRecord& rec = g->cloths[i];
        const float w = MdlClothGetWeight(rec);
        // A count outside 1..31 or a weight that cannot divide leaves the cloth at rest.
        if (rec.iterations < 1 || rec.iterations > 31 || !std::isfinite(w) || w == 0.0f) continue;
        const uint32_t part = first + i;
        if (part >= model->parts.Count()) continue;
        if (!bonesRead) {
            bonesRead = true;
            uint32_t groups = 0;
            GrModelGetPartGroupTransforms(model, part, &groups);  // brings the combiner up to date
            for (uint32_t s = 0; s < model->combiner.boneToSlot.Count(); ++s)
                bones.Append(*GrModelGetSlotTransform(model, s));
        }
        GrClothPose pose = {};
        pose.tag = model->tag;
        pose.palette = GrModelGetPartGroupTransforms(model, part, &pose.paletteCount);
        pose.boneCount = bones.Count();
        pose.bones = bones.Data();
        // Wind counts less for a heavier cloth, and the z term grows with the weight: wind (10, 0,
        // 0) and w = 2 give (5, 0, 1960). The test above has ruled out a division by zero.
        const float acceleration[3] = {wind.x / w, wind.y / w, wind.z / w + 980.0f * w};
        GrClothUpdate(cloth, rec.iterations, seconds, &pose, acceleration, w);
    }
    if (switching) {
        // The bit changes after the loop, and only when the cloths were really switched, so it
        // keeps matching the mesh in use.
        if (coarse)
            inst->renderState |= MDL_RS_CLOTHS_PAUSED;
        else
            inst->renderState &= ~uint32_t(MDL_RS_CLOTHS_PAUSED);
    }
}

// Moves each streak attachment to its two link slots and gives the trail its colour. Several
// attachments may feed the same streak, told apart by the point number.
void pModelStepStreaks(ModelInstance* inst, int32_t ticks) {
    const CMdlGeomData* g = inst->geomData;
    if (!g || !inst->grModel || inst->streaks.Count() == 0) return;
    GrModel* model = GrModelResolve(inst->grModel);
    const uint32_t slots = model->combiner.boneToSlot.Count();
    const float seconds = static_cast<float>(ticks) * kSecondsPerTick;
    const float factor = static_cast<float>(inst->alpha) * 0.003921569f;
    const int64_t clock = ModelGetClock();
    const MdlTable* tracks = inst->animData ? &inst->animData->list3 : nullptr;
    const uint32_t n = g->boundTargetCount < inst->streakState.Count() ? g->boundTargetCount
                                                                       : inst->streakState.Count();
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* r = g->boundTargets + MDL_STREAK_ATTACHMENT_SIZE * k;
        const uint32_t streak = ByteLoad32(r + MDL_STREAK_AT_STREAK);
        const uint32_t point = ByteLoad32(r + MDL_STREAK_AT_POINT);
        const uint32_t slotA = ByteLoad32(r + MDL_STREAK_AT_SLOT_A);
        const uint32_t slotB = ByteLoad32(r + MDL_STREAK_AT_SLOT_B);
        // An attachment naming a streak, a slot or a bone that is not there, or
        // a slot that no bone placed, is passed over.
        if (streak >= g->boundCount || streak >= inst->streaks.Count() || !inst->streaks[streak])
            continue;
        if (slotA >= inst->linkSlots.Count() || slotB >= inst->linkSlots.Count()) continue;
        uint32_t bone = ByteLoad32(g->bounds + 16 * streak + 8);
        if (bone == kNoBone) bone = kDefaultBone;
        if (bone >= slots) continue;
        const ModelStreakState& state = inst->streakState[k];
        Vector3 points[2] = {inst->linkSlots[slotA].position, inst->linkSlots[slotB].position};
        // A slot that no bone placed has no position yet.
        if (!pFinite(points[0]) || !pFinite(points[1])) continue;
        Vector3 vectors[2] = {state.a, state.b};
        // The streak draws in its bone's frame.
        GrModelLoadTransform(inst->grModel, bone);
        GrTransTransformPoints(GR_STACK_WORLD, 1, 2, points);
        GrTransTransformVectors(GR_STACK_WORLD, 1, 2, vectors);
        GrTransPop(GR_STACK_WORLD, 1);
        const float a[3] = {points[0].x, points[0].y, points[0].z};
        const float va[3] = {vectors[0].x, vectors[0].y, vectors[0].z};
        const float b[3] = {points[1].x, points[1].y, points[1].z};
        const float vb[3] = {vectors[1].x, vectors[1].y, vectors[1].z};
        GrStreakUpdateTrail(inst->streaks[streak], point, seconds, a, va, b, vb);
        // Without a track the trail's colour is left alone; track numbers are 1-based, so 0 means
        // none.
        if (!state.colorTrack || !tracks) continue;
        const MdlTrack t = MdlTrackFromTable(*tracks, state.colorTrack);
        if (!t.count) continue;  // an index past the table
        const bool onSequence = (ByteLoad32(r + MDL_STREAK_AT_FLAGS) & kMdlStreakColorOnSequence);
        uint8_t bgra[4];
        pTrackColorAlpha(t, pTrackTime(t, onSequence, inst->current.time, clock), factor, bgra);
        const uint32_t color = pPack(bgra);
        GrStreakSetTrailColor(inst->streaks[streak], point, &color);
    }
    // Bounds are brought up to date once per streak, after all attachments have added their
    // points.
    for (HGrStreak s : inst->streaks)
        if (s) GrStreakUpdateBounds(s);
}
