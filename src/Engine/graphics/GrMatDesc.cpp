/*
 * Builds material descriptions of four kinds (file, layered, multi-pass, program) and turns them
 * into stage records for the back ends. Each creator fills a new description, then searches the
 * static table of its kind; on a match the new one is deleted and the old one returned, otherwise
 * the new one is entered and, except for files, its final flags and counts are derived.
 * DdiMaterialGetPassState finds a description by id and runs its BuildPass, with a fixed pass to
 * fall back on. The tables hold plain pointers without references, so each destructor has to take
 * its description out.
 */
#include "Engine/graphics/GrMatDesc.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Engine/graphics/GrMatFile.h"
#include "Engine/graphics/GrMatIntern.h"

namespace {

// Marks an absent texture, transform or program. Adding 1 wraps to 0, so it can't raise a count
// computed as the highest index plus one.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Fills the args, uv set and transform of the record that closes a pass. It is positive as a
// signed number, so IsNegative doesn't filter it out and loops that count uv sets must skip it.
constexpr uint32_t kWild = 0x7FFFFFFFu;

// The construction flags each description is shared by (its flags may grow
// afterwards: finalising, or the bits of its file).
struct Keyed {
    GrMatDesc* desc;
    uint32_t keyFlags;
};

struct State {
    Array<Keyed> files, layered, multi, programs;
};

State& pState() {
    static State s;
    return s;
}

// A duplicate deleted by its creator was never entered, so finding nothing is normal. The order of
// a table carries no meaning, which allows the unordered removal.
void Remove(Array<Keyed>& table, GrMatDesc* d) {
    for (uint32_t i = 0; i < table.Count(); ++i)
        if (table[i].desc == d) {
            table.RemoveUnordered(i);
            return;
        }
}

// Low byte first whatever the host order: 0x01020304 is appended as 04 03 02 01.
void PutWord(Array<uint8_t>& bytes, uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.Append(static_cast<uint8_t>(w >> (8 * i)));
}

// Programs and file data are keyed by address. A description holds a reference to them, so an
// address can't pass to another object while the description is in its table.
void PutPtr(Array<uint8_t>& bytes, const void* p) {
    const auto v = reinterpret_cast<uintptr_t>(p);
    for (uint32_t i = 0; i < sizeof(v); ++i) bytes.Append(static_cast<uint8_t>(v >> (8 * i)));
}

// Uv sets travel as unsigned words but may be negative: 0xFFFFFFFE is -2 and takes the special
// paths.
bool IsNegative(uint32_t v) { return static_cast<int32_t>(v) < 0; }

// Maps 17..22 to 1, 2, 4, 5, 7 and 8, so 19 becomes 4; other values pass unchanged.
uint32_t TranslateBlend(uint32_t b) {
    static const uint8_t kMap[6] = {1, 2, 4, 5, 7, 8};
    return b >= 17 && b <= 22 ? kMap[b - 17] : b;
}

// A complete single pass: one stage without a texture, then the closing record, marked by alpha op
// 24, with blend 0.
const GrMatStage kFallback[2] = {
    {16, 0, 16, 0, kNone, kNone, kNone, kNone, kNone},
    {0, 0, 24, 0, kNone, kNone, kNone, kNone, kNone},
};

template <class T>
bool SameArray(const Array<T>& a, const Array<T>& b) {
    // Empty arrays match without the memcmp call, which must not be given a null pointer even for
    // zero bytes.
    return a.Count() == b.Count() &&
           (a.Count() == 0 || std::memcmp(a.Data(), b.Data(), a.Bytes()) == 0);
}

// The uv set and transform of one file layer for the args selection.
struct FileLayers {
    const GrMatLayers* layers;
    const Array<uint32_t>* map;
};

bool FileLayer(void* context, uint32_t layer, uint32_t* texture, uint32_t* uvSet,
               uint32_t* transform) {
    const FileLayers& f = *static_cast<FileLayers*>(context);
    if (layer >= f.layers->ops.Count()) return false;
    *texture = f.layers->textures[layer];
    *uvSet = f.layers->uvSets[layer];
    // The file stores an index into the material's transform map, not a transform: with the map
    // {5, 7} a stored 1 yields 7. kNone passes through unmapped.
    const uint32_t t = f.layers->transforms[layer];
    if (t == kNone) {
        *transform = kNone;
    } else {
        if (t >= f.map->Count()) return false;  // beyond the material's transform map
        *transform = (*f.map)[t];
    }
    return true;
}

// Counterpart of FileLayer for layered descriptions: the layer's own index serves as its texture
// number, and transforms are used directly because there is no map.
bool LayeredLayer(void* context, uint32_t layer, uint32_t* texture, uint32_t* uvSet,
                  uint32_t* transform) {
    const auto& d = *static_cast<GrMatLayerDesc*>(context);
    if (layer >= d.ops.Count()) return false;
    *texture = layer;
    *uvSet = d.uvSets[layer];
    *transform = d.transforms[layer];
    return true;
}

}  // namespace

