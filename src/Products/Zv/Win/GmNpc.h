#pragma once
// The NPC interaction window "NPCInteract": a character's or a gadget's
// dialogue text, its speaker's name and a column of answer options; some
// options are buttons along the bottom. The window sends the first answer
// the player chooses to the game server (character: game message 0x42,
// gadget: 0x5A) and ignores the rest. The game view opens it from its window
// table with the dialogue record {kind, agent id, text}.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// The dialogue record (kind 0 gadget, 1 character).
struct GmNpcDialogue {
    // Words of pointer size: the dialogue client's record is three such words.
    uintptr_t kind;
    uintptr_t agentId;
    const char16_t* text;
};

// One answer option (the option event's record).
struct GmNpcOption {
    uint32_t kind;  // icon and placement, below GM_NPC_OPTION_KINDS
    EncodedText text;
    uint32_t value;  // the answer sent
    uint32_t extra;  // kind 27: the skill id; kind 28: the web address number
};

enum : uint32_t {
    GM_NPC_OPTION_KINDS = 29,
    GM_NPC_KIND_BUTTON = 12,           // a button along the bottom
    GM_NPC_KIND_SKILL = 27,            // a skill image with the skill's tip
    GM_NPC_KIND_WEB = 28,              // opens a web page before answering
    GM_NPC_ANSWER_CLOSE = 128,         // closes the window without an answer
    GM_NPC_EVENT_OPTION = 0x100000a0,  // word 1: const GmNpcOption*
    GM_NPC_EVENT_URL_OTHER = 0x1000017a,
    GM_NPC_EVENT_URL_OPENED = 0x1000017b,
    GM_NPC_MSG_ANSWER = 64,  // word 1: the answer value (to the content through the view)
};

// Children of the window, the content and an option line.
enum : uint32_t {
    GM_NPC_CHILD_NAME = 0,
    GM_NPC_CHILD_BUTTON = 1,
    GM_NPC_CHILD_VIEW = 2,
    GM_NPC_CONTENT_TEXT = 0,
    GM_NPC_CONTENT_EVENT_OPTION = 1,
    GM_NPC_CONTENT_LIST_OPTION = 2,
    GM_NPC_LINE_TEXT = 0,
    GM_NPC_LINE_ICON = 1,
    GM_NPC_LINE_SKILL = 2,
};

uint32_t GmNpc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmNpcContent(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmNpcOptionLine(FrameMsg* msg, FrWord w, FrWord l);
// The icon of an option kind: list 0 (A) or 1 (B) and its even cell; false
// for kinds without an icon.
bool GmNpcOptionIcon(uint32_t kind, uint32_t* list, uint32_t* cell);
