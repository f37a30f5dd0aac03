#pragma once
// Lightning: short-lived bolts from sources to targets that the owner
// places. Each source fires at its own period toward a random enabled
// target it may strike; a bolt has a jagged shape made by midpoint
// displacement, is drawn as a camera-facing ribbon whose texture scrolls
// with age, fades through a colour table and dies after a random lifetime.
//
// Lightning records come from model files: every creation call checks its
// record and refuses a bad one (0 handle, -1 or false).
//
//   HGrLightning l = GrLightningCreate(0, life, 10, 8, 2, 50, 4, 0.2f, 0);
//   GrLightningAddTarget(l, GR_LIGHTNING_DISC, range, targetPos);
//   GrLightningAddSource(l, GR_LIGHTNING_BALL, 0.1f, range, sourcePos, 1);
//   ... per frame: GrLightningUpdate(l, 1, dt, 1);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"

using HGrLightning = HHandle;

enum : uint32_t {
    GR_LIGHTNING_DISC = 0,
    GR_LIGHTNING_HEMISPHERE = 1,
    GR_LIGHTNING_BALL = 2,
};

enum : uint32_t {
    GR_LIGHTNING_PHASE = 0x1,  // each bolt's random phase shifts its texture
};

constexpr uint32_t kGrLightningMaxTargets = 32;

struct GrLightningSource {
    Vector3 position;
    uint32_t spread;
    float rangeMin, rangeWidth;
    float timer;
    float period;
    uint32_t targets;
};

struct GrLightningTarget {
    Vector3 position;
    uint32_t spread;
    float rangeMin, rangeWidth;
};

struct GrLightningBolt {
    Vector3 start;
    Vector3 end;
    float age;
    float lifetime;
    float* shape;  // segments + 2 (x, y) offsets
    float phase;
    uint32_t source;
    uint32_t target;
};

class GrLightning final : public GrGeometryBase {
public:
    explicit GrLightning(uint32_t bone) : GrGeometryBase(bone) {}
    ~GrLightning() override;

    GrFvfCode GetFvf() const override { return 265; }
    void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                        uint32_t indexCount, uint16_t* indexDestination, const GrTransform* palette,
                        const GrCamera* camera, uint32_t* outPreTransformed,
                        uint32_t drawFlags) override;
    uint32_t GetIndexCount() const override { return 6 * segments * bolts.Count(); }
    uint32_t GetVertexCount() const override { return 2 * (segments + 1) * bolts.Count(); }

    Array<GrLightningBolt> bolts{ArrayStep{5}};
    Array<uint32_t> colors;
    uint32_t targetBits = 0;
    float shapeTimer = 0;
    Array<float*> freeShapes{ArrayStep{64}};
    float lifeMin = 0, lifeMax = 0;
    uint32_t flags = 0;
    float shapeRate = 0;
    uint32_t segments = 0;
    float scrollRate = 0;
    float textureLength = 0;
    float halfWidth = 0;
    float amplitude = 0;
    float samplesPerSecond = 0;
    Array<GrLightningSource> sources{ArrayStep{7}};
    Array<GrLightningTarget> targetList{ArrayStep{10}};
    float uBase = 0;
};

// life {min, max}. 0 when refused: min above max, values that are not
// numbers, no segments or more than one bolt's vertices can index, a
// texture length not above 0.
HGrLightning GrLightningCreate(uint32_t bone, const float life[2], float shapeRate,
                               uint32_t segments, float scrollRate, float textureLength,
                               float halfWidth, float amplitude, uint32_t flags);
GrLightning* GrLightningResolve(HGrLightning lightning);
// The source index, or -1 for a spread out of range, min above max or
// values that are not numbers. A period not above 0.01 becomes 0.01.
int32_t GrLightningAddSource(HGrLightning lightning, uint32_t spread, float period,
                             const float range[2], const float position[3], uint32_t targets);
// False for a bad record or a 33rd target.
bool GrLightningAddTarget(HGrLightning lightning, uint32_t spread, const float range[2],
                          const float position[3]);
// Moves the source and the starts of its live bolts; false (unchanged) for
// an index or record out of range.
bool GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t spread, float period,
                          const float range[2], const float position[3], uint32_t targets);
// Moves the target and the ends of the live bolts striking it.
bool GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t spread,
                          const float range[2], const float position[3]);
// colors: B, G, R, A per key; false for no keys.
bool GrLightningSetColorKeys(HGrLightning lightning, uint32_t count, const float* times,
                             const uint8_t* colors);
// Nonzero while bolts live. A source fires only at targets that are both in
// its mask and enabled; with none, it fires nothing.
uint32_t GrLightningUpdate(HGrLightning lightning, uint32_t enabledSources, float seconds,
                           uint32_t enabledTargets);
