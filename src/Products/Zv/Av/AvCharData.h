#pragma once
// Per-agent character data: the guild, professions, level, team colour,
// posture, energy and health, and state flags that the character client
// reports for each character agent, kept whether or not the agent has a view
// (a view copies it when it is made). Records are kept by agent id in a
// sparse map, so an agent id from the server never sizes an array.

#include <cstdint>

// A displayed vital (energy or health) as fractions of its maximum.
struct AvVital {
    float currentRate;  // per second, applied to current
    float rate;         // per second, applied to target
    float current;
    float target;
    uint32_t maximum;
};

namespace IAgentView {

struct CCharData {
    uint16_t guildId = 0;
    uint8_t primaryProfession = 0;
    uint8_t secondaryProfession = 0;
    uint8_t level = 255;  // 255: not reported yet
    uint8_t teamColor = 0;
    uint8_t posture = 0;
    AvVital energy{0.0f, 0.0f, 1.0f, 1.0f, 0};
    AvVital health{0.0f, 0.0f, 1.0f, 1.0f, 0};
    uint32_t flags = 0;
};

}  // namespace IAgentView

// Character state flags.
enum : uint32_t {
    AV_CHAR_TEXMODE3 = 0x4,
    AV_CHAR_ALT_MOVEMENT = 0x8,
    AV_CHAR_DEAD = 0x10,
    AV_CHAR_EFFECT6 = 0x200,
    AV_CHAR_POSED = 0x1000,
    AV_CHAR_ALT_IDLE1 = 0x2000,
    AV_CHAR_ALT_IDLE0 = 0x4000,
    AV_CHAR_SHEATHED = 0x8000,
    AV_CHAR_HELD_OBJECT = 0x7fff0000,
};

void AvVitalInit(AvVital* vital);
void AvVitalAdvance(AvVital* vital, float elapsed);
void AvVitalSetMaximum(AvVital* vital, uint32_t maximum);
// The lower of current and target.
float AvVitalShown(const AvVital* vital);
// value + addend, at most 1.0 and at least the lower of 0 and value; *change
// (when given) the change applied.
void AvClampFraction(float* out, float* change, float value, float addend);

// The agent's record, made with the defaults when absent.
IAgentView::CCharData* AvCharDataGet(uint32_t agentId);
// The record, or null.
IAgentView::CCharData* AvCharDataFind(uint32_t agentId);
// Advances both vitals of every record (agent ids from 1).
void AvCharDataAdvance(float elapsed);
// Guild, professions, team colour and flags 0, level 255, fresh vitals;
// the posture stays.
void AvCharDataReset(IAgentView::CCharData* data);
// 1 when the agent has a record with a reported level.
uint32_t AvCharDataExists(uint32_t agentId);
uint32_t AvCharDataGetLevel(uint32_t agentId);
uint32_t AvCharDataGetFlags(uint32_t agentId);
// The number of records.
uint32_t AvCharDataGetCount();
void AvCharDataShutdown();