// By default each bit is set at every level; file descriptions answer with stored masks instead.
uint32_t GrMatDesc::TextureMask(uint32_t) { return 0xFFFFFFFFu; }

// ---- File descriptions ----------------------------------------------------------

GrMatFileDesc::~GrMatFileDesc() {
    // The table entry goes first, while the description is still whole, then the reference taken
    // in GrMatDescCreateFile is given back.
    Remove(pState().files, this);
    if (data) data->Release();
}

bool GrMatFileDesc::BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                              uint32_t* isLast) {
    // Layers are read from the file data again on each call, so the flag changes below touch only
    // this local copy.
    GrMatLayers layers;
    if (!GrMatReadLayers(data, &layers)) return false;
    const uint32_t n = layers.ops.Count();
    for (uint32_t i = 0; i < n; ++i) {
        // Bit 0x1000000 marks a negative uv set, and bit 0x1000 is kept only with one. The layered
        // and multi-pass creators apply the same rule when they store their flags.
        if (IsNegative(layers.uvSets[i]))
            layers.flags[i] |= 0x1000000;
        else
            layers.flags[i] &= ~0x1000u;
    }
    // On entry recordCounts[pass] is the room in out, on success the number of records written.
    // The room is put back on failure because the stage builder gets the array to change.
    const uint32_t limit = recordCounts[pass];
    if (!GrStageBuildPass(n, layers.ops.Data(), layers.flags.Data(), pass, recordCounts, out,
                          isLast)) {
        recordCounts[pass] = limit;
        return false;
    }
    FileLayers context{&layers, &transformMap};
    if (!GrStageSelectArgs(out, recordCounts[pass], FileLayer, &context)) {
        recordCounts[pass] = limit;
        return false;
    }
    return true;
}

// Levels from 3 upwards share the last mask: level 7 reads masks[3].
uint32_t GrMatFileDesc::TextureMask(uint32_t level) {
    // The masks were stored when a material over the data was resolved.
    return data->masks[level < 4 ? level : 3];
}

GrMatDesc* GrMatDescCreateFile(GrMatData* data, uint32_t mapCount, const uint32_t* map,
                               uint32_t descFlags) {
    ASSERT(data != nullptr);
    ASSERT(mapCount == 0 || map != nullptr);
    auto* d = new GrMatFileDesc;
    d->data = data;
    data->AddRef();
    if (mapCount) d->transformMap.Append(map, mapCount);
    d->flags = descFlags;
    // The count is the highest mapped index plus one, so the map {0, 4} gives 5. An entry of
    // 0xFFFFFFFF wraps to 0 and adds nothing.
    for (uint32_t i = 0; i < mapCount; ++i)
        if (map[i] + 1 > d->transformCount) d->transformCount = map[i] + 1;
    // File descriptions take their id at once.
    GrIdRegister(d, GR_ID_MATERIAL_DESC);
    Array<uint8_t> key;
    PutPtr(key, data);
    key.Append(reinterpret_cast<const uint8_t*>(d->transformMap.Data()), d->transformMap.Bytes());
    d->hash = HashKeyBytes(key.Data(), key.Count());
    // Only the identity bits separate descriptions. When an entry is shared, it keeps the flags it
    // already has and the other bits of descFlags are dropped.
    const uint32_t keyFlags = descFlags & kGrMatDescIdentityMask;
    for (const Keyed& k : pState().files) {
        auto* e = static_cast<GrMatFileDesc*>(k.desc);
        if (e->hash == d->hash && k.keyFlags == keyFlags && e->data == data) {
            // Deleting the duplicate also gives back its reference to data. The entry is returned
            // without a reference being added for the caller.
            delete d;
            return e;
        }
    }
    pState().files.Append(Keyed{d, keyFlags});
    return d;
}

