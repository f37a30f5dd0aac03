// The FMOD device against a recording stand-in table of FMOD calls: driver
// choice and EAX, DSP buffers, output options, the stereo retry, shared
// sounds, and the missing library.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/sound/FModDev.h"
#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndMain.h"

namespace {

struct Driver {
    const char* name;
    uint32_t caps;
    int minFreq, maxFreq, mode;
};

struct Stand {
    std::vector<Driver> drivers;
    int initFailures = 0;
    std::vector<std::string> calls;
    int sounds = 0;
    char systemObj = 0, channelObj = 0;
    char soundObjs[16] = {};
};
Stand* g = nullptr;

void Note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* fmt, ...) {
    char s[128];
    va_list a;
    va_start(a, fmt);
    std::vsnprintf(s, sizeof s, fmt, a);
    va_end(a);
    g->calls.push_back(s);
}

int ZV_FMOD_API Create(void** sys) {
    *sys = &g->systemObj;
    return 0;
}
int ZV_FMOD_API Release(void*) {
    Note("release");
    return 0;
}
int ZV_FMOD_API NumDrivers(void*, int* n) {
    *n = int(g->drivers.size());
    return 0;
}
int ZV_FMOD_API DriverInfo(void*, int id, char* name, int len, void*) {
    std::snprintf(name, size_t(len), "%s", g->drivers[size_t(id)].name);
    return 0;
}
int ZV_FMOD_API DriverCaps(void*, int id, uint32_t* caps, int* mn, int* mx, int* mode) {
    if (size_t(id) >= g->drivers.size()) return 1;
    const Driver& d = g->drivers[size_t(id)];
    *caps = d.caps;
    *mn = d.minFreq;
    *mx = d.maxFreq;
    *mode = d.mode;
    return 0;
}
int ZV_FMOD_API SoftwareChannels(void*, int n) {
    Note("software %d", n);
    return 0;
}
int ZV_FMOD_API SpeakerMode(void*, int m) {
    Note("speaker %d", m);
    return 0;
}
int ZV_FMOD_API DspBuffer(void*, uint32_t len, int n) {
    Note("dsp %u x %d", len, n);
    return 0;
}
int ZV_FMOD_API Output(void*, int o) {
    Note("output %d", o);
    return 0;
}
int ZV_FMOD_API InitSys(void*, int ch, uint32_t flags, void*) {
    Note("init %d %u", ch, flags);
    if (g->initFailures > 0) {
        --g->initFailures;
        return 1;
    }
    return 0;
}
int ZV_FMOD_API HwChannels(void*, int* a, int* b, int* t) {
    *a = 0;
    *b = 0;
    *t = 0;
    return 0;
}
int ZV_FMOD_API Update(void*) { return 0; }
int ZV_FMOD_API Settings3d(void*, float, float, float) { return 0; }
int ZV_FMOD_API Listener(void*, int, const FModVector*, const FModVector*, const FModVector*,
                         const FModVector*) {
    return 0;
}
int ZV_FMOD_API CreateSnd(void*, const char*, uint32_t mode, void*, void** s) {
    Note("create %#x", mode);
    *s = &g->soundObjs[g->sounds++ % 16];
    return 0;
}
int ZV_FMOD_API PlaySnd(void*, int, void* s, int paused, void** ch) {
    Note("play %d paused %d", int(static_cast<char*>(s) - g->soundObjs), paused);
    *ch = &g->channelObj;
    return 0;
}
int ZV_FMOD_API SndLock(void*, uint32_t, uint32_t, void**, void**, uint32_t*, uint32_t*) {
    return 1;
}
int ZV_FMOD_API SndUnlock(void*, void*, void*, uint32_t, uint32_t) { return 0; }
int ZV_FMOD_API SndRelease(void* s) {
    Note("sound release %d", int(static_cast<char*>(s) - g->soundObjs));
    return 0;
}
int ZV_FMOD_API ChPos(void*, uint32_t* p, uint32_t) {
    *p = 0;
    return 0;
}
int ZV_FMOD_API ChPlaying(void*, int* p) {
    *p = 1;
    return 0;
}
int ZV_FMOD_API ChLoop(void*, int) { return 0; }
int ZV_FMOD_API ChFreq(void*, float) { return 0; }
int ZV_FMOD_API ChPan(void*, float) { return 0; }
int ZV_FMOD_API Ch3d(void*, const FModVector*, const FModVector*) { return 0; }
int ZV_FMOD_API ChDist(void*, float, float) { return 0; }
int ZV_FMOD_API ChVol(void*, float) { return 0; }
int ZV_FMOD_API ChPaused(void*, int p) {
    Note("paused %d", p);
    return 0;
}
int ZV_FMOD_API ChStop(void*) { return 0; }

