// The book page base, the picture and the page holder.
#include "Products/Zv/Bk/BkPage.h"

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Gm/GmPlace.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Private query behind BkPageBaseArtRow: w points to the uint32_t that receives the row. The high
// number keeps it clear of the small class messages pages use, such as 64 and 66.
constexpr uint32_t kBkPageGetArt = 0x7FFFFF10;
// The picture of a model is its UI texture, asked for with these item flags.
constexpr uint32_t kBkModelUiFlags = 0x20000000;

// Without an open-book record this answers the empty kind, so pages can paint and report margins
// without reading a missing record.
uint32_t pBkOpenKind() { return BkContextExists() ? BkContextGet()->kind : BK_KIND_EMPTY; }

// Paper, margins and size shared by the pages. The style starts as none, so a page draws no paper
// until it gets BK_PAGE_SET_STYLE; the scroll page sends that to itself on creation.
struct CBkPageBase {
    FrameId frame;
    uint32_t variant = 0;
    uint32_t style = BK_PAGE_STYLE_NONE;

    void OnCreate(FrWord) { FrSetMouseFlags(frame, 0, ~0u); }
    // The order of the tests sets the priority: style none beats everything, then a scroll uses
    // its own paper whatever the style, then the right-hand page. The variant counts only for
    // style 0, so style 1 with variant 1 still gives the right-hand paper.
    uint32_t ArtRow() const {
        if (style == BK_PAGE_STYLE_NONE) return BK_PAGE_NO_ART;
        if (pBkOpenKind() == BK_KIND_SCROLL) return BK_ART_SCROLL_PAPER;
        if (style != 0) return BK_ART_PAPER_RIGHT;
        return variant ? BK_ART_PAPER_PLAIN : BK_ART_PAPER;
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                const uint32_t row = ArtRow();
                if (!(info->layerMask & 1u) || row == BK_PAGE_NO_ART || !BkArtHasMaterial(row))
                    break;
                const BkArtRow& r = BkArtGetRow(row);
                const HHandle m = BkArtGetMaterial(row);
                // Only the page's part of the texture is drawn. A row of 512 x 512 would give
                // 256/512 = 0.5 and 450/512 = 0.879.
                const float uvSize[2] = {BK_PAGE_WIDTH / float(r.width),
                                         BK_PAGE_HEIGHT / float(r.height)};
                const float uvOrigin[2] = {0, 0};
                FrContentAddQuad(frame, info->frameRect, m, uvSize, uvOrigin, 0, nullptr);
                HandleClose(m);
                break;
            }
            case FR_MSG_GET_MARGINS: {
                if (!l) break;
                auto* m = reinterpret_cast<FrameRect*>(l);
                // The kind is tested before the style, so a scroll has one set of margins.
                // Otherwise the 20 and 8 at the sides swap between left and right pages. Style
                // none also takes the second branch, because it is not 0.
                if (pBkOpenKind() == BK_KIND_SCROLL)
                    *m = FrameRect{8, 12, 16, 24};
                else if (style != 0)
                    *m = FrameRect{8, 20, 20, 24};
                else
                    *m = FrameRect{20, 12, 8, 24};
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = BK_PAGE_WIDTH;
                m->size[1] = BK_PAGE_HEIGHT;
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // The two setters share one path: field points to the member to change and stays null for
        // other messages. A repaint is requested only when the value differs.
        uint32_t* field = nullptr;
        if (msg->msgId == BK_PAGE_SET_VARIANT) field = &variant;
        if (msg->msgId == BK_PAGE_SET_STYLE) field = &style;
        if (msg->msgId == kBkPageGetArt) *reinterpret_cast<uint32_t*>(w) = ArtRow();
        if (!field) return;
        if (*field != static_cast<uint32_t>(w)) FrInvalidate(frame);
        *field = static_cast<uint32_t>(w);
    }
};

// Wraps one image control, child 0, and takes its measured size from that child. Nothing is shown
// until a BK_PICTURE_SET request arrives.
struct CBkPicture {
    FrameId frame;
    void OnCreate(FrWord) {
        FrCreate(frame, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_LAYOUT_PARENT, 0, CtlImgProc, 0,
                 nullptr);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            const float size[2] = {m->clientWidth, m->clientHeight};
            GmPlaceFirstChildAt(&frame, size);
        } else if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrameRect r{0, 0, m->maxWidth, m->maxHeight};
            FrSize extent{0, 0};
            MarginsMeasure(FrGetChild(frame, 0), 20, &r, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != BK_PICTURE_SET || !w) return;
        const auto* r = reinterpret_cast<const BkPictureRequest*>(w);
        HHandle texture = nullptr;
        char16_t name[8] = {};
        FileMakeName(FileId(r->file), name);
        // A non-zero source loads the file as an image, with other creation flags when the picture
        // will be greyed. Source 0 needs a model file; with file 0 the texture stays null and the
        // image is cleared below.
        if (r->source != 0) {
            texture = GrTextureCreateFromFile(name, r->greyed ? 112 : 48);
        } else if (r->file != 0) {
            // The model file's own picture for the user interface.
            texture = LoadUiTexture(r->file, kBkModelUiFlags, 0, 0);
        } else {
            LogPrintfA(kLogError, "BkPicture: a model picture without a model file");
        }
        const FrameId image = FrGetChild(frame, 0);
        float size[2], part[2];
        BkPictureSizeClass(r->sizeClass, size, part);
        const float origin[2] = {0, 0};
        // A failed load still passes on the size of the class but clears the material, so the
        // previous picture does not remain.
        if (!texture) {
            CtlImgSetImage(image, nullptr, size, part, origin);
            return;
        }
        // The recolouring works on the texture itself, so it comes before the material is built
        // over it.
        if (r->greyed) GrTextureAdjustColor(texture, 0, 1.0f, 0, 0.3f, 0.8f);
        const HHandle material = BkArtMaterialOver(texture, 402);
        // Both handles obtained here are closed in this method, the texture once the material is
        // built and the material once the image has it. A new early return must close whatever it
        // holds by then.
        HandleClose(texture);
        CtlImgSetImage(image, material, size, part, origin);
        if (material) HandleClose(material);
    }
};

