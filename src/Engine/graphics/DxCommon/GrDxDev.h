#pragma once
// Device arithmetic shared by the Direct3D back ends: the frame-rate cap, the
// viewport of a target, the gamma ramp and the fog and height-band constants.
// Pure computations, no device.

#include <cstdint>

// The frame interval of a frame-rate cap (0: none) and the sleep of a present.
uint32_t GrDxFrameInterval(uint32_t fps);
uint32_t GrDxFrameSleep(uint32_t interval, uint64_t elapsedMs);

// The viewport {x, y, width, height} of fractions {left, bottom, right, top}
// (y upward) on a target of the given size.
void GrDxViewportRect(const float fractions[4], uint32_t width, uint32_t height, uint32_t out[4]);

// The ramp (red, green, blue, 256 entries each) for gamma g; when it equals
// the current one, bit 0 of entry 255 of each channel is flipped so that the
// device always sees a change.
void GrDxGammaRamp(float g, const uint16_t current[3][256], uint16_t out[3][256]);

// Whether distance fog is on for a start and an end.
bool GrDxFogIsOn(float start, float end);
// The fog colour register {r, g, b, 1} of a 0xAARRGGBB colour.
void GrDxFogColor(uint32_t color, float out[4]);
// The fog range register {start, end, 1/(end - start), end/(end - start)}.
void GrDxFogRange(float start, float end, float out[4]);
// The height band register {low, 1/(2(high - low)), 1/(high - low), high/(high - low)}.
void GrDxHeightBand(float low, float high, float out[4]);
