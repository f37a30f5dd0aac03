// Fireworks: the opacity ramp, particle life and the light, the effect
// limit, seeded shows that repeat, and the show's sound on the mute device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Base/rtl/Random.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/MapFirework.h"
#include "Engine/Map/MapSky.h"
#include "MapTestFixture.h"

namespace {

const char16_t* const kTextures[4] = {u"spark0.tex", u"spark1.tex", u"smoke.tex", u"spark3.tex"};
const Vector3 kView{0, 1, 0};

class MapFireworkTest : public MapTest {
protected:
    void TearDown() override {
        EnvFireworksDestroy(m_show);
        EXPECT_EQ(EnvFireworksGetEffectCount(), 0u) << "effects leaked";
        MapTest::TearDown();
    }
    // A show that spawns nothing by itself.
    EnvFireworks* Quiet() {
        EnvFireworks* s = EnvFireworksCreate(kTextures, nullptr, 0);
        for (float& t : s->timers) t = 1e9f;
        return s;
    }
    EnvFireworks* m_show = nullptr;
};

uint32_t LightHolders(const EnvFireworks* s) {
    uint32_t n = 0;
    for (const Array<EnvParticle>& g : s->groups)
        for (const EnvParticle& p : g) n += p.light;
    return n;
}

TEST_F(MapFireworkTest, OpacityRamp) {
    struct Case {
        float t, fadeIn, hold, f;
    };
    // Fade in over t / fadeIn, hold at 1, then fall to 0 at t = 1.
    const Case cases[] = {
        {0.05f, 0.1f, 0.3f, 0.5f}, {0.2f, 0.1f, 0.3f, 1.0f}, {0.4f, 0.1f, 0.3f, 1.0f},
        {0.7f, 0.1f, 0.3f, 0.5f},  {1.0f, 0.1f, 0.3f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
        {0.75f, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EnvFireworksOpacity(c.t, c.fadeIn, c.hold), c.f, 1e-5f) << c.t;
}

TEST_F(MapFireworkTest, ParticlesLiveTheirLifetimeAndShareOneLight) {
    m_show = Quiet();
    EnvParticle p{};
    p.velocity = Vector3{10, 0, 0};
    p.lifetime = 0.5f;
    p.colour = 0xFF0000FFu;
    p.fadeIn = 0.1f;
    EnvFireworksAddParticle(m_show, 1, p, 1);
    EnvFireworksAddParticle(m_show, 1, p, 1);  // a second one does not take the light
    EXPECT_EQ(LightHolders(m_show), 1u);
    EXPECT_EQ(m_show->lightInUse, 1u);
    EXPECT_EQ(m_show->groups[1][0].light, 1u);
    EnvFireworksUpdate(m_show, 0.25f, &kView);
    EXPECT_FLOAT_EQ(m_show->groups[1][0].position.x, 2.5f);
    // The frame in which the age reaches the lifetime still has the particles...
    EnvFireworksUpdate(m_show, 0.25f, &kView);
    EXPECT_EQ(m_show->groups[1].Count(), 2u);
    // ...the next one removes them and frees the light.
    EnvFireworksUpdate(m_show, 0.25f, &kView);
    EXPECT_EQ(m_show->groups[1].Count(), 0u);
    EXPECT_EQ(m_show->lightInUse, 0u);
    EnvFireworksAddParticle(m_show, 0, p, 1);
    EXPECT_EQ(LightHolders(m_show), 1u);
}

TEST_F(MapFireworkTest, AtMostNineteenEffectsRun) {
    m_show = EnvFireworksCreate(kTextures, nullptr, 1);
    RandomSeed(11);
    RandomRand15Seed(11);
    // Every update starts all three kinds; the flashes end at once, the rockets
    // rise for a second, so the bursts pile up to the limit and stay there.
    for (int i = 0; i < 30; ++i) {
        for (float& t : m_show->timers) t = 0.0f;
        EnvFireworksUpdate(m_show, 0.001f, &kView);
        EXPECT_LE(m_show->effects.Count(), 19u);
        EXPECT_EQ(EnvFireworksGetEffectCount(), m_show->effects.Count());
    }
    // A frame's flash holds a place while the rockets are counted: once 18
    // rockets rise, the flash makes 19 and both new rockets are dropped.
    EXPECT_EQ(m_show->effects.Count(), 18u);
    // Smoke rises; nothing has burst yet (no sparks in group 1).
    EXPECT_EQ(m_show->groups[1].Count(), 0u);
    // After the rise the bursts come: a sphere gives 100 particles to group 1.
    for (float& t : m_show->timers) t = 1e9f;
    EnvFireworksUpdate(m_show, 1.0f, &kView);
    EXPECT_EQ(m_show->effects.Count(), 0u);
    EXPECT_GT(m_show->groups[1].Count(), 0u);
    EXPECT_EQ(m_show->groups[1].Count() % 100, 0u);
    EXPECT_LE(LightHolders(m_show), 1u);
    // Launch points lie 14036 units around the viewer, above the ground.
    for (const EnvParticle& s : m_show->groups[2]) {
        EXPECT_NEAR(std::hypot(s.position.x, s.position.y), 14036.0f, 1.0f);
        EXPECT_LE(s.position.z, 0.0f);
    }
}

TEST_F(MapFireworkTest, SeededShowsRepeat) {
    auto run = [](uint32_t seed) {
        RandomSeed(seed);
        RandomRand15Seed(seed);
        EnvFireworks* s = EnvFireworksCreate(kTextures, nullptr, 0);
        for (int i = 0; i < 90; ++i) EnvFireworksUpdate(s, 0.05f, &kView);
        std::vector<float> out;
        for (const Array<EnvParticle>& g : s->groups) {
            out.push_back(float(g.Count()));
            for (const EnvParticle& p : g) {
                out.push_back(p.position.x);
                out.push_back(p.position.z);
                out.push_back(float(p.colour));
            }
        }
        EnvFireworksDestroy(s);
        return out;
    };
    const std::vector<float> a = run(5), b = run(5), c = run(6);
    EXPECT_GT(a.size(), 4u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(MapFireworkTest, TheShowPlaysItsSound) {
    // Five seconds of MP3 tone (the map writer's) as an archive file.
    const std::u16string name = Put(0x4100, MapFixture("tone.mp3"), 0);
    const uint32_t before = SndGetStat(0) + SndGetStat(1);
    m_show = EnvFireworksCreate(kTextures, name.c_str(), 0);
    ASSERT_NE(m_show->sound, nullptr);
    HHandle sound = HandleDuplicate(m_show->sound);
    // The tone decodes on the sound thread (up to ten seconds on a loaded
    // machine). A waiting sound counts as playing too, so wait until no decode
    // is left: a tone the decoder refused is then no longer playing.
    for (int i = 0; i < 2000 && (i < 50 || SndGetStat(4) != 0); ++i) {
        SndUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SndGetStat(4), 0u);
    EXPECT_TRUE(SndIsPlaying(sound));
    EXPECT_GT(SndGetStat(0) + SndGetStat(1), before);
    Array<HHandle> list;
    EnvFireworksRender(m_show, &list);
    EXPECT_EQ(list.Count(), m_show->model ? 1u : 0u);
    EnvFireworksDestroy(m_show);
    m_show = nullptr;
    EXPECT_FALSE(SndIsPlaying(sound));
    HandleClose(sound);
}

}  // namespace

namespace {

TEST_F(MapFireworkTest, StartTurnsTheDefaultToNightAndStopRestoresIt) {
    const MapRect rect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    EnvState* env = EnvCreateDefault(&rect);
    ASSERT_NE(env, nullptr);
    const EnvSettings before = env->defaultZone.settings;
    EnvFireworksStart(env, kTextures, u"night.tex", nullptr, 1);
    ASSERT_NE(env->fireworks, nullptr);
    EnvFireworks* show = env->fireworks;
    EnvFireworksStart(env, kTextures, u"night.tex", nullptr, 0);  // one show at a time
    EXPECT_EQ(env->fireworks, show);
    const EnvSettings& d = env->defaultZone.settings;
    EXPECT_FLOAT_EQ(d.postProc[0], 0.6f);
    EXPECT_EQ(d.fogColour[0] | d.fogColour[1] | d.fogColour[2], 0);
    EXPECT_EQ(d.ambientColour[2], 0x69);
    EXPECT_FLOAT_EQ(d.ambientIntensity, 0.2f);
    EXPECT_EQ(d.sunColour[1], 0x7f);
    EXPECT_FLOAT_EQ(d.sunIntensity, 0.896094f);
    EXPECT_EQ(d.skyC, 1.0f);
    EXPECT_EQ(d.sunSize, 0.0f);
    EXPECT_EQ(EnvNameGetRefs(u"night.tex"), 1u);  // held by the sky's cache
    // The environment's update runs the show; its model is drawn last.
    const Vector3 focus{0, 0, 0};
    EnvUpdate(env, 0.1f, &focus, &kView);
    EXPECT_GT(show->effects.Count() + show->groups[0].Count(), 0u);
    Array<HHandle> list;
    EnvRender(env, &focus, &list);
    ASSERT_FALSE(list.Empty());
    if (show->model) {
        EXPECT_EQ(list.Last(), show->model);
    }
    EnvFireworksStop(env);
    EXPECT_EQ(env->fireworks, nullptr);
    EXPECT_EQ(EnvFireworksGetEffectCount(), 0u);
    EXPECT_EQ(env->defaultZone.settings.ambientIntensity, before.ambientIntensity);
    EXPECT_EQ(env->defaultZone.settings.skyC, before.skyC);
    EnvDestroy(env);
    EnvShutdown();
    EXPECT_EQ(EnvNameGetRefs(u"night.tex"), 0u);
}

}  // namespace
