// Sound scripts, reverb environments and occlusion: the interpreter's
// examples and error stops, script sounds through the mute device, the
// environment blend and the occlusion checks.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndScript.h"
#include "Engine/sound/SndSound.h"
#include "Engine/sound/SndUtility.h"
#include "SndTestFixture.h"
#include "SndTestUtil.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A script file written from the format: "ffvh", type 8, chunk 1 the strings
// (UTF-16, each ended by 0), chunk 2 the code.
std::vector<uint8_t> ScriptFile(const std::vector<uint8_t>& code,
                                const std::vector<std::u16string>& strings = {}) {
    std::vector<uint8_t> out = {'f', 'f', 'v', 'h', 8};
    std::vector<uint8_t> table;
    for (const std::u16string& s : strings) {
        for (char16_t c : s) {
            table.push_back(uint8_t(c));
            table.push_back(uint8_t(c >> 8));
        }
        table.push_back(0);
        table.push_back(0);
    }
    if (!table.empty()) {
        Put32(out, 1);
        Put32(out, uint32_t(table.size()));
        out.insert(out.end(), table.begin(), table.end());
    }
    if (!code.empty()) {
        Put32(out, 2);
        Put32(out, uint32_t(code.size()));
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

// Code helpers: push a value, signal it.
void Push(std::vector<uint8_t>& c, int32_t v) {
    c.push_back(2);
    Put32(c, uint32_t(v));
}

struct Script {
    HSndScriptCode code = nullptr;
    HSndScriptContext ctx = nullptr;
    Script(const std::vector<uint8_t>& bytes, const std::vector<std::u16string>& strings = {},
           uint32_t flags = 0) {
        std::vector<uint8_t> file = ScriptFile(bytes, strings);
        code = SndScriptCodeCreate(u"", file.data(), uint32_t(file.size()));
        Vector3 pos{0, 0, 0};
        ctx = SndScriptContextCreate(code, &pos, 0.0f, flags);
    }
    ~Script() {
        HandleClose(ctx);
        HandleClose(code);
    }
    std::vector<int32_t> Stack() const {
        int32_t w[32];
        uint32_t n = SndScriptGetStack(ctx, w, 32);
        return std::vector<int32_t>(w, w + n);
    }
};

class SndScriptTest : public SndFixture<> {
protected:
    void SetUp() override {
        StartWorld(7000000);
        StartMute();
    }
    void TearDown() override {
        SndSetReverb(false);
        SndSetChannelLevel(2);  // the options' default: other tests rely on it
        StopWorld();
    }
};

}  // namespace

TEST_F(SndScriptTest, RandomBetweenPushedBounds) {
    // 2,5,0,0,0,2,7,0,0,0,12,10 leaves one value from 5 to 7; over many seeds
    // every value of the range appears and no other.
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SndScriptSeed(seed);
        Script s({2, 5, 0, 0, 0, 2, 7, 0, 0, 0, 12, 10});
        EXPECT_EQ(SndScriptRun(s.ctx), 0u);
        std::vector<int32_t> st = s.Stack();
        ASSERT_EQ(st.size(), 1u);
        seen.insert(st[0]);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{5, 6, 7}));
}

TEST_F(SndScriptTest, RunLimitStopsAfter499Instructions) {
    {
        Script s({9, 0, 0});  // jump to itself
        EXPECT_EQ(SndScriptRun(s.ctx), 0u);
        EXPECT_FALSE(SndScriptIsRunning(s.ctx));
    }
    // A six-instruction counting loop: var0 += 1, then jump back. 499 = 83 x 6 + 1,
    // so the limit falls after 83 rounds and the first push of the 84th.
    Script s({0, 0, 2, 1, 0, 0, 0, 4, 1, 0, 3, 9, 0, 0});
    EXPECT_EQ(SndScriptRun(s.ctx), 0u);
    EXPECT_EQ(s.Stack(), (std::vector<int32_t>{83}));
}

