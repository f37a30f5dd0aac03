/*
 * Replaces distant models with a textured quad showing one of eight pictures taken around the
 * model. A slot stands for one placed instance and refers by index to an image record, which
 * instances with the same model data, heading sector and flag share by reference count.
 * MdlImpostorCreate sets up both; MdlImpostorChoose then picks the view for the eye, advances the
 * fade and asks the atlas for a missing picture, while MdlImpostorSetTransform and
 * MdlImpostorSplitAlpha place the quad and divide the opacity. The state sits in one static object
 * behind pState, and pictures come through the callbacks given to MdlImpostorSetAtlas.
 */
#include "Engine/model/MdlImpostor.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlPose.h"
#include "Engine/model/MdlSteps.h"

namespace {

struct ImageKey {
    const CMdlGeomData* geom;
    const CMdlAnimData* anim;
    uint32_t facing;
    uint32_t flag;
};

// One shared set of pictures. A record stays in the images array at its index for reuse after its
// last reference goes, so an index means something only while a reference is held.
struct ImpostorImage {
    uint32_t hash = 0;
    CMdlGeomData* geomData = nullptr;
    CMdlAnimData* animData = nullptr;
    uint32_t facing = 0;
    uint32_t flag = 0;
    uint32_t singleTable = 0;
    // Number of slots whose image field names this record; at zero the record leaves the hash and
    // joins the free list.
    uint32_t refCount = 0;
    uint32_t index = 0;
    uint32_t viewCount = 0;
    Vector3 position = {};
    Vector3 forward = {};
    float rect[4] = {};
    float depth = 0;
    ImpostorView views[kMdlImpostorViews] = {};
    ListLink<ImpostorImage> link;
    HashNode<ImpostorImage> node;
};

struct ImpostorSlot {
    HGrModel billboard = nullptr;
    HGrMaterial material = nullptr;
    // False until the billboard has been given a material, and again after the billboard is
    // closed; the material field counts only while this is true.
    bool materialKnown = false;
    uint32_t viewCount = 0;
    uint8_t alpha = 0;
    bool alphaKnown = false;
    uint32_t image = 0;
    Vector3 position = {};
    // Clock value at which fade was last brought up to date; the next step is measured from it.
    uint32_t fadeClock = 0;
    // Clock ticks of fade towards the impostor, from 0 (model only) to kMdlImpostorFadeTicks
    // (impostor only); -1 means not yet chosen, so the first choice jumps straight to one end.
    int32_t fade = -1;
    Vector4 rollA = {}, rollB = {};
    uint32_t index = 0;
    ListLink<ImpostorSlot> link;
};

// The image key's hash covers the two records: the low four bytes of each
// pointer, lowest first, through the shared byte hash.
uint32_t pKeyHash(const CMdlGeomData* geom, const CMdlAnimData* anim) {
    uint8_t bytes[8];
    const uint32_t g = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(geom));
    const uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(anim));
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(g >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(a >> (8 * i));
    }
    return HashKeyBytes(bytes, 8);
}

// Facing and flag are compared but not hashed, so images of one model with different headings
// share a hash value and Equal tells them apart. pImpostorImageAcquire inserts with pKeyHash too,
// and both must go on using the same function or lookups miss.
struct ImageTraits {
    static uint32_t Hash(const ImageKey& k) { return pKeyHash(k.geom, k.anim); }
    static bool Equal(const ImpostorImage& e, const ImageKey& k) {
        return e.geomData == k.geom && e.animData == k.anim && e.facing == k.facing &&
               e.flag == k.flag;
    }
};

struct ImpostorState {
    uint32_t enabled = 0;
    const MdlImpostorAtlas* atlas = nullptr;
    // The two arrays own the records, and a record's position is its index; the hash and the free
    // lists only link records that the arrays hold.
    Array<ImpostorSlot*> slots{ArrayStep{64}};
    Array<ImpostorImage*> images{ArrayStep{64}};
    Hash<ImpostorImage, ImageKey, ImageTraits> imageHash;
    List<ImpostorSlot> freeSlots{LIST_OFFSET(ImpostorSlot, link)};
    List<ImpostorImage> freeImages{LIST_OFFSET(ImpostorImage, link)};