// ---- Layered descriptions -------------------------------------------------------

GrMatLayerDesc::~GrMatLayerDesc() { Remove(pState().layered, this); }

bool GrMatLayerDesc::BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                               uint32_t* isLast) {
    const bool built = GrStageBuildPass(ops.Count(), ops.Data(), layerFlags.Data(), pass,
                                        recordCounts, out, isLast);
    // The layers come from the calling code and not from a file, so a setup that can't be built
    // counts as a programming error and is asserted.
    ASSERTMSG(built, "layered material breaks the stage setup");
    return GrStageSelectArgs(out, recordCounts[pass], LayeredLayer, this);
}

GrMatDesc* GrMatDescCreateLayered(uint32_t count, const uint32_t* ops, const uint32_t* layerFlags,
                                  const uint32_t* uvSets, const uint32_t* transforms,
                                  uint32_t descFlags) {
    ASSERT(count >= 1 && ops != nullptr);
    auto* d = new GrMatLayerDesc;
    d->flags = descFlags;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t op = ops[i];
        ASSERTMSG(op < 16, "layer op out of range");
        uint32_t f = layerFlags ? layerFlags[i] : 0;
        const uint32_t uv = uvSets ? uvSets[i] : 0;
        uint32_t t = transforms ? transforms[i] : 0;
        // Bit 0x40000 survives only with the ops 1, 2, 4, 5, 7 and 8. Clearing it before the
        // comparison lets layers that differ only in a meaningless bit share a description.
        if (!(op == 1 || op == 2 || op == 4 || op == 5 || op == 7 || op == 8)) f &= ~0x40000u;
        if (IsNegative(uv))
            f |= 0x1000000;
        else
            f &= ~0x1000u;
        // Without flag 0x800 a layer has no transform, so whatever the caller passed is replaced
        // and can't split equal materials.
        if (!(f & 0x800)) t = kNone;
        d->ops.Append(op);
        d->uvSets.Append(uv);
        d->transforms.Append(t);
        d->layerFlags.Append(f);
    }
    const uint32_t keyFlags = descFlags & kGrMatDescIdentityMask;
    Array<uint8_t> key;
    PutWord(key, keyFlags);
    // Layers are hashed from last to first and only by the low byte of each value. Flags 0x800 and
    // 0 therefore hash alike, and the full array comparison below has to tell them apart.
    for (uint32_t i = count; i-- > 0;) {
        key.Append(static_cast<uint8_t>(d->ops[i]));
        key.Append(static_cast<uint8_t>(d->uvSets[i]));
        key.Append(static_cast<uint8_t>(d->transforms[i]));
        key.Append(static_cast<uint8_t>(d->layerFlags[i]));
    }
    d->hash = HashKeyBytes(key.Data(), key.Count());
    for (const Keyed& k : pState().layered) {
        auto* e = static_cast<GrMatLayerDesc*>(k.desc);
        if (e->hash == d->hash && k.keyFlags == keyFlags && SameArray(e->ops, d->ops) &&
            SameArray(e->uvSets, d->uvSets) && SameArray(e->transforms, d->transforms) &&
            SameArray(e->layerFlags, d->layerFlags)) {
            delete d;
            return e;
        }
    }
    pState().layered.Append(Keyed{d, keyFlags});
    GrIdRegister(d, GR_ID_MATERIAL_DESC);

    // Finalising.
    uint32_t f = descFlags & kGrMatDescIdentityMask;
    // Only the identity bits of descFlags are carried over; the rest of the flags is derived from
    // the layers.
    uint32_t uvCount = 0, transformCount = 0;
    bool anyWithout18 = false, anyOpDiffers = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t lf = d->layerFlags[i];
        const uint32_t uv = d->uvSets[i];
        // Highest non-negative uv set plus one: sets 0 and 2 give 3, and a negative set adds
        // nothing.
        if (!IsNegative(uv) && uv + 1 > uvCount) uvCount = uv + 1;
        if ((lf & 0x800) && d->transforms[i] + 1 > transformCount)
            transformCount = d->transforms[i] + 1;
        if (uv == static_cast<uint32_t>(-2) || uv == static_cast<uint32_t>(-3)) f |= 0x100000;
        // Bit 0x100000 takes precedence: a layer that has it and one of the 0x18 bits adds 0x40000
        // but not 0x20000.
        if (lf & 0x100000)
            f |= 0x40000;
        else if (lf & 0x18)
            f |= 0x20000;
        if (lf & 0x60) f |= 0x80000;
        if (!(lf & 0x40000)) anyWithout18 = true;
        if (d->ops[i] != d->ops[0]) anyOpDiffers = true;
        if (lf & 0x400000) f |= 0x40000000;
    }
    // A first op of 0 skips this block. Otherwise 0x4000000 needs two things: neither the first
    // nor the last op is 1 or 2, and at least one layer lacks 0x40000.
    if (d->ops[0] != 0) {
        f |= 0x8000000;
        const uint32_t first = d->ops[0], last = d->ops[count - 1];
        const bool edgeOp = first == 1 || first == 2 || last == 1 || last == 2;
        if (!edgeOp && anyWithout18) f |= 0x4000000;
    }
    // Two layers of op 3 stay without 0x400000; ops 3 and 4 get it because they differ, and a lone
    // op 4 because it is neither 3 nor 13.
    if ((f & 0x4000000) && ((d->ops[0] != 3 && d->ops[0] != 13) || anyOpDiffers)) f |= 0x400000;
    d->flags = f;
    d->uvSetCount = uvCount;
    d->transformCount = transformCount;
    return d;
}

