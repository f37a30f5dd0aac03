#pragma once
// Constant game-rule tables of effects: the effect table gives each effect id
// its model files; the music table maps an index that a game-server message
// carries to the music state and value that the sound system takes.

#include <cstdint>

constexpr uint32_t CONST_EFFECT_MUSIC_COUNT = 23;

// Copies the state and value of music row index; callers keep index below
// CONST_EFFECT_MUSIC_COUNT.
void ConstEffectGetMusic(uint32_t index, uint32_t* state, uint32_t* value);

constexpr uint32_t CONST_EFFECT_COUNT = 2077;
// Words of an effect row.
enum : uint32_t {
    CONST_EFFECT_WORD_ID = 0,         // the effect id
    CONST_EFFECT_WORD_MODEL = 1,      // archive file id of the effect's model
    CONST_EFFECT_WORD_ALT_MODEL = 2,  // model for territories 5 and 6; 0 = none
    CONST_EFFECT_WORD_RESERVED = 3,   // 0x64000000 in every row
};

// The four words of effect id's row; id must be below CONST_EFFECT_COUNT.
const uint32_t* ConstEffectGet(uint32_t id);
