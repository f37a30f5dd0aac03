#pragma once
// Stage setup of layered and file materials: turns an ordered list of layers
// (layer op 0-15 and layer flag word each) into passes of GrMatStage records
// that fit the back end's per-pass limit, merging layers into one pass where
// their ops allow it. The back end asks for one pass at a time; every earlier
// pass is recomputed (and checked against the counts it returned) but only
// the wanted pass is written.
//
//   uint32_t counts[4] = {4};          // pass 0: at most 3 stages + pass end
//   GrMatStage out[4];
//   uint32_t last;
//   GrStageBuildPass(n, ops, flags, 0, counts, out, &last);   // counts[0] written
//
// The caller fills args, uvSet and transform afterwards (GrStageSelectArgs).

#include <cstdint>

// One stage of a pass as the back ends read it (callback slot 23). A pass
// ends with the record whose alphaOp is 24; its colorOp is the pass's blend.
struct GrMatStage {
    uint32_t args;
    uint32_t colorOp;
    uint32_t alphaOp;
    uint32_t stageFlags;
    uint32_t texture;  // index into the material's texture set, 0xFFFFFFFF for none
    uint32_t uvSet;
    uint32_t transform;
    uint32_t pixelProgram;
    uint32_t vertexProgram;
    bool operator==(const GrMatStage&) const = default;
};

constexpr uint32_t kGrStagePassEnd = 24;
// The most layers one group of a pass can hold (one mask bit each).
constexpr uint32_t kGrStageMaxGroup = 32;

// Writes pass `pass` of the layers into out (at most recordCounts[pass]
// records) and sets recordCounts[pass] to the count written and *isLast.
// recordCounts of the earlier passes must hold what earlier calls returned.
// Returns false, with nothing promised about out, when the layers or the
// counts break the setup's rules (an empty list, flag bit 21 without a
// combine op, a layer without stage op where one is needed, a group of more
// than 32 layers, a count that disagrees); the caller decides whether that
// is a programming error or bad data.
bool GrStageBuildPass(uint32_t layerCount, const uint32_t* ops, const uint32_t* flags,
                      uint32_t pass, uint32_t* recordCounts, GrMatStage* out, uint32_t* isLast);

// Fills args, uvSet and transform of a setup-built pass of count records
// (the last one is the pass end) and sets both program words to -1. A
// record's layer is its texture word; uvSet and transform of the layer are
// asked from the callback, which returns false for a layer it cannot serve.
using GrStageLayerProc = bool (*)(void* context, uint32_t layer, uint32_t* texture, uint32_t* uvSet,
                                  uint32_t* transform);
bool GrStageSelectArgs(GrMatStage* records, uint32_t count, GrStageLayerProc layerProc,
                       void* context);
