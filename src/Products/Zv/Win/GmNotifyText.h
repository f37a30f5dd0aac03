#pragma once
// The notification panel: one line of notice text queued in the game view's
// "NotifyText" pane. Once its text is decoded it asks its queue whether it
// may start, fades in, stays for the text's reading time plus a second (at
// least 4 s), then fades out and tells the queue it is done.
//
//   EncodedText text = TextEncodeId(id);
//   UiPlacementChild c{0, 1, GmNotifyTextProc, reinterpret_cast<FrWord>(&text)};
//   FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// How long a panel whose text reads in readSeconds stays before its fade-out.
float GmNotifyTextShownSeconds(float readSeconds);

uint32_t GmNotifyTextProc(FrameMsg* msg, FrWord w, FrWord l);