    ~ImpostorState() { Free(); }
    void Free() {
        // The hash goes first because its nodes are embedded in the image records deleted below.
        imageHash.Destroy();
        for (ImpostorSlot* s : slots) delete s;
        for (ImpostorImage* i : images) delete i;
        slots.Free();
        images.Free();
    }
};

ImpostorState& pState() {
    static ImpostorState s;
    // Checked on each call, not just the first, because Free destroys the hash while the static
    // object lives on.
    if (!s.imageHash.IsInitialised()) s.imageHash.Init(LIST_OFFSET(ImpostorImage, node));
    return s;
}

// The eight view directions, of length cos 15 degrees.
constexpr float kDirA = 0.89239901f, kDirB = 0.36964399f;
// View i has its camera at -22.5 - 45 * i degrees around the model. The order is tied to
// pImpostorViewIndex, which returns the view whose camera looks along a given direction: (0.37,
// 0.89) gives 2, and camera 2 stands on the opposite side at (-kDirB, -kDirA).
const float kViewDirs[kMdlImpostorViews][2] = {{kDirA, -kDirB},  {kDirB, -kDirA}, {-kDirB, -kDirA},
                                               {-kDirA, -kDirB}, {-kDirA, kDirB}, {-kDirB, kDirA},
                                               {kDirB, kDirA},   {kDirA, kDirB}};
constexpr float kInset = 0.006f;
constexpr float kCos15 = 0.9659258f;

ImpostorSlot* pSlot(uint32_t index) {
    ImpostorState& s = pState();
    ASSERTMSG(index != 0 && index < s.slots.Count(), "MdlImpostor: slot out of range");
    return s.slots[index];
}

ImpostorImage* pImage(uint32_t index) {
    ImpostorState& s = pState();
    ASSERTMSG(index != 0 && index < s.images.Count(), "MdlImpostor: image out of range");
    return s.images[index];
}

// Index 0 of both tables is a reserved record.
void pReserveZero() {
    ImpostorState& s = pState();
    if (s.slots.Count() == 0) s.slots.Append(new ImpostorSlot);
    if (s.images.Count() == 0) {
        s.images.Append(new ImpostorImage);
        s.images[0]->viewCount = kMdlImpostorViews;
    }
}

// A zero vector is left as it is, so callers can still get (0, 0) back.
void pNormalise2(float* x, float* y) {
    const float len = std::sqrt(*x * *x + *y * *y);
    if (len > 0.0f) {
        *x /= len;
        *y /= len;
    }
}

// The result is a quaternion turning about the y axis. The inputs must not both be zero;
// pImpostorComputeRoll guarantees that by passing -1 for one of them.
Vector4 pUnitRoll(float y, float w) {
    const float len = std::sqrt(y * y + w * w);
    return {0.0f, y / len, 0.0f, w / len};
}

// Derives two rolls from the tilt of up: rollA from its part across the heading, rollB from its
// part along it. With up = (0, 0, -1) both parts are 0 and both rolls are (0, 0, 0, -1), which is
// no rotation.
void pImpostorComputeRoll(ImpostorSlot* slot, const Vector3* up, const Vector3& f) {
    float c = up->x * f.y - up->y * f.x;
    float d = up->y * f.y + up->x * f.x;
    // Squares the value but keeps its sign, so -0.5 becomes -0.25 and the direction of the tilt
    // survives.
    c = std::fabs(c) * c;
    d = std::fabs(d) * d;
    float a = c, b = -1.0f, e = d, g = -1.0f;
    // World z points down, so a positive up.z means upside down. Swapping the two components then
    // starts from a half turn: with no tilt the roll is (0, -1, 0, 0).
    if (up->z > 0.0f) {
        a = -1.0f;
        b = c;
        e = -1.0f;
        g = d;
    }
    slot->rollA = pUnitRoll(a, b);
    slot->rollB = pUnitRoll(e, g);
}

