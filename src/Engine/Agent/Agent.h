#pragma once
// The agent world of an event context (service slot 2): the agents that the
// game server reports (characters, gadgets, ...), each with a position, a
// planar velocity and a facing direction, moved along by the world's own
// clock. Positions are those at the world's current time: the position last
// reported plus the velocity (units per second) times the world time passed
// since, kept inside the world's bounds once bounds are set.
//
// The world holds two agent sets: agents still reported by the server, and
// agents the server has stopped reporting that still exist until cleared or
// released (AgAgentIsValid tells them apart). Adding and removing an agent
// gives a notice to the procedure the presentation registers.
//
// The agent messages' handlers fill the world through AgWorldAddAgent,
// AgAgentSetMotion and AgWorldRemoveAgent; their values come from the
// server, so a bad id or a non-finite number is logged and ignored. Queries
// about an agent that does not exist are the caller's fault (asserted).

#include <cstdint>

struct MsgConn;

using AgentId = uint32_t;

// A position: x and y, the plane (0 = ground) and one more word.
struct AgPosition {
    float x;
    float y;
    uint32_t plane;
    uint32_t word;
};

struct AgVector2 {
    float x;
    float y;
};

// A map rectangle in world units.
struct AgRect {
    float left;
    float top;
    float right;
    float bottom;
};

// Agent kinds of the client data.
enum : uint32_t {
    AG_KIND_CHARACTER = 1,
    AG_KIND_GADGET = 2,
    AG_KIND_ITEM = 3,  // an item lying on the ground; its key is the item id
};

// Notices of the world.
enum : uint32_t {
    AG_NOTICE_ADDED = 1,       // the agent joined the world
    AG_NOTICE_REMOVED = 2,     // the agent left the world (cleared)
    AG_NOTICE_UNREPORTED = 3,  // the server stopped reporting the agent
};
using AgNoticeProc = void (*)(uint32_t notice, AgentId agent);

// ---- The world -------------------------------------------------------------------

// Advances the world's clock by ms (not negative) and moves the agents.
void AgAdvanceTime(int32_t ms);
// The world's clock in ms since the world began.
uint32_t AgWorldGetTime();
// Removes every agent of both sets, each with its AG_NOTICE_REMOVED notice;
// with advance 1 the clock advances by 0 ms before and after.
void AgWorldClear(uint32_t advance);
// Releases every agent without notices (flag 1 at quit, which also forgets
// the notice procedure and the game connection).
void AgWorldReleaseAll(uint32_t flag);
// The new map's rectangle; positions stay inside it. An empty or non-finite
// rectangle (outside input) is logged and ignored.
void AgWorldSetBounds(const AgRect* bounds);
// The game-server connection for the agent messages' sends, or 0.
void AgSetGameConnection(MsgConn* connection);
MsgConn* AgGetGameConnection();
// The procedure that receives the world's notices (null: none).
void AgWorldSetNoticeProc(AgNoticeProc proc);

// ---- Agents ----------------------------------------------------------------------

// 1 when the agent exists and is still reported, else 0.
uint32_t AgAgentIsValid(AgentId agent);
// 0 when the world does not know the agent; else 1 with its kind and client data.
uint32_t AgAgentGetClientData(AgentId agent, uint32_t* kind, uint32_t* clientData);
// The agent must exist for these.
void AgAgentGetPosition(AgPosition* out, AgentId agent);
void AgAgentGetPosition2d(AgVector2* out, AgentId agent);
void AgAgentGetDirection(AgVector2* out, AgentId agent);
void AgAgentGetVelocity(AgVector2* out, AgentId agent);
// The agent's allegiance as a four-character code.
uint32_t AgAgentGetAllegiance(AgentId agent);

// ---- Filling the world (the agent messages' handlers) ---------------------------

struct AgAgentInfo {
    AgentId id;
    uint32_t kind;
    uint32_t clientData;
    uint32_t allegiance;
    AgPosition position;
    AgVector2 direction;
    AgVector2 velocity;
};
// Adds a reported agent at the world's current time; an agent the world holds
// as unreported is revived with the new values (no notice: it never left).
// 0 (logged) when the id is 0 or already reported or a number is not finite.
uint32_t AgWorldAddAgent(const AgAgentInfo* info);
// New position (at the world's current time), velocity and direction of an
// agent. 0 (logged) for an unknown agent or a non-finite number.
uint32_t AgAgentSetMotion(AgentId agent, const AgPosition* position, const AgVector2* velocity,
                          const AgVector2* direction);
// The server stopped reporting the agent: it stays in the world, no longer
// valid. 0 (logged) for an unknown or already unreported agent.
uint32_t AgWorldRemoveAgent(AgentId agent);
// The number of agents in the world (both sets).
uint32_t AgWorldGetAgentCount();

// Frees the world of the current context (tests; the context's destroyer
// does the same).
void AgWorldShutdown();
