#pragma once
// Model instances: creation by file name, release, links, opacity, getters
// and setters; placement, the per-frame update and the model clock (ticks of
// 10 microseconds, kept in 64 bits so it never wraps); the view stack; the
// idle records and composite instances.
//
//   ModelViewChanged(eye.x, eye.y, eye.z, dir.x, dir.y, dir.z);  // each frame
//   ModelAdvanceTime(seconds);
//   HModel h = ModelCreate(name, &position, 0, nullptr);
//   ModelSetPosition(h, &position, &forward);
//   Array<HGrModel> list;
//   ModelUpdate(h, &list, seconds, 0);   // appends what to draw
//   ...
//   HandleClose(h);
//   ModelShutdown();                      // at exit: frees idle records
//
// All of it runs on the thread of the event scheduler; nothing is locked.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Engine/model/MdlInst.h"

// ---- Creation and release

// name: an encoded archive file name or a disk path. A model whose data is
// not present yet still gives an instance; it is not ready (ModelIsReady 0)
// and shows the placeholder prism.
HModel ModelCreate(const char16_t* name, const Vector3* position, uint32_t flags,
                   const HGrTexture* slotTextures);
HModel ModelCreateSimple(const char16_t* name, const Vector3* position);
// A composite character: the name's animation record (cloned) and an empty
// geometry record that ModelSetComposition fills.
HModel ModelCreateComposite(const char16_t* name, const Vector3* position, uint32_t flags,
                            const HGrTexture* slotTextures);
void ModelSetComposition(HModel model, uint32_t count, const char16_t* const* names, uint32_t* out);
void ModelSetCompositionIds(HModel model, uint32_t count, const FileId* ids, uint32_t* out);

// ---- Links
void ModelLink(HModel parent, uint32_t linkId, HModel child, uint32_t linkFlags);
void ModelUnlink(HModel parent, uint32_t linkId, HModel child);

// ---- Getters and setters
uint32_t ModelIsReady(HModel model);
uint32_t ModelIsPosed(HModel model);
void ModelGetFileName(HModel model, uint32_t n, char16_t* buffer);
void ModelGetLinkIds(HModel model, Array<uint32_t>* ids);
void ModelGetLinkLocations(HModel model, uint32_t linkId, Array<Vector3>* positions,
                           Array<Vector3>* directions);
uint32_t ModelGetLinkId(HModel model);
uint32_t ModelGetFocusPoint(HModel model, uint32_t kind, Vector3* point, uint32_t* value);
void ModelGetExtents(HModel model, uint32_t kind, uint32_t* radius, uint32_t* top,
                     uint32_t* bottom);
uint32_t ModelGetAnimFlags(HModel model);
uint32_t ModelGetFileFlags(HModel model);
float ModelGetDataScale(HModel model);
void ModelGetTexture(HModel model, uint32_t slot, HGrTexture* instanceTexture,
                     HGrTexture* fileTexture);
void ModelResetTexture(HModel model, uint32_t slot);
void ModelSetTexture(HModel model, uint32_t slot, HGrTexture texture);
void ModelSetLod(HModel model, uint32_t value);
void ModelSetImpostorDistance(HModel model, float distance);
void ModelSetRenderLayer(HModel model, uint32_t layer);
void ModelGetSoundNames(HModel model, uint32_t soundKey, Array<const char16_t*>* names);
void ModelKeepCache(uint32_t flag);
// The start-up's client switch, kept for the model code that reads it.
void ModelSetClientMode(uint32_t value);
uint32_t ModelGetClientMode();

// ---- Placement and the per-frame update
void ModelSetPosition(HModel model, const Vector3* position, const Vector3* forward);
void ModelSetPosition(HModel model, const Vector3* position, const Vector3* forward,
                      const Vector3* up);
void ModelSetPositionOnly(HModel model, const Vector3* position);
void ModelPlacementMatrix(const Vector3* position, const Vector3* forward, const Vector3* up,
                          float scale, float row0[4], float row1[4], float row2[4]);
void ModelSetScale(HModel model, float scale);
float ModelGetScale(HModel model);
void ModelUpdate(HModel model, Array<HGrModel>* list, float seconds, uint32_t updateFlags);
float ModelFinish(HModel model, uint32_t hide);

// ---- Module clock, views and level suspension
void ModelAdvanceTime(float seconds);
// The model clock in ticks.
int64_t ModelGetClock();
void ModelViewChanged(float eyeX, float eyeY, float eyeZ, float dirX, float dirY, float dirZ);
void MdlAnimPushState();
void MdlAnimPopState();
void ModelSuspendLod(uint32_t on);
void ModelSuspendMeshLod(uint32_t on);
void ModelSetWind(const Vector3* wind);

// ---- Model data
HFile ModelOpenCollisionStream(const char16_t* name, uint32_t value);
// At exit: frees every idle record and shuts the texture module down.
void ModelShutdown();
// Live instances (diagnostics and tests).
uint32_t ModelGetInstanceCount();
