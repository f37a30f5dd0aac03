#pragma once
// The video-memory text reading of the Direct3D 9 back end (the shared one).

#include "Engine/graphics/DxCommon/GrDxVidMem.h"

inline uint64_t Dx9VideoMemoryFromText(const char* text) { return GrDxVideoMemoryFromText(text); }
