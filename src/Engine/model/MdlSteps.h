#pragma once
// Steps of the instance build and the per-frame update that belong to the
// sequence, pose, animated-effect, preload, impostor and overlay modules.
// Each is named as its module names it.

#include <cstdint>

#include "Engine/model/MdlInst.h"

// ---- Sequences
// Advances the sequences and layers by ticks; the weight of `previous` in
// the pose. Marks the instance dirty while something animates.
float pAdvanceSequences(ModelInstance* instance, int32_t ticks);
// The row that an animation id plays (aliases applied), null when none.
const ModelSequence* pModelFindSequenceById(ModelInstance* instance, uint32_t animationId);
void pModelPlaySequence(ModelInstance* instance, const ModelSequence* row, uint32_t playFlags);
// Starts the deformer layers of a row (a composition restarts its layers).
void pModelAddLayer(ModelInstance* instance, const ModelSequence* row, uint32_t subIndex,
                    float weight, uint32_t playFlags);

// ---- Pose: bones, link locations and the effects placed on them.
void pModelPose(ModelInstance* instance, float previousWeight);

// ---- Animated effects
void pModelUpdateSounds(ModelInstance* instance);
void pModelAnimateColours(ModelInstance* instance);
void pModelAnimateMaterials(ModelInstance* instance);
void pModelSwitchVisibility(ModelInstance* instance);
// Whether clouds are still active.
bool pModelStepClouds(ModelInstance* instance, int32_t ticks);
void pModelStepCloths(ModelInstance* instance, int32_t ticks, bool switchAllowed);
void pModelStepLightning(ModelInstance* instance, int32_t ticks);
void pModelStepStreaks(ModelInstance* instance, int32_t ticks);
void pModelAnimateLights(ModelInstance* instance);
void pModelBindSurfaceClouds(ModelInstance* parent, ModelInstance* child, uint32_t bind);
// Runs spawn event `event` of the instance's animation record.
void pModelSpawnChild(ModelInstance* instance, uint32_t event);

// ---- Preloading: one step per clock advance.
void pPreloadStep();

// ---- Overlay model of the texture module (MdlDebug.h): built again after
// every build of the instance.
void MdlTexRebuildOverlay(ModelInstance* instance);

// ---- Impostors (slot indexes; 0 is never a slot)
uint32_t MdlImpostorCreate(CMdlGeomData* geom, CMdlAnimData* anim, const Vector3* position,
                           Vector3 forward, const Vector3* up, uint32_t viewCount, uint32_t flag);
uint32_t MdlImpostorDestroy(uint32_t slot);
void MdlImpostorMove(uint32_t slot, const Vector3* position, float forwardX, float forwardY,
                     float forwardZ, const Vector3* up);
uint32_t MdlImpostorChoose(uint32_t slot, const Vector3* eye, float distanceSq, uint32_t clock,
                           uint32_t flags, uint32_t* out);
int32_t MdlImpostorGetFade(uint32_t slot);
HGrModel MdlImpostorGetModel(uint32_t slot);
void MdlImpostorSetTransform(uint32_t slot, float* matrix, const float* eyeToModel,
                             const float* scale);
uint32_t MdlImpostorSplitAlpha(uint32_t slot, uint8_t* modelAlpha, float alpha);
uint32_t MdlImpostorIsEnabled();
void MdlImpostorUpdate(uint32_t clock);
