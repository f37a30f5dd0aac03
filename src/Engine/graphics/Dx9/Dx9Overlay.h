#pragma once
// The Direct3D 9 performance overlay: the device's copy of the engine's perf
// graphs (GrPerfHud.h holds the layout, GrDxOverlay.h the code shared with the
// Direct3D 8 back end), switched by record 14, fed by record 30, drawn over
// the finished frame by the present and before a read-back, and steered by
// Tab and Alt keys from the game window. Label text is drawn with GDI into
// textures.

#include <string>
#include <vector>

#include "Engine/graphics/Dx9/Dx9Dev.h"

// Record 14 (on/off): creates the overlay on the first "on".
uint32_t Dx9OverlaySwitch(Dx9Device* device, const uint32_t* record);
// Record 30 (graph id, samples): ignored without an overlay.
uint32_t Dx9OverlaySample(Dx9Device* device, const uint32_t* record);
// Release notice of a perf graph id.
void Dx9OverlayRelease(Dx9Device* device, uint32_t graphId);
// Draws the current graph when the overlay is on: overlay states, the draw,
// then the vertex format and stream in force are forgotten.
void Dx9OverlayDraw(Dx9Device* device);
// Deletes the overlay with its graphs and textures.
void Dx9OverlayDelete(Dx9Device* device);
// WM_CHAR (Tab) and WM_SYSCHAR from the game window; nothing without an overlay.
void Dx9OverlayKey(Dx9Device* device, UINT message, WPARAM ch);
// A 128-texel-wide A8R8G8B8 texture with one 16-row line of white text per
// entry (alpha from the rendered text); null when it cannot be created.
IDirect3DTexture9* Dx9OverlayTextTexture(Dx9Device* device,
                                         const std::vector<std::u16string>& lines);
