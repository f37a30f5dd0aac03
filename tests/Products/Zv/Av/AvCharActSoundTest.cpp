// What the character actions let be heard and seen around them: the impact
// sound a blow asks for by weapon class and the target's surface, the ghost
// of a level change, and the footprint and trigger flag of a footstep. The
// sounds play on the mute device; the archive notes every file asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "AvCharTestFixture.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvFootprint.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvTrigger.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "Base/rtl/MemArchiveOver.h"

namespace {

using namespace avchar_test;

constexpr uint32_t kAttacker = 20, kTarget = 21;

// An archive in memory that notes every stream asked for.
class CNotingArchive : public CMemArchiveOver {
public:
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* size) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_opened.insert(id);
        }
        return m_inner->StreamOpen(id, stream, flags, size);
    }
    bool Opened(FileId id) {
        std::lock_guard<std::mutex> g(m_lock);
        return m_opened.count(id) != 0;
    }
    void Forget() {
        std::lock_guard<std::mutex> g(m_lock);
        m_opened.clear();
    }

private:
    std::mutex m_lock;
    std::set<FileId> m_opened;
};

uint32_t g_clockMs = 1000000;
uint32_t pClock() { return g_clockMs; }

// The action fixture on a recording graphics device, with the sounds on
// the mute device and an archive that notes the files asked for.
class AvCharActSoundTest : public AvCharActFixture {
protected:
    void SetUp() override {
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        // Windowed, as the program runs: a frame system started over it reads
        // the device's capabilities (a hardware cursor).
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
        AvCharActFixture::SetUp();
    }
    IFileArchive* MakeArchive() override {
        m_files = new CNotingArchive;
        return m_files;
    }
    void BeforeStart() override {
        SndSetClockProc(pClock);
        SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&table);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
        ASSERT_FALSE(SndIsNullDevice());
    }
    void AfterStop() override {
        // A test's map and rules go after the views (their shadows lie on the map).
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        ConstTableReset();
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
        SndSetClockProc(nullptr);
    }
    void TearDown() override {
        AvCharActFixture::TearDown();
        PropSetCurrent(nullptr);
        PropDestroy(m_prop);
        GrTex2dShutdown();
        GrTexShutdown();
        if (m_device) HandleClose(m_device);
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    // Pumps the sound module until the file was asked for (or 2 s passed).
    bool Requested(FileId id) {
        for (uint32_t i = 0; i < 200; ++i) {
            g_clockMs += 10;
            SndUpdate();
            if (m_files->Opened(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    HGrDevice m_device = nullptr;
    PropContext* m_prop = nullptr;
    CNotingArchive* m_files = nullptr;
};

TEST(AvHitSurface, FileFlagsMapBitByBit) {
    const struct {
        uint32_t fileFlags, surface;
    } cases[] = {
        {0x0, 0x8},
        {0x1, 0x1},
        {0x8, 0x40},
        {0x10, 0x20},
        {0x80, 0x80},
        {0x400, 0x4},
        {0x800, 0x2},
        {0x100, 0x100},
        {0x2000, 0x10},
        {0x4000, 0x200},
        {0x2, 0x8},  // a bit the map does not name
        {0x801 | 0x4000, 0x1 | 0x2 | 0x200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvHitSurfaceFromFlags(c.fileFlags), c.surface) << std::hex << c.fileFlags;
}

TEST_F(AvCharActSoundTest, ABlowAsksForTheImpactSoundOfItsClassAndTheTargetsSurface) {
    // The target's model file names no surface bit: surface 8. Class 0 with
    // a model without impact events falls back to row (3, 8); classes 1-7
    // take their row; classes 8-14 their default.
    const struct {
        uint8_t weaponClass;
        FileId file;
    } cases[] = {{0, 78986}, {2, 78343}, {5, 205589}, {9, 107746}, {14, 111860}};
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    ASSERT_NE(t->model, nullptr);
    ASSERT_EQ(ModelGetFileFlags(t->model), 0u);
    double at = AvTriggerGetClock();
    for (const auto& c : cases) {
        m_files->Forget();
        a->weaponClass = c.weaponClass;
        // Damage tied to an activation shows its impact when the
        // activation's impact trigger fires, the next frame.
        AvQueueActivate(kAttacker);
        AvHealthChange(kTarget, kAttacker, -0.01f, 0, 0);
        at += 0.5;
        RunTo(at);
        EXPECT_TRUE(Requested(c.file)) << unsigned(c.weaponClass);
    }
}

TEST_F(AvCharActSoundTest, AnInstantsDamageImpactIsSilent) {
    // Damage tied to an instant skill (kind 22) shows its impact without
    // the sound: row (3, 8) is never asked for.
    CAvChar* a = Add(kAttacker, 0.0f);
    CAvChar* t = Add(kTarget, 50.0f);
    ASSERT_TRUE(a && t);
    Frame(0.01f);
    AvQueueInstant(kAttacker);
    AvHealthChange(kTarget, kAttacker, -0.2f, 0, 0);
    RunTo(0.5);
    EXPECT_NEAR(t->shown.health.target, 0.8f, 1e-6f);
    EXPECT_FALSE(Requested(78986));
}

TEST_F(AvCharActSoundTest, ALevelChangeAsksForTheLevelGhost) {
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    m_files->Forget();
    AvSetLevel(kAttacker, 7);
    Frame(0.01f);
    EXPECT_EQ(v->shown.level, 7u);
    EXPECT_TRUE(m_files->Opened(9190));
    // The ghost plays its sequence's own length, then goes (it used to stay
    // for ever: the level-up ring stood around the character all game long).
    EXPECT_EQ(AvGhostGetActiveCount(), 1u);
    RunTo(AvTriggerGetClock() + 3.0);
    EXPECT_EQ(AvGhostGetActiveCount(), 0u) << "the level ghost never ends";
}

TEST_F(AvCharActSoundTest, VitalChangesAskForTheirGhosts) {
    // An energy change and a health gain show the ghost of 9185, a health
    // loss that of 9182.
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    m_files->Forget();
    AvVitalChange(kAttacker, 0, 0, -0.1f, 0, 0);
    Frame(0.01f);
    EXPECT_TRUE(m_files->Opened(9185));
    EXPECT_FALSE(m_files->Opened(9182));
    AvVitalChange(kAttacker, 0, 1, -0.1f, 0, 0);
    Frame(0.01f);
    EXPECT_TRUE(m_files->Opened(9182));
    EXPECT_NEAR(v->shown.health.target, 0.9f, 1e-6f);
}

TEST_F(AvCharActSoundTest, AnEffectGhostAsksForItsEffectsModel) {
    // The action rules name file 1 as the model of every effect but 7.
    const std::vector<uint8_t> rules = ReadFixture("act-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v && Add(kTarget, 50.0f));
    Frame(0.01f);
    m_files->Forget();
    const CharCliViewCalls* calls = CharCliGetViewCalls();
    CharCliViewCalls c{};
    c.queueEffectGhost = AvQueueEffectGhost;
    CharCliSetViewCalls(&c);
    CharCliGetViewCalls()->queueEffectGhost(kAttacker, kTarget, 5);
    CharCliSetViewCalls(calls);
    EXPECT_FALSE(m_files->Opened(1));  // queued: shown by the next frame
    Frame(0.01f);
    EXPECT_TRUE(m_files->Opened(1));
    ConstTableReset();
}

TEST_F(AvCharActSoundTest, EmotesAskForTheGhostsOfTheirTables) {
    // Level emote by (value - 3) / 3 clamped to 0-4; rank emote by the value
    // clamped to 1-12, none for 0; profession emote 352171 at level 1,
    // 352174 from 2. A file already asked for is not asked again: each
    // case names a file of its own.
    const struct {
        uint32_t kind, value;
        FileId file;
    } cases[] = {{7, 2, 143808},  {7, 9, 151825},  {7, 40, 345363}, {8, 1, 344776},
                 {8, 11, 344822}, {8, 99, 344825}, {6, 1, 352171},  {6, 3, 352174}};
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    for (const auto& c : cases) {
        m_files->Forget();
        if (c.kind == 7)
            AvQueueLevelEmote(kAttacker, 0, c.value);
        else if (c.kind == 8)
            AvQueueRankEmote(kAttacker, 0, c.value);
        else
            AvQueueProfessionEmote(kAttacker, 0, c.value);
        Frame(0.01f);
        EXPECT_TRUE(m_files->Opened(c.file)) << c.kind << " " << c.value;
    }
    // A rank emote of 0 plays none of the rank files.
    m_files->Forget();
    AvQueueRankEmote(kAttacker, 0, 0);
    Frame(0.01f);
    for (FileId f = 344776; f <= 344825; ++f) EXPECT_FALSE(m_files->Opened(f)) << f;
}

uint32_t g_mark[2] = {0, 0};
uint32_t g_marks = 0;
uint32_t pMarkListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == AV_EVENT_MARK_VALUE && l == 2) {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(w);
        g_mark[0] = words[0];
        g_mark[1] = words[1];
        ++g_marks;
        return 1;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(AvCharActSoundTest, AMarkValueShowsQueuedAndZeroAtOnce) {
    FrameId root = FrFrameSystemStart();
    FrameId f = FrCreate(0, 0, 1, pMarkListener, 0, nullptr);
    FrSubscribe(f, AV_EVENT_MARK_VALUE);
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    g_marks = 0;
    AvSetMarkValue(kAttacker, 5);
    AvSetMarkValue(kAttacker, 6);  // replaces the queued 5
    EXPECT_EQ(g_marks, 0u);
    Frame(0.01f);
    EXPECT_EQ(g_marks, 1u);
    EXPECT_EQ(g_mark[0], kAttacker);
    EXPECT_EQ(g_mark[1], 6u);
    EXPECT_EQ(v->acts.markValue, 6u);
    AvSetMarkValue(kAttacker, 0);  // at once
    EXPECT_EQ(g_marks, 2u);
    EXPECT_EQ(g_mark[1], 0u);
    EXPECT_EQ(v->acts.markValue, 0u);
    (void)root;
    FrFrameSystemStop();
}

TEST_F(AvCharActSoundTest, AFootstepLaysAFootprintAndClearsItsFlag) {
    // Flat ground without a map: the footprints get a rectangle of their own.
    AvFootprintShutdown();
    const MapRect rect{-20000.0f, -20000.0f, 20000.0f, 20000.0f};
    AvFootprintInit(&rect);
    CAvChar* v = Add(kAttacker, 100.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    ASSERT_EQ(AvFootprintGetCellPrints(0, 0), 0u);
    v->AddTrigger(AV_CHAR_TRIGGER_FOOTSTEP, 0.0f, 1);
    v->animFlags |= AV_ANIM_FOOTSTEP_PENDING;
    Frame(0.01f);
    // At the character's position (the model has no foot link), cell (0, 0).
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 1u);
    EXPECT_EQ(v->animFlags & AV_ANIM_FOOTSTEP_PENDING, 0u);
}

}  // namespace

namespace {

std::vector<std::vector<uint32_t>> g_impacts;
uint32_t pImpactListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == AV_EVENT_IMPACT) {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(w);
        g_impacts.emplace_back(words, words + l);
        return 1;
    }
    return FrDefProc(msg, w, l);
}

std::u16string pText(uint32_t word) {
    const auto* text = reinterpret_cast<const char16_t*>(uintptr_t(word));
    return text ? std::u16string(text) : std::u16string();
}

// The rules of tools/avcharbuild's act-rules.bin: effects 0-6 have model file 1.
constexpr uint32_t kProjectileEffect = 7, kGhostEffect = 5;

}  // namespace

TEST_F(AvCharActSoundTest, FloatingTextsPostTheirTextColourAndFont) {
    FrFrameSystemStart();
    FrameId f = FrCreate(0, 0, 1, pImpactListener, 0, nullptr);
    FrSubscribe(f, AV_EVENT_IMPACT);
    const Vector3 eye{0.0f, -100.0f, -50.0f}, at{0.0f, 0.0f, 0.0f};
    AvSetCamera(&eye, &at);
    ASSERT_TRUE(Add(kAttacker, 0.0f));
    Frame(0.01f);
    g_impacts.clear();
    // Kind 2 text events: {agent, 2, text, colour, font 8, 0}; the number
    // text is 1149 in green, the value texts 1150 in their kind's colour.
    const struct {
        int kind;  // -1: the number text
        uint32_t value, text, colour;
    } cases[] = {{-1, 37, 1149, 0xff00ff00u}, {0, 5, 1150, 0xff0000ffu}, {1, 6, 1150, 0xffff0000u},
                 {2, 7, 1150, 0xfffadc46u},   {3, 8, 1150, 0xff7d6e96u}, {9, 9, 1150, 0xffffffffu}};
    for (const auto& c : cases) {
        if (c.kind < 0)
            AvQueueNumberText(kAttacker, c.value);
        else
            AvQueueValueText(kAttacker, uint32_t(c.kind), c.value);
    }
    EXPECT_TRUE(g_impacts.empty());  // queued: shown by the next frame
    Frame(0.01f);
    ASSERT_EQ(g_impacts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<uint32_t>& w = g_impacts[i];
        ASSERT_EQ(w.size(), 6u);
        EXPECT_EQ(w[0], kAttacker);
        EXPECT_EQ(w[1], 2u);
        // The record's word holds the text's address, which only a 32-bit build can read back.
        if (sizeof(void*) == sizeof(uint32_t)) {
            EXPECT_EQ(pText(w[2]), std::u16string(TextEncodeFmt(cases[i].text, TEXT_PARAM_NUM1,
                                                                cases[i].value, TEXT_PARAM_END)))
                << i;
        }
        EXPECT_EQ(w[3], cases[i].colour) << i;
        EXPECT_EQ(w[4], 8u);
        EXPECT_EQ(w[5], 0u);
    }
    FrFrameSystemStop();
}

TEST(AvPainSound, TheLevelGrowsWithTheLoss) {
    const struct {
        float change;
        uint32_t level;
    } cases[] = {{-1.0f, 4}, {-0.5f, 4}, {-0.49f, 3}, {-0.25f, 3}, {-0.24f, 2}, {-0.01f, 2}};
    for (const auto& c : cases) EXPECT_EQ(AvPainSoundLevel(c.change), c.level) << c.change;
}

TEST_F(AvCharActSoundTest, ACastStopAndALongBowShotAskForTheirSounds) {
    const std::vector<uint8_t> rules = ReadFixture("act-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    CAvChar* a = Add(kAttacker, 0.0f);
    ASSERT_TRUE(a && Add(kTarget, 300.0f));
    Frame(0.01f);
    // A cast stop: the fixed sound 230194.
    AvQueueCastStop(kAttacker);
    Frame(0.01f);
    EXPECT_TRUE(Requested(230194));
    // A bow (variant 4) shot of 0.25 s or less is silent; a longer one
    // plays the swing sound 301114 on its way.
    a->animVariant = 4;
    m_files->Forget();
    AvQueueProjectile(kAttacker, 300.0f, 0.0f, 0, 0.25f, kProjectileEffect, 41);
    RunTo(AvTriggerGetClock() + 0.5);
    ASSERT_EQ(AvActionsGetCount(), 0u);
    EXPECT_FALSE(Requested(301114));
    AvQueueProjectile(kAttacker, 300.0f, 0.0f, 0, 1.0f, kProjectileEffect, 42);
    RunTo(AvTriggerGetClock() + 0.1);
    EXPECT_TRUE(Requested(301114));
}

TEST_F(AvCharActSoundTest, APointEffectStandsOnTheGroundAtItsPoint) {
    const std::vector<uint8_t> rules = ReadFixture("act-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    ASSERT_TRUE(Add(kTarget, 0.0f));
    Frame(0.01f);
    m_files->Forget();
    // No agent: the template view shows it at once (no action holds it):
    // a ghost of the effect's file standing at the point, on the ground.
    const MapPoint at{40.0f, -25.0f, 0};
    AvQueuePointEffect(&at, kTarget, kGhostEffect, 300, 7);
    EXPECT_TRUE(m_files->Opened(1));
    Array<AvGhost*> ghosts;
    AvGhostEnumActive(&ghosts);
    ASSERT_EQ(ghosts.Count(), 1u);
    // The empty map's flat terrain stands at -100; nobody to follow.
    EXPECT_FLOAT_EQ(ghosts[0]->position.x, 40.0f);
    EXPECT_FLOAT_EQ(ghosts[0]->position.y, -25.0f);
    EXPECT_FLOAT_EQ(ghosts[0]->position.z, -100.0f);
    EXPECT_EQ(ghosts[0]->owner, 0u);
    EXPECT_TRUE(ghosts[0]->flags & AV_GHOST_WATER);
    // Count 300 is kept at 255: the ghost lasts 255 s, not its sequence.
    RunTo(AvTriggerGetClock() + 1.0);
    ghosts.Clear();
    AvGhostEnumActive(&ghosts);
    EXPECT_EQ(ghosts.Count(), 1u);
}

TEST_F(AvCharActSoundTest, ProfessionEmotesShowTheirEffectsUntilTheEmoteEnds) {
    CAvChar* v = Add(kAttacker, 0.0f);
    ASSERT_TRUE(v);
    Frame(0.01f);
    constexpr uint32_t kProfessionAnim = 0x43394f1du, kOtherAnim = 0x1234u;
    const struct {
        uint8_t profession;
        uint32_t anim, flags;
        FileId file;
        uint32_t viewFlag;
    } cases[] = {
        // Emote flag 0x1 on another animation: the kind-5 effect by profession.
        {1, kOtherAnim, 0x1, 144781, AV_CHAR_VIEW_PROFESSION_FX},
        {10, kOtherAnim, 0x1, 275021, AV_CHAR_VIEW_PROFESSION_FX},
        {12, kOtherAnim, 0x1, 144780, AV_CHAR_VIEW_PROFESSION_FX},  // out of 1-10
        // The profession emote: flag 0x4 for 9 and 10 (kind 1), flag 0x2 a
        // ghost sequence for 7 and 8.
        {9, kProfessionAnim, 0x4, 272500, AV_CHAR_VIEW_PROFESSION_FX},
        {8, kProfessionAnim, 0x2, 193193, AV_CHAR_VIEW_EMOTE_SEQ},
    };
    for (const auto& c : cases) {
        m_files->Forget();
        v->shown.primaryProfession = c.profession;
        AvQueueEmote(kAttacker, c.anim, 0, c.flags);
        Frame(0.01f);
        EXPECT_TRUE(m_files->Opened(c.file)) << unsigned(c.profession);
        EXPECT_TRUE(v->viewFlags & c.viewFlag) << unsigned(c.profession);
        EXPECT_EQ(AvEmoteSequenceCount(), c.viewFlag == AV_CHAR_VIEW_EMOTE_SEQ ? 1u : 0u);
        // The action model has none of these animations: the emote is left
        // at once, and the next frame takes the effect or sequence away.
        ASSERT_NE(v->animState, 12u);
        Frame(0.01f);
        EXPECT_EQ(v->viewFlags & (AV_CHAR_VIEW_PROFESSION_FX | AV_CHAR_VIEW_EMOTE_SEQ), 0u);
        EXPECT_EQ(AvEmoteSequenceCount(), 0u);
    }
    // Flag 0x2 for a profession without a sequence shows nothing of its own.
    m_files->Forget();
    v->shown.primaryProfession = 3;
    AvQueueEmote(kAttacker, kProfessionAnim, 0, 0x2);
    Frame(0.01f);
    EXPECT_EQ(v->viewFlags & (AV_CHAR_VIEW_PROFESSION_FX | AV_CHAR_VIEW_EMOTE_SEQ), 0u);
}