// The look-at depth of the record's extent box and its outline on that plane.
float pImpostorMeasure(ImpostorImage* image, const MdlBounds& b, float d) {
    // The same camera offset that pImpostorImageAcquire gives the views, taken about the origin:
    // -76 - 129.4 = -205.4. Change both together, or the outline no longer fits the pictures.
    const Vector3 eye = {d * kCos15, 0.0f, -205.4f}, target = {0.0f, 0.0f, -76.0f},
                  up = {0.0f, 0.0f, -1.0f};
    Vector3 corners[8];
    uint32_t n = 0;
    // The z values are negated because the bounds measure height upwards while world z points
    // down.
    for (float x : {-b.radius, b.radius})
        for (float y : {-b.radius, b.radius})
            for (float z : {-b.bottom, -b.top}) corners[n++] = {x, y, z};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransLookAt(GR_STACK_WORLD, &eye, &target, &up);
    GrTransTransformPoints(GR_STACK_WORLD, 0, 8, corners);
    GrTransPop(GR_STACK_WORLD, 1);
    float depth = -std::numeric_limits<float>::infinity();
    for (const Vector3& c : corners) depth = c.z > depth ? c.z : depth;
    const float inf = std::numeric_limits<float>::infinity();
    float rect[4] = {inf, inf, -inf, -inf};
    for (const Vector3& c : corners) {
        // Perspective projection onto the plane of the largest depth: a corner at x = 10 and z =
        // 400 with depth 500 is scaled by 1.25 and counts as 12.5.
        const float s = depth / c.z;
        rect[0] = std::fmin(rect[0], c.x * s);
        rect[1] = std::fmin(rect[1], c.y * s);
        rect[2] = std::fmax(rect[2], c.x * s);
        rect[3] = std::fmax(rect[3], c.y * s);
    }
    std::memcpy(image->rect, rect, sizeof(rect));
    image->depth = depth;
    return depth;
}

// Points the slot at an image for this model, heading sector and flag, sharing an existing one
// where possible. It overwrites slot->image without releasing it, so a slot that already holds an
// image must release it first.
void pImpostorImageAcquire(ImpostorSlot* slot, CMdlGeomData* geom, CMdlAnimData* anim,
                           const Vector3* position, float fx, float fy, uint32_t flag) {
    ImpostorState& s = pState();
    float x = fx, y = fy;
    // No heading at all is treated as (0, 1), which falls into view sector 2.
    if (x == 0.0f && y == 0.0f) {
        y = 1.0f;
    } else {
        pNormalise2(&x, &y);
    }
    // The key holds the sector, not the exact heading, so (0.1, 0.99) and (0.6, 0.8) both give 2
    // and share one image.
    const ImageKey key = {geom, anim, pImpostorViewIndex(x, y), flag};
    if (ImpostorImage* found = s.imageHash.Find(key)) {
        ASSERTMSG(found->refCount != 0 && found->animData == anim,
                  "MdlImpostor: shared image without references");
        // A shared image keeps the position, forward and cameras of the slot that first acquired
        // it.
        ++found->refCount;
        slot->image = found->index;
        return;
    }
    ImpostorImage* image = s.freeImages.Head();
    if (image) {
        s.freeImages.Unlink(image);
    } else {
        image = new ImpostorImage;
        image->index = s.images.Count();
        s.images.Append(image);
    }
    // A recycled record still carries the views of its previous use, so they are reset before
    // anything reads them.
    for (ImpostorView& v : image->views) v = ImpostorView{};
    image->geomData = geom;
    image->animData = anim;
    image->facing = key.facing;
    image->flag = flag;
    image->refCount = 1;
    // Taken from the slot, so MdlImpostorCreate must set slot->viewCount before acquiring.
    image->viewCount = slot->viewCount;
    image->position = *position;
    image->forward = {x, y, 0.0f};
    image->singleTable = geom->materialCount == 0 ? 1 : 0;
    const float d = anim->impostorDistance;
    pImpostorMeasure(image, anim->bounds[0], d);
    uint32_t w, h;
    pImpostorViewSize(anim, &w, &h);
    for (uint32_t i = 0; i < image->viewCount && i < kMdlImpostorViews; ++i) {
        ImpostorView& v = image->views[i];
        v.width = w;
        v.height = h;
        v.camera = {position->x + d * kViewDirs[i][0], position->y + d * kViewDirs[i][1],
                    (position->z - 76.0f) - 129.4f};
    }
    image->hash = pKeyHash(geom, anim);
    s.imageHash.Insert(image, image->hash);
    slot->image = image->index;
}

