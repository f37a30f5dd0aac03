// The sound system through the mute device: play calls and handles, the
// cache with real decodes on the decode thread, voices, envelopes, fades,
// restarts, and the mute device's simulated play positions. The sound clock
// is a test clock; only the decode thread runs on real time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndCache.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndSound.h"
#include "Engine/sound/SndThread.h"
#include "SndTestFixture.h"
#include "SndTestUtil.h"

namespace {

// The mute device with a record of the calls a test looks at.
struct RecordingDevice final : SndDevice {
    SndDevice* m = SndMuteDevice();
    std::vector<std::string> calls;
    std::vector<int32_t> volumes;
    std::mutex lock;

    void Note(std::string s) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(std::move(s));
    }
    void AddRefSound(SndBuffer s) override { m->AddRefSound(s); }
    SndBuffer CreateSound(uint32_t f, const SndWaveFormat* fmt, uint32_t b,
                          const void* d) override {
        return m->CreateSound(f, fmt, b, d);
    }
    void Shutdown() override {
        Note("Shutdown");
        m->Shutdown();
    }
    SndBuffer DuplicateSound(SndBuffer s) override { return m->DuplicateSound(s); }
    bool HasFatalError() override { return false; }
    uint32_t GetHardwareSoundCount() override { return 0; }
    const char* GetDeviceName() override { return "Recorder"; }
    uint32_t GetEaxVersion() override { return 0; }
    uint32_t GetHardware2dChannels() override { return 0; }
    uint32_t GetHardware3dChannels() override { return 0; }
    bool GetPlayPosition(SndBuffer s, uint32_t* b) override { return m->GetPlayPosition(s, b); }
    uint32_t GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return "Tests"; }
    bool Init() override {
        Note("Init");
        return m->Init();
    }
    bool Lock(SndBuffer s, uint32_t o, uint32_t b, void** p1, uint32_t* s1, void** p2,
              uint32_t* s2) override {
        return m->Lock(s, o, b, p1, s1, p2, s2);
    }
    void Play(const SndPlayParams* p, const SndWaveFormat* f, SndBuffer s) override {
        m->Play(p, f, s);
    }
    bool IsPlaying(SndBuffer s) override { return m->IsPlaying(s); }
    void ReleaseSound(SndBuffer s) override { m->ReleaseSound(s); }
    void SetEaxLimit(uint32_t) override {}
    void SetHardwareSoundLimit(uint32_t) override {}
    void SetForceStereo(uint32_t f) override { Note("SetForceStereo " + std::to_string(f)); }
    void Set3dParams(float, float, float, float) override {}
    void ClearFatalError() override {}
    void EndLoop(SndBuffer s) override { m->EndLoop(s); }
    void Update() override { m->Update(); }
    void SetFrequency(SndBuffer, uint32_t) override {}
    void UpdateListener(const Vector3* p, const Vector3* d) override { m->UpdateListener(p, d); }
    void SetEnvironment(const SndEnvironment*) override {}
    void SetPan(SndBuffer, float) override {}
    void SetPosition(SndBuffer, const Vector3*) override {}
    void SetSoundOcclusion(SndBuffer, const SndOcclusion*) override {}
    void SetVolume(SndBuffer, int32_t v) override {
        std::lock_guard<std::mutex> g(lock);
        volumes.push_back(v);
    }
    void Unlock(SndBuffer s, void* p1, uint32_t s1, void* p2, uint32_t s2) override {
        m->Unlock(s, p1, s1, p2, s2);
    }
};

RecordingDevice* g_recorder = nullptr;
SndDevice* RecorderAccessor() { return g_recorder; }

