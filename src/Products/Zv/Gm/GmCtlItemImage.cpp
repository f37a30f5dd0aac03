// The item image control.
#include "Products/Zv/Gm/GmCtlItemImage.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "client/game/ItCli.h"

namespace {

// The kFile numbers are file ids, which FileMakeName turns into the names textures are loaded by.
// The back, frame, key and digit files are sheets of cells; the other two are drawn without a cell
// lookup.
constexpr uint32_t kFileBack = 108152, kFileFrame = 108154, kFileKeys = 143031;
constexpr uint32_t kFileDigits = 107278, kFileMarkA = 337391, kFileFixedIcon = 197730;
constexpr uint32_t kTextureFlags = 48, kStageOp = 7, kStagePlain = 410, kStageBlended = 2458;
constexpr uint32_t kMaterialFlags = 994;
// The kLayer values are the layers quads are added to, rising from the background through the icon
// to the frame. kPaintLayer is something else: the bit number that pPaint tests in the paint mask.
constexpr uint32_t kLayerBack = 1, kLayerIcon = 2, kLayerFrame = 4, kLayerMark = 5;
constexpr uint32_t kLayerDigits = 6, kPaintLayer = 5;
constexpr uint32_t kMarkBCell = 11;
// The unit square is 10/9 of the paint height: a frame 90 high gives quads up to 100 high, so the
// art reaches past the frame.
constexpr float kScale = 1.1111112f;
constexpr uint32_t kModelLayer = 6;  // the interface models' render layer

// Cells are numbered from 0, left to right and then row by row. Texels beyond the last whole cell
// of a row are not used: 128 / 52 gives two cells a row and leaves 24 texels over.
struct Sheet {
    uint32_t file, cellW, cellH, texW, texH;
    bool inset;  // the cells are inset by half a texel
};
constexpr Sheet kBackSheet{kFileBack, 52, 64, 128, 128, true};
constexpr Sheet kFrameSheet{kFileFrame, 52, 64, 128, 128, true};
constexpr Sheet kKeySheet{kFileKeys, 24, 24, 128, 128, false};
constexpr Sheet kDigitSheet{kFileDigits, 20, 20, 128, 64, false};

// Per-frame state, allocated on create, reached through the frame's instance word and freed on
// destroy. An itemId of 0 means an empty slot.
struct ItemImageRec {
    FrameId frameId;
    uint32_t flags;
    uint32_t keyCode;
    uint32_t itemId;
    float width, height;
    // Matters only to the icon of a PvP item.
    uint32_t ownerWord;
    // GM_ITEM_QUANTITY_OWN means the number is asked of the item client whenever it is needed, so
    // it is not a number to draw as it stands.
    uint32_t quantity;
    uint32_t source;
};

// The caller owns the returned handle and has to close it.
HGrTexture pFileTexture(uint32_t file) {
    char16_t name[16] = {};
    FileMakeName(file, name);
    return GrTextureCreateFromFile(name, kTextureFlags);
}

// One quad: the unit-square rectangle scaled to the paint height, over the
// texture's rectangle from origin over size.
void pQuad(FrameId frame, HGrTexture texture, bool blended, const float unit[4], float scale,
           const float uvOrigin[2], const float uvSize[2], uint32_t layer, uint8_t alpha) {
    // Callers pass on a failed texture load unchecked, so a missing file costs one quad and not
    // the whole paint.
    if (!texture) return;
    const uint32_t op = kStageOp, word = blended ? kStageBlended : kStagePlain;
    HGrMaterial m = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, kMaterialFlags, 0);
    if (!m) return;
    // The unit square's corners (y up) over the texture rectangle (v down).
    struct V {
        float x, y, z, u, v;
    };
    // The rectangle is {left, bottom, right, top} with y up. kMarkB at a scale of 64 spans x 28 to
    // 48 and y 4 to 24.
    const float x0 = unit[0] * scale, y0 = unit[1] * scale, x1 = unit[2] * scale,
                y1 = unit[3] * scale;
    // The blended variant takes its texture rectangle through the texture
    // transform: the geometry spans the cell's size from 0 and the transform
    // moves it to the cell's origin.
    const float u0 = blended ? 0 : uvOrigin[0], v0 = blended ? 0 : uvOrigin[1];
    // For cell 1 of the back sheet u runs from 0 to 51/128 here, and the texture transform below
    // adds the origin 52.5/128. An unblended quad has its origin in the vertices already, so it
    // must not get the transform as well.
    const float u1 = u0 + uvSize[0], v1 = v0 + uvSize[1];
    const V v[4] = {
        {x0, y1, 0, u0, v0}, {x1, y1, 0, u1, v0}, {x0, y0, 0, u0, v1}, {x1, y0, 0, u1, v1}};
    // Vertices run top left, top right, bottom left, bottom right; the two triangles share the
    // edge from 1 to 2.
    static const uint16_t kIndices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset g = GrGeosetCreate(4, GrFvfCode(257), v, 6, kIndices, 0);
    HGrModel model = g ? GrModelCreate(1, &g, &m, nullptr, nullptr) : nullptr;
    // The local references are dropped before the model is checked, so the early return leaks
    // neither of them.
    HandleCloseSafe(g);
    HandleClose(m);
    if (!model) return;
    GrModelSetLayer(model, kModelLayer);
    // The vertices are in frame units already: the model's world is the identity.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    if (blended) {
        const Vector3 at = {uvOrigin[0], uvOrigin[1], 0};
        // The translation is on the texture stack only while the model picks it up; the pop leaves
        // the stack as the next quad expects it.
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        GrTransTranslate(GR_STACK_TEXTURE, &at);
        GrModelSetTexTransform(model, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    if (alpha != 255) GrModelSetAlpha(model, alpha);
    HFrModel item = model;
    FrContentAddItems(frame, 1, &item, layer);
    HandleClose(model);
}

// Turns a cell number into a texture rectangle. Cell 9 of the key sheet, with five cells a row, is
// column 4 of row 1, so its origin is 96/128, 24/128.
void pCell(FrameId frame, const Sheet& sheet, uint32_t cell, bool blended, const float unit[4],
           float scale, uint32_t layer) {
    const uint32_t perRow = sheet.texW / sheet.cellW;
    // Half a texel is cut from each side, so a 52-wide cell samples 51 texels and filtering does
    // not pull in the neighbouring cell.
    const float inset = sheet.inset ? 0.5f : 0.0f;
    const float origin[2] = {(float((cell % perRow) * sheet.cellW) + inset) / float(sheet.texW),
                             (float((cell / perRow) * sheet.cellH) + inset) / float(sheet.texH)};
    const float size[2] = {(float(sheet.cellW) - 2 * inset) / float(sheet.texW),
                           (float(sheet.cellH) - 2 * inset) / float(sheet.texH)};
    HGrTexture t = pFileTexture(sheet.file);
    pQuad(frame, t, blended, unit, scale, origin, size, layer, 255);
    HandleCloseSafe(t);
}

// Returns a handle the caller closes, or null. The fixed icon flag wins over the item source.
HGrTexture pIcon(const ItemImageRec& r) {
    if (r.flags & GM_ITEM_IMAGE_FIXED_ICON) return pFileTexture(kFileFixedIcon);
    switch (r.source) {
        case GM_ITEM_SOURCE_ITEM:
            return UiIconGetItem(r.itemId);
        case GM_ITEM_SOURCE_PVP_ITEM:
            return UiIconGetPvpItem(r.itemId, r.ownerWord);
        case GM_ITEM_SOURCE_PVP_UPGRADE:
            return UiIconGetPvpUpgrade(r.itemId);
        default:
            return nullptr;
    }
}

// The item tooltip of what the control shows; none with the dimmed or no-tip
// look or without an item (PvP upgrades have no tip of their own).
void pUpdateTip(const ItemImageRec& r) {
    if (r.flags & (GM_ITEM_IMAGE_DIMMED | GM_ITEM_IMAGE_NO_TIP)) return;
    const uint32_t all = GM_TIP_ITEM_FLAGS_ALL;
    if (!r.itemId || r.source == GM_ITEM_SOURCE_PVP_UPGRADE || r.source == GM_ITEM_SOURCE_NONE) {
        FrClearTip(r.frameId);
        return;
    }
    // A quantity set by message goes into the tip record so that the tip and the digits agree; an
    // item showing its own quantity uses the plain item tip.
    if (r.source == GM_ITEM_SOURCE_ITEM && r.quantity != GM_ITEM_QUANTITY_OWN) {
        const GmTipItemQuantityRecord q{r.itemId, r.quantity, all};
        FrSetTip(r.frameId, GM_TIP_ITEM_LEVEL, GmTipItemQuantity, &q, sizeof q);
    } else {
        const GmTipItemRecord t{r.itemId, all};
        FrSetTip(r.frameId, GM_TIP_ITEM_LEVEL,
                 r.source == GM_ITEM_SOURCE_ITEM ? GmTipItem : GmTipItemPvp, &t, sizeof t);
    }
    // The two placements mirror each other left to right.
    if (r.flags & GM_ITEM_IMAGE_TIP_NEAR)
        FrSetTipPlacement(r.frameId, FR_TIP_LEFT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_RIGHT,
                          FrPoint{0, 0});
    else
        FrSetTipPlacement(r.frameId, FR_TIP_RIGHT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_LEFT,
                          FrPoint{0, 0});
}

// Resolves the stored quantity into the number to show. With the own quantity, an empty slot, a
// PvP source or an item the client no longer has gives 0, which draws no digits.
uint32_t pShownQuantity(const ItemImageRec& r) {
    if (r.quantity != GM_ITEM_QUANTITY_OWN) return r.quantity;
    if (r.itemId && r.source == GM_ITEM_SOURCE_ITEM && ItCliItemExists(r.itemId))
        return ItCliItemGetQuantity(r.itemId);
    return 0;
}

void pPaint(ItemImageRec& r, const FramePaintInfo* p) {
    // The whole picture is built when bit 5 of the mask is set; a paint without that bit adds
    // nothing. The quads themselves still go to layers 1 to 6.
    if (!p || !(p->layerMask & (1u << kPaintLayer))) return;
    const float s = kScale * p->height;
    // With a frame height of 57.6, s is 64 and the background and frame quads are 47 wide and 64
    // high.
    static const float kBackRect[4] = {0, 0, 0.734375f, 1};
    if (const int32_t back = GmCtlItemImageBackCell(r.flags); back >= 0)
        pCell(r.frameId, kBackSheet, uint32_t(back), true, kBackRect, s, kLayerBack);
    pCell(r.frameId, kFrameSheet, GmCtlItemImageFrameCell(r.flags), true, kBackRect, s,
          kLayerFrame);
    // An empty slot ends here with its background and frame; marks, key label and digits need an
    // item.
    if (!r.itemId) return;
    if (HGrTexture icon = pIcon(r)) {
        // The rectangle and the texture size use the same 0.8125, so a square icon texture is
        // cropped at the right and not squeezed.
        static const float kIconRect[4] = {0, 0, 0.8125f, 1};
        const float origin[2] = {0, 0}, size[2] = {0.8125f, 1};
        pQuad(r.frameId, icon, false, kIconRect, s, origin, size, kLayerIcon,
              (r.flags & GM_ITEM_IMAGE_DIMMED) ? 192 : 255);
        HandleClose(icon);
    } else {
        // A missing icon does not stop the paint: marks, key label and digits are still added.
        LogPrintfA(kLogError, "GmCtlItemImage: no icon for item %u", r.itemId);
    }
    const char mark = GmCtlItemImageMark(r.flags);
    // Mark A is a texture of its own, drawn whole, while mark B is cell 11 of the digit sheet;
    // hence the two paths.
    if (mark == 'A') {
        static const float kMarkA[4] = {0.3125f, 0, 0.8125f, 0.5f};
        const float origin[2] = {0, 0}, size[2] = {1, 1};
        HGrTexture t = pFileTexture(kFileMarkA);
        pQuad(r.frameId, t, false, kMarkA, s, origin, size, kLayerMark, 255);
        HandleCloseSafe(t);
    } else if (mark == 'B') {
        static const float kMarkB[4] = {0.4375f, 0.0625f, 0.75f, 0.375f};
        pCell(r.frameId, kDigitSheet, kMarkBCell, false, kMarkB, s, kLayerMark);
    }
    if (const int32_t key = GmCtlItemImageKeyCell(r.keyCode); key >= 0) {
        // The negative bottom edge lets the label hang below the slot, by 2 units when s is 64.
        static const float kKeyRect[4] = {0.34375f, -0.03125f, 0.84375f, 0.46875f};
        pCell(r.frameId, kKeySheet, uint32_t(key), true, kKeyRect, s, kLayerMark);
    }
    if (r.flags & GM_ITEM_IMAGE_QUANTITY) {
        int32_t slots[3];
        const uint32_t quantity = pShownQuantity(r);
        // SET_QUANTITY refuses numbers above 250, so a number this large can only be the item's
        // own quantity.
        if (quantity > 999)
            LogPrintfA(kLogError, "GmCtlItemImage: quantity %u of item %u not shown", quantity,
                       r.itemId);
        GmCtlItemImageDigits(quantity, slots);
        for (uint32_t i = 0; i < 3; ++i) {
            if (slots[i] < 0) continue;
            // Slots are 12/64 apart while a digit is 20/64 wide, so neighbouring cells overlap by
            // 8/64. For 57 the 5 starts at 0 and the 7 at 0.1875.
            const float x = 12.0f * float(i) / 64.0f;
            const float rect[4] = {x, 0.625f, x + 0.3125f, 0.9375f};
            pCell(r.frameId, kDigitSheet, uint32_t(slots[i]), true, rect, s, kLayerDigits);
        }
    }
}

// Null when there is no instance word or when it is still 0, as before create; handlers test the
// result.
ItemImageRec* pRec(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<ItemImageRec*>(*msg->instance) : nullptr;
}

}  // namespace

