/*
 * Keeps a context's agents in one array sorted by id and works out where each one is from its last
 * stored motion and the world clock. Every entry point fetches the world through pWorld, which
 * builds it on first use, except the shutdown, which must not create one. Adding, setting motion
 * and advancing time write a base position with its time; position queries extrapolate from that
 * pair and store nothing. Notices go out after the array or the agent has changed, so the
 * procedure sees the new state.
 */
#include "Engine/Agent/Agent.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"

namespace {

// The base position is only right at baseTime, so readers go through pPositionNow, and whoever
// writes base must write baseTime with it.
struct Agent {
    AgentId id;
    uint32_t kind;
    uint32_t clientData;
    uint32_t allegiance;
    // False once the server drops the agent; the entry stays in the array and can still be
    // queried.
    bool reported;
    AgPosition base;  // position at baseTime
    uint32_t baseTime;
    AgVector2 velocity;
    AgVector2 direction;
};

struct World {
    Array<Agent> agents{ArrayStep{64}};  // sorted by id
    uint32_t time = 0;
    bool hasBounds = false;
    AgRect bounds = {};
    MsgConn* connection = nullptr;
    AgNoticeProc notice = nullptr;
};

// The property slot holds an untyped pointer, so this pair fixes the type that is allocated and
// deleted.
void* pCreate() { return new World; }
void pDestroy(void* value) { delete static_cast<World*>(value); }

// The static initialiser registers the create and destroy procedures once per process, before the
// first lookup. A slot that still yields null gets a new world here, so callers need no null
// check.
World* pWorld() {
    static const bool registered = [] {
        PropRegisterCreate(PROP_SLOT_AGENT, pCreate);
        PropRegisterDestroy(PROP_SLOT_AGENT, pDestroy);
        return true;
    }();
    (void)registered;
    auto* world = static_cast<World*>(PropGet(PROP_SLOT_AGENT));
    if (world == nullptr) {
        world = new World;
        PropSet(PROP_SLOT_AGENT, world);
    }
    return world;
}

// Index of the agent, or of where it would go; *found tells which.
uint32_t pSearch(const World* world, AgentId id, bool* found) {
    // Lower-bound search: with ids 3, 7, 9 and id 8, mid 1 moves lo to 2, mid 2 moves hi to 2, and
    // the result is index 2, not found, which is where 8 belongs.
    uint32_t lo = 0, hi = world->agents.Count();
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (world->agents[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < world->agents.Count() && world->agents[lo].id == id;
    return lo;
}

// The pointer goes into the array's storage, so don't keep it across an insertion or removal, nor
// across a notice, whose procedure may change the array.
Agent* pFind(World* world, AgentId id) {
    bool found = false;
    uint32_t i = pSearch(world, id, &found);
    return found ? &world->agents[i] : nullptr;
}

// Agents no longer reported are found too, so the position, direction, velocity and allegiance
// queries still work for them.
Agent& pRequire(World* world, AgentId id) {
    Agent* agent = pFind(world, id);
    ASSERTMSG(agent != nullptr, "Agent: no such agent");
    return *agent;
}

bool pFinite(float v) { return std::isfinite(v); }

float pClamp(float v, float a, float b) {
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

AgPosition pPositionNow(const World* world, const Agent& agent) {
    AgPosition p = agent.base;
    // Unsigned subtraction stays right when the millisecond clock wraps: from baseTime 4294967000
    // to time 704 is 1000 ms, or 1 second.
    float seconds = static_cast<float>(world->time - agent.baseTime) / 1000.0f;
    p.x += agent.velocity.x * seconds;
    p.y += agent.velocity.y * seconds;
    if (world->hasBounds) {
        p.x = pClamp(p.x, world->bounds.left, world->bounds.right);
        p.y = pClamp(p.y, world->bounds.top, world->bounds.bottom);
    }
    return p;
}

void pNotice(World* world, uint32_t notice, AgentId id) {
    if (world->notice != nullptr) world->notice(notice, id);
}

}  // namespace

void AgAdvanceTime(int32_t ms) {
    ASSERTMSG(ms >= 0, "Agent: time runs forward only");
    World* world = pWorld();
    uint32_t now = world->time + static_cast<uint32_t>(ms);
    // Agents stopped by the bounds stay where the bounds hold them: their
    // motion restarts from the held position at the new time.
    world->time = now;
    // Without this step an agent held at an edge would jump once the bounds grew: from x 95 at 10
    // units per second, 2 seconds reach 115, held at 100, and a wider map would then show 115.
    // With no bounds the base is left alone, so rounding does not build up over many small
    // advances.
    if (world->hasBounds) {
        for (Agent& agent : world->agents) {
            agent.base = pPositionNow(world, agent);
            agent.baseTime = now;
        }
    }
}

uint32_t AgWorldGetTime() { return pWorld()->time; }

void AgWorldClear(uint32_t advance) {
    World* world = pWorld();
    if (advance == 1) AgAdvanceTime(0);
    // Each removal gives its notice; a notice procedure may look at the agents
    // still in the world, so an agent leaves before its notice.
    while (world->agents.Count() != 0) {
        // The id is copied out first because Pop ends the entry. Taking the last entry shifts no
        // others, and agents leave from the highest id down.
        AgentId id = world->agents.Last().id;
        world->agents.Pop();
        pNotice(world, AG_NOTICE_REMOVED, id);
    }
    if (advance == 1) AgAdvanceTime(0);
}

// The clock and the bounds survive with either flag value; only the agents go, and with flag 1 the
// two pointers.
void AgWorldReleaseAll(uint32_t flag) {
    World* world = pWorld();
    world->agents.Free();
    if (flag == 1) {
        world->notice = nullptr;
        world->connection = nullptr;
    }
}

void AgWorldSetBounds(const AgRect* bounds) {
    ASSERT(bounds != nullptr);
    // The finite checks are needed besides the order checks, because a comparison with NaN is
    // false and would let it through.
    if (!pFinite(bounds->left) || !pFinite(bounds->top) || !pFinite(bounds->right) ||
        !pFinite(bounds->bottom) || bounds->left >= bounds->right ||
        bounds->top >= bounds->bottom) {
        LogPrintfA(kLogError, "Agent: map bounds (%g, %g, %g, %g) ignored",
                   static_cast<double>(bounds->left), static_cast<double>(bounds->top),
                   static_cast<double>(bounds->right), static_cast<double>(bounds->bottom));
        return;
    }
    World* world = pWorld();
    // No agent is touched here: queries clamp to the new bounds at once, and the next
    // AgAdvanceTime stores the clamped positions.
    world->bounds = *bounds;
    world->hasBounds = true;
}

void AgSetGameConnection(MsgConn* connection) { pWorld()->connection = connection; }

MsgConn* AgGetGameConnection() { return pWorld()->connection; }

void AgWorldSetNoticeProc(AgNoticeProc proc) { pWorld()->notice = proc; }

uint32_t AgAgentIsValid(AgentId agent) {
    const Agent* a = pFind(pWorld(), agent);
    return a != nullptr && a->reported ? 1u : 0u;
}

// Also answers 1 for an agent that AgAgentIsValid calls invalid because it is no longer reported.
// Either output pointer may be null.
uint32_t AgAgentGetClientData(AgentId agent, uint32_t* kind, uint32_t* clientData) {
    const Agent* a = pFind(pWorld(), agent);
    if (a == nullptr) return 0;
    if (kind != nullptr) *kind = a->kind;
    if (clientData != nullptr) *clientData = a->clientData;
    return 1;
}

void AgAgentGetPosition(AgPosition* out, AgentId agent) {
    ASSERT(out != nullptr);
    World* world = pWorld();
    *out = pPositionNow(world, pRequire(world, agent));
}

void AgAgentGetPosition2d(AgVector2* out, AgentId agent) {
    ASSERT(out != nullptr);
    World* world = pWorld();
    AgPosition p = pPositionNow(world, pRequire(world, agent));
    out->x = p.x;
    out->y = p.y;
}

void AgAgentGetDirection(AgVector2* out, AgentId agent) {
    ASSERT(out != nullptr);
    *out = pRequire(pWorld(), agent).direction;
}

void AgAgentGetVelocity(AgVector2* out, AgentId agent) {
    ASSERT(out != nullptr);
    *out = pRequire(pWorld(), agent).velocity;
}

uint32_t AgAgentGetAllegiance(AgentId agent) { return pRequire(pWorld(), agent).allegiance; }

uint32_t AgWorldAddAgent(const AgAgentInfo* info) {
    ASSERT(info != nullptr);
    World* world = pWorld();
    // The checks come before any change, so a refused agent leaves the world as it was. The plane
    // and word of the position are stored unchecked.
    if (info->id == 0 || !pFinite(info->position.x) || !pFinite(info->position.y) ||
        !pFinite(info->velocity.x) || !pFinite(info->velocity.y) || !pFinite(info->direction.x) ||
        !pFinite(info->direction.y)) {
        LogPrintfA(kLogError, "Agent: agent %u with bad values ignored", info->id);
        return 0;
    }
    bool found = false;
    uint32_t at = pSearch(world, info->id, &found);
    if (found && world->agents[at].reported) {
        LogPrintfA(kLogError, "Agent: agent %u added twice, ignored", info->id);
        return 0;
    }
    if (found) {
        // An agent held as unreported is reported again: it takes the new
        // values and is valid once more (its views never left).
        Agent& a = world->agents[at];
        a.kind = info->kind;
        a.clientData = info->clientData;
        a.allegiance = info->allegiance;
        a.reported = true;
        a.base = info->position;
        a.baseTime = world->time;
        a.velocity = info->velocity;
        a.direction = info->direction;
        return 1;
    }
    Agent agent{};
    agent.id = info->id;
    agent.kind = info->kind;
    agent.clientData = info->clientData;
    agent.allegiance = info->allegiance;
    agent.reported = true;
    agent.base = info->position;
    agent.baseTime = world->time;
    agent.velocity = info->velocity;
    agent.direction = info->direction;
    // Inserting at the index from pSearch keeps the array sorted, which the binary search depends
    // on; nothing may change the array between the two.
    world->agents.Insert(at, agent);
    pNotice(world, AG_NOTICE_ADDED, info->id);
    return 1;
}

// An agent no longer reported also takes the new motion, but stays unreported. The position is
// stored as given, even outside the bounds, and is clamped when read or at the next advance.
uint32_t AgAgentSetMotion(AgentId agent, const AgPosition* position, const AgVector2* velocity,
                          const AgVector2* direction) {
    ASSERT(position != nullptr && velocity != nullptr && direction != nullptr);
    World* world = pWorld();
    Agent* a = pFind(world, agent);
    if (a == nullptr) {
        LogPrintfA(kLogError, "Agent: motion of unknown agent %u ignored", agent);
        return 0;
    }
    if (!pFinite(position->x) || !pFinite(position->y) || !pFinite(velocity->x) ||
        !pFinite(velocity->y) || !pFinite(direction->x) || !pFinite(direction->y)) {
        LogPrintfA(kLogError, "Agent: motion of agent %u with bad values ignored", agent);
        return 0;
    }
    a->base = *position;
    a->baseTime = world->time;
    a->velocity = *velocity;
    a->direction = *direction;
    return 1;
}

uint32_t AgWorldRemoveAgent(AgentId agent) {
    World* world = pWorld();
    Agent* a = pFind(world, agent);
    if (a == nullptr || !a->reported) {
        LogPrintfA(kLogError, "Agent: removal of unknown agent %u ignored", agent);
        return 0;
    }
    // The entry stays in place, so a later AgWorldAddAgent with this id revives it instead of
    // inserting a second one.
    a->reported = false;
    pNotice(world, AG_NOTICE_UNREPORTED, agent);
    return 1;
}

uint32_t AgWorldGetAgentCount() { return pWorld()->agents.Count(); }

void AgWorldShutdown() {
    auto* world = static_cast<World*>(PropGet(PROP_SLOT_AGENT));
    if (world == nullptr) return;
    // The slot is emptied before the delete, so a later pWorld call gets a fresh world and not the
    // freed one.
    PropSet(PROP_SLOT_AGENT, nullptr);
    delete world;
}
