/*
 * Turns the binary animation data of a model into the arrays of a CMdlAnimData. ModelAnimParse
 * reads the fixed header, then runs a list of table readers over one shared ByteReader. The tables
 * carry no offsets, so each reader starts where the one before stopped and their order is the
 * layout of the data. A reader returns 0 or its own MDL_LOAD code, and the first code ends the
 * parse. Afterwards flags and the impostor distance are derived from what was loaded.
 */
#include "Engine/model/MdlAnim.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/model/MdlGeom.h"
#include "Engine/model/MdlTable.h"

namespace {

// The header counts that size the tables; other header values go straight into CMdlAnimData.
struct AnimHeader {
    uint32_t boundsCount;
    uint32_t sequenceCount;
    uint32_t boneCount;
    uint32_t linkCount;
    uint32_t visCount;
    uint32_t tagCount;
    uint32_t pairCount;
    uint32_t soundCount;
    uint32_t soundTargetCount;
    uint32_t texAnimCount;
    uint32_t list1Count;
    uint32_t boneListCount;
    uint32_t list3Count, list4Count, list5Count, list6Count;
};

// With no records the bounds in a stay as they were, and that is not an error.
uint32_t pReadBounds(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.boundsCount;
    const ByteReader table = r.Sub(16ull * n);
    if (!r.Ok()) return MDL_LOAD_BOUNDS_TABLE;
    if (n == 0) return 0;
    // Record i: {u32 kind; f32 radius, top, bottom}.
    auto at = [&](uint32_t i) {
        ByteReader p = table;
        p.Skip(16ull * i);
        return p;
    };
    auto record = [&](uint32_t i) {
        ByteReader p = at(i);
        p.U32();
        MdlBounds b;
        b.radius = p.F32();
        b.top = p.F32();
        b.bottom = p.F32();
        return b;
    };
    // One cursor: kind k takes the record at the cursor when it has kind k,
    // else the first record.
    uint32_t cursor = 0;
    // Records are found only in ascending order of kind. For kinds 0 and 2: k = 0 takes record 0,
    // k = 1 sees kind 2 and falls back to record 0, and k = 2 takes record 1.
    for (uint32_t k = 0; k < 3; ++k) {
        if (cursor < n && at(cursor).U32() == k) {
            a->bounds[k] = record(cursor);
            ++cursor;
        } else {
            a->bounds[k] = record(0);
        }
    }
    return 0;
}

uint32_t pReadLinks(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.linkCount;
    ByteReader links = r.Sub(24ull * n);
    // Tested before allocating, so a count larger than the data can back never reaches ALLOC.
    if (!r.Ok()) return MDL_LOAD_LINKS;
    if (n == 0) return 0;
    a->links = static_cast<ModelLinkLocation*>(ALLOC(sizeof(ModelLinkLocation) * n));
    a->linkCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        ModelLinkLocation& l = a->links[i];
        l.id = links.U32();
        l.x = links.F32();
        l.y = links.F32();
        l.z = links.F32();
        l.bone = links.U32();
        l.visSlot = links.U32();
    }
    return 0;
}

