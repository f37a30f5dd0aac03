#pragma once
// Image-list cell: shows one cell of a frame image list stretched over the frame.
//
//   CtlSend67Args2(icon, list, 3);   // keeps its own reference to the list

#include <cstdint>

#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLIMGLIST_GET = 64,
    CTLIMGLIST_GETINDEX = 65,
    CTLIMGLIST_SETINDEX = 66,
    CTLIMGLIST_SETIMAGE = 67,
};

// Record of messages 64 and 67 and the create parameter.
struct CtlImageListRef {
    HFrameImageList list;
    uint32_t index;
};

uint32_t CtlImageListProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// A new reference to the list (0 when none; the caller closes it) and the
// index; either output may be null.
void CtlImageListGet(FrameId frame, HFrameImageList* list, uint32_t* index);
uint32_t CtlQuery65(FrameId frame);
void CtlSend67Args2(FrameId frame, HFrameImageList list, uint32_t index);
