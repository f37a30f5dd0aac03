/*
 * Steps a multiplicative generator whose whole state is one 32-bit word, and offers it both on
 * caller-owned objects and on the current context's object, fetched from its slot on each call. A
 * static registrar hooks the generator into the context table at start-up. A separate 15-bit
 * generator has a single state shared by all contexts and threads.
 */
#include "Base/rtl/Random.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"

namespace {

RandomGen s_defaultGen;

void* pCreateGen() {
    // The memory is not zeroed; seeding sets both fields. Each new context starts from the default
    // seed and so repeats the same sequence until reseeded.
    auto* gen = static_cast<RandomGen*>(MemAlloc(sizeof(RandomGen), 0, "Random", 38));
    RandomGenSeed(gen, 0);
    return gen;
}

void pDestroyGen(void* value) {
    // The default context's generator is a static object and must not reach MemFree.
    if (value != &s_defaultGen) MemFree(value);
}

RandomGen* pContextGen() {
    auto* gen = static_cast<RandomGen*>(PropGet(PROP_SLOT_RANDOM));
    // Null when access is forbidden on this thread or the context was created with
    // PROP_FLAG_EMPTY.
    ASSERTMSG(gen != nullptr, "No random generator in this context");
    return gen;
}

// Registers the slot functions and gives the default context its generator.
struct CRegister {
    CRegister() {
        RandomGenSeed(&s_defaultGen, 0);
        PropGetDefault()->slots[PROP_SLOT_RANDOM] = &s_defaultGen;
        PropRegisterCreate(PROP_SLOT_RANDOM, pCreateGen);
        PropRegisterDestroy(PROP_SLOT_RANDOM, pDestroyGen);
    }
};
CRegister s_register;

}  // namespace

void RandomGenSeed(RandomGen* gen, uint32_t seed) {
    gen->seed = seed != 0 ? seed : RANDOM_DEFAULT_SEED;
    gen->state = gen->seed;
}

void RandomGenReset(RandomGen* gen) { gen->state = gen->seed; }

uint32_t RandomGenNext(RandomGen* gen) {
    uint32_t s = gen->state;
    // Unsigned wraparound stands in for a negative result: state 44488 gives -3399, which the next
    // line turns into 2147480249.
    uint32_t t = s * 48271u - (s / 44488u) * 0x7FFFFFFFu;
    if (t > 0x7FFFFFFFu) t += 0x80000000u;  // clears bit 31: one more than the textbook step
    // Zero would repeat forever. State 0x7FFFFFFF is one that lands here.
    if (t == 0) t = RANDOM_DEFAULT_SEED;
    gen->state = t;
    return t;
}

uint32_t RandomGenRange(RandomGen* gen, uint32_t lo, uint32_t hi) {
    uint32_t span = hi - lo + 1;
    uint32_t next = RandomGenNext(gen);
    // A full 32-bit span wraps to 0: every value is in range.
    return span == 0 ? next : lo + next % span;
}

double RandomGenFloat(RandomGen* gen) {
    // The single-precision constant with bits 0x2FFFFFF7, slightly below 2^-31.
    static constexpr float kScale = 4.6566104e-10f;
    return static_cast<double>(RandomGenNext(gen)) * static_cast<double>(kScale);
}

double RandomGenFloatB(RandomGen* gen) {
    return static_cast<double>(RandomGenNext(gen)) * (1.0 / 2147483648.0);
}

void RandomSeed(uint32_t seed) { RandomGenSeed(pContextGen(), seed); }

uint32_t RandomInt() { return RandomGenNext(pContextGen()); }

uint32_t RandomRange(uint32_t lo, uint32_t hi) {
    RandomGen* gen = pContextGen();
    // Also keeps the modulo below from dividing by zero.
    ASSERTMSG(hi != lo, "RandomRange over an empty range");
    return lo + RandomGenNext(gen) % (hi - lo);
}

double RandomFloat() { return RandomGenFloat(pContextGen()); }

float RandomFloatRange(float lo, float hi) {
    double f = RandomGenFloat(pContextGen());
    // Rounding to float can reach hi: between 1000 and 1001 the highest draws give 1001.
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * f);
}

namespace {

struct Rand15State {
    uint32_t state = 1;
};
Rand15State s_rand15;

}  // namespace

void RandomRand15Seed(uint32_t seed) { s_rand15.state = seed; }

uint32_t RandomRand15() {
    s_rand15.state = s_rand15.state * 214013u + 2531011u;
    // From state 1 the first step gives 2745024, and its upper half is 41.
    return (s_rand15.state >> 16) & RANDOM_RAND15_MAX;
}
