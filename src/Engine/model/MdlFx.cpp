/*
 * Turns the raw effect and mesh records of a loaded model into engine objects, and releases them
 * again. The effect builders append to arrays the caller owns; when a record is refused they log
 * it, close the handles this call added, cut the array back to its earlier length and return
 * false, so a build adds either everything or nothing. Geometry levels are instead kept in one
 * shared map keyed by the address of the model's record, and have to be freed through it. Colour
 * keys reach an effect through its material, which names a track that is looked up in the
 * animation tables.
 */
#include "Engine/model/MdlFx.h"

#include <cstring>
#include <unordered_map>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrStreak.h"
#include "Engine/sound/SndMain.h"

namespace {

// The loader gives effects without a bone bone 0 (and flags the record),
// so bone 0 is the record's default bone.
constexpr uint32_t kDefaultBone = 0;
// Streak records mark a missing bone with exactly this value; cloud records are tested for a
// negative number instead.
constexpr uint32_t kNoBone = 0xFFFFFFFF;
// Track times are whole ticks, 100000 to the second, so a key at 50000 lies at 0.5 s.
constexpr float kSecondsPerTick = 0.00001f;

// The built geometry levels of each record, closed with the record.
std::unordered_map<const CMdlGeomData*, Array<HGrGeoset>>& pGeosets() {
    // Constructed on the first call, so use does not depend on the order in which statics of
    // different files are initialised.
    static std::unordered_map<const CMdlGeomData*, Array<HGrGeoset>> map;
    return map;
}

// Copies the bits through an integer, because reading the bytes through a float pointer would
// break the alignment and aliasing rules.
float pF32(const uint8_t* p) {
    uint32_t bits = ByteLoad32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// n floats from consecutive words of a record.
template <uint32_t N>
struct Floats {
    // The start is counted in four-byte words, not bytes: Floats<3>(r, 7) reads bytes 28 to 39.
    float v[N];
    Floats(const uint8_t* record, uint32_t word) {
        for (uint32_t i = 0; i < N; ++i) v[i] = pF32(record + 4 * (word + i));
    }
};

// A record the engine refused or that breaks the build's rules: logged with
// the model's name; the build then shows the placeholder.
void pLogRefused(const CMdlGeomData* geom, const char* what, uint32_t index) {
    // One UTF-16 unit takes at most three bytes in UTF-8, plus one for the terminator.
    char name[3 * FILE_PATH_CHARS + 1] = "";
    const char16_t* n = geom->name ? geom->name : u"";
    // A name that stands for a file id is logged as that id in hexadecimal, otherwise as text.
    if (FileId id = FileNameToId(n))
        StrPrintfA(name, sizeof(name), "%#08x", id);
    else
        StrUtf16ToUtf8(name, n, sizeof(name));
    LogPrintfA(kLogError, "MdlBuild: %s %u refused in '%s'", what, index, name);
}

// Plain and named materials share one index space, plain ones first. With 3 plain and 2 named,
// indices 3 and 4 are named materials 0 and 1.
uint32_t pMaterialTotal(const CMdlGeomData* g) { return g->materialCount + g->namedCount; }

// The colour track of a material (1-based into the colour tracks, 0 none):
// only a material whose word 1 has bit 0 hands its track to its effect.
uint32_t pMaterialColorTrack(const CMdlGeomData* g, uint32_t material) {
    if (material < g->materialCount) {
        const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * material;
        return (rec[MDL_MAT_BLEND_AUX] & 1) ? rec[MDL_MAT_ZERO] : 0;
    }
    // The index must be below pMaterialTotal. Callers check that first, since nothing here stops a
    // read past the named materials.
    const MdlNamedMaterial& rec = g->named[material - g->materialCount];
    return (rec.blendAux & 1) ? rec.zero : 0;
}

// Key times in seconds and the values of a track {id, n, times[n], values}.
struct Track {
    // The times are a converted copy, but values points into the table's record, so the record
    // must outlive the Track.
    uint32_t count = 0;
    Array<float> seconds;
    const uint8_t* values = nullptr;
};

bool pTrack(const MdlTable& table, uint32_t oneBased, Track* out) {
    // Zero is what pModelFindTrack returns for an unknown id, so its result can be passed in
    // unchecked.
    if (oneBased == 0 || oneBased > table.count) return false;
    const uint8_t* t = table.records[oneBased - 1];
    out->count = ByteLoad32(t + 4);
    out->seconds.Clear();
    out->seconds.GrowCount(out->count);
    // Times start at byte 8 and the values follow directly: with 3 keys the times fill bytes 8 to
    // 19 and the values begin at 20. Times are signed, so negative ones stay negative.
    for (uint32_t k = 0; k < out->count; ++k)
        out->seconds[k] =
            static_cast<float>(static_cast<int32_t>(ByteLoad32(t + 8 + 4 * k))) * kSecondsPerTick;
    out->values = t + 8 + 4 * out->count;
    // A track without keys counts as no track, so callers do not hand the engine an empty key
    // list.
    return out->count != 0;
}

// Four-byte values of a track as the engine's colour bytes (B, G, R, A).
Array<uint8_t> pBytes(const Track& track) {
    Array<uint8_t> out;
    if (track.count) out.Append(track.values, 4 * track.count);
    return out;
}

Array<float> pFloats(const Track& track) {
    Array<float> out;
    for (uint32_t k = 0; k < track.count; ++k) out.Append(pF32(track.values + 4 * k));
    return out;
}

// Returns the caller's buffer so that the call can stand directly among the log arguments. A null
// animation or name is treated as an empty string.
const char* pAnimName(const CMdlAnimData* anim, char* buffer, uint32_t size) {
    const char16_t* n = anim && anim->name ? anim->name : u"";
    if (FileId id = FileNameToId(n))
        StrPrintfA(buffer, size, "%#08x", id);
    else
        StrUtf16ToUtf8(buffer, n, size);
    return buffer;
}

}  // namespace

uint32_t pModelEmitterShape(uint32_t fileShape) {
    static const uint32_t kShapes[] = {GR_CLOUD_RING, GR_CLOUD_SEGMENT, GR_CLOUD_MESH,
                                       GR_CLOUD_BALL, GR_CLOUD_RECTANGLE};
    // The file numbers the shapes in its own order, hence the table; numbers of 5 and above fall
    // back to the ball.
    return fileShape < 5 ? kShapes[fileShape] : GR_CLOUD_BALL;
}

// Shapes 0 to 2 pass through unchanged; anything higher becomes 0.
uint32_t pModelEndpointShape(uint32_t fileShape) { return fileShape < 3 ? fileShape : 0; }

// The two numberings are reversed: file type 1 becomes 0, and 0 or another value becomes 1.
uint32_t pModelLightType(uint8_t fileType) { return fileType == 1 ? 0 : 1; }

uint32_t pModelFindTrack(uint32_t id, const MdlTable& table) {
    // The result is one-based to leave 0 for "not found": in a table with ids {7, 9}, 9 gives 2.
    // If an id occurs twice, the first record wins.
    for (uint32_t i = 0; i < table.count; ++i)
        if (ByteLoad32(table.records[i]) == id) return i + 1;
    return 0;
}

bool pModelBuildGeosets(CMdlGeomData* geom) {
    auto& map = pGeosets();
    // A model that is already built is left alone, so repeated calls neither rebuild nor leak
    // handles.
    if (map.count(geom)) return true;
    const uint32_t n = geom->meshCount;
    Array<HGrGeoset> sets;
    // Levels are stored one after another, not mesh by mesh: with 4 meshes, mesh 1 has its levels
    // at 1, 5 and 9.
    sets.GrowCount(3 * n, true);
    bool ok = true;
    for (uint32_t i = 0; i < n && ok; ++i) {
        const ModelMesh& m = geom->meshes[i];
        HGrGeoset l0 = GrGeosetCreateEx(m.vertexCount, m.fvf, m.vertices, m.indexCount, m.indices,
                                        m.groupCount, m.groupSizes, m.groupBoneTotal, m.bones, 0);
        // Each level is made from the one before. An equal index count is taken to mean the same
        // triangles, and the handle is duplicated rather than copied, so that each slot owns a
        // handle that is closed on its own.
        HGrGeoset l1 = nullptr, l2 = nullptr;
        if (l0)
            l1 = m.lod1IndexCount == m.indexCount
                     ? HandleDuplicate(l0)
                     : GrGeosetCreateShared(l0, m.lod1IndexCount, m.lod1Indices, 0);
        if (l1)
            l2 = m.lod2IndexCount == m.lod1IndexCount
                     ? HandleDuplicate(l1)
                     : GrGeosetCreateShared(l1, m.lod2IndexCount, m.lod2Indices, 0);
        sets[i] = l0;
        sets[n + i] = l1;
        sets[2 * n + i] = l2;
        // Testing the last level is enough, because l2 is only attempted when l1 exists, and l1
        // only when l0 does.
        if (!l2) {
            pLogRefused(geom, "geometry part", i);
            ok = false;
        }
    }
    if (!ok) {
        for (HGrGeoset s : sets) HandleCloseSafe(s);
        return false;
    }
    // The map takes over the handles only after full success, so a failed build leaves no entry
    // and can be tried again.
    map.emplace(geom, static_cast<Array<HGrGeoset>&&>(sets));
    return true;
}

const HGrGeoset* pModelGetGeosets(const CMdlGeomData* geom) {
    auto& map = pGeosets();
    auto it = map.find(geom);
    // Null means either not built or built with no meshes. The pointer stays valid until
    // pModelFreeGeosets, as adding other models does not move existing map elements.
    return it == map.end() || it->second.Count() == 0 ? nullptr : it->second.Data();
}

// Has to run before the record's memory is released: a new record at the same address would
// otherwise be taken for built and get the old geometry. Without an entry it does nothing.
void pModelFreeGeosets(CMdlGeomData* geom) {
    auto& map = pGeosets();
    auto it = map.find(geom);
    if (it == map.end()) return;
    for (HGrGeoset s : it->second) HandleCloseSafe(s);
    map.erase(it);
}

// The animation is read for each cloud's colour track, so it must not be null when the model has
// clouds.
bool pModelBuildClouds(const CMdlGeomData* g, const CMdlAnimData* a, Array<ModelCloudSlot>* out) {
    const uint32_t n = g->cloudCount;
    const uint32_t first = out->Count();
    // All slots are added up front with a null cloud, so emitters can later address them by index
    // and a refusal can walk the whole range, filled or not.
    for (uint32_t i = 0; i < n; ++i) out->Append(ModelCloudSlot{1, nullptr});
    auto refuse = [&](const char* what, uint32_t index) {
        pLogRefused(g, what, index);
        for (uint32_t i = first; i < out->Count(); ++i) HandleCloseSafe((*out)[i].cloud);
        out->SetCount(first);
        return false;
    };
    // Running position in the key arrays that the clouds share. Key counts of 2, 0 and 3 give the
    // third cloud entries 2 to 4.
    uint32_t key = 0;
    for (uint32_t c = 0; c < n; ++c) {
        const uint8_t* r = g->clouds + 88 * c;
        const float size = pF32(r + 16);
        // Written as a negated comparison so that NaN is refused along with negative sizes.
        if (!(size >= 0.0f)) return refuse("cloud size", c);
        const int32_t bone = static_cast<int32_t>(ByteLoad32(r + 4));
        Floats<3> force(r, 7), accel(r, 10);
        Floats<2> life(r, 13);
        HGrCloud cloud =
            GrCloudCreate(bone < 0 ? kDefaultBone : static_cast<uint32_t>(bone), force.v, size,
                          accel.v, pF32(r + 24), life.v, 0.0f, nullptr, ByteLoad32(r));
        if (!cloud) return refuse("cloud", c);
        (*out)[first + c].cloud = cloud;

        // Scale keys: the first key-track table.
        if (uint32_t id = ByteLoad32(r + 12)) {
            Track t;
            if (pTrack(a->list1, pModelFindTrack(id, a->list1), &t)) {
                Array<float> sizes = pFloats(t);
                GrCloudSetSizeKeys(cloud, t.count, t.seconds.Data(), sizes.Data());
            } else {
                // Reached for an unknown id and also for a track without keys. It is not a
                // refusal: the cloud is kept without size keys.
                char name[3 * FILE_PATH_CHARS + 1];
                LogOnceA(kLogError, __FILE__, __LINE__, "%s: missing cloud scale anim",
                         pAnimName(a, name, sizeof(name)));
            }
        }

        // Collision planes: the next run of the record's key count.
        const uint32_t keys = ByteLoad32(r + 84);
        // key never exceeds auxCount, so the subtraction cannot wrap, whereas key + keys could
        // with a huge count from the file.
        if (keys > g->auxCount - key) return refuse("cloud keys", c);
        if (keys) {
            Array<float> planes, damping;
            for (uint32_t k = key; k < key + keys; ++k) {
                // A plane is four floats of aux16 and has one damping float in aux4 and one entry
                // in obstacleTypes, all at the same index.
                for (uint32_t j = 0; j < 4; ++j) planes.Append(pF32(g->aux16 + 16 * k + 4 * j));
                damping.Append(pF32(g->aux4 + 4 * k));
            }
            if (!GrCloudSetPlanes(cloud, keys, planes.Data(), g->obstacleTypes + key,
                                  damping.Data()))
                return refuse("cloud keys", c);
        }
        key += keys;

        // Flipbook: columns, rows, frame count, rate; without the flag all zero.
        const uint32_t w16 = ByteLoad32(r + 64), w17 = ByteLoad32(r + 68);
        const uint32_t w18 = ByteLoad32(r + 72), w19 = ByteLoad32(r + 76);
        if (ByteLoad32(r + 60)) {
            GrCloudSetFlipbook(cloud, w16, w17, 0, w18, pF32(r + 76));
        } else if (w16 | w17 | w18 | w19) {
            return refuse("cloud range", c);
        }

        const uint32_t material = ByteLoad32(r + 8);
        // Has to come before the colour lookup, which indexes the material arrays without a check
        // of its own.
        if (material >= pMaterialTotal(g)) return refuse("cloud material", c);
        Track t;
        if (pTrack(a->list3, pMaterialColorTrack(g, material), &t)) {
            Array<uint8_t> colors = pBytes(t);
            GrCloudSetColorKeys(cloud, t.count, t.seconds.Data(), colors.Data());
        }
    }
    for (uint32_t e = 0; e < g->attachmentCount; ++e) {
        const uint8_t* r = g->attachments + 80 * e;
        const uint32_t owner = g->attachmentOwners[e];
        // Owners count from this model's first cloud, so they are checked against n and shifted by
        // first when the array already held clouds.
        if (owner >= n) return refuse("emitter", e);
        // Together these ranges cover words 7 to 19 without a gap, up to the end of the 80-byte
        // record.
        Floats<2> offset(r, 7), speed(r, 12), radial(r, 14), random(r, 16), mass(r, 18);
        Floats<3> velocity(r, 9);
        if (GrCloudAddEmitter((*out)[first + owner].cloud, pModelEmitterShape(ByteLoad32(r + 20)),
                              pF32(r + 24), offset.v, velocity.v, speed.v, radial.v, random.v,
                              mass.v) < 0)
            return refuse("emitter", e);
    }
    return true;
}

bool pModelBuildCloths(const CMdlGeomData* g, Array<HGrCloth>* out) {
    // The device setting is read once, so the cloths of one call share the same base flags.
    const uint32_t base =
        (GrDevGetSetting(nullptr, 18) & 0x40) ? 0u : uint32_t(GR_CLOTH_RENORMALISE);
    const uint32_t first = out->Count();
    auto refuse = [&](const char* what, uint32_t index) {
        pLogRefused(g, what, index);
        for (uint32_t i = first; i < out->Count(); ++i) HandleCloseSafe((*out)[i]);
        out->SetCount(first);
        return false;
    };
    for (uint32_t i = 0; i < g->cloths.Count(); ++i) {
        const MdlClothRecord& c = g->cloths[i];
        uint32_t flags = base;
        if (c.flags & 0x1) flags |= GR_CLOTH_DOUBLE_SIDED;
        if (c.flags & MDL_CLOTH_BIND_ALL) flags |= GR_CLOTH_SKINNED;
        HGrCloth cloth =
            GrClothCreate(c.texSets, c.vertexCount, c.vertices.Data(), c.indexCount,
                          c.indices.Data(), c.lockedCount, c.bindings.Data(), c.boneSetCount,
                          c.boneSetCounts.Data(), c.boneTotal, c.bones.Data(), flags);
        if (!cloth) return refuse("cloth", i);
        // Appended before the remaining steps, because refuse only closes cloths that are already
        // in the array.
        out->Append(cloth);
        if (!GrClothSetConstraints(cloth, 0, c.edgeCount, c.edges.Data(), c.restLengths.Data()))
            return refuse("cloth constraints", i);
        if (!(c.flags & MDL_CLOTH_NO_REDUCTION)) {
            // Constraint set 0 belongs to the full mesh and set 1 to the coarse level, so set 1 is
            // tried only after the coarse level was accepted.
            if (!GrClothSetCoarseLevel(cloth, c.simVertexCount, c.simIndexCount,
                                       c.simIndices.Data(), c.bindWeights.Data(),
                                       c.bindTriangles.Data()) ||
                !GrClothSetConstraints(cloth, 1, c.simEdgeCount, c.simEdges.Data(),
                                       c.simRestLengths.Data()))
                return refuse("cloth coarse level", i);
        }
        for (uint32_t k = 0; k < c.anchorCount; ++k) {
            // The record is stored as integers: words 0 and 1 are used as such, while offset (2 to
            // 4), axis (5 to 7) and radius (8) are float bits and are copied out.
            const uint32_t* w = c.anchors.Data() + MDL_CLOTH_ANCHOR_WORDS * k;
            float offset[3], axis[3], radius;
            std::memcpy(offset, w + 2, 12);
            std::memcpy(axis, w + 5, 12);
            std::memcpy(&radius, w + 8, 4);
            if (!GrClothAddCollider(cloth, w[1], w[0], offset, axis, radius))
                return refuse("cloth collider", i);
        }
        if (c.weightCount != 0 && (c.flags & MDL_CLOTH_BIND_ALL)) {
            // Weights exist only for vertices that are not locked: 100 vertices with 20 locked
            // need exactly 80. For cloths without the bind-all flag the weights are ignored.
            if (c.weightCount != uint32_t(c.vertexCount) - c.lockedCount)
                return refuse("cloth weights", i);
            if (!GrClothSetSkinWeights(cloth, c.weightCount, c.weights.Data()))
                return refuse("cloth weights", i);
        }
    }
    return true;
}

bool pModelBuildLightnings(const CMdlGeomData* g, const MdlTable& colorTracks,
                           Array<HGrLightning>* out) {
    // The records carry no endpoint positions that are used here, so bolts are created between
    // these two points, 200 units apart along x.
    static const float kStart[3] = {-100, 0, 0};
    static const float kEnd[3] = {100, 0, 0};
    const uint32_t first = out->Count();
    auto refuse = [&](const char* what, uint32_t index) {
        pLogRefused(g, what, index);
        for (uint32_t i = first; i < out->Count(); ++i) HandleCloseSafe((*out)[i]);
        out->SetCount(first);
        return false;
    };
    // Running positions in the endpoint arrays shared by the bolts: if the first has 2 starts, the
    // second begins at start 2. They are 64-bit so that adding a 32-bit count from the file cannot
    // wrap past the check.
    uint64_t starts = 0, ends = 0;
    for (uint32_t i = 0; i < g->rec48Count; ++i) {
        const uint8_t* r = g->rec48 + 48 * i;
        const uint32_t ns = ByteLoad32(r + 40), ne = ByteLoad32(r + 44);
        if (starts + ns > g->rec48Sum24 || ends + ne > g->rec48Sum16) return refuse("lightning", i);
        Floats<2> life(r, 2);
        HGrLightning l =
            GrLightningCreate(kDefaultBone, life.v, pF32(r + 16), ByteLoad32(r + 20), pF32(r + 24),
                              pF32(r + 28), pF32(r + 32), pF32(r + 36), (ByteLoad32(r) >> 2) & 1);
        if (!l) return refuse("lightning", i);
        out->Append(l);
        for (uint32_t k = 0; k < ns; ++k, ++starts) {
            const uint8_t* s = g->rec48Items24 + 24 * starts;
            Floats<2> range(s, 3);
            // Sources report failure with a negative number, targets with false, hence the two
            // different tests.
            if (GrLightningAddSource(l, pModelEndpointShape(ByteLoad32(s + 4)), pF32(s + 8),
                                     range.v, kStart, ByteLoad32(s + 20)) < 0)
                return refuse("lightning start", i);
        }
        for (uint32_t k = 0; k < ne; ++k, ++ends) {
            const uint8_t* t = g->rec48Items16 + 16 * ends;
            Floats<2> range(t, 2);
            if (!GrLightningAddTarget(l, pModelEndpointShape(ByteLoad32(t + 4)), range.v, kEnd))
                return refuse("lightning end", i);
        }
        const uint32_t material = ByteLoad32(r + 4);
        if (material >= pMaterialTotal(g)) return refuse("lightning material", i);
        Track t;
        // Without a colour track the bolt simply gets no colour keys; that is not an error.
        if (pTrack(colorTracks, pMaterialColorTrack(g, material), &t)) {
            Array<uint8_t> colors = pBytes(t);
            GrLightningSetColorKeys(l, t.count, t.seconds.Data(), colors.Data());
        }
    }
    return true;
}

bool pModelBuildStreaks(const CMdlGeomData* g, const MdlTable& colorTracks, Array<HGrStreak>* out,
                        Array<ModelStreakState>* state) {
    // Entry k of the state must describe attachment k, which only works when filling starts from
    // an empty array.
    if (state->Count() != 0) {
        pLogRefused(g, "streak state", state->Count());
        return false;
    }
    const uint32_t first = out->Count();
    auto refuse = [&](const char* what, uint32_t index) {
        pLogRefused(g, what, index);
        for (uint32_t i = first; i < out->Count(); ++i) HandleCloseSafe((*out)[i]);
        out->SetCount(first);
        state->Clear();
        return false;
    };
    for (uint32_t i = 0; i < g->boundCount; ++i) {
        const uint32_t bone = ByteLoad32(g->bounds + 16 * i + 8);
        const uint32_t material = ByteLoad32(g->bounds + 16 * i + 4);
        if (material >= pMaterialTotal(g)) return refuse("streak material", i);
        HGrStreak s = GrStreakCreate(bone == kNoBone ? kDefaultBone : bone);
        if (!s) return refuse("streak", i);
        out->Append(s);
    }
    // A second pass, because an attachment may name any of the model's streaks and they must exist
    // by then.
    for (uint32_t k = 0; k < g->boundTargetCount; ++k) {
        const uint8_t* r = g->boundTargets + MDL_STREAK_ATTACHMENT_SIZE * k;
        const uint32_t streak = ByteLoad32(r + MDL_STREAK_AT_STREAK);
        if (streak >= g->boundCount) return refuse("streak attachment", k);
        // Only the low three flag bits are passed on to the engine.
        if (GrStreakAddTrail((*out)[first + streak], ByteLoad32(r + MDL_STREAK_AT_FLAGS) & 7,
                             pF32(r + 68), pF32(r + 72), pF32(r + 76)) < 0)
            return refuse("streak attachment", k);
        const uint32_t id = ByteLoad32(r + MDL_STREAK_AT_TRACK);
        // Stores a one-based track number. Both an id of 0 and an id missing from the table give
        // 0, and neither fails the build.
        state->Append(ModelStreakState{id ? pModelFindTrack(id, colorTracks) : 0, {}, {}});
    }
    return true;
}

bool pModelBuildLights(const CMdlGeomData* g, Array<HGrLight>* out) {
    const uint32_t first = out->Count();
    for (uint32_t i = 0; i < g->rec28Count; ++i) {
        const uint8_t* r = g->rec28 + 28 * i;
        HGrLight l = GrLightCreate(pModelLightType(r[0]), r + 1, pF32(r + 4));
        if (!l) {
            pLogRefused(g, "light", i);
            for (uint32_t k = first; k < out->Count(); ++k) HandleCloseSafe((*out)[k]);
            out->SetCount(first);
            return false;
        }
        out->Append(l);
        // Only a point light has a range; a directional light's record may
        // carry one all the same, which the engine would not accept.
        if (pF32(r + 12) != 0.0f && pModelLightType(r[0]) == GR_LIGHT_POINT)
            GrLightSetRange(l, pF32(r + 8), pF32(r + 12));
    }
    return true;
}

// Geometry levels are not part of these objects; they go through pModelFreeGeosets.
void pModelReleaseEffects(ModelEffectObjects* fx) {
    for (const ModelCloudSlot& c : fx->clouds) HandleCloseSafe(c.cloud);
    for (HGrCloth c : fx->cloths) HandleCloseSafe(c);
    for (HGrLightning l : fx->lightnings) HandleCloseSafe(l);
    for (HGrStreak s : fx->streaks) HandleCloseSafe(s);
    for (HGrLight l : fx->lights) HandleCloseSafe(l);
    // Attached sounds loop: stop them before letting go.
    for (HSound s : fx->loopSounds) {
        // Empty slots are skipped here because the sound is passed to SndStop and the plain
        // HandleClose.
        if (!s) continue;
        SndStop(s, 0);
        HandleClose(s);
    }
    // The arrays are emptied only after their handles are closed, so no closed handle stays behind
    // to be used or closed again.
    fx->clouds.Free();
    fx->cloths.Free();
    fx->lightnings.Free();
    fx->streaks.Free();
    fx->streakState.Free();
    fx->lights.Free();
    fx->loopSounds.Free();
}
