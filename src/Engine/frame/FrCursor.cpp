#include "Engine/frame/FrCursor.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kTextureFlags = 68;
constexpr uint32_t kFormatDxt1 = 15;
constexpr uint32_t kCapsHardwareCursor = 0x10;
constexpr uint32_t kCursorPixels = 32;

struct FrCursorImage {
    FrCursorHotspot hotspot{};
    HFrMaterial material = nullptr;  // for the drawn cursor, made on first use
    HFrTexture texture = nullptr;
    uint32_t dirty = 0;  // the hardware cursor must be set again
};

struct FrCursorNamedImage {
    char16_t* name = nullptr;
    HFrTexture texture = nullptr;
    FrCursorNamedImage* next = nullptr;  // in its hash bucket
};

struct CursorEntry {
    FrameId frame;
    FrCursorImage* record;
};

struct CursorState {
    FrCursorImage standard[FR_CURSOR_STANDARD_COUNT];
    uint32_t standardIndex = 0;
    FrameId source = 0;  // the mouse-over frame whose cursor applies, 0: none
    FrCursorImage* effective = nullptr;
    int32_t showCounter = 0;
    HFrModel model = nullptr;  // the drawn cursor
    bool placed = false;       // its camera maps the root's units onto the screen
    FrPoint mouse{};           // fractions of the screen
    FrameId cursorFrame = 0;
    FrPoint hotOffset{};
    uint32_t frameCount = 0;
    bool enabled = false;        // a screen (the default device) was there at the start
    Array<CursorEntry> entries;  // the frames' own records, sorted by frame
    Array<FrCursorNamedImage*> all;
    Array<FrCursorNamedImage*> buckets;
};

CursorState& pState() {
    static CursorState s;
    return s;
}

// ---- The built-in arrow: 8 x 8 DXT1 blocks of colours 0x0000 and 0xFFFF;
// index 3 (every index word not listed) is transparent.

struct BlockWord {
    uint32_t block;
    uint32_t indices;
};
const BlockWord kArrowBlocks[] = {
    {0, 0x14C4F0FC},  {8, 0x54545454},  {9, 0x15C5F1FC},  {16, 0x54545454}, {17, 0x15555555},
    {18, 0x00C5F1FC}, {24, 0xF0C41454}, {25, 0x53531414}, {26, 0xFCFCFFFF}, {32, 0xFFFFFFFC},
    {33, 0x3F3F4F4F}, {34, 0xC5C5F1F1}, {42, 0xFFFFFFF0},
};

HFrTexture pCreateArrow() {
    Array<uint8_t> data;
    ByteWriter w(&data);
    for (uint32_t b = 0; b < 64; ++b) {
        uint32_t indices = 0xFFFFFFFFu;
        for (const BlockWord& bw : kArrowBlocks) {
            if (bw.block == b) indices = bw.indices;
        }
        w.U16(0x0000);
        w.U16(0xFFFF);
        w.U32(indices);
    }
    const uint32_t size[2] = {kCursorPixels, kCursorPixels};
    const void* levels[2] = {data.Data(), nullptr};
    HFrTexture texture = GrTextureCreate(levels, kFormatDxt1, size, 1, kTextureFlags);
    ASSERTMSG(texture != nullptr, "Cursor: the built-in arrow could not be made");
    return texture;
}

// ---- Records

void pReleaseRecord(FrCursorImage* r) {
    if (r->material) HandleClose(r->material);
    if (r->texture) HandleClose(r->texture);
    *r = FrCursorImage{};
}

void pRedress(FrCursorImage* r);

void pSetRecord(FrCursorImage* r, HFrTexture texture, FrCursorHotspot hotspot) {
    ASSERTMSG(texture != nullptr, "Cursor image without a texture");
    if (r->texture) {
        const uint32_t at[2] = {0, 0};
        GrTextureCopy(r->texture, texture, at, 0);
        // The records start as views of one arrow: the copy gave this view a
        // picture of its own, which a material made earlier does not show.
        if (r->material) {
            HandleClose(r->material);
            r->material = nullptr;
        }
    } else {
        r->texture = GrTextureDuplicate(texture);
    }
    r->dirty = 1;
    r->hotspot = hotspot;
    if (pState().model && pState().effective == r) pRedress(r);
}

