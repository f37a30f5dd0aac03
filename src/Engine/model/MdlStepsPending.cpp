// The steps of MdlSteps.h for a model with nothing of their kind: no
// overlay is rebuilt and the impostor atlas has no schedule. Each body goes when its
// module is built.

#include <cmath>

#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSteps.h"

// No overlay kind is ever set without the debug displays.
void MdlTexRebuildOverlay(ModelInstance*) {}

// The atlas schedule arrives with the impostor atlas.
void MdlImpostorUpdate(uint32_t) {}
