// Guild cape words: every word's range as it comes from the server.
#include "client/game/GuildCape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Base/rtl/Log.h"
#include "LogCapture.h"

namespace {

TEST(GuildCapeTest, EachWordIsCheckedAgainstItsRange) {
    // Opened before the first decode, so that the complaints about bad words are caught in it.
    LogQueueRec* log = LogQueueOpen(0);
    // The last four words already stand at the top of their ranges.
    const uint32_t good[GUILD_CAPE_WORDS] = {0xFF, 0x00, 0x8F, 8, 31, 173, 13};
    GuildCape cape{};
    ASSERT_TRUE(GuildCapeDecode(good, &cape));
    uint32_t back[GUILD_CAPE_WORDS];
    GuildCapeGetWords(&cape, back);
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i) EXPECT_EQ(back[i], good[i]) << i;
    EXPECT_EQ(cape.emblemColor, 0x8Fu);
    EXPECT_EQ(cape.layer, 13u);

    // One past the top of each word: colours pack two values below 16, 9
    // patterns, 32 variants, 174 emblems, layers 0-13.
    const uint32_t firstBad[GUILD_CAPE_WORDS] = {256, 256, 256, 9, 32, 174, 14};
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i) {
        // A fresh copy each round keeps the other six words valid, so a refusal can only come from
        // word i. For i = 3, 9 is refused and 8 accepted.
        uint32_t words[GUILD_CAPE_WORDS];
        std::copy(good, good + GUILD_CAPE_WORDS, words);
        words[i] = firstBad[i];
        // Filled with known values to show that a refused decode writes nothing to its output.
        GuildCape out{1, 2, 3, 4, 5, 6, 7};
        EXPECT_FALSE(GuildCapeDecode(words, &out)) << i;
        EXPECT_EQ(out.background, 1u) << i;  // untouched
        // The log must name the index of the offending word.
        EXPECT_NE(LogCaptureTake(log).find("GuildCape: word " + std::to_string(i)),
                  std::string::npos)
            << i;
        words[i] = firstBad[i] - 1;
        EXPECT_TRUE(GuildCapeDecode(words, &out)) << i;
    }
    EXPECT_FALSE(GuildCapeDecode(nullptr, &cape));
    LogQueueClose(log);
}

TEST(GuildCapeTest, EqualityLooksAtEveryWord) {
    const GuildCape a{1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(GuildCapeEquals(&a, &a));
    for (uint32_t i = 0; i < GUILD_CAPE_WORDS; ++i) {
        uint32_t w[GUILD_CAPE_WORDS];
        GuildCapeGetWords(&a, w);
        // Flipping the lowest bit changes one word by 1, for example 7 to 6, and stays within each
        // range. The decode therefore succeeds and the comparison alone must notice the
        // difference.
        w[i] ^= 1;
        GuildCape b{};
        ASSERT_TRUE(GuildCapeDecode(w, &b));
        EXPECT_FALSE(GuildCapeEquals(&a, &b)) << i;
    }
}

}  // namespace