// Drops one reference. The last one hands the textured views back to the atlas, then lets it
// return emptied sheets, which is why that call follows the loop.
void pImpostorImageRelease(uint32_t index) {
    ImpostorState& s = pState();
    ImpostorImage* image = pImage(index);
    ASSERTMSG(image->refCount != 0, "MdlImpostor: image released too often");
    if (--image->refCount != 0) return;
    for (ImpostorView& v : image->views)
        if (v.texture && s.atlas && s.atlas->viewFree) s.atlas->viewFree(&v);
    if (s.atlas && s.atlas->sheetsReturnFree) s.atlas->sheetsReturnFree();
    // Must happen before the record is reused, because the lookup compares its key fields; a
    // record left in the hash with no references would also trip the assertion in
    // pImpostorImageAcquire.
    s.imageHash.Remove(image);
    s.freeImages.InsertTail(image);
}

// Builds a quad in the xz plane from the image's outline, so the slot must already hold an image.
// The caller receives the handle and has to store or close it.
HGrModel pImpostorBuildBillboard(ImpostorSlot* slot, const CMdlAnimData* anim) {
    ImpostorState& s = pState();
    ASSERTMSG(slot->image != 0, "MdlImpostor: slot without an image");
    const ImpostorImage* image = pImage(slot->image);
    const MdlBounds& b = anim->bounds[0];
    // Brings the outline from the measured depth to the capture camera's horizontal distance. With
    // a distance of 500 and a depth of 600 this is about 483 / 600 = 0.805, so an outline 100 wide
    // gives a quad 80.5 wide.
    const float sc = image->depth != 0.0f ? anim->impostorDistance * kCos15 / image->depth : 0.0f;
    // Middle of the bounds in downward z: bottom 0 and top 100 give -50.
    const float c = (-b.bottom - b.top) * 0.5f;
    const float h = (sc * image->rect[3] - sc * image->rect[1]) * 0.5f;
    const float x0 = sc * image->rect[0], x1 = sc * image->rect[2];
    const float vertices[4][5] = {{x0, 0.0f, c - h, 1.0f, 1.0f},
                                  {x1, 0.0f, c - h, 0.0f, 1.0f},
                                  {x0, 0.0f, c + h, 1.0f, 0.0f},
                                  {x1, 0.0f, c + h, 0.0f, 0.0f}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
    HGrMaterial material = s.atlas && s.atlas->fallbackMaterial ? s.atlas->fallbackMaterial() : 0;
    HGrMaterial own = nullptr;
    if (!material) {
        // A white stage while the atlas has no fallback material.
        const uint8_t white[4] = {255, 255, 255, 255};
        HGrTexture texture = GrTextureCreateSolidColorDefault(white);
        const uint32_t op = 0, value = 18;
        own = GrMatCreate(1, &texture, &op, &value, nullptr, nullptr, 0, 0);
        HandleCloseSafe(texture);
        material = own;
    }
    HGrModel model =
        geoset && material ? GrModelCreate(1, &geoset, &material, nullptr, nullptr) : nullptr;
    // Only the white material made here is closed; one supplied by the atlas is left alone.
    HandleCloseSafe(own);
    HandleCloseSafe(geoset);
    ASSERTMSG(model != nullptr, "MdlImpostor: billboard model not created");
    GrModelSetLayer(model, 3);
    GrModelSetTag(model, (anim->name ? FileNameToId(anim->name) : 0) | 0xC0000000u);
    return model;
}

}  // namespace