// At least one bone is required. The keys vary in length, so a first pass over them checks and
// measures, and a second one sets each bone's pointer.
uint32_t pReadBones(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.boneCount;
    if (n == 0) return MDL_LOAD_BONES;
    ByteReader files = r.Sub(16ull * n);
    // Per bone: u16 position, rotation and scale key counts, then the keys
    // (16 bytes a position or scale key, 20 a rotation key).
    auto keySize = [](ByteReader& k) {
        // Reads the 6 bytes of counts and returns the length of the keys after them. Counts 2, 1,
        // 0 give 2 * 16 + 20 = 52, so the next bone starts 58 bytes on.
        uint64_t p = k.U16(), rot = k.U16(), s = k.U16();
        return (p + s) * 16 + rot * 20;
    };
    const size_t keysStart = r.Pos();
    for (uint32_t i = 0; i < n; ++i)
        if (!r.Skip(keySize(r))) return MDL_LOAD_BONES;
    if (!r.Ok()) return MDL_LOAD_BONES;
    ByteReader keys(r.Data() + keysStart, r.Pos() - keysStart);
    // Bones and key bytes share one block, so the keys live exactly as long as a->bones and don't
    // point into the input.
    auto* block = static_cast<uint8_t*>(ALLOC(sizeof(MdlBone) * n + keys.Size()));
    a->bones = reinterpret_cast<MdlBone*>(block);
    a->boneCount = n;
    uint8_t* copy = block + sizeof(MdlBone) * n;
    std::memcpy(copy, keys.Data(), keys.Size());
    for (uint32_t i = 0; i < n; ++i) {
        files.Bytes(a->bones[i].file, 16);
        // The pointer is taken before keySize moves the reader, so it addresses the counts and not
        // the first key. Records follow each other without padding, which is why pBoneHasKeys uses
        // byte loads.
        a->bones[i].keys = copy + keys.Pos();
        keys.Skip(keySize(keys));
    }
    return 0;
}

// These give MdlTableRead the length of the variable part behind a record's fixed head, from a
// count stored in that head. The products are 64-bit, so a huge count can't wrap to a small
// length.
uint64_t pVisTail(const uint8_t* head, void*) { return 4ull * ByteLoad32(head + 4); }
uint64_t pBoneListTail(const uint8_t* head, void*) { return 4ull * ByteLoad32(head + 12); }
uint64_t pListTail(const uint8_t* head, void* itemSize) {
    return uint64_t(ByteLoad32(head + 4)) * *static_cast<uint32_t*>(itemSize);
}

uint32_t pReadVisRecords(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    return MdlTableRead(r, h.visCount, 12, pVisTail, nullptr, &a->visSlotRecords)
               ? 0
               : MDL_LOAD_VIS_RECORDS;
}

// All times come first, then all values at one byte each. Times are signed, in units of 0.00001 s:
// 150000 becomes 1.5.
uint32_t pReadTags(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.tagCount;
    ByteReader ticks = r.Sub(4ull * n);
    const uint8_t* values = r.Take(n);
    if (!r.Ok()) return MDL_LOAD_TAGS;
    if (n == 0) return 0;
    a->tags = static_cast<MdlTag*>(ALLOC(sizeof(MdlTag) * n));
    a->tagCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        a->tags[i].value = values[i];
        a->tags[i].seconds = static_cast<float>(ticks.I32()) * 0.00001f;
    }
    return 0;
}

// Has to run after pReadTags, as it checks against a->tagCount and points into a->tags. At least
// one sequence is required.
uint32_t pReadSequences(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.sequenceCount;
    if (n == 0) return MDL_LOAD_SEQUENCES;
    // Packed size of a record: 1 + 3 * 4 + 2 * 1 + 2 * 4 bytes, read field by field.
    ByteReader q = r.Sub(23ull * n);
    if (!r.Ok()) return MDL_LOAD_SEQUENCES;
    a->sequences = static_cast<ModelSequence*>(ALLOC(sizeof(ModelSequence) * n));
    a->sequenceCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        ModelSequence& s = a->sequences[i];
        s.source = q.U8();
        s.animationId = q.U32();
        s.startTick = q.U32();
        s.endTick = q.U32();
        uint32_t first = q.U8();
        uint32_t endTag = q.U8();
        s.word = q.U32();
        s.flags = q.U32();
        // The tag range must lie within the tag table.
        if (first > endTag || endTag > a->tagCount) return MDL_LOAD_SEQUENCES;
        // endTag is exclusive: first 2 and endTag 5 give three tags starting at tags + 2. Without
        // a tag table only 0 and 0 pass the check.
        s.tagCount = endTag - first;
        s.tags = a->tags ? a->tags + first : nullptr;
    }
    return 0;
}

