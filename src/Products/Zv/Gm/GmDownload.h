#pragma once
// The download status indicator: a 16 x 16 frame with a connection-quality
// light chosen by the latest round trip to the game server and, while game
// data streams in the background, a download icon. Its tip shows the frame
// rate, the latency, the server's address and the data received.
//
//   FrCreate(view, 0, 76, DnStat, 0, u"DnStat");
//   DnStatEnable(0);   // while a loading screen is up

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"

constexpr uint32_t DN_STAT_CHILD_ICON = 0;
constexpr uint32_t DN_STAT_LIGHT_NONE = 3;
constexpr uint32_t DN_STAT_FILE_LIGHTS = 277147, DN_STAT_FILE_ICON = 8976;
// Seconds the icon stays after the byte count stopped changing.
constexpr double DN_STAT_LINGER = 3.0;

// The light cell for the latency samples: none before any sample, then
// below 250 ms, below 750 ms, slower.
uint32_t DnStatLight(uint32_t latest, uint32_t average);
// The tip: frame rate, latency (when known), server address (null when
// unknown) and data received (when any), parted by two copies of text 2.
EncodedText DnStatTipText(uint32_t frames, uint32_t latest, uint32_t average,
                          const char16_t* server, uint32_t bytes);
void DnStatEnable(uint32_t on);
// The light an indicator shows and whether its download icon is up.
uint32_t DnStatGetLight(FrameId frame);
bool DnStatIconShown(FrameId frame);

uint32_t DnStat(FrameMsg* msg, FrWord w, FrWord l);
