/*
 * Playing, blending and advancing the sequences of a model instance all happen here, on time lines
 * counted in ticks. Public calls resolve the handle, find a row by index or id and pass it to
 * pModelPlaySequence, pModelAddLayer or the overlay code, which set up the instance's current
 * state, previous state and layers. pAdvanceSequences then moves those states on by a time step,
 * fires the events passed and returns the weight of the previous state for the pose. Cross-fade,
 * overlay and loop seam share the one previous state and the blend fields, so only one of them is
 * active at a time. The alias table is the only state shared between instances.
 */
#include "Engine/model/MdlSeq.h"

#include <algorithm>
#include <new>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/model/MdlAnimFx.h"
#include "Engine/model/MdlSteps.h"

namespace {

struct AliasNode {
    uint32_t key;  // the id played
    uint32_t to;   // the id played instead
    HashNode<AliasNode> node;
};

// The built flag tells whether the hash has been initialised, even for an empty alias list;
// lookups must not touch the hash before that.
struct SeqState {
    Hash<AliasNode, uint32_t> aliases;
    AliasNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    bool built = false;
};

SeqState& pState() {
    static SeqState s;
    return s;
}

constexpr uint32_t kNoAlias = 0xFFFFFFFF;
constexpr float kSecondsPerTick = 0.00001f;

// One second is 100000 ticks, so 1.5 s gives 150000; fractions of a tick are cut off. An int32_t
// holds a little under six hours.
int32_t pTicks(float seconds) { return static_cast<int32_t>(seconds * 100000.0f); }
int32_t pStart(const ModelSequence* row) { return static_cast<int32_t>(row->startTick); }
int32_t pEnd(const ModelSequence* row) { return static_cast<int32_t>(row->endTick); }
// The row's loop point, ticks after its start.
int32_t pLoopStart(const ModelSequence* row) { return static_cast<int32_t>(row->word); }

void pMarkDirty(ModelInstance* inst) { inst->flags |= MDL_FLAG_DIRTY; }

// The first row of the id in a table sorted by id: its index, or the
// insertion point; *count rows share it.
uint32_t pLowerBound(const CMdlAnimData* a, uint32_t id, uint32_t* count) {
    // For rows with ids 3, 5, 5, 9, id 5 gives index 1 with count 2, and id 6 gives index 3 with
    // count 0. The result can equal the row count, so test the count before using it as an index.
    const ModelSequence* rows = a->sequences;
    const uint32_t n = a->sequenceCount;
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (rows[mid].animationId < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    uint32_t k = lo;
    while (k < n && rows[k].animationId == id) ++k;
    if (count) *count = k - lo;
    return lo;
}

const ModelSequence* pFindRow(const CMdlAnimData* a, uint32_t id) {
    uint32_t count = 0;
    uint32_t first = pLowerBound(a, id, &count);
    return count ? a->sequences + first : nullptr;
}

bool pHasSequences(const ModelInstance* inst) {
    return inst->animData && inst->animData->sequenceCount != 0;
}

// The weight e (elapsed) gives on the ramps of a blend of duration d.
float pRampWeight(int32_t e, int32_t d, int32_t in, int32_t out) {
    // With d 100000 and both ramps 20000, e 5000 gives 0.25, e 50000 gives 1 and e 90000 gives
    // 0.5. A cross-fade uses in 0 and out equal to d, so its weight falls in a straight line from
    // 1 to 0. The test of out keeps the last line from dividing by zero.
    if (e < in) return 1.0f - static_cast<float>(in - e) / static_cast<float>(in);
    if (e <= d - out) return 1.0f;
    if (out <= 0) return 0.0f;
    return 1.0f - static_cast<float>(e - (d - out)) / static_cast<float>(out);
}

// Fires the events of the stretch [t0, t1) of a play state's time line.
void pFire(ModelInstance* inst, const ModelPlayState* s, int64_t t0, int64_t t1) {
    // Sound events are timed from the start of the row, spawn events on the record's whole time
    // line, hence the two forms of the same stretch.
    const int64_t start = pStart(s->sequence);
    pModelFireSoundEvents(inst, t0 - start, t1 - start, s);
    pModelFireSpawnEvents(inst, t0, t1, s);
}

// Hands a new animation id to the children that follow their parent. Each child looks the id up in
// its own table and keeps its own play flags. pModelPlaySequence calls back into this function, so
// the change travels down the whole tree of following children.
void pPropagate(ModelInstance* inst, uint32_t animationId) {
    for (ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.children) continue;
        for (ModelInstance* child : *slot.children) {
            if (!(child->flags & MDL_FLAG_FOLLOW_SEQUENCE)) continue;
            uint32_t flags = child->current.playFlags;
            // MDL_PLAY_KEEP helps only when the child already plays the row found; a different row
            // still starts anew. The flag is stored with the child's state, so later changes
            // passed down carry it too.
            if (slot.linkId == kMdlSeqKeepTimeLinkId || (child->flags & MDL_FLAG_ONE_SHOT))
                flags |= MDL_PLAY_KEEP;
            if (const ModelSequence* row = pModelFindSequenceById(child, animationId))
                pModelPlaySequence(child, row, flags);
        }
    }
}

const char* pName(const ModelInstance* inst, char* buffer, uint32_t size) {
    return pModelNameForLog(inst->animData ? inst->animData->name : u"", buffer, size);
}

// Whether the row's tracks have deformer group (id, sub-index): the group's
// record, else null. Groups are sorted by id, then sub-index.
const uint8_t* pFindDeformers(const CMdlAnimData* data, uint32_t id, uint32_t sub) {
    if (!data) return nullptr;
    const MdlTable& t = data->boneLists;
    uint32_t lo = 0, hi = t.count;
    // Orders groups by the pair of id and sub-index, both read from the record's first eight
    // bytes. The search needs the table sorted in exactly this order.
    auto less = [&](const uint8_t* g) {
        uint32_t gid = ByteLoad32(g), gsub = ByteLoad32(g + 4);
        return gid < id || (gid == id && gsub < sub);
    };
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (less(t.records[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == t.count) return nullptr;
    const uint8_t* g = t.records[lo];
    return ByteLoad32(g) == id && ByteLoad32(g + 4) == sub ? g : nullptr;
}

// The first row of the id, or null (logged) when the model has none.
const ModelSequence* pLayerRow(ModelInstance* inst, uint32_t id, bool log) {
    // A model without sequences gives null without a log line, even when logging is asked for.
    if (!pHasSequences(inst)) return nullptr;
    const ModelSequence* row = pFindRow(inst->animData, id);
    if (!row && log) {
        char name[3 * FILE_PATH_CHARS + 1];
        LogPrintfA(kLogDebug, "model %s has no deformers for sequence 0x%x",
                   pName(inst, name, sizeof(name)), id);
    }
    return row;
}

}  // namespace

void pModelAddLayer(ModelInstance* inst, const ModelSequence* row, uint32_t sub, float weight,
                    uint32_t flags) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    bool found = false;
    // One row can have several layers, one for each bone, so the loop updates them all. Only the
    // flags change and, without MDL_PLAY_KEEP, the time goes back to the row's start.
    for (ModelPlayLayer& l : inst->layers) {
        if (l.state.sequence != row) continue;
        found = true;
        l.state.playFlags = flags;
        if (!(flags & MDL_PLAY_KEEP)) l.state.time = pStart(row);
    }
    if (found) {
        pMarkDirty(inst);
        return;
    }
    const uint8_t* g = pFindDeformers(pModelSequenceData(inst, row), row->animationId, sub);
    if (!g) {
        char name[3 * FILE_PATH_CHARS + 1];
        LogPrintfA(kLogDebug, "model %s has no deformers for sequence 0x%x:%u",
                   pName(inst, name, sizeof(name)), row->animationId, sub);
        return;
    }
    // The group record holds its number of deformers at byte 12 and the list of 32-bit deformer
    // numbers from byte 16.
    const uint32_t m = ByteLoad32(g + 12);
    for (uint32_t i = 0; i < m; ++i) {
        uint32_t deformer = ByteLoad32(g + 16 + 4 * i);
        // Deformer numbers are 1-based; 0 names no bone.
        if (deformer == 0) continue;
        // A stored deformer number of 5 becomes bone index 4.
        inst->layers.Append(ModelPlayLayer{{flags, pStart(row), row}, deformer - 1, weight});
    }
    // Layers are kept in order of bone. The stable sort leaves layers on the same bone in the
    // order they were added.
    std::stable_sort(
        inst->layers.begin(), inst->layers.end(),
        [](const ModelPlayLayer& a, const ModelPlayLayer& b) { return a.deformer < b.deformer; });
    pMarkDirty(inst);
}

float pModelBlendWeight(const ModelInstance* inst) {
    // This is the ramp alone; the callers here multiply it by blendWeight to get the share of the
    // previous state.
    return pRampWeight(inst->blendElapsed, inst->blendDuration, inst->blendRampIn,
                       inst->blendRampOut);
}

const CMdlAnimData* pModelSequenceData(const ModelInstance* inst, const ModelSequence* row) {
    const CMdlAnimData* a = inst->animData;
    // Source 0 is the record itself and source 3 is children[2]. A row can therefore be listed
    // here while its tracks lie in a child record.
    if (!a || !row || row->source == 0) return a;
    return row->source <= a->childCount ? a->children[row->source - 1] : nullptr;
}

const ModelSequence* pModelFindSequenceById(ModelInstance* inst, uint32_t animationId) {
    if (!pHasSequences(inst)) return nullptr;
    const CMdlAnimData* a = inst->animData;
    if (const ModelSequence* row = pFindRow(a, animationId)) return row;
    SeqState& s = pState();
    if (s.built) {
        // The alias target is looked up in this model only and not translated again. If that fails
        // too, the first row stands in, so null comes back only for a model without sequences.
        const AliasNode* alias = s.aliases.Find(animationId);
        if (alias && alias->to != kNoAlias)
            if (const ModelSequence* row = pFindRow(a, alias->to)) return row;
    }
    return a->sequences;
}

void pModelPlaySequence(ModelInstance* inst, const ModelSequence* row, uint32_t flags) {
    if (!row) return;
    // Asking again for the row that is playing changes its flags but not its time, and children
    // are not told.
    if ((flags & MDL_PLAY_KEEP) && inst->current.sequence == row) {
        inst->current.playFlags = flags;
        pMarkDirty(inst);
        return;
    }
    // A cut drops a running cross-fade or overlay, so the new row shows at full weight from the
    // first frame.
    if (flags & MDL_PLAY_CUT) {
        inst->blendElapsed = 0;
        inst->blendDuration = 0;
        inst->blendWeight = 0.0f;
        inst->flags &= ~uint32_t(MDL_FLAG_OVERLAY_BLEND);
    } else if (inst->flags & MDL_FLAG_OVERLAY_BLEND) {
        // A play during an overlay turns a weak overlay into a short fade.
        float w = pModelBlendWeight(inst) * inst->blendWeight;
        // With w at 0.25, the old current row becomes the previous one with weight 0.75 and a
        // duration of 5000 ticks. At 0.5 or more the overlay runs on and only the row beneath it
        // is replaced.
        if (w < 0.5f) {
            inst->blendWeight = 1.0f - w;
            inst->previous = inst->current;
            inst->blendDuration = static_cast<int32_t>(w * 0.2f * 100000.0f);
            inst->blendRampIn = 0;
            inst->blendRampOut = inst->blendDuration;
        }
    } else if (inst->blendElapsed >= inst->blendDuration ||
               pModelBlendWeight(inst) * inst->blendWeight < 0.5f) {
        // A new fade starts when none is running or the old one is more than half done. Otherwise
        // the previous state still dominates the pose and is kept, and only the target changes:
        // 5000 ticks into a 20000-tick fade its weight is 0.75, and swapping it out would make the
        // pose jump.
        inst->blendWeight = 1.0f;
        inst->previous = inst->current;
        inst->blendDuration = kMdlSeqCrossFadeTicks;
        inst->blendRampIn = 0;
        inst->blendRampOut = kMdlSeqCrossFadeTicks;
        inst->blendElapsed = 0;
    }
    // The old current state must have been copied to previous before this line overwrites it.
    inst->current = {flags, (flags & MDL_PLAY_FROM_END) ? pEnd(row) : pStart(row), row};
    pMarkDirty(inst);
    pPropagate(inst, row->animationId);
}

// The result says whether the state still animates: pAdvanceSequences marks the instance dirty on
// true and removes a layer on false. A frozen state keeps its time and fires no events.
bool pAdvancePlayState(ModelInstance* inst, ModelPlayState* s, int32_t dt) {
    const ModelSequence* row = s->sequence;
    if (!row) return false;
    const int64_t start = pStart(row), end = pEnd(row);
    if (s->playFlags & MDL_PLAY_FROZEN) return start != end;
    const int64_t t0 = s->time;
    // The sum is taken in 64 bits, because a time near the int32_t limit plus dt could overflow.
    int64_t t1 = t0 + dt;
    s->time = static_cast<int32_t>(std::clamp<int64_t>(t1, INT32_MIN, INT32_MAX));
    if (start <= t1 && t1 < end) {
        pFire(inst, s, t0, t1);
        return true;
    }
    if (start == end) return false;
    const int64_t loop = start + pLoopStart(row);
    const int64_t len = end - loop;
    // A loop point at or past the end leaves nothing to loop: play once.
    if (!(s->playFlags & MDL_PLAY_ONCE) && len > 0) {
        // Time past either end wraps into the looping part. With start 0, loop point 1000 and end
        // 5000, the length is 4000: time 5600 becomes 1600, and time -600 becomes 3400. The
        // stretch before the loop point is thus played only once when running forward.
        int64_t time = t1;
        if (t1 > end)
            time = (t1 - loop) % len + loop;
        else if (t1 < loop)
            time = end - (end - t1) % len;
        s->time = static_cast<int32_t>(time);
        pFire(inst, s, t0, end);
        pFire(inst, s, loop, time);
        return true;
    }
    s->time = static_cast<int32_t>(end);
    // The step that reaches the end still returns true, so the last pose gets drawn; the next step
    // returns false. With end 5000 and steps of 2000 from 4000, the first gives true and the
    // second false.
    if (t0 >= end) return false;
    pFire(inst, s, t0, end);
    return true;
}

float pAdvanceSequences(ModelInstance* inst, int32_t dt) {
    if (pAdvancePlayState(inst, &inst->current, dt)) pMarkDirty(inst);
    float w = 0.0f;
    bool overlay = (inst->flags & MDL_FLAG_OVERLAY_BLEND) != 0;
    if (overlay) {
        inst->blendElapsed += dt;
        // An overlay ends when its time is up, or when a step leaves less than one tick elapsed,
        // as a negative dt can. The code below then runs in the same step and may already blend
        // the loop seam.
        if (inst->blendElapsed >= inst->blendDuration || inst->blendElapsed < 1) {
            inst->blendElapsed = 0;
            inst->blendDuration = 0;
            inst->flags &= ~uint32_t(MDL_FLAG_OVERLAY_BLEND);
            overlay = false;
        } else {
            w = pModelBlendWeight(inst) * inst->blendWeight;
            if (pAdvancePlayState(inst, &inst->previous, dt)) pMarkDirty(inst);
        }
    }
    if (!overlay) {
        // A non-zero duration without the overlay flag means a cross-fade is running.
        if (inst->blendDuration != 0) {
            inst->blendElapsed += dt;
            if (inst->blendElapsed >= inst->blendDuration || inst->blendElapsed < 1) {
                inst->blendElapsed = 0;
                inst->blendDuration = 0;
            } else {
                w = pModelBlendWeight(inst) * inst->blendWeight;
                if (pAdvancePlayState(inst, &inst->previous, dt)) pMarkDirty(inst);
            }
        } else if (const ModelSequence* row = inst->current.sequence) {
            // The loop seam: the last and the first 0.1 s blend into each other.
            const int64_t start = pStart(row), end = pEnd(row), time = inst->current.time;
            // The minimum length keeps the two 10000-tick windows from meeting. A row that was
            // started with a cut or plays once gets no seam, since its flags stay in the play
            // state.
            if (!(inst->current.playFlags & (MDL_PLAY_CUT | MDL_PLAY_ONCE)) &&
                pLoopStart(row) == 0 && end - start >= 20001) {
                // At the row's start the weight is 0.5, at 5000 ticks 0.25 and at 10000 it would
                // reach 0; the end window mirrors this. On both sides of the seam the pose is half
                // first and half last frame, so nothing jumps. The previous state is pinned to the
                // opposite edge and not advanced, so it fires no events.
                if (time - start < 10000) {
                    inst->previous = inst->current;
                    inst->previous.time = static_cast<int32_t>(end);
                    inst->blendWeight = 0.0f;
                    w = 0.5f - static_cast<float>(time - start) * 0.00005f;
                } else if (end - time < 10000) {
                    inst->previous = inst->current;
                    inst->previous.time = static_cast<int32_t>(start);
                    inst->blendWeight = 0.0f;
                    w = 0.5f - static_cast<float>(end - time) * 0.00005f;
                }
            }
        }
    }
    for (uint32_t i = 0; i < inst->layers.Count();) {
        if (pAdvancePlayState(inst, &inst->layers[i].state, dt)) {
            pMarkDirty(inst);
            ++i;
        } else {
            // RemoveOrdered keeps the bone order, and i stays because the next layer moves into
            // this slot.
            inst->layers.RemoveOrdered(i);
        }
    }
    return w;
}

void ModelFindSequence(HModel model, uint32_t animationId, uint32_t* count, uint32_t* first) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(count && first);
    if (!inst->animData) {
        *count = 0;
        *first = 0;
        return;
    }
    *first = pLowerBound(inst->animData, animationId, count);
}