// ---- Multi-pass and program descriptions ----------------------------------------

GrMatRecordDesc::~GrMatRecordDesc() {
    // The programs flag picks the table, so it must be set before a description can be entered or
    // deleted.
    Remove(programs ? pState().programs : pState().multi, this);
    for (GrProgram* p : pixelPrograms) p->Release();
    // There is one vertex entry per pass, null where the pass has no vertex program.
    for (GrProgram* p : vertexPrograms)
        if (p) p->Release();
}

bool GrMatRecordDesc::BuildPass(uint32_t pass, uint32_t* recordCounts, GrMatStage* out,
                                uint32_t* isLast) {
    if (pass >= recordsPerPass.Count()) return false;
    // Records of all passes lie in one array, so a pass starts after the sum of the earlier
    // counts: with {3, 2} pass 1 copies the two records from index 3.
    uint32_t first = 0;
    for (uint32_t p = 0; p < pass; ++p) first += recordsPerPass[p];
    const uint32_t n = recordsPerPass[pass];
    // Too little room fails before anything is written, leaving the caller's count as it was.
    if (recordCounts[pass] < n) return false;
    std::memcpy(out, records.Data() + first, n * sizeof(GrMatStage));
    recordCounts[pass] = n;
    *isLast = pass + 1 == recordsPerPass.Count() ? 1 : 0;
    return true;
}

