// The post-processing manager: effect settings, their followers, the master
// fade and the choice of passes each frame.
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"

namespace {

// Weights at or below this count as switched off.
constexpr float kEpsilon = 1.0f / 512.0f;
constexpr float kByte = 0.003921569f;  // 1/255

// In each follower x is the current value, y its target and v its speed. The default values are
// the baseline, the out values are the blend of baseline and followers made by the last update,
// and held marks the effects whose followers are in use. Colours are kept in red, green, blue
// order.
struct State {
    PostProcSpring master, bloom, distortion, zoom, tint, tintColour;
    float bloomBase = 0.0f;
    float defaultZoom[2] = {0.0f, 1.0f};
    float defaultTint[2] = {0.0f, 1.0f};
    float defaultTintColour[3] = {1.0f, 1.0f, 1.0f};
    uint32_t screenBlend = 0;
    uint32_t held = 0;
    float phase = 0.0f;
    float outBloom = 0.0f;
    float outZoom[2] = {0.0f, 1.0f};
    float outTint[2] = {0.0f, 1.0f};
    float outTintColour[3] = {1.0f, 1.0f, 1.0f};
    uint32_t passMask = 0;
    uint32_t allowed = 0;
    uint32_t supported = 0;
    uint32_t initialised = 0;
    HGrModel quad = nullptr;
    PostProcOutputs outputs{};
};

State& pState() {
    static State s;
    return s;
}

// With any condition unmet, the allowed mask stays 0 and rendering takes the simple path.
bool pDeviceQualifies() {
    if (!GrDevExists() || !PostProcProgramsPresent()) return false;
    const uint32_t flags = GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS);
    if (!(flags & 0x10000u) || !(flags & 0x800u) || (flags & 0x80u)) return false;
    return GrDevGetSetting(nullptr, GR_SET_VIDEO_MEMORY) >= 0x2000000u;
}

void pCopy(float* to, const float* from, uint32_t n) { std::memcpy(to, from, n * sizeof(float)); }

// The white quad over the screen that stands for the bloom on the simple path.
HGrModel pFallbackQuad(State& s) {
    // Built on first use and kept until shutdown; after a failed build the next call tries again.
    if (s.quad) return s.quad;
    const uint8_t white[4] = {255, 255, 255, 255};
    HHandle texture = GrTextureCreateSolidColorDefault(white);
    const uint32_t op = 14, stageValue = 26;
    HGrMaterial material = GrMatCreate(1, &texture, &op, &stageValue, nullptr, nullptr, 992, 15);
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    s.quad = GrBuildRectModel(rect, 1, 0.0f, material);
    if (texture) HandleClose(texture);
    if (material) HandleClose(material);
    // Returning before the pushes keeps the transform stacks balanced.
    if (!s.quad) return nullptr;
    // The quad's own camera; the caller's transforms are kept.
    for (uint32_t stack : {GR_STACK_WORLD, GR_STACK_PROJECTION, GR_STACK_VIEW}) {
        GrTransPush(stack);
        GrTransIdentity(stack);
    }
    GrTransOrtho(GR_STACK_PROJECTION, rect, 1.0f);
    GrModelListSetCamera(1, &s.quad);
    GrModelSetTransform(s.quad, 0);
    for (uint32_t stack : {GR_STACK_VIEW, GR_STACK_PROJECTION, GR_STACK_WORLD})
        GrTransPop(stack, 1);
    return s.quad;
}

void pPublish(State& s) {
    PostProcOutputs& o = s.outputs;
    o.bloom = s.outBloom;
    pCopy(o.zoom, s.outZoom, 2);
    pCopy(o.tint, s.outTint, 2);
    pCopy(o.tintColour, s.outTintColour, 3);
    o.passMask = s.passMask;
    o.heldMask = s.held;
    o.master = s.master.x[0];
    o.phase = s.phase;
}

}  // namespace

void PostProcSpringStep(PostProcSpring* s, uint32_t n, float dt) {
    ASSERT(s && n <= 3);
    const float omega = 2.0f / s->timeConstant;
    const float k = omega * dt;
    const float d = 1.0f / (k * ((k * 0.16666667f + 0.5f) * k + 1.0f) + 1.0f);
    for (uint32_t i = 0; i < n; ++i) {
        const float c = s->x[i] - s->y[i];
        const float t = (c * omega + s->v[i]) * dt;
        s->x[i] = s->y[i] + (c + t) * d;
        s->v[i] = (s->v[i] - t * omega) * d;
    }
}

