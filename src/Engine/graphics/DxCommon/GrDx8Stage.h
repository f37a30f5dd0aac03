#pragma once
// Stage-program translation of the Direct3D 8 back end: a material pass given
// as GrMatStage records (texture stages plus the pass-end record) becomes the
// pass data the back end stores and applies: a header, five words per record,
// one texture-stage block per texture stage (Direct3D 8 has no sampler states:
// filters and addressing are stage states), an empty block for the last stage
// and the render-state block. Blocks list their values from the highest state
// to the lowest. The texture-operation and blend tables are those of the
// Direct3D 9 translation (GrDx9Stage.h); only blend mode 12 differs here.
//
//   Array<uint32_t> data;
//   if (DxTranslatePass(&data, records, n, pass, descFlags, caps) == DX_STAGE_OK) {
//       DxPassView view;
//       DxParsePass(data.Data(), data.Count(), 0, n, &view);  // false: blocks cut short
//   }
//
// No device is touched here; records are material data, and a set the
// translation cannot accept fails the pass instead of stopping the program.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrMatStage.h"

// Texture-stage states a stage block may name, and render states 0..31 and
// 32..63 a render-state block may name: the states the shadow tracks.
constexpr uint32_t DX_VALID_TSS_MASK = 0x012F687Eu;
constexpr uint32_t DX_VALID_RS0_MASK = 0x0B588100u;
constexpr uint32_t DX_VALID_RS1_MASK = 0x01808000u;
// Stages the shadow holds and records a pass holds at most.
constexpr uint32_t DX_STAGE_MAX_RECORDS = 7;
constexpr uint32_t DX_STAGE_MAX_PASSES = 8;

// Pass-data header words.
enum : uint32_t {
    DX_PASS_BLEND = 0,
    DX_PASS_PIXEL_PROGRAM = 1,
    DX_PASS_VERTEX_PROGRAM = 2,
    DX_PASS_FLAGS = 3,
    DX_PASS_HEADER = 4,
};
// Pass flag: a record of the pass has a texture.
constexpr uint32_t DX_PASS_TEXTURED = 0x800;

// The tracked states' defaults (false: the state is not tracked).
bool DxRenderStateDefault(uint32_t state, uint32_t* value);
bool DxStageStateDefault(uint32_t stage, uint32_t state, uint32_t* value);

// What the translation reads of the device.
struct DxStageCaps {
    uint32_t capFlags = 0;     // adapter capability flags (0x2: anisotropic minification)
    uint32_t compatFlags = 0;  // compatibility flags (0x400: no bump mapping)
    bool linearMip = false;    // linear mip filtering is on for the device
};

enum DxStageResult : uint32_t {
    DX_STAGE_OK = 0,
    DX_STAGE_UNSUPPORTED = 1,  // the device cannot express it: try fewer records
    DX_STAGE_BAD_DATA = 2,     // the records break the rules: the pass fails
};

// Appends the pass data of records[0..n-1] (2 <= n <= 7, the last the pass
// end) to data. descFlags are the description flags the material reported.
// On failure data holds partial words; the caller cuts them.
DxStageResult DxTranslatePass(Array<uint32_t>* data, const GrMatStage* records, uint32_t n,
                              uint32_t pass, uint32_t descFlags, const DxStageCaps& caps);

// A pass's words, pointing into the data.
struct DxPassView {
    uint32_t recordCount;
    const uint32_t* header;  // DX_PASS_* words
    const uint32_t* texCoordIndex;
    const uint32_t* texTransformFlags;
    const uint32_t* textures;
    const uint32_t* stageFlags;
    const uint32_t* transforms;
    const uint32_t* firstStageBlock;
    const uint32_t* end;  // end of the data
};
// The view of the pass of n records starting at data[position]; false when
// the data ends before the per-record words.
bool DxParsePass(const uint32_t* data, uint32_t count, uint32_t position, uint32_t n,
                 DxPassView* out);
