// The steps of MdlSteps.h for a model with nothing of their kind: no
// overlay is rebuilt. Its body goes when its module is built.

#include <cmath>

#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSteps.h"

// No overlay kind is ever set without the debug displays.
void MdlTexRebuildOverlay(ModelInstance*) {}
