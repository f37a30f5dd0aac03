#pragma once
// Sequences of a model instance. An animation record holds one time line in
// ticks; a sequence row names a stretch of it by animation id (rows sorted
// by id; several rows may share one). Playing a row cross-fades from the
// old one over 0.2 s unless cut; an overlay plays a second row for a while
// with ramps; deformer layers play a row onto single bones; a looping row
// longer than 0.2 s blends its seam. Children that follow their parent's
// sequence are given the same animation id. Ids the model lacks go through
// one hop of the global alias table, then fall back to the first row.
//
//   ModelSetAnimationAliases(n, pairs);          // once, at start-up
//   ModelSetSequenceById(h, walkId, 0);          // cross-fade into the walk
//   ModelSetSequenceById(h, attackId, MDL_PLAY_ONCE | MDL_PLAY_CUT);
//   ModelBlendSequence(h, index, 0, 1.0f, 0.2f, 0.2f, 0.5f);  // an overlay
//   ModelAddLayer(h, breatheId, 1.0f, 0);
//
// A model without sequences ignores every play and layer call.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/model/MdlInst.h"

// Play flags.
enum : uint32_t {
    MDL_PLAY_FROM_END = 0x1,
    MDL_PLAY_CUT = 0x2,
    MDL_PLAY_ONCE = 0x4,
    MDL_PLAY_FROZEN = 0x8,
    MDL_PLAY_KEEP = 0x10,
};

// Children linked to this link id keep their time when the parent changes
// sequence.
constexpr uint32_t kMdlSeqKeepTimeLinkId = 36543;
// The cross-fade of a play call, in ticks (0.2 s).
constexpr int32_t kMdlSeqCrossFadeTicks = 20000;

struct ModelSequenceInfo {
    uint32_t animationId;
    float duration;  // seconds
    uint32_t flags;
};

// first: the lower bound of the id in the table; count: its rows.
void ModelFindSequence(HModel model, uint32_t animationId, uint32_t* count, uint32_t* first);
// Row index; an index past the table is logged and reports row 0 (zeros
// without any row).
void ModelGetSequenceInfo(HModel model, uint32_t index, ModelSequenceInfo* info);
void ModelGetAnimationIds(HModel model, Array<uint32_t>* ids);
// The row's tags: their count in *count and the first; 0 and null past the
// table.
const MdlTag* ModelGetSequenceExtra(HModel model, uint32_t index, uint32_t* count);
void ModelSetSequence(HModel model, uint32_t index, uint32_t playFlags);
void ModelSetSequenceById(HModel model, uint32_t animationId, uint32_t playFlags);
// An overlay of row index (times in seconds, weight in (0, 1]).
void ModelBlendSequence(HModel model, uint32_t index, float offset, float duration, float rampIn,
                        float rampOut, float weight);
void ModelAddLayer(HModel model, uint32_t animationId, float weight, uint32_t playFlags);
void ModelRemoveLayer(HModel model, uint32_t animationId);
// Sets the weight (clamped to [0, 1]) of every layer of the first row with the id.
void ModelSetLayerWeight(HModel model, uint32_t animationId, float weight);
void ModelSetLayerPosition(HModel model, uint32_t animationId, float fraction);
// Builds the alias table once ({from, to} per pair; a to of 0xFFFFFFFF
// is not followed).
void ModelSetAnimationAliases(uint32_t count, const uint32_t (*pairs)[2]);
// Destroys the alias table (at exit, and between tests).
void MdlSeqShutdown();

// ---- Steps shared with the pose and the update
// The weight of `previous` in the pose (the overlay's or cross-fade's).
float pModelBlendWeight(const ModelInstance* instance);
// The animation record that holds a row's tracks: this record for source
// 0, else its child source - 1; null when that child does not exist.
const CMdlAnimData* pModelSequenceData(const ModelInstance* instance, const ModelSequence* row);
// Advances one play state by dt; whether it still animates.
bool pAdvancePlayState(ModelInstance* instance, ModelPlayState* state, int32_t dt);
