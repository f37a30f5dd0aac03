// The impostor atlas: 14 texture sheets of 256 x 256 texels from which each
// view of an impostor image takes a region of 32 or 64 texels a side. A view
// is captured by drawing a temporary instance of its model into its region;
// when the sheets are full the most wanted views keep or take regions, and a
// device reset captures every resident view again.

#include <algorithm>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTexSheet.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Engine/model/Model.h"

namespace {

// Hands out sheet regions to impostor views, draws their pictures and takes regions back. The
// image code reaches it through the kAtlas table, which pImpostorCreateSheets installs and
// pImpostorReleaseAll withdraws. A view needs a region from pImpostorViewAlloc before
// pImpostorRenderView may draw it, and pImpostorViewFree gives up region and picture together.
// MdlImpostorUpdate is the regular step: it releases finished captures, answers a device reset and
// at intervals lets pImpostorSchedule redistribute regions. They share one AtlasState, whose
// resident count has to match the views that hold regions.
constexpr uint32_t kSheetSize[2] = {256, 256};
constexpr uint32_t kSheetCount = 14;
// The scheduler's test size: the sheets count as exhausted when not even a view this small fits.
constexpr uint32_t kSmallestView[2] = {32, 32};
constexpr int32_t kSchedulePeriod = 50000;
// Tied to kSheetSize; with sheets of another size the regions would map to the wrong fractions.
constexpr float kRegionScale = 0.00390625f;  // texels to sheet fractions (1/256)
constexpr uint32_t kSettingDeviceFlags = 18;
constexpr uint32_t kDevImpostors = 0x20000;  // the device can render into sheets
constexpr uint32_t kDevShaderPass = 0x1000;  // the second, texture-mode 2 pass
constexpr uint32_t kCaptureFlags = 0x36;     // no impostor, no sounds, full detail, sync
constexpr uint32_t kCaptureSequence = 0x8985FC36;
constexpr uint32_t kPictureFlags = 0x40;

// The picture's program: one texture read through the billboard's texture
// transform 0, haze blended in, colour times texture alpha.
#include "Engine/model/MdlImpProgram.inc"

struct CaptureModel;

// A sheet is on one of the two lists at a time, and allocation looks at freeSheets alone. A sheet
// that fills up or empties therefore has to be moved before the lists tell the truth again.
struct AtlasState {
    uint32_t sheetWidth = 0, sheetHeight = 0;
    // Set when sheets are created or a region is taken; while it is 0 the scheduler has nothing to
    // do.
    uint32_t dirty = 0;
    Array<HGrTextureSheet> freeSheets;
    Array<HGrTextureSheet> fullSheets;
    HGrMaterial fallback = nullptr;
    // Raised by pImpostorViewAlloc and lowered by pImpostorViewFree. The rebalance reads it as the
    // number of top-ranked views whose regions it leaves alone.
    uint32_t resident = 0;
    // The device's reset count as last handled; a different count means the pictures must be
    // captured again.
    uint32_t resetSeen = 0;
    uint32_t lastStep = 0;
    Array<CaptureModel*> captures;
};

AtlasState& pState() {
    // Constructed on the first call, so code that runs during static initialization cannot meet it
    // unconstructed.
    static AtlasState s;
    return s;
}

uint32_t pDeviceFlags() { return GrDevGetSetting(nullptr, kSettingDeviceFlags); }

uint32_t pSheetsFit(const uint32_t size[2]) {
    for (HGrTextureSheet sheet : pState().freeSheets)
        if (GrTextureSheetCanFit(sheet, size)) return 1;
    return 0;
}

void pImpostorViewStatus(ImpostorView* view, uint32_t* hasRegion, uint32_t* room) {
    *hasRegion = view->hasRegion;
    const uint32_t size[2] = {view->width, view->height};
    *room = pSheetsFit(size);
}

// Takes the first sheet on the free list that yields a region of the view's size. On success the
// view owns the texture handle but has no picture until pImpostorRenderView runs; on failure the
// view is unchanged.
uint32_t pImpostorViewAlloc(ImpostorView* view) {
    AtlasState& s = pState();
    const uint32_t size[2] = {view->width, view->height};
    for (HGrTextureSheet sheet : s.freeSheets) {
        uint32_t rect[4] = {};
        HGrTexture texture = GrTextureSheetAlloc(sheet, size, rect);
        if (!texture) continue;
        ASSERTMSG(view->texture == nullptr, "MdlImpostor: view already has a region");
        pImpostorRegionUv(rect, view->uvRect);
        view->texture = texture;
        view->hasRegion = 1;
        s.dirty = 1;
        ++s.resident;
        return 1;
    }
    return 0;
}

// The billboards get the fallback before the picture's material and texture are closed. The sheet
// may still be on the full list afterwards, so pImpostorSheetsReturnFree has to run before an
// allocation can use the freed space.
void pImpostorViewFree(ImpostorView* view) {
    AtlasState& s = pState();
    ASSERTMSG(view->texture != nullptr && s.resident != 0 && s.fallback != nullptr,
              "MdlImpostor: freeing a view without a region");
    pImpostorShowFallback(view, s.fallback);
    HandleCloseSafe(view->material);
    HandleCloseSafe(view->texture);
    view->material = nullptr;
    view->texture = nullptr;
    view->hasRegion = 0;
    // With no uses left, the view ranks among the unwanted ones if a rebalance looks at it before
    // it is used again.
    view->useCount = 0;
    --s.resident;
}

// Moves nodes between the lists: full sheets out of the free list, sheets
// with room again back into it.
void pImpostorSheetsRetireFull() {
    AtlasState& s = pState();
    for (uint32_t i = 0; i < s.freeSheets.Count();) {
        // Append reads the handle before RemoveOrdered drops it. The removal moves the next sheet
        // to index i, so i stays put in this branch.
        if (GrTextureSheetIsFull(s.freeSheets[i])) {
            s.fullSheets.Append(s.freeSheets[i]);
            s.freeSheets.RemoveOrdered(i);
        } else {
            ++i;
        }
    }
}

void pImpostorSheetsReturnFree() {
    AtlasState& s = pState();
    for (uint32_t i = 0; i < s.fullSheets.Count();) {
        if (!GrTextureSheetIsFull(s.fullSheets[i])) {
            s.freeSheets.Append(s.fullSheets[i]);
            s.fullSheets.RemoveOrdered(i);
        } else {
            ++i;
        }
    }
}

HGrMaterial pFallbackMaterial() { return pState().fallback; }

// A one-stage material over a texture (the fallback shown on billboards of
// views without a picture).
HGrMaterial pStageMaterial(HGrTexture texture) {
    const uint32_t op = 0, value = 18u, slot = 0;
    return GrMatCreate(1, &texture, &op, &value, nullptr, &slot, 0, 0);
}

// A temporary instance of a capture and the graphics models it drew. The
// render queue holds those models until the frame ends, so the instance is
// released at a later clock step, once none of them is queued.
struct CaptureModel {
    HModel model = nullptr;
    Array<HGrModel> drawn;
};

// A single queued model is enough to keep the whole capture, because the instance is released as
// one piece.
bool pStillQueued(const CaptureModel& c) {
    for (HGrModel m : c.drawn)
        if (GrModelResolve(m)->queueRefs != 0) return true;
    return false;
}

// With `all` set, captures are released even while their models are queued, which only the
// shutdown asks for. Otherwise the queued ones stay on the list for a later call.
void pReapCaptures(bool all) {
    AtlasState& s = pState();
    for (uint32_t i = 0; i < s.captures.Count();) {
        CaptureModel* c = s.captures[i];
        if (!all && pStillQueued(*c)) {
            ++i;
            continue;
        }
        HandleClose(c->model);
        delete c;
        s.captures.RemoveOrdered(i);
    }
}

// A built instance over the image's records placed for the capture, playing
// the capture sequence, with its draw list.
CaptureModel* pCaptureInstance(const ImpostorCapture& image, uint32_t textureMode) {
    const uint32_t flags = kCaptureFlags | (image.flag ? 0x40u : 0u);
    ModelInstance* inst = pModelNewInstance(image.geomData, image.animData, &image.position, flags);
    pModelBuild(inst);
    auto* c = new CaptureModel;
    c->model = pModelHandleCreate(inst);
    // Listed at once, so that releasing the instance is the business of pReapCaptures and not of
    // the caller.
    pState().captures.Append(c);
    // Up is negative z in this world; the capture camera uses the same vector.
    const Vector3 up = {0.0f, 0.0f, -1.0f};
    pModelSetPlacement(inst, &image.position, &image.forward, &up, 0x4020000);
    if (const ModelSequence* row = pModelFindSequenceById(inst, kCaptureSequence))
        pModelPlaySequence(inst, row, 2);
    // The texture mode is added before the update that collects the draw list, so the collected
    // models already carry it.
    if (textureMode) ModelAddTextureMode(c->model, textureMode);
    ModelUpdate(c->model, &c->drawn, 0.0f, 0);
    ASSERTMSG(c->drawn.Count() != 0, "MdlImpostor: nothing to capture");
    GrModelListSetCamera(c->drawn.Count(), c->drawn.Data());
    return c;
}

void pDrawOnce(const CaptureModel* c) {
    GrDevDrawModels(nullptr, c->drawn.Count(), c->drawn.Data(), 0);
    GrDevEndScene(nullptr);
}

// Draws the image's model into the view's region; the device's target,
// viewport, fog and debug view are as before afterwards. The second pass
// with texture mode 2 draws a second instance, since a queued model keeps
// its materials.
HGrTexture pImpostorDrawView(const ImpostorCapture& image, ImpostorView* view) {
    // Three cases. Without kDevShaderPass one instance is drawn with mode 0. With it, an image
    // whose singleTable is 1 is drawn once with mode 2, and another image is drawn twice, first
    // with mode 0 and then with mode 2 over it.
    const bool twoPass = (pDeviceFlags() & kDevShaderPass) != 0;
    CaptureModel* first = pCaptureInstance(image, twoPass && image.singleTable == 1 ? 2 : 0);
    CaptureModel* second = twoPass && image.singleTable != 1 ? pCaptureInstance(image, 2) : nullptr;
    HGrTexture target = view->texture;
    ASSERTMSG(target != nullptr, "MdlImpostor: capture without a region");
    GrDevSetRenderTarget(nullptr, target, 1);
    GrDevPushFog(nullptr);
    // Used as fog colour and as clear colour. As a clear colour its zero alpha leaves the texels
    // around the model transparent, which the picture's program relies on when it multiplies by
    // texture alpha.
    const GrColor none = 0;
    GrDevSetFog(nullptr, &none, 0.0f, 0.0f);
    GrDevSetFogHeight(nullptr, 0.0f, 0.0f);
    const uint32_t debugMode = GrDevGetDebugMode(nullptr);
    // Modes 0 and 1 are left as they are; another mode is switched off for the capture and
    // restored at the end.
    const bool debugChanged = debugMode != 0 && debugMode != 1;
    if (debugChanged) GrDevSetDebugMode(nullptr, 0);
    // Narrowed to the view's region before the clear and the draws, because other views keep their
    // pictures on the same sheet.
    GrDevSetViewport(nullptr, view->uvRect);
    GrDevClear(nullptr, 3, &none);
    pDrawOnce(first);
    if (second) pDrawOnce(second);
    GrDevSetRenderTarget(nullptr, nullptr, 1);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    GrDevSetViewport(nullptr, whole);
    GrDevPopFog(nullptr);
    if (debugChanged) GrDevSetDebugMode(nullptr, debugMode);
    return target;
}

// Draws the view's picture and creates the material that shows it. The view must hold a region and
// no material, and image index 0 is refused, so image 0 must never be given a region.
void pImpostorRenderView(uint32_t index, uint32_t viewIndex, uint32_t flag) {
    (void)flag;  // the image carries the same flag
    ImpostorCapture image{};
    const bool found = index != 0 && pImpostorGetCapture(index, &image);
    ASSERTMSG(found && viewIndex < kMdlImpostorViews, "MdlImpostor: capture of no image");
    ImpostorView* view = &image.views[viewIndex];
    ASSERTMSG(view->hasRegion != 0, "MdlImpostor: capture without a region");
    // Both stacks are pushed before they are overwritten and popped after the draw, so the
    // caller's camera survives a capture in the middle of its work.
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, image.rect, image.depth);
    GrTransIdentity(GR_STACK_VIEW);
    // Because up is negative z, the camera looks at a point 76 units above the model's position.
    const Vector3 target = {image.position.x, image.position.y, image.position.z - 76.0f},
                  up = {0.0f, 0.0f, -1.0f};
    GrTransLookAt(GR_STACK_VIEW, &view->camera, &target, &up);
    HGrTexture texture = pImpostorDrawView(image, view);
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_PROJECTION, 1);
    // A new material would overwrite the old handle and leak it, so a caller that captures again
    // has to close the old one first, as pImpostorRevalidate does.
    ASSERTMSG(view->material == nullptr, "MdlImpostor: view already has a picture");
    const uint32_t transformSlot = 0;
    view->material = GrMatCreateShader(sizeof kMdlImpostorProgram, kMdlImpostorProgram, 1, &texture,
                                       1, &transformSlot, kPictureFlags);
}

