#pragma once
// The district choice: outposts and towns run in several districts per
// territory and language. UiCtlDistrictDrop lists the sensible choices for
// one map (the best district of a territory and language, every numbered
// district the counts know of, the player's home choice, international
// districts) and tells its owner which one was chosen; with style 0x800 it
// asks for the travel itself after a confirmation.
//
//   FrameId d = FrCreate(pane, 0, 3, UiCtlDistrictDrop, 0, nullptr);
//   DistrictChoice c{map, territory, language, 0};
//   FrSendMsg(d, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
//   // notification 6: word 1 points at the chosen DistrictChoice

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_DISTRICT_MAP_NONE = 877;
constexpr int32_t UI_DISTRICT_TERRITORY_NONE = 7;
constexpr int32_t UI_DISTRICT_INTERNATIONAL = -2;
constexpr uint32_t UI_DISTRICT_LANGUAGE_NONE = 18;
constexpr uint32_t UI_DISTRICT_GROUP_NONE = 6;

struct DistrictChoice {
    uint32_t mapId;
    int32_t territory;  // 0-6, -2 international, 7 none
    uint32_t language;  // 18 none
    uint32_t district;  // 0 any, 1 and up that district
};

// Item kinds of the drop-down.
enum : uint32_t {
    UI_DISTRICT_ITEM_BEST = 0,
    UI_DISTRICT_ITEM_OTHER = 2,
    UI_DISTRICT_ITEM_NUMBERED = 3,
};

// Class message (word 1: the address of a DistrictChoice) and style bits.
constexpr uint32_t UI_DISTRICT_SET = 64;
constexpr uint32_t UI_DISTRICT_STYLE_FULL_WIDTH = 0x400;
constexpr uint32_t UI_DISTRICT_STYLE_TRAVEL = 0x800;

// Game events the drop-down hears and sends (FrEventId numbers).
enum : uint32_t {
    UI_DISTRICT_EVENT_TRAVEL_REFUSED = 278,
    UI_DISTRICT_EVENT_TRAVEL_STATE = 301,  // word 1 points at a word; 0: no travel under way
    UI_DISTRICT_EVENT_COUNTS = 364,
    UI_DISTRICT_EVENT_TRAVEL_ENDED = 367,
    UI_DISTRICT_EVENT_TRAVEL = 376,  // word 1 points at the DistrictChoice to go to
};

// The territory group a territory is listed under (-2 -> 5, 5 -> 2, ...);
// UI_DISTRICT_GROUP_NONE for a territory outside -2..6.
uint32_t UiCtlDistrictGroupOf(int32_t territory);
// The group's text id (group below 6).
uint32_t UiCtlDistrictGroupText(uint32_t group);
// The territory of a group and language (group 3 holds three); 7 when none.
int32_t UiCtlDistrictTerritoryOf(uint32_t group, uint32_t language);
// The language a territory's districts are listed with.
uint32_t DistrictLanguageOf(int32_t territory, uint32_t language);

// Item values: territory and language bytes, kind and district number.
uint32_t UiCtlDistrictItemValue(int32_t territory, uint32_t language, uint32_t kind,
                                uint32_t district);
void UiCtlDistrictItemDecode(uint32_t value, int32_t* territory, uint32_t* language, uint32_t* kind,
                             uint32_t* district);
// The item's text (a temporary encoded text).
EncodedText UiCtlDistrictItemText(int32_t territory, uint32_t language, uint32_t kind,
                                  uint32_t district);

// Notifications of UiCtlDistrictDlg to its parent (word 1: the DistrictChoice);
// after OK and Cancel the dialog destroys itself.
enum : uint32_t {
    UI_DISTRICT_DLG_OK = 64,
    UI_DISTRICT_DLG_CANCEL = 65,
    UI_DISTRICT_DLG_CHANGED = 66,
};

uint32_t UiCtlDistrictDrop(FrameMsg* msg, FrWord w, FrWord l);
// The "other district" dialog: territory group, language and district lists
// with OK and Cancel; message 64 (word 1: a DistrictChoice) sets its choice.
uint32_t UiCtlDistrictDlg(FrameMsg* msg, FrWord w, FrWord l);
