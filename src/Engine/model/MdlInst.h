#pragma once
// The model instance: one placed, animated copy of a model file behind an
// `HModel` handle ("HModel", key 'mdl '). It holds one reference on each of
// the file's two shared records (MdlData.h) and owns its graphics model,
// effect objects, material sets, link slots and sounds. The handle holds one
// reference on the instance and a parent one more on each linked child; the
// last release runs the destructor, which closes everything it owns.
//
//   HModel h = ModelCreate(name, &position, 0, nullptr);   // Model.h
//   ModelInstance* inst = MDL_RESOLVE(h);  // inside the model library
//   ...
//   HandleClose(h);
//
// Every public operation resolves its handle through pModelResolve; a handle
// that does not resolve is a fatal assertion naming the calling file and line.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlData.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlTex.h"

using HModel = HHandle;
using HGrModel = HHandle;

constexpr const char* kModelHandleType = "HModel";

// Instance flags (`ModelInstance::flags`). Creation flags are 0x1 to 0x100.
enum : uint32_t {
    MDL_FLAG_TEX_1 = 0x1,
    MDL_FLAG_NO_IMPOSTOR = 0x2,
    MDL_FLAG_NO_SOUND_EVENTS = 0x4,
    MDL_FLAG_ALT_SOUND_FLAGS = 0x8,
    MDL_FLAG_FULL_DETAIL = 0x10,
    MDL_FLAG_TEX_TESTED = 0x20,
    MDL_FLAG_IMPOSTOR_40 = 0x40,
    MDL_FLAG_TEX_80 = 0x80,
    MDL_FLAG_TEX_100 = 0x100,
    MDL_CREATION_FLAGS = 0x1FF,
    MDL_FLAG_OVERLAY_FOLLOWS = 0x400,
    MDL_FLAG_TEX_TRANSFORM = 0x800,
    MDL_FLAG_TINT = 0x1000,
    MDL_FLAG_FOLLOW_ALPHA = 0x2000,
    MDL_FLAG_FOLLOW_SEQUENCE = 0x4000,
    MDL_FLAG_WORLD_LINK = 0x8000,
    MDL_FLAG_OVERLAY_BLEND = 0x10000,
    MDL_FLAG_ORIENTED = 0x20000,
    MDL_FLAG_ANIMATED = 0x40000,
    MDL_FLAG_ONE_SHOT = 0x80000,
    MDL_FLAG_FINISHING = 0x100000,
    MDL_FLAG_DRAW_SWITCHED_OFF = 0x200000,
    MDL_FLAG_SOUND_POSITIONS = 0x400000,
    MDL_FLAG_LINKED = 0x800000,
    MDL_FLAG_READY = 0x1000000,
    MDL_FLAG_POSED = 0x2000000,
    MDL_FLAG_DIRTY = 0x4000000,
    MDL_FLAG_IMPOSTOR = 0x8000000,
    MDL_FLAG_CLOUDS_ACTIVE = 0x10000000,
    MDL_FLAG_COLORS = 0x20000000,
    MDL_FLAG_COLOR_ANIM = 0x40000000,
    MDL_FLAG_MATERIAL_ANIM = 0x80000000,
    // Bits 26 to 31: something changes this frame.
    MDL_FLAGS_CHANGING = 0xFC000000,
};

// Render state (`ModelInstance::renderState`).
enum : uint32_t {
    MDL_RS_LEVEL_MASK = 0x7,  // mesh level 1, 2 or 4
    MDL_RS_CLOTHS_PAUSED = 0x8,
    MDL_RS_FADING_IN = 0x10,
    MDL_RS_TEXTURES_READY = 0x20,
    MDL_RS_CLOUDS_HIDDEN = 0x40,
    MDL_RS_MAIN_HIDDEN = 0x80,
};

// Link flags of ModelLink.
enum : uint32_t {
    MDL_LINK_ONE_SHOT = 0x1,
    MDL_LINK_OWN_ALPHA = 0x2,
    MDL_LINK_DRAW_SWITCHED_OFF = 0x4,
    MDL_LINK_WORLD = 0x8,
    MDL_LINK_OWN_SEQUENCE = 0x10,
};

// Update flags of ModelUpdate.
enum : uint32_t {
    MDL_UPDATE_NO_CROSSFADE = 0x1,
    MDL_UPDATE_NO_VIEW = 0x2,
    MDL_UPDATE_HIDE_CLOUDS = 0x4,
    MDL_UPDATE_NOT_DRAWN = 0x8,
    MDL_UPDATE_HIDE_MAIN = 0x10,
};

// Model time: ticks of 10 microseconds.
constexpr int32_t kModelTicksPerSecond = 100000;

// One playing sequence: play flags, ticks on the row's time line, the row.
struct ModelPlayState {
    uint32_t playFlags;
    int32_t time;
    const ModelSequence* sequence;
};

// A deformer layer (sorted by deformer).
struct ModelPlayLayer {
    ModelPlayState state;
    uint32_t deformer;
    float weight;
};

struct ModelInstance;

// One per link location of the animation record, same order.
struct ModelLinkSlot {
    Vector3 position;   // +infinity until the first pose
    Vector3 direction;  // the location's local {0, 1, 0} in world space
    uint32_t visible;   // 0: children not drawn
    uint32_t linkId;
    Array<ModelInstance*>* children;  // created on the first link, step 64
};

