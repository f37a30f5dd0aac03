/*
 * Keeps the agents of one map, moves them on a clock that only Tick advances, and answers the
 * client's walking and timing messages. Enter fills the agent list and reports it. OnMessage turns
 * walking requests into a target and velocity through WalkTo, and Tick then carries the agents
 * there step by step. Messages the world does not handle itself go to the services in the order
 * they were added. Outgoing messages pass through Send, which logs them.
 */
#include "TsWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Floats travel as their bit pattern in a 32-bit word, so 1.0 is sent as 0x3f800000; pFloat is the
// reverse.
uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// `at` is a byte offset into the message with the code at 0, so the first field is at 4.
float pFloat(const std::vector<uint8_t>& m, size_t at) {
    const uint32_t b = TsWord(m, at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

std::string pNum(float f) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.1f", double(f));
    return buf;
}

// For log lines only: a character outside ASCII becomes a question mark.
std::string pAscii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? char(c) : '?');
    return out;
}

std::string pHex(uint32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%x", code);
    return buf;
}

}  // namespace

// The line is logged even when no send callback is set.
void CTsWorld::Send(const TsPack& message, const std::string& line) {
    Log("game: -> " + line);
    if (m_send) m_send(message);
}

TsWorldAgent* CTsWorld::Find(uint32_t agent) {
    for (TsWorldAgent& a : m_agents)
        if (a.id == agent) return &a;
    return nullptr;
}

bool CTsWorld::Walkable(float x, float y) const {
    // Needed first: comparisons with NaN are false, so such a point would pass the tests below.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (x < map.rect[0] || y < map.rect[1] || x > map.rect[2] || y > map.rect[3]) return false;
    // A wall's border belongs to the wall, while the map's own border can be walked on. An entry
    // without exactly four numbers is ignored.
    for (const std::vector<float>& w : map.walls)
        if (w.size() == 4 && x >= w[0] && y >= w[1] && x <= w[2] && y <= w[3]) return false;
    return true;
}

void CTsWorld::Connect() {
    // Kept in the world's clock, so the latency is counted in whole ticks: an answer after three
    // ticks of 16 ms gives 48.
    m_askedAt = m_clock;
    m_asking = true;
    Send(TsPack(13), "13 frame-time request");
}

void CTsWorld::SendAppears(const TsWorldAgent& a) {
    TsPack m(0x200);
    m.Value(a.id).Value(a.kind).Value(a.player).Value(a.key).Value(a.allegiance);
    m.Value(pBits(a.x)).Value(pBits(a.y)).Value(a.plane);
    // Facing comes before velocity here, but after it in SendMoves.
    m.Value(pBits(a.fx)).Value(pBits(a.fy)).Value(pBits(a.vx)).Value(pBits(a.vy));
    m.Value(a.appearance).Value(a.level).Value(a.primary).Value(a.secondary);
    for (uint32_t w : a.items) m.Value(w);
    m.Text(a.name, 20);
    Send(m, pHex(0x200) + " agent " + std::to_string(a.id) + " appears (" + pAscii(a.name) +
                ") at (" + pNum(a.x) + ", " + pNum(a.y) + ")");
}

void CTsWorld::SendMoves(const TsWorldAgent& a) {
    TsPack m(0x201);
    m.Value(a.id).Value(pBits(a.x)).Value(pBits(a.y)).Value(a.plane);
    m.Value(pBits(a.vx)).Value(pBits(a.vy)).Value(pBits(a.fx)).Value(pBits(a.fy));
    Send(m, pHex(0x201) + " agent " + std::to_string(a.id) + " moves at (" + pNum(a.x) + ", " +
                pNum(a.y) + ") velocity (" + pNum(a.vx) + ", " + pNum(a.vy) + ")");
}