// A plain procedure without instance data: the hosted page is simply child 0, looked up each time.
uint32_t pBkHolderProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrSetScrollOffset(frame, FrPoint{0, 0});
            FrSetMouseFlags(frame, 0, ~0u);
            break;
        // The page keeps its full 256 x 450 even when the holder is smaller. The scroll book
        // relies on this: it narrows the holder and shifts its scroll offset to uncover the page
        // without reflowing the text.
        case FR_MSG_LAYOUT:
            if (const FrameId page = FrGetChild(frame, 0))
                FrSetPosition(page, FrPoint{0, 0}, FrSize{BK_PAGE_WIDTH, BK_PAGE_HEIGHT});
            return 0;
        case FR_MSG_MEASURE: {
            // The default handling runs first because its result is returned, but its size is then
            // replaced by the fixed page size.
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = BK_PAGE_WIDTH;
            m->size[1] = BK_PAGE_HEIGHT;
            return r;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Codes from 6 up are repeated to the holder's parent with both words, so the parent
            // sees them coming from the holder's child id. Lower codes are not repeated.
            if (n->code >= 6) FrNotifyParent(frame, n->code, n->word1, n->word2);
            break;
        }
        default:
            // This must be tested before the forwarding below, which would otherwise hand the
            // request to the old page.
            if (msg->msgId == BK_HOLDER_SET_PAGE) {
                const auto* p = reinterpret_cast<const BkHolderPage*>(w);
                // The old page goes first, so the new one takes child id 0.
                if (const FrameId old = FrGetChild(frame, 0)) FrDestroy(old);
                FrCreate(frame, p->style, 0, p->proc, p->param, nullptr);
                // The layout pass gives the new page its position and size.
                FrInvalidateLayout(frame);
                return 1;
            }
            if (msg->msgId >= FR_MSG_CLASS_FIRST) {
                const FrameId page = FrGetChild(frame, 0);
                // Callers can therefore address the holder as if it were the page. With no page
                // hosted, the answer is 0.
                return page ? FrSendMsg(page, msg->msgId, w, l) : 0;
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t BkPageBase(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkPageBase>::Proc(msg, w, l);
}

uint32_t BkPageBaseArtRow(FrameId page) {
    // Preset, so a frame that does not answer the query counts as having no paper.
    uint32_t row = BK_PAGE_NO_ART;
    FrSendMsg(page, kBkPageGetArt, reinterpret_cast<FrWord>(&row), 0);
    return row;
}

void BkPictureSizeClass(uint32_t sizeClass, float size[2], float part[2]) {
    // An unknown size class leaves all four values 0. Class 1 shows 240/256 = 0.9375 of the
    // texture's width and 330/512 = 0.6445 of its height.
    size[0] = size[1] = part[0] = part[1] = 0;
    if (sizeClass == 0) {
        size[0] = size[1] = 64;
        part[0] = part[1] = 1;
    } else if (sizeClass == 1) {
        size[0] = 240;
        size[1] = 330;
        part[0] = 240.0f / 256;
        part[1] = 330.0f / 512;
    }
}

uint32_t BkPicture(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkPicture>::Proc(msg, w, l);
}

void BkPictureSet(FrameId picture, uint32_t source, uint32_t file, uint32_t sizeClass,
                  uint32_t greyed) {
    // The request lives on the stack and is valid only during the send, so the receiver must not
    // keep the pointer.
    const BkPictureRequest r{source, file, sizeClass, greyed};
    FrSendMsg(picture, BK_PICTURE_SET, reinterpret_cast<FrWord>(&r), 0);
}

uint32_t BkPageHolder(FrameMsg* msg, FrWord w, FrWord l) { return pBkHolderProc(msg, w, l); }

// The page is created at once with style 0 and parameter 0. The holder is returned, not the page,
// and stays valid when the page is replaced later.
FrameId BkPageHolderCreate(FrameId parent, uint32_t childId, FrameProc page) {
    const FrameId holder = FrCreate(parent, 0, childId, BkPageHolder, 0, nullptr);
    const BkHolderPage p{0, page, 0};
    FrSendMsg(holder, BK_HOLDER_SET_PAGE, reinterpret_cast<FrWord>(&p), 0);
    return holder;
}