void ModelGetSequenceInfo(HModel model, uint32_t index, ModelSequenceInfo* info) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(info);
    const CMdlAnimData* a = inst->animData;
    const uint32_t n = a ? a->sequenceCount : 0;
    if (index >= n) {
        char name[3 * FILE_PATH_CHARS + 1];
        LogPrintfA(kLogError, "Attempt to query invalid sequence %d on model %s",
                   static_cast<int32_t>(index), pName(inst, name, sizeof(name)));
        // Without any row there is nothing to report but zeros.
        if (n == 0) {
            *info = ModelSequenceInfo{0, 0.0f, 0};
            return;
        }
        index = 0;
    }
    const ModelSequence& row = a->sequences[index];
    info->animationId = row.animationId;
    // A row of 150000 ticks reports 1.5 seconds.
    info->duration = static_cast<float>(pEnd(&row) - pStart(&row)) * kSecondsPerTick;
    info->flags = row.flags;
}

void ModelGetAnimationIds(HModel model, Array<uint32_t>* ids) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(ids);
    if (!inst->animData) return;
    // Ids are appended in row order and repeated for rows that share one. The array is not cleared
    // first, so positions match row indices only if it came in empty.
    for (uint32_t i = 0; i < inst->animData->sequenceCount; ++i)
        ids->Append(inst->animData->sequences[i].animationId);
}

