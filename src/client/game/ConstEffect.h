#pragma once
// Constant game-rule tables of effects: the music table maps an index that a
// game-server message carries to the music state and value that the sound
// system takes.

#include <cstdint>

constexpr uint32_t CONST_EFFECT_MUSIC_COUNT = 23;

// Copies the state and value of music row index; callers keep index below
// CONST_EFFECT_MUSIC_COUNT.
void ConstEffectGetMusic(uint32_t index, uint32_t* state, uint32_t* value);
