#pragma once
// Skeleton compaction of a combined model: only the bones that the merged
// geometry and the link locations need are kept, in their stored order.
// Bones that skin vertices get a vertex palette index (their place among the
// skinning bones); every kept bone gets a new index, and its hierarchy word
// is rewritten from a parent index into the number of ancestor-stack entries
// to leave before the bone, with its link-location count and a flag for
// bones that skin nothing.
//
//   std::vector<CombineBoneUsage> usage(anim->boneCount);
//   usage[b].state = COMBINE_BONE_SKINS;  // per bone the merged geometry uses
//   uint32_t kept, word = anim->boneWord, palette;
//   if (!CombineCompactSkeleton(anim->boneCount, anim->bones, usage.data(), &kept, &word,
//                               &palette)) { /* broken hierarchy */ }
//   MdlBone* bones = CombineCompactBones(usage.data(), anim->boneCount, anim->bones, kept);

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/model/MdlData.h"

enum : uint32_t {
    COMBINE_BONE_UNUSED = 0,
    COMBINE_BONE_SKINS = 1,   // skins vertices (or cloth, or a cloud)
    COMBINE_BONE_NEEDED = 2,  // a link location's bone, or an ancestor of a needed bone
};

// Hierarchy word of a compacted bone.
enum : uint32_t {
    COMBINE_HIER_POP_MASK = 0xFF,
    COMBINE_HIER_LINK_SHIFT = 8,
    COMBINE_HIER_NO_SKIN = 0x10000000,
    COMBINE_HIER_KEEP = 0xC0000000,
};

// Why one bone of the base skeleton is needed, and where it goes.
struct CombineBoneUsage {
    uint32_t words[3] = {};  // the bone's words 0-2
    uint32_t hierarchy = 0;  // the new hierarchy word
    uint32_t state = COMBINE_BONE_UNUSED;
    int32_t newIndex = -1;
    int32_t palette = -1;
    uint32_t linkCount = 0;
};

// Marks the ancestors of kept bones, numbers the kept bones and the skinning
// ones, and writes each kept bone's new hierarchy word. Bits 0-7 of
// *skeletonWord become the final ancestor-stack depth. Returns false, with
// *skeletonWord unchanged, when the hierarchy is broken (a parent after its
// child or off the stack, more than 255 entries popped or left, a state
// other than the three, 31 or more link locations on one bone).
bool CombineCompactSkeleton(uint32_t boneCount, const MdlBone* bones, CombineBoneUsage* usage,
                            uint32_t* newCount, uint32_t* skeletonWord, uint32_t* paletteCount);

// The kept bones as one new block (MemAlloc) of newCount records followed
// by copies of their key blocks: words 0-3 from the usage table, the keys
// from the old record.
MdlBone* CombineCompactBones(const CombineBoneUsage* usage, uint32_t oldCount, const MdlBone* bones,
                             uint32_t newCount);

// The bone-list records renumbered into one new table block: every bone
// number b (bone b - 1) becomes that bone's new index + 1, or 0 when it was
// removed. False (out untouched) when a number is 0 or above boneCount.
bool CombineRemapBoneLists(const CombineBoneUsage* usage, uint32_t boneCount, const MdlTable& in,
                           MdlTable* out);

// The stage records that the given ids name (the first record carrying each
// id), in their stored order, as one new block with their key blocks; null
// when none is kept.
AnimStageRecord* CombineCompactStageRecords(const std::vector<uint32_t>& ids,
                                            const AnimStageRecord* records, uint32_t count,
                                            uint32_t* newCount);

// A model name as messages show it: an archive name as "%#08x" of its id.
std::string MdlCombineDisplayName(const char16_t* name);