void PostProcInit() {
    State& s = pState();
    if (pDeviceQualifies()) {
        s.supported = 0xFFFFFFFFu;
        s.allowed = 0xFFFFFFFFu;
        PostProcPassesStartUp(0xEu);
    }
    // Set even when the device does not qualify: it tells that the manager was started, not that
    // the passes can run.
    s.initialised = 1;
}

void PostProcShutdown() {
    State& s = pState();
    PostProcPassesRelease();
    PostProcReset();
    // The handle must be closed before the assignment below overwrites it, or the quad would leak.
    if (s.quad) HandleClose(s.quad);
    // Everything else starts afresh: masks and initialised 0, followers at rest.
    s = State{};
}

uint32_t PostProcIsInitialised() { return pState().initialised; }

void PostProcFadeIn(float seconds) {
    State& s = pState();
    s.master.y[0] = 1.0f;
    // A fade of no time takes the target at once (the follower would divide by 0).
    if (seconds > 0.0f) {
        // The time is the follower's time constant, so the weight eases toward 1 and does not
        // arrive exactly when it runs out.
        s.master.timeConstant = seconds;
    } else {
        s.master.x[0] = 1.0f;
        s.master.v[0] = 0.0f;
    }
}

void PostProcFadeOut(float seconds) {
    State& s = pState();
    // The held effects stay in place while the weight falls; the update drops them once it has all
    // but reached 0.
    s.master.y[0] = 0.0f;
    if (seconds != 0.0f) {
        s.master.timeConstant = seconds;
    } else {
        // At rest at 0, so that the next update ends the effects.
        s.master.x[0] = 0.0f;
        s.master.v[0] = 0.0f;
    }
}

void PostProcSetBloom(float amount) {
    State& s = pState();
    s.bloom.y[0] = amount;
    // The first call after a release starts from the base, so the bloom grows out of the baseline.
    // Later calls only move the target and the value glides on from where it is.
    if (!(s.held & POSTPROC_BLOOM)) {
        s.bloom.x[0] = s.bloomBase;
        s.held |= POSTPROC_BLOOM;
    }
}

void PostProcSetDistortion(float amplitude, float frequency, float speed) {
    State& s = pState();
    s.distortion.y[0] = amplitude;
    s.distortion.y[1] = frequency;
    s.distortion.y[2] = speed;
    if (!(s.held & POSTPROC_DISTORTION)) {
        // Only the amplitude grows from 0. Frequency and speed start at their targets, so the wave
        // swells without changing its shape on the way in.
        s.distortion.x[0] = 0.0f;
        s.distortion.x[1] = frequency;
        s.distortion.x[2] = speed;
        s.phase = 0.0f;
        s.held |= POSTPROC_DISTORTION;
    }
}

void PostProcSetZoom(float weight, float scale) {
    State& s = pState();
    s.zoom.y[0] = weight;
    s.zoom.y[1] = scale;
    if (!(s.held & POSTPROC_ZOOM)) {
        // A newly held zoom starts at its target, which leaves the easing in to the master weight.
        pCopy(s.zoom.x, s.zoom.y, 2);
        s.held |= POSTPROC_ZOOM;
    }
}

void PostProcSetTint(const uint8_t colour[3], float weight, float saturation) {
    ASSERT(colour != nullptr);
    State& s = pState();
    s.tint.y[0] = weight;
    s.tint.y[1] = saturation;
    // Input bytes run blue, green, red and are turned round here: {0, 128, 255} is stored as 1.0,
    // about 0.502, 0.
    s.tintColour.y[0] = colour[2] * kByte;
    s.tintColour.y[1] = colour[1] * kByte;
    s.tintColour.y[2] = colour[0] * kByte;
    if (!(s.held & POSTPROC_TINT)) {
        pCopy(s.tint.x, s.tint.y, 2);
        pCopy(s.tintColour.x, s.tintColour.y, 3);
        s.held |= POSTPROC_TINT;
    }
}

void PostProcSetBloomBase(uint32_t screenBlend, float base) {
    State& s = pState();
    s.screenBlend = screenBlend;
    s.bloomBase = base;
}

