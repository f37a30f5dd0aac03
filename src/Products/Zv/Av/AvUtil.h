#pragma once
// Link points of the agent views' models: the world points of a model's link
// locations, read through one scratch array that AvUtilShutdown frees.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/model/Model.h"

// The first world point of the link into *out (1), or (0, 0, 0) and 0 when
// the model has none.
uint32_t AvUtilGetLinkPoint(HModel model, uint32_t linkId, Vector3* out);
// The first count points of the link into out[0..count) when at least count
// exist (1), else 0 and out untouched.
uint32_t AvUtilGetLinkPoints(HModel model, uint32_t linkId, uint32_t count, Vector3* out);
// Frees the scratch array (the presentation's shutdown).
void AvUtilShutdown();