// Filled by position, so the order has to follow the members of MdlImpostorAtlas.
const MdlImpostorAtlas kAtlas = {pImpostorViewStatus,       pImpostorViewAlloc,
                                 pImpostorRenderView,       pImpostorViewFree,
                                 pImpostorSheetsReturnFree, pFallbackMaterial};

void pImpostorCreateSheets(uint32_t count, uint32_t width, uint32_t height) {
    AtlasState& s = pState();
    ASSERTMSG(s.freeSheets.Count() == 0 && s.fullSheets.Count() == 0,
              "MdlImpostor: the atlas already has sheets");
    // On a device that cannot render into sheets no table is installed, and the state stays
    // without sheets or fallback.
    if (!(pDeviceFlags() & kDevImpostors)) return;
    s.sheetWidth = width;
    s.sheetHeight = height;
    s.dirty = 1;
    const uint32_t size[2] = {width, height};
    Array<HGrTexture> textures;
    for (uint32_t i = 0; i < count; ++i) {
        HGrTextureSheet sheet = GrTextureSheetCreate(size);
        // A sheet that cannot be created is left out, and the atlas works with the remaining ones.
        if (!sheet) continue;
        s.freeSheets.Append(sheet);
        textures.Append(GrTextureSheetGetTexture(sheet));
    }
    GrDevTouchTextures(nullptr, textures.Count(), textures.Data());
    for (HGrTexture t : textures) HandleCloseSafe(t);
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrTexture texture = GrTextureCreateSolidColorDefault(white);
    s.fallback = pStageMaterial(texture);
    HandleCloseSafe(texture);
    // Installed last, so a call through the table finds the sheets and the fallback in place.
    MdlImpostorSetAtlas(&kAtlas);
}

