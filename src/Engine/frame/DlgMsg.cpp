/*
 * Holds one duplicated image list handle in a file-wide variable, which a set call replaces and
 * the quit handler closes.
 */
#include "Engine/frame/DlgMsg.h"

#include "Base/rtl/EdAssert.h"
#include "client/core/EvtApi.h"

namespace {

HFrameImageList s_imageList = nullptr;

}  // namespace

void DlgMsgSetIcons(HFrameImageList imageList) {
    ASSERT(imageList != nullptr);
    if (s_imageList != nullptr) HandleClose(s_imageList);
    s_imageList = HandleDuplicate(imageList);
    // Remove first so the handler stays registered once.
    EvtRemoveHandler(EVT_QUIT, DlgMsgOnQuit);
    EvtAddHandler(EVT_QUIT, DlgMsgOnQuit, 0);
}

HFrameImageList DlgMsgGetImageList() { return s_imageList; }

void DlgMsgOnQuit(const EvtDispatchInfo* /*info*/, const void* /*data*/) {
    if (s_imageList == nullptr) return;
    HandleClose(s_imageList);
    // The null makes a repeated quit event do nothing and lets icons be set anew.
    s_imageList = nullptr;
}