void CTsWorld::Enter(const TsWorldAgent& player, const std::vector<TsWorldAgent>& others) {
    m_agents.clear();
    TsWorldAgent own = player;
    own.x = map.start[0];
    own.y = map.start[1];
    own.player = playerId;
    own.key = 0x30000000u + playerId;
    m_agents.push_back(own);
    for (const TsWorldAgent& o : others) m_agents.push_back(o);
    // Set before the services run, so that they can already look up the controlled agent in
    // OnEnter.
    m_controlled = own.id;

    TsPack i(0x175);
    i.Value(map.mapId).Value(map.mapFile).Value(map.instanceType).Value(map.flags);
    i.Value(map.district).Value(map.region).Value(playerId).Value(map.mission);
    Send(i, pHex(0x175) + " instance: map " + std::to_string(map.mapId) + ", file " +
                pHex(map.mapFile) + ", player " + std::to_string(playerId));
    for (const TsWorldAgent& a : m_agents) SendAppears(a);
    // The agents were reported just above, so one that a service adds here through Appear is
    // reported once, by Appear itself.
    for (ITsWorldService* s : m_services) s->OnEnter(*this);
    Send(TsPack(0x204), pHex(0x204) + " all agents reported");
    TsPack c(0x203);
    c.Value(own.id).Value(playerId);
    Send(c, pHex(0x203) + " controlled agent " + std::to_string(own.id));
}

// Does not test the target; OnMessage does that for a chosen point and Tick for each step. From
// (0, 0) to (300, 400) at speed 288 the length is 500, the facing (0.6, 0.8) and the velocity
// (172.8, 230.4).
void CTsWorld::WalkTo(TsWorldAgent& a, float x, float y, float speed) {
    if (!(speed > 0)) speed = walkSpeed;
    const float dx = x - a.x, dy = y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A target within half a unit counts as reached, which also keeps the division below from
    // dividing by zero.
    if (!(len > 0.5f)) {
        Stop(a);
        return;
    }
    a.fx = dx / len;
    a.fy = dy / len;
    a.vx = a.fx * speed;
    a.vy = a.fy * speed;
    a.tx = x;
    a.ty = y;
    a.walking = true;
    SendMoves(a);
}

// Reports the agent even if it was already standing, which gives the client the server's position
// again.
void CTsWorld::Stop(TsWorldAgent& a) {
    a.walking = false;
    a.vx = a.vy = 0;
    SendMoves(a);
}

void CTsWorld::Appear(const TsWorldAgent& a) {
    m_agents.push_back(a);
    SendAppears(a);
}

// An unknown id changes nothing and sends nothing.
void CTsWorld::Leave(uint32_t agent) {
    for (size_t i = 0; i < m_agents.size(); ++i) {
        if (m_agents[i].id != agent) continue;
        m_agents.erase(m_agents.begin() + long(i));
        TsPack m(0x202);
        m.Value(agent);
        Send(m, pHex(0x202) + " agent " + std::to_string(agent) + " leaves");
        return;
    }
}

