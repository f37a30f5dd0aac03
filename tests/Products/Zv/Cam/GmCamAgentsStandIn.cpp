// The agent presentation's calls the camera makes, defined here: the linker
// then takes no object of the agent presentation into the camera tests.

#include "GmCamAgentsStandIn.h"

#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvManager.h"

namespace {

// The result points into the shared table, so it must not be kept past the removal of that agent's
// entry; null means the id has no entry.
const GmCamTestAgent* pFind(uint32_t id) {
    const auto& views = GmCamAgentViews().views;
    const auto it = views.find(id);
    return it == views.end() ? nullptr : &it->second;
}

// The filter is looked up as a whole key, not tested bit by bit. Ids are appended after whatever
// out already holds, and an unlisted filter adds nothing.
void pFound(uint32_t filter, Array<uint32_t>* out) {
    const auto& found = GmCamAgentViews().found;
    if (const auto it = found.find(filter); it != found.end())
        for (uint32_t id : it->second) out->Append(id);
}

}  // namespace

// One table for the whole process: what a test puts in stays for the next one until it is changed.
GmCamTestAgents& GmCamAgentViews() {
    static GmCamTestAgents agents;
    return agents;
}

uint32_t AvIsAgentValid(uint32_t agentId) { return pFind(agentId) ? 1u : 0u; }
// Out is written even for an unknown id, which gives a value-initialised vector.
void AvGetPosition(Vector3* out, uint32_t agentId) {
    const GmCamTestAgent* a = pFind(agentId);
    *out = a ? a->position : Vector3{};
}
void AvGetFacing(Vector2* out, uint32_t agentId) {
    const GmCamTestAgent* a = pFind(agentId);
    *out = a ? a->facing : Vector2{};
}
float AvGetHeight(uint32_t agentId) {
    const GmCamTestAgent* a = pFind(agentId);
    return a ? a->height : 0.0f;
}
uint32_t AvCharDataGetFlags(uint32_t agentId) {
    const GmCamTestAgent* a = pFind(agentId);
    return a ? a->flags : 0u;
}
uint32_t AvGetFocusAgent() { return GmCamAgentViews().focus; }
// Needs its own lookup because pFind returns a const pointer. An unknown id is ignored and creates
// no entry.
void AvSetAlphaTarget(uint32_t agentId, uint8_t alpha) {
    auto& views = GmCamAgentViews().views;
    if (const auto it = views.find(agentId); it != views.end()) it->second.opacity = alpha;
}
void AvFindAgents(uint32_t filter, Array<uint32_t>* out) { pFound(filter, out); }
// The rectangle is ignored, so the listed ids come back wherever their agents' positions lie.
void AvFindAgentsInRect(const GeomRectF*, uint32_t filter, Array<uint32_t>* out) {
    pFound(filter, out);
}
