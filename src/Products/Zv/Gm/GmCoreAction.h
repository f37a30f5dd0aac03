#pragma once
// What the player can do with an agent, and doing it: attack, go to, talk
// to, pick up, trade with, use, or call the target out to the party. The
// rules work on the facts of one target; GmCoreActionFactsOf reads them from
// the agent views and the game state.
//
//   uint32_t ids[8];
//   uint32_t n = GmCoreActionList(agent, ids);   // e.g. 24, 25, 3
//   GmCoreActionPerform(GmCoreActionGetDefault(agent), agent, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Core action ids (index + 24 for the six performed ones).
enum : uint32_t {
    GM_CORE_CALL_OUT = 3,
    GM_CORE_ATTACK = 24,
    GM_CORE_GO_TO = 25,
    GM_CORE_TALK = 26,
    GM_CORE_PICK_UP = 27,
    GM_CORE_TRADE = 28,
    GM_CORE_USE = 29,
    GM_CORE_NONE_ENTRY = 31,  // the disabled entry of an empty list
    GM_CORE_INDEX_NONE = 6,
};

// The agent view types the rules tell apart.
enum : uint32_t {
    GM_CORE_TYPE_CHARACTER = 219,
    GM_CORE_TYPE_GADGET = 512,
    GM_CORE_TYPE_ITEM = 1024,
};

// The event that opens the trade window with a player's agent.
constexpr uint32_t GM_EVENT_TRADE_WITH = 0x1000019E;

struct GmCoreActionFacts {
    uint32_t valid;         // the agent has a view
    uint32_t type;          // its view type
    uint32_t dead;          // a character in the dead state
    uint32_t allegiance;    // 1-6; 7 without a character view
    uint32_t talks;         // a character that can be talked to
    uint32_t playerNumber;  // nonzero for another player's character
    uint32_t own;           // the player's own character
    uint32_t playerDead;    // the player's character is dead
    uint32_t observing;     // the player watches a match
    uint32_t instanceType;  // 0 in towns and outposts
    uint32_t armed;         // the player wields a weapon
};

// The facts of an agent as the game knows them now.
GmCoreActionFacts GmCoreActionFactsOf(uint32_t agentId);

// The default index (0-5 for ids 24-29, 6 for none) of a valid target.
uint32_t GmCoreActionDefaultFor(const GmCoreActionFacts& f);
// The ids offered for a target, default first, call-out last; returns the
// count (at most 7; 0 when nothing can be done).
uint32_t GmCoreActionListFor(const GmCoreActionFacts& f, uint32_t out[8]);
// The menu text of an id (0 for an id the menu never shows).
uint32_t GmCoreActionText(uint32_t id, const GmCoreActionFacts& f);

uint32_t GmCoreActionGetDefault(uint32_t agentId);
uint32_t GmCoreActionList(uint32_t agentId, uint32_t out[8]);
// Performs action index (0-5) on the agent; the call-out is made when the
// report modifier is held unless noCallOut. An invalid target is logged and ignored.
void GmCoreActionPerform(uint32_t index, uint32_t agentId, uint32_t noCallOut);
// A menu entry was chosen: ids 24-29 perform their index, 3 calls the target out.
void GmCoreActionDo(uint32_t agentId, uint32_t id);

// ---- The core-action drop-down ------------------------------------------------
// A text control with a drop-down menu (child 0) that lists the target's
// actions each time it opens and performs the one chosen. Status rows with
// the core-action style make it their child 0 and give it their agent.
//
//   const FrameId c = FrCreate(row, FRAME_STYLE_RELAYOUT_PARENT, 0, GmCoreActionCtlProc, 0,
//   nullptr); FrSendMsg(c, GM_CORE_CTL_SET_AGENT, agentId, 0);

enum : uint32_t {
    GM_CORE_CTL_SET_AGENT = 64,  // word 1: agent id (0 clears every target)
    GM_CORE_CTL_SET_NAME = 65,   // word 1: const char16_t* player name ("" clears)
    GM_CORE_CTL_SET_ID1 = 66,
    GM_CORE_CTL_SET_ID2 = 67,
    GM_CORE_CTL_CHILD_MENU = 0,
};
constexpr uint32_t GM_CORE_CTL_NAME_CHARS = 20;

// The control's targets; at most one is set at a time.
struct GmCoreActionCtl {
    FrameId frame;
    uint32_t agentId;
    char16_t name[GM_CORE_CTL_NAME_CHARS];
    uint32_t id1;
    uint32_t id2;
};

// The ids offered for the control's agent (GmCoreActionList of it).
uint32_t GmCoreActionList(const GmCoreActionCtl& ctl, uint32_t out[8]);
// A menu entry of the control was chosen.
void GmCoreActionDo(const GmCoreActionCtl& ctl, uint32_t id);
// The solid colour {B, G, R, A} of a highlight state 1-5; false for others.
bool GmCoreActionStateColour(uint32_t state, uint8_t out[4]);

uint32_t GmCoreActionCtlProc(FrameMsg* msg, FrWord w, FrWord l);
