/*
 * Converts between world and compass frame, and keeps the lines and pings shown on the compass.
 * The mouse calls build the player's own line under sender 0 and queue its points; ReceiveLine
 * adds lines from messages and ShowLine a single yellow one. Update drives all of it by time: it
 * ages pings and points, sends the queue and rebuilds m_drawn. The times passed in must come from
 * one millisecond clock, because stored times are compared with later ones.
 */
#include "Products/Zv/Map/CompassCanvas.h"

#include <cmath>
#include <cstring>

namespace {

// Scales world units to fractions of the disc rectangle's side, so that COMPASS_RANGE lands at
// COMPASS_DISC_RADIUS from the centre.
constexpr float kScale = COMPASS_DISC_RADIUS / COMPASS_RANGE;
constexpr float kSideWorld = COMPASS_RANGE / COMPASS_DISC_RADIUS;  // 11076.923
constexpr float kMessageUnit = 96.0f;
// Update's fade-in factor 0.04 is one over this, and its fade-out factor 0.2 is one over
// kPointSeconds; they have to change together.
constexpr uint32_t kPointStepMs = 25;
constexpr uint32_t kSendPeriodMs = 250;
constexpr float kPointSeconds = 5.0f;

}  // namespace

// Shrinks one side to keep height at 1.1 times width: 200 x 110 becomes 100 x 110, and 100 x 200
// becomes 100 x 110.
void CompassMeasure(float width, float height, float out[2]) {
    out[0] = width;
    out[1] = height;
    if (width * 1.1f > height) {
        out[0] = height / 1.1f;
        out[1] = height;
    } else if (width * 1.1f < height) {
        out[0] = width;
        out[1] = width * 1.1f;
    }
}

CompassRect CompassDiscRect(float width, float height, float* side) {
    const float s = std::fmin(width, height / 1.1f);
    if (side) *side = s;
    // The disc rectangle is the square of the side at the bottom of the frame,
    // whatever the frame's proportions: a wider rectangle would distort the disc.
    return {0, height - s, s, height};
}

// Rotates the offset so that the part along view.dir becomes y and the part across it x; a dir of
// {0, 1} leaves the axes as they are. The result is relative to the disc's centre.
Vector2 CompassToDisc(const CompassView& view, Vector2 world) {
    const float dx = (world.x - view.centre.x) * kScale;
    const float dy = (world.y - view.centre.y) * kScale;
    return {dx * view.dir.y - dy * view.dir.x, dx * view.dir.x + dy * view.dir.y};
}

Vector2 CompassToFrame(const CompassView& view, const CompassRect& rect, Vector2 world) {
    const Vector2 c = CompassToDisc(view, world);
    return {(c.x + 0.5f) * rect.Width() + rect.left, (c.y + 0.5f) * rect.Height() + rect.top};
}

// Undoes CompassToFrame, which holds only while view.dir has length 1, as the rotation is inverted
// by its transpose. The rectangle's sides must not be zero.
Vector2 CompassFromFrame(const CompassView& view, const CompassRect& rect, Vector2 point) {
    const float nx = (point.x - rect.left) / rect.Width() - 0.5f;
    const float ny = (point.y - rect.top) / rect.Height() - 0.5f;
    const Vector2& v = view.dir;
    return {view.centre.x + kSideWorld * (v.x * ny + v.y * nx),
            view.centre.y + kSideWorld * (v.y * ny - v.x * nx)};
}

// Pulls a point beyond the radius back along its direction. The centre returns early, so the
// division never meets a zero length.
Vector2 CompassHoldInside(Vector2 point, float radius) {
    const float r2 = point.x * point.x + point.y * point.y;
    if (!(r2 > radius * radius)) return point;
    const float k = radius / std::sqrt(r2);
    return {point.x * k, point.y * k};
}

bool CompassInDisc(const CompassRect& rect, Vector2 point) {
    const float nx = (point.x - rect.left) / rect.Width() - 0.5f;
    const float ny = (point.y - rect.top) / rect.Height() - 0.5f;
    return nx * nx + ny * ny < COMPASS_DISC_RADIUS * COMPASS_DISC_RADIUS;
}

CharCliCompassPoint CompassToMessagePoint(Vector2 world) {
    // The message carries 16 bits a coordinate: keep the value in that range.
    auto q = [](float v) {
        // Rounding to steps of 96 moves a point by up to 48 units on each axis: 250 becomes 3,
        // which reads back as 288.
        const float r = std::nearbyint(v / kMessageUnit);
        // The negated test also catches NaN, which must not reach the integer cast.
        if (!(r >= -32768.0f)) return int32_t(-32768);
        if (r > 32767.0f) return int32_t(32767);
        return int32_t(r);
    };
    return {q(world.x), q(world.y)};
}

Vector2 CompassFromMessagePoint(CharCliCompassPoint p) {
    return {float(p.x) * kMessageUnit, float(p.y) * kMessageUnit};
}

