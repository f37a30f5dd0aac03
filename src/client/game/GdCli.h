#pragma once
// The gadget client: the gadget kinds (rows by gadget id) and the gadget
// agents of the world with their kind and own name. The receive side fills
// them through GdCliGadgetSetRow and GdCliAgentSet; the gadget dialogue is
// broadcast as event 0x100000a3 {record {kind 0, gadget agent, text}}.

#include <cstdint>

#include "client/game/GameBroadcast.h"

constexpr uint32_t GD_NAME_CHARS = 64;        // encoded name words, terminator included
constexpr uint32_t GD_GADGETS_MAX = 0x10000;  // gadget ids below this

enum : uint32_t {
    GD_EVENT_DIALOGUE = 0x100000a3,
};

struct GdCliGadgetRowRec {
    uint32_t modelFileId;
    uint32_t flags;
    uint8_t scalePercent;
    char16_t name[GD_NAME_CHARS];  // the kind's encoded name
};

void GdCliShutdown();

// A gadget kind; an id of GD_GADGETS_MAX or more is logged and ignored.
void GdCliGadgetSetRow(uint32_t gadgetId, const GdCliGadgetRowRec* row);
// The row of a gadget kind, null when unknown.
const GdCliGadgetRowRec* GdCliGadgetRow(uint32_t gadgetId);
// A gadget agent: its kind and its own encoded name (null or empty = none).
void GdCliAgentSet(uint32_t agentId, uint32_t gadgetId, const char16_t* name);
void GdCliAgentRemove(uint32_t agentId);
uint32_t GdCliAgentIsGadget(uint32_t agentId);
uint32_t GdCliAgentGetGadgetId(uint32_t agentId);
// The gadget's encoded name: its own, else its kind's (empty when the kind is
// unknown). A non-gadget agent is fatal.
const char16_t* GdCliGadgetGetName(uint32_t agentId);
const char16_t* GdCliAgentGetName(uint32_t agentId);
// A gadget's dialogue text for the interface; an agent that is no gadget is
// logged and ignored.
void GdCliOnDialogue(uint32_t agentId, const char16_t* text);
