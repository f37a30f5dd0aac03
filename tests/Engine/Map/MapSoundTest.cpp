// Map sound emitters on the mute device: weights, the four heaviest voices,
// the defaults and the best ambience-B emitter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/MapSound.h"
#include "MapTestFixture.h"

namespace {

// The dependency list the emitters' name indices select from.
const char16_t kNames[] = u"n0.wav\0n1.wav\0n2.wav\0n3.wav\0n4.wav\0n5.wav\0";

class MapSoundTest : public MapTest {
protected:
    static MapSound* Import(const std::string& file) {
        const std::vector<uint8_t> b = MapFixture(file);
        return MapSoundImport(static_cast<uint32_t>(b.size()), b.data(), kNames);
    }
    static void At(MapSound* s, float x, float y) {
        const float p[2] = {x, y};
        MapSoundUpdate(s, p);
    }
    // emitter index -> weight of the current voices of a list.
    static std::vector<std::pair<int32_t, float>> Voices(const MapSoundVoiceList& l) {
        std::vector<std::pair<int32_t, float>> out;
        for (const MapSoundVoice& v : l.voices) out.emplace_back(v.emitter, v.weight);
        return out;
    }
};

TEST_F(MapSoundTest, FourHeaviestOfFivePlay) {
    // Emitters at x = 0, 100, ..., 400; inner 10, outer 1000. At the origin:
    // w0 = 1 (inside), wi = (1e6 - (100 i)^2) / (1e6 - 100).
    MapSound* s = Import("sound-five.bin");
    ASSERT_NE(s, nullptr);
    At(s, 0, 0);
    ASSERT_EQ(s->listA.voices.Count(), 4u);
    const float expect[4] = {1.0f, 990000.0f / 999900.0f, 960000.0f / 999900.0f,
                             910000.0f / 999900.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s->listA.voices[i].emitter, static_cast<int32_t>(i));
        EXPECT_NEAR(s->listA.voices[i].weight, expect[i], 1e-6f) << i;
        EXPECT_NE(s->listA.voices[i].sound, nullptr) << i;
        EXPECT_EQ(std::u16string(MapSoundGetNameText(s->listA.voices[i].name)),
                  u"n" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".wav");
    }
    EXPECT_TRUE(s->listB.voices.Empty());
    // Far away every voice is stopped and dropped.
    At(s, 50000, 0);
    EXPECT_TRUE(s->listA.voices.Empty());
    MapSoundFree(s);
}

TEST_F(MapSoundTest, DefaultAFillsUpToOne) {
    // Emitter at the origin, inner 100, outer 500: at (0, 400)
    // w = (250000 - 160000) / (250000 - 10000) = 0.375, default 0.625.
    MapSound* s = Import("sound-default.bin");
    ASSERT_NE(s, nullptr);
    At(s, 0, 400);
    using V = std::vector<std::pair<int32_t, float>>;
    V v = Voices(s->listA);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].first, -1);
    EXPECT_NEAR(v[0].second, 0.625f, 1e-6f);
    EXPECT_EQ(v[1].first, 0);
    EXPECT_NEAR(v[1].second, 0.375f, 1e-6f);
    // Exactly on the outer radius the emitter is heard with weight 0; just
    // outside it is not heard at all.
    At(s, 500, 0);
    v = Voices(s->listA);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].first, 0);
    EXPECT_EQ(v[1].second, 0.0f);
    At(s, 501, 0);
    v = Voices(s->listA);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].first, -1);
    EXPECT_EQ(v[0].second, 1.0f);
    MapSoundFree(s);
}

TEST_F(MapSoundTest, BestEmitterAndDefaultB) {
    // B emitter at the origin, inner 100, middle 300, outer 500; default B.
    struct Case {
        float x;
        int32_t emitter;
        float weight;
    };
    const Case cases[] = {
        {50, 0, 1.0f},                            // inside the inner radius
        {200, 0, (90000.0f - 40000) / 80000},     // between inner and middle
        {400, -1, (160000.0f - 90000) / 160000},  // the default rises past the middle
        {500, -1, 1.0f},                          // full at the outer radius
    };
    MapSound* s = Import("sound-b.bin");
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        At(s, c.x, 0);
        const auto v = Voices(s->listB);
        ASSERT_EQ(v.size(), 1u) << c.x;
        EXPECT_EQ(v[0].first, c.emitter) << c.x;
        EXPECT_NEAR(v[0].second, c.weight, 1e-6f) << c.x;
    }
    // A cinematic turns list B off: its voices go.
    MapSoundSetListsEnabled(s, 0, 1);
    EXPECT_TRUE(s->listB.voices.Empty());
    At(s, 50, 0);
    EXPECT_TRUE(s->listB.voices.Empty());
    MapSoundFree(s);
}

TEST_F(MapSoundTest, EqualRadiiAndDamagedRecords) {
    // inner = middle = outer = 100: on the edge the weight is 1, not 0 / 0.
    MapSound* s = Import("sound-equal-radii.bin");
    ASSERT_NE(s, nullptr);
    At(s, 100, 0);
    ASSERT_EQ(s->listA.voices.Count(), 1u);
    EXPECT_EQ(s->listA.voices[0].weight, 1.0f);
    ASSERT_EQ(s->listB.voices.Count(), 1u);
    EXPECT_EQ(s->listB.voices[0].weight, 1.0f);
    MapSoundFree(s);

    MapSound* skipped = Import("sound-bad-middle.bin");
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->emitters.Count(), 1u);
    MapSoundFree(skipped);
    EXPECT_EQ(Import("sound-bad-index.bin"), nullptr);
    EXPECT_EQ(MapSoundGetNameCount(), 0u);
}

}  // namespace
