// Volume conversion, category ids and limits, level meter, trims, the
// stream threshold and the cache budget.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/sound/SndCache.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndFilter.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndThread.h"
#include "Engine/sound/SndUtility.h"

TEST(SndUtility, VolumeToMbTable) {
    // 2000 x log10(v) truncated toward zero: log10(0.5) = -0.30103 -> -602.06,
    // log10(0.8) = -0.09691 -> -193.82 (truncated, not rounded, to -193).
    const struct {
        float v;
        int32_t mb;
    } cases[] = {{0.0f, -10000}, {0.0099f, -10000}, {0.01f, -4000},
                 {0.5f, -602},   {0.8f, -193},      {1.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(SndVolumeToMb(c.v), c.mb) << c.v;
    EXPECT_NEAR(SndMbToVolume(-602), 0.5f, 0.001f);
    EXPECT_DEATH(SndVolumeToMb(1.5f), "volume outside 0-1");
}

TEST(SndCategory, IdsFromNames) {
    // "music": letters last to first, base 23: ((((c=2)*23+i=8)*23+s=17)*23+u=19)*23+m=11
    // = 666459 = 0xA2B5B; "Music" skips the capital and gives "usic" = 28976 = 0x7130.
    EXPECT_EQ(SndCategoryMakeId(u"music"), 0x300A2B5Bu);
    EXPECT_EQ(SndCategoryMakeId(u"Music"), 0x30007130u);
    EXPECT_EQ(SndCategoryGetMusicId(), 0x300A2B5Bu);
    // Only the first seven characters count.
    EXPECT_EQ(SndCategoryMakeId(u"abcdefgzzz"), SndCategoryMakeId(u"abcdefg"));
}

namespace {

std::u16string Profile(const char16_t* body) { return std::u16string(u"\xFEFF") + body; }

}  // namespace

TEST(SndCategory, LimitsFromTheFile) {
    // Load factor 1.0 (no sound running): target = MaxSounds. A file with
    // MaxSounds below MinSounds keeps the signed target; never below 0.
    std::u16string text = Profile(
        u"[steps]\r\nMinSounds=10\r\nMaxSounds=2\r\n"
        u"[bad]\r\nMinSounds=-5\r\nMaxSounds=-3\r\n"
        u"[fine]\r\nMinSounds=1\r\nMaxSounds=6\r\nVolume=-300\r\nSoundType=2\r\n"
        u"[toolongname]\r\nMaxSounds=3\r\n");
    ASSERT_TRUE(SndCategoryLoadText(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"steps"))->GetLimit(), 2u);
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"bad"))->GetLimit(), 0u);
    SndCategory* fine = SndCategoryGet(SndCategoryMakeId(u"fine"));
    EXPECT_EQ(fine->GetLimit(), 6u);
    EXPECT_EQ(fine->GetVolume(), -300);
    EXPECT_EQ(fine->GetSoundType(), 2u);
    // Not in the file: the default category, created with all values 0.
    SndCategory* other = SndCategoryGet(SndCategoryMakeId(u"other"));
    EXPECT_EQ(other, SndCategoryGet(SND_CATEGORY_DEFAULT_ID));
    EXPECT_EQ(other->GetLimit(), 0u);
    SndCategoriesDestroy();
    // Without a file every category allows 4 to 12, starting at 8.
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"steps"))->GetLimit(), 8u);
    SndCategoriesDestroy();
}

TEST(SndCategory, SoloSilencesTheOthers) {
    std::u16string text = Profile(u"[a]\r\nSolo=1\r\n[b]\r\nMaxSounds=5\r\n[c]\r\nMute=1\r\n");
    ASSERT_TRUE(SndCategoryLoadText(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"a"))->GetLimit(), 8u);
    SndCategoriesUpdate();
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"b"))->GetLimit(), 0u);
    EXPECT_EQ(SndCategoryGet(SndCategoryMakeId(u"c"))->GetLimit(), 0u);
    SndCategoriesDestroy();
}

namespace {

SndWaveFormat Mono(uint32_t rate) { return SndWaveFormat{1, 1, rate, rate * 2, 2, 16, 0}; }

}  // namespace