GrMatDesc* GrMatDescCreateMultiPass(uint32_t passCount, const uint32_t* passBlend,
                                    const uint32_t* passStageCounts, uint32_t stageCount,
                                    const uint32_t* stageArgs, const uint32_t* stageTextures,
                                    const uint32_t* colorOps, const uint32_t* alphaOps,
                                    const uint32_t* stageFlags, const uint32_t* uvSets,
                                    const uint32_t* transforms, uint32_t descFlags) {
    ASSERT(passCount != 0 && stageCount != 0);
    ASSERT(passBlend && passStageCounts && stageArgs && stageTextures && colorOps && alphaOps);
    auto* d = new GrMatRecordDesc;
    d->flags = descFlags;
    uint32_t s = 0;
    for (uint32_t p = 0; p < passCount; ++p) {
        // Collects bits 0x400000 and 0x80000 within one pass: a stage that has them hands them to
        // the later stages and to the closing record. Each pass starts again from 0.
        uint32_t gathered = 0;
        // s runs on across the passes, so the per-stage arrays are read as one sequence; this
        // check keeps it inside them.
        ASSERTMSG(s + passStageCounts[p] <= stageCount, "more stages in the passes than given");
        for (uint32_t k = 0; k < passStageCounts[p]; ++k, ++s) {
            // Ops stay below 24 because alpha op 24 is what identifies a closing record.
            ASSERTMSG(colorOps[s] < 24 && alphaOps[s] < 24, "stage op out of range");
            uint32_t f = (stageFlags ? stageFlags[s] : 0) | gathered;
            const uint32_t uv = uvSets ? uvSets[s] : 0;
            if (IsNegative(uv))
                f |= 0x1000000;
            else
                f &= ~0x1000u;
            if (colorOps[s] == 23 || alphaOps[s] == 23) f |= 0x800000;
            const uint32_t t = (f & 0x800) ? (transforms ? transforms[s] : 0) : kNone;
            d->records.Append(GrMatStage{stageArgs[s], colorOps[s], alphaOps[s], f,
                                         stageTextures[s], uv, t, kNone, kNone});
            gathered |= f & 0x480000;
        }
        ASSERTMSG(passBlend[p] < 24, "pass blend out of range");
        // The closing record carries the blend of the pass in its color op. It adds one to the
        // pass, so two stages make three records.
        d->records.Append(GrMatStage{kWild, TranslateBlend(passBlend[p]), 24, gathered, kNone,
                                     kWild, kWild, kNone, kNone});
        d->recordsPerPass.Append(passStageCounts[p] + 1);
    }
    const uint32_t keyFlags = descFlags & kGrMatDescIdentityMask;
    // The flags and the split into passes are left out of the hash and compared separately below.
    d->hash = HashKeyBytes(d->records.Data(), d->records.Bytes());
    for (const Keyed& k : pState().multi) {
        auto* e = static_cast<GrMatRecordDesc*>(k.desc);
        if (e->hash == d->hash && k.keyFlags == keyFlags &&
            SameArray(e->recordsPerPass, d->recordsPerPass) && SameArray(e->records, d->records)) {
            delete d;
            return e;
        }
    }
    pState().multi.Append(Keyed{d, keyFlags});
    GrIdRegister(d, GR_ID_MATERIAL_DESC);

    // Finalising.
    uint32_t f = descFlags & kGrMatDescIdentityMask;
    uint32_t uvCount = 0, transformCount = 0, usedUv = 0;
    for (const GrMatStage& r : d->records) {
        // Closing records have no texture coordinates, and their kWild uv set would count as a
        // huge index.
        if (r.alphaOp == 24) continue;
        if (!IsNegative(r.uvSet)) {
            if (r.uvSet + 1 > uvCount) uvCount = r.uvSet + 1;
            if (r.uvSet < 32) usedUv |= 1u << r.uvSet;
        }
        if ((r.stageFlags & 0x800) && r.transform + 1 > transformCount)
            transformCount = r.transform + 1;
        if (r.colorOp == 23 || r.alphaOp == 23) f |= 0x4000;
        if (r.uvSet == static_cast<uint32_t>(-2) || r.uvSet == static_cast<uint32_t>(-3))
            f |= 0x100000;
        if (r.args & 0x30C) f |= 0x20000;
        if (r.args & 0xC30) f |= 0x80000;
    }
    // Sets 0 and 2 alone give uvCount 3 and usedUv 5 where 7 is needed, so the assertion fires.
    // The count 32 has its own case because shifting a 32-bit value by 32 is undefined.
    ASSERTMSG(uvCount <= 32 && usedUv == (uvCount == 32 ? 0xFFFFFFFFu : (1u << uvCount) - 1),
              "texture coordinate sets with gaps");
    // Set at first, then cleared if any pass blends with 0.
    f |= 0x8000000;
    for (const GrMatStage& r : d->records)
        if (r.alphaOp == 24 && r.colorOp == 0) f &= ~0x8000000u;
    // Remembers, up to the closing record, whether the latest stage with an alpha op other than 16
    // has bit 0x40000. It must be cleared after each pass, or a pass without such a stage would
    // inherit the answer.
    bool r18 = false;
    for (const GrMatStage& r : d->records) {
        if (r.alphaOp == 24) {
            const uint32_t b = r.colorOp;
            if (b == 0) {
                // A pass with blend 0 settles the matter: the bit is cleared and the scan ends, so
                // later passes can't set it again.
                f &= ~0x4000000u;
                break;
            }
            if (!(b == 1 || b == 2 || b == 16 || b == 17 || b == 18) && !r18) f |= 0x4000000;
            r18 = false;
        } else if (r.alphaOp != 16) {
            r18 = (r.stageFlags & 0x40000) != 0;
        }
    }
    if (f & 0x4000000) {
        // Despite the name it holds the blend of the pass just before. Blends 3, 3 leave 0x400000
        // unset, while 3, 13 set it because they differ.
        uint32_t firstBlend = kNone;
        for (const GrMatStage& r : d->records) {
            if (r.alphaOp != 24) continue;
            if ((r.colorOp != 3 && r.colorOp != 13) ||
                (firstBlend != kNone && firstBlend != r.colorOp))
                f |= 0x400000;
            firstBlend = r.colorOp;
        }
    }
    for (const GrMatStage& r : d->records)
        if (r.stageFlags & 0x400000) f |= 0x40000000;
    d->flags = f;
    d->uvSetCount = uvCount;
    d->transformCount = transformCount;
    return d;
}