HFrMaterial pMaterial(FrCursorImage* r) {
    if (!r->material) {
        ASSERTMSG(r->texture != nullptr, "Cursor: showing a record without a texture");
        uint32_t op = 7, arg = 0x192;
        r->material = GrMatCreate(1, &r->texture, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    }
    return r->material;
}

uint32_t pFind(FrameId frame, bool* found) {
    CursorState& s = pState();
    uint32_t lo = 0, hi = s.entries.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (s.entries[mid].frame < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < s.entries.Count() && s.entries[lo].frame == frame;
    return lo;
}

FrCursorImage* pOwn(FrameId frame) {
    bool found;
    uint32_t i = pFind(frame, &found);
    return found ? pState().entries[i].record : nullptr;
}

// The frame's own record, made as a copy of standard cursor 0 when missing.
FrCursorImage* pOwnOrNew(FrameId frame, bool* created) {
    CursorState& s = pState();
    bool found;
    uint32_t i = pFind(frame, &found);
    *created = !found;
    if (found) return s.entries[i].record;
    auto* r = new (ALLOC(sizeof(FrCursorImage))) FrCursorImage;
    s.entries.Insert(i, CursorEntry{frame, r});
    if (s.standard[0].texture) pSetRecord(r, s.standard[0].texture, s.standard[0].hotspot);
    return r;
}

// Takes the frame's record out of the table (the caller releases it).
FrCursorImage* pDetach(FrameId frame) {
    CursorState& s = pState();
    bool found;
    uint32_t i = pFind(frame, &found);
    if (!found) return nullptr;
    FrCursorImage* r = s.entries[i].record;
    s.entries.RemoveOrdered(i);
    return r;
}

void pFreeRecord(FrCursorImage* r) {
    if (!r) return;
    pReleaseRecord(r);
    r->~FrCursorImage();
    FREE(r);
}

// ---- Named images

uint32_t pBucket(const char16_t* name, uint32_t count) { return StrHashIW(name) % count; }

HFrTexture pLoadImage(const char16_t* name) {
    CursorState& s = pState();
    if (!s.buckets.Empty()) {
        for (FrCursorNamedImage* n = s.buckets[pBucket(name, s.buckets.Count())]; n; n = n->next) {
            if (StrCmpIW(n->name, name) == 0) return n->texture;
        }
    }
    HFrTexture texture = GrTextureCreateFromFile(name, kTextureFlags);
    if (!texture) return nullptr;
    auto* n = new (ALLOC(sizeof(FrCursorNamedImage))) FrCursorNamedImage;
    n->name = StrDupW(name);
    n->texture = texture;
    s.all.Append(n);
    if (s.buckets.Empty()) s.buckets.GrowCount(2, true);
    uint32_t b = pBucket(name, s.buckets.Count());
    uint32_t held = 0;
    for (FrCursorNamedImage* m = s.buckets[b]; m; m = m->next) ++held;
    if (held > 3) {
        // Grows to count * 2 + 2 buckets and spreads every image again.
        uint32_t count = s.buckets.Count() * 2 + 2;
        s.buckets.Free();
        s.buckets.GrowCount(count, true);
        for (FrCursorNamedImage* m : s.all) {
            if (m == n) continue;
            uint32_t mb = pBucket(m->name, count);
            m->next = s.buckets[mb];
            s.buckets[mb] = m;
        }
        b = pBucket(name, count);
    }
    n->next = s.buckets[b];
    s.buckets[b] = n;
    return texture;
}

void pFreeNamedImages() {
    CursorState& s = pState();
    for (FrCursorNamedImage* n : s.all) {
        HandleClose(n->texture);
        MemFree(n->name);
        n->~FrCursorNamedImage();
        FREE(n);
    }
    s.all.Free();
    s.buckets.Free();
}

// ---- The drawn cursor

void pRedress(FrCursorImage* r) {
    CursorState& s = pState();
    ASSERT(s.model != nullptr);
    GrModelSetMaterial(s.model, pMaterial(r));
    // Image rows count down from the top, frame y grows upward; the hotspot
    // pixel's centre lands on the mouse position. The translation is the
    // model's world transform (slot 0).
    float u = FrGetSnapUnit();
    const Vector3 offset{-(static_cast<float>(r->hotspot.x) + 0.5f) * u,
                         -(31.5f - static_cast<float>(r->hotspot.y)) * u, 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &offset);
    GrModelSetTransform(s.model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

void pPosition() {
    CursorState& s = pState();
    // The root is still being made when the first frame builds the cursor;
    // the first mouse move places it then.
    IFrame::CFrame* root = IFrame::FrRootOrNull();
    if (!s.model || !root) return;
    // A root without an area yet gives no projection: the quad's units would
    // be taken as clip space and cover the screen until placed again.
    const FrameRect& v = root->rect.visible;
    s.placed = v.right > v.left && v.top > v.bottom;
    uint32_t d0 = GrTransGetMarkCount(GR_STACK_PROJECTION), d1 = GrTransGetMarkCount(GR_STACK_VIEW);
    FrRectPushOwnProjection(IFrame::FrIdOf(root));
    FrSize screen = FrRectGetScreen();
    const Vector3 mouse{s.mouse.x * screen.width, s.mouse.y * screen.height, 0};
    GrTransPush(GR_STACK_VIEW);
    GrTransTranslate(GR_STACK_VIEW, &mouse);
    GrModelListSetCamera(1, &s.model);
    FrRectPopProjections(d0, d1);
}

void pBuildModel() {
    CursorState& s = pState();
    float side = kCursorPixels * FrGetSnapUnit();
    const float rect[4] = {0, 0, side, side};
    const float uvMin[2] = {0, 0}, uvMax[2] = {1, 1};
    s.model = FrModelQuad(rect, uvMin, uvMax, pMaterial(&s.standard[0]));
    s.placed = false;
}

void pStart() {
    CursorState& s = pState();
    s.enabled = GrDevExists();
    s.effective = &s.standard[s.standardIndex];
    if (!s.enabled) return;
    HFrTexture arrow = pCreateArrow();
    for (FrCursorImage& r : s.standard) pSetRecord(&r, arrow, FrCursorHotspot{0, 0});
    HandleClose(arrow);
    if (!(GrDevGetSetting(nullptr, GR_SET_CAPS0) & kCapsHardwareCursor)) {
        pBuildModel();
        pRedress(s.effective);
        pPosition();
    }
}

void pStop() {
    CursorState& s = pState();
    if (s.model) HandleClose(s.model);
    for (FrCursorImage& r : s.standard) pReleaseRecord(&r);
    pFreeNamedImages();
    s.~CursorState();
    new (&s) CursorState;
}

void pUpdateIfSourceWithout(FrameId frame, bool created) {
    if (created && pState().source == frame) FrCursorUpdate(frame);
}

}  // namespace

// ---- Public operations ----------------------------------------------------------

void FrSetStandardCursor(uint32_t index, const char16_t* imageName, FrCursorHotspot hotspot) {
    ASSERTMSG(index < FR_CURSOR_STANDARD_COUNT, "Standard cursor index out of range");
    ASSERTMSG(imageName != nullptr, "Standard cursor without an image name");
    CursorState& s = pState();
    if (!s.enabled) return;
    HFrTexture texture = pLoadImage(imageName);
    if (!texture) {
        LogPrintfW(2, u"Cursor: cannot load \"%s\"", imageName);
        return;
    }
    pSetRecord(&s.standard[index], texture, hotspot);
}

void FrSetCursor(FrameId frame, uint32_t index) {
    ASSERTMSG(index < FR_CURSOR_STANDARD_COUNT, "Standard cursor index out of range");
    IFrame::FrFromId(frame);  // asserts a live frame
    CursorState& s = pState();
    bool created;
    FrCursorImage* r = pOwnOrNew(frame, &created);
    if (s.standard[index].texture)
        pSetRecord(r, s.standard[index].texture, s.standard[index].hotspot);
    pUpdateIfSourceWithout(frame, created);
}

void FrSetCursorImage(FrameId frame, const char16_t* imageName, FrCursorHotspot hotspot) {
    ASSERTMSG(imageName != nullptr, "Cursor without an image name");
    IFrame::FrFromId(frame);  // asserts a live frame
    CursorState& s = pState();
    bool created;
    FrCursorImage* r = pOwnOrNew(frame, &created);
    if (s.enabled) {
        if (HFrTexture texture = pLoadImage(imageName))
            pSetRecord(r, texture, hotspot);
        else
            LogPrintfW(2, u"Cursor: cannot load \"%s\"", imageName);
    }
    FrCursorUpdate(frame);
}

void FrSetCursorName(FrameId frame, const char16_t* imageName) {
    ASSERTMSG(imageName != nullptr, "Cursor without an image name");
    if (!pState().enabled) return;
    HFrTexture texture = pLoadImage(imageName);
    if (!texture) {
        LogPrintfW(2, u"Cursor: cannot load \"%s\"", imageName);
        return;
    }
    FrSetCursorId(frame, texture);
}

void FrSetCursorId(FrameId frame, HFrTexture texture) {
    ASSERTMSG(texture != nullptr, "Cursor texture id 0");
    IFrame::FrFromId(frame);  // asserts a live frame
    if (!pState().enabled) return;
    bool created;
    FrCursorImage* r = pOwnOrNew(frame, &created);
    if (r->texture) {
        const uint32_t at[2] = {0, 0};
        GrTextureCopy(r->texture, texture, at, 1);
    } else {
        r->texture = GrTextureDuplicate(texture);
    }
    r->dirty = 1;
    pUpdateIfSourceWithout(frame, created);
}

void FrClearCursor(FrameId frame) {
    IFrame::FrFromId(frame);  // asserts a live frame
    FrCursorImage* r = pDetach(frame);
    if (pState().source == frame) FrCursorUpdate(frame);
    pFreeRecord(r);
}

void FrShowCursor(uint32_t show) {
    CursorState& s = pState();
    if (s.enabled && !s.model) {
        if (!show && s.showCounter >= 0) {
            const uint32_t none[2] = {0, 0};
            GrDevSetCursor(nullptr, nullptr, none);
        } else if (show && s.showCounter < 0 && s.effective) {
            s.effective->dirty = 1;
        }
    }
    s.showCounter += show ? 1 : -1;
}

FrameId FrCreateCursorFrame(uint32_t style, FrameProc proc, FrWord param, FrSize size,
                            FrPoint hotOffset) {
    CursorState& s = pState();
    ASSERTMSG(proc != nullptr, "A cursor frame needs a procedure");
    ASSERTMSG(s.cursorFrame == 0, "A cursor frame already exists");
    FrameId frame =
        FrCreate(0, style | FRAME_STYLE_TOPLEVEL, FR_CURSOR_FRAME_CHILD_ID, proc, param, nullptr);
    if (!FrIsValid(frame)) return 0;
    s.cursorFrame = frame;
    s.hotOffset = hotOffset;
    FrTreeSetCursorFrame(frame);
    FrSetMouseFlags(frame, 0, ~0u);  // it never takes the mouse
    FrSize screen = FrRectGetScreen();
    FrSetPositionAnchored(
        frame,
        FrPoint{s.mouse.x * screen.width - hotOffset.x, s.mouse.y * screen.height - hotOffset.y},
        size, FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM);
    return frame;
}

void FrCloseCursorFrame() { FrCursorCloseFrame(); }

// ---- For the frame system -------------------------------------------------------

void FrCursorUpdate(FrameId frame) {
    CursorState& s = pState();
    FrCursorImage* r;
    if (frame) {
        r = pOwn(frame);
        if (!r) r = &s.standard[0];
    } else {
        r = &s.standard[s.standardIndex];
    }
    if (r != s.effective) {
        s.effective = r;
        if (s.model)
            pRedress(r);
        else
            r->dirty = 1;
    }
    s.source = frame;
}

void FrCursorSetStandard(uint32_t index) {
    ASSERTMSG(index < FR_CURSOR_STANDARD_COUNT, "Standard cursor index out of range");
    CursorState& s = pState();
    s.standardIndex = index;
    if (!s.source) FrCursorUpdate(0);
}

void FrCursorOnMouseMove(const FrMouseEvent* event) {
    ASSERT(event != nullptr);
    CursorState& s = pState();
    s.mouse = FrPoint{event->x, event->y};
    pPosition();
    if (s.cursorFrame && FrIsValid(s.cursorFrame)) {
        FrSize screen = FrRectGetScreen();
        FrMoveTo(s.cursorFrame, FrPoint{s.mouse.x * screen.width - s.hotOffset.x,
                                        s.mouse.y * screen.height - s.hotOffset.y});
    }
}

void FrCursorOnScreenSize() {
    CursorState& s = pState();
    if (!s.model) return;
    HandleClose(s.model);
    s.model = nullptr;
    pBuildModel();
    ASSERTMSG(s.effective != nullptr, "Cursor: no record to show");
    pRedress(s.effective);
    pPosition();
}

void FrCursorApply() {
    CursorState& s = pState();
    if (!s.enabled || s.model || s.showCounter < 0 || !s.effective || !s.effective->dirty) return;
    ASSERTMSG(s.effective->texture != nullptr, "Cursor: showing a record without a texture");
    const uint32_t hotspot[2] = {s.effective->hotspot.x, s.effective->hotspot.y};
    GrDevSetCursor(nullptr, s.effective->texture, hotspot);
    s.effective->dirty = 0;
}

void FrCursorDraw() {
    CursorState& s = pState();
    if (!s.model || s.showCounter < 0) return;
    if (!s.placed) pPosition();
    GrDevDrawModels(nullptr, 1, &s.model, 1);
}

void FrCursorInit() {
    CursorState& s = pState();
    if (s.frameCount++ == 0) pStart();
}

void FrCursorFree(FrameId frame) {
    CursorState& s = pState();
    ASSERTMSG(s.frameCount > 0, "Freeing more cursor parts than were created");
    if (frame == s.cursorFrame) {
        s.cursorFrame = 0;
        FrTreeSetCursorFrame(0);
    }
    FrCursorImage* r = pDetach(frame);
    if (s.source == frame) FrCursorUpdate(0);
    pFreeRecord(r);
    if (--s.frameCount == 0) pStop();
}

uint32_t FrCursorIsCursorFrame(FrameId frame) {
    return frame != 0 && frame == pState().cursorFrame ? 1 : 0;
}

void FrCursorCloseFrame() {
    CursorState& s = pState();
    FrameId frame = s.cursorFrame;
    if (!frame) return;
    s.cursorFrame = 0;
    FrTreeSetCursorFrame(0);
    if (FrIsValid(frame)) FrClose(frame);
}

HFrModel FrCursorGetModel() { return pState().model; }

HFrTexture FrCursorGetShownTexture(FrCursorHotspot* hotspot) {
    CursorState& s = pState();
    if (!s.effective) return nullptr;
    if (hotspot) *hotspot = s.effective->hotspot;
    return s.effective->texture;
}

uint32_t FrCursorNamedImageCount() { return pState().all.Count(); }
