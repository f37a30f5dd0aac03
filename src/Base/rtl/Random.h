#pragma once
// The pseudo-random generator: private generator objects and the one of
// the current context (slot 0).
//
// The generator's sequence is shared with the game servers (seeded card
// decks), so every step is reproduced bit for bit.

#include <cstdint>

constexpr uint32_t RANDOM_DEFAULT_SEED = 123459876;  // 0x075BD924

struct RandomGen {
    uint32_t seed;
    uint32_t state;
};

void RandomGenSeed(RandomGen* gen, uint32_t seed);
void RandomGenReset(RandomGen* gen);
// One step; returns the new state (1 to 0x7FFFFFFF).
uint32_t RandomGenNext(RandomGen* gen);
// lo + next % (hi - lo + 1): hi included.
uint32_t RandomGenRange(RandomGen* gen, uint32_t lo, uint32_t hi);
// next * 4.6566104e-10 in [0, 0.9999995).
double RandomGenFloat(RandomGen* gen);
// next * 2^-31 in [0, 1).
double RandomGenFloatB(RandomGen* gen);

// The generator of the current context (slot 0).
void RandomSeed(uint32_t seed);
uint32_t RandomInt();
// lo + RandomInt () % (hi - lo): hi excluded.
uint32_t RandomRange(uint32_t lo, uint32_t hi);
double RandomFloat();
float RandomFloatRange(float lo, float hi);

// The effects' generator: the C library's 15-bit linear congruential rand
// (state * 214013 + 2531011, bits 16-30 of the state), the same sequence in
// every build whatever the C library. One module-wide state, seed 1 at start.
constexpr uint32_t RANDOM_RAND15_MAX = 32767;
void RandomRand15Seed(uint32_t seed);
// 0 to RANDOM_RAND15_MAX.
uint32_t RandomRand15();
