#pragma once
// The recharge clock: a dark translucent wedge over a square image that
// covers the part of a full turn still to run, from twelve o'clock, shrinking
// clockwise as time passes. The wedge follows the edges of the covered
// rectangle. All clocks share one solid material (black, alpha 160), made by
// the first clock and released by the last.
//
//   GmClock* c = GmClockCreate(8.0f);
//   HGrModel m = GmClockCreateModel(c, rect);  // the caller owns the model
//   while (GmClockAdvance(c, dt)) ... draw m ...
//   HandleClose(m); GmClockDestroy(c);

#include <cstdint>

#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrModel.h"

struct GmClock {
    HGrDynaset geometry;  // format 265: position, colour, one texture set
    float elapsed;
    float rect[4];  // x0, y0, x1, y1 with x0 <= x1, y0 <= y1
    float duration;
};

// The vertex of the wedge (24 bytes, format 265).
struct GmClockVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

GmClock* GmClockCreate(float duration);
void GmClockDestroy(GmClock* clock);
// Elapsed must not exceed the duration. A duration of 0 shows the full wedge.
void GmClockSetTime(GmClock* clock, float elapsed, float duration);
// Whether the clock still runs after the step (elapsed clamps to the duration).
bool GmClockAdvance(GmClock* clock, float seconds);
HGrModel GmClockCreateModel(GmClock* clock, const float rect[4]);
// The count of live clocks and the shared material (0 when none).
uint32_t GmClockLiveCount();
HGrMaterial GmClockSharedMaterial();
