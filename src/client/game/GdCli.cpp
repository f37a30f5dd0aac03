/*
 * Keeps gadget kinds by gadget id and gadget agents by agent id, both in one property slot that
 * GdCliShutdown deletes. An agent stores just the id of its kind, and the kind's row is looked up
 * when a name is asked for, so kinds and agents may arrive in either order. Dialogue is broadcast
 * only for agents in the table.
 */
#include "client/game/GdCli.h"

#include <map>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"

namespace {

struct Gadget {
    uint32_t gadgetId = 0;
    std::u16string name;
};

struct State {
    std::map<uint32_t, GdCliGadgetRowRec> rows;
    std::map<uint32_t, Gadget> agents;
};

State& pS() { return PropSlotValue<State, PROP_SLOT_GADGET>(); }

// max counts the terminator: with max 64 a text of 70 units is cut to 63. Null text gives an empty
// string.
std::u16string pBounded(const char16_t* text, uint32_t max) {
    std::u16string out;
    for (uint32_t i = 0; text && i + 1 < max && text[i]; ++i) out.push_back(text[i]);
    return out;
}

}  // namespace

void GdCliShutdown() { PropSlotDelete<State, PROP_SLOT_GADGET>(); }

void GdCliGadgetSetRow(uint32_t gadgetId, const GdCliGadgetRowRec* row) {
    ASSERT(row != nullptr);
    if (gadgetId >= GD_GADGETS_MAX) {
        LogPrintfA(kLogError, "GdCli: gadget kind %u ignored", gadgetId);
        return;
    }
    GdCliGadgetRowRec& r = pS().rows[gadgetId];
    r = *row;
    // GdCliGadgetGetName hands this array out as a C string, so it must end within the field.
    r.name[GD_NAME_CHARS - 1] = 0;
}

const GdCliGadgetRowRec* GdCliGadgetRow(uint32_t gadgetId) {
    const auto& rows = pS().rows;
    auto it = rows.find(gadgetId);
    return it == rows.end() ? nullptr : &it->second;
}

void GdCliAgentSet(uint32_t agentId, uint32_t gadgetId, const char16_t* name) {
    if (agentId == 0 || gadgetId >= GD_GADGETS_MAX) {
        LogPrintfA(kLogError, "GdCli: gadget agent %u of kind %u ignored", agentId, gadgetId);
        return;
    }
    Gadget& g = pS().agents[agentId];
    g.gadgetId = gadgetId;
    g.name = pBounded(name, GD_NAME_CHARS);
}

void GdCliAgentRemove(uint32_t agentId) { pS().agents.erase(agentId); }

uint32_t GdCliAgentIsGadget(uint32_t agentId) { return pS().agents.count(agentId) ? 1u : 0u; }

// 0 is also a valid gadget id, so only GdCliAgentIsGadget tells kind 0 from an agent that is no
// gadget.
uint32_t GdCliAgentGetGadgetId(uint32_t agentId) {
    auto it = pS().agents.find(agentId);
    return it == pS().agents.end() ? 0u : it->second.gadgetId;
}

const char16_t* GdCliGadgetGetName(uint32_t agentId) {
    auto it = pS().agents.find(agentId);
    ASSERTMSG(it != pS().agents.end(), "GdCli: the agent is no gadget");
    if (!it->second.name.empty()) return it->second.name.c_str();
    const GdCliGadgetRowRec* row = GdCliGadgetRow(it->second.gadgetId);
    return row ? row->name : u"";
}

const char16_t* GdCliAgentGetName(uint32_t agentId) { return GdCliGadgetGetName(agentId); }

void GdCliOnDialogue(uint32_t agentId, const char16_t* text) {
    if (!GdCliAgentIsGadget(agentId)) {
        LogPrintfA(kLogError, "GdCli: dialogue of non-gadget agent %u ignored", agentId);
        return;
    }
    // The record lives on the stack, so its address is good only during the broadcast.
    const uintptr_t rec[] = {0, agentId, reinterpret_cast<uintptr_t>(text ? text : u"")};
    GameBroadcast(GD_EVENT_DIALOGUE, reinterpret_cast<uintptr_t>(rec), 0);
}
