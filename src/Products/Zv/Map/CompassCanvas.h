#pragma once
// The compass's geometry and its drawing surface: the compass transform
// between world points and the disc, lines drawn by the player and received
// from the party, and pings.
//
//   CCompassCanvas c(CharCliSendCompassLine);
//   c.MouseDown(p, now);  c.MouseMove(q, now + 30);  c.MouseUp(q, now + 60);
//   c.Update(centre, viewDir, now + 300);        // sends the pending points

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Base/rtl/RtlMath.h"
#include "client/game/CharCliMove.h"

// 4500 world units map to 0.40625 of the compass side.
constexpr float COMPASS_RANGE = 4500.0f;
constexpr float COMPASS_DISC_RADIUS = 0.40625f;
constexpr float COMPASS_LINE_RADIUS = 0.375f;
constexpr uint32_t COMPASS_PINGS_MAX = 8;
constexpr float COMPASS_PING_SECONDS = 3.0f;

// The disc rectangle in frame units with y down: {left, top, right, bottom}.
struct CompassRect {
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// The measure answer: the largest size of height = 1.1 x width within (w, h).
void CompassMeasure(float width, float height, float out[2]);
// The disc rectangle and the side of a frame of width w and height h.
CompassRect CompassDiscRect(float width, float height, float* side);

// The compass transform around centre c with the unit view direction v.
struct CompassView {
    Vector2 centre{0, 0};
    Vector2 dir{1, 0};
};
// Compass coordinates of a world point: the disc is x^2 + y^2 < 0.40625^2.
Vector2 CompassToDisc(const CompassView& view, Vector2 world);
// Frame position (y down) of a world point in the disc rectangle.
Vector2 CompassToFrame(const CompassView& view, const CompassRect& rect, Vector2 world);
// The world point under a frame point of the disc rectangle.
Vector2 CompassFromFrame(const CompassView& view, const CompassRect& rect, Vector2 point);
// A compass point moved onto the circle of the radius when it lies outside it.
Vector2 CompassHoldInside(Vector2 point, float radius);
// Whether a frame point lies inside the disc.
bool CompassInDisc(const CompassRect& rect, Vector2 point);

// Message points: world / 96 rounded to the nearest integer, and back.
CharCliCompassPoint CompassToMessagePoint(Vector2 world);
Vector2 CompassFromMessagePoint(CharCliCompassPoint p);

// A line received from a party member, decoded from the event record
// {u32 sender, u32 line id, u32 count <= 16, count x u32 (i16 x low, i16 y high)}.
struct CompassLineMsg {
    uint32_t sender;
    uint32_t lineId;
    uint32_t count;
    CharCliCompassPoint points[CHAR_COMPASS_POINTS_MAX];
};
// 1 when the bytes hold a whole record with at most 16 points; 0 otherwise.
uint32_t CompassLineDecode(const uint8_t* data, uint32_t size, CompassLineMsg* out);

using CompassSendLine = void (*)(uint32_t lineId, uint32_t count,
                                 const CharCliCompassPoint* points);

class CCompassCanvas {
public:
    struct Point {
        uint32_t due;  // ms; 0 = at once
        float age;     // seconds
        Vector2 world;
    };
    struct Line {
        uint32_t colour;
        std::vector<Point> points;
    };
    struct Ping {
        float age;
        uint32_t agentId;  // 0: a point ping
        uint32_t colour;
        Vector2 world;
        uint32_t serial = 0;  // tells the pings apart while they move in the array
    };
    // One drawn line of this frame: its colour and points in frame units (y down).
    struct DrawnLine {
        uint32_t colour;
        std::vector<Vector2> positions;
        std::vector<float> alphas;
    };
    using Key = std::pair<uint32_t, uint32_t>;

    explicit CCompassCanvas(CompassSendLine send, uint32_t now = 0);

    void SetRect(const CompassRect& rect) { m_rect = rect; }
    const CompassRect& Rect() const { return m_rect; }

    // Drawing with the mouse, at frame points of the disc rectangle.
    void MouseDown(const CompassView& view, Vector2 point, uint32_t now);
    void MouseMove(const CompassView& view, Vector2 point, uint32_t now);
    void MouseUp(const CompassView& view, Vector2 point, uint32_t now);
    // A party member's line; a single point becomes a red ping.
    void ReceiveLine(const CompassLineMsg& msg, uint32_t now);
    // The line that another window shows (yellow), points in world units.
    void ShowLine(uint32_t count, const Vector2* points);

    void AgentPing(uint32_t agentId, uint32_t colour);
    void PointPing(Vector2 world, uint32_t colour);

    // The per-frame update; agentPosition gives the displayed position of a
    // pinged agent (0 when the agent is gone).
    using AgentPosition = uint32_t (*)(uint32_t agentId, Vector2* out);
    void Update(const CompassView& view, uint32_t now, AgentPosition agentPosition = nullptr);

    const std::map<Key, Line>& Lines() const { return m_lines; }
    const std::vector<Ping>& Pings() const { return m_pings; }
    const std::vector<DrawnLine>& Drawn() const { return m_drawn; }
    uint32_t PendingCount() const { return uint32_t(m_pending.size()); }
    uint32_t OwnLineId() const { return m_ownLineId; }
    uint32_t SendTimer() const { return m_sendTimer; }

private:
    uint32_t pTakeLineId();
    void pRelease(const Key& key);
    void pAppendPending(Vector2 world);
    void pSend();

    CompassSendLine m_send;
    CompassRect m_rect{0, 0, 1, 1};
    std::deque<uint32_t> m_freeLineIds;
    uint32_t m_nextLineId = 8;
    uint32_t m_lastPointTime = 0;
    uint32_t m_lastUpdate;
    uint32_t m_drawing = 0;
    uint32_t m_ownLineId = 0;
    uint32_t m_sendTimer = 250;
    std::map<Key, Line> m_lines;
    std::vector<CharCliCompassPoint> m_pending;
    std::vector<Ping> m_pings;
    uint32_t m_pingSerial = 0;
    std::vector<DrawnLine> m_drawn;
};

// Colours as 0xAARRGGBB words.
constexpr uint32_t COMPASS_RED = 0xFFFF0000u;
constexpr uint32_t COMPASS_YELLOW = 0xFFFFFF20u;
constexpr uint32_t COMPASS_WHITE = 0xFFFFFFFFu;
