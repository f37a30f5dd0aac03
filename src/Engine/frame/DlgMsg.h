#pragma once
// The message dialog's icon image list: the module keeps its own duplicate of
// the frame image list that message dialogs draw their icon from, and
// releases it when the event context quits.

#include "Base/rtl/Handle.h"
#include "client/core/EvtDispatch.h"

using HFrameImageList = HHandle;

// Keeps a duplicate of imageList (not 0), replacing the one kept before, and
// registers DlgMsgOnQuit for the quit event of the current event context
// exactly once however often it is called.
void DlgMsgSetIcons(HFrameImageList imageList);

// The kept image list (not a new reference), or null.
HFrameImageList DlgMsgGetImageList();

// Quit handler: closes the kept image list, if any.
void DlgMsgOnQuit(const EvtDispatchInfo* info, const void* data);
