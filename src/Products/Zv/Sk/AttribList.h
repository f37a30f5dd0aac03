#pragma once
// The list of an agent's attributes: per attribute a decrease and an increase
// button, the level and the name, for the controlled character or a hero.
// The buttons ask the character client to sell or buy one level; the client
// changes the state at once, sends the request and raises 0x10000030, after
// which the rows redraw.
//
//   FrameId list = FrCreate(section, 0x700, 0, AttribListProc, 0, nullptr);
//   FrSendMsg(list, ATTRIB_LIST_SET_AGENT, agentId, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Class message of AttribListProc: word 1 the agent (0 none).
constexpr uint32_t ATTRIB_LIST_SET_AGENT = 64;
// Events the list follows.
constexpr uint32_t ATTRIB_EVENT_REMOVED = 0x1000002d;      // {agent, attribute}
constexpr uint32_t ATTRIB_EVENT_PROFESSIONS = 0x1000004e;  // {agent}
// Row children.
enum : uint32_t {
    ATTRIB_ROW_DEC = 0,
    ATTRIB_ROW_INC = 1,
    ATTRIB_ROW_LEVEL = 2,
    ATTRIB_ROW_NAME = 3,
};
// Create record of a row, the level label and the buttons.
struct AttribRowCreate {
    uint32_t agentId;
    uint32_t attribute;  // below 51
};
// Level colours (bytes B, G, R, A as one word).
constexpr uint32_t ATTRIB_LEVEL_RED = 0xFFE65046;    // bought above the shown level
constexpr uint32_t ATTRIB_LEVEL_WHITE = 0xFFF0F0F0;  // equal
constexpr uint32_t ATTRIB_LEVEL_BLUE = 0xFF4BB3F6;   // bought below the shown level

uint32_t AttribListProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribListRowProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribLevelProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribBtnDecProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribBtnIncProc(FrameMsg* msg, FrWord w, FrWord l);
// The buttons' drawing, pushed over their CtlBtn (user data: 0 decrease, 1 increase).
uint32_t AttribBtnDraw(FrameMsg* msg, FrWord w, FrWord l);
// The list's frame list (inside its scrolling view).
FrameId AttribListGetItems(FrameId list);