// The flags rank: either no-background flag beats BACK2, which beats CELL3. Flags 0x1004 give cell
// 2, and 0x5 gives -1.
int32_t GmCtlItemImageBackCell(uint32_t flags) {
    if (flags & (GM_ITEM_IMAGE_NO_BACK | GM_ITEM_IMAGE_NO_BACK2)) return -1;
    if (flags & GM_ITEM_IMAGE_BACK2) return 2;
    return (flags & GM_ITEM_IMAGE_CELL3) ? 3 : 0;
}

// CELL3 beats DIMMED, which beats FRAME1, so 0xC gives cell 3. Results stay within 0 to 3, the
// four cells a 128 by 128 sheet holds at 52 by 64.
uint32_t GmCtlItemImageFrameCell(uint32_t flags) {
    if (flags & GM_ITEM_IMAGE_CELL3) return 3;
    if (flags & GM_ITEM_IMAGE_DIMMED) return 2;
    return (flags & GM_ITEM_IMAGE_FRAME1) ? 1 : 0;
}

// Two runs of nine codes share cells 0 to 8, codes 48 and 95 share cell 9, and 32 to 43 take cells
// 10 to 21. The ranges do not overlap, so the order of the tests is free.
int32_t GmCtlItemImageKeyCell(uint32_t keyCode) {
    if (keyCode >= 49 && keyCode <= 57) return int32_t(keyCode - 49);
    if (keyCode >= 96 && keyCode <= 104) return int32_t(keyCode - 96);
    if (keyCode == 48 || keyCode == 95) return 9;
    if (keyCode >= 32 && keyCode <= 43) return int32_t(keyCode - 32 + 10);
    return -1;
}