const MdlTag* ModelGetSequenceExtra(HModel model, uint32_t index, uint32_t* count) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(count);
    const CMdlAnimData* a = inst->animData;
    if (!a || index >= a->sequenceCount) {
        *count = 0;
        return nullptr;
    }
    *count = a->sequences[index].tagCount;
    return a->sequences[index].tags;
}

void ModelSetSequence(HModel model, uint32_t index, uint32_t playFlags) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (!pHasSequences(inst)) return;
    ASSERT(index < inst->animData->sequenceCount);
    pModelPlaySequence(inst, inst->animData->sequences + index, playFlags);
}

void ModelSetSequenceById(HModel model, uint32_t animationId, uint32_t playFlags) {
    ModelInstance* inst = MDL_RESOLVE(model);
    // The lookup yields null for a model without sequences, which pModelPlaySequence ignores.
    pModelPlaySequence(inst, pModelFindSequenceById(inst, animationId), playFlags);
}

void ModelBlendSequence(HModel model, uint32_t index, float offset, float duration, float rampIn,
                        float rampOut, float weight) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(weight > 0.0f && weight <= 1.0f);
    if (!pHasSequences(inst)) return;
    const int32_t d = pTicks(duration), in = pTicks(rampIn), out = pTicks(rampOut);
    // The ramps must fit within the duration, or the rise and the fall would overlap.
    ASSERT(int64_t(in) + out <= d);
    // A running overlay is not replaced; the new request is dropped.
    if (inst->flags & MDL_FLAG_OVERLAY_BLEND) return;
    ASSERT(index < inst->animData->sequenceCount);
    const ModelSequence* row = inst->animData->sequences + index;
    // An offset past the end of the row starts the overlay at its end.
    const int32_t t =
        static_cast<int32_t>(std::min<int64_t>(int64_t(pStart(row)) + pTicks(offset), pEnd(row)));
    inst->blendElapsed = 0;
    // The overlay takes the place of the previous state, so a cross-fade still running is dropped.
    // Duration 1 s, ramps of 0.2 s and weight 0.5 give 100000, 20000 and 20000 ticks, with a
    // weight of 0.5 for the middle 60000.
    inst->previous = {0, t, row};
    inst->blendDuration = d;
    inst->blendRampIn = in;
    inst->blendRampOut = out;
    inst->blendWeight = weight;
    inst->flags |= MDL_FLAG_OVERLAY_BLEND | MDL_FLAG_DIRTY;
    pPropagate(inst, row->animationId);
}