// Returns the atlas to its state before pImpostorCreateSheets, so that sheets can be created again
// later. The views are cleared directly, without pImpostorViewFree, since their billboards are
// closed as a whole below.
void pImpostorReleaseAll() {
    AtlasState& s = pState();
    for (uint32_t i = 0; i < pImpostorImageCount(); ++i) {
        ImpostorCapture image{};
        if (!pImpostorGetCapture(i, &image)) continue;
        for (uint32_t v = 0; v < kMdlImpostorViews; ++v) {
            ImpostorView& view = image.views[v];
            HandleCloseSafe(view.material);
            HandleCloseSafe(view.texture);
            view.material = nullptr;
            view.texture = nullptr;
            view.hasRegion = 0;
        }
    }
    pImpostorCloseBillboards();
    for (HGrTextureSheet sheet : s.freeSheets) HandleCloseSafe(sheet);
    for (HGrTextureSheet sheet : s.fullSheets) HandleCloseSafe(sheet);
    s.freeSheets.Free();
    s.fullSheets.Free();
    s.resident = 0;
    MdlImpostorSetAtlas(nullptr);
    HandleCloseSafe(s.fallback);
    s.fallback = nullptr;
    // Captures whose models are still queued survive this call; a later MdlImpostorUpdate or the
    // shutdown releases them.
    pReapCaptures(false);
}

