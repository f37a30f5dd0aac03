/*
 * Keeps the server's featured agents and publishes those that are currently valid. The two lists
 * are separate so that an agent missing at one update can reappear at a later one without the
 * server sending it again. Setting the featured agents broadcasts nothing; ChCliObserverUpdate
 * does that.
 */
#include "client/game/ChCliObserver.h"

#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "client/game/CharCli.h"

namespace {

struct State {
    std::vector<uint32_t> featured;  // as the server sent them
    std::vector<uint32_t> list;      // the published list
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

}  // namespace

void ChCliObserverSetFeatured(uint32_t count, const uint32_t* agentIds) {
    if (count > CH_OBSERVER_FEATURED_MAX) {
        LogPrintfA(kLogError, "ChCli: %u featured agents ignored", count);
        return;
    }
    pS().featured.assign(agentIds, agentIds + count);
}

void ChCliObserverUpdate() {
    State& s = pS();
    s.list.clear();
    for (uint32_t id : s.featured)
        if (AgAgentIsValid(id)) s.list.push_back(id);
    // With no valid agent the event still goes out, with count 0 and a null address.
    const uintptr_t record[] = {
        s.list.size(), reinterpret_cast<uintptr_t>(s.list.empty() ? nullptr : s.list.data())};
    CharCliBroadcast(CH_EVENT_OBSERVER_FEATURED, reinterpret_cast<uintptr_t>(record), 0);
}

void ChCliObserverShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
