#pragma once
// The game server's side of a map for one play connection: the agents, their
// positions and the world's own clock, the entering sequence and the
// dispatch of the client's requests. It is the authority on movement: the
// controlled agent walks where the client asks at a fixed speed, stopping on
// arrival; a point outside the map or inside one of its walls is refused;
// wandering agents walk their rounds on the world's clock. Every message sent
// and received is logged as one line. The layouts are those of
// docs/game-protocol.md, written here apart from the client.
//
//   CTsWorld world(send, log);
//   world.map = ...; world.AddService(&myService);  // before Enter
//   world.Connect();              // 13: the frame-time request
//   world.Enter(player);          // 0x175, the agents, services, 0x204, 0x203
//   world.OnMessage(packed);      // each message the client sent
//   world.Tick(ms);               // the world's clock
//
// Extension hook for other services (character sheet, items, quests ...):
// derive from ITsWorldService and AddService it before Enter. OnEnter runs
// in the entering sequence after the agents are reported and before "all
// reported" (0x204), so whatever it sends is there when the view starts;
// OnRequest sees every client message the world itself does not answer
// (return true when handled); OnTick follows the world's clock. A service
// sends through world.Send (which logs) and may read world.Agents().

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TsAuthPeer.h"

class CTsWorld;

class ITsWorldService {
public:
    virtual ~ITsWorldService() = default;
    virtual void OnEnter(CTsWorld& world) { (void)world; }
    virtual bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) {
        (void)world, (void)code, (void)message;
        return false;
    }
    virtual void OnTick(CTsWorld& world, uint32_t ms) { (void)world, (void)ms; }
    // The player walked the controlled agent (68, 69 or 79) after the world
    // moved it: an approach a service walks ends here.
    virtual void OnPlayerWalks(CTsWorld& world) { (void)world; }
};

// A map as the server knows it: the instance words and the walkable rectangle.
struct TsWorldMap {
    uint32_t mapId = 0;
    uint32_t mapFile = 0x3510;
    uint32_t instanceType = 1;  // 0 outpost, 1 explorable area
    uint32_t flags = 2;         // bit 1 live instance, bit 2 developer instance
    uint32_t district = 1, region = 2, mission = 0;
    float rect[4] = {-3072, -3072, 3072, 3072};  // left, top, right, bottom
    // Walls of the path map as rectangles {left, top, right, bottom}.
    std::vector<std::vector<float>> walls;
    float start[2] = {-1000, 0};
};

struct TsWorldAgent {
    uint32_t id = 0;
    uint32_t kind = 1;  // 1 character, 2 gadget
    uint32_t player = 0;
    uint32_t key = 0;
    uint32_t allegiance = 1;
    float x = 0, y = 0;
    uint32_t plane = 0;
    float fx = 0, fy = 1, vx = 0, vy = 0;
    uint32_t appearance = 0, level = 1, primary = 0, secondary = 0;
    uint32_t items[5] = {};
    std::u16string name;
    // Walking: toward (tx, ty) while `walking`; a wanderer's round of points.
    bool walking = false;
    float tx = 0, ty = 0;
    std::vector<std::vector<float>> round;
    size_t leg = 0;
    uint32_t restUntil = 0;  // a wanderer rests at its point until this clock
};

class CTsWorld {
public:
    using SendProc = std::function<void(const TsPack&)>;
    using LogProc = std::function<void(const std::string&)>;
    CTsWorld(SendProc send, LogProc log) : m_send(std::move(send)), m_log(std::move(log)) {}

    TsWorldMap map;
    uint32_t playerId = 1;
    float walkSpeed = 288.0f;  // units per second
    // A wanderer's pace and its rest at each point of its round.
    float wanderSpeed = 120.0f;
    uint32_t wanderRestMs = 2500;

    void AddService(ITsWorldService* service) { m_services.push_back(service); }
    // The frame-time request (13), sent again every 5 s of the world's clock;
    // its answer 11 gets the latency 14, the milliseconds between them.
    void Connect();
    // The entering sequence: the instance, the player's own character (its
    // id becomes the controlled agent) at the map's start, the others, the
    // services' messages, all reported, the controlled agent.
    void Enter(const TsWorldAgent& player, const std::vector<TsWorldAgent>& others);
    // One message from the client (packed, code first).
    void OnMessage(const std::vector<uint8_t>& message);
    // Advances the world's clock: walkers and wanderers move.
    void Tick(uint32_t ms);

    // Sends one message, logging it with its name.
    void Send(const TsPack& message, const std::string& line);
    void Log(const std::string& line) const {
        if (m_log) m_log(line);
    }
    std::vector<TsWorldAgent>& Agents() { return m_agents; }
    TsWorldAgent* Find(uint32_t agent);
    uint32_t Controlled() const { return m_controlled; }
    uint32_t Clock() const { return m_clock; }
    // Whether a point may be walked to: inside the map and no wall.
    bool Walkable(float x, float y) const;
    // An agent walks toward a point at the walking speed (or the speed
    // given), or stops there (its facing as it stands); each is reported (0x201).
    void WalkTo(TsWorldAgent& a, float x, float y, float speed = 0);
    void Stop(TsWorldAgent& a);
    // An agent joins the map after entry (0x200) or goes from it (0x202).
    // Either invalidates the pointers Find and Agents gave.
    void Appear(const TsWorldAgent& a);
    void Leave(uint32_t agent);

private:
    void SendAppears(const TsWorldAgent& a);
    void SendMoves(const TsWorldAgent& a);
    SendProc m_send;
    LogProc m_log;
    std::vector<ITsWorldService*> m_services;
    std::vector<TsWorldAgent> m_agents;
    uint32_t m_controlled = 0;
    uint32_t m_clock = 0;
    // The frame-time request under way and when it was sent.
    static constexpr uint32_t kAskEveryMs = 5000;
    bool m_asking = false;
    uint32_t m_askedAt = 0;
};