uint32_t CompassLineDecode(const uint8_t* data, uint32_t size, CompassLineMsg* out) {
    auto word = [data](uint32_t at) {
        uint32_t w;
        std::memcpy(&w, data + at, 4);
        return w;
    };
    if (!data || size < 12) return 0;
    const uint32_t count = word(8);
    // The count is bounded first, so the size product cannot overflow. Nothing is written to out
    // before this check passes.
    if (count > CHAR_COMPASS_POINTS_MAX || size != 12 + count * 4) return 0;
    out->sender = word(0);
    out->lineId = word(4);
    out->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = word(12 + i * 4);
        // x is the low half and y the high half, both sign-extended: 0x0002FFFF gives x -1, y 2.
        out->points[i] = {int32_t(int16_t(p & 0xFFFF)), int32_t(int16_t(p >> 16))};
    }
    return 1;
}

CCompassCanvas::CCompassCanvas(CompassSendLine send, uint32_t now)
    : m_send(send), m_freeLineIds{7, 6, 5, 4, 3, 2, 1, 0}, m_lastUpdate(now) {}

// Takes ids from the front while pRelease returns them at the back, so a freed id is reused as
// late as possible. With none free, new numbers are counted up.
uint32_t CCompassCanvas::pTakeLineId() {
    if (m_freeLineIds.empty()) return m_nextLineId++;
    const uint32_t id = m_freeLineIds.front();
    m_freeLineIds.pop_front();
    return id;
}

void CCompassCanvas::pRelease(const Key& key) {
    // Only lines of sender 0 took their id from the pool; returning another sender's id would let
    // two own lines share one.
    if (key.first == 0) m_freeLineIds.push_back(key.second);
    m_lines.erase(key);
}

void CCompassCanvas::pAppendPending(Vector2 world) {
    m_pending.push_back(CompassToMessagePoint(world));
}

void CCompassCanvas::pSend() {
    // The message holds at most 16 points: a long wait sends several batches.
    for (size_t at = 0; at < m_pending.size(); at += CHAR_COMPASS_POINTS_MAX) {
        const size_t n = std::min<size_t>(CHAR_COMPASS_POINTS_MAX, m_pending.size() - at);
        if (m_send) m_send(m_ownLineId, uint32_t(n), m_pending.data() + at);
    }
    m_pending.clear();
}

void CCompassCanvas::MouseDown(const CompassView& view, Vector2 point, uint32_t now) {
    // Queued points go out under m_ownLineId, so a new line must wait until the previous one's
    // points are sent.
    if (!m_pending.empty()) return;
    m_ownLineId = pTakeLineId();
    Line& line = m_lines[{0, m_ownLineId}];
    line.colour = COMPASS_WHITE;
    line.points.clear();
    const Vector2 w = CompassFromFrame(view, m_rect, point);
    // The first point stays as the line's start, while the second follows the mouse until a step
    // is due.
    line.points.push_back({0, 0, w});
    line.points.push_back({0, 0, w});
    m_lastPointTime = now;
    m_drawing = 1;
}

void CCompassCanvas::MouseMove(const CompassView& view, Vector2 point, uint32_t now) {
    if (!m_drawing) return;
    auto it = m_lines.find({0, m_ownLineId});
    if (it == m_lines.end()) return;
    std::vector<Point>& pts = it->second.points;
    const Vector2 w = CompassFromFrame(view, m_rect, point);
    if (now - m_lastPointTime > kPointStepMs) {
        m_lastPointTime = now;
        // The start is queued only once the line really grows. After a press at 0 ms, a move at 10
        // ms just shifts the second point; one at 30 ms adds a third and queues the start and the
        // new point.
        if (m_pending.empty() && pts.size() == 2) pAppendPending(pts[0].world);
        pts.push_back({0, 0, w});
        pAppendPending(w);
    } else if (!pts.empty()) {
        pts.back().world = w;
    }
}

void CCompassCanvas::MouseUp(const CompassView& view, Vector2 point, uint32_t now) {
    (void)now;
    if (!m_drawing) return;
    m_drawing = 0;
    auto it = m_lines.find({0, m_ownLineId});
    // Update drops a line whose points have all aged out, even while the button is held.
    if (it == m_lines.end()) return;
    std::vector<Point>& pts = it->second.points;
    const Vector2 w = CompassFromFrame(view, m_rect, point);
    if (!pts.empty()) pts.back().world = w;
    pAppendPending(w);
    // A plain click: no point was added and only the release point is queued. The queue alone
    // cannot tell, as it also holds one point when a send came just before the release. The queued
    // point still goes out, and ReceiveLine turns a lone point of an unknown line into a ping.
    if (pts.size() < 3 && m_pending.size() == 1) {
        PointPing(w, COMPASS_RED);
        pRelease({0, m_ownLineId});
    }
}

