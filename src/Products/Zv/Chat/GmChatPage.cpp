// The chat window's tab strip (the shell's tab pages with the chat's own
// page face) and its mode button (an icon for the window's state).
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"

namespace {

constexpr uint32_t kFaceTexture = 32, kFaceStageOp = 7;
// The flag is the layer's bit in the paint mask: layer 5 gives 1 << 5 = 32. Painting tests the
// flag but adds the icon by the index, so the two have to stay derived from one number.
constexpr uint32_t kBtnLayer = 5, kBtnLayerFlag = 1u << kBtnLayer;
// State 0 shows cell 0, states 1 and 2 cell 1, state 3 nothing.
constexpr uint32_t kStateCell[GM_CHAT_STATE_NONE] = {0, 1, 1};

// The state starts at 3 (none) and is kept so that setting the same value again causes no repaint.
struct CChatPage {
    FrameId frame;
    uint32_t state;
};

// The button owns its image list from create to destroy. A null list is allowed and simply paints
// nothing.
struct CChatBtn {
    FrameId frame;
    uint32_t state;
    HFrameImageList images;
};

}  // namespace

// Draws one tab page's face. GmChatPageProc hands this proc to the base class in its
// CTLPAGE_GETMETRICS answer, so nothing here creates a frame with it directly.
uint32_t GmChatTabFaceProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The border belongs to layer 0 alone; a paint pass for other layers goes straight to
            // the default handling.
            if (!(info->layerMask & 1)) break;
            char16_t name[4];
            FileMakeName(GM_CHAT_FILE_TAB_FACE, name);
            const uint32_t size[2] = {kFaceTexture, kFaceTexture};
            FrContentAddBorderThirds(msg->frameId, info->frameRect, name, size, kFaceStageOp, 0, 0,
                                     nullptr);
            break;
        }
        case FR_MSG_GET_MARGINS:
            *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Builds on UiCtlTabPage by naming it in the class query. Create, destroy and paint still continue
// to FrDefProc, so the base class does the real work of the tabs.
uint32_t GmChatPageProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlTabPage;
            return 0;
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "GmChatPage: instance present");
            auto* p = new (MemAlloc(sizeof(CChatPage), 0, __FILE__, __LINE__))
                CChatPage{msg->frameId, GM_CHAT_STATE_NONE};
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            FrSetMouseFlags(msg->frameId, 0, ~0u);
            break;
        }
        case FR_MSG_DESTROY:
            // The record may be absent, so both the slot and its content are tested before the
            // free.
            if (msg->instance && *msg->instance) CtlInstanceFreeTrivial(msg->instance);
            break;
        case CTLPAGE_GETMETRICS: {
            // The base class answers first. Setting pageProc before this call would let the base's
            // own answer overwrite it.
            const uint32_t r = FrDefProc(msg, w, l);
            reinterpret_cast<CtlPageMetrics*>(l)->pageProc = GmChatTabFaceProc;
            return r;
        }
        case GM_CHATPAGE_SET_STATE: {
            auto* p = CtlInstanceGet<CChatPage>(msg);
            if (p->state != w) {
                p->state = static_cast<uint32_t>(w);
                FrInvalidate(msg->frameId);
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmChatBtnProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
        case FR_MSG_GET_MARGINS:
            return 0;
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlBtn;
            return 0;
        case FR_MSG_PAINT: {
            const auto* b = CtlInstanceGet<CChatBtn>(msg);
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The range test has to come before kStateCell is indexed, since the table has three
            // entries: state 2 picks cell 1, while state 3 would read past the end.
            if ((info->layerMask & kBtnLayerFlag) && b->state < GM_CHAT_STATE_NONE && b->images)
                FrContentAddImage(msg->frameId, info->frameRect, b->images, kStateCell[b->state],
                                  kBtnLayer, nullptr);
            return 0;
        }
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "GmChatBtn: instance present");
            // A texture 64 wide has room for one 40-wide cell per row, and its height of 64 gives
            // two rows of 32, hence two cells.
            const uint32_t cell[2] = {40, 32}, texture[2] = {64, 64};
            auto* b = new (MemAlloc(sizeof(CChatBtn), 0, __FILE__, __LINE__))
                CChatBtn{msg->frameId, GM_CHAT_STATE_NONE,
                         UiArtLoadImageList(2, 7, 18, cell, texture, GM_CHAT_FILE_BTN_ICONS, 2)};
            *msg->instance = reinterpret_cast<uintptr_t>(b);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* b = reinterpret_cast<CChatBtn*>(*msg->instance);
                // The list goes first, because its handle is stored in the record that the next
                // call frees.
                if (b->images) FrImageListDestroy(b->images);
                CtlInstanceFreeTrivial(msg->instance);
            }
            return 0;
        case GM_CHATBTN_SET_STATE: {
            auto* b = CtlInstanceGet<CChatBtn>(msg);
            if (b->state != w) {
                b->state = static_cast<uint32_t>(w);
                FrInvalidate(msg->frameId);
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
