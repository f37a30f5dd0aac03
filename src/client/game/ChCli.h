#pragma once
// The character client's context services: the character preference stream
// and the score history of the teams.

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t CH_PREFS_MAX = 256;
constexpr uint32_t CH_SCORE_TEAMS = 8;  // team colours 1-7

// Whether a character is current in the context (preferences go out only then).
void ChCliSetCharacterCurrent(uint32_t current);
// Sends the preference stream as message 76; dropped without a current
// character or when longer than 256 bytes.
void ChCliSendPrefs(uint32_t size, const uint8_t* data);

void ChCliScoreAddSample(uint32_t team, uint32_t v0, uint32_t v1, uint32_t v2);
uint32_t ChCliScoreEnumTeams(uint32_t* cursor);
void ChCliScoreGetSamples(uint32_t team, uint32_t mode, Array<uint32_t>* out);
void ChCliShutdown();
