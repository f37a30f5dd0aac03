#pragma once
// A square picture of a mission map with an optional caption, and the panel
// that asks the player to log in again (a button that opens the
// authentication box).
//
//   FrameId m = FrCreate(pane, 0, 2, UiCtlMapImage, map, nullptr);   // 877: no map yet
//   FrSendMsg(m, UI_MAPIMAGE_SET, otherMap, 0);
//   FrameId r = FrCreate(window, 0, 5, UiReauth, 0, nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_MAPIMAGE_SET = 64;  // word 1: the map id
constexpr uint32_t UI_MAPIMAGE_NONE = 877;
constexpr uint32_t UI_FILE_MAP_PICTURE_DEFAULT = 164483;  // the picture of map 0
// Styles: 0x400 no frame around the picture, 0x800 no caption.
constexpr uint32_t UI_MAPIMAGE_STYLE_NO_FRAME = 0x400;
constexpr uint32_t UI_MAPIMAGE_STYLE_NO_CAPTION = 0x800;

uint32_t UiCtlMapImage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiReauth(FrameMsg* msg, FrWord w, FrWord l);
