#pragma once
// Stage-program translation of the Direct3D 9 back end: turns a material
// pass given as GrMatStage records (one per texture stage plus the pass-end
// record that carries the blend mode) into packed state blocks for the
// fixed-function texture stages, the samplers and the render states, plus
// the words the generated vertex shader and the draw code read. Nothing here
// touches a device: the back end's stage program (Dx9ShaderStage) keeps the
// compiled passes and applies their blocks through the state shadow.
//
//   Dx9StagePasses passes;
//   for (uint32_t p = 0;; ++p) {
//       if (Dx9CompilePass(&passes, p, caps, Records, context) != DX9_COMPILE_OK) break;
//       if (passes.passCount) break;  // the material marked the last pass
//   }
//   Dx9StagePass view;
//   Dx9StageGetPass(passes, 0, &view);
//
// Records are material data (partly from material files): a record set the
// translation cannot accept is a failed pass, never a fatal error.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrMatStage.h"

// Records a pass holds at most: six texture stages and the pass end.
constexpr uint32_t DX9_STAGE_MAX_RECORDS = 7;
// Passes a stage program holds at most.
constexpr uint32_t DX9_STAGE_MAX_PASSES = 8;

// What the translation reads of the device.
struct Dx9StageCaps {
    // Texture stages the device blends: the smaller of its blend-stage and
    // simultaneous-texture limits.
    uint32_t stageCount = 0;
    uint32_t capFlags = 0;     // adapter capability flags (0x2: anisotropic minification)
    uint32_t compatFlags = 0;  // compatibility flags (0x400: no bump mapping)
    bool linearMip = false;    // linear mip filtering is on for the device
    uint32_t setting12 = 0;    // display setting 12 (0 when never set)
    // The defaults of the tracked states (a state without one may not appear
    // in a block); states equal to their default are left out of the blocks.
    bool (*renderDefault)(uint32_t state, uint32_t* value) = nullptr;
    bool (*samplerDefault)(uint32_t state, uint32_t* value) = nullptr;
    bool (*stageDefault)(uint32_t stage, uint32_t state, uint32_t* value) = nullptr;
};

// Material texture operation -> Direct3D 9 texture operation.
struct Dx9TextureOp {
    uint8_t op;          // 1: the device cannot do it
    uint8_t swap;        // the arguments change places
    uint8_t complement;  // the first argument is complemented unless the args say so
};
extern const Dx9TextureOp Dx9TextureOpTable[24];

// Blend mode -> source and destination blend, alpha test.
struct Dx9BlendMode {
    uint8_t source;  // 0: no blending (mode 0)
    uint8_t dest;
    uint8_t alphaTest;
};
extern const Dx9BlendMode Dx9BlendModeTable[24];
// Blend mode -> the fog colour a pass draws with: its own, or the device's.
struct Dx9BlendFog {
    uint8_t own;  // 0: the device's fog colour
    uint32_t color;
};
extern const Dx9BlendFog Dx9BlendFogTable[24];

enum Dx9StageResult : uint32_t {
    DX9_STAGE_OK = 0,
    DX9_STAGE_UNSUPPORTED = 1,  // the device cannot express it: try fewer records
    DX9_STAGE_BAD_DATA = 2,     // the records break the rules: the pass fails
};

// Appends the pass data of records[0..n-1] (n >= 2, the last the pass end)
// to data: blend mode, pass flags, vertex key flags, then per record the
// coordinate word, texture and transform word, then per texture stage its
// stage and sampler block, an empty pair for stage n-1 and the render block.
// On failure data holds partial words; the caller cuts them.
Dx9StageResult Dx9BuildPassBlock(Array<uint32_t>* data, const GrMatStage* records, uint32_t n,
                                 uint32_t pass, uint32_t descFlags, const Dx9StageCaps& caps);
// Appends the stage block and then the sampler block of texture stage s;
// *alphaRef takes the record's alpha-reference flag unless its alpha
// operation is 16.
Dx9StageResult Dx9BuildStageBlocks(Array<uint32_t>* data, uint32_t s, const GrMatStage& r,
                                   const Dx9StageCaps& caps, bool* alphaRef);
// Appends the empty stage and sampler blocks of the last stage and the
// render-state block of the pass end t.
Dx9StageResult Dx9BuildBlendBlock(Array<uint32_t>* data, const GrMatStage& t, uint32_t descFlags,
                                  bool alphaRef, const Dx9StageCaps& caps);

// The compiled passes of one stage program.
struct Dx9StagePasses {
    uint32_t passCount = 0;  // set when the material's last pass compiled
    // Per pass: records (texture stages + 1) as the material last reported
    // them, and where the pass's words start in data.
    uint32_t recordCounts[DX9_STAGE_MAX_PASSES] = {};
    uint32_t positions[DX9_STAGE_MAX_PASSES] = {};
    Array<uint32_t> data;
};

// The material's records of a pass (callback slot 23's shape): at most
// recordCounts[pass] records; it sets recordCounts[pass] to the count it wrote.
using Dx9StageRecordProc = uint32_t (*)(void* context, uint32_t pass, uint32_t* recordCounts,
                                        GrMatStage* out, uint32_t* descFlags, uint32_t* isLast);

enum Dx9CompileResult : uint32_t {
    DX9_COMPILE_OK = 0,
    DX9_COMPILE_NO_PASS = 1,      // the material has no such pass
    DX9_COMPILE_BAD_DATA = 2,     // the records break the translation's rules
    DX9_COMPILE_UNSUPPORTED = 3,  // no record count down to 2 fits the device
    DX9_COMPILE_TOO_MANY = 4,     // a pass index of 8 or more
};

// Compiles pass `pass`: asks for min(7, stages + 1) records and, while the
// translation fails or names more stages than the device has, for one record
// fewer. Sets passCount when the material marked the pass as its last. On
// failure the data is cut back to where the pass began.
Dx9CompileResult Dx9CompilePass(Dx9StagePasses* passes, uint32_t pass, const Dx9StageCaps& caps,
                                Dx9StageRecordProc records, void* context);

// One compiled pass, pointing into the passes' data.
struct Dx9StagePass {
    uint32_t recordCount;  // n: texture stages + 1
    uint32_t blendMode;
    uint32_t flags;     // DX9_PASS_* of the draw code
    uint32_t keyFlags;  // vertex key flags
    const uint32_t* coordWords;
    const uint32_t* textures;
    const uint32_t* transformWords;
    // Stage and sampler blocks of stages 0..n-1 (the last pair is empty).
    const uint32_t* stageBlock[DX9_STAGE_MAX_RECORDS];
    uint32_t stageCount[DX9_STAGE_MAX_RECORDS];
    const uint32_t* samplerBlock[DX9_STAGE_MAX_RECORDS];
    uint32_t samplerCount[DX9_STAGE_MAX_RECORDS];
    const uint32_t* renderBlock;
    uint32_t renderCount;
};
// The view of a compiled pass (pass below passCount, or one just compiled).
void Dx9StageGetPass(const Dx9StagePasses& passes, uint32_t pass, Dx9StagePass* out);
