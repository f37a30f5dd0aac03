#pragma once
// The hint panel: a gameplay hint's text with a picture (an image from the
// game data, or the skill of one of the player's skill-bar slots for kinds
// 6-13), queued in the game view's "Hint" pane. Once its text is ready it
// asks its queue whether it may start, fades in, announces its kind (event
// 0x10000198), stays for its reading time plus a second, then fades out and
// tells the queue it is done. The picture sits on the side of the panel that
// faces the middle of the screen.
//
//   GmHintRecord hint{0x10000000, TextEncodeId(2243), 0, 15000, 18};
//   UiPlacementChild c{0, hint.id, GmHintProc, reinterpret_cast<FrWord>(&hint)};
//   FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmView.h"

// The hint record of the view's event and the panel's create parameter.
struct GmHintRecord {
    uintptr_t id;         // the hint's id in its pane
    EncodedText text;     // may be null
    uintptr_t imageFile;  // data file id of the picture, 0 = none
    uintptr_t displayMs;  // 0: the text's reading time
    uintptr_t kind;
};

constexpr uint32_t GM_HINT_FIRST_SLOT_KIND = 6, GM_HINT_LAST_SLOT_KIND = 13;

// The side of the picture: 1 (left) when the panel's centre lies left of the
// middle of the screen, else 0 (right).
uint32_t GmHintPictureSide(float centreX, float screenWidth);

uint32_t GmHintProc(FrameMsg* msg, FrWord w, FrWord l);
