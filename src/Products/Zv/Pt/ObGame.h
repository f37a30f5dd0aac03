#pragma once
// The match selection window ("ObserveSelect") and its match list: the
// observable matches of the mission client grouped in collapsible
// categories, one match selected across them, a card of the selected match,
// the observe button and the automatic pick every 15 seconds.
//
//   GmWindowSetProc(GM_ROW_OBSERVE_SELECT, ObGameSelectProc);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Children of the window.
enum : uint32_t {
    OB_SELECT_TOP = 0,
    OB_SELECT_LIST = 1,
    OB_SELECT_NOTICE = 2,
    OB_SELECT_CLOSE = 3,
    OB_SELECT_OBSERVE = 4,
    OB_SELECT_AUTO = 5,
};
// The answer that ends a pending observe request.
constexpr uint32_t OB_EVENT_OBSERVE_ANSWER = 0x1000010a;
constexpr float OB_SELECT_REFRESH = 15.0f;

// Class messages of the match list.
enum : uint32_t {
    OB_LIST_ADD = 64,     // word 1: const ObserveMatch*
    OB_LIST_CLEAR = 65,   //
    OB_LIST_IDS = 66,     // word 1: kind (1 collapsed, 2 expanded, 3 all), word 2: Array<uint32_t>*
    OB_LIST_REMOVE = 67,  // word 1: match id
    OB_LIST_DEFAULT = 68,  // word 1: u32* out, the selected match id
};
// Kinds of OB_LIST_IDS.
enum : uint32_t { OB_IDS_COLLAPSED = 1, OB_IDS_EXPANDED = 2, OB_IDS_ALL = 3 };
// Children of the list and of the card.
enum : uint32_t { OB_LIST_VIEW = 0, OB_LIST_CARD = 1 };
enum : uint32_t {
    OB_CARD_TEAM1 = 0,
    OB_CARD_TEAM2 = 1,
    OB_CARD_VERSUS = 2,
    OB_CARD_MISSION = 3,
    OB_CARD_TIME = 4,
};

uint32_t ObGameSelectProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ObGameAutoPick(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ObGameList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ObGameCategory(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ObGameEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ObGameCard(FrameMsg* msg, FrWord w, FrWord l);

// The categories the list shows, in list order (child ids = category codes).
void ObGameListGetCategories(FrameId list, Array<uint32_t>* codes);
// The countdown's text for a countdown value (seconds counted from -15 up).
EncodedText ObGameAutoPickText(float countdown);