TEST(SndFilter, LevelMeterRisesAndHoldsAtTheCap) {
    SndFilter* f = SndFilterCreate(0);
    SndWaveFormat fmt = Mono(1000);  // one value per block
    f->Open(&fmt, 4096);
    float level = -1.0f;
    f->GetLevel(&level);
    EXPECT_EQ(level, 0.0f);  // before any data: the current level
    // Full-scale square wave: the acceleration per block is at most 9e-5, so
    // after n blocks the level is at most 9e-5 n (n + 1) / 2; it reaches the
    // cap 0.4 within about 100 blocks and stays there.
    std::vector<int16_t> square(4000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 4) % 2 ? -32768 : 32767;
    f->Process(reinterpret_cast<const uint8_t*>(square.data()), 20);  // 10 values
    f->GetLevel(&level);
    EXPECT_GT(level, 0.0f);
    EXPECT_LE(level, 9e-5f * 10 * 11 / 2 + 1e-6f);
    f->Process(reinterpret_cast<const uint8_t*>(square.data()),
               static_cast<uint32_t>(square.size() * 2));
    f->GetLevel(&level);
    EXPECT_FLOAT_EQ(level, 0.4f);
    // Silence: the level falls back to 0, losing at most 4e-5 of speed per block.
    std::vector<int16_t> silence(8000, 0);
    f->Process(reinterpret_cast<const uint8_t*>(silence.data()), 4);
    f->GetLevel(&level);
    EXPECT_GT(level, 0.399f);
    f->Process(reinterpret_cast<const uint8_t*>(silence.data()),
               static_cast<uint32_t>(silence.size() * 2));
    f->GetLevel(&level);
    EXPECT_EQ(level, 0.0f);
    SndFilterRelease(f);
}

TEST(SndFilter, ReadIndexStaysInsideAShortWindow) {
    // A whole-file decode opens the meter with the data size as the window:
    // under 200 entries the reset's read lead must not point past it.
    SndFilter* f = SndFilterCreate(0);
    SndWaveFormat fmt = Mono(1000);
    f->Open(&fmt, 50);
    std::vector<int16_t> loud(400, 30000);
    f->Process(reinterpret_cast<const uint8_t*>(loud.data()), 800);
    SndFilterSetStep(f, 3);
    float level = -1.0f;
    for (int i = 0; i < 100; ++i) {
        f->GetLevel(&level);
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 0.4f);
    }
    SndFilterRelease(f);
}

TEST(SndThread, TrimHeaderAndThreshold) {
    uint8_t data[11] = {'A', 'M', 'P', 0x10, 0, 0, 0, 0x20, 0, 0, 0};
    const uint8_t* p = data;
    uint32_t size = 11;
    SndTrim trim{};
    EXPECT_TRUE(SndParseTrimHeader(&p, &size, &trim));
    EXPECT_EQ(trim.lead, 16u);
    EXPECT_EQ(trim.trail, 32u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(p, data + 11);
    p = data;
    size = 10;  // too short for a header
    EXPECT_FALSE(SndParseTrimHeader(&p, &size, &trim));
    EXPECT_EQ(trim.lead + trim.trail, 0u);
    EXPECT_EQ(p, data);

    std::vector<uint8_t> big(262145, 0);
    EXPECT_FALSE(SndShouldStream(big.data(), 262144, 0));
    EXPECT_TRUE(SndShouldStream(big.data(), 262145, 0));
    std::memcpy(big.data(), data, 11);
    // Looping data with trims is decoded whole; without a loop it streams.
    EXPECT_FALSE(SndShouldStream(big.data(), 262145, 0x10));
    EXPECT_FALSE(SndShouldStream(big.data(), 262145, 0x4000));
    EXPECT_TRUE(SndShouldStream(big.data(), 262145, 0x20));
    big[3] = big[7] = 0;  // counts both 0
    EXPECT_TRUE(SndShouldStream(big.data(), 262145, 0x10));
}

TEST(SndThread, TrimsNeverGoBelowZeroBytes) {
    const struct {
        uint32_t lead, trail;
        uint64_t bytes, offset, left;
    } cases[] = {
        {0, 0, 1000, 0, 1000},           {100, 50, 1000, 200, 700},
        {400, 100, 1000, 800, 0},         // the sum reaches the data
        {300, 300, 1000, 600, 0},         // the sum exceeds it
        {0xFFFFFFFFu, 0, 1000, 1000, 0},  // count x 2 beyond 32 bits
        {0, 0x80000000u, 1000, 0, 0},
    };
    for (const auto& c : cases) {
        uint64_t offset = 99, n = c.bytes;
        SndApplyTrim(SndTrim{c.lead, c.trail}, 2, &offset, &n);
        EXPECT_EQ(offset, c.offset) << c.lead << " " << c.trail;
        EXPECT_EQ(n, c.left) << c.lead << " " << c.trail;
    }
}

TEST(SndCache, BudgetFromPhysicalMemory) {
    const struct {
        uint32_t mb, bytes;
    } cases[] = {{128, 16777216}, {256, 16777216}, {271, 16777216}, {272, 33554432},
                 {399, 33554432}, {400, 67108864}, {4096, 67108864}};
    for (const auto& c : cases) EXPECT_EQ(SndCacheBudgetForMb(c.mb), c.bytes) << c.mb;
}
