#pragma once
// Model transforms the controls set from 3 x 4 rows: the rows applied to an
// identity world (or texture) stack and stored in the model's slot.

#include <cstdint>

#include "Engine/graphics/GrModel.h"

// Identity 3 x 4 rows with a translation.
void CtlRowsTranslation(float rows[12], float x, float y, float z);
// Sets the model's world transform (slot 0) to the rows.
void CtlModelSetWorld(HGrModel model, const float rows[12]);
// Stores the rows in the model's texture transform slot.
void CtlModelSetTexTransform(HGrModel model, uint32_t slot, const float rows[12]);
