// Music streams through the mute device: the request queue, the no-interrupt
// flag, fades, the volume envelope and the music state record. The sound
// clock is a test clock; the decode thread runs on real time.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndMusic.h"
#include "Engine/sound/SndScript.h"
#include "SndTestFixture.h"
#include "SndTestUtil.h"

namespace {

class SndMusicTest : public SndFixture<> {
protected:
    void SetUp() override {
        StartWorld(9000000);
        ASSERT_NO_FATAL_FAILURE(StartMute());
        m_long = Put(401, LoadFixture("long"));
    }
    void TearDown() override { StopWorld(); }
    HMusic Play(const std::u16string& name, uint32_t flags = 3) {
        SndPlayParams p{};
        p.flags = flags | SND_MUSIC_FILE_ONLY;
        return SndMusicPlay(name.c_str(), &p);
    }
    bool Playing(const std::u16string& name) {
        return SndMusicQueueLength() >= 1 && SndMusicCurrentName() == name &&
               SndMusicCurrentState() == 2;
    }

    std::u16string m_long;
};

}  // namespace

TEST_F(SndMusicTest, ThreeRequestsLeaveOnlyTheThird) {
    // A request on an empty queue plays (it does not stop itself).
    HMusic a = Play(m_long);
    ASSERT_TRUE(PumpUntil([&] { return Playing(m_long); }));
    std::u16string b = Put(402, LoadFixture("s44")), c = Put(403, LoadFixture("s22")),
                   d = Put(404, LoadFixture("m22"));
    HMusic hb = Play(b), hc = Play(c), hd = Play(d);
    EXPECT_EQ(SndMusicQueueLength(), 4u);
    EXPECT_GE(SndMusicCurrentState(), 3u);  // the playing stream is stopping
    ASSERT_TRUE(PumpUntil([&] { return Playing(d); }));
    EXPECT_EQ(SndMusicQueueLength(), 1u);
    EXPECT_FALSE(SndMusicIsPlaying(a));
    EXPECT_FALSE(SndMusicIsPlaying(hb));
    EXPECT_FALSE(SndMusicIsPlaying(hc));
    EXPECT_TRUE(SndMusicIsPlaying(hd));
    for (HMusic h : {a, hb, hc, hd}) HandleClose(h);
}

TEST_F(SndMusicTest, KeepFlagPlaysOnAndFadeCap) {
    HMusic a = Play(m_long, 3 | SND_MUSIC_KEEP);
    ASSERT_TRUE(PumpUntil([&] { return Playing(m_long); }));
    std::u16string b = Put(405, LoadFixture("m22"));
    HMusic hb = Play(b);
    for (int i = 0; i < 20; ++i) Frame(20);
    EXPECT_TRUE(Playing(m_long));
    EXPECT_EQ(SndMusicQueueLength(), 2u);
    EXPECT_EQ(SndMusicCurrentFadeMs(), 1000u);  // the default
    // A fade-out of 5000 ms takes 3500 ms and drops the queued request.
    SndMusicFadeOut(5000);
    EXPECT_EQ(SndMusicCurrentFadeMs(), 3500u);
    EXPECT_EQ(SndMusicQueueLength(), 1u);
    EXPECT_FALSE(SndMusicIsPlaying(hb));
    ASSERT_TRUE(PumpUntil([&] { return SndMusicQueueLength() == 0; }));
    EXPECT_FALSE(SndMusicIsPlaying(a));
    HandleClose(a);
    HandleClose(hb);
}

TEST_F(SndMusicTest, VolumeEnvelopeSteps) {
    SndEnvelopePoint pts[2];
    pts[0].mb = -10000;
    pts[0].timeMs = 0;
    pts[1].mb = 0;
    pts[1].timeMs = 2000;
    SndPlayParams p{};
    p.flags = 3 | SND_MUSIC_FILE_ONLY | SND_VOLUME_ENV | SND_EXTRA_VOLUME;
    p.volumeEnv.points = pts;
    p.volumeEnv.count = 2;
    HMusic h = SndMusicPlay(m_long.c_str(), &p);
    ASSERT_TRUE(PumpUntil([&] { return Playing(m_long); }));
    EXPECT_EQ(SndMusicCurrentExtraVolume(), -10000);
    // Frames of 20 ms: the envelope steps when 50 ms or more have passed, so at
    // 60, 120, 180 ... ms; the level at t ms is -10000 + 10000 x t / 2000 = -10000 + 5t.
    for (int k = 1; k <= 33; ++k) {
        Frame(20);
        Frame(20);
        EXPECT_EQ(SndMusicCurrentExtraVolume(), -10000 + 5 * 60 * (k - 1)) << k;
        Frame(20);
        EXPECT_EQ(SndMusicCurrentExtraVolume(), -10000 + 5 * 60 * k) << k;
    }
    // 33 x 60 = 1980 ms; the next step passes 2000 ms: the last level, then no change.
    for (int i = 0; i < 3; ++i) Frame(20);
    EXPECT_EQ(SndMusicCurrentExtraVolume(), 0);
    HandleClose(h);
}

TEST_F(SndMusicTest, MissingFileAndScriptValues) {
    char16_t missing[3];
    FileMakeName(499, missing);  // an archive id that holds nothing
    HMusic h = Play(missing);
    ASSERT_TRUE(PumpUntil([&] { return SndMusicQueueLength() == 0; }, 50));
    EXPECT_FALSE(SndMusicIsPlaying(h));
    HandleClose(h);
    // Opcode 26 takes an index, then a, b and c: c is pushed first.
    std::vector<uint8_t> file = {'f', 'f', 'v', 'h', 8, 1, 0, 0, 0, 6, 0, 0, 0};
    for (char16_t ch : m_long) {
        file.push_back(uint8_t(ch));
        file.push_back(uint8_t(ch >> 8));
    }
    file.insert(file.end(), {0, 0});
    const uint8_t code[] = {2, 30, 0, 0, 0, 2, 20, 0, 0, 0, 2, 10, 0, 0, 0, 2, 0, 0, 0, 0, 26, 10};
    file.insert(file.end(), {2, 0, 0, 0, sizeof code, 0, 0, 0});
    file.insert(file.end(), code, code + sizeof code);
    HSndScriptCode sc = SndScriptCodeCreate(u"", file.data(), uint32_t(file.size()));
    HSndScriptContext ctx = SndScriptContextCreate(sc, nullptr, 0.0f, 0);
    EXPECT_EQ(SndScriptRun(ctx), 100u);  // ended; its music plays on
    const uint32_t* rec = SndGetMusicStateRecord();
    EXPECT_EQ(rec[3], 10u);
    EXPECT_EQ(rec[4], 20u);
    EXPECT_EQ(rec[5], 30u);
    EXPECT_EQ(SndMusicQueueLength(), 1u);
    SndSetMusicState(7, 0x24);
    EXPECT_EQ(SndGetParam(SND_PARAM_MUSIC_STATE), 7u);
    EXPECT_EQ(rec[1], 7u);
    EXPECT_EQ(SndGetMusicValue(), 0x24u);
    HandleClose(ctx);
    HandleClose(sc);
}