// Moves regions from less wanted views to the most wanted ones. With 16 views, 4 of them resident
// and 6 with a key above zero, the first loop frees holders at positions 15 to 6 and stops at 5;
// positions 5 and 4 may then lose their regions to views at positions 0 to 2.
void pImpostorRebalance(uint32_t clock) {
    AtlasState& s = pState();
    struct Entry {
        uint32_t key, image, view;
        // Used after the local capture record is gone, so image.views has to refer to lasting view
        // records.
        ImpostorView* record;
    };
    Array<Entry> entries;
    for (uint32_t i = 0; i < pImpostorImageCount(); ++i) {
        ImpostorCapture image{};
        pImpostorGetCapture(i, &image);
        ASSERTMSG(image.viewCount == kMdlImpostorViews, "MdlImpostor: image without 8 views");
        for (uint32_t v = 0; v < kMdlImpostorViews; ++v) {
            ImpostorView* view = &image.views[v];
            // A use count matters only when it belongs to the current clock and the image is still
            // referenced; a stale count ranks as 0.
            const uint32_t key =
                view->useClock == clock && image.refCount != 0 ? view->useCount : 0;
            entries.Append(Entry{key, i, v, view});
        }
    }
    // Largest key first; among equal keys the views without a region come
    // first, so that the unwanted views past the resident count hold regions.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key) return a.key > b.key;
        return a.record->hasRegion < b.record->hasRegion;
    });
    // Taken once, because the frees below lower s.resident while the ranking limit has to stay
    // fixed.
    const int32_t n = int32_t(s.resident);
    // Signed, so that without images it starts at -1 and the loops end at once, and with n = 0 it
    // can run below zero.
    int32_t pos = int32_t(entries.Count()) - 1;
    bool stopped = false;
    for (; pos >= n; --pos) {
        if (entries[pos].key != 0) {
            stopped = true;
            break;
        }
        if (entries[pos].record->hasRegion) pImpostorViewFree(entries[pos].record);
    }
    pImpostorSheetsReturnFree();
    // If the loop was not stopped, the views past position n are all unwanted and have given up
    // their regions, so no wanted view needs to lose one.
    if (!stopped || n <= 1) return;
    for (int32_t k = 0; k <= n - 2; ++k) {
        const Entry& want = entries[k];
        if (want.image == 0 || want.record->hasRegion) continue;
        bool placed = false;
        // One freed region may be too small, for example 32 texels a side for a view of 64, so
        // holders are freed until the allocation succeeds. pos carries over to the next wanted
        // view and does not drop below n - 1, which protects the top n views.
        for (; pos >= n && !placed; --pos) {
            ImpostorView* other = entries[pos].record;
            if (!other->hasRegion) continue;
            pImpostorViewFree(other);
            pImpostorSheetsReturnFree();
            placed = pImpostorViewAlloc(want.record) != 0;
        }
        // The donors are used up, so less wanted views further down the list would find none
        // either.
        if (!placed) return;
        ImpostorCapture image{};
        pImpostorGetCapture(want.image, &image);
        // Captured at once, because a fresh region has no picture of this view yet.
        pImpostorRenderView(want.image, want.view, image.flag);
        pImpostorSheetsRetireFull();
    }
}

