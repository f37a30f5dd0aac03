#pragma once
// The loading screen: covers the game view while a map is entered, with the
// destination map's loading image and name, a progress bar, a status line
// and a files line fed by the download progress tracker, and the game
// server's address. Only one exists at a time; the game root creates it as
// its child 0 and sends LD_MSG_FINISH once the new map's agents are known.
//
//   const uint32_t args[3] = {map, snapshot, trackerOption};
//   FrCreate(game, FRAME_STYLE_FILL_PARENT, 0, LdFrame, reinterpret_cast<FrWord>(args), nullptr);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    LD_CHILD_BAND = 0,
    LD_CHILD_SERVER = 1,
    LD_CHILD_PROGRESS = 2,
    LD_CHILD_MISSION = 3,
    LD_CHILD_STATUS = 4,
    LD_CHILD_FILES = 5,
    LD_CHILD_BACKGROUND = 6,
    LD_CHILD_ART = 8,
};
constexpr uint32_t LD_MSG_FINISH = 64;
// Maps that always show their loading image.
constexpr uint32_t LD_MAP_NO_SNAPSHOT = 855;
constexpr uint32_t LD_FILE_BAND = 205453;
constexpr uint32_t LD_IMAGE_COUNT = 27;
// Least time between two writes of the progress texts.
constexpr uint32_t LD_UPDATE_MS = 200;

// The loading image's archive file of a map's image index (row word 2);
// an index past the table gives the first entry.
uint32_t LdLoadingImageFile(uint32_t imageIndex);
// The status line for a tracker state with its byte count and rate; null
// for a state the tracker does not report (the caller logs it).
EncodedText LdStatusText(uint32_t state, uint32_t bytes, uint32_t rate);
// The files line: the empty text for -1, else the count.
EncodedText LdFilesText(int32_t files);
// Whether a screen exists.
bool LdIsOpen();
// Whether the open screen shows the snapshot of the view being left (not
// the map's loading image).
bool LdShowsSnapshot();

uint32_t LdFrame(FrameMsg* msg, FrWord w, FrWord l);
