#pragma once
// The amount of local video memory, asked of DxDiag and then DirectDraw
// (system components queried for this one number).

#include <cstdint>

// Bytes, 0 when neither answers.
uint64_t Dx9QueryVideoMemory();
// The bytes of a DxDiag display-memory text: its leading number (base taken
// from the text) in megabytes, computed in 64 bits.
uint64_t Dx9VideoMemoryFromText(const char* text);