const FModApi kTable = {Create,           Release,     NumDrivers, DriverInfo, DriverCaps,
                        SoftwareChannels, SpeakerMode, DspBuffer,  Output,     InitSys,
                        HwChannels,       Update,      Settings3d, Listener,   CreateSnd,
                        PlaySnd,          SndLock,     SndUnlock,  SndRelease, ChPos,
                        ChPlaying,        ChLoop,      ChFreq,     ChPan,      Ch3d,
                        ChDist,           ChVol,       ChPaused,   ChStop};

constexpr uint32_t kParamFastBuf = 0x636fff0f;
constexpr uint32_t kParamWinMM = 0x30311cd0;
constexpr uint32_t kParamAsio = 0x30027bea;

class FModDevTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = &stand;
        stand.drivers = {{"Primary Sound Driver", 0, 0, 0, FMOD_SPEAKER_STEREO}};
        FModDevSetApi(&kTable);
        SndSetWindow(1);
    }
    void TearDown() override {
        SndFModDevice()->Shutdown();
        SndFModDevice()->SetEaxLimit(3);
        FModDevSetApi(nullptr);
        FModDevSetLibraryName(nullptr);
        for (uint32_t p : {kParamFastBuf, kParamWinMM, kParamAsio}) SndSetParam(p, 0);
        SndSetChannelLevel(2);
        SndSetWindow(0);
        g = nullptr;
    }
    bool Has(const std::string& call) const {
        for (const std::string& c : stand.calls)
            if (c == call) return true;
        return false;
    }
    std::vector<std::string> Starting(const char* prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : stand.calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    Stand stand;
};

}  // namespace

TEST_F(FModDevTest, DspBuffersByCapsOptionAndLevel) {
    struct Case {
        uint32_t caps;
        bool fast;
        int level;
        const char* dsp;
    } cases[] = {
        {0, false, 0, "dsp 1024 x 8"}, {0, false, 1, "dsp 1024 x 8"},
        {0, false, 2, "dsp 1024 x 6"}, {0, false, 3, "dsp 1024 x 4"},
        {0, false, 4, "dsp 1024 x 4"}, {FMOD_CAPS_EMULATED, true, 0, "dsp 1024 x 10"},
        {0, true, 0, "dsp 1024 x 4"},
    };
    for (const Case& k : cases) {
        stand.calls.clear();
        stand.drivers[0].caps = k.caps;
        SndSetParam(kParamFastBuf, k.fast);
        SndSetChannelLevel(k.level);
        ASSERT_TRUE(SndFModDevice()->Init());
        EXPECT_EQ(Starting("dsp"), std::vector<std::string>{k.dsp}) << k.level;
        EXPECT_TRUE(Has("software 128"));
        SndFModDevice()->Shutdown();
    }
}

TEST_F(FModDevTest, WinMMWinsOverAsioAndStereoRetry) {
    SndSetParam(kParamWinMM, 1);
    SndSetParam(kParamAsio, 1);
    stand.initFailures = 1;
    ASSERT_TRUE(SndFModDevice()->Init());
    EXPECT_EQ(Starting("output"), std::vector<std::string>{"output 7"});
    EXPECT_EQ(Starting("dsp").back(), "dsp 1024 x 10");
    // The first init failed: stereo, then the same init once more.
    std::vector<std::string> tail(stand.calls.end() - 3, stand.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"init 128 0", "speaker 2", "init 128 0"}));
    SndFModDevice()->Shutdown();
    SndSetParam(kParamWinMM, 0);
    stand.calls.clear();
    ASSERT_TRUE(SndFModDevice()->Init());
    EXPECT_EQ(Starting("output"), std::vector<std::string>{"output 10"});
    SndFModDevice()->Shutdown();
    stand.initFailures = 2;  // both fail: no device
    EXPECT_FALSE(SndFModDevice()->Init());
}

