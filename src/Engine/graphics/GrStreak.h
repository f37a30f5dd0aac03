#pragma once
// Streaks: ribbon trails left behind by a moving pair of points of a
// model. Every frame the model reports where the ribbon's two edges are;
// each trail samples them at a fixed interval (of time, or of distance),
// blends samples between frames, lets the points drift with their own
// velocities and fade over a fixed duration, and draws them as a strip of
// quads. Points live in a fixed ring per trail, so updates never allocate.
//
//   HGrStreak s = GrStreakCreate(bone);
//   int32_t t = GrStreakAddTrail(s, 0, 0.5f, 0.05f, 1.0f);
//   ... per frame: GrStreakUpdateTrail(s, t, dt, a, va, b, vb); GrStreakUpdateBounds(s);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"

using HGrStreak = HHandle;

enum : uint32_t {
    GR_STREAK_OPAQUE = 0x1,
    GR_STREAK_FIXED_TEXTURE = 0x2,  // else the texture runs along the trail
    GR_STREAK_BY_DISTANCE = 0x4,    // sample by distance travelled by edge A
};

struct GrStreakPoint {
    Vector3 edgeA, edgeB;
    Vector3 velocityA, velocityB;
    float alpha;
    float time;
};

struct GrStreakTrail {
    uint32_t color = 0xFFFFFFFFu;
    float timer = 0;
    float interval = 0;
    uint32_t fresh = 1;
    uint32_t flags = 0;
    Vector3 earlierA{}, earlierB{}, previousA{}, previousB{};
    float duration = 0;
    Vector3 boxMax{}, boxMin{};
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t head = 0;  // the oldest point
    float uScale = 0;
    float total = 0;
    Array<GrStreakPoint> ring;

    GrStreakPoint& At(uint32_t k) { return ring[(head + k) % capacity]; }
    const GrStreakPoint& At(uint32_t k) const { return ring[(head + k) % capacity]; }
};

class GrStreak final : public GrGeometryBase {
public:
    explicit GrStreak(uint32_t bone) : GrGeometryBase(bone) {}
    ~GrStreak() override;

    GrFvfCode GetFvf() const override { return 265; }
    void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                        uint32_t indexCount, uint16_t* indexDestination, const GrTransform* palette,
                        const GrCamera* camera, uint32_t* outPreTransformed,
                        uint32_t drawFlags) override;
    uint32_t GetIndexCount() const override;
    uint32_t GetVertexCount() const override { return 2 * pointTotal; }

    Array<GrStreakTrail*> trails{ArrayStep{64}};
    uint32_t pointTotal = 0;
};

HGrStreak GrStreakCreate(uint32_t bone);
GrStreak* GrStreakResolve(HGrStreak streak);
// The trail index, or -1 when duration or interval is not a number above
// 0 or the ring would hold more points than a draw can index.
int32_t GrStreakAddTrail(HGrStreak streak, uint32_t flags, float duration, float interval,
                         float uScale);
// color: one GrColor. False for a trail index out of range.
bool GrStreakSetTrailColor(HGrStreak streak, uint32_t trail, const uint32_t* color);
// The edges' positions and velocities now; false for a trail out of range.
bool GrStreakUpdateTrail(HGrStreak streak, uint32_t trail, float seconds, const float posA[3],
                         const float velA[3], const float posB[3], const float velB[3]);
// Bounds = the union of the trails' boxes (cleared without trails or points).
void GrStreakUpdateBounds(HGrStreak streak);
