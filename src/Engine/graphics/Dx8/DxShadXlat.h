#pragma once
// Translation of material vertex and pixel programs (vs_1_1 / ps_1_1 token
// streams from material files, whose constant register k stands for the
// constant named by entry k of the program's name list) to the Direct3D 8
// register map of DxShadAsm.h. Names beginning with "gr" that the map knows
// take their fixed ids; every other name is registered as a material
// constant (id 96 + its material constant id). Vertex programs may hold four
// engine macros that expand into generated code:
//   0xF000 mask, dst   haze value into dst.x
//   0xF001 mask        texture coordinates (when asked for)
//   0xF002 mask, dst   world position into dst
//   0xF003 mask, dst   world normal into dst
// where mask is the set of temporaries the program holds at that point.
//
// Programs come from files: one that cannot be translated (wrong version,
// a constant index past the name list, no free register, a macro in a pixel
// program, a stream cut short) yields false with a log line; the caller then
// fails the pass or skips the item.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Dx8/DxShadAsm.h"

// Registers a material constant by name and answers its id (the engine's
// material constant store; the callback table's matConstRegister).
using DxMatConstRegisterProc = uint32_t (*)(const char* name, uint32_t registers);

// The fixed constant id of a "gr" name of the Direct3D 8 map, or 0xFFFFFFFF.
uint32_t DxShadFindConstName(const char* name);

// Rewrites a ps_1_1 program: empties uses and out, writes the translated
// tokens into out and the {constant id, register} pairs (registers below 8)
// sorted by register into uses. False (logged) when the program cannot be
// translated; out and uses are then empty.
bool DxShadTranslatePixel(uint32_t byteCount, const uint8_t* tokens, uint32_t constantCount,
                          const char* const* names, DxMatConstRegisterProc registerConst,
                          Array<uint32_t>* out, Array<DxConstUse>* uses);

// Rewrites a vs_1_1 material program for a key (the program's fvf, light
// counts, haze and texture words serve its macros): empties tokens and uses
// and fills them as DxShadBuild does, and stores the matrices read. False
// (logged) when the program cannot be translated.
bool DxShadTranslateVertex(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
                           uint32_t byteCount, const uint8_t* programTokens, uint32_t constantCount,
                           const char* const* names, DxMatConstRegisterProc registerConst,
                           Array<uint32_t>* tokens, Array<DxConstUse>* uses, uint32_t* matrixNeeds);
