#pragma once
// Movement of the controlled character: its facing and turning, walking along
// a direction or to a point (moved locally in the agent world, then sent to
// the game server), stopping, the approach stamp of attack and interact
// orders, the compass lines, the camera-inside state bit and the party flag.
// Moving needs a controlled character that may act (state flag 16 clear)
// and is in the agent world.

#include <cstdint>

struct CharCliVector2 {
    float x;
    float y;
};
struct CharCliMapPoint {
    float x;
    float y;
    uint32_t plane;
};

constexpr uint32_t CHAR_STATE_CAMERA_INSIDE = 0x04;

// The map rectangle that walking to a point must stay inside.
void CharCliMoveSetMapRect(float left, float top, float right, float bottom);

// (0, 0) without a controlled character or facing.
void CharCliGetFacing(CharCliVector2* out);
void CharCliSetFacing(const CharCliVector2* dir);
void CharCliTurn(float rate);  // -1 to 1
float CharCliGetTurn();

// Message 68 {x, y, plane, direction x, y, movement kind} when asked to send.
uint32_t CharCliWalkDirection(const CharCliVector2* dir, int32_t forward, float distance,
                              int32_t strafe, bool send);
// Message 69 {x, y, plane} for a point inside the map rectangle.
uint32_t CharCliWalkToPoint(const CharCliMapPoint* point);
// Message 78 {x, y, plane} when the character moved 1 unit or more, or changed
// plane, since the last stop.
uint32_t CharCliStopMoving();

// The character client took an order for the controlled character; kinds 4
// and 50 aimed at a valid agent start the approach (2500 ms).
void CharCliMoveTakeOrder(uint32_t kind, uint32_t targetAgentId);
uint32_t CharCliIsApproaching();

struct CharCliCompassPoint {
    int32_t x;
    int32_t y;
};
constexpr uint32_t CHAR_COMPASS_POINTS_MAX = 16;
// Message 50 {line id, count, count x ((x & 0xffff) | (y << 16))}.
void CharCliSendCompassLine(uint32_t lineId, uint32_t count, const CharCliCompassPoint* points);

// The agent views' state (1: a movement update is not asked for).
void CharCliMoveSetViewState(uint32_t state);
void CharCliSetCameraInside(uint32_t on);
// Whether a movement update was asked for since the last one was taken.
uint32_t CharCliMoveTakeUpdateRequest();

// The party flag {x, y, plane, word}; (+infinity, +infinity) when none.
struct CharCliPartyFlag {
    float x;
    float y;
    uint32_t plane;
    uint32_t word;
};
void CharCliSetPartyFlag(const CharCliPartyFlag* flag);  // null clears
void CharCliGetPartyFlag(CharCliPartyFlag* out);

void CharCliMoveOnConnectionLost();
void CharCliMoveShutdown();