TEST_F(FModDevTest, PrimarySoundDriverMatch) {
    struct Case {
        std::vector<Driver> drivers;
        uint32_t limit, eax;
    } cases[] = {
        // The first later driver equal to the primary one gives the version.
        {{{"Other", FMOD_CAPS_EAX4, 1, 2, 2},
          {"Primary Sound Driver", FMOD_CAPS_EAX3 | FMOD_CAPS_EAX2, 100, 48000, 5},
          {"Card A", FMOD_CAPS_EAX2, 100, 48000, 5},
          {"Card B", FMOD_CAPS_EAX3 | FMOD_CAPS_EAX2, 100, 48000, 5}},
         3,
         3},
        // Without the primary driver the reference is all zero with stereo.
        {{{"Zero", 0, 0, 0, FMOD_SPEAKER_STEREO}}, 3, 0},
        {{{"Card", FMOD_CAPS_EAX4, 0, 0, FMOD_SPEAKER_STEREO}}, 3, 0},
        {{{"Card", 0, 0, 0, FMOD_SPEAKER_51}}, 3, 0},
        // EAX 4 limited to the limit.
        {{{"Primary Sound Driver", FMOD_CAPS_EAX4, 0, 0, 2}, {"Card", FMOD_CAPS_EAX4, 0, 0, 2}},
         3,
         3},
        {{{"Primary Sound Driver", FMOD_CAPS_EAX4, 0, 0, 2}, {"Card", FMOD_CAPS_EAX4, 0, 0, 2}},
         5,
         4},
    };
    for (const Case& k : cases) {
        stand.drivers = k.drivers;
        SndFModDevice()->SetEaxLimit(k.limit);
        ASSERT_TRUE(SndFModDevice()->Init());
        EXPECT_EQ(SndFModDevice()->GetEaxVersion(), k.eax) << k.drivers.size();
        SndFModDevice()->Shutdown();
    }
}

TEST_F(FModDevTest, DuplicatesShareOneSound) {
    ASSERT_TRUE(SndFModDevice()->Init());
    SndDevice* d = SndFModDevice();
    SndWaveFormat f{1, 2, 44100, 176400, 4, 16, 0};
    SndBuffer a = d->CreateSound(0x400 | 0x10, &f, 4096, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Starting("create"), std::vector<std::string>{"create 0x81852"});  // 3D, looping
    SndBuffer b = d->DuplicateSound(a);
    uint32_t pos = 1;
    EXPECT_FALSE(d->IsPlaying(b));  // no channel before Play
    EXPECT_FALSE(d->GetPlayPosition(b, &pos));
    SndPlayParams p{};
    d->Play(&p, &f, b);
    EXPECT_TRUE(Has("play 0 paused 1"));
    EXPECT_EQ(Starting("paused"), std::vector<std::string>{"paused 0"});
    EXPECT_TRUE(d->IsPlaying(b));
    d->ReleaseSound(a);
    EXPECT_TRUE(Starting("sound release").empty());
    EXPECT_TRUE(d->IsPlaying(b));
    d->ReleaseSound(b);
    EXPECT_EQ(Starting("sound release"), std::vector<std::string>{"sound release 0"});
    SndBuffer c = d->CreateSound(0x100, &f, 64, nullptr);
    EXPECT_EQ(Starting("create").back(), "create 0x1849");  // 2D, looping off
    d->ReleaseSound(c);
}

TEST_F(FModDevTest, MissingLibraryFailsInit) {
    FModDevSetApi(nullptr);
    FModDevSetLibraryName("no_such_fmod_library.dll");
    EXPECT_FALSE(SndFModDevice()->Init());
}
