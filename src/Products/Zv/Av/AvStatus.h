#pragma once
// What the status rows read of a character: its vitals as the view shows
// them, its state flags, its state dot and the colour index of its health.
//
//   AvVitalInfo h;  AvGetHealth(agent, &h);   // h.shown of h.maximum points

#include <cstdint>

// A vital as shown: the shown fraction (0..1) of the maximum, the rate per
// second, the current fraction and the character state flags (0x10 dead).
struct AvVitalInfo {
    float shown;
    uint32_t maximum;
    float rate;
    float current;
    uint32_t flags;
};

// From the character view when there is one, else from the stored data; a
// dead character gives shown 0, rate 0, current 1.0. The out pointer is asserted.
void AvGetEnergy(uint32_t agentId, AvVitalInfo* out);
void AvGetHealth(uint32_t agentId, AvVitalInfo* out);
// The view's state flags, else the stored ones.
uint32_t AvGetCharFlags(uint32_t agentId);
// 1 with a character view, else 1 when the agent has character data.
uint32_t AvIsCharacter(uint32_t agentId);
// The state byte the status dot shows (0 without a character view).
uint32_t AvGetDotState(uint32_t agentId);
// The colour index of the character's health bar (its team colour byte).
uint32_t AvGetColorIndex(uint32_t agentId);
// The display colour (0xAARRGGBB) of a character for map dots: its name colour
// (flags 1 takes the light team colour); white for an agent without a character view.
void AvGetAgentColor(uint32_t* colour, uint32_t agentId, uint32_t flags);
// The character's level as shown (255 when not known yet).
uint32_t AvGetLevel(uint32_t agentId);
// The primary and secondary profession bytes (0 for none).
void AvGetProfessions(uint32_t agentId, uint32_t* primary, uint32_t* secondary);
// Events of the level and the professions: {agent, level}, {agent, primary, secondary}.
constexpr uint32_t AV_EVENT_PROFESSIONS = 0x1000001d;
