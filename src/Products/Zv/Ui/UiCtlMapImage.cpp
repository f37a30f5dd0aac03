/*
 * Shows a map's picture in a square frame, and separately a prompt whose button opens an error
 * frame. The map frame builds its children on creation. Both the creation argument and a later
 * UI_MAPIMAGE_SET go through Show, which turns the map number into a material and hands it to the
 * picture child. The prompt keeps no flag for its state: whether the error frame exists as a child
 * decides if a press of the button opens one.
 */
#include "Products/Zv/Ui/UiCtlMapImage.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "client/game/ConstMission.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kChildPicture = 0, kChildCaption = 1;
constexpr uint32_t kTextCaption = 691;
constexpr uint32_t kMapPictureWord = 5;

// The map's picture as a material: its file (map 0: the default picture),
// or an opaque magenta one when the map names none.
HFrMaterial pMapMaterial(uint32_t map) {
    uint32_t file = UI_FILE_MAP_PICTURE_DEFAULT;
    if (map != 0) {
        // A number at or past CONST_MAP_COUNT never reaches the table; it gives file 0, as does a
        // row whose picture word is 0, and both end in the magenta texture.
        const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
        file = row ? row[kMapPictureWord] : 0;
    }
    HFrTexture texture = nullptr;
    if (file) {
        texture = GrTextureCreateFromFile(UiArtFileName(file).text, 16);
    } else {
        const uint32_t size[2] = {4, 4};
        const uint8_t magenta[4] = {255, 0, 255, 255};  // B, G, R, A
        texture = FrModelSolidTexture(size, magenta, 0);
    }
    if (!texture) return nullptr;
    const uint32_t op = 7, arg = 402;
    HFrMaterial material = GrMatCreate(1, &texture, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    // Only the local texture handle is released here; the returned material belongs to the caller,
    // which must close it as Show does.
    HandleClose(texture);
    return material;
}

class CMapImage final : public UiCtlInstance {
public:
    void Show(uint32_t map) {
        const FrameId picture = FrGetChild(frameId, kChildPicture);
        if (!picture) return;
        HFrMaterial material = pMapMaterial(map);
        // On failure the picture child is sent nothing, so it keeps the image it had.
        if (!material) return;
        const CtlImgImage image{material, {1, 1}, {0, 0}, {256, 256}};
        FrSendMsg(picture, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
        HandleClose(material);
    }

    void OnCreate(FrWord arg) override {
        // The creation argument is the address of a word holding the map number, whereas
        // UI_MAPIMAGE_SET carries the number itself in its first word. A null argument means no
        // map yet.
        const uint32_t map =
            arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : UI_MAPIMAGE_NONE;
        const FrameId picture =
            FrCreate(frameId, FRAME_STYLE_FILL_PARENT, kChildPicture, CtlImgProc, 0, nullptr);
        FrSetZOrder(picture, 1);  // in front of the caption
        if (!FrTestStyle(frameId, UI_MAPIMAGE_STYLE_NO_FRAME))
            FrPushHandler(picture, UiCtlFrameSkin, UI_FRAME_OUTER);
        if (!FrTestStyle(frameId, UI_MAPIMAGE_STYLE_NO_CAPTION)) {
            const FrameId caption = FrCreate(frameId, 0, kChildCaption, CtlTextProc, 0, nullptr);
            FrSetFont(caption, 8);
            // Static because the message carries its address, which thus stays valid after this
            // handler returns.
            static const uint32_t kColour = 0xFFE6E6E6u;
            FrSendMsg(caption, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColour), 0);
            CtlTextSetText(caption, TextEncodeId(kTextCaption));
        }
        if (map != UI_MAPIMAGE_NONE) Show(map);
        FrSetMouseFlags(frameId, 0, ~0u);
    }

    // The shorter side of the offered space sets both dimensions: 300 by 200 gives 200 by 200.
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        const float side = m->maxWidth < m->maxHeight ? m->maxWidth : m->maxHeight;
        m->size[0] = side;
        m->size[1] = side;
    }
};

// ---- Log in again -------------------------------------------------------------------

constexpr uint32_t kChildButton = 0, kChildText = 1, kChildAuth = 2;
constexpr uint32_t kTextButton = 485, kTextPrompt = 484, kCodeAuth = 14;

struct CReauth {
    FrameId frameId;
};

}  // namespace

uint32_t UiCtlMapImage(FrameMsg* msg, FrWord w, FrWord l) {
    // Handled before the general instance dispatch; it needs the instance, so the frame must have
    // been created first.
    if (msg->msgId == UI_MAPIMAGE_SET) {
        UiCtlInstanceGet<CMapImage>(msg)->Show(static_cast<uint32_t>(w));
        return 0;
    }
    return UiCtlInstanceProc<CMapImage>(msg, w, l);
}

uint32_t UiReauth(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Placement new on MemAlloc memory, so destruction has to call the destructor by hand
            // and then MemFree; a plain delete would not match.
            auto* r = new (MemAlloc(sizeof(CReauth), 0, __FILE__, __LINE__)) CReauth{frame};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            const FrameId button = FrCreate(frame, 0xC9000, kChildButton, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(button, TextEncodeId(kTextButton));
            const FrameId text = FrCreate(frame, 0x9000, kChildText, CtlTextProc, 0, nullptr);
            CtlTextSetText(text, TextEncodeId(kTextPrompt));
            break;
        }
        case FR_MSG_DESTROY: {
            ASSERTMSG(msg->instance && *msg->instance, "UiReauth: no instance");
            auto* r = reinterpret_cast<CReauth*>(*msg->instance);
            r->~CReauth();
            MemFree(r);
            *msg->instance = 0;
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Other notifications fall through to FrDefProc; activations end here with 0, even
            // when they change nothing.
            if (n->code != FR_NOTIFY_ACTIVATED) break;
            const FrameId button = FrGetChild(frame, kChildButton);
            // A second press while the error frame exists does nothing, so the child id is not
            // used twice. The button stays disabled until that frame sends its own activation.
            if (n->childId == kChildButton && !FrGetChild(frame, kChildAuth)) {
                FrEnable(button, 0);
                UiErrorFrameCreateForCode(frame, kChildAuth, kCodeAuth);
            } else if (n->childId == kChildAuth) {
                FrEnable(button, 1);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            // Lower-left positions, frame y upward.
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            // In a 400 by 200 client area the text sits at (50, 90), sized 300 by 100, and a
            // button 100 wide sits at (150, 50). The button has 0.2 of the height, here 40, before
            // it reaches the text.
            const float pw = r->clientWidth, ph = r->clientHeight;
            if (FrameId text = FrGetChild(frame, kChildText))
                FrSetPosition(text, FrPoint{0.125f * pw, 0.45f * ph},
                              FrSize{0.75f * pw, 0.5f * ph});
            if (FrameId button = FrGetChild(frame, kChildButton)) {
                const FrSize s = FrMeasure(button, FrSize{pw, ph});
                FrSetPosition(button, FrPoint{(pw - s.width) / 2, 0.25f * ph}, s);
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