void ModelAddLayer(HModel model, uint32_t animationId, float weight, uint32_t playFlags) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (const ModelSequence* row = pLayerRow(inst, animationId, true))
        pModelAddLayer(inst, row, 0, weight, playFlags);
}

void ModelRemoveLayer(HModel model, uint32_t animationId) {
    ModelInstance* inst = MDL_RESOLVE(model);
    // Layers are matched by row, not by id: this finds the first row with the id, the same one
    // ModelAddLayer uses. All its bones are removed together.
    const ModelSequence* row = pLayerRow(inst, animationId, false);
    if (!row) return;
    for (uint32_t i = 0; i < inst->layers.Count();) {
        if (inst->layers[i].state.sequence == row)
            inst->layers.RemoveOrdered(i);
        else
            ++i;
    }
}

void ModelSetLayerWeight(HModel model, uint32_t animationId, float weight) {
    ModelInstance* inst = MDL_RESOLVE(model);
    const ModelSequence* row = pLayerRow(inst, animationId, false);
    if (!row) return;
    // The same range as a layer's weight when it is added.
    weight = std::clamp(weight, 0.0f, 1.0f);
    for (ModelPlayLayer& l : inst->layers)
        if (l.state.sequence == row) l.weight = weight;
}

void ModelSetLayerPosition(HModel model, uint32_t animationId, float fraction) {
    ModelInstance* inst = MDL_RESOLVE(model);
    const ModelSequence* row = pLayerRow(inst, animationId, false);
    if (!row) return;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // For a row from 1000 to 5000, a fraction of 0.25 gives 2000. Playing goes on from there at
    // the next step unless the layer is frozen.
    const int32_t time =
        pStart(row) + static_cast<int32_t>(static_cast<float>(pEnd(row) - pStart(row)) * fraction);
    for (ModelPlayLayer& l : inst->layers)
        if (l.state.sequence == row) l.state.time = time;
}

