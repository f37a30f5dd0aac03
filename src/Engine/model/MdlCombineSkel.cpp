/*
 * Packs the skeleton, bone lists and stage records of a combined model down to what is still in
 * use. CombineCompactSkeleton must run first: it writes the new indices and hierarchy words into
 * the caller's usage table, one entry per old bone, and CombineCompactBones and
 * CombineRemapBoneLists read them from there. Stage records are picked by id instead. The three
 * builders measure first, then allocate one block with the heads in front and the data behind.
 */
#include "Engine/model/MdlCombineSkel.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

namespace {

// Bytes of a bone's key block: u16 p, r, s, then 16-byte vector keys and
// 20-byte rotation keys.
size_t pBoneKeysSize(const MdlBone& b) {
    if (!b.keys) return 0;
    // With p = 2, r = 1 and s = 1 this gives 6 + 3 * 16 + 20 = 74 bytes.
    return 6 + (size_t(ByteLoad16(b.keys)) + ByteLoad16(b.keys + 4)) * 16 +
           size_t(ByteLoad16(b.keys + 2)) * 20;
}

// Bytes of a stage record's key block: u16 p, s, then 16-byte keys.
size_t pStageKeysSize(const AnimStageRecord& r) {
    if (!r.keys) return 0;
    return 4 + (size_t(ByteLoad16(r.keys)) + ByteLoad16(r.keys + 2)) * 16;
}

}  // namespace

// Runs two passes: backwards to spread the need to parents, then forwards to number the bones and
// turn parent numbers into pop counts. On false the usage table may already be partly rewritten,
// but none of the three outputs is.
bool CombineCompactSkeleton(uint32_t boneCount, const MdlBone* bones, CombineBoneUsage* usage,
                            uint32_t* newCount, uint32_t* skeletonWord, uint32_t* paletteCount) {
    // Children before parents carries the need up every chain of ancestors.
    uint32_t kept = 0;
    for (uint32_t i = boneCount; i-- > 0;) {
        CombineBoneUsage& u = usage[i];
        if (u.state == COMBINE_BONE_UNUSED) {
            u.palette = -1;
            continue;
        }
        ++kept;
        // The low byte holds the parent's number counted from 1, so 0 marks a root and the parent
        // sits at index parent - 1.
        const uint32_t parent = ByteLoad32(bones[i].file + 12) & 0xFF;
        if (parent == 0) continue;
        // A parent must come before its child.
        if (parent - 1 >= i) return false;
        // Only an unused parent is raised, so one that skins keeps its palette entry. The parent
        // has a lower index, so this loop still reaches it and passes the need on.
        if (usage[parent - 1].state == COMBINE_BONE_UNUSED)
            usage[parent - 1].state = COMBINE_BONE_NEEDED;
    }

    // Holds the numbers (index + 1) of the kept bones from a root down to the latest one.
    std::vector<uint32_t> stack;
    stack.reserve(boneCount);
    uint32_t next = 0, palette = 0;
    for (uint32_t i = 0; i < boneCount; ++i) {
        CombineBoneUsage& u = usage[i];
        uint32_t skinFlag;
        switch (u.state) {
            case COMBINE_BONE_UNUSED:
                u.newIndex = -1;
                u.palette = -1;
                continue;
            case COMBINE_BONE_SKINS:
                skinFlag = 0;
                break;
            case COMBINE_BONE_NEEDED:
                skinFlag = COMBINE_HIER_NO_SKIN;
                break;
            default:
                return false;
        }
        const uint32_t word = ByteLoad32(bones[i].file + 12);
        const uint32_t parent = word & 0xFF;
        uint32_t pop;
        if (parent == 0) {
            pop = uint32_t(stack.size());
        } else {
            // Searches down from the top for the parent; the entries above it are popped. With the
            // stack 1, 2, 3 and parent 1, at stops at 1 and pop is 2.
            size_t at = stack.size();
            while (at > 0 && stack[at - 1] != parent) --at;
            if (at == 0) return false;  // the parent is not an ancestor on the stack
            pop = uint32_t(stack.size() - at);
        }
        if (pop > 255 || u.linkCount >= 31) return false;
        stack.resize(stack.size() - pop);
        u.palette = skinFlag ? -1 : int32_t(palette++);
        u.newIndex = int32_t(next++);
        // A bone with 2 links, a pop of 1, no skinning and no top bits set gets 0x10000000 | 0x200
        // | 1 = 0x10000201.
        u.hierarchy =
            (word & COMBINE_HIER_KEEP) | skinFlag | (u.linkCount << COMBINE_HIER_LINK_SHIFT) | pop;
        stack.push_back(i + 1);
        for (uint32_t w = 0; w < 3; ++w) u.words[w] = ByteLoad32(bones[i].file + 4 * w);
    }
    if (stack.size() > 255) return false;
    *skeletonWord = (*skeletonWord & ~0xFFu) | uint32_t(stack.size());
    *newCount = kept;
    *paletteCount = palette;
    return true;
}