TEST_F(SndScriptTest, WaitsAndTheirRange) {
    {
        Script s({2, 250, 0, 0, 0, 11, 2, 3, 0, 0, 0, 29, 10});
        EXPECT_EQ(SndScriptRun(s.ctx), 250u);
        EXPECT_TRUE(SndScriptIsRunning(s.ctx));
        EXPECT_EQ(SndScriptGetSignal(s.ctx), 0xffffffffu);  // no signal yet
        EXPECT_FALSE(SndScriptTakeSignal(s.ctx));
        EXPECT_EQ(SndScriptRun(s.ctx), 0u);
        EXPECT_EQ(SndScriptGetSignal(s.ctx), 3u);
        EXPECT_TRUE(SndScriptTakeSignal(s.ctx));
        EXPECT_FALSE(SndScriptTakeSignal(s.ctx));
    }
    // A wait of 0 is outside [1, 300000]: the script stops, yet this run still
    // asks to run again after 1 ms; the next run reports the end.
    Script s({2, 0, 0, 0, 0, 11, 2, 3, 0, 0, 0, 29, 10});
    EXPECT_EQ(SndScriptRun(s.ctx), 1u);
    EXPECT_FALSE(SndScriptIsRunning(s.ctx));
    EXPECT_EQ(SndScriptRun(s.ctx), 0u);
    EXPECT_EQ(SndScriptGetSignal(s.ctx), 0xffffffffu);
}

TEST_F(SndScriptTest, RandomWithoutRepeat) {
    // Bounds 1 and 2 with the last value 2 always give 1; with last 1 always 2.
    for (int32_t last : {2, 1}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SndScriptSeed(seed);
            std::vector<uint8_t> c;
            Push(c, last);
            Push(c, 2);
            Push(c, 1);
            c.push_back(39);
            Script s(c);
            SndScriptRun(s.ctx);
            EXPECT_EQ(s.Stack(), (std::vector<int32_t>{3 - last}));
        }
    }
}

TEST_F(SndScriptTest, ErrorsStopOnlyTheScript) {
    // Each fault stops the script before the signal that follows it.
    std::vector<uint8_t> overflow;
    for (int i = 0; i < 33; ++i) Push(overflow, i);
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
    } cases[] = {
        {"opcode 48", {48}},
        {"opcode 255", {255}},
        {"underflow", {3}},
        {"underflow of the top", {4}},
        {"overflow", overflow},
        {"variable 32", {0, 32}},
        {"store to variable 200", {2, 1, 0, 0, 0, 1, 200}},
        {"missing string", {2, 0, 0, 0, 0, 13}},
        {"pan 101", {2, 101, 0, 0, 0, 14}},
        {"volume -1", {2, 0xff, 0xff, 0xff, 0xff, 15}},
        {"pitch 19", {2, 19, 0, 0, 0, 16}},
        {"selector 5", {2, 5, 0, 0, 0, 18}},
        {"decibels 1", {2, 1, 0, 0, 0, 23}},
        {"group fade of group 5", {2, 0, 0, 0, 0, 2, 50, 0, 0, 0, 2, 5, 0, 0, 0, 41}},
        {"group fade to 101", {2, 0, 0, 0, 0, 2, 101, 0, 0, 0, 2, 1, 0, 0, 0, 41}},
        {"occlusion fade to -1", {2, 0, 0, 0, 0, 2, 0xff, 0xff, 0xff, 0xff, 42}},
        {"occlusion fade to 101", {2, 0, 0, 0, 0, 2, 101, 0, 0, 0, 42}},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> c = k.code;
        Push(c, 9);
        c.push_back(29);
        Script s(c);
        EXPECT_EQ(SndScriptRun(s.ctx), 0u) << k.what;
        EXPECT_FALSE(SndScriptIsRunning(s.ctx)) << k.what;
        EXPECT_EQ(SndScriptGetSignal(s.ctx), 0xffffffffu) << k.what;
    }
    // Operands running past the end: the loader's end byte is read as an operand.
    for (std::vector<uint8_t> c : {std::vector<uint8_t>{2, 1, 0}, {7}, {0}}) {
        Script s(c);
        EXPECT_EQ(SndScriptRun(s.ctx), 0u);
        EXPECT_FALSE(SndScriptIsRunning(s.ctx));
    }
    // Missing chunks: no code ends at once.
    std::vector<uint8_t> empty = {'f', 'f', 'v', 'h', 8};
    HSndScriptCode code = SndScriptCodeCreate(u"", empty.data(), uint32_t(empty.size()));
    ASSERT_NE(code, nullptr);
    HSndScriptContext ctx = SndScriptContextCreate(code, nullptr, 0.0f, 0);
    EXPECT_EQ(SndScriptRun(ctx), 0u);
    HandleClose(ctx);
    HandleClose(code);
}

