// The music plug-in through a stand-in table of its entry points: status
// words, reads that come short or too long, calls for another stream, and
// music played by the plug-in or, when its format is unusable, from files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/sound/MusicPlugin.h"
#include "Engine/sound/Artistry.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndMusic.h"
#include "SndTestFixture.h"
#include "SndTestUtil.h"

namespace {

struct Plugin {
    int initResult = 1;
    int startResult = 1;
    SndWaveFormat format{1, 2, 44100, 176400, 4, 16, 0};
    uint32_t step = 0;     // bytes per call (0: as asked)
    uint32_t extra = 0;    // reported beyond what was asked
    uint32_t total = ~0u;  // bytes before it returns 0
    uint32_t calls = 0, given = 0, starts = 0, stops = 0;
    int32_t volume = -300;
};
Plugin* g_p = nullptr;

int Initialize() { return g_p->initResult; }
void Destroy() {}
void SetLogging(int) {}
int Start(const uint32_t* record) {
    EXPECT_EQ(record[0], 1u);
    ++g_p->starts;
    return g_p->startResult;
}
void Stop() { ++g_p->stops; }
int GetFormat(SndWaveFormat* f) {
    *f = g_p->format;
    return 1;
}
uint32_t GetData(uint8_t* buffer, uint32_t bytes) {
    ++g_p->calls;
    uint32_t n = g_p->step && g_p->step < bytes ? g_p->step : bytes;
    if (g_p->given + n > g_p->total) n = g_p->total - g_p->given;
    std::memset(buffer, 0x11, n);
    g_p->given += n;
    return n ? n + g_p->extra : 0;
}
int32_t GetVolume() { return g_p->volume; }

const ArtistryApi kApi = {Initialize, Destroy,   SetLogging, Start,
                          Stop,       GetFormat, GetData,    GetVolume};

class ArtistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_p = &plugin;
        ArtistrySetApi(&kApi);
    }
    void TearDown() override {
        ArtistryUnload();
        ArtistrySetApi(nullptr);
        MusicPluginState = MUSIC_PLUGIN_NONE;
        g_p = nullptr;
    }
    Plugin plugin;
};

}  // namespace

TEST_F(ArtistryTest, StatusWords) {
    ASSERT_TRUE(ArtistryLoad());
    EXPECT_EQ(SndGetMusicPluginStatus(), 2u);
    EXPECT_EQ(MusicPluginGetState(), 2u);
    const uint32_t record[6] = {1, 0, 0, 0, 0, 0};
    uint32_t id = ArtistryStartStream(record);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(SndGetMusicPluginStatus(), 3u);
    EXPECT_EQ(ArtistryGetStreamVolume(id), -300);
    ArtistryStopStream(id + 1);  // another stream: nothing
    EXPECT_EQ(plugin.stops, 0u);
    ArtistryStopStream(id);
    EXPECT_EQ(plugin.stops, 1u);
    EXPECT_EQ(SndGetMusicPluginStatus(), 2u);
    ArtistryUnload();
    EXPECT_EQ(SndGetMusicPluginStatus(), 0u);
    // A failed initialisation: found, never ran.
    plugin.initResult = 0;
    EXPECT_FALSE(ArtistryLoad());
    EXPECT_EQ(SndGetMusicPluginStatus(), 1u);
    ArtistryUnload();
    EXPECT_EQ(SndGetMusicPluginStatus(), 1u);
}

TEST_F(ArtistryTest, ShortAndOverlongReads) {
    ASSERT_TRUE(ArtistryLoad());
    const uint32_t record[6] = {1, 0, 0, 0, 0, 0};
    uint32_t id = ArtistryStartStream(record);
    std::vector<uint8_t> buf(1000 + 16, 0xEE);
    // 100 bytes per call: called again for the rest.
    plugin.step = 100;
    EXPECT_EQ(ArtistryReadStream(id, buf.data(), 1000), 1000u);
    EXPECT_EQ(plugin.calls, 10u);
    // A return of 0 ends the read early.
    plugin.calls = plugin.given = 0;
    plugin.total = 250;
    EXPECT_EQ(ArtistryReadStream(id, buf.data(), 1000), 250u);
    EXPECT_EQ(plugin.calls, 4u);  // 100, 100, 50, then 0
    // More reported than asked: the count stops at the buffer's size.
    plugin.calls = plugin.given = 0;
    plugin.total = ~0u;
    plugin.step = 0;
    plugin.extra = 5000;
    EXPECT_EQ(ArtistryReadStream(id, buf.data(), 1000), 1000u);
    EXPECT_EQ(plugin.calls, 1u);
    EXPECT_EQ(buf[1000], 0xEE);
    // Another stream id: no call, nothing read.
    plugin.calls = 0;
    EXPECT_EQ(ArtistryReadStream(id + 7, buf.data(), 1000), 0u);
    SndWaveFormat f{};
    EXPECT_FALSE(ArtistryGetStreamFormat(id + 7, &f));
    EXPECT_EQ(plugin.calls, 0u);
}

namespace {

class ArtistryMusicTest : public SndFixture<ArtistryTest> {
protected:
    void SetUp() override {
        ArtistryTest::SetUp();
        StartWorld(3000000);
        SelectMute();
    }
    void TearDown() override {
        StopWorld();
        ArtistryTest::TearDown();
    }
};

}  // namespace

TEST_F(ArtistryMusicTest, PluginPlaysOrFilesDo) {
    std::u16string file = Put(601, LoadFixture("m22"));
    struct Case {
        uint32_t avg, align;
        bool plugin;
    } cases[] = {{176400, 4, true}, {0, 4, false}, {176400, 0, false}};
    for (const Case& k : cases) {
        plugin.format.avgBytesPerSec = k.avg;
        plugin.format.blockAlign = k.align;
        plugin.given = plugin.calls = 0;
        SndInit(1);  // the decode thread loads the plug-in
        ASSERT_EQ(SndGetMusicPluginStatus(), 2u);
        SndPlayParams p{};
        p.flags = 3;
        HMusic h = SndMusicPlay(file.c_str(), &p);
        ASSERT_TRUE(PumpUntil([] { return SndMusicCurrentState() == 2; })) << k.avg;
        if (k.plugin) {
            EXPECT_EQ(SndMusicCurrentExtraVolume(), -300);  // the plug-in's volume
            EXPECT_EQ(SndGetMusicPluginStatus(), 3u);
            EXPECT_GT(plugin.given, 0u);
        } else {
            EXPECT_EQ(SndMusicCurrentExtraVolume(), 0);  // played from the file
            EXPECT_EQ(SndGetMusicPluginStatus(), 2u);
        }
        HandleClose(h);
        SndShutdown();
        EXPECT_EQ(SndGetMusicPluginStatus(), 0u);
    }
}

// The state word reads back what the loader wrote.
TEST(MusicPluginTest, StateReadsTheLoadersWord) {
    MusicPluginState = MUSIC_PLUGIN_NONE;
    EXPECT_EQ(MusicPluginGetState(), 0u);
    MusicPluginState = MUSIC_PLUGIN_LOADED;
    EXPECT_EQ(MusicPluginGetState(), 2u);
    MusicPluginState = MUSIC_PLUGIN_NONE;
}