// Maps a horizontal look direction to one of eight 45 degree sectors by comparing magnitudes and
// signs, so the input need not have unit length. (0, 0) gives 5.
uint32_t pImpostorViewIndex(float x, float y) {
    if (std::fabs(x) <= std::fabs(y)) {
        if (y > 0.0f) return x >= 0.0f ? 2 : 1;
        return x >= 0.0f ? 5 : 6;
    }
    if (y > 0.0f) return x >= 0.0f ? 3 : 0;
    return x >= 0.0f ? 4 : 7;
}

// Picks the picture size from the bounds. Small models get 32 by 32; larger ones get 64 by 64 with
// one side halved when the shape is very flat or very tall. Radius 100 with height 40 gives 64 by
// 32 (100 > 80), and radius 20 with height 100 gives 32 by 64 (80 < 100).
void pImpostorViewSize(const CMdlAnimData* anim, uint32_t* width, uint32_t* height) {
    const MdlBounds& b = anim->bounds[0];
    const float r = b.radius, h = std::fabs(b.top - b.bottom);
    *width = *height = 32;
    if (!(r > 45.0f || h > 90.0f)) return;
    *width = *height = 64;
    if (r > 2.0f * h)
        *height = 32;
    else if (4.0f * r < h)
        *width = 32;
}

// Only the pointer is stored, so the table must outlive its use here. Passing null disables
// impostors, and the atlas calls in this code test for a null table and null callbacks.
void MdlImpostorSetAtlas(const MdlImpostorAtlas* atlas) {
    ImpostorState& s = pState();
    s.atlas = atlas;
    s.enabled = atlas ? 1 : 0;
}

uint32_t MdlImpostorIsEnabled() { return pState().enabled; }

// Returns a slot index that is never 0. The image is acquired before the billboard is built
// because the quad's size comes from the image's outline and depth.
uint32_t MdlImpostorCreate(CMdlGeomData* geom, CMdlAnimData* anim, const Vector3* position,
                           Vector3 forward, const Vector3* up, uint32_t viewCount, uint32_t flag) {
    ImpostorState& s = pState();
    pReserveZero();
    forward.z = 0.0f;
    pNormalise2(&forward.x, &forward.y);
    ImpostorSlot* slot = s.freeSlots.Head();
    if (slot) {
        s.freeSlots.Unlink(slot);
    } else {
        slot = new ImpostorSlot;
        slot->index = s.slots.Count();
        s.slots.Append(slot);
    }
    ASSERTMSG(slot->index != 0, "MdlImpostor: slot 0");
    slot->billboard = nullptr;
    slot->material = nullptr;
    slot->materialKnown = false;
    slot->alphaKnown = false;
    slot->viewCount = viewCount;
    slot->position = *position;
    slot->fadeClock = 0;
    slot->fade = -1;
    pImpostorComputeRoll(slot, up, forward);
    pImpostorImageAcquire(slot, geom, anim, position, forward.x, forward.y, flag);
    slot->billboard = pImpostorBuildBillboard(slot, anim);
    return slot->index;
}

uint32_t MdlImpostorDestroy(uint32_t index) {
    if (index == 0) return 0;
    ImpostorState& s = pState();
    ImpostorSlot* slot = pSlot(index);
    if (slot->image) pImpostorImageRelease(slot->image);
    slot->image = 0;
    HandleCloseSafe(slot->billboard);
    slot->billboard = nullptr;
    // The record itself stays allocated at its index; a later MdlImpostorCreate takes it from the
    // list and returns the same number again.
    s.freeSlots.InsertTail(slot);
    return 1;
}