void CCompassCanvas::ReceiveLine(const CompassLineMsg& msg, uint32_t now) {
    const Key key{msg.sender, msg.lineId};
    const uint32_t count = std::min<uint32_t>(msg.count, CHAR_COMPASS_POINTS_MAX);
    auto it = m_lines.find(key);
    if (it == m_lines.end()) {
        if (count == 0) return;
        if (count == 1) {
            PointPing(CompassFromMessagePoint(msg.points[0]), COMPASS_RED);
            return;
        }
        it = m_lines.emplace(key, Line{COMPASS_WHITE, {}}).first;
    }
    for (uint32_t i = 0; i < count; ++i)
        it->second.points.push_back(
            {now + kPointStepMs * (i + 1), 0, CompassFromMessagePoint(msg.points[i])});
}

// The fixed key means a new line replaces the one shown before. A count of 0 leaves an empty line
// that the next Update removes.
void CCompassCanvas::ShowLine(uint32_t count, const Vector2* points) {
    const Key key{0xFFFFFFFFu, 0xFFFFFFFFu};
    m_lines.erase(key);
    Line& line = m_lines[key];
    line.colour = COMPASS_YELLOW;
    for (uint32_t i = 0; i < count; ++i) line.points.push_back({0, 0, points[i]});
}

// The position is a placeholder until Update asks for the agent's. When the list is full the new
// ping is dropped.
void CCompassCanvas::AgentPing(uint32_t agentId, uint32_t colour) {
    if (m_pings.size() >= COMPASS_PINGS_MAX) return;
    m_pings.push_back({0, agentId, colour, {0, 0}, ++m_pingSerial});
}

void CCompassCanvas::PointPing(Vector2 world, uint32_t colour) {
    if (m_pings.size() >= COMPASS_PINGS_MAX) return;
    m_pings.push_back({0, 0, colour, world, ++m_pingSerial});
}

void CCompassCanvas::Update(const CompassView& view, uint32_t now, AgentPosition agentPosition) {
    const uint32_t elapsed = now - m_lastUpdate;
    const float dt = float(elapsed) * 0.001f;

    // Pings: a removed one is replaced by the last, which is handled in its place.
    for (size_t i = 0; i < m_pings.size();) {
        Ping& p = m_pings[i];
        p.age += dt;
        Vector2 at = p.world;
        // Agent id 0 marks a ping at a fixed point. An agent ping goes as soon as its agent has no
        // position, or when no lookup is passed.
        const bool gone = p.agentId && !(agentPosition && agentPosition(p.agentId, &at));
        if (p.age > COMPASS_PING_SECONDS || gone) {
            p = m_pings.back();
            m_pings.pop_back();
            continue;
        }
        p.world = at;
        ++i;
    }

    // The send timer keeps its overrun, so points go out every 250 ms on average.
    if (elapsed < m_sendTimer) {
        m_sendTimer -= elapsed;
    } else {
        const uint32_t over = elapsed - m_sendTimer;
        // With 10 ms left and 30 ms elapsed the overrun is 20, so the next wait is 230 ms.
        m_sendTimer = over < kSendPeriodMs ? kSendPeriodMs - over : 0;
        if (!m_pending.empty()) pSend();
    }
    m_lastUpdate = now;
    m_drawn.clear();

    const float w = m_rect.Width(), h = m_rect.Height();
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        std::vector<Point>& pts = it->second.points;
        DrawnLine d{it->second.colour, {}, {}};
        for (size_t i = 0; i < pts.size();) {
            Point& p = pts[i];
            p.age += dt;
            if (p.age > kPointSeconds) {
                pts.erase(pts.begin() + long(i));
                continue;
            }
            const Vector2 c = CompassHoldInside(CompassToDisc(view, p.world), COMPASS_LINE_RADIUS);
            // Relative to the disc rectangle's own corner: unlike CompassToFrame, left and top are
            // not added.
            d.positions.push_back({(c.x + 0.5f) * w, (c.y + 0.5f) * h});
            float alpha;
            if (it->first.first != 0 && p.due > now) {
                // A received point appears over the last 25 ms before it is due: 10 ms ahead its
                // alpha is 0.6. Its age already runs while it waits.
                alpha = std::fmax(0.0f, 1.0f - float(p.due - now) * 0.04f);
            } else {
                // Fades slowly at first: alpha is 0.75 at 2.5 s and reaches 0 at 5 s, when the
                // point is erased.
                const float f = p.age * 0.2f;
                alpha = std::fmax(0.0f, 1.0f - f * f);
            }
            d.alphas.push_back(alpha);
            ++i;
        }
        if (d.positions.size() >= 2) m_drawn.push_back(std::move(d));
        if (pts.empty()) {
            // The key is copied and the iterator advanced first, because pRelease erases the entry
            // both refer to.
            const Key key = it->first;
            ++it;
            pRelease(key);
            continue;
        }
        ++it;
    }
}