TEST_F(SndScriptTest, GroupAndOcclusionFadesInRange) {
    int32_t before = SndGetGroupMb(2);
    std::vector<uint8_t> c;
    Push(c, 0);   // ms
    Push(c, 50);  // target 0.5
    Push(c, 2);   // group
    c.push_back(41);
    Push(c, 0);
    Push(c, 50);
    c.push_back(42);
    Script s(c);
    EXPECT_EQ(SndScriptRun(s.ctx), 0u);
    for (int i = 0; i < 4; ++i) Frame(100);
    // 2000 x log10(0.5) = -602.06, truncated.
    EXPECT_EQ(SndGetGroupMb(2) - before, -602);
    EXPECT_EQ(SndOcclusionLimit(), -602);
}

TEST_F(SndScriptTest, ScriptPlaysWithAnEnvelopeFromAnEmptyList) {
    std::u16string sample = Put(301, LoadFixture("m22"));
    std::vector<uint8_t> c;
    Push(c, 500);   // time
    Push(c, -600);  // level
    c.push_back(20);
    Push(c, 0);
    c.push_back(13);
    Script s(c, {sample});
    EXPECT_EQ(SndScriptRun(s.ctx), 100u);  // ended, its sound still plays
    ASSERT_EQ(SndScriptSoundCount(s.ctx), 1u);
    CSoundImp* snd =
        HandleGetAs<CSoundHandle>(SndScriptGetSound(s.ctx, 0), HANDLE_KEY_SOUND)->sound;
    ASSERT_NE(snd, nullptr);
    ASSERT_EQ(snd->envPoints[0].size(), 2u);
    EXPECT_EQ(snd->envPoints[0][0].mb, -600);
    EXPECT_EQ(snd->envPoints[0][0].timeMs, 0u);
    EXPECT_EQ(snd->envPoints[0][1].mb, -600);
    EXPECT_EQ(snd->envPoints[0][1].timeMs, 500u);
    EXPECT_TRUE(snd->params.flags & SND_VOLUME_ENV);
    // The request was reset after the play: a second play carries no envelope.
    SndScriptStop(s.ctx, 0);
    EXPECT_EQ(SndScriptSoundCount(s.ctx), 0u);
    EXPECT_EQ(SndScriptRun(s.ctx), 0u);
}