void PostProcSetDefaultTint(const uint8_t colour[3], float weight, float saturation) {
    ASSERT(colour != nullptr);
    State& s = pState();
    s.defaultTint[0] = weight;
    s.defaultTint[1] = saturation;
    s.defaultTintColour[0] = colour[2] * kByte;
    s.defaultTintColour[1] = colour[1] * kByte;
    s.defaultTintColour[2] = colour[0] * kByte;
}

void PostProcReset() {
    State& s = pState();
    // The out values and the pass mask are not touched, so they keep their last state until the
    // next update.
    s.screenBlend = 0;
    s.held = 0;
    s.defaultZoom[0] = 0.0f;
    s.defaultZoom[1] = 1.0f;
    s.defaultTint[0] = 0.0f;
    s.defaultTint[1] = 1.0f;
    s.master.y[0] = 0.0f;
    s.master.x[0] = 0.0f;
    s.bloomBase = 0.0f;
    for (float& c : s.defaultTintColour) c = 1.0f;
}

void PostProcUpdate(float dt) {
    State& s = pState();
    s.passMask = 0;
    PostProcSpringStep(&s.master, 1, dt);
    // Both tests are needed: at the start of a fade in the weight is still near 0, but its target
    // of 1 keeps the held effects from being dropped.
    if (s.master.x[0] <= kEpsilon && s.master.y[0] <= 0.0f) {
        s.held = 0;
        s.outBloom = s.bloomBase;
        pCopy(s.outZoom, s.defaultZoom, 2);
        pCopy(s.outTint, s.defaultTint, 2);
        pCopy(s.outTintColour, s.defaultTintColour, 3);
    } else {
        PostProcSpringStep(&s.master, 1, dt);
        const float m = s.master.x[0];
        if (s.held & POSTPROC_DISTORTION) {
            PostProcSpringStep(&s.distortion, 3, dt);
            // The phase is summed from the smoothed speed, so a change of speed bends the wave's
            // motion and never makes it jump.
            s.phase += s.distortion.x[2] * dt;
        }
        if (s.held & POSTPROC_BLOOM) {
            PostProcSpringStep(&s.bloom, 1, dt);
            // The master weight blends from the baseline to the follower: base 0.2, bloom 0.8 and
            // weight 0.5 give 0.5.
            s.outBloom = s.bloomBase + (s.bloom.x[0] - s.bloomBase) * m;
        } else {
            s.outBloom = s.bloomBase;
        }
        if (s.held & POSTPROC_ZOOM) {
            PostProcSpringStep(&s.zoom, 2, dt);
            for (int i = 0; i < 2; ++i)
                s.outZoom[i] = s.defaultZoom[i] + (s.zoom.x[i] - s.defaultZoom[i]) * m;
        } else {
            pCopy(s.outZoom, s.defaultZoom, 2);
        }
        if (s.held & POSTPROC_TINT) {
            PostProcSpringStep(&s.tint, 2, dt);
            PostProcSpringStep(&s.tintColour, 3, dt);
            for (int i = 0; i < 2; ++i)
                s.outTint[i] = s.defaultTint[i] + (s.tint.x[i] - s.defaultTint[i]) * m;
            for (int i = 0; i < 3; ++i)
                s.outTintColour[i] += (s.tintColour.x[i] - s.outTintColour[i]) * m;
        } else {
            pCopy(s.outTint, s.defaultTint, 2);
            pCopy(s.outTintColour, s.defaultTintColour, 3);
        }
    }
    if (s.outBloom > kEpsilon) s.passMask |= POSTPROC_BLOOM;
    if (s.outZoom[0] > kEpsilon) s.passMask |= POSTPROC_ZOOM;
    // Saturation rests at 1, so a drop below 0.98 calls for the tint pass even when the colour has
    // no weight.
    if (s.outTint[0] > kEpsilon || s.outTint[1] < 0.98f) s.passMask |= POSTPROC_TINT;
    pPublish(s);
}

const PostProcOutputs* PostProcGetOutputs() {
    State& s = pState();
    // Setters may have changed the held mask, the master weight or the phase since the last
    // update, so these are copied afresh; the blended values are still those of that update.
    pPublish(s);
    return &s.outputs;
}

