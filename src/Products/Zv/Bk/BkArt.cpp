// The book art set, the page corner, the fold shades and the book's text controls.
#include "Products/Zv/Bk/BkArt.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Ui/Controls/UiArt.h"

namespace {

// Rows are looked up by the BK_ART_ constants, so their order must match. The third value has one
// bit per book kind: kind 1 loads rows 0, 1, 2 and 6, and kind 3 only row 7.
constexpr BkArtRow kBkArtTable[BK_ART_ROWS] = {
    {256, 512, 1u << 1, 332762},                // scroll paper
    {128, 512, 1u << 1, 329763},                // the scroll's unrolling end
    {64, 64, 1u << 1, 335309},                  // cipher slot
    {256, 512, 1u << 0, 329742},                // paper, variant 0
    {256, 512, 1u << 0, 329744},                // paper, variant 1
    {128, 128, 1u << 0, 329765},                // missing page
    {256, 512, (1u << 0) | (1u << 1), 329746},  // right-hand paper
    {512, 512, 1u << 3, 329768},                // note parchment
    {128, 512, 1u << 0, 332766},                // fold shade A
    {128, 512, 1u << 0, 332768},                // fold shade B
    {64, 64, 1u << 0, 332770},                  // page corner
};

// A set can exist while some of its materials are null, either because the row is not for this
// kind or because its texture did not load.
struct BkArtSet {
    bool exists = false;
    HHandle materials[BK_ART_ROWS] = {};
};

BkArtSet& pBkArtSet() {
    static BkArtSet s;
    return s;
}

// Can run on an empty set or twice in a row, since each handle is cleared once it is closed.
void pBkArtFree() {
    BkArtSet& s = pBkArtSet();
    for (HHandle& m : s.materials) {
        if (m) HandleClose(m);
        m = nullptr;
    }
    s.exists = false;
}

// One flag for each fold, shared by all frames of that fold and independent of the art set.
uint32_t& pBkFoldFlag(uint32_t which) {
    static uint32_t flags[2] = {};
    return flags[which];
}

uint32_t pBkFold(FrameMsg* msg, FrWord w, FrWord l, uint32_t which) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrSetMouseFlags(msg->frameId, 0, ~0u);
            break;
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            const uint32_t row = which ? BK_ART_FOLD_B : BK_ART_FOLD_A;
            // Without a shade material the fold simply draws nothing of its own, and the message
            // still goes on to the default handling.
            if (!(info->layerMask & 1u) || !BkArtHasMaterial(row)) break;
            const HHandle m = BkArtGetMaterial(row);
            // Left and right exchange while the mirror flag is set.
            const bool mirror = pBkFoldFlag(which) != 0;
            const float uvSize[2] = {mirror ? -1.0f : 1.0f, 1},
                        uvOrigin[2] = {mirror ? 1.0f : 0, 0};
            FrContentAddQuad(msg->frameId, info->frameRect, m, uvSize, uvOrigin, 0, nullptr);
            HandleClose(m);
            break;
        }
        case BK_FOLD_SET_MIRROR: {
            const uint32_t flag = w ? 1u : 0u;
            if (flag != pBkFoldFlag(which)) {
                pBkFoldFlag(which) = flag;
                // Repainting is asked for only when the flag really changes, so the message can be
                // sent repeatedly at no cost.
                FrInvalidate(msg->frameId);
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pBkText(FrameMsg* msg, FrWord w, FrWord l, uint32_t font, FrameProc base) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = base;
            break;
        case FR_MSG_CREATE: {
            // The base control handles creation first, so the font is set on a finished control
            // and is not replaced by the base's own setup.
            const uint32_t r = FrDefProc(msg, w, l);
            FrSetFont(msg->frameId, font);
            if (base == CtlTextMlProc) FrSetMouseFlags(msg->frameId, 0, ~0u);
            return r;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

const BkArtRow& BkArtGetRow(uint32_t row) {
    ASSERTMSG(row < BK_ART_ROWS, "BkArt: row out of range");
    return kBkArtTable[row];
}

// The caller owns the returned material and keeps its own handle to the texture.
HHandle BkArtMaterialOver(HHandle texture, uint32_t stageValue) {
    const uint32_t op = 7;
    return GrMatCreate(1, &texture, &op, &stageValue, nullptr, nullptr, 992, 0);
}

void BkArtCreate(uint32_t kind) {
    // The old set goes first. This avoids leaking its handles and leaves no material from the
    // previous kind in a row the new kind does not load.
    pBkArtFree();
    BkArtSet& s = pBkArtSet();
    s.exists = true;
    for (uint32_t row = 0; row < BK_ART_ROWS; ++row) {
        // The test of kind comes before the shift, because shifting a 32-bit value by 32 or more
        // is undefined. Such a kind gives a set that exists but has no materials.
        if (kind >= 32 || !(kBkArtTable[row].kindMask & (1u << kind))) continue;
        char16_t name[8] = {};
        FileMakeName(FileId(kBkArtTable[row].file), name);
        const HHandle texture = GrTextureCreateFromFile(name, 48);
        // The row stays null, which BkArtHasMaterial reports as 0, so painters can skip it.
        if (!texture) continue;
        s.materials[row] = BkArtMaterialOver(texture, 402);
        // The material has been made over the texture, and this function's own handle is no longer
        // needed.
        HandleClose(texture);
    }
}

void BkArtDestroy() { pBkArtFree(); }

uint32_t BkArtHasMaterial(uint32_t row) {
    // Also valid before any set is created, when the handles are all null.
    return row < BK_ART_ROWS && pBkArtSet().materials[row] ? 1u : 0u;
}

HHandle BkArtGetMaterial(uint32_t row) {
    const BkArtSet& s = pBkArtSet();
    ASSERTMSG(s.exists, "BkArt: no art set");
    ASSERTMSG(row < BK_ART_ROWS, "BkArt: row out of range");
    ASSERTMSG(s.materials[row] != nullptr, "BkArt: the row has no material");
    // The caller gets a handle of its own and must close it, as the fold and corner painters do.
    // Asking BkArtHasMaterial first avoids the asserts above.
    return HandleDuplicate(s.materials[row]);
}

void BkArtGetSize(uint32_t row, uint32_t out[2]) {
    const BkArtRow& r = BkArtGetRow(row);
    out[0] = r.width;
    out[1] = r.height;
}

void BkArtDrawCorner(FrameId frame, uint32_t mirrored, const float rect[4]) {
    if (!BkArtHasMaterial(BK_ART_CORNER)) return;
    const HHandle m = BkArtGetMaterial(BK_ART_CORNER);
    // Mirrored, x runs from left + 60 to left - 4: the quad is drawn flipped.
    const float r[4] = {mirrored ? rect[0] - 4 : rect[2] - 64, rect[1] + 2,
                        mirrored ? rect[0] + 60 : rect[2], rect[1] + 66};
    // For rect {0, 0, 256, 512} the quad is {192, 2, 256, 66}, or {-4, 2, 60, 66} when mirrored.
    // Starting u at 1 with a size of -1 reads the texture from right to left.
    const float uvSize[2] = {mirrored ? -1.0f : 1.0f, 1}, uvOrigin[2] = {mirrored ? 1.0f : 0, 0};
    FrContentAddQuad(frame, r, m, uvSize, uvOrigin, 1, nullptr);
    HandleClose(m);
}

uint32_t BkFoldImageA(FrameMsg* msg, FrWord w, FrWord l) { return pBkFold(msg, w, l, 0); }
uint32_t BkFoldImageB(FrameMsg* msg, FrWord w, FrWord l) { return pBkFold(msg, w, l, 1); }
// Any procedure other than BkFoldImageB reads the first fold's flag.
uint32_t BkFoldMirrored(FrameProc proc) { return pBkFoldFlag(proc == BkFoldImageB ? 1 : 0); }

uint32_t BkText12(FrameMsg* msg, FrWord w, FrWord l) { return pBkText(msg, w, l, 12, CtlTextProc); }
uint32_t BkText13(FrameMsg* msg, FrWord w, FrWord l) { return pBkText(msg, w, l, 13, CtlTextProc); }
uint32_t BkText14(FrameMsg* msg, FrWord w, FrWord l) { return pBkText(msg, w, l, 14, CtlTextProc); }
uint32_t BkTextMl(FrameMsg* msg, FrWord w, FrWord l) {
    return pBkText(msg, w, l, 12, CtlTextMlProc);
}

void BkTextSet(FrameId text, EncodedText value) {
    // A null value clears the control instead of leaving its old text in place.
    if (value)
        CtlTextSetText(text, value);
    else
        CtlTextSetPlain(text, u"");
}

uint32_t BkView(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY)
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlViewProc;
    // The view asks which procedure its scroll bar should use, and l points at the answer.
    // Returning here keeps the base view from writing its own choice over it.
    if (msg->msgId == CTLVIEW_GETBARPROC && l) {
        *reinterpret_cast<FrameProc*>(l) = BkScrollBar;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

namespace {

constexpr uint32_t kBkBarArrows = 329770, kBkBarTrack = 329771, kBkBarThumb = 329772;

// The arrow cells: 16 x 16 on a 64 x 16 texture.
constexpr UiArtListFile kBkBarFiles[1] = {{0, 7, 0, {16, 16}, {64, 16}, kBkBarArrows, 4}};
// One image list serves every bar of the class: it is taken at class start and released at class
// stop.
UiArtListSet<1>& pBkBar() {
    static UiArtListSet<1> l;
    return l;
}

// Part 1 is the first arrow, 2 the second, 3 the track, 4 the thumb; each
// goes on the layer the bar paints it in (layer 7 would hide it as a caret).
uint32_t pBkBarPaintPart(FrameId frame, const FramePaintRectMsg* r) {
    uint32_t pressed = 0;
    FrSendMsg(frame, CTLSCROLL_GETPRESSEDPART, 0, reinterpret_cast<FrWord>(&pressed));
    char16_t name[8] = {};
    const uint32_t tex[2] = {16, 16}, origin[2] = {0, 0};
    if (r->partCode == 1 || r->partCode == 2) {
        // The 64 x 16 texture holds four cells. The first arrow shows cell 1, or 3 while pressed;
        // the second shows 0, or 2 while pressed.
        const uint32_t cell = r->partCode == 1 ? (pressed == 1 ? 3 : 1) : (pressed == 2 ? 2 : 0);
        if (pBkBar()[0]) FrContentAddImage(frame, r->rect, pBkBar()[0], cell, r->layer, r->outItem);
        // Reported as painted even when the image list is absent, so the base bar does not draw
        // its own arrow there.
        return 1;
    }
    if (r->partCode == 3) {
        FileMakeName(FileId(kBkBarTrack), name);
        FrContentAddTexture(frame, r->rect, name, tex, origin, tex, 7, 0, r->layer, r->outItem);
        return 1;
    }
    if (r->partCode == 4) {
        FileMakeName(FileId(kBkBarThumb), name);
        FrContentAddBorderThirds(frame, r->rect, name, tex, 7, 0, r->layer, r->outItem);
        return 1;
    }
    // Other parts are left to the base scroll bar, which BkScrollBar reaches through FrDefProc.
    return 0;
}

}  // namespace

uint32_t BkScrollBar(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlScrollProc;
            break;
        case FR_MSG_CLASS_START:
            pBkBar().Take(kBkBarFiles, "BkArt: scroll bar image list loaded twice");
            break;
        case FR_MSG_CLASS_STOP:
            pBkBar().Release();
            break;
        case FR_MSG_PAINT_RECT:
            if (pBkBarPaintPart(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w)))
                return 0;
            break;
        case CTLSCROLL_GETMETRICS: {
            // The bar's parts are 16 x 16.
            const uint32_t result = FrDefProc(msg, w, l);
            // Written after the default handling, so these sizes replace the ones the base filled
            // in.
            if (w) *reinterpret_cast<CtlScrollMetrics*>(w) = CtlScrollMetrics{16, 16};
            return result;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

FrameId BkViewCreate(FrameId parent, uint32_t style, uint32_t childId, FrameProc content) {
    // The description lives on the stack and is passed by address, so it is valid only while
    // FrCreate runs.
    const CtlViewContent c{0, content, 0};
    const FrameId view =
        FrCreate(parent, style, childId, BkView, reinterpret_cast<FrWord>(&c), nullptr);
    // The caller gets the frame inside the view, not the view itself, and 0 if the view could not
    // be created.
    return BkViewContent(view);
}

FrameId BkViewContent(FrameId view) { return view ? CtlQuery7FFFFFFC(view) : 0; }
