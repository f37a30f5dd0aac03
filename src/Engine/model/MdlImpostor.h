#pragma once
// Impostors: a distant instance drawn as one camera-facing quad showing a
// picture of its model from the side the viewer looks at. Every instance
// that may use one holds a slot; slots of the same model facing the same
// octant share an image (its eight views' pictures). Choosing between model
// and impostor fades over 1.5 s of the model clock. The slot operations are
// declared with the steps of the instance (MdlSteps.h); the pictures live
// in texture sheets of the impostor atlas, which installs its operations
// here when it starts (MdlImpostorSetAtlas): without an atlas no view has a
// picture, so no impostor is drawn and MdlImpostorIsEnabled answers 0.
//
//   uint32_t slot = MdlImpostorCreate(geom, anim, &pos, fwd, &up, 8, flags & 0x40);
//   MdlImpostorChoose(slot, &eye, distanceSq, clock, 0, &decided);
//   MdlImpostorDestroy(slot);

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlData.h"

using HGrMaterial = HHandle;
using HGrTexture = HHandle;
using HGrModel = HHandle;

constexpr int32_t kMdlImpostorFadeTicks = 150000;
constexpr uint32_t kMdlImpostorViews = 8;

struct ImpostorView {
    Vector3 camera;
    uint32_t useClock;
    uint32_t useCount;
    uint32_t width, height;
    HGrMaterial material;
    HGrTexture texture;
    uint32_t hasRegion;
    float uvRect[4];  // {uMin, vMin, uMax, vMax} of the sheet
    int32_t maxFade;
};

// What the atlas does for the slots (its operations by the names it gives).
struct MdlImpostorAtlas {
    // Whether the view holds a region, and whether a free sheet could fit it.
    void (*viewStatus)(ImpostorView* view, uint32_t* hasRegion, uint32_t* room);
    // Gives the view a region (1) or not (0).
    uint32_t (*viewAlloc)(ImpostorView* view);
    // Captures the view's picture of the image's model into its region.
    void (*renderView)(uint32_t image, uint32_t view, uint32_t flag);
    void (*viewFree)(ImpostorView* view);
    void (*sheetsReturnFree)();
    // The billboards' material before a picture is set (0: none yet).
    HGrMaterial (*fallbackMaterial)();
};

// Installs the atlas (null: none, impostors off).
void MdlImpostorSetAtlas(const MdlImpostorAtlas* atlas);

// The view whose camera lies on the opposite side of the direction {x, y}.
uint32_t pImpostorViewIndex(float x, float y);
// The picture size of an animation record's views.
void pImpostorViewSize(const CMdlAnimData* anim, uint32_t* width, uint32_t* height);

// What tests and the atlas read of a slot and its image.
struct ImpostorSlotInfo {
    uint32_t image;
    int32_t fade;
    uint8_t alpha;
    Vector4 rollA, rollB;
    HGrModel billboard;
};
struct ImpostorImageInfo {
    uint32_t facing;
    uint32_t refCount;
    float depth;
    float rect[4];
    const ImpostorView* views;
};
bool pImpostorGetSlot(uint32_t slot, ImpostorSlotInfo* out);
bool pImpostorGetImage(uint32_t image, ImpostorImageInfo* out);
// Sets a slot's fade (the atlas's revalidation and tests).
void pImpostorSetFade(uint32_t slot, int32_t fade);

// Frees the records of released slots and images (at exit); nothing while
// a slot is still in use.
void MdlImpostorFreeRecords();

// ---- What the atlas reads and changes of the records

// An image as the capture needs it; views points into the record.
struct ImpostorCapture {
    CMdlGeomData* geomData;
    CMdlAnimData* animData;
    uint32_t flag, singleTable, refCount, viewCount;
    Vector3 position, forward;
    float rect[4];
    float depth;
    ImpostorView* views;
};
// Image records, the reserved index 0 included (released ones too).
uint32_t pImpostorImageCount();
bool pImpostorGetCapture(uint32_t image, ImpostorCapture* out);
// Every slot showing the image of this view takes the fallback material.
void pImpostorShowFallback(const ImpostorView* view, HGrMaterial fallback);
// Closes every slot's billboard (rebuilt on the next need).
void pImpostorCloseBillboards();

// The atlas (MdlImpAtlas.cpp): created at the UI start, released at its
// stop, stepped by the model clock.
void MdlImpostorInitialize();
// A region's texel rectangle {x0, y0, x1, y1} as fractions of a 256 x 256 sheet.
void pImpostorRegionUv(const uint32_t rect[4], float uv[4]);
void MdlImpostorShutdown();