void PostProcRender(Array<HGrModel>* scene, Array<HGrModel>* late, uint32_t clearColourToo,
                    const uint32_t* colour) {
    ASSERT(scene != nullptr);
    State& s = pState();
    const bool hasLate = late && !late->Empty();
    uint32_t flags = s.passMask | (hasLate ? POSTPROC_DISTORTION : 0u);
    // From here on a zero mask means the simple path, and each check below can only take passes
    // away. The targets are asked for only when some pass is still wanted.
    flags &= s.allowed;
    const uint32_t debugMode = GrDevGetDebugMode(nullptr);
    if (!GrDevGetSetting(nullptr, GR_SET_SHADER_QUALITY) || debugMode > 1) flags = 0;
    if (flags && !PostProcTargetsReady()) flags = 0;
    const uint32_t clearFlags = clearColourToo ? 3u : 2u;
    const uint32_t clearColour = colour ? *colour : 0u;

    if (!flags) {
        if (s.outBloom > 0.0f && debugMode <= 1) {
            if (HGrModel quad = pFallbackQuad(s)) {
                // Grey 128 is the level for no bloom. A bloom of 0.5 gives 159, or 143 with the
                // screen blend, and the cap at 255 keeps the value within the byte that is shifted
                // into all four channels.
                float g =
                    std::floor(s.outBloom * (s.screenBlend ? 0.125f : 0.25f) * 255.0f + 128.0f);
                if (g > 255.0f) g = 255.0f;
                const uint32_t grey = uint32_t(g);
                const uint32_t c = grey << 24 | grey << 16 | grey << 8 | grey;
                GrModelSetColor(quad, &c);
                // The quad joins the caller's own list as its last model and is still in it on
                // return, while the state goes on owning the handle.
                scene->Append(quad);
            }
        }
        GrDevClear(nullptr, clearFlags, &clearColour);
        GrDevDrawModels(nullptr, scene->Count(), scene->Data(), 0);
        GrDevEndScene(nullptr);
        return;
    }

    // The composites read the scene from target 3. It is drawn there directly when possible; with
    // multisampling or zoom it goes through the back buffer and is copied over.
    if (!GrDevGetSetting(nullptr, GR_SET_MULTISAMPLE) && !(flags & POSTPROC_ZOOM)) {
        PostProcClearTarget(3, clearFlags, clearColour);
        PostProcDrawToTarget(3, scene->Count(), scene->Data());
    } else {
        PostProcClearTarget(0, clearFlags, clearColour);
        PostProcDrawToTarget(0, scene->Count(), scene->Data());
        // Target 3 has not been written yet in this frame, so the zoom lays the previous frame's
        // picture over the new scene. The copy that follows stores the result for the next echo,
        // which is why the order matters.
        if (flags & POSTPROC_ZOOM) PostProcZoomPass(3, 0, s.outZoom[0], s.outZoom[1]);
        PostProcCopy(0, 3);
    }

    if (flags & (POSTPROC_BLOOM | POSTPROC_TINT)) {
        // The blur swaps between targets 1 and 2 and must end in 1, which every composite below
        // takes as its glow.
        PostProcDownsample(3, 1);
        PostProcBlurH(1, 2, 1.0f);
        PostProcBlurV(2, 1, 1.0f);
        PostProcBlurH(1, 2, 1.0f);
        PostProcBlurV(2, 1, 1.0f);
        const float b = s.outBloom;
        // The held mask is asked here because the same bit in flags stands for a late list.
        if (s.held & POSTPROC_DISTORTION) {
            PostProcCompositeDistortion(3, 1, 0, b, s.outTint[0], s.outTint[1], s.outTintColour,
                                        s.master.x[0] * s.distortion.x[0], s.distortion.x[1],
                                        s.phase);
        } else if (flags & POSTPROC_TINT) {
            ASSERTMSG(!s.screenBlend, "tint with the screen blend");
            if (s.outTint[0] > 0.0f)
                PostProcCompositeTint(3, 1, 0, b, s.outTint[0], s.outTint[1], s.outTintColour);
            else
                PostProcCompositeSaturation(3, 1, 0, b, s.outTint[1]);
        } else if (s.screenBlend) {
            PostProcCompositeScreen(3, 1, 0, b);
        } else {
            PostProcCompositePlain(3, 1, 0, b);
        }
    } else if (flags & POSTPROC_DISTORTION) {
        // Without a composite, a scene drawn straight into target 3 would not reach the back
        // buffer, where the late models are to go on top of it.
        PostProcCopy(3, 0);
    }
    PostProcRestoreBackBuffer();
    // Drawn after the composite, the late models stay free of this frame's bloom and tint.
    if (hasLate) {
        GrDevDrawModels(nullptr, late->Count(), late->Data(), 2);
        GrDevEndScene(nullptr);
    }
}