void MdlImpostorMove(uint32_t index, const Vector3* position, float fx, float fy, float fz,
                     const Vector3* up) {
    (void)fz;
    if (index == 0) return;
    ImpostorSlot* slot = pSlot(index);
    slot->position = *position;
    ASSERTMSG(slot->image != 0, "MdlImpostor: slot without an image");
    float x = fx, y = fy;
    pNormalise2(&x, &y);
    const ImpostorImage* image = pImage(slot->image);
    // Within the same sector only the position changes; the image and the roll stay as they were.
    if (pImpostorViewIndex(x, y) == image->facing) return;
    // Copied before the release, since the released record may be the very one that
    // pImpostorImageAcquire takes from the free list and refills. The billboard is kept, because
    // its shape depends only on the animation data, which does not change here.
    CMdlGeomData* geom = image->geomData;
    CMdlAnimData* anim = image->animData;
    const uint32_t flag = image->flag;
    pImpostorImageRelease(slot->image);
    pImpostorImageAcquire(slot, geom, anim, position, x, y, flag);
    pImpostorComputeRoll(slot, up, Vector3{x, y, 0.0f});
}

// Returns 1 when the billboard is ready to draw. Bit 1 of flags makes it return 0 for near
// instances; bit 2 leaves the fade and the view's use counters untouched. On the early return *out
// is not written, and *out = 1 with a result of 0 means the atlas had neither a region nor room.
uint32_t MdlImpostorChoose(uint32_t index, const Vector3* eye, float distanceSq, uint32_t clock,
                           uint32_t flags, uint32_t* out) {
    ImpostorState& s = pState();
    ImpostorSlot* slot = pSlot(index);
    ImpostorImage* image = pImage(slot->image);
    // Runs from the eye to the instance, the direction in which the chosen view's camera has to
    // look.
    float vx = slot->position.x - eye->x, vy = slot->position.y - eye->y;
    const float vz = slot->position.z - eye->z;
    const float dist2 = vx * vx + vy * vy + vz * vz;
    pNormalise2(&vx, &vy);
    const uint32_t view = pImpostorViewIndex(vx, vy);
    ImpostorView& v = image->views[view];
    uint32_t hasRegion = 0, room = 0;
    if (s.atlas && s.atlas->viewStatus) s.atlas->viewStatus(&v, &hasRegion, &room);
    // A far instance whose picture has no place in the atlas counts as not usable, so it fades
    // back to the model.
    const bool use = dist2 >= distanceSq && (room || hasRegion == 1);
    if (slot->fade == -1) {
        slot->fade = use ? kMdlImpostorFadeTicks : 0;
        slot->fadeClock = clock;
    }
    if (!(flags & 2)) {
        // Signed 64-bit arithmetic lets the step be negative. With fade 40 and 15 elapsed ticks
        // the result is 55 when the impostor is used and 25 when it is not, before clamping.
        int64_t step = int64_t(clock) - slot->fadeClock;
        if (!use) step = -step;
        int64_t fade = slot->fade + step;
        slot->fade = static_cast<int32_t>(fade < 0                       ? 0
                                          : fade > kMdlImpostorFadeTicks ? kMdlImpostorFadeTicks
                                                                         : fade);
        slot->fadeClock = clock;
    }
    if ((flags & 1) && dist2 < distanceSq) return 0;
    // Near instances that have faded out completely do not count as users of the view.
    if (!(flags & 2) && !(dist2 < distanceSq && slot->fade == 0)) {
        // The counters belong to a single clock value: the first slot to choose this view at a new
        // clock resets them, and the others sharing the image add to them.
        if (v.useClock != clock) {
            v.useClock = clock;
            v.useCount = 0;
            v.maxFade = 0;
        }
        ++v.useCount;
        if (slot->fade > v.maxFade) v.maxFade = slot->fade;
    }
    *out = 1;
    if (!hasRegion && !room) return 0;
    if (!slot->billboard) slot->billboard = pImpostorBuildBillboard(slot, image->animData);
    // The picture is rendered only after a region was obtained. Once these callbacks return, the
    // view must have both its region and its material.
    if (!v.hasRegion && s.atlas && s.atlas->viewAlloc && s.atlas->viewAlloc(&v) &&
        s.atlas->renderView)
        s.atlas->renderView(image->index, view, image->flag);
    ASSERTMSG(v.hasRegion && v.material, "MdlImpostor: view without a picture");
    if (!slot->materialKnown || slot->material != v.material) {
        GrModelSetPartMaterial(slot->billboard, 0, v.material);
        slot->material = v.material;
        slot->materialKnown = true;
        // Shrinks the rectangle on each side so sampling keeps off its edges. A v range of 0.25 to
        // 0.5 becomes 0.256 to 0.494, giving move.y = 0.744 and scale.y = -0.238, which flips v.
        const float u0 = v.uvRect[0] + kInset, v0 = v.uvRect[1] + kInset;
        const float u1 = v.uvRect[2] - kInset, v1 = v.uvRect[3] - kInset;
        const Vector3 move = {u0, 1.0f - v0, 0.0f}, scale = {u1 - u0, -(v1 - v0), 1.0f};
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        GrTransTranslate(GR_STACK_TEXTURE, &move);
        GrTransScale3(GR_STACK_TEXTURE, &scale);
        GrModelSetTexTransform(slot->billboard, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    return 1;
}

int32_t MdlImpostorGetFade(uint32_t index) { return pSlot(index)->fade; }

// Returns the slot's own handle, which MdlImpostorDestroy and pImpostorCloseBillboards close.
HGrModel MdlImpostorGetModel(uint32_t index) { return pSlot(index)->billboard; }

// Treats matrix as three rows of four. Its translation entries are overwritten with the slot's
// position for the multiply and are zero on return, so any translation the caller had there is
// lost.
void MdlImpostorSetTransform(uint32_t index, float* matrix, const float* eyeToModel,
                             const float* scale) {
    ImpostorSlot* slot = pSlot(index);
    // The billboard can be missing after pImpostorCloseBillboards, so it is built again on demand
    // here and in MdlImpostorChoose.
    if (!slot->billboard)
        slot->billboard = pImpostorBuildBillboard(slot, pImage(slot->image)->animData);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    matrix[3] = slot->position.x;
    matrix[7] = slot->position.y;
    matrix[11] = slot->position.z;
    GrTransMultiply(GR_STACK_WORLD, matrix, matrix + 4, matrix + 8);
    matrix[3] = matrix[7] = matrix[11] = 0.0f;
    // The roll between the two quaternions by how far the eye looks along y.
    float a[4] = {slot->rollA.x, slot->rollA.y, slot->rollA.z, slot->rollA.w};
    const float b[4] = {slot->rollB.x, slot->rollB.y, slot->rollB.z, slot->rollB.w};
    // Squaring below loses the side the eye looks from: 0.6 and -0.6 both give t = 0.36. Reversing
    // the roll of a keeps the two sides distinct.
    if (eyeToModel[1] > 0.0f) a[1] = -a[1];
    const float t = eyeToModel[1] * eyeToModel[1];
    float rows[3][4];
    pQuatBlendMatrix(b, a, t, rows);
    GrTransMultiply(GR_STACK_WORLD, rows[0], rows[1], rows[2]);
    if (*scale != 1.0f) GrTransScale(GR_STACK_WORLD, *scale);
    GrModelSetTransform(slot->billboard, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

// Divides alpha, given on the 0 to 255 scale, between model and impostor. The impostor's share is
// truncated and the model gets the rest, so the sum is kept: fade 75000 with alpha 255 gives 127
// and 128. Returns 1 once the fade is complete.
uint32_t MdlImpostorSplitAlpha(uint32_t index, uint8_t* modelAlpha, float alpha) {
    ImpostorSlot* slot = pSlot(index);
    const float share = static_cast<float>(slot->fade) * (1.0f / 150000.0f) * alpha;
    const uint8_t impostor = static_cast<uint8_t>(share);
    *modelAlpha = static_cast<uint8_t>(alpha - static_cast<float>(impostor));
    // The part colour is sent only when the alpha changed or is not known; alpha goes in the top
    // byte, so 127 gives 0x7FFFFFFF.
    if (!slot->alphaKnown || impostor != slot->alpha) {
        slot->alpha = impostor;
        slot->alphaKnown = true;
        const uint32_t colour = 0x00FFFFFFu | (uint32_t(impostor) << 24);
        if (slot->billboard) GrModelSetPartColor(slot->billboard, 0, &colour);
    }
    return slot->fade >= kMdlImpostorFadeTicks ? 1 : 0;
}

// Unlike pSlot, reports index 0 or one out of range by returning false, leaving out untouched.
bool pImpostorGetSlot(uint32_t index, ImpostorSlotInfo* out) {
    ImpostorState& s = pState();
    if (index == 0 || index >= s.slots.Count()) return false;
    const ImpostorSlot* slot = s.slots[index];
    *out = {slot->image, slot->fade, slot->alpha, slot->rollA, slot->rollB, slot->billboard};
    return true;
}

bool pImpostorGetImage(uint32_t index, ImpostorImageInfo* out) {
    ImpostorState& s = pState();
    if (index == 0 || index >= s.images.Count()) return false;
    const ImpostorImage* i = s.images[index];
    *out = {i->facing,
            i->refCount,
            i->depth,
            {i->rect[0], i->rect[1], i->rect[2], i->rect[3]},
            i->views};
    return true;
}

void pImpostorSetFade(uint32_t index, int32_t fade) { pSlot(index)->fade = fade; }

uint32_t pImpostorImageCount() { return pState().images.Count(); }

// Accepts index 0, the reserved record, which pImpostorGetImage refuses. The views handed out are
// the record's live ones, not copies.
bool pImpostorGetCapture(uint32_t index, ImpostorCapture* out) {
    ImpostorState& s = pState();
    if (index >= s.images.Count()) return false;
    ImpostorImage* i = s.images[index];
    *out = {i->geomData,    i->animData, i->flag,
            i->singleTable, i->refCount, i->viewCount,
            i->position,    i->forward,  {i->rect[0], i->rect[1], i->rect[2], i->rect[3]},
            i->depth,       i->views};
    return true;
}

void pImpostorShowFallback(const ImpostorView* view, HGrMaterial fallback) {
    ImpostorState& s = pState();
    for (uint32_t k = 1; k < s.slots.Count(); ++k) {
        ImpostorSlot* slot = s.slots[k];
        if (slot->image == 0 || slot->image >= s.images.Count() || !slot->billboard) continue;
        const ImpostorView* views = s.images[slot->image]->views;
        // Finds the owning image by address: the pointer must lie inside this image's views array.
        // Every billboard on that image is switched, whichever of its views it shows.
        if (view < views || view >= views + kMdlImpostorViews) continue;
        if (slot->materialKnown && slot->material == fallback) continue;
        GrModelSetPartMaterial(slot->billboard, 0, fallback);
        // Recording the fallback here is what makes MdlImpostorChoose set the view's material
        // again when that differs.
        slot->material = fallback;
        slot->materialKnown = true;
    }
}

// Closes the quads but keeps slots, images and fades. Clearing the two known flags forces material
// and alpha to be sent again to the billboards built later.
void pImpostorCloseBillboards() {
    ImpostorState& s = pState();
    for (uint32_t k = 1; k < s.slots.Count(); ++k) {
        ImpostorSlot* slot = s.slots[k];
        HandleCloseSafe(slot->billboard);
        slot->billboard = nullptr;
        slot->materialKnown = false;
        slot->alphaKnown = false;
    }
}

// Frees the records only when no slot holds an image; afterwards pState and pReserveZero set up
// the hash and the reserved records again on next use.
void MdlImpostorFreeRecords() {
    ImpostorState& s = pState();
    // Slots still in use keep everything (an instance outlived the models).
    for (uint32_t i = 1; i < s.slots.Count(); ++i)
        if (s.slots[i]->image != 0) return;
    s.Free();
}
