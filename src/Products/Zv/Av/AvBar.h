#pragma once
// The overhead health bar of a character view and its selection marker: a
// bar of four quads (filled, filled, filled end, empty) facing the camera
// over the character, and a bobbing marker over the bar of a selected one.
// The bar's material and the marker model are shared by all views.
//
//   AvVitalBar bar;  bar.Init();  bar.SetFraction(0.5f);
//   bar.Draw(&overHead, baseFlags, &pieces);  ...  bar.Destroy();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrModel.h"

// Bar vertices: position, texture set 1 (filled or empty row), texture set 2
// (the normal or emphasized overlay).
struct AvBarVertex {
    float x, y, z;
    float u1, v1;
    float u2, v2;
};

struct AvVitalBar {
    HGrDynaset dynaset = nullptr;
    HGrModel bar = nullptr;
    HGrModel marker = nullptr;
    float fraction = 1.0f;
    uint32_t emphasis = 0;

    void Init();
    void Destroy();
    // Clamped to 0..1; a change below 0.005 is not shown (except to 0).
    void SetFraction(float f);
    void SetColor(uint32_t colour);
    void SetEmphasis(uint32_t on);
    // The bar (and with base flag 0x80 the marker) over the point, facing
    // the camera, appended to the draw list.
    void Draw(const Vector3* point, uint32_t baseFlags, Array<HGrModel>* list);
};

// The 16 vertices of the bar at a fraction, with the overlay row of the
// emphasis.
void AvBarBuildVertices(float fraction, uint32_t emphasis, AvBarVertex out[16]);
// The shared bar material and marker model (before the first view, after
// the last one).
void AvBarInit();
void AvBarShutdown();
// The marker's bobbing phase advances (radians, modulo 2 pi).
void AvMarkerAdvance(float elapsed);
float AvMarkerGetPhase();