GrMatDesc* GrMatDescCreatePrograms(uint32_t passCount, GrProgram* const* pixelPrograms,
                                   GrProgram* const* vertexPrograms,
                                   const uint32_t* texturesPerPass, const uint32_t* stageFlags,
                                   const uint32_t* uvSets, const uint32_t* transforms,
                                   const uint32_t* passBlend, uint32_t translated) {
    ASSERT(passCount != 0 && pixelPrograms && texturesPerPass && passBlend);
    auto* d = new GrMatRecordDesc;
    d->programs = true;
    // Bits of translated outside the mask stay out of the key flags and are added back when the
    // flags are finalised, so they don't keep otherwise equal materials apart.
    d->flags = (translated & 0x2381B9FEu) | 0x10000000u | (vertexPrograms ? 0x20000000u : 0);
    uint32_t s = 0;
    for (uint32_t p = 0; p < passCount; ++p) {
        ASSERT(pixelPrograms[p] != nullptr);
        for (uint32_t k = 0; k < texturesPerPass[p]; ++k, ++s) {
            uint32_t f = stageFlags ? stageFlags[s] : 0;
            const uint32_t uv = uvSets ? uvSets[s] : 0;
            if (IsNegative(uv)) f |= 0x1000000;
            const uint32_t t = (f & 0x800) ? (transforms ? transforms[s] : 0) : kNone;
            // The texture number is s, which does not restart per pass: with {2, 1} textures the
            // first pass uses 0 and 1, the second 2.
            d->records.Append(GrMatStage{3, 0, 16, f, s, uv, t, kNone, kNone});
        }
        ASSERTMSG(passBlend[p] < 24, "pass blend out of range");
        GrProgram* vp = vertexPrograms ? vertexPrograms[p] : nullptr;
        d->records.Append(GrMatStage{kWild, passBlend[p], 24, 0, kNone, kWild, kWild,
                                     pixelPrograms[p]->Id(), vp ? vp->Id() : kNone});
        d->recordsPerPass.Append(texturesPerPass[p] + 1);
        d->texturesPerPass.Append(texturesPerPass[p]);
        d->pixelPrograms.Append(pixelPrograms[p]);
        // The description takes its own reference to each program; its destructor gives it back,
        // also when a duplicate is deleted below.
        pixelPrograms[p]->AddRef();
        d->vertexPrograms.Append(vp);
        if (vp) vp->AddRef();
    }
    const uint32_t keyFlags = d->flags & kGrMatDescIdentityMask;
    Array<uint8_t> key(reinterpret_cast<const uint8_t*>(d->records.Data()), d->records.Bytes());
    PutWord(key, keyFlags);
    key.Append(reinterpret_cast<const uint8_t*>(d->texturesPerPass.Data()),
               d->texturesPerPass.Bytes());
    for (GrProgram* p : d->pixelPrograms) PutPtr(key, p);
    for (GrProgram* p : d->vertexPrograms) PutPtr(key, p);
    d->hash = HashKeyBytes(key.Data(), key.Count());
    for (const Keyed& k : pState().programs) {
        auto* e = static_cast<GrMatRecordDesc*>(k.desc);
        if (e->hash != d->hash || k.keyFlags != keyFlags ||
            !SameArray(e->texturesPerPass, d->texturesPerPass) ||
            !SameArray(e->pixelPrograms, d->pixelPrograms) ||
            !SameArray(e->vertexPrograms, d->vertexPrograms) ||
            e->records.Count() != d->records.Count())
            continue;
        bool equal = true;
        for (uint32_t i = 0; equal && i < d->records.Count(); ++i) {
            const GrMatStage &a = e->records[i], &b = d->records[i];
            // Four fields are enough. The others are constant, follow from the position once the
            // texture counts match, or are ids of programs already compared by pointer.
            equal = a.colorOp == b.colorOp && a.uvSet == b.uvSet && a.stageFlags == b.stageFlags &&
                    a.transform == b.transform;
        }
        if (equal) {
            delete d;
            return e;
        }
    }
    pState().programs.Append(Keyed{d, keyFlags});
    GrIdRegister(d, GR_ID_MATERIAL_DESC);

    // Finalising.
    uint32_t f = (d->flags & kGrMatDescIdentityMask) | translated;
    ASSERTMSG(d->records.Count() != 0, "program material without records");
    // Each pass ends with its closing record, so index recordsPerPass[0] - 1 holds the blend of
    // the first pass. A first blend of 0, 1 or 2 doesn't set 0x4000000 here.
    const uint32_t firstBlend = d->records[d->recordsPerPass[0] - 1].colorOp;
    if (firstBlend > 2) f |= 0x4000000;
    uint32_t uvCount = 0, transformCount = 0;
    for (const GrMatStage& r : d->records) {
        if (r.alphaOp == 24) {
            if ((f & 0x4000000) && r.colorOp != 3 && r.colorOp != 13) f |= 0x400000;
            continue;
        }
        if (!IsNegative(r.uvSet) && r.uvSet != kWild && r.uvSet + 1 > uvCount)
            uvCount = r.uvSet + 1;
        if ((r.stageFlags & 0x800) && r.transform + 1 > transformCount)
            transformCount = r.transform + 1;
        if (r.stageFlags & 0x800000) f |= 0x4000;
    }
    d->flags = f;
    d->uvSetCount = uvCount;
    d->transformCount = transformCount;
    return d;
}

