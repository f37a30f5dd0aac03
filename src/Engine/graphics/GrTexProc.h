#pragma once
// Texture processes: changes to the system-memory pixels of lockable
// two-dimensional textures (colour adjustment, rectangle and whole copies,
// removal of the largest level, unpacking of a packed alpha channel). A
// process runs at once when its textures are ready and the frame's work
// budget allows; otherwise it waits on the textures involved and runs later
// in issue order (end of frame, or when a back end or caller needs the
// pixels). Every change reaches the devices as a changed rectangle or a
// whole-texture invalidation.

#include <cstdint>

#include "Engine/graphics/GrTex2d.h"

// Work units per frame while throttled.
constexpr uint32_t GR_TEX_WORK_BUDGET = 60;

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue,
                          float saturation, float value);
// Copies srcRect {left, top, right, bottom} of the source from level
// firstSourceLevel to dstPoint of the destination, in every level.
void GrTextureCopyRect(HGrTexture dst, HGrTexture src, const uint32_t dstPoint[2],
                       const uint32_t srcRect[4], uint32_t firstSourceLevel, uint32_t blitFlags);
void GrTextureCopy(HGrTexture dst, HGrTexture src, const uint32_t dstPoint[2], uint32_t blitFlags);
// Drops the largest level; with notify 0 the devices learn of it only with a
// later change.
void GrTextureRemoveLevel(HGrTexture texture, uint32_t notify);
// Expands the lower (upper 0) or upper half of the alpha range to the full
// range (ARGB 8888 and DXT5 only).
void GrTextureUnpackAlpha(HGrTexture texture, uint32_t upper);
// Non-zero: at most GR_TEX_WORK_BUDGET work units per frame; 0: unlimited.
void GrTextureSetThrottle(uint32_t enable);
// Work units done in the current frame.
uint32_t GrTextureGetWork();

// ---- Used by the texture modules ----------------------------------------------

// Runs the pending processes of a texture in issue order; without force
// within the work budget, with force completing file reads under way.
void IGrTextureRunProcesses(CIGrTexture2dData* texture, bool force);
// Queues a whole copy of source into destination (a clone whose source is
// not ready yet).
void IGrTextureQueueCopyWhole(CIGrTexture2dData* dst, CIGrTexture2dData* src);
// The last view of a texture went: drops the processes at the tail of its
// chain that nobody will see.
void IGrTextureDropUnseen(CIGrTexture2dData* texture);
// Frees every process still in a dying texture's chain.
void IGrTextureFreeProcesses(CIGrTexture2dData* texture);
// Copies the top-left of an image block in memory to a point of a ready
// texture, in min(texture levels, levels) levels, at once and without work
// units: the first copy allocates the texture's levels (not cleared) and
// invalidates it, later ones record the rectangle as changed.
void IGrTextureCopyFromMemory(CIGrTexture2dData* dst, const uint32_t dstPoint[2], const void* block,
                              uint32_t format, const uint32_t imageSize[2],
                              const uint32_t copySize[2], uint32_t levels);
// End-of-frame part: runs the queued processes within the budget.
void IGrTextureRunQueued();
void IGrTextureResetWork();
// Forgets the pending list, the counter and the throttle (every texture gone).
void GrTexProcShutdown();