void pImpostorSchedule(uint32_t clock) {
    AtlasState& s = pState();
    if (!s.dirty) return;
    // Both lists are brought up to date first, since the fit test asks the free list alone.
    pImpostorSheetsRetireFull();
    pImpostorSheetsReturnFree();
    if (!pSheetsFit(kSmallestView)) pImpostorRebalance(clock);
    // Cleared last: allocations made by the rebalance set the flag again, and they need no second
    // pass.
    s.dirty = 0;
}

// After a reset the device may have lost or gained the ability to render into sheets, so the atlas
// is dropped or created accordingly. Otherwise resident views keep their regions and have their
// pictures drawn anew.
void pImpostorRevalidate() {
    AtlasState& s = pState();
    if (!(pDeviceFlags() & kDevImpostors)) {
        pImpostorReleaseAll();
        return;
    }
    if (s.freeSheets.Count() == 0 && s.fullSheets.Count() == 0 && MdlImpostorIsEnabled())
        pImpostorCreateSheets(kSheetCount, kSheetSize[0], kSheetSize[1]);
    for (uint32_t i = 0; i < pImpostorImageCount(); ++i) {
        ImpostorCapture image{};
        pImpostorGetCapture(i, &image);
        for (uint32_t v = 0; v < kMdlImpostorViews; ++v) {
            ImpostorView& view = image.views[v];
            if (!view.hasRegion) continue;
            ASSERTMSG(view.material != nullptr, "MdlImpostor: resident view without a picture");
            HandleClose(view.material);
            view.material = nullptr;
            pImpostorRenderView(i, v, image.flag);
        }
    }
}

}  // namespace

// The four components are scaled independently: {64, 32, 96, 64} becomes {0.25, 0.125, 0.375,
// 0.25}.
void pImpostorRegionUv(const uint32_t rect[4], float uv[4]) {
    for (uint32_t i = 0; i < 4; ++i) uv[i] = float(rect[i]) * kRegionScale;
}

void MdlImpostorInitialize() {
    AtlasState& s = pState();
    // Resets from before this point concern no picture here, so the first update must not react to
    // them.
    s.resetSeen = GrDevGetResetCount(nullptr);
    pImpostorCreateSheets(kSheetCount, kSheetSize[0], kSheetSize[1]);
}

void MdlImpostorShutdown() {
    pImpostorReleaseAll();
    // No later update will come to release the captures that are still queued, so they are all
    // released now, before the list itself is freed.
    pReapCaptures(true);
    AtlasState& s = pState();
    s.captures.Free();
    s.dirty = 0;
    s.lastStep = 0;
}

void MdlImpostorUpdate(uint32_t clock) {
    AtlasState& s = pState();
    pReapCaptures(false);
    const uint32_t resets = GrDevGetResetCount(nullptr);
    // Handled before the scheduler, which may itself draw views and should find the sheets in
    // their state after the reset.
    if (resets != s.resetSeen) {
        s.resetSeen = resets;
        pImpostorRevalidate();
    }
    // The step runs when more than 50000 clock units have passed: with lastStep at 0 it waits at
    // 50000, runs at 50001 and next runs above 100001.
    if (int32_t(clock) > int32_t(s.lastStep + kSchedulePeriod)) {
        s.lastStep = clock;
        pImpostorSchedule(clock);
    }
}
