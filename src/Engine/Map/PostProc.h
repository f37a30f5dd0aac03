#pragma once
// Screen post-processing: the manager (bloom, tint and saturation, zoom echo
// and wave distortion, smoothed by critically damped followers and blended
// against a baseline by one master fade) and its passes over off-screen
// render targets (0 = the back buffer, 1 and 2 the quarter-size glow
// targets, 3 the scene texture). Everything runs on the drawing thread.
//
//   PostProcInit();                              // once the device exists
//   ...every frame: PostProcSetBloomBase(0, b); PostProcSetDefaultTint(...);
//                   PostProcUpdate(dt); PostProcRender(&scene, &late, 1, &colour);
//   PostProcSetBloom(0.8f); PostProcFadeIn(2.0f);  // any time between frames
//   PostProcShutdown();                          // before the device goes

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

using HGrModel = HHandle;
using HGrTexture = HHandle;

// The smoothing unit of every setting: a critically damped spring of
// angular frequency 2 / timeConstant, for up to three components.
struct PostProcSpring {
    float timeConstant = 1.0f;
    float x[3] = {};
    float y[3] = {};
    float v[3] = {};
};
// One step of dt seconds over the first n components.
void PostProcSpringStep(PostProcSpring* s, uint32_t n, float dt);

// Held-mask and pass-mask bits.
enum : uint32_t {
    POSTPROC_BLOOM = 1,
    POSTPROC_DISTORTION = 2,  // held mask; in the pass mask: a late list to draw
    POSTPROC_ZOOM = 4,
    POSTPROC_TINT = 8,
};

// ---- Manager -----------------------------------------------------------------------

void PostProcInit();
void PostProcShutdown();
uint32_t PostProcIsInitialised();
void PostProcFadeIn(float seconds);
void PostProcFadeOut(float seconds);
void PostProcSetBloom(float amount);
void PostProcSetDistortion(float amplitude, float frequency, float speed);
void PostProcSetZoom(float weight, float scale);
// colour {blue, green, red}.
void PostProcSetTint(const uint8_t colour[3], float weight, float saturation);
void PostProcSetBloomBase(uint32_t screenBlend, float base);
void PostProcSetDefaultTint(const uint8_t colour[3], float weight, float saturation);
void PostProcReset();
void PostProcUpdate(float elapsed);
// Clears, draws the scene, runs the passes and draws the late list (late
// may be null); colour is 0xAARRGGBB, used when clearColourToo is set.
void PostProcRender(Array<HGrModel>* scene, Array<HGrModel>* late, uint32_t clearColourToo,
                    const uint32_t* colour);

// The blended values of the last update, for the passes and for tests.
struct PostProcOutputs {
    float bloom;
    float zoom[2];  // weight, scale
    float tint[2];  // weight, saturation
    float tintColour[3];
    uint32_t passMask;
    uint32_t heldMask;
    float master;  // the fade weight
    float phase;   // distortion phase
};
const PostProcOutputs* PostProcGetOutputs();

// ---- Passes and render targets -----------------------------------------------------

// 1 when the pass programs are there.
uint32_t PostProcProgramsPresent();
void PostProcPassesStartUp(uint32_t requestMask);
void PostProcPassesRelease();
uint32_t PostProcTargetsReady();
HGrTexture PostProcGetTarget(uint32_t index);
void PostProcClearTarget(uint32_t index, uint32_t clearFlags, uint32_t colour);
void PostProcDrawToTarget(uint32_t index, uint32_t count, const HGrModel* models);
void PostProcRestoreBackBuffer();
void PostProcZoomPass(uint32_t source, uint32_t destination, float weight, float scale);
void PostProcCopy(uint32_t source, uint32_t destination);
void PostProcDownsample(uint32_t source, uint32_t destination);
void PostProcBlurH(uint32_t source, uint32_t destination, float scale);
void PostProcBlurV(uint32_t source, uint32_t destination, float scale);
void PostProcCompositePlain(uint32_t scene, uint32_t glow, uint32_t destination, float bloom);
void PostProcCompositeScreen(uint32_t scene, uint32_t glow, uint32_t destination, float bloom);
void PostProcCompositeSaturation(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                                 float saturation);
void PostProcCompositeTint(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                           float weight, float saturation, const float colour[3]);
void PostProcCompositeDistortion(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                                 float weight, float saturation, const float colour[3],
                                 float amplitude, float frequency, float phase);

// The blur's tap offsets (texels) and weights, shared with its program.
extern const float kPostProcBlurTaps[4];
extern const float kPostProcBlurWeights[4];
