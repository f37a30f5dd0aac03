// The passes of post-processing: the render targets and their check, the
// full-screen meshes, one model per pass slot and the shader constants.
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

// Paired by index with the weights below, the taps average to zero (-0.549 against +0.549), so the
// filter does not shift the image.
const float kPostProcBlurTaps[4] = {-2.24766374f, -0.444671959f, 1.33924365f, 3.0f};
// The four weights sum to 1, so a flat colour keeps its brightness. Changing one tap or weight
// alone upsets this or the zero average.
const float kPostProcBlurWeights[4] = {0.147913605f, 0.487427473f, 0.328026086f, 0.036632847f};

namespace {

// These values index kPrograms, so a new program takes the same position in both lists, before
// kProgCount.
enum Program : uint32_t {
    kProgPlain,
    kProgScreen,
    kProgSaturation,
    kProgTint,
    kProgDistortion,
    kProgBlurH,
    kProgBlurV,
    kProgCopy,
    kProgDownsample,
    kProgZoom,
    kProgCount,
};

struct ProgramImage {
    const uint8_t* image;
    uint32_t size;
};

// The pass programs: material images of one vs_1_1 and one ps_1_1 shader each,
// written by tools/matbuild/matbuild.py postproc.
#include "Engine/Map/PostProcPrograms.inc"

#define POSTPROC_IMAGE(name) \
    { name, uint32_t(sizeof(name)) }
const ProgramImage kPrograms[kProgCount] = {
    POSTPROC_IMAGE(kPostProcPlain),      POSTPROC_IMAGE(kPostProcScreen),
    POSTPROC_IMAGE(kPostProcSaturation), POSTPROC_IMAGE(kPostProcTint),
    POSTPROC_IMAGE(kPostProcDistortion), POSTPROC_IMAGE(kPostProcBlurH),
    POSTPROC_IMAGE(kPostProcBlurV),      POSTPROC_IMAGE(kPostProcCopy),
    POSTPROC_IMAGE(kPostProcDownsample), POSTPROC_IMAGE(kPostProcZoom),
};
#undef POSTPROC_IMAGE

bool pHasProgram(uint32_t program) {
    return kPrograms[program].image != nullptr && kPrograms[program].size != 0;
}

// Constant ids, in the order of kConstNames.
enum : uint32_t {
    kBloomAmount,
    kBlurParams,
    kDistortAFT,
    kMotionBlur,
    kLevels,
    kSaturation,
    kScreenDimsInv,
    kTintColor,
    kTintColorComp,
    kTransferAmount,
    kConstCount,
};
const char* const kConstNames[kConstCount] = {
    "BloomAmount",
    "BlurParams",
    "DistortAFT",
    "MotionBlur",
    "Levels",
    "PostProcSaturation",
    "ScreenDimsInv",
    "PostProcTintColor",
    "PostProcTintColorComp",
    "TransferAmount",
};

// Each pass function has a fixed slot number below this count, so passes that alternate within a
// frame keep their own models and materials.
constexpr uint32_t kSlots = 13;
// Vertices per side: 40 gives 1600 vertices, which 16-bit indices can address, and 39 x 39 cells.
constexpr uint32_t kGridSide = 40;

// A cached model with the inputs it was built from. pFetch compares them to decide between reuse,
// a new material and a new model.
struct Slot {
    uint32_t program = 0xFFFFFFFFu;
    HGrModel model = nullptr;
    uint32_t mesh = 0;
    HGrTexture first = nullptr;
    HGrTexture second = nullptr;
};

// Shared by all passes. targets[0] stays null and stands for the back buffer, 1 and 2 are
// quarter-size, 3 and 4 full-size. A null `current` likewise means that the back buffer is bound.
struct State {
    uint32_t failed = 0;
    uint32_t width = 0, height = 0;
    HGrTexture targets[5] = {};
    // Device reset count at the last target check; a different count makes PostProcTargetsReady
    // test the targets again.
    uint32_t resetCount = 0xFFFFFFFFu;
    // Bit i asks for targets[i], for i from 1 to 4.
    uint32_t requestMask = 0;
    HGrTexture current = nullptr;
    HHandle quad = nullptr;
    HHandle grid = nullptr;
    Slot slots[kSlots];
    uint32_t constIds[kConstCount] = {};
};

State& pState() {
    static State s;
    return s;
}

// Goes through constIds, so PostProcPassesStartUp has to run first. Callers set constants before
// pPass, because the draw happens inside it.
void pSetConst(uint32_t which, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    GrDevSetConstant(nullptr, pState().constIds[which], v);
}

void pSetConst4(uint32_t which, float a) { pSetConst(which, a, a, a, a); }

// Makes the target current; the open scene ends first.
void pSetTarget(HGrTexture target, uint32_t flag) {
    State& s = pState();
    // With the target already bound, the scene stays open and the flag is ignored, so successive
    // draws into one target share a scene.
    if (target == s.current) return;
    GrDevEndScene(nullptr);
    GrDevSetRenderTarget(nullptr, target, flag);
    s.current = target;
}

HGrTexture pTarget(uint32_t index) {
    ASSERT(index < 5);
    return pState().targets[index];
}

// Switches to each made target and back; false when the device refuses one.
bool pTestTargets(State& s) {
    bool ok = true;
    for (uint32_t i : {3u, 4u, 1u, 2u}) {
        if (!s.targets[i]) continue;
        pSetTarget(s.targets[i], 0);
        // The result of ending the scene is what tells whether the device accepted the target.
        if (!GrDevEndScene(nullptr)) {
            ok = false;
            break;
        }
    }
    // Also reached after a refusal, so the back buffer is bound again before the caller closes any
    // target.
    pSetTarget(nullptr, 1);
    return ok;
}

// Zeroing the size keeps the next check from taking its same-size shortcut. The request mask goes
// too, so targets come back only after another PostProcPassesStartUp.
void pCloseTargets(State& s) {
    for (uint32_t i = 1; i < 5; ++i) {
        if (s.targets[i]) HandleClose(s.targets[i]);
        s.targets[i] = nullptr;
    }
    s.width = s.height = 0;
    s.requestMask = 0;
}

HHandle pMakeQuad() {
    const float v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Two triangles that share the edge between corners 1 and 2 cover the unit square.
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, 0x1, v, 6, ix, 0);
}