TEST_F(SndScriptTest, ScriptedSoundThroughTheCache) {
    // A script file in the archive played like a sample: it becomes a scripted
    // sound, plays its sample, signals, and ends once that sample has ended.
    std::u16string sample = Put(302, LoadFixture("m22"));
    std::vector<uint8_t> c;
    Push(c, 0);
    c.push_back(13);
    Push(c, 1);
    c.push_back(29);
    c.push_back(27);  // wait for silence
    std::u16string name = Put(303, ScriptFile(c, {sample}));
    HSound h = SndPlay(name.c_str(), 1);
    bool scripted = false;
    for (int i = 0; i < 200 && !scripted; ++i) {
        Frame(20);
        scripted = SndGetStat(2) == 1;
    }
    ASSERT_TRUE(scripted);
    EXPECT_TRUE(SndIsPlaying(h));
    // The sample is about 0.5 s long: the script ends within a few seconds.
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        Frame(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the decode thread
        ended = !SndIsPlaying(h);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(SndGetStat(2), 0u);
    HandleClose(h);
}

// ---- Reverb environments ---------------------------------------------------------

namespace {

// Three environments; number 2 has odd differences from the silent base in
// its integer fields (RoomEffect -1001: 8999 above -10000).
const char16_t kEnvText[] =
    u"\xFEFF[a]\r\nRoomEffect = -500\r\n[b]\r\nReverb = 1000\r\n"
    u"[c]\r\nRoomEffect = -1001\r\nRoomEffectHF = -9\r\nReflections = -2601\r\n"
    u"DecayTime = 2.1\r\n";

struct Source {
    Script script;
    CSoundImp sound;
    Source(int32_t env, int32_t userMb) : script(Code(env)) {
        SndScriptRun(script.ctx);
        sound.script = script.ctx;
        sound.params.userVolume = userMb;
    }
    ~Source() {
        SndEnvironmentRemoveSource(&sound);
        sound.script = nullptr;
    }
    static std::vector<uint8_t> Code(int32_t env) {
        std::vector<uint8_t> c;
        Push(c, env);
        c.push_back(29);
        return c;
    }
};

}  // namespace

TEST_F(SndScriptTest, EnvironmentBlend) {
    SndSetReverb(true);
    ASSERT_TRUE(SndEnvironmentLoadText(kEnvText, sizeof kEnvText / 2 - 1));
    ASSERT_EQ(SndEnvironmentCount(), 3u);
    const SndEnvironment* e2 = SndEnvironmentGet(2);
    EXPECT_EQ(e2->roomEffect, -1001);
    EXPECT_EQ(e2->reverb, 200);  // default
    {
        Source one(2, 0);  // weight 1.0
        SndEnvironmentAddSource(&one.sound);
        SndEnvironmentUpdate();
        const SndEnvironment* cur = SndEnvironmentCurrent();
        EXPECT_EQ(cur->roomEffect, -1001);
        EXPECT_EQ(cur->reflections, -2601);
        EXPECT_NEAR(cur->decayTime, 2.1f, 1e-5);
        EXPECT_NEAR(cur->airAbsorptionHF, -5.0f, 1e-5);
    }
    // Weight of -602 mB: 10^(-602/2000) = 0.50003453 (Python), just above a half.
    // One such source: RoomEffect -10000 + trunc(0.50003453 x 8999) = -10000 + 4499
    // = -5501; Reflections -10000 + trunc(0.50003453 x 7399) = -10000 + 3699 = -6301.
    // Two of them: one lower than the environment where the difference is odd:
    // -10000 + 2 x 4499 = -1002 and -10000 + 2 x 3699 = -2602.
    {
        Source half(2, -602);
        SndEnvironmentAddSource(&half.sound);
        SndEnvironmentUpdate();
        EXPECT_EQ(SndEnvironmentCurrent()->roomEffect, -5501);
        EXPECT_EQ(SndEnvironmentCurrent()->reflections, -6301);
        EXPECT_NEAR(SndEnvironmentCurrent()->decayTime, 1.1000691f, 1e-5);
        Source other(2, -602);
        SndEnvironmentAddSource(&other.sound);
        SndEnvironmentUpdate();
        EXPECT_EQ(SndEnvironmentCurrent()->roomEffect, -1002);
        EXPECT_EQ(SndEnvironmentCurrent()->reflections, -2602);
    }
    // A fifth source counts only once one of the first four has left.
    {
        Source s0(0, 0), s1(5, 0), s2(5, 0), s3(5, 0), s4(1, 0);  // 5 names no environment
        for (Source* s : {&s0, &s1, &s2, &s3, &s4}) SndEnvironmentAddSource(&s->sound);
        SndEnvironmentUpdate();
        EXPECT_EQ(SndEnvironmentCurrent()->roomEffect, -500);
        EXPECT_EQ(SndEnvironmentCurrent()->reverb, 200);
        SndEnvironmentRemoveSource(&s1.sound);
        SndEnvironmentUpdate();
        // Environments 0 and 1 now both count: Reverb -10000 + 10200 + 11000 and
        // RoomEffect -10000 + 9500 + 9000 lie above their ranges and are clamped.
        EXPECT_EQ(SndEnvironmentCurrent()->reverb, 2000);
        EXPECT_EQ(SndEnvironmentCurrent()->roomEffect, 0);
    }
    SndEnvironmentReset();
    EXPECT_EQ(SndEnvironmentCurrent()->roomEffect, -10000);
    EXPECT_EQ(SndEnvironmentCurrent()->roomEffectHF, 0);
}

// ---- Occlusion -------------------------------------------------------------------

namespace {

uint32_t g_traces = 0;
bool g_blocked = false;
bool MapLoaded() { return true; }
bool TraceRay(const Vector3*, const Vector3*, uint32_t flags, float* fraction) {
    EXPECT_EQ(flags, 28u);
    ++g_traces;
    *fraction = 0.5f;
    return g_blocked;
}

}  // namespace

TEST_F(SndScriptTest, OcclusionTraceBudgetAndLimit) {
    SndDevices program = SndDeviceTable();
    program.mapIsLoaded = MapLoaded;
    program.mapTraceRay = TraceRay;
    SndSetDevices(&program);
    SndSetReverb(true);
    SndSetChannelLevel(3);
    Frame(20);
    g_traces = 0;
    g_blocked = true;
    Vector3 far{0, 1000, 0};  // 1000 units away: d2 well above 57600
    SndOcclusion rec[6];
    float target[6], next[6];
    for (int i = 0; i < 6; ++i) {
        SndOcclusionGetDefault(&rec[i]);
        target[i] = 1.0f;
        next[i] = 0.0f;
    }
    // First checks are always traced.
    SndOcclusionBeginFrame();
    for (int i = 0; i < 6; ++i) SndComputeOcclusion(&far, -300, &rec[i], &target[i], &next[i]);
    EXPECT_EQ(g_traces, 6u);
    // d2 = 1000^2 + 120^2 = 1014400: 0.4 - 0.2 x 1014400 x 2.7822294e-8 = 0.39436
    EXPECT_NEAR(target[0], 0.39436f, 1e-4);
    EXPECT_EQ(rec[0].occlusion, SndVolumeToMb(target[0]));
    EXPECT_EQ(rec[0].room, -300);
    // Later checks: at most three per frame.
    Advance(2100);
    Frame(20);
    g_traces = 0;
    SndOcclusionBeginFrame();
    for (int i = 0; i < 6; ++i) SndComputeOcclusion(&far, -300, &rec[i], &target[i], &next[i]);
    EXPECT_EQ(g_traces, 3u);
    // A near sound is not traced.
    g_traces = 0;
    Vector3 near{0, 100, 0};
    SndOcclusion r;
    SndOcclusionGetDefault(&r);
    float t = 1.0f, n = 0.0f;
    SndOcclusionBeginFrame();
    SndComputeOcclusion(&near, 0, &r, &t, &n);
    EXPECT_EQ(g_traces, 0u);
    EXPECT_EQ(r.occlusion, 0);
    // The limit faded to 0.5 caps every voice at -602 once the fade has ended.
    SndOcclusionFade(1000, 0.5f);
    Advance(1200);
    Frame(20);
    SndOcclusionBeginFrame();
    SndComputeOcclusion(&near, 0, &r, &t, &n);
    EXPECT_EQ(r.occlusion, -602);
    // Reverb off: room levels silent.
    SndSetReverb(false);
    SndComputeOcclusion(&near, -300, &r, &t, &n);
    EXPECT_EQ(r.room, -10000);
    EXPECT_EQ(r.roomHF, -10000);
}
