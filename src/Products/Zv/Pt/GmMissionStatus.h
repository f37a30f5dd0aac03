#pragma once
// The mission status area of the game view: the mission's score box above
// up to three entries, each a box with a message, an optional clock and up
// to three buttons. Entry 1 shows party notices (a countdown or the party
// leader's name), entry 2 tournament notices, entry 3 the mission clock.
//
//   FrCreate(view, 0, 84, GmMissionStatus, 0, u"MissionStatus");

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    GM_MSTATUS_SCORE = 0,
    GM_MSTATUS_PARTY = 1,
    GM_MSTATUS_TOURNAMENT = 2,
    GM_MSTATUS_CLOCK = 3,
};
// Children of an entry.
enum : uint32_t {
    GM_MSTATUS_BTN_READY = 0,   // text 1210
    GM_MSTATUS_BTN_CANCEL = 1,  // text 24
    GM_MSTATUS_BTN_OTHER = 2,   // text 63139
    GM_MSTATUS_CLOCK_TEXT = 3,
    GM_MSTATUS_MESSAGE = 4,
};
// Entry flags.
enum : uint32_t {
    GM_MSTATUS_RED = 1,
    GM_MSTATUS_WITH_READY = 2,
    GM_MSTATUS_READY_DIM = 4,
    GM_MSTATUS_WITH_CANCEL = 8,
    GM_MSTATUS_TIP_LOOK = 16,
    GM_MSTATUS_LEADER = 32,
    GM_MSTATUS_WITH_OTHER = 64,
};
enum : uint32_t {
    GM_MSTATUS_CLOCK_NONE = 0,
    GM_MSTATUS_COUNTDOWN = 1,
    GM_MSTATUS_COUNT_UP = 2,
    GM_MSTATUS_MISSION_CLOCK = 3,
};
enum : uint32_t {
    GM_MSTATUS_EVT_CLOCK_START = 0x10000091,
    GM_MSTATUS_EVT_CLOCK_END = 0x10000090,
    GM_MSTATUS_EVT_PARTY_NOTICE = 0x1000012a,
    GM_MSTATUS_EVT_TOURNAMENT = 0x1000013a,
    GM_MSTATUS_EVT_PARTY_LEFT = 0x1000012d,
    GM_MSTATUS_EVT_LEADER = 0x10000115,
    GM_MSTATUS_EVT_OTHER_ENABLE = 0x10000186,
    GM_MSTATUS_EVT_READY_PRESSED = 0x100001a0,
    GM_MSTATUS_EVT_OTHER_PRESSED = 0x10000185,
    GM_MSTATUS_EVT_OTHER_QUERY = 0x10000184,
};
// Seconds of a countdown at or below which the ready button dims.
constexpr double GM_MSTATUS_DIM_SECONDS = 30.0;

// Class message 64 of an entry.
struct GmMissionEntryRecord {
    uint32_t value;  // seconds of a countdown
    uint32_t zero;
    uint32_t flags;
    EncodedText message;
    uint32_t clockMode;
    uint32_t id;
};

// Payloads of the events the container follows.
struct GmMissionClockStart {  // GM_MSTATUS_EVT_CLOCK_START
    uint32_t boxed;
    uint32_t noClock;
    EncodedText text;
};
struct GmMissionPartyNotice {  // GM_MSTATUS_EVT_PARTY_NOTICE
    EncodedText text;
    uint32_t withButton;
    uint32_t seconds;
};
struct GmMissionTournamentNotice {  // GM_MSTATUS_EVT_TOURNAMENT
    EncodedText text;
    uint32_t options;
    uint32_t id;
    uint32_t seconds;
};

// The flags of a tournament notice's options (2 cancel, 4 the other
// button, 1 the red ready button).
uint32_t GmMissionStatusTournamentFlags(uint32_t options);
// An entry's clock value in seconds and flags (0 without the entry).
double GmMissionStatusGetTime(FrameId entry);
uint32_t GmMissionStatusGetFlags(FrameId entry);
// Advances an entry's clock as its timer does.
void GmMissionStatusStep(FrameId entry, float seconds);

uint32_t GmMissionStatus(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmMissionStatusEntry(FrameMsg* msg, FrWord w, FrWord l);
