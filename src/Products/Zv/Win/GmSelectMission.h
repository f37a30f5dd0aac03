#pragma once
// The mission selection window "SelectMission" (window table row 42): the
// player picks one mission map of the caller's list and one option of a
// second list, each list with a random entry first, and the window reports
// the pair to its parent (notification 6, word 1: GmSelectMissionChoice*).
//
//   const uint32_t maps[] = {12, 40};
//   const GmSelectMissionOption options[] = {{1, 850, 851}};
//   const GmSelectMissionRequest r{maps, 2, options, 1};
//   GmViewWindowSet(view, GM_SELECT_MISSION_ROW, true, reinterpret_cast<FrWord>(&r));

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_SELECT_MISSION_ROW = GM_ROW_SELECT_MISSION;

struct GmSelectMissionOption {
    uint32_t value;
    uint32_t nameText;
    uint32_t descriptionText;
};

// The create record (the frame's create parameter). Both arrays have at least one element.
struct GmSelectMissionRequest {
    const uint32_t* maps;
    uint32_t mapCount;
    const GmSelectMissionOption* options;
    uint32_t optionCount;
};

// What the window reports when confirmed.
struct GmSelectMissionChoice {
    uint32_t mapId;
    uint32_t option;
};

// Children of the window, of an entry and of the option chooser.
enum : uint32_t {
    GM_SELECT_MISSION_CONFIRM = 0,
    GM_SELECT_MISSION_CANCEL = 1,
    GM_SELECT_MISSION_LIST = 2,
    GM_SELECT_MISSION_CHOOSER = 3,
};
enum : uint32_t {
    GM_SELECT_MISSION_ENTRY_HIGHLIGHT = 0,
    GM_SELECT_MISSION_ENTRY_DESCRIPTION = 1,
    GM_SELECT_MISSION_ENTRY_NAME = 2,
    GM_SELECT_MISSION_ENTRY_MAP = 3,
};
enum : uint32_t {
    GM_SELECT_MISSION_CHOOSER_LIST = 0,
    GM_SELECT_MISSION_CHOOSER_DESCRIPTION = 1,
    GM_SELECT_MISSION_CHOOSER_LABEL = 2,
    GM_SELECT_MISSION_CHOOSER_MISSION = 3,
};
// Class messages of the chooser.
enum : uint32_t {
    GM_SELECT_MISSION_GET_OPTION = 64,  // word 1: uint32_t* the chosen option value
    GM_SELECT_MISSION_SHOW_MAP = 65,    // word 1: the selected map id (0 the random one)
};

uint32_t GmSelectMission(FrameMsg* msg, FrWord w, FrWord l);
// One mission entry of the list (create parameter: the map id, 0 the random one).
uint32_t GmSelectMissionEntry(FrameMsg* msg, FrWord w, FrWord l);
// The option chooser (create parameter: the request).
uint32_t GmSelectMissionChooser(FrameMsg* msg, FrWord w, FrWord l);
