/*
 * Puts archive textures on image controls and gives each material the lifetime of its control.
 * CrImageCreate makes the frame, records the material in a map keyed by frame id and pushes
 * pOwnerProc, which closes the material and erases the entry when the destroy message arrives. A
 * flag pushes a second handler that passes presses on the picture to its parent.
 */
#include "Products/Zv/Pregame/UiCreateArt.h"

#include <unordered_map>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"

namespace {

constexpr uint32_t kStageOp = 7, kStageArg = 0x192;
constexpr float kGreyAlpha = 0.45f;

std::unordered_map<FrameId, HFrMaterial>& pMaterials() {
    static std::unordered_map<FrameId, HFrMaterial> m;
    return m;
}

// Pushed on the image control: releases its material with it.
uint32_t pOwnerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_DESTROY) {
        const auto it = pMaterials().find(msg->frameId);
        if (it != pMaterials().end()) {
            if (it->second) HandleClose(it->second);
            pMaterials().erase(it);
        }
    }
    return FrDefProc(msg, w, l);
}

// Pushed on a picture whose presses belong to its parent (a card).
uint32_t pParentMouseProc(FrameMsg* msg, FrWord w, FrWord l) {
    // Just the press itself is forwarded, with both words unchanged and the parent's result
    // returned.
    if (msg->msgId == FR_MSG_MOUSE_DOWN)
        return FrSendMsg(FrGetParent(msg->frameId), msg->msgId, w, l);
    return FrDefProc(msg, w, l);
}

}  // namespace

FrameId CrImageCreate(FrameId parent, uint32_t style, uint32_t childId, uint32_t fileId,
                      const char16_t* name, uint32_t flags) {
    const FrameId img = FrCreate(parent, style, childId, CtlImgProc, 0, name);
    if (flags & CR_IMAGE_PARENT_MOUSE)
        FrPushHandler(img, pParentMouseProc, 0);
    else
        FrSetMouseFlags(img, 0, ~0u);
    char16_t file[32];
    FileMakeName(fileId, file);
    // With no default archive the texture is not requested. A null material skips both the map
    // entry and the owner handler, so there is nothing to release later.
    const HFrMaterial material =
        FileArchiveHasDefault() ? FrModelTextureMaterial(file, kStageOp, kStageArg) : nullptr;
    if (material) {
        pMaterials()[img] = material;
        FrPushHandler(img, pOwnerProc, 0);
        const float size[2] = {1, 1}, texSize[2] = {1, 1}, origin[2] = {0, 0};
        CtlImgSetImage(img, material, size, texSize, origin);
    }
    if (flags & CR_IMAGE_GREY) FrSetAlpha(img, kGreyAlpha);
    return img;
}

FrSize CrFrameSize(FrameId frame) {
    FrSize size{0, 0};
    // Frame 0 gives {0, 0} without a geometry call.
    if (frame) FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    return size;
}