HHandle pMakeGrid() {
    // The arrays take about 37 KB, and being static keeps them off the stack; the function
    // therefore must not run on two threads at once.
    static float v[kGridSide * kGridSide][3];
    static uint16_t ix[(kGridSide - 1) * (kGridSide - 1) * 6];
    for (uint32_t y = 0; y < kGridSide; ++y)
        for (uint32_t x = 0; x < kGridSide; ++x) {
            float* p = v[y * kGridSide + x];
            // Dividing by 39, not 40, puts the last column and row exactly on 1, so the grid
            // covers the same unit square as the quad.
            p[0] = float(x) / float(kGridSide - 1);
            p[1] = float(y) / float(kGridSide - 1);
            p[2] = 0.0f;
        }
    uint32_t n = 0;
    for (uint32_t y = 0; y + 1 < kGridSide; ++y)
        for (uint32_t x = 0; x + 1 < kGridSide; ++x) {
            const uint16_t i = uint16_t(y * kGridSide + x);
            // Same corner order as the quad. The first cell is 0, 1, 40, 40, 1, 41.
            const uint16_t cell[6] = {i,
                                      uint16_t(i + 1),
                                      uint16_t(i + kGridSide),
                                      uint16_t(i + kGridSide),
                                      uint16_t(i + 1),
                                      uint16_t(i + kGridSide + 1)};
            std::memcpy(ix + n, cell, sizeof(cell));
            n += 6;
        }
    return GrGeosetCreate(kGridSide * kGridSide, 0x1, v, n, ix, 3);
}

