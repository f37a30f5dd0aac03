#pragma once
// Random helpers shared by the particle effects (clouds, lightning). They
// draw from the 15-bit generator of Random.h so that an effect behaves the
// same in every build.

#include "Base/rtl/RtlMath.h"

// rand () / 32767: 0 to 1, both included.
float GrEffectRandom();
// A range kept as {min, max - min}: min + range x GrEffectRandom (), or min
// without a draw when range is 0.
float GrEffectSample(float min, float range);
// Zero for {0, 0}; uniform in the ball of radius range for min 0; else a
// random direction times a sample of {min, range}. Draws z, then y, then x.
void RandomBallVector(Vector3* out, float min, float range);
// RandomBallVector turned to the side of n.
void RandomHemisphereVector(Vector3* out, float min, float range, const Vector3& n);
