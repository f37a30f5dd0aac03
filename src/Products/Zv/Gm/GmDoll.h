#pragma once
// Character dolls. GmDoll shows one composite character in 3D inside a frame:
// body and equipment, two lights of its own, a camera eased between a free
// view and focus rows of the body, turned by dragging. GmAgentDoll shows one
// agent of the world through a GmDoll, follows its equipment through the
// game events and takes items dropped on it to equip them (0x1000019b).
//
//   const FrameId d = FrCreate(pane, 0x400, 2, GmAgentDoll, 0, u"Doll");
//   FrSendMsg(d, GM_AGENT_DOLL_SHOW, agentId, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// GmDoll class messages.
enum : uint32_t {
    GM_DOLL_FREEZE = 64,      // f32 seconds in the word's bits
    GM_DOLL_APPEARANCE = 65,  // appearance word
    GM_DOLL_BACKDROP = 66,    // const uint32_t* {colour, immediate}
    GM_DOLL_HIDE_PARTS = 67,  // part mask
    GM_DOLL_COMPOSITE = 68,   // const HComposite* or 0
    GM_DOLL_COMPOSITE_FIXED = 69,
    GM_DOLL_EQUIP = 70,  // const uint32_t* {item, slot, dye}
    GM_DOLL_MOUSE = 71,  // const uint32_t* {rotatable, cursor, focus mode}
    GM_DOLL_ALPHA = 72,
    GM_DOLL_CAPE = 73,  // const uint32_t[7] or 0
    GM_DOLL_LOOK = 74,
    GM_DOLL_FLAGS = 75,      // const uint32_t* {mask, value}
    GM_DOLL_FOCUS = 76,      // const uint32_t* {row, immediate}
    GM_DOLL_COMPONENT = 77,  // const uint32_t* {item, dye count, colour}
};
// GmDoll style flags and look flags.
enum : uint32_t {
    GM_DOLL_STYLE_BACKDROP = 0x400,
    GM_DOLL_STYLE_SCALED = 0x1000,
    GM_DOLL_STYLE_CLEAR_DEPTH = 0x2000,
    GM_DOLL_STYLE_KIND7 = 0x4000,
    GM_DOLL_STYLE_NO_EQUIP = 0x8000,
    GM_DOLL_FLAG_DEFAULT_LOOK = 1,
    GM_DOLL_FLAG_HIDE_HELM = 2,
    GM_DOLL_FLAG_HIDE_COSTUME1 = 4,
    GM_DOLL_FLAG_HIDE_COSTUME2 = 8,
};
constexpr uint32_t GM_DOLL_SLOTS = 9, GM_DOLL_FOCUS_ROWS = 14, GM_DOLL_FREE_VIEW = 14;
constexpr uint32_t GM_DOLL_COMPONENT_LIMIT = 3803;

// GmAgentDoll class messages and notifications.
enum : uint32_t {
    GM_AGENT_DOLL_SHOW = 78,    // agent id
    GM_AGENT_DOLL_COLOUR = 79,  // const uint32_t* {colour, immediate}
    GM_AGENT_DOLL_HOVER = 80,   // on
    GM_AGENT_DOLL_SELECT = 81,  // on
    GM_AGENT_DOLL_MOUSE = 82,   // const uint32_t* {rotatable, cursor, focus mode}
    GM_AGENT_DOLL_CAPE = 83,    // const uint32_t[7] or 0
    GM_AGENT_DOLL_FOCUS = 84,   // const uint32_t* {row, immediate}
    GM_AGENT_DOLL_NOTIFY_DOWN = 8,
    GM_AGENT_DOLL_NOTIFY_OVER = 9,
};
enum : uint32_t {
    GM_AGENT_DOLL_STYLE_BACKDROP = 0x400,
    GM_AGENT_DOLL_STYLE_BACKGROUND = 0x800,
    GM_AGENT_DOLL_STYLE_TIP = 0x1000,
};
constexpr uint32_t GM_EVENT_EQUIP_REQUEST = 0x1000019b;  // {item, agent}

// One step of the critically damped spring that eases every doll value.
void GmDollSpring(float* current, float* velocity, float target, float rate, float t);
// The doll's animated backdrop (style 0x400): its colour, in byte units per
// channel, eases toward the target with the camera's spring; its time runs at
// 0.1 per second and wraps at 4096, moving its two texture layers.
struct GmDollBackdrop {
    float rate = 0.25f;
    float colour[4] = {}, velocity[4] = {}, target[4] = {};
    float alpha = 1;
    float time = 0;
};
// A new target from a colour word (its four bytes in memory order); immediate
// jumps there.
void GmDollBackdropSetColor(GmDollBackdrop* b, uint32_t colour, uint32_t immediate);
void GmDollBackdropStep(GmDollBackdrop* b, float t);
// The model colour: the current channels (floored, kept within 0-255) in the
// first three bytes and floor(alpha x 255) in the fourth.
uint32_t GmDollBackdropColor(const GmDollBackdrop* b);
// Texture layer 0 or 1: its translation (0.4 and -0.6 times the time) and scale.
void GmDollBackdropLayer(const GmDollBackdrop* b, uint32_t layer, float* offset, float* scale);
// A focus row: {link id, height offset, fov (+inf automatic), eye lift, face link}.
struct GmDollFocusRow {
    uint32_t linkId;
    float offset, fov, eyeLift;
    uint32_t faceLink;
};
const GmDollFocusRow& GmDollFocus(uint32_t row);
// The equip flags of a slot change for the doll's look flags.
uint32_t GmDollEquipFlags(uint32_t dollFlags, uint32_t immediate);
// The target yaw nearest to `yaw` for the direction angle `a`.
float GmDollFaceYaw(float yaw, float a);
// The doll look flags of the player's own character for its flag byte, the
// instance type and the map flags (0 for anyone else).
uint32_t GmAgentDollVisibility(uint32_t flags8, uint32_t instanceType, uint32_t mapFlags);
// 1 when the mask names a weapon slot (0 or 1); a slot from 2 to 8 for the other.
uint32_t GmItemSlotIsWeapon(uint32_t mask);
uint32_t GmItemSlotLockedForHero(uint32_t mask);

uint32_t GmDoll(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmAgentDoll(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmAgentDollHighlight(FrameMsg* msg, FrWord w, FrWord l);

// Events of this module (0x10000000 + N).
enum : uint32_t {
    GM_DOLL_EVENT_AGENT_MODEL = 0x1000003e,  // {agent}: its model changed
};