// The slot's model over the program and textures, made or re-materialled
// when they changed.
HGrModel pFetch(uint32_t slot, uint32_t program, uint32_t mesh, HGrTexture first,
                HGrTexture second) {
    ASSERT(slot < kSlots && program < kProgCount);
    ASSERTMSG(first != nullptr, "a pass needs a texture");
    State& s = pState();
    Slot& e = s.slots[slot];
    // A null `second` matches whatever the slot holds. A slot whose model could not be made fails
    // the first test and is tried again on the next call.
    if (e.model && e.program == program && e.mesh == mesh && e.first == first &&
        (!second || e.second == second))
        return e.model;
    const HHandle textures[2] = {first, second};
    const uint32_t count = second ? 2u : 1u;
    HGrMaterial material = GrMatCreateShader(kPrograms[program].size, kPrograms[program].image,
                                             count, textures, 0, nullptr, 992);
    // The slot is left as it was, and pPass skips the draw.
    if (!material) return nullptr;
    // With the mesh unchanged, swapping the material is enough, and the model keeps the transform
    // and camera set when it was made.
    if (e.model && e.mesh == mesh) {
        GrModelSetMaterial(e.model, material);
    } else {
        if (e.model) HandleClose(e.model);
        // A reference, so a mesh made here is stored in the shared state and serves later models.
        // The grid is first built when a distortion pass needs it.
        HHandle& geometry = mesh ? s.grid : s.quad;
        if (!geometry) geometry = mesh ? pMakeGrid() : pMakeQuad();
        e.model = geometry ? GrModelCreate(1, &geometry, &material, nullptr, nullptr) : nullptr;
        if (e.model) {
            // The model takes its transform and camera while all three stacks hold identity. The
            // pops then give the caller's matrices back, in reverse order of the pushes.
            GrTransPush(GR_STACK_WORLD);
            GrTransPush(GR_STACK_VIEW);
            GrTransPush(GR_STACK_PROJECTION);
            GrTransIdentity(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_VIEW);
            GrTransIdentity(GR_STACK_PROJECTION);
            GrModelSetTransform(e.model, 0);
            GrModelSetCamera(e.model);
            GrTransPop(GR_STACK_PROJECTION, 1);
            GrTransPop(GR_STACK_VIEW, 1);
            GrTransPop(GR_STACK_WORLD, 1);
        }
    }
    // Gives up only the local handle; the model goes on using the material.
    HandleClose(material);
    e.program = program;
    e.mesh = mesh;
    e.first = first;
    e.second = second;
    return e.model;
}

// Runs one full-screen pass. `source` must name a target that has been made: index 0 yields null
// and trips the assert in pFetch. A `second` of 0 means no second texture, while a `destination`
// of 0 draws to the back buffer.
void pPass(uint32_t slot, uint32_t program, uint32_t mesh, uint32_t source, uint32_t second,
           uint32_t destination) {
    HGrModel model =
        pFetch(slot, program, mesh, pTarget(source), second ? pTarget(second) : nullptr);
    HGrTexture target = pTarget(destination);
    pSetTarget(target, target ? 0u : 1u);
    if (model) GrDevDrawModels(nullptr, 1, &model, 1);
    // Ends the scene even if nothing was drawn, so the destination is finished before a later pass
    // reads it as a texture.
    GrDevEndScene(nullptr);
}

void pComposite(uint32_t program, uint32_t scene, uint32_t glow, uint32_t destination,
                float bloom) {
    // Maps 0..1 to 0.008..0.988; a bloom of 0.5 is sent as 0.498.
    pSetConst4(kBloomAmount, bloom * 0.98f + 0.008f);
    // Distortion draws on the grid and has slot 1 to itself. The other composites share the quad
    // in slot 0, where a change of program replaces just the material.
    const bool distortion = program == kProgDistortion;
    pPass(distortion ? 1 : 0, program, distortion ? 1 : 0, scene, glow, destination);
}

// Sends the colour and its complement with the same weight: (1, 0.5, 0.25) also goes out as (0,
// 0.5, 0.75). Saturation is scaled like the bloom amount.
void pSetTint(float weight, float saturation, const float colour[3]) {
    ASSERT(colour != nullptr);
    pSetConst4(kSaturation, saturation * 0.98f + 0.008f);
    pSetConst(kTintColor, colour[0], colour[1], colour[2], weight);
    pSetConst(kTintColorComp, 1.0f - colour[0], 1.0f - colour[1], 1.0f - colour[2], weight);
}

}  // namespace