uint32_t pReadBoneLists(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    return MdlTableRead(r, h.boneListCount, 16, pBoneListTail, nullptr, &a->boneLists)
               ? 0
               : MDL_LOAD_BONE_LISTS;
}

uint32_t pReadSounds(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    uint64_t size = 22ull * h.soundCount + 12ull * h.soundTargetCount;
    if (!MdlBytesCopy(r, size, &a->sounds)) return MDL_LOAD_SOUNDS;
    a->soundCount = h.soundCount;
    a->soundTargetCount = h.soundTargetCount;
    // Targets lie in the same copied block behind the 22-byte sounds, so with 2 sounds they begin
    // at byte 44 and must not be freed by themselves.
    a->soundTargets = a->sounds ? a->sounds + 22 * h.soundCount : nullptr;
    return 0;
}

// Works like pReadBones, with one block for records and keys, but the table may be empty. Each key
// area starts with 4 bytes of counts.
uint32_t pReadTexAnims(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.texAnimCount;
    if (n == 0) return 0;
    ByteReader files = r.Sub(20ull * n);
    // Per record: u16 position and scale key counts, then 16-byte keys.
    auto keySize = [](ByteReader& k) {
        uint64_t p = k.U16(), s = k.U16();
        return (p + s) * 16;
    };
    const size_t keysStart = r.Pos();
    for (uint32_t i = 0; i < n; ++i)
        if (!r.Skip(keySize(r))) return MDL_LOAD_TEX_ANIMS;
    if (!r.Ok()) return MDL_LOAD_TEX_ANIMS;
    ByteReader keys(r.Data() + keysStart, r.Pos() - keysStart);
    auto* block = static_cast<uint8_t*>(ALLOC(sizeof(AnimStageRecord) * n + keys.Size()));
    a->texAnims = reinterpret_cast<AnimStageRecord*>(block);
    a->texAnimCount = n;
    uint8_t* copy = block + sizeof(AnimStageRecord) * n;
    std::memcpy(copy, keys.Data(), keys.Size());
    for (uint32_t i = 0; i < n; ++i) {
        files.Bytes(a->texAnims[i].file, 20);
        a->texAnims[i].keys = copy + keys.Pos();
        keys.Skip(keySize(keys));
    }
    return 0;
}

// Returns 1 on success, unlike the step functions, where 0 means success. The address of itemSize
// is lent to pListTail just for the call.
uint32_t pReadList(ByteReader& r, uint32_t count, uint32_t itemSize, MdlTable* out) {
    return MdlTableRead(r, count, 8, pListTail, &itemSize, out) ? 1 : 0;
}

uint32_t pReadLists(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    if (!pReadList(r, h.list1Count, 8, &a->list1)) return MDL_LOAD_LIST1;
    if (!pReadList(r, h.list3Count, 8, &a->list3)) return MDL_LOAD_LIST3;
    if (!pReadList(r, h.list4Count, 8, &a->list4)) return MDL_LOAD_LIST4;
    if (!pReadList(r, h.list5Count, 5, &a->list5)) return MDL_LOAD_LIST5;
    if (!pReadList(r, h.list6Count, 20, &a->list6)) return MDL_LOAD_LIST6;
    return 0;
}

uint32_t pReadPairs(ByteReader& r, CMdlAnimData* a, const AnimHeader& h) {
    const uint32_t n = h.pairCount;
    ByteReader words = r.Sub(4ull * n);
    const uint8_t* pairs = r.Take(8ull * n);
    if (!r.Ok()) return MDL_LOAD_PAIRS;
    if (n == 0) return 0;
    // One block of 12 bytes per pair: the words in front, the 8-byte pairs behind them. pairCount
    // comes from a 16-bit field, so the 32-bit products below can't overflow.
    auto* block = static_cast<uint8_t*>(ALLOC(12ull * n));
    a->pairWords = reinterpret_cast<uint32_t*>(block);
    a->pairCount = n;
    for (uint32_t i = 0; i < n; ++i) a->pairWords[i] = words.U32();
    a->pairs = block + 4 * n;
    std::memcpy(a->pairs, pairs, 8 * n);
    return 0;
}

