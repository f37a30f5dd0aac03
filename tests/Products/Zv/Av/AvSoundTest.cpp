// The agent views' sound choices and the battle music's measure and switch.
#include <gtest/gtest.h>

#include <set>

#include "Base/rtl/Random.h"
#include "Engine/sound/SndMusic.h"
#include "Products/Zv/Av/AvMusic.h"
#include "Products/Zv/Av/AvSound.h"

namespace {

TEST(AvMusicTest, BattleSwitchHysteresis) {
    const struct {
        uint32_t battle, active;
        float calm, ratio;
        uint32_t next;
    } cases[] = {
        // Off: a ratio of 20 (one level-20 hostile, no party) starts it at once.
        {0, 1, 0.0f, 20.0f, 1},
        {0, 1, 29.9f, 0.5f, 1},
        {0, 1, 0.0f, 0.49f, 0},
        {0, 0, 0.0f, 20.0f, 0},   // no active character
        {0, 1, 30.0f, 20.0f, 0},  // calm too long
        // On: ends at a ratio of 0.1 or below only after 5 s of calm.
        {1, 1, 4.9f, 0.1f, 1},
        {1, 1, 5.0f, 0.1f, 0},
        {1, 1, 5.0f, 0.0f, 0},
        {1, 1, 5.0f, 0.11f, 1},
        // On: ends without active characters after 30 s.
        {1, 0, 29.9f, 1.0f, 1},
        {1, 0, 30.0f, 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvMusicBattleNext(c.battle, c.active, c.calm, c.ratio), c.next)
            << c.battle << " " << c.active << " " << c.calm << " " << c.ratio;
}

TEST(AvMusicTest, HostileDanger) {
    const struct {
        AvMusicHostile h;
        uint32_t danger, glowSeen;
    } cases[] = {
        {{20, 0, 100.0f}, 20, 0},  {{20, 0, 1200.0f}, 20, 0}, {{20, 0, 1201.0f}, 6, 0},  // 20 / 3
        {{20, 1, 1500.0f}, 26, 1},  // (4 x 20) / 3 = 80 / 3
        {{7, 1, 1000.0f}, 28, 1},   // 4 x 7
        {{20, 1, 2400.0f}, 0, 0},   // out of range: no glow either
        {{20, 0, 2399.0f}, 6, 0},
    };
    for (const auto& c : cases) {
        uint32_t glow = 0;
        EXPECT_EQ(AvMusicHostileDanger(&c.h, &glow), c.danger) << c.h.distance;
        EXPECT_EQ(glow, c.glowSeen) << c.h.distance;
    }
}

TEST(AvMusicTest, CuesBeyondTheTableAreIgnored) {
    SndSetMusicState(0, 0);
    AvMusicPlayCue(23);
    EXPECT_EQ(SndGetMusicState(), 0u);
    AvMusicPlayCue(22);
    EXPECT_EQ(SndGetMusicState(), 4u);
    SndSetMusicState(0, 0);
}

TEST(AvSoundTest, ImpactFiles) {
    const struct {
        uint32_t weaponClass, bit, file;
    } cases[] = {
        {1, 1, 79815},   {1, 512, 79839},  {2, 2, 111855}, {3, 32, 111856}, {4, 256, 175311},
        {5, 16, 205590}, {6, 128, 205712}, {7, 1, 80405},  {7, 16, 175316}, {8, 4, 111858},
        {9, 1, 107746},  {14, 64, 111860}, {0, 1, 0},      {15, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvSoundImpactFile(c.weaponClass, c.bit), c.file) << c.weaponClass << "/" << c.bit;
    EXPECT_EQ(AvSoundMassedFile(2), 78952u);
    EXPECT_EQ(AvSoundMassedFile(7), 35027u);
    EXPECT_EQ(AvSoundMassedFile(1), 0u);
}

TEST(AvSoundTest, RandomMaterialBitIsOneOfTheSetBits) {
    RandomSeed(7);
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < 200; ++i) seen.insert(AvSoundPickBit(0x24));
    EXPECT_EQ(seen, (std::set<uint32_t>{4, 32}));
    EXPECT_EQ(AvSoundPickBit(0x80), 0x80u);
}

TEST(AvSoundTest, FootstepIndexes) {
    const struct {
        uint32_t foot, creatureClass, surface;
        int32_t index;
    } cases[] = {
        {0, 1, 1, 0}, {1, 1, 1, 1},     {0, 0, 1, 2},  // class 0 counts as 2
        {0, 2, 1, 2}, {1, 10, 12, 239}, {0, 1, 13, -1}, {0, 1, 2, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvSoundFootstepIndex(c.foot, c.creatureClass, c.surface), c.index)
            << c.foot << " " << c.creatureClass << " " << c.surface;
    EXPECT_EQ(AvSoundFootstepEvent(0), 0xD5197425u);
    EXPECT_EQ(AvSoundFootstepEvent(1), 0xD51974AFu);
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < AV_SOUND_FOOTSTEPS; ++i) ids.insert(AvSoundFootstepEvent(i));
    EXPECT_EQ(ids.size(), size_t(AV_SOUND_FOOTSTEPS));
}

TEST(AvSoundTest, RustleFiles) {
    EXPECT_EQ(AvSoundRustleFile(1, 32 | 2), 230128u);  // 32 comes first
    EXPECT_EQ(AvSoundRustleFile(1, 512), 230095u);
    EXPECT_EQ(AvSoundRustleFile(0, 2 | 64), 230040u);
    EXPECT_EQ(AvSoundRustleFile(0, 64), 230073u);
    EXPECT_EQ(AvSoundRustleFile(0, 1), 0u);
}

TEST(AvSoundTest, DamageKinds) {
    const uint32_t expected[12] = {3, 3, 3, 9, 12, 13, 8, 10, 14, 3, 3, 11};
    for (uint32_t t = 0; t < 12; ++t) EXPECT_EQ(AvSoundDamageKind(t), expected[t]) << t;
}

TEST(AvSoundTest, ImpactWindowSlidesAndRestarts) {
    AvSoundInit();  // a 6 s window in buckets of 1.5 s, starting at clock 0
    AvSoundCountImpact(0.0);
    AvSoundCountImpact(1.6);
    EXPECT_EQ(AvSoundImpactTotal(), 2u);
    // 6.1 s: bucket 4 from the start, so the oldest bucket (one impact) goes.
    AvSoundCountImpact(6.1);
    EXPECT_EQ(AvSoundImpactTotal(), 2u);
    AvSoundCountImpact(6.2);
    EXPECT_EQ(AvSoundImpactTotal(), 3u);
    // 12 s or more after the window's start: everything restarts.
    AvSoundCountImpact(1.5 + 12.0);
    EXPECT_EQ(AvSoundImpactTotal(), 1u);
    AvSoundExit();
}

}  // namespace
