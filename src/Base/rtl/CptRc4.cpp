/*
 * Builds a 256-byte permutation from a key, then steps through it to make one keystream byte per
 * data byte.
 */
#include "Base/rtl/CptRc4.h"

#include "Base/rtl/EdAssert.h"

void CptRc4Init(CptRc4State* state, uint32_t keySize, const uint8_t* key) {
    ASSERT(state);
    ASSERT(keySize);
    ASSERT(key);
    uint8_t* s = state->s;
    for (uint32_t k = 0; k < 256; ++k) s[k] = uint8_t(k);
    uint32_t j = 0;
    for (uint32_t k = 0; k < 256; ++k) {
        // The key repeats over the 256 steps, so with 5 bytes step 7 uses key[2]; bytes past the
        // 256th have no effect.
        j = (j + s[k] + key[k % keySize]) & 0xFF;
        uint8_t t = s[k];
        s[k] = s[j];
        s[j] = t;
    }
    state->i = 0;
    state->j = 0;
}

void CptRc4Crypt(CptRc4State* state, uint8_t* out, uint32_t size, const uint8_t* in) {
    ASSERT(state);
    ASSERT((out && in) || !size);
    uint8_t* s = state->s;
    uint32_t i = state->i;
    uint32_t j = state->j;
    for (uint32_t k = 0; k < size; ++k) {
        i = (i + 1) & 0xFF;
        uint8_t si = s[i];
        j = (j + si) & 0xFF;
        uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        out[k] = in[k] ^ s[(si + sj) & 0xFF];
    }
    // Saving both indices makes 10 bytes followed by 6 equal one call with 16.
    state->i = i;
    state->j = j;
}