void ModelSetAnimationAliases(uint32_t count, const uint32_t (*pairs)[2]) {
    SeqState& s = pState();
    ASSERT(!s.built);
    s.built = true;
    // The hash is initialised even for zero pairs, because lookups use it as soon as built is set.
    s.aliases.Init(LIST_OFFSET(AliasNode, node));
    if (count == 0) return;
    ASSERT(pairs);
    // The hash links the nodes in place, so they share one block that must not move or be freed
    // before MdlSeqShutdown.
    s.nodes = static_cast<AliasNode*>(ALLOCZERO(sizeof(AliasNode) * count));
    s.nodeCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        AliasNode* n = new (s.nodes + i) AliasNode{pairs[i][0], pairs[i][1], {}};
        s.aliases.InsertKey(n, n->key);
    }
}

void MdlSeqShutdown() {
    SeqState& s = pState();
    // The hash goes first, while the nodes it links still exist. The nodes were built by placement
    // new in raw memory, so each destructor is called by hand before the block is freed.
    s.aliases.Destroy();
    for (uint32_t i = 0; i < s.nodeCount; ++i) s.nodes[i].~AliasNode();
    if (s.nodes) MemFree(s.nodes);
    s.nodes = nullptr;
    s.nodeCount = 0;
    // Clearing this lets ModelSetAnimationAliases be called again.
    s.built = false;
}
