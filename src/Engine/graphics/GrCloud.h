#pragma once
// Clouds: particle effects on a model. Emitters ride on the model (their
// transform comes from the world stack while the model is posed) and
// release particles at a fixed interval along the path they travelled since
// the last release; particles fly under a constant acceleration with linear
// drag, may hit planes, change colour and size with age and die at the end
// of a random lifetime. Drawn as camera-facing quads or triangles.
//
// Cloud records come from model files: every creation call checks its
// record and refuses a bad one (0 handle, -1 or false).
//
//   const float life[2] = {1, 2};
//   HGrCloud c = GrCloudCreate(0, force, 4.0f, gravity, 0.5f, life, 0, nullptr, 1);
//   GrCloudAddEmitter(c, GR_CLOUD_RING, 0.1f, offset, velocity, speed, radial, rnd, mass);
//   ... per frame: GrCloudSetEmitterTransform(c, 0); GrCloudUpdate(c, nullptr, dt, 1, &on);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrTrans.h"

using HGrCloud = HHandle;

enum : uint32_t {
    GR_CLOUD_QUADS = 0x1,
    GR_CLOUD_ROTATED = 0x2,
};

enum : uint32_t {
    GR_CLOUD_RING = 0,
    GR_CLOUD_SEGMENT = 1,
    GR_CLOUD_MESH = 2,
    GR_CLOUD_RECTANGLE = 3,
    GR_CLOUD_BALL = 4,
};

enum : uint32_t {
    GR_CLOUD_BOUNCE = 0,
    GR_CLOUD_SLIDE = 1,
    GR_CLOUD_STOP = 2,
    GR_CLOUD_KILL = 3,
};

struct GrCloudEmitter {
    uint32_t kind;
    float timer;
    float interval;
    float offsetMin, offsetRange;
    Vector3 velocity;
    float speedMin, speedRange;
    float radialMin, radialRange;
    float randomMin, randomRange;
    float massMin, massRange;
    Vector3 previousPosition;
    Vector3 previousVelocity;
    GrTransform transform;
    // A mesh emitter's model (a reference held) and its list (MemAlloc'd
    // copy); particles start at a vertex of a part drawn below the list's
    // length.
    CRefObject* model;
    uint32_t* list;
    uint32_t listCount;
};

struct GrCloudParticle {
    Vector3 position;
    Vector3 velocity;
    Vector3 acceleration;
    float inverseMass;
    float age;
    float lifetime;
    uint32_t variation;
};

struct GrCloudPlane {
    Vector3 normal;
    float d;
    uint32_t mode;
    float damping;
};

struct GrCloudFlipbook {
    uint32_t columns, rows, first, count;
    float rate;
    Array<float> frames;  // count x four (u, v) pairs
};

class GrCloud final : public GrGeometryBase {
public:
    explicit GrCloud(uint32_t bone) : GrGeometryBase(bone) {}
    ~GrCloud() override;

    GrFvfCode GetFvf() const override { return 265; }
    void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                        uint32_t indexCount, uint16_t* indexDestination, const GrTransform* palette,
                        const GrCamera* camera, uint32_t* outPreTransformed,
                        uint32_t drawFlags) override;
    uint32_t GetIndexCount() const override;
    uint32_t GetVertexCount() const override;

    uint32_t updated = 0;
    Vector3 forcePerMass{};
    Vector3 acceleration{};
    float drag = 0;
    float lifeMin = 0, lifeRange = 0;
    CRefObject* source = nullptr;
    uint32_t flags = 0;
    GrCloudFlipbook* flipbook = nullptr;
    Array<GrCloudEmitter> emitters{ArrayStep{1}};
    Array<GrCloudParticle> particles{ArrayStep{4}};
    Array<GrCloudPlane> planes;
    Array<uint32_t> colors;
    Array<float> sizes;
    float size = 0;
    float samplesPerSecond = 0;
};

// life {min, max}: min above 0 and not above max; a nonzero factor needs a
// source that resolves (held until destruction). 0 when refused.
HGrCloud GrCloudCreate(uint32_t bone, const float forcePerMass[3], float size,
                       const float acceleration[3], float drag, const float life[2], float factor,
                       HGrCloud source, uint32_t flags);
GrCloud* GrCloudResolve(HGrCloud cloud);
// Ranges are {min, max}. The emitter index, or -1 when refused (kind out of
// range, interval or mass min not above 0, min above max, a value that is
// not a number, or more releases per lifetime than a draw can index).
int32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t kind, float interval, const float offset[2],
                          const float velocity[3], const float speed[2], const float radial[2],
                          const float random[2], const float mass[2]);
// The emitter's transform = the top of the world stack (index beyond the
// emitters ignored).
void GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter);
// Binds a model (or none) to an emitter, holding a reference and releasing
// the previous one, and copies the list (count and list nonzero); an index
// beyond the emitters is ignored.
void GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HHandle model, uint32_t count,
                            const uint32_t* list);
// colors: B, G, R, A per key. False (unchanged) for no keys.
bool GrCloudSetColorKeys(HGrCloud cloud, uint32_t count, const float* times, const uint8_t* colors);
bool GrCloudSetSizeKeys(HGrCloud cloud, uint32_t count, const float* times, const float* sizes);
// False (no flipbook) for 0 columns, rows or frames.
bool GrCloudSetFlipbook(HGrCloud cloud, uint32_t columns, uint32_t rows, uint32_t first,
                        uint32_t count, float rate);
// planes: {normal, d} each. False (unchanged) for a mode out of range.
bool GrCloudSetPlanes(HGrCloud cloud, uint32_t count, const float* planes, const uint32_t* modes,
                      const float* damping);
// Nonzero while the cloud has live particles.
uint32_t GrCloudUpdate(HGrCloud cloud, const void* unused, float seconds, uint32_t count,
                       const uint32_t* enabled);
// Drops every emitter; the longest remaining life of the live particles.
float GrCloudStop(HGrCloud cloud);

// The live particles counted by every update since the start.
uint32_t GrCloudGetParticleTotal();
void GrCloudInit();
void GrCloudShutdown();