void GmCtlItemImageDigits(uint32_t quantity, int32_t slots[3]) {
    // The slots are cleared first, so the early return and short numbers both leave -1 in the
    // unused ones.
    slots[0] = slots[1] = slots[2] = -1;
    // Three digits at most: a larger quantity (a damaged report) shows none.
    if (quantity > 999) return;
    // Digits are packed from slot 0: 250 gives {2, 5, 0}, 12 gives {1, 2, -1} and 10 gives {1, 0,
    // -1}. Quantities 0 and 1 leave all three slots empty.
    uint32_t next = 0;
    if (quantity > 99) slots[next++] = int32_t(quantity / 100);
    if (quantity > 9) slots[next++] = int32_t(quantity / 10 % 10);
    if (quantity > 1) slots[next] = int32_t(quantity % 10);
}

// Mark A wins when both flags are set.
char GmCtlItemImageMark(uint32_t flags) {
    if (flags & GM_ITEM_IMAGE_MARK_A) return 'A';
    return (flags & GM_ITEM_IMAGE_MARK_B) ? 'B' : 0;
}

// Create, destroy and paint do their part and then go on to FrDefProc, while the class messages
// return 0 themselves. Measure runs the default first.
uint32_t GmCtlItemImageProc(FrameMsg* msg, FrWord w, FrWord l) {
    ItemImageRec* r = pRec(msg);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Starts as an empty 1 by 1 control. The record has nothing to destruct, so MemFree
            // alone ends it.
            r = new (MemAlloc(sizeof(ItemImageRec), 0, __FILE__, __LINE__)) ItemImageRec{
                msg->frameId, 0, 0, 0, 1.0f, 1.0f, 0, GM_ITEM_QUANTITY_OWN, GM_ITEM_SOURCE_NONE};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            // The message word points to a word that holds the creator's pointer, hence two steps.
            // Without a creation record the control stays empty until SET_ITEM.
            if (const auto* c = w ? reinterpret_cast<const GmItemImageCreate*>(
                                        *reinterpret_cast<const FrWord*>(w))
                                  : nullptr) {
                r->flags = c->flags;
                r->ownerWord = c->ownerWord;
                r->itemId = c->itemId;
                r->source = c->source;
                ASSERTMSG(r->source <= GM_ITEM_SOURCE_NONE, "GmCtlItemImage: an item source");
            }
            pUpdateTip(*r);
            break;
        }
        case FR_MSG_DESTROY:
            if (r) {
                MemFree(r);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_PAINT:
            if (r) pPaint(*r, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_MEASURE: {
            // The default runs first so that the stored size overwrites what it measured, while
            // its result is still returned.
            const uint32_t result = FrDefProc(msg, w, l);
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (r && m && m->size) {
                m->size[0] = r->width;
                m->size[1] = r->height;
            }
            return result;
        }
        case GM_ITEM_IMAGE_GET_ITEM:
            if (r && w) *reinterpret_cast<uint32_t*>(w) = r->itemId;
            return 0;
        case GM_ITEM_IMAGE_GET_QUANTITY:
            // Hands out the resolved number, so the caller does not meet the GM_ITEM_QUANTITY_OWN
            // marker.
            if (r && w) *reinterpret_cast<uint32_t*>(w) = pShownQuantity(*r);
            return 0;
        case GM_ITEM_IMAGE_SET_QUANTITY: {
            const uint32_t q = uint32_t(w);
            if (!r) return 0;
            // The own-quantity marker is 0xFFFFFFFF, far above the limit, and has to be let
            // through by name.
            if (q > GM_ITEM_QUANTITY_MAX && q != GM_ITEM_QUANTITY_OWN) {
                // Quantities come from the server: a damaged one keeps the last.
                LogPrintfA(kLogError, "GmCtlItemImage: a quantity of %u ignored", q);
                return 0;
            }
            r->quantity = q;
            // The quantity decides which tip record is used, so the tip is set again along with
            // the repaint.
            pUpdateTip(*r);
            FrInvalidate(msg->frameId);
            return 0;
        }
        case GM_ITEM_IMAGE_SET_FLAGS:
            if (r) r->flags = uint32_t(w);
            FrInvalidate(msg->frameId);
            return 0;
        case GM_ITEM_IMAGE_SET_KEY:
            if (r) r->keyCode = uint32_t(w);
            FrInvalidate(msg->frameId);
            return 0;
        case GM_ITEM_IMAGE_SET_ITEM: {
            ASSERTMSG(r && w, "GmCtlItemImage: an item without its record");
            const auto* item = reinterpret_cast<const GmItemImageItem*>(w);
            ASSERTMSG(item->source <= GM_ITEM_SOURCE_NONE, "GmCtlItemImage: an item source");
            r->ownerWord = item->ownerWord;
            r->itemId = item->itemId;
            r->source = item->source;
            // Comes after the three fields are stored, because the tip is chosen from the item id
            // and source together.
            pUpdateTip(*r);
            FrInvalidate(msg->frameId);
            return 0;
        }
        case GM_ITEM_IMAGE_SET_SIZE: {
            ASSERTMSG(r && w, "GmCtlItemImage: a size without its record");
            const auto* size = reinterpret_cast<const float*>(w);
            r->width = size[0];
            r->height = size[1];
            // The new size is given out in FR_MSG_MEASURE, which reads the two fields just stored.
            FrUpdateSize(msg->frameId);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