void CTsWorld::OnMessage(const std::vector<uint8_t>& m) {
    const uint32_t code = TsWord(m, 0);
    // Null until Enter has run, so the walking cases check it before use.
    TsWorldAgent* own = Find(m_controlled);
    switch (code) {
        case 11: {
            // The latency is the time from the frame-time request to its answer.
            Log("game: <- 11 frame time " + std::to_string(TsWord(m, 4)) + " ms");
            // An answer without a request under way is logged but gets no latency, as there is no
            // matching start time.
            if (!m_asking) return;
            m_asking = false;
            const uint32_t latency = m_clock - m_askedAt;
            TsPack p(14);
            p.Value(latency);
            Send(p, "14 latency " + std::to_string(latency) + " ms");
            return;
        }
        // The position the client sends is not used; the walk starts from where the server has the
        // agent.
        case 68: {
            // Walking along a direction: {x, y, plane, direction x, y, kind}.
            const float dx = pFloat(m, 16), dy = pFloat(m, 20);
            Log("game: <- 68 walk along (" + pNum(dx) + ", " + pNum(dy) + ") kind " +
                std::to_string(TsWord(m, 24)));
            if (!own) return;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (!std::isfinite(len) || !(len > 0)) {
                Stop(*own);
                return;
            }
            // Toward the map's edge along the direction; the clock stops it there.
            const float far = 20000.0f;
            float tx = own->x + dx / len * far, ty = own->y + dy / len * far;
            tx = std::fmax(map.rect[0], std::fmin(map.rect[2], tx));
            ty = std::fmax(map.rect[1], std::fmin(map.rect[3], ty));
            // The target may lie behind a wall; Tick halts the walk in front of it.
            WalkTo(*own, tx, ty);
            for (ITsWorldService* s : m_services) s->OnPlayerWalks(*this);
            return;
        }
        case 69:
        case 79: {
            const float x = pFloat(m, 4), y = pFloat(m, 8);
            Log("game: <- " + std::to_string(code) + " walk to (" + pNum(x) + ", " + pNum(y) + ")");
            if (!own) return;
            if (!Walkable(x, y)) {
                Log("game:    refused: the point is outside the map or in a wall");
                // The stop report tells the client where the agent really stands. The services
                // hear nothing, as no walk began.
                Stop(*own);
                return;
            }
            WalkTo(*own, x, y);
            for (ITsWorldService* s : m_services) s->OnPlayerWalks(*this);
            return;
        }
        case 78:
            Log("game: <- 78 stop at (" + pNum(pFloat(m, 4)) + ", " + pNum(pFloat(m, 8)) + ")");
            if (own) Stop(*own);
            return;
        default:
            break;
    }
    // The first service to return true ends the search; one that acts but returns false lets the
    // later ones see the message too.
    for (ITsWorldService* s : m_services)
        if (s->OnRequest(*this, code, m)) return;
    Log("game: <- " + std::to_string(code) + " (" + std::to_string(m.size()) + " bytes)");
}

void CTsWorld::Tick(uint32_t ms) {
    m_clock += ms;
    // The frame-time request again every few seconds.
    if (!m_asking && m_clock - m_askedAt >= kAskEveryMs) Connect();
    const float dt = float(ms) / 1000.0f;
    for (TsWorldAgent& a : m_agents) {
        // Only wanderers that stand still come here; the new walk's first step follows on the next
        // tick.
        if (!a.walking && !a.round.empty()) {
            // A wanderer rests at each point, then walks to the next at its pace.
            if (m_clock < a.restUntil) continue;
            const std::vector<float>& p = a.round[a.leg % a.round.size()];
            // Moved on when the walk starts, so `leg` names the point after the one being walked
            // to. A wanderer halted by a wall therefore goes on to the following point. Each point
            // needs at least two numbers.
            a.leg = (a.leg + 1) % a.round.size();
            WalkTo(a, p[0], p[1], wanderSpeed);
            continue;
        }
        if (!a.walking) continue;
        const float dx = a.tx - a.x, dy = a.ty - a.y;
        const float left = std::sqrt(dx * dx + dy * dy);
        const float step = std::sqrt(a.vx * a.vx + a.vy * a.vy) * dt;
        // The last step is cut to the target so that the agent does not overshoot: at 288 units a
        // second a 50 ms tick covers 14.4 units, so with 10 left it lands on the target.
        if (step >= left) {
            a.x = a.tx;
            a.y = a.ty;
            Stop(a);  // arrived
            if (!a.round.empty()) a.restUntil = m_clock + wanderRestMs;
            continue;
        }
        // A wall or the map's edge halts the walk before the step that would enter it.
        if (!Walkable(a.x + a.vx * dt, a.y + a.vy * dt)) {
            Stop(a);
            continue;
        }
        // Steps along the way are not reported; the client hears of a walk when it starts and when
        // it stops.
        a.x += a.vx * dt;
        a.y += a.vy * dt;
    }
    // Run after the loop, because a service may add or remove agents, which would break the
    // iteration above.
    for (ITsWorldService* s : m_services) s->OnTick(*this, ms);
}