// ---- Callbacks --------------------------------------------------------------------

uint32_t DdiMaterialGetPassState(uint32_t descriptionId, uint32_t pass, uint32_t* recordCounts,
                                 GrMatStage* out, uint32_t* descriptionFlags, uint32_t* isLast) {
    auto* d = static_cast<GrMatDesc*>(GrIdLookup(GR_ID_MATERIAL_DESC, descriptionId));
    // The fallback writes two records, so the caller must provide that much room even if the real
    // pass needs less.
    ASSERTMSG(recordCounts[pass] >= 2, "pass record buffer below two records");
    *descriptionFlags = d->flags;
    if (d->BuildPass(pass, recordCounts, out, isLast)) return 1;
    // Replaces whatever a failed build left in out. The 0 returned tells the caller, while
    // descriptionFlags still describe the requested material.
    std::memcpy(out, kFallback, sizeof(kFallback));
    recordCounts[pass] = 2;
    *isLast = 1;
    return 0;
}

const void* DdiMaterialGetProgram(uint32_t descriptionId, uint32_t tag, uint32_t* descriptionFlags,
                                  uint32_t* transformMapCount, const uint32_t** transformMap) {
    auto* d = static_cast<GrMatDesc*>(GrIdLookup(GR_ID_MATERIAL_DESC, descriptionId));
    // The cast below holds only for file descriptions, so the kind is checked first. The map
    // pointer handed out belongs to the description and is valid no longer than it.
    ASSERTMSG(d->IsFileBased(), "chunk asked of a description without file data");
    auto* f = static_cast<GrMatFileDesc*>(d);
    *descriptionFlags = f->flags;
    *transformMapCount = f->transformMap.Count();
    *transformMap = f->transformMap.Data();
    return GrMatFindChunk(f->data, tag, nullptr);
}

uint32_t DdiMaterialIsReady(uint32_t descriptionId) {
    auto* d = static_cast<GrMatDesc*>(GrIdLookup(GR_ID_MATERIAL_DESC, descriptionId));
    return d->IsFileBased() ? 1 : 0;
}

// Counts table entries, so materials that share a description count once.
uint32_t GrMatDescCount() {
    const State& s = pState();
    return s.files.Count() + s.layered.Count() + s.multi.Count() + s.programs.Count();
}

// Only the tables are emptied; the descriptions they point to are neither deleted nor released
// here.
void GrMatDescShutdown() {
    State& s = pState();
    s.files.Free();
    s.layered.Free();
    s.multi.Free();
    s.programs.Free();
}