uint32_t PostProcProgramsPresent() {
    for (uint32_t p = 0; p < kProgCount; ++p)
        if (!pHasProgram(p)) return 0;
    return 1;
}

// Requests add up over calls until the targets are closed. Clearing `failed` allows a new attempt
// after a refusal. The result of the final check is dropped, so callers learn it from
// PostProcTargetsReady.
void PostProcPassesStartUp(uint32_t requestMask) {
    State& s = pState();
    if (!s.quad) s.quad = pMakeQuad();
    s.requestMask |= requestMask;
    s.failed = 0;
    for (uint32_t i = 0; i < kConstCount; ++i) s.constIds[i] = GrMatConstGetId(kConstNames[i]);
    PostProcTargetsReady();
}

void PostProcPassesRelease() {
    State& s = pState();
    // Comes first so that no target is closed while it is still bound.
    PostProcRestoreBackBuffer();
    if (s.quad) HandleClose(s.quad);
    if (s.grid) HandleClose(s.grid);
    s.quad = s.grid = nullptr;
    for (Slot& e : s.slots) {
        if (e.model) HandleClose(e.model);
        e = Slot{};
    }
    pCloseTargets(s);
    s.resetCount = 0xFFFFFFFFu;
    s.failed = 0;
    s.current = nullptr;
}

// Returns 1 when the targets fit the current device size and passed the switch test. Unchanged
// size and reset count return at once; a reset at the same size only repeats the test; anything
// else makes or resizes the requested targets.
uint32_t PostProcTargetsReady() {
    State& s = pState();
    ASSERTMSG(s.current == nullptr, "target check with a texture target current");
    // A refusal sticks, so the creation is not repeated on every call; PostProcPassesStartUp or
    // PostProcPassesRelease clears it.
    if (s.failed) return 0;
    const uint32_t resets = GrDevGetResetCount(nullptr);
    const uint32_t width = GrDevGetSetting(nullptr, GR_SET_WIDTH);
    const uint32_t height = GrDevGetSetting(nullptr, GR_SET_HEIGHT);
    if (width == s.width && height == s.height && width && height) {
        if (resets == s.resetCount) return 1;
        if (pTestTargets(s)) {
            s.resetCount = resets;
            return 1;
        }
    }
    s.resetCount = resets;
    s.width = width;
    s.height = height;
    // A zero size is not recorded as a failure, so the next call looks again and builds the
    // targets once the size is known.
    if (!width || !height) return 0;
    for (uint32_t i = 1; i < 5; ++i) {
        if (!(s.requestMask & (1u << i))) continue;
        // Targets 3 and 4 have the full size, 1 and 2 a quarter of each side rounded down: 1366 x
        // 768 gives 341 x 192.
        const uint32_t size[2] = {i >= 3 ? width : width >> 2, i >= 3 ? height : height >> 2};
        // Resizing keeps the handle, so slots that cached this texture still match it.
        if (s.targets[i])
            GrTextureResizeRenderTarget(s.targets[i], size, IMG_FORMAT_ARGB8888);
        else
            s.targets[i] = GrTextureCreateRenderTargetEx(size, IMG_FORMAT_ARGB8888, 1);
    }
    if (pTestTargets(s)) {
        GrDevSignalReset(nullptr);
        // Read after the signal, so that a count raised by this function's own signal does not
        // look like a new reset on the next call.
        s.resetCount = GrDevGetResetCount(nullptr);
        return 1;
    }
    s.failed = 1;
    pCloseTargets(s);
    return 0;
}

// Out-of-range indices give null here, whereas pTarget asserts. Index 0 gives null as well.
HGrTexture PostProcGetTarget(uint32_t index) {
    return index < 5 ? pState().targets[index] : nullptr;
}

void PostProcClearTarget(uint32_t index, uint32_t clearFlags, uint32_t colour) {
    HGrTexture t = pTarget(index);
    // The back buffer gets flag 1, as does a texture target when bit 2 of clearFlags is set.
    pSetTarget(t, (!t || (clearFlags & 2)) ? 1u : 0u);
    GrDevClear(nullptr, clearFlags, &colour);
}

