#include "Engine/graphics/GrModel.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrTrans.h"

// The model and camera queries of the device back ends. Each answers in a
// module-wide array that the next call of the same query overwrites.

namespace {

constexpr uint32_t kNoSource = 0xFFFFFFFFu;

struct DdiState {
    Array<float> planes;     // four floats per part matrix
    Array<float> world;      // sixteen floats per part matrix
    Array<float> world3x4;   // twelve floats per part matrix
    Array<float> bump;       // four floats per stage
    Array<float> texMatrix;  // sixteen floats per stage
};

DdiState& pDdi() {
    static DdiState s;
    return s;
}

GrModel* pModelById(uint32_t modelId) {
    return static_cast<GrModel*>(GrIdLookup(GR_ID_MODEL, modelId));
}

// Grows a per-stage array to `count` entries of `width` floats, keeping what
// earlier calls left in the entries that this call does not write.
float* pStages(Array<float>& a, uint32_t count, uint32_t width) {
    if (a.Count() < count * width) a.GrowCount(count * width, true);
    return a.Data();
}

// The transforms of a part of the model with the id (combiner brought up to date).
const GrTransform* pPartTransforms(uint32_t modelId, uint32_t part, uint32_t* count) {
    GrModel* m = pModelById(modelId);
    ASSERTMSG(part < m->parts.Count(), "part beyond the model's parts");
    return GrModelGetPartGroupTransforms(m, part, count);
}

const GrTransform& pSlot(const Array<GrTransform>& slots, uint32_t source) {
    const uint32_t slot = source & 0xFF;
    ASSERTMSG(slot < slots.Count(), "transform slot beyond the model's slots");
    return slots[slot];
}

}  // namespace

void DdiCameraGetDepthRows(uint32_t cameraId, uint32_t modelId, uint32_t part,
                           const float (**planes)[4]) {
    auto* camera = static_cast<GrCamera*>(GrIdLookup(GR_ID_CAMERA, cameraId));
    uint32_t count = 0;
    const GrTransform* matrices = pPartTransforms(modelId, part, &count);
    // The depth plane is the view's forward row: camera-space z of a world point.
    const float* n = camera->view.rows[2];
    Array<float>& out = pDdi().planes;
    out.Clear();
    out.GrowCount(count * 4);
    for (uint32_t i = 0; i < count; ++i) {
        // n . (R p + T) + d = (R^T n) . p + (n . T + d)
        const GrTransform& t = matrices[i];
        float* p = &out[i * 4];
        for (int c = 0; c < 4; ++c)
            p[c] = n[0] * t.rows[0][c] + n[1] * t.rows[1][c] + n[2] * t.rows[2][c];
        p[3] += n[3];
    }
    *planes = reinterpret_cast<const float(*)[4]>(out.Data());
}

void DdiModelGetPartPalette(uint32_t modelId, uint32_t part, const GrTransform** palette) {
    uint32_t count = 0;
    *palette = pPartTransforms(modelId, part, &count);
}

void DdiModelGetTransforms(uint32_t modelId, uint32_t part, uint32_t* count,
                           const float (**matrices)[16]) {
    uint32_t n = 0;
    const GrTransform* transforms = pPartTransforms(modelId, part, &n);
    Array<float>& out = pDdi().world;
    out.Clear();
    out.GrowCount(n * 16);
    for (uint32_t i = 0; i < n; ++i) GrTransTo4x4(&transforms[i], &out[i * 16]);
    *count = n;
    *matrices = reinterpret_cast<const float(*)[16]>(out.Data());
}

void DdiModelGetTransformCount(uint32_t modelId, uint32_t part, uint32_t* count) {
    pPartTransforms(modelId, part, count);
}

void DdiModelGetTransforms3x4(uint32_t modelId, uint32_t part, uint32_t* count,
                              const float (**rows)[12]) {
    uint32_t n = 0;
    const GrTransform* transforms = pPartTransforms(modelId, part, &n);
    Array<float>& out = pDdi().world3x4;
    out.Clear();
    out.GrowCount(n * 12);
    for (uint32_t i = 0; i < n; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) out[i * 12 + r * 4 + c] = transforms[i].rows[r][c];
    *count = n;
    *rows = reinterpret_cast<const float(*)[12]>(out.Data());
}

void DdiModelGetStageTransforms(uint32_t modelId, uint32_t count, const uint32_t* sources,
                                const float (**matrices)[4]) {
    GrModel* m = pModelById(modelId);
    float* out = pStages(pDdi().bump, count, 4);
    for (uint32_t s = 0; s < count; ++s) {
        if (sources[s] == kNoSource) continue;
        const GrTransform& t = pSlot(m->auxTransforms, sources[s]);
        float* b = out + s * 4;
        b[0] = t.rows[0][0];
        b[1] = t.rows[1][0];
        b[2] = t.rows[0][1];
        b[3] = t.rows[1][1];
    }
    *matrices = reinterpret_cast<const float(*)[4]>(out);
}

void DdiModelGetTextureTransforms(uint32_t modelId, uint32_t count, const uint32_t* sources,
                                  const uint32_t* flags, const float (**matrices)[16]) {
    GrModel* m = pModelById(modelId);
    float* out = pStages(pDdi().texMatrix, count, 16);
    for (uint32_t s = 0; s < count; ++s) {
        if (sources[s] == kNoSource) continue;
        const GrTransform& t = pSlot(m->texTransforms, sources[s]);
        float* x = out + s * 16;
        if (flags[s]) {
            GrTransTo4x4(&t, x);
            continue;
        }
        // Two coordinates (u, v, 1): the translation moves into the third row.
        const float uv[16] = {t.rows[0][0],
                              t.rows[1][0],
                              0,
                              0,
                              t.rows[0][1],
                              t.rows[1][1],
                              0,
                              0,
                              t.rows[0][3],
                              t.rows[1][3],
                              1,
                              0,
                              0,
                              0,
                              0,
                              1};
        for (int i = 0; i < 16; ++i) x[i] = uv[i];
    }
    *matrices = reinterpret_cast<const float(*)[16]>(out);
}

void GrModelDdiShutdown() {
    DdiState& s = pDdi();
    s.planes.Free();
    s.world.Free();
    s.world3x4.Free();
    s.bump.Free();
    s.texMatrix.Free();
}