class SndPlayTest : public SndFixture<> {
protected:
    void SetUp() override { StartWorld(5000000); }
    void TearDown() override {
        StopWorld();
        SndSetForceStereo(false);
        SndSetGroupVolume(1, 0.8f);
        delete g_recorder;
        g_recorder = nullptr;
    }
    void Start(uint32_t device = SND_DEVICE_MUTE) {
        if (device == SND_DEVICE_MUTE) {
            StartMute();
            return;
        }
        SndSetDevice(device);
        SndInit(1);
        ASSERT_FALSE(SndIsNullDevice());
    }
    void StartRecorder() {
        g_recorder = new RecordingDevice;
        SndDevices table{nullptr, RecorderAccessor, nullptr, nullptr, nullptr};
        SndSetDevices(&table);
        Start(SND_DEVICE_DSOUND);
    }
    static CSoundImp* Sound(HSound h) {
        return HandleGetAs<CSoundHandle>(h, HANDLE_KEY_SOUND)->sound;
    }
    static bool HasBuffer(HSound h) {
        CSoundImp* s = Sound(h);
        return s && s->buffer;
    }
    // Waits for the first play of a name to load and start.
    HSound PlayLoaded(const std::u16string& name, uint32_t flags) {
        HSound h = SndPlay(name.c_str(), flags);
        EXPECT_TRUE(PumpUntil([&] { return HasBuffer(h) || !SndIsPlaying(h); }));
        return h;
    }
};

}  // namespace

TEST_F(SndPlayTest, DeviceChoices) {
    // A device the program did not register fails the start: the null device stays.
    for (uint32_t choice : {SND_DEVICE_FMOD, SND_DEVICE_DSOUND, SND_DEVICE_MUTE}) {
        SndSetDevice(choice);
        SndInit(1);
        EXPECT_TRUE(SndIsNullDevice()) << choice;
    }
    Start();
    EXPECT_EQ(SndGetDevice(), SndMuteDevice());
    EXPECT_STREQ(SndGetDevice()->GetDeviceName(), "Unknown Device");
    SndShutdown();
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_EQ(SndGetDevice()->CreateSound(0, nullptr, 10, nullptr), nullptr);
    EXPECT_STREQ(SndGetDevice()->GetVendorName(), "Unknown Vendor");
}

TEST_F(SndPlayTest, NullDeviceGivesHandlesWithoutSound) {
    SndSetDevice(SND_DEVICE_NULL);
    SndInit(0);
    EXPECT_TRUE(SndIsNullDevice());
    HSound h = SndPlay(u"x", 0x2042 & ~0x40u);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(SndIsPlaying(h));
    Vector3 p{1, 2, 3};
    EXPECT_FALSE(SndSetPosition(h, &p));
    EXPECT_EQ(SndPlay(u"x", 0x2042), nullptr);
    HandleClose(h);
    // Options, parameters and events still work.
    SndSetParam(7, 42);
    EXPECT_EQ(SndGetParam(7), 42u);
    EXPECT_EQ(SndGetParam(8), 0u);
    EXPECT_EQ(SndGetStat(3), 0u);
    EXPECT_EQ(SndGetStat(7), 0u);
}

TEST_F(SndPlayTest, OneShotEndsWithoutListenerMoves) {
    // Pregame: nothing calls SndSetListener, yet a one-shot must end when its
    // simulated position reaches its length (bytes per second x ms / 1000).
    std::vector<uint8_t> data = LoadFixture("s44");
    std::u16string name = Put(101, data);
    Start();
    HSound h = PlayLoaded(name, 2);
    ASSERT_TRUE(HasBuffer(h));
    uint32_t bytes = CountFrames(data) * 4608;
    EXPECT_EQ(SndCacheGetBytes(), bytes);
    uint32_t ms = uint32_t(uint64_t(bytes) * 1000 / (44100 * 4));  // about 1 s
    uint32_t started = Sound(h)->startTime;
    while (Now() - started + 20 < ms - 40) Frame(20);
    EXPECT_TRUE(SndIsPlaying(h));
    uint32_t pos = 0;
    ASSERT_TRUE(SndGetDevice()->GetPlayPosition(Sound(h)->buffer, &pos));
    EXPECT_LT(pos, bytes);
    EXPECT_GT(pos, bytes / 2);
    while (Now() - started < ms + 100) Frame(20);
    Frame(20);
    EXPECT_FALSE(SndIsPlaying(h));
    HandleClose(h);
}