// A sound of the instance and its position relative to the instance.
struct ModelSound {
    HSound sound;
    Vector3 position;
};

struct ModelSoundParam {
    uint32_t id;
    uint32_t value;
};

struct ModelInstance final : public CRefObject {
public:
    ModelInstance() = default;
    ~ModelInstance() override;

    CMdlGeomData* geomData = nullptr;
    CMdlAnimData* animData = nullptr;
    Vector3 position = {0, 0, 0};
    Vector3 forward = {0, 1, 0};
    Vector3 up = {0, 0, -1};
    float scale = 1.0f;
    HGrModel grModel = nullptr;
    HGrModel grOverlay = nullptr;
    uint32_t impostor = 0;  // the impostor module's slot index; 0 none
    float impostorDistSq = 0;
    int32_t blendElapsed = 0;
    float blendWeight = 0;
    int32_t blendDuration = 0;
    int32_t blendRampIn = 0;
    int32_t blendRampOut = 0;
    int64_t fadeStart = 0;  // model clock when the textures became ready
    uint32_t childCount = 0;
    ModelPlayState current = {};
    ModelPlayState previous = {};
    Array<ModelCloudSlot> clouds;
    Array<HGrCloth> cloths;
    Array<HGrLight> lights;
    Array<HGrLightning> lightnings;
    Array<HGrStreak> streaks;
    Array<ModelStreakState> streakState;
    int32_t cloudTimer = 0;
    MdlTexSet* materials = nullptr;
    MdlTexSet* materialsAlpha = nullptr;
    Array<ModelLinkSlot> linkSlots;
    Array<ModelPlayLayer> layers{ArrayStep{12}};
    HGrTexture textures[6] = {};
    uint8_t textureModes[4] = {};
    uint32_t debugDisplay = 0;
    uint32_t debugFlag = 0;  // ModelSetDebugFlag (MdlPieces.h)
    uint32_t overlayKind = 0;
    uint32_t visibleMask = 0xFFFFFFFF;
    uint32_t targetAlpha = 255;
    uint32_t alpha = 255;
    uint32_t flags = 0;
    uint32_t renderState = 0;
    uint32_t spawnDepth = 0;  // generations of spawn events above this instance
    Array<ModelSound> sounds{ArrayStep{16}};
    Array<ModelSoundParam> soundParams{ArrayStep{32}};
    Array<ModelSound> loopSounds{ArrayStep{16}};
    Vector4 vectors[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.4f, 0.4f, 0.5f, 1.0f}};
};

// The instance behind a handle; a handle that does not resolve stops the
// program naming file and line.
ModelInstance* pModelResolve(HModel model, const char* file, uint32_t line);
#define MDL_RESOLVE(h) pModelResolve((h), __FILE__, __LINE__)

// An unbuilt instance over two records (each gets a reference).
ModelInstance* pModelNewInstance(CMdlGeomData* geom, CMdlAnimData* anim, const Vector3* position,
                                 uint32_t flags);
// A new handle for an instance (one more reference).
HModel pModelHandleCreate(ModelInstance* instance);

// One entry of the view stack: the eye and the two billboard matrices (three
// rows of four floats each).
struct ModelView {
    Vector3 eye;
    float billboard[3][4];
    float axial[3][4];
};

// ---- Operations the model library shares between its files

// The top view (never null) and the wind.
const ModelView* pModelGetView();
const Vector3* pModelGetWind();
// Nesting counts of ModelSuspendLod and ModelSuspendMeshLod.
int32_t pModelGetLodSuspension();
int32_t pModelGetMeshLodSuspension();

// The generation of spawn events that the next new instance belongs to (0
// outside a spawn).
uint32_t pModelSpawnDepth();
// Builds the graphics objects of an instance (the placeholder prism when it
// has no data); the instance must have no graphics model yet.
void pModelBuild(ModelInstance* instance);
// Opacity: the target form (store targetAlpha) or the current form
// (alpha); passed on to the children that follow their parent's opacity.
void pModelSetAlpha(ModelInstance* instance, uint32_t value, bool target);
void pModelApplyMaterials(ModelInstance* instance);
void pModelSetPlacement(ModelInstance* instance, const Vector3* position, const Vector3* forward,
                        const Vector3* up, uint32_t flagBits);
// Pushes the placement onto the world stack (the caller pops); with apply
// the top goes to transform slot 0 of the graphics model and the overlay.
void pModelSetWorldTransform(ModelInstance* instance, bool apply);
// The rows of the placement matrix without scale, and a point through it.
void pModelPlacementRows(const ModelInstance* instance, float rows[3][4]);
Vector3 pModelPlacePoint(const ModelInstance* instance, const Vector3& local);
void pModelLink(ModelInstance* parent, uint32_t linkId, ModelInstance* child, uint32_t linkFlags);
void pModelUnlink(ModelInstance* parent, uint32_t linkId, ModelInstance* child);
void pModelSelectMeshLevel(ModelInstance* instance, uint32_t updateFlags);
uint32_t pModelAnimate(ModelInstance* instance, int32_t ticks, Array<HGrModel>* list,
                       uint32_t updateFlags);
float pModelFinish(ModelInstance* instance, uint32_t hide);
// Resets the clock, the view stack, the suspensions and the wind.
void pModelUpdateShutdown();
// The name for messages: "%#08x" of an archive name's file id, else the
// path as it is (UTF-8).
const char* pModelNameForLog(const char16_t* name, char* buffer, uint32_t size);
