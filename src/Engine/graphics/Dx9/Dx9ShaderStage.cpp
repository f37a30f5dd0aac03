#include "Engine/graphics/Dx9/Dx9Program.h"

// Placeholder until this program kind is built: no object, so the other kind
// (or nothing) draws the description.
Dx9Program* Dx9ShaderStageCreate(Dx9Device*, uint32_t) { return nullptr; }