TEST_F(SndPlayTest, SharedEntriesAndTheUniqueFlag) {
    std::u16string name = Put(102, LoadFixture("m22"));
    Start();
    HSound a = PlayLoaded(name, 2);
    HSound b = SndPlay(name.c_str(), 2);
    EXPECT_TRUE(HasBuffer(b));  // a loaded sample starts in the same call
    EXPECT_EQ(SndCacheEntryCount(), 1u);
    Vector3 pos{0, 0, 0};
    HSound c = SndPlay3d(name.c_str(), 1, &pos, 0.0f);
    EXPECT_EQ(SndCacheEntryCount(), 2u);  // another buffer kind
    HSound d = SndPlay(name.c_str(), 2 | 0x20);
    EXPECT_FALSE(SndIsPlaying(d));  // already sounding
    for (HSound h : {a, b, c, d}) HandleClose(h);
}

TEST_F(SndPlayTest, WholeDecodeAppliesTrims) {
    std::vector<uint8_t> data = LoadFixture("s22");
    std::vector<uint8_t> trimmed = {'A', 'M',  'P',  0xE8, 0x03, 0,
                                    0,   0xF4, 0x01, 0,    0};  // 1000, 500
    trimmed.insert(trimmed.end(), data.begin(), data.end());
    std::vector<uint8_t> huge = {'A', 'M', 'P', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    huge.insert(huge.end(), data.begin(), data.end());
    std::u16string a = Put(103, trimmed), b = Put(104, huge);
    Start();
    HSound h = PlayLoaded(a, 2);
    EXPECT_TRUE(HasBuffer(h));
    // 576 samples x 2 channels x 2 bytes per frame, less (1000 + 500) x 2 bytes.
    EXPECT_EQ(SndCacheGetBytes(), CountFrames(data) * 2304 - 3000);
    // Counts beyond the data leave nothing: no buffer, the sound ends.
    HSound g = PlayLoaded(b, 2);
    EXPECT_FALSE(SndIsPlaying(g));
    HandleClose(h);
    HandleClose(g);
}

TEST_F(SndPlayTest, VoiceLimitAndStealing) {
    std::u16string name = Put(105, LoadFixture("m22"));
    std::u16string text = std::u16string(u"\xFEFF[many]\r\nMinSounds=1000\r\nMaxSounds=1000\r\n");
    ASSERT_TRUE(SndCategoryLoadText(text.c_str(), static_cast<uint32_t>(text.size())));
    Start();
    SndPlayParams p{};
    p.flags = 0x40000;  // group 0, class 0
    p.categoryId = SndCategoryMakeId(u"many");
    std::vector<HSound> hs;
    hs.push_back(SndPlayEx(name.c_str(), &p));
    ASSERT_TRUE(PumpUntil([&] { return HasBuffer(hs[0]); }));
    while (hs.size() < 255) hs.push_back(SndPlayEx(name.c_str(), &p));
    for (HSound h : hs) ASSERT_TRUE(HasBuffer(h));
    EXPECT_EQ(SndGetStat(0), 255u);
    // The queue would hold 256 with a new class-0 sound: refused.
    HSound refused = SndPlayEx(name.c_str(), &p);
    EXPECT_FALSE(SndIsPlaying(refused));
    // A looping sound (class 6) takes a class-0 sound's voice.
    SndPlayParams loop = p;
    loop.flags |= 0x10;
    HSound looping = SndPlayEx(name.c_str(), &loop);
    EXPECT_TRUE(HasBuffer(looping));
    EXPECT_EQ(SndGetStat(0), 255u);
    int ended = 0;
    for (HSound h : hs) ended += !SndIsPlaying(h);
    EXPECT_EQ(ended, 1);
    for (HSound h : hs) HandleClose(h);
    HandleClose(refused);
    HandleClose(looping);
}

TEST_F(SndPlayTest, VolumeEnvelope) {
    std::u16string name = Put(106, LoadFixture("s44"));
    Start();
    HandleClose(PlayLoaded(name, 2));
    SndEnvelopePoint pts[2];
    pts[0].mb = 0;
    pts[0].timeMs = 0;
    pts[1].mb = -1000;
    pts[1].timeMs = 1000;
    SndPlayParams p{};
    p.flags = 2 | 0x80000;
    p.volumeEnv = SndEnvelope{pts, 2, 0, 0};
    HSound h = SndPlayEx(name.c_str(), &p);
    ASSERT_TRUE(HasBuffer(h));
    EXPECT_EQ(Sound(h)->params.extraVolume, 0);
    Frame(250);  // -1000 x 250 / 1000
    EXPECT_EQ(Sound(h)->params.extraVolume, -250);
    EXPECT_NE(Sound(h)->params.flags & 0x80000, 0u);
    Frame(750);
    EXPECT_EQ(Sound(h)->params.extraVolume, -1000);
    EXPECT_EQ(Sound(h)->params.flags & 0x80000, 0u);  // reached its last point
    HandleClose(h);
}

TEST_F(SndPlayTest, FadeTasks) {
    StartRecorder();
    SndWaveFormat fmt{1, 2, 44100, 176400, 4, 16, 0};
    SndBuffer b = SndGetDevice()->CreateSound(0x10, &fmt, 176400, nullptr);
    auto lastVolume = [] {
        std::lock_guard<std::mutex> g(g_recorder->lock);
        return g_recorder->volumes.empty() ? 1 : g_recorder->volumes.back();
    };
    // The decode thread steps a fade every 50 ms of real time; the test clock
    // moves only where the test moves it.
    auto waitFor = [&](int32_t v) {
        for (int i = 0; i < 1000 && lastVolume() != v; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return lastVolume();
    };
    SndFadeStart(b, 500, -600);
    EXPECT_EQ(waitFor(-600), -600);
    Advance(250);  // f = 0.5: -600 + (-602)
    EXPECT_EQ(waitFor(-1202), -1202);
    Advance(250);
    EXPECT_EQ(waitFor(-10000), -10000);
    ASSERT_TRUE(PumpUntil([&] { return SndDecodeTaskCount() == 0; }, 400));
    // A fade of 0 ms (SndStopAll(0) reaches it) ends at once.
    {
        std::lock_guard<std::mutex> g(g_recorder->lock);
        g_recorder->volumes.clear();
    }
    SndFadeStart(b, 0, -600);
    EXPECT_EQ(waitFor(-10000), -10000);
    ASSERT_TRUE(PumpUntil([&] { return SndDecodeTaskCount() == 0; }, 400));
    SndGetDevice()->ReleaseSound(b);
}

TEST_F(SndPlayTest, ReinitPassesForceStereoBeforeInit) {
    StartRecorder();
    {
        std::lock_guard<std::mutex> g(g_recorder->lock);
        EXPECT_EQ(g_recorder->calls, (std::vector<std::string>{"SetForceStereo 0", "Init"}));
        g_recorder->calls.clear();
    }
    SndSetForceStereo(true);  // restarts the device
    std::lock_guard<std::mutex> g(g_recorder->lock);
    EXPECT_EQ(g_recorder->calls,
              (std::vector<std::string>{"Shutdown", "SetForceStereo 1", "Init"}));
}

TEST_F(SndPlayTest, RefusedOptionalLoadReadsTheFileAtTheNextPlay) {
    std::u16string name = Put(107, LoadFixture("m22"));
    Start();
    SndSetGroupVolume(1, 0.0f);  // group 1 muted: its (optional) loads are refused
    HSound h = PlayLoaded(name, 1);
    EXPECT_FALSE(SndIsPlaying(h));
    HandleClose(h);
    SndSetGroupVolume(1, 0.8f);
    h = PlayLoaded(name, 1);
    EXPECT_TRUE(HasBuffer(h));
    HandleClose(h);
}

TEST_F(SndPlayTest, LongDataStreamsToItsEnd) {
    std::vector<uint8_t> data = LoadFixture("long");
    ASSERT_GT(data.size(), SND_STREAM_THRESHOLD);
    std::u16string name = Put(108, data);
    Start();
    HSound h = PlayLoaded(name, 3);
    ASSERT_TRUE(HasBuffer(h));
    EXPECT_EQ(SndGetStat(1), 1u);
    EXPECT_EQ(SndGetStat(0), 0u);
    // 18 s of sound: the ring is topped up while it plays and the voice stops
    // once the data has ended and played out. The decoder runs on its own
    // thread in real time, so on a loaded machine this takes many frames: the
    // limit only bounds a hang.
    EXPECT_TRUE(PumpUntil([&] { return !SndIsPlaying(h); }, 60000));
    EXPECT_EQ(SndGetStat(1), 0u);
    HandleClose(h);
}

TEST_F(SndPlayTest, DecodeThreadRunsAboveNormalWithCom) {
    std::u16string name = Put(109, LoadFixture("m22"));
    Start();
    HandleClose(PlayLoaded(name, 2));
    // THREAD_PRIORITY_ABOVE_NORMAL is 1.
    EXPECT_EQ(SndDecodeThreadPriority(), 1);
    EXPECT_TRUE(SndDecodeThreadComReady());
}

TEST_F(SndPlayTest, MuteDeviceVoices) {
    Start();
    SndDevice* d = SndGetDevice();
    SndWaveFormat fmt{1, 1, 1000, 2000, 2, 16, 0};  // 2000 bytes per second
    SndBuffer loop = d->CreateSound(0x10, &fmt, 1000, nullptr);
    SndBuffer once = d->CreateSound(0, &fmt, 1000, nullptr);
    SndBuffer dup = d->DuplicateSound(once);
    EXPECT_EQ(dup, once);
    d->Play(nullptr, &fmt, loop);
    d->Play(nullptr, &fmt, once);
    Frame(300);  // 600 bytes
    uint32_t pos = 0;
    d->GetPlayPosition(loop, &pos);
    EXPECT_EQ(pos, 600u);
    Frame(300);  // 1200: the loop wraps, the one-shot stops at length - 1
    d->GetPlayPosition(loop, &pos);
    EXPECT_EQ(pos, 200u);
    EXPECT_TRUE(d->IsPlaying(loop));
    EXPECT_FALSE(d->IsPlaying(dup));
    d->GetPlayPosition(once, &pos);
    EXPECT_EQ(pos, 999u);
    d->Play(nullptr, &fmt, dup);  // one voice: the first handle restarts too
    EXPECT_TRUE(d->IsPlaying(once));
    d->EndLoop(loop);
    Frame(200);
    EXPECT_TRUE(d->IsPlaying(loop));
    Frame(200);
    EXPECT_FALSE(d->IsPlaying(loop));
    // A lock larger than the scratch capacity grows it to that size + 4096.
    void *p1 = nullptr, *p2 = &pos;
    uint32_t s1 = 0, s2 = 7;
    ASSERT_TRUE(d->Lock(once, 0, 5000000, &p1, &s1, &p2, &s2));
    EXPECT_EQ(s1, 5000000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(s2, 0u);
    EXPECT_GE(MuteDevScratchCapacity(), 5000000u + 4096);
    EXPECT_DEATH(d->Lock(once, 0, 10, &p1, &s1, nullptr, nullptr), "second Lock");
    d->Unlock(once, p1, s1, nullptr, 0);
    uint32_t before = MuteDevVoiceCount();
    d->ReleaseSound(dup);
    d->ReleaseSound(once);
    d->ReleaseSound(loop);
    EXPECT_EQ(MuteDevVoiceCount(), before - 2);
}

namespace {

std::vector<std::u16string> g_log;
void LogSink(uint32_t, const char16_t* text) { g_log.emplace_back(text); }

}  // namespace

TEST_F(SndPlayTest, MissingFileLogsOnceAndEndsEveryPlay) {
    Start();
    g_log.clear();
    LogAddSink(&LogSink);
    char16_t name[3];
    FileMakeName(175192, name);
    HSound a = SndPlay(name, 2);
    HSound b = SndPlay(name, 2);
    LogRemoveSink(&LogSink);
    EXPECT_FALSE(SndIsPlaying(a));
    EXPECT_FALSE(SndIsPlaying(b));
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find(u"Sound '0x02ac58' not found"), std::u16string::npos);
    HandleClose(a);
    HandleClose(b);
}

TEST_F(SndPlayTest, LoopingThreeDSoundsAreRankedAtCommits) {
    std::u16string name = Put(110, LoadFixture("m22"));
    std::u16string text = std::u16string(u"\xFEFF[two]\r\nMinSounds=2\r\nMaxSounds=2\r\n");
    ASSERT_TRUE(SndCategoryLoadText(text.c_str(), static_cast<uint32_t>(text.size())));
    Start();
    Vector3 origin{0, 0, 0};
    HSound first = SndPlay3d(name.c_str(), 1, &origin, 0.0f);  // loads the 3D entry
    ASSERT_TRUE(PumpUntil([&] { return HasBuffer(first) || !SndIsPlaying(first); }));
    HandleClose(first);
    // Culling distance: 100 x 1080 = 108000.
    SndPlayParams p{};
    p.flags = 1 | 0x10 | 0x400 | 0x40000;
    p.categoryId = SndCategoryMakeId(u"two");
    HSound h[3];
    const float xs[3] = {300.0f, 100.0f, 200.0f};
    for (int i = 0; i < 3; ++i) {
        p.position = Vector3{xs[i], 0, 0};
        h[i] = SndPlayEx(name.c_str(), &p);
        ASSERT_TRUE(Sound(h[i]));
        EXPECT_TRUE(Sound(h[i])->isVirtual);  // virtual until the next ranking
        EXPECT_TRUE(SndIsPlaying(h[i]));
    }
    Vector3 pos{0, 0, 0}, dir{0, 1, 0};
    SndSetListener(&pos, &dir);
    Frame(200);  // a commit: the two nearest are heard, the farthest stays virtual
    EXPECT_FALSE(Sound(h[1])->isVirtual);
    EXPECT_FALSE(Sound(h[2])->isVirtual);
    EXPECT_TRUE(Sound(h[0])->isVirtual);
    EXPECT_TRUE(HasBuffer(h[1]));
    EXPECT_FALSE(HasBuffer(h[0]));
    // Far away: out of range, every one virtual; back near: heard again.
    Vector3 far{500000, 0, 0};
    SndSetListener(&far, &dir);
    Frame(200);
    for (HSound s : h) EXPECT_TRUE(Sound(s)->isVirtual);
    SndSetListener(&pos, &dir);
    Frame(200);
    EXPECT_FALSE(Sound(h[1])->isVirtual);
    // Closing a looping sound's handle stops it at once.
    uint32_t voices = SndGetStat(0);
    HandleClose(h[1]);
    EXPECT_EQ(SndGetStat(0), voices - 1);
    HandleClose(h[0]);
    HandleClose(h[2]);
}

TEST_F(SndPlayTest, TimedLoopAndHandleClose) {
    std::u16string name = Put(111, LoadFixture("m22"));
    Start();
    HandleClose(PlayLoaded(name, 2));
    SndPlayParams p{};
    p.flags = 2 | 0x4000;
    p.durationMs = 1500;
    HSound timed = SndPlayEx(name.c_str(), &p);
    ASSERT_TRUE(HasBuffer(timed));
    uint32_t start = Sound(timed)->startTime;
    while (Now() - start + 20 < 1500) Frame(20);
    EXPECT_TRUE(SndIsPlaying(timed));
    Frame(20);  // 1500 ms have passed: ended at this frame
    Frame(20);
    EXPECT_FALSE(SndIsPlaying(timed));
    HandleClose(timed);
    // Closing a one-shot's handle lets it play to its end.
    HSound once = SndPlay(name.c_str(), 2);
    CSoundImp* s = Sound(once);
    ASSERT_TRUE(s && s->buffer);
    uint32_t voices = SndGetStat(0);
    HandleClose(once);
    EXPECT_EQ(SndGetStat(0), voices);
    ASSERT_TRUE(PumpUntil([&] { return SndGetStat(0) == voices - 1; }));
}

TEST_F(SndPlayTest, StopWithAFadeEndsTheHandleAtOnce) {
    StartRecorder();
    std::u16string name = Put(112, LoadFixture("m22"));
    HSound h = PlayLoaded(name, 2 | 0x10);
    ASSERT_TRUE(HasBuffer(h));
    SndStop(h, 500);
    EXPECT_FALSE(SndIsPlaying(h));
    EXPECT_EQ(SndGetStat(0), 0u);
    EXPECT_GE(SndDecodeTaskCount(), 1u);  // the fade still holds the buffer
    Advance(500);
    ASSERT_TRUE(PumpUntil([&] { return SndDecodeTaskCount() == 0; }, 400));
    std::lock_guard<std::mutex> g(g_recorder->lock);
    EXPECT_EQ(g_recorder->volumes.back(), -10000);
    HandleClose(h);
}

TEST_F(SndPlayTest, ListenerThresholdLevelsAndGroupFades) {
    Start();
    Vector3 dir{0, 1, 0};
    Vector3 at{0, 0, 0};
    SndSetListener(&at, &dir);
    Vector3 near{24, 0, 0};  // exactly the square root of 576: kept
    SndSetListener(&near, &dir);
    EXPECT_EQ(SndGetListenerPos()->x, 0.0f);
    Vector3 farther{24.1f, 0, 0};
    SndSetListener(&farther, &dir);
    EXPECT_EQ(SndGetListenerPos()->x, 24.1f);
    Vector3 back{0, -1, 0};  // reversed: counts as unchanged
    SndSetListener(&farther, &back);
    SndSetChannelLevel(-3);
    EXPECT_EQ(SndGetChannelLevel(), 0);
    SndSetChannelLevel(9);
    EXPECT_EQ(SndGetChannelLevel(), 4);
    SndSetChannelLevel(2);
    SndSetGroupVolume(2, 1.5f);
    EXPECT_EQ(SndGetGroupVolume(2), 1.0f);
    EXPECT_EQ(SndGetGroupMb(2), 0);
    SndSetGroupVolume(2, -0.2f);
    EXPECT_EQ(SndGetGroupMb(2), -10000);
    SndSetGroupVolume(2, 1.0f);
    Frame(40);
    Frame(40);
    SndFadeGroup(2, 0, 0.5f);  // applied at the next fade tick
    EXPECT_EQ(SndGetGroupMb(2), 0);
    Frame(40);
    EXPECT_EQ(SndGetGroupMb(2), -602);
    SndSetGroupVolume(2, 0.8f);
}

TEST_F(SndPlayTest, TrimDropsTheEarliestIdleEntryFirst) {
    std::vector<uint8_t> data = LoadFixture("m22");
    std::u16string a = Put(113, data), b = Put(114, data), c = Put(115, data);
    Start();
    for (const std::u16string* n : {&b, &a, &c}) {
        HSound h = PlayLoaded(*n, 2);
        ASSERT_TRUE(HasBuffer(h));
        HandleClose(h);
    }
    // The sounds end in the order they started: b, a, c become idle so.
    ASSERT_TRUE(PumpUntil([&] { return SndGetStat(0) == 0; }));
    EXPECT_EQ(SndCacheEntryCount(), 3u);
    uint32_t total = SndCacheGetBytes();
    // A budget equal to the total drops exactly the earliest idle entry (b).
    SndCacheSetBudgetBytes(total);
    Frame(20);
    EXPECT_EQ(SndCacheEntryCount(), 2u);
    EXPECT_EQ(total - SndCacheGetBytes(), CountFrames(data) * 1152);  // 576 x 1 x 2
    HSound again = SndPlay(a.c_str(), 2);  // still cached: starts at once
    EXPECT_TRUE(HasBuffer(again));
    HSound reread = SndPlay(b.c_str(), 2);  // read and decoded again
    EXPECT_FALSE(HasBuffer(reread));
    EXPECT_TRUE(PumpUntil([&] { return HasBuffer(reread); }));
    HandleClose(again);
    HandleClose(reread);
    SndCacheSetBudgetBytes(16u << 20);
}