bool pBoneHasKeys(const MdlBone& b) {
    return ByteLoad16(b.keys) != 0 || ByteLoad16(b.keys + 2) != 0 || ByteLoad16(b.keys + 4) != 0;
}

}  // namespace

// Missing or empty data returns 0 and leaves a untouched. After an error code, tables already
// loaded stay attached to a, so its owner still has to release them.
uint32_t ModelAnimParse(CMdlAnimData* a, const uint8_t* data, const uint8_t* end) {
    if (!data || data >= end) return 0;
    size_t size = static_cast<size_t>(end - data);
    if (size < 4) return MDL_LOAD_VERSION;
    // With the whole header known to be present, the reads below go without a check of their own.
    if (size < MDL_ANIM_HEADER_SIZE) return MDL_LOAD_HEADER;
    ByteReader r(data, size);
    AnimHeader h{};
    r.U32();  // version, checked by the caller
    r.U32();
    a->headerFlags = r.U32();
    a->modelSignature = r.U32();
    a->visSignature = r.U32();
    h.boundsCount = r.U32();
    h.sequenceCount = r.U32();
    a->animFlagsWord = r.U32();
    float distance = r.F32();
    a->wordC = r.U32();
    a->wordD = r.U32();
    h.boneCount = r.U32();
    a->boneWord = r.U32();
    h.linkCount = r.U32();
    h.visCount = r.U32();
    h.tagCount = r.U16();
    h.pairCount = r.U16();
    h.soundCount = r.U32();
    h.soundTargetCount = r.U32();
    h.texAnimCount = r.U32();
    r.U32();
    h.list1Count = r.U16();
    h.boneListCount = r.U16();
    h.list3Count = r.U8();
    h.list4Count = r.U8();
    h.list5Count = r.U8();
    h.list6Count = r.U8();

    using Step = uint32_t (*)(ByteReader&, CMdlAnimData*, const AnimHeader&);
    // Order matters twice: it follows the data, and the sequences need the tags loaded before
    // them.
    static const Step kSteps[] = {pReadBounds,   pReadLinks,     pReadBones,     pReadVisRecords,
                                  pReadTags,     pReadSequences, pReadBoneLists, pReadSounds,
                                  pReadTexAnims, pReadLists,     pReadPairs};
    for (Step step : kSteps) {
        if (uint32_t code = step(r, a, h)) return code;
    }

    if (a->headerFlags & 0x1) a->flags |= MDL_ANIM_FLAG4;
    if (a->headerFlags & 0x6) a->flags |= MDL_ANIM_IMPOSTOR;
    // A distance of 0, a negative one or NaN fails this test and is replaced by one derived from
    // the first bounds. Radius 300 and top 500 give 600 * 5.2083335 * 1.3032253, about 4073; the
    // result is kept within 3000..16000.
    if (distance > 0.0f) {
        a->impostorDistance = distance;
    } else {
        const MdlBounds& b = a->bounds[0];
        float d = std::max(2.0f * b.radius, b.top) * 5.2083335f * 1.3032253f;
        if (!(d >= 3000.0f)) d = 3000.0f;  // also a damaged (NaN) radius
        a->impostorDistance = d > 16000.0f ? 16000.0f : d;
    }
    // The model counts as static only if nothing listed here can change it over time. pReadBones
    // has ensured that bones[0] and its counts exist.
    bool isStatic = a->sequenceCount == 1 && a->visSlotRecords.count == 0 && a->boneCount == 1 &&
                    !pBoneHasKeys(a->bones[0]) && !(a->boneWord & 0x80000000u) &&
                    a->list1.count == 0 && a->texAnimCount == 0;
    if (!isStatic) a->flags |= MDL_ANIM_ANIMATED;
    return 0;
}