// newCount must be the count that CombineCompactSkeleton gave for this table, since the key space
// is measured over all kept bones whatever newCount says.
MdlBone* CombineCompactBones(const CombineBoneUsage* usage, uint32_t oldCount, const MdlBone* bones,
                             uint32_t newCount) {
    size_t keys = 0;
    for (uint32_t i = 0; i < oldCount; ++i) {
        if (usage[i].state != COMBINE_BONE_UNUSED) keys += pBoneKeysSize(bones[i]);
    }
    if (newCount == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(ALLOC(sizeof(MdlBone) * newCount + keys));
    auto* out = reinterpret_cast<MdlBone*>(block);
    uint8_t* at = block + sizeof(MdlBone) * newCount;
    uint32_t n = 0;
    for (uint32_t i = 0; i < oldCount && n < newCount; ++i) {
        const CombineBoneUsage& u = usage[i];
        if (u.state == COMBINE_BONE_UNUSED) continue;
        MdlBone& b = out[n++];
        for (uint32_t w = 0; w < 3; ++w) ByteStore32(b.file + 4 * w, u.words[w]);
        ByteStore32(b.file + 12, u.hierarchy);
        const size_t size = pBoneKeysSize(bones[i]);
        b.keys = size ? at : nullptr;
        if (size) std::memcpy(at, bones[i].keys, size);
        at += size;
    }
    return out;
}

bool CombineRemapBoneLists(const CombineBoneUsage* usage, uint32_t boneCount, const MdlTable& in,
                           MdlTable* out) {
    // The first pass checks every number before anything is allocated or *out is touched, so a
    // failure leaves nothing to undo. A record is 16 head bytes plus 4 per bone: 3 bones take 28.
    size_t bytes = 0;
    for (uint32_t r = 0; r < in.count; ++r) {
        const uint8_t* rec = in.records[r];
        const uint32_t n = ByteLoad32(rec + 12);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t b = ByteLoad32(rec + 16 + 4 * k);
            if (b == 0 || b > boneCount) return false;
        }
        bytes += 16 + 4 * size_t(n);
    }
    *out = MdlTable{};
    if (in.count == 0) return true;
    const size_t heads = sizeof(uint8_t*) * in.count;
    auto* block = static_cast<uint8_t*>(ALLOC(heads + bytes));
    out->records = reinterpret_cast<uint8_t**>(block);
    out->count = in.count;
    uint8_t* at = block + heads;
    for (uint32_t r = 0; r < in.count; ++r) {
        const uint8_t* rec = in.records[r];
        const uint32_t n = ByteLoad32(rec + 12);
        std::memcpy(at, rec, 16);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t b = ByteLoad32(rec + 16 + 4 * k);
            // A removed bone has newIndex -1, which becomes 0; a bone moved to index 4 becomes 5.
            ByteStore32(at + 16 + 4 * k, uint32_t(usage[b - 1].newIndex + 1));
        }
        out->records[r] = at;
        at += 16 + 4 * size_t(n);
    }
    return true;
}

AnimStageRecord* CombineCompactStageRecords(const std::vector<uint32_t>& ids,
                                            const AnimStageRecord* records, uint32_t count,
                                            uint32_t* newCount) {
    // Marking first and copying later keeps the stored order whatever the order of ids, and a
    // repeated id still yields one copy.
    std::vector<bool> marked(count);
    for (uint32_t id : ids) {
        if (id == 0) continue;
        for (uint32_t i = 0; i < count; ++i) {
            if (ByteLoad32(records[i].file + 16) == id) {
                marked[i] = true;
                break;
            }
        }
    }
    uint32_t n = 0;
    size_t keys = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!marked[i]) continue;
        ++n;
        keys += pStageKeysSize(records[i]);
    }
    *newCount = n;
    if (n == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(ALLOC(sizeof(AnimStageRecord) * n + keys));
    auto* out = reinterpret_cast<AnimStageRecord*>(block);
    uint8_t* at = block + sizeof(AnimStageRecord) * n;
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!marked[i]) continue;
        AnimStageRecord& r = out[k++];
        std::memcpy(r.file, records[i].file, sizeof r.file);
        const size_t size = pStageKeysSize(records[i]);
        r.keys = size ? at : nullptr;
        if (size) std::memcpy(at, records[i].keys, size);
        at += size;
    }
    return out;
}

std::string MdlCombineDisplayName(const char16_t* name) {
    // One UTF-16 unit needs at most 3 bytes in UTF-8; the extra byte is the terminator.
    char text[3 * FILE_PATH_CHARS + 1];
    if (!name) return {};
    if (FileId id = FileNameToId(name))
        StrPrintfA(text, sizeof(text), "%#08x", id);
    else
        StrUtf16ToUtf8(text, name, sizeof(text));
    return text;
}
