#pragma once
// The character action frame: a button that stands for one character by
// name and opens, above itself, a small menu of up to five actions for that
// character. A line is chosen by clicking it, or by pressing on the frame,
// dragging onto the line and releasing; the owner is told with code 9 and
// the action kind (0-4).
//
//   const GmCharActionCreate c{0x05, name};   // actions 0 and 2
//   FrCreate(row, 0, 3, GmCharAction, reinterpret_cast<FrWord>(&c), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct GmCharActionCreate {
    uint32_t mask;         // bit k offers action kind k (0-4)
    const char16_t* name;  // the character's name (cut to 19 characters)
};

constexpr uint32_t GM_CHAR_ACTION_KINDS = 5, GM_CHAR_ACTION_NONE = 5;
constexpr uint32_t GM_CHAR_ACTION_NAME_CHARS = 19;
enum : uint32_t {
    GM_CHAR_ACTION_CHILD_MENU = 0,     // the menu while it is open; its lines' ids are the kinds
    GM_CHAR_ACTION_NOTIFY_CHOSEN = 9,  // word 1: the action kind
    GM_CHAR_ACTION_MSG_CLOSED = 65,    // sent to itself when the menu goes
    GM_CHAR_ACTION_LINE_HIGHLIGHT = 64,
};
// The label text of an action kind (0-4).
uint32_t GmCharActionLabel(uint32_t kind);

uint32_t GmCharAction(FrameMsg* msg, FrWord w, FrWord l);
// One line of the menu (create parameter: address of {kind, name}).
struct GmCharActionLineCreate {
    uint32_t kind;
    const char16_t* name;
};
uint32_t GmCharActionLine(FrameMsg* msg, FrWord w, FrWord l);
