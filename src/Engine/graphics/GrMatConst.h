#pragma once
// Material programs and named shader constants. Game code hands the engine
// shader token streams with the names of the constants they read
// (GrMatProgramCreate, handles tagged 'grmp'); the back ends fetch them by id
// (callback slots 27 and 28). Constant names map to small ids, never reused,
// with the number of 4-float registers each occupies; the back ends register
// every name they meet (slot 24) and read names back by id (slot 25).
//
//   const char* names[] = {"grWorldViewProjT0"};
//   HGrMaterialProgram p = GrMatProgramCreate(0, sizeof(tokens), tokens, 1, names);
//   uint32_t id = GrMatConstGetId("grOne");

#include <cstdint>

#include "Base/rtl/Handle.h"

using HGrMaterialProgram = HHandle;

// A program of kind 0 (pixel) or another (vertex) over a copy of the tokens;
// equal programs (kind and token bytes) are shared.
HGrMaterialProgram GrMatProgramCreate(uint32_t kind, uint32_t byteSize, const uint32_t* tokens,
                                      uint32_t constantCount, const char** constantNames);

// The id of a constant, registering it with the register count on first
// use; a later different count is logged and the smaller one kept.
uint32_t GrMatConstRegister(const char* name, uint32_t registers);
uint32_t GrMatConstGetId(const char* name);
// The name registered under the id, or "".
const char* GrMatConstGetName(uint32_t id);
// The register count of a registered id, 0 for an unknown id.
uint32_t GrMatConstGetRegisters(uint32_t id);

// Callback slots 27 and 28: a live program's tokens and constant names, for
// the pixel programs (id type 9) and the vertex programs (id type 10).
template <uint32_t IdType>
void DdiProgramGetData(uint32_t id, uint32_t* byteCount, const uint8_t** tokens,
                       uint32_t* constantCount, const char* const** names);

// Empties the constant registry (ids start at 0 again).
void GrMatConstShutdown();
