/*
 * Checks a table that gives a state and a value for each music index. Chosen rows are compared
 * with fixed numbers, then the whole table is walked for its general rule, and an index past its
 * end must stop the process.
 */
#include "client/game/ConstEffect.h"

#include <gtest/gtest.h>

TEST(ConstEffectTest, MusicRowsGiveTheirStateAndValue) {
    struct Case {
        uint32_t index, state, value;
    } cases[] = {
        {0, 4, 0x3060A72D},  {1, 4, 0x30000644},  {2, 4, 0xDEC204ED},  {7, 4, 0x746F4345},
        {11, 4, 0xF87CE8BA}, {16, 4, 0x36F128D3}, {21, 4, 0x5443E1CD}, {22, 0, 0x3000074B},
    };
    for (const Case& c : cases) {
        // Both results start as all ones, which no row here contains, so a result left unwritten
        // fails the check.
        uint32_t state = 0xFFFFFFFF, value = 0xFFFFFFFF;
        ConstEffectGetMusic(c.index, &state, &value);
        EXPECT_EQ(state, c.state) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
    }
}

TEST(ConstEffectTest, EveryMusicRowButTheLastUsesStateFourWithDistinctValues) {
    uint32_t values[CONST_EFFECT_MUSIC_COUNT];
    for (uint32_t i = 0; i < CONST_EFFECT_MUSIC_COUNT; ++i) {
        uint32_t state = 0xFFFFFFFF;
        ConstEffectGetMusic(i, &state, &values[i]);
        EXPECT_EQ(state, i + 1 < CONST_EFFECT_MUSIC_COUNT ? 4u : 0u) << i;
        // Compares each value with the earlier ones, so every pair is checked once.
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(values[i], values[j]) << i << " " << j;
    }
}

TEST(ConstEffectDeathTest, MusicIndexPastTheTableIsFatal) {
    uint32_t state, value;
    EXPECT_EXIT(ConstEffectGetMusic(CONST_EFFECT_MUSIC_COUNT, &state, &value),
                testing::ExitedWithCode(1), "");
    EXPECT_EXIT(ConstEffectGetMusic(0xFFFFFFFF, &state, &value), testing::ExitedWithCode(1), "");
}
