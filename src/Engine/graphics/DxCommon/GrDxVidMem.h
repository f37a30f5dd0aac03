#pragma once
// The amount of local video memory, asked of DxDiag and then DirectDraw
// (system components queried for this one number); shared by the Direct3D
// back ends, each of which keeps its own value.

#include <cstdint>

// Bytes, 0 when neither answers (Windows only).
uint64_t GrDxQueryVideoMemory();
// Runs the DxDiag query (or a stand-in) under the driver guard: a fault is
// logged and answers 0, and the DirectDraw query then has its turn.
uint64_t GrDxGuardedVideoMemoryQuery(uint64_t (*query)());
// The bytes of a DxDiag display-memory text: its leading number (base taken
// from the text) in megabytes, computed in 64 bits.
uint64_t GrDxVideoMemoryFromText(const char* text);
