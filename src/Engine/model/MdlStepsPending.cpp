// The steps of MdlSteps.h for a model with nothing of their kind: no
// cloth or streak animates and no overlay is rebuilt. Each body goes when
// its module is built.

#include <cmath>

#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSteps.h"

void pModelStepCloths(ModelInstance*, int32_t, bool) {}
void pModelStepStreaks(ModelInstance*, int32_t) {}

// No overlay kind is ever set without the debug displays.
void MdlTexRebuildOverlay(ModelInstance*) {}