// Leaves the target bound and the scene open, so further draws can follow. Call
// PostProcRestoreBackBuffer before the next PostProcTargetsReady, which asserts that no texture
// target is current.
void PostProcDrawToTarget(uint32_t index, uint32_t count, const HGrModel* models) {
    pSetTarget(pTarget(index), 1);
    GrDevDrawModels(nullptr, count, models, 0);
}

void PostProcRestoreBackBuffer() {
    if (pState().current) pSetTarget(nullptr, 1);
}

void PostProcZoomPass(uint32_t source, uint32_t destination, float weight, float scale) {
    // The first two values describe a centred window: scale 1.1 gives an inset of 0.05 and an
    // extent of 0.9, and scale 1 gives the full 0 and 1.
    pSetConst(kMotionBlur, (scale - 1.0f) * 0.5f, 1.0f - (scale - 1.0f), 0.0f, weight);
    pPass(10, kProgZoom, 0, source, 0, destination);
}

void PostProcCopy(uint32_t source, uint32_t destination) {
    State& s = pState();
    if (source == 0) {
        // The back buffer has the full size, which only targets 3 and 4 share.
        ASSERTMSG(destination >= 3, "copy of the back buffer into a smaller target");
        pSetTarget(nullptr, 1);
        // Needed because pSetTarget returns early, with the scene still open, when the back buffer
        // is already bound.
        GrDevEndScene(nullptr);
        GrDevCopyBackBuffer(nullptr, pTarget(destination));
        return;
    }
    // Divides by the size stored by PostProcTargetsReady, which therefore has to have succeeded
    // before.
    pSetConst(kScreenDimsInv, 1.0f / float(s.width), 1.0f / float(s.height), 0.0f, 0.0f);
    pPass(6, kProgCopy, 0, source, 0, destination);
}

void PostProcDownsample(uint32_t source, uint32_t destination) {
    State& s = pState();
    // The texel size is that of the full-size source, not of the smaller destination.
    pSetConst(kScreenDimsInv, 1.0f / float(s.width), 1.0f / float(s.height), 0.0f, 0.0f);
    pPass(8, kProgDownsample, 0, source, 0, destination);
}

void PostProcBlurH(uint32_t source, uint32_t destination, float scale) {
    State& s = pState();
    // One texel of a quarter-size target, computed with the same shift that sized it.
    pSetConst(kBlurParams, 1.0f / float(s.width >> 2), 1.0f / float(s.height >> 2), 0.0f, scale);
    pPass(2, kProgBlurH, 0, source, 0, destination);
}

void PostProcBlurV(uint32_t source, uint32_t destination, float scale) {
    State& s = pState();
    pSetConst(kBlurParams, 1.0f / float(s.width >> 2), 1.0f / float(s.height >> 2), 0.0f, scale);
    // Both blur directions send the same constants and differ in their program. Separate slots let
    // both materials stay cached.
    pPass(3, kProgBlurV, 0, source, 0, destination);
}

void PostProcCompositePlain(uint32_t scene, uint32_t glow, uint32_t destination, float bloom) {
    pComposite(kProgPlain, scene, glow, destination, bloom);
}

void PostProcCompositeScreen(uint32_t scene, uint32_t glow, uint32_t destination, float bloom) {
    pComposite(kProgScreen, scene, glow, destination, bloom);
}

void PostProcCompositeSaturation(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                                 float saturation) {
    // Set before pComposite, which draws at once.
    pSetConst4(kSaturation, saturation * 0.98f + 0.008f);
    pComposite(kProgSaturation, scene, glow, destination, bloom);
}

void PostProcCompositeTint(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                           float weight, float saturation, const float colour[3]) {
    pSetTint(weight, saturation, colour);
    pComposite(kProgTint, scene, glow, destination, bloom);
}

void PostProcCompositeDistortion(uint32_t scene, uint32_t glow, uint32_t destination, float bloom,
                                 float weight, float saturation, const float colour[3],
                                 float amplitude, float frequency, float phase) {
    pSetTint(weight, saturation, colour);
    // The frequency is sent multiplied by pi, so 2 becomes about 6.283.
    pSetConst(kDistortAFT, amplitude, frequency * 3.14159265f, phase, 0.0f);
    pComposite(kProgDistortion, scene, glow, destination, bloom);
}
