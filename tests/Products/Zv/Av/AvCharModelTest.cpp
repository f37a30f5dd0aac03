// Character view models: effect models at their attach points, their
// records and removal, the bang marker, team colours, glow and hit flash on
// the model's texture modes, unreported weapons and the sheathed and held
// item displays.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AvCharTestFixture.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Agent/Agent.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/CpsApi.h"

namespace {

using namespace avchar_test;

// Row 5 holds the test character's record, and the key points at that row, so every view made by
// Add shares one model file.
constexpr uint32_t kAgent = 21, kRow = 5, kKey = CHAR_KEY_TYPE + kRow;
// One effect model carries its own link id, the off hand, and the other carries none. Together
// they show whether a kind uses the model's link or a fixed point.
constexpr FileId kFxOwnFile = 0x4300, kFxNoneFile = 0x4301;

// The link location of the parent that holds the child, 0 when none.
uint32_t LinkedAt(HModel parent, HModel child) {
    // Handles are resolved to instances first, because two handles can refer to the same model and
    // would not compare equal.
    ModelInstance* p = pModelResolve(parent, __FILE__, __LINE__);
    ModelInstance* c = pModelResolve(child, __FILE__, __LINE__);
    // The slots run in parallel with the animation data's links: children in slot i hang at the
    // location links[i].id. A slot nothing was linked to may have no child list.
    for (uint32_t i = 0; i < p->linkSlots.Count(); ++i) {
        const Array<ModelInstance*>* children = p->linkSlots[i].children;
        if (!children) continue;
        for (ModelInstance* x : *children)
            if (x == c) return p->animData->links[i].id;
    }
    return 0;
}

bool HasMode(HModel model, uint32_t mode) {
    const ModelInstance* inst = pModelResolve(model, __FILE__, __LINE__);
    for (uint8_t m : inst->textureModes)
        if (m == mode) return true;
    return false;
}

// Counts records, not models, so a kind that places a model in each hand still counts as one.
uint32_t Records(CAvChar* v, uint32_t kind) {
    uint32_t n = 0;
    for (IAgentView::LinkObject* r = v->effectModels.Head(); r; r = v->effectModels.Next(r))
        n += r->kind == kind;
    return n;
}

// Searches from the head. New records are appended at the tail, so this is the oldest one of the
// kind.
IAgentView::LinkObject* FirstOf(CAvChar* v, uint32_t kind) {
    for (IAgentView::LinkObject* r = v->effectModels.Head(); r; r = v->effectModels.Next(r))
        if (r->kind == kind) return r;
    return nullptr;
}

// Tests create an agent and its view from record row 5, drive the view directly or through whole
// frames, and then look at two places: the view's list of effect records and the resolved model
// instance with its links and texture modes. SetUp must load the constant table and the model
// files before views are made. Agents, items and the instance are global stores, which TearDown
// empties after the views are gone.
class AvCharModelViewTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        // A fatal failure inside a helper only leaves that helper, so the wrapper is needed to
        // stop SetUp when a fixture file is missing.
        ASSERT_NO_FATAL_FAILURE(Put(kFxOwnFile, "fx-own.mdl"));
        ASSERT_NO_FATAL_FAILURE(Put(kFxNoneFile, "fx-none.mdl"));
        const std::vector<uint8_t> table = ReadFixture("model-rules.bin");
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
        AgWorldShutdown();
        m_log = LogQueueOpen(0);
        AvInit();
        // All words but the model file stay zero, which gives a character without record flags or
        // profession. Tests that need flags write the row again before adding a view.
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_MODEL_FILE] = kCharAnimFile;
        CharCliNpcRowSet(kRow, words);
    }
    void TearDown() override {
        // The views are shut down before the agents and items they refer to. The constant table is
        // reset last, after the base fixture is done.
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        ItCliShutdown();
        MsCliShutdown();
        LogQueueClose(m_log);
        AvCharModelTest::TearDown();
        ConstTableReset();
    }
    // Can be called again in the middle of a test to change maps. The instance is set first,
    // because AvMapInit takes up the map it names.
    void EnterMap(uint32_t map) {
        MsCliInstance instance{};
        instance.type = 1;
        instance.mapId = map;
        MsCliSetInstance(&instance);
        AvMapInit();
    }
    // Puts the agent into the world and then builds its view. The result is null if the view is
    // missing or not a character, so tests assert it. Several agents can be added, as long as
    // their ids differ.
    CAvChar* Add(uint32_t agent = kAgent) {
        AgAgentInfo info{};
        info.id = agent;
        info.kind = AG_KIND_CHARACTER;
        info.position = {0.0f, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        AvCreateCharView(agent, kKey);
        return dynamic_cast<CAvChar*>(AvGetCharView(agent));
    }
    // Runs one presentation step and then collects the models to draw, as some state is only
    // applied when a view is drawn. The collected handles belong to the caller and are closed
    // here.
    void Frame(float elapsed) {
        AvFrame(elapsed);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, elapsed, &count);
        for (HGrModel h : list) HandleClose(h);
    }
    static void Name(FileId id, char16_t* out) { FileMakeName(id, out); }
    // Makes the item known to the item client. EquipWeapon refuses an id that has not been set
    // this way.
    void AddItem(uint32_t id, uint8_t type) {
        ItCliItemInfo i{};
        i.id = id;
        i.data.type = type;
        i.quantity = 1;
        i.complete = 1;
        ItCliItemSet(&i);
    }
    std::string Logged() { return LogCaptureTake(m_log); }
    LogQueueRec* m_log = nullptr;
};

TEST_F(AvCharModelViewTest, EffectModelsGoToTheirKindsAttachPoints) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->model, nullptr);
    // The character model has the default, main-hand and off-hand points;
    // a point it lacks falls back to the default 0x8ebf.
    const struct {
        uint32_t kind, key;
        FileId file;
        uint32_t first, second;  // 0: no second model
    } cases[] = {
        {AV_FX_SKILL, 0, kFxNoneFile, kLinkMain, 0},
        {AV_FX_AURA, 0, kFxOwnFile, kLinkOff, 0},           // the model's own link id
        {AV_FX_AURA, 1, kFxNoneFile, kLinkDefault, 0},      // own link id 0
        {AV_FX_MAP_TYPE, 0, kFxNoneFile, kLinkDefault, 0},  // 0x9a20 is absent
        {AV_FX_PAIR, 0, kFxNoneFile, kLinkOff, kLinkMain},
        {AV_FX_PROFESSION, 0, kFxNoneFile, kLinkOff, kLinkMain},
        {AV_FX_PROFESSION, 1, kFxNoneFile, kLinkMain, kLinkMain},
        {AV_FX_SHEATH, 0, kFxNoneFile, kLinkOff, kLinkMain},
        {AV_FX_OFFHAND, 0, kFxNoneFile, kLinkOff, 0},
        {AV_FX_MAINHAND, 0, kFxNoneFile, kLinkMain, 0},
        {AV_FX_OFFHAND2, 0, kFxNoneFile, kLinkDefault, 0},  // 0x2ae38f is absent
        {AV_FX_LASTING, 0, kFxOwnFile, kLinkOff, 0},
    };
    // Each case attaches one effect, reads its record at the tail and detaches it again, so no
    // case sees the models of the one before. A pair effect, for example, must have models[0] at
    // the off hand and models[1] at the main hand.
    for (const auto& c : cases) {
        char16_t name[16];
        Name(c.file, name);
        ASSERT_EQ(v->AttachEffectModel(c.kind, c.key, name, 1.0f, 0), 1u) << c.kind;
        IAgentView::LinkObject* r = v->effectModels.Tail();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, c.kind);
        ASSERT_NE(r->models[0], nullptr);
        EXPECT_EQ(LinkedAt(v->model, r->models[0]), c.first) << c.kind << "/" << c.key;
        if (c.second) {
            ASSERT_NE(r->models[1], nullptr) << c.kind;
            EXPECT_EQ(LinkedAt(v->model, r->models[1]), c.second) << c.kind << "/" << c.key;
        } else {
            // Kinds with a single attach point must leave the second model empty, so that nothing
            // is linked twice.
            EXPECT_EQ(r->models[1], nullptr) << c.kind;
        }
        v->DetachEffectModel(c.kind, c.key);
        EXPECT_EQ(Records(v, c.kind), 0u) << c.kind;
    }
}

TEST_F(AvCharModelViewTest, OnceFlagDetachingAndDeadViews) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    char16_t fx[16];
    Name(kFxNoneFile, fx);
    // With flags 1 a second attach of the same kind and key is a no-op.
    EXPECT_EQ(v->AttachEffectModel(AV_FX_AURA, 7, fx, 1.0f, AV_FX_ONCE), 1u);
    // The call still reports 1, since the effect is there. Only the record count shows that
    // nothing was added.
    EXPECT_EQ(v->AttachEffectModel(AV_FX_AURA, 7, fx, 1.0f, AV_FX_ONCE), 1u);
    EXPECT_EQ(Records(v, AV_FX_AURA), 1u);
    // Another key of the kind is another record, with flags 1 too.
    EXPECT_EQ(v->AttachEffectModel(AV_FX_AURA, 8, fx, 1.0f, AV_FX_ONCE), 1u);
    EXPECT_EQ(Records(v, AV_FX_AURA), 2u);
    // Without the flag a second record of the same key is added.
    EXPECT_EQ(v->AttachEffectModel(AV_FX_AURA, 7, fx, 1.0f, 0), 1u);
    EXPECT_EQ(Records(v, AV_FX_AURA), 3u);
    // The duplicates keep both models alive after their records are gone, so their links can still
    // be examined after detaching.
    HModel first = HandleDuplicate(v->effectModels.Head()->models[0]);
    HModel other = HandleDuplicate(v->effectModels.Next(v->effectModels.Head())->models[0]);
    // The list now holds keys 7, 8 and 7. This confirms that the second handle belongs to the
    // record that must survive.
    ASSERT_EQ(v->effectModels.Next(v->effectModels.Head())->key, 8u);
    ASSERT_EQ(LinkedAt(v->model, first), kLinkDefault);
    // Detaching one kind and key removes both of its records and unlinks
    // their models (nothing of them plays on: no time left).
    v->DetachEffectModel(AV_FX_AURA, 7);
    EXPECT_EQ(Records(v, AV_FX_AURA), 1u);
    EXPECT_EQ(v->effectModels.Head()->key, 8u);
    EXPECT_EQ(LinkedAt(v->model, first), 0u);
    EXPECT_EQ(LinkedAt(v->model, other), kLinkDefault);
    // A view shown dead attaches nothing.
    v->viewFlags |= AV_CHAR_VIEW_DEAD;
    // A dead view refuses the attach and returns 0, unlike the once flag, which returns 1 without
    // adding anything.
    EXPECT_EQ(v->AttachEffectModel(AV_FX_AURA, 1, fx, 1.0f, 0), 0u);
    EXPECT_EQ(Records(v, AV_FX_AURA), 1u);
    v->viewFlags &= ~uint32_t(AV_CHAR_VIEW_DEAD);
    // The view's removal unlinks the rest.
    HModel character = HandleDuplicate(v->model);
    // The view gives up its own handles here. The duplicate of the character model makes it
    // possible to check afterwards that the effect was unlinked from it.
    AvRemoveCharView(kAgent);
    EXPECT_EQ(LinkedAt(character, other), 0u);
    HandleClose(character);
    HandleClose(first);
    HandleClose(other);
}

TEST_F(AvCharModelViewTest, ARebuildKeepsOnlyTheLastingKind) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    char16_t fx[16];
    Name(kFxNoneFile, fx);
    ASSERT_EQ(v->AttachEffectModel(AV_FX_AURA, 0, fx, 1.0f, 0), 1u);
    ASSERT_EQ(v->AttachEffectModel(AV_FX_LASTING, 0, fx, 1.0f, 0), 1u);
    // The effects were linked to the old model, so a rebuild has to drop them. Only the lasting
    // kind is carried over to the new one.
    v->RebuildModel();
    EXPECT_EQ(Records(v, AV_FX_AURA), 0u);
    EXPECT_EQ(Records(v, AV_FX_LASTING), 1u);
    // The rebuilt model starts over in animation state 6.
    EXPECT_EQ(v->animState, 6u);
    // With no kind to spare, this call removes the lasting record as well.
    v->DetachEffectModels(1, AV_FX_NO_KIND);
    EXPECT_TRUE(v->effectModels.Empty());
}

TEST_F(AvCharModelViewTest, ATransformationKeepsTheWeaponAndRevertsToTheOwnModel) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // The item must be set before it is equipped, otherwise the view would refuse it and there
    // would be no weapon to carry over.
    AddItem(301, 2);
    v->EquipWeapon(0, 301);
    ASSERT_EQ(v->weaponItem, 301u);
    char16_t fx[16];
    Name(kFxNoneFile, fx);
    ASSERT_EQ(v->AttachEffectModel(AV_FX_AURA, 0, fx, 1.0f, 0), 1u);
    ASSERT_EQ(v->AttachEffectModel(AV_FX_LASTING, 0, fx, 1.0f, 0), 1u);
    // Keeps the character's own model identifiable through the transformation, for the comparison
    // after the revert.
    HModel own = HandleDuplicate(v->model);
    // The transformation uses the same key as the character, so the file is the same. The test
    // therefore compares instances, not file names.
    v->Transform(kKey);
    ASSERT_NE(v->transformComposite, nullptr);
    EXPECT_EQ(v->transformKey, kKey);
    // Two handles of one model may differ, so the comparison is made on the instances they resolve
    // to.
    auto instanceOf = [](HModel h) { return pModelResolve(h, __FILE__, __LINE__); };
    EXPECT_NE(instanceOf(v->model), instanceOf(own));
    // The held weapon is on the transformation composite too.
    EXPECT_EQ(CpsGetSlotItem(v->transformComposite, 0), 301u);
    // Only the lasting kind survives.
    EXPECT_EQ(Records(v, AV_FX_AURA), 0u);
    EXPECT_EQ(Records(v, AV_FX_LASTING), 1u);
    v->RevertTransform();
    EXPECT_EQ(v->transformComposite, nullptr);
    EXPECT_EQ(v->transformKey, 0u);
    // Reverting brings back the very same instance; the own model is not built anew.
    EXPECT_EQ(instanceOf(v->model), instanceOf(own));
    EXPECT_EQ(v->weaponItem, 301u);
    HandleClose(own);
}

TEST_F(AvCharModelViewTest, TheOwnCharactersStepsAreTimedToTheSequenceEvents) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // Collects the footstep triggers waiting on the view, each with its first parameter, which
    // tells the two steps apart, and its firing time.
    auto footsteps = [v]() {
        std::vector<std::pair<uint32_t, float>> out;
        for (IAgentView::CTrigger* t = v->triggers.Head(); t; t = v->triggers.Next(t))
            if (t->code == AV_CHAR_TRIGGER_FOOTSTEP) out.push_back({t->param1, t->fireTime});
        return out;
    };
    // Another character's steps are not heard.
    v->SetAnimState(17, kWalkU, kWalkUFirst, AV_DURATION_NATURAL);
    // Setting the state only prepares it. The footstep triggers are scheduled by the commit, so
    // each check follows one.
    v->CommitAnim();
    EXPECT_TRUE(footsteps().empty());
    EXPECT_FALSE(v->animFlags & AV_ANIM_FOOTSTEP_PENDING);
    // The own character's walk: events 2 and 6 at 0.25 and 0.75 s.
    v->viewFlags |= AV_CHAR_VIEW_OWN;
    v->SetAnimState(17, kWalkU, kWalkUFirst, AV_DURATION_NATURAL);
    v->CommitAnim();
    auto steps = footsteps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].first, 0u);
    EXPECT_EQ(steps[1].first, 1u);
    // Firing times depend on the clock, so only the distance between the steps is compared: 0.75 -
    // 0.25 = 0.5 s.
    EXPECT_NEAR(steps[1].second - steps[0].second, 0.5f, 1e-5f);
    EXPECT_TRUE(v->animFlags & AV_ANIM_FOOTSTEP_PENDING);
    // A new state replaces them: the idle has no events.
    v->SetAnimState(2, kIdleS, kIdleSFirst, AV_DURATION_NATURAL);
    v->CommitAnim();
    // The walk's triggers had not fired yet. They must be removed with the old state, or steps
    // would sound while the character stands still.
    EXPECT_TRUE(footsteps().empty());
    EXPECT_FALSE(v->animFlags & AV_ANIM_FOOTSTEP_PENDING);
    v->viewFlags &= ~uint32_t(AV_CHAR_VIEW_OWN);
}

TEST_F(AvCharModelViewTest, ThePlayersMapTypeEffectOnMapsOfType3) {
    // The map must be entered before the view is made, because the effect is attached while a
    // player's view is being built.
    EnterMap(kTeamMap);  // word 2 = 3
    AgAgentInfo info{};
    info.id = kAgent;
    info.kind = AG_KIND_CHARACTER;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    // Without player composite assets a player is built like any character.
    AvCreatePlayerView(kAgent, kKey, 9);
    auto* v = dynamic_cast<CAvChar*>(AvGetCharView(kAgent));
    ASSERT_NE(v, nullptr);
    IAgentView::LinkObject* r = FirstOf(v, AV_FX_MAP_TYPE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->key, 0u);
    EXPECT_EQ(Records(v, AV_FX_MAP_TYPE), 1u);
}

TEST_F(AvCharModelViewTest, BangMarkerFileByRecordFlagsAndItsClearing) {
    // Bit 0x40 takes precedence over 0x80: with both set (0xC0) the marker uses the same file as
    // with 0x40 alone.
    const struct {
        uint32_t recordFlags;
        uint32_t file;
    } cases[] = {{0, kBangFile2}, {0x40, kBangFile3}, {0x80, kBangFile4}, {0xC0, kBangFile3}};
    uint32_t agent = kAgent;
    for (const auto& c : cases) {
        // The row is written again for every case, before the view that reads it is created.
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_MODEL_FILE] = kCharAnimFile;
        words[CHAR_RECORD_FLAGS] = c.recordFlags;
        CharCliNpcRowSet(kRow, words);
        // The id is raised before use, so the first case runs on agent 22 and every case has a
        // fresh view.
        CAvChar* v = Add(++agent);
        ASSERT_NE(v, nullptr);
        v->SetBangMarker(kBangRow);
        EXPECT_TRUE(v->viewFlags & AV_CHAR_VIEW_BANG);
        IAgentView::LinkObject* r = FirstOf(v, AV_FX_BANG);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->key, kBangRow);
        char16_t want[16], got[FILE_PATH_CHARS];
        Name(c.file, want);
        // The file name is read back from the loaded model, so the check covers the model in use
        // and not just the record's key.
        ModelGetFileName(r->models[0], FILE_PATH_CHARS, got);
        EXPECT_EQ(std::u16string(got), std::u16string(want)) << c.recordFlags;
        EXPECT_EQ(LinkedAt(v->model, r->models[0]), kLinkDefault);
        // A second marker replaces the first.
        v->SetBangMarker(kBangRow);
        EXPECT_EQ(Records(v, AV_FX_BANG), 1u);
        // Clearing must undo both parts of the marker, the effect record and the view flag.
        v->ClearBangMarker();
        EXPECT_EQ(Records(v, AV_FX_BANG), 0u);
        EXPECT_FALSE(v->viewFlags & AV_CHAR_VIEW_BANG);
        AvRemoveCharView(agent);
    }
}

TEST_F(AvCharModelViewTest, TeamColourTintsOnTeamMapsAndAGlowOutlastsIt) {
    EnterMap(kTeamMap);
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // Set on the character's data only. The view does not take it up until a refresh after the
    // first draw.
    v->charData->teamColor = kTeam;
    // Nothing before the view is first drawn; the first draw refreshes.
    v->RefreshTeamColors();
    EXPECT_FALSE(HasMode(v->model, 10));
    // The first collected frame marks the view as drawn and applies the tint that the refresh
    // above had to hold back.
    Frame(0.02f);
    ASSERT_TRUE(HasMode(v->model, 10));
    EXPECT_TRUE(v->viewFlags & AV_CHAR_VIEW_TINTED);
    // This pointer is used again for the glow below. That works because the model is not rebuilt
    // in this test.
    const ModelInstance* inst = pModelResolve(v->model, __FILE__, __LINE__);
    // Texture mode 10 takes its colour from the instance's first vector. Team tint and glow share
    // both, which is why they can get in each other's way.
    EXPECT_FLOAT_EQ(inst->vectors[0].x, kTeamRgba[0]);
    EXPECT_FLOAT_EQ(inst->vectors[0].y, kTeamRgba[1]);
    EXPECT_FLOAT_EQ(inst->vectors[0].z, kTeamRgba[2]);
    EXPECT_FLOAT_EQ(inst->vectors[0].w, kTeamRgba[3]);
    // Hidden team colours while the map and colour are both there stay shown.
    v->SetTeamColorsShown(0);
    EXPECT_TRUE(HasMode(v->model, 10));
    v->SetTeamColorsShown(1);
    // On a map without the flag the tint goes.
    EnterMap(kPlainMap);
    v->RefreshTeamColors();
    EXPECT_FALSE(HasMode(v->model, 10));
    EXPECT_FALSE(v->viewFlags & AV_CHAR_VIEW_TINTED);
    // A glow keeps texture mode 10 through such a refresh.
    v->SetGlow(kGlow);
    EXPECT_TRUE(HasMode(v->model, 10));
    EXPECT_FLOAT_EQ(inst->vectors[0].x, kGlowRgba[0]);
    EXPECT_FLOAT_EQ(inst->vectors[0].y, kGlowRgba[1]);
    EXPECT_FLOAT_EQ(inst->vectors[0].z, kGlowRgba[2]);
    EXPECT_FLOAT_EQ(inst->vectors[0].w, kGlowRgba[3]);
    // The same refresh that removed the tint above finds a glow here, and must not take away the
    // mode it is using.
    v->RefreshTeamColors();
    EXPECT_TRUE(HasMode(v->model, 10));
}

TEST_F(AvCharModelViewTest, HitFlashLastsAFractionOfASecond) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // The view is drawn once before the flash starts, so the times below count from the flash
    // itself.
    Frame(0.02f);
    v->SetHitFlash(1);
    EXPECT_TRUE(HasMode(v->model, 8));
    EXPECT_TRUE(v->viewFlags & AV_CHAR_VIEW_HIT_FLASH);
    // After 0.1 s the flash is still within its 0.15 s, so the mode must remain on the model.
    Frame(0.1f);
    EXPECT_TRUE(HasMode(v->model, 8));
    Frame(0.1f);  // 0.2 s after: past its 0.15 s
    EXPECT_FALSE(HasMode(v->model, 8));
    EXPECT_FALSE(v->viewFlags & AV_CHAR_VIEW_HIT_FLASH);
}

TEST_F(AvCharModelViewTest, TextureMode3FollowsTheCharacterFlag) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(HasMode(v->model, 3));
    // The flag alone changes nothing on the model. The refresh brings the texture mode in line
    // with it, in both directions.
    v->charFlags |= AV_CHAR_TEXMODE3;
    v->RefreshTextureMode3();
    EXPECT_TRUE(HasMode(v->model, 3));
    v->charFlags &= ~uint32_t(AV_CHAR_TEXMODE3);
    v->RefreshTextureMode3();
    EXPECT_FALSE(HasMode(v->model, 3));
}

// The mode follows the flags that reach the view and stays through a rebuild
// of the model (the equipment changing).
TEST_F(AvCharModelViewTest, TextureMode3FollowsFlagChangesAndModelRebuilds) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    Frame(0.02f);
    // This takes the path by agent id, and the frame after it brings the change to the model
    // without a direct refresh.
    AvChangeCharFlags(kAgent, AV_CHAR_TEXMODE3);
    Frame(0.02f);
    EXPECT_TRUE(HasMode(v->model, 3));
    // A rebuild makes a new instance that starts without the mode, so the view has to apply it
    // again from its flags.
    v->RebuildModel();
    EXPECT_TRUE(HasMode(v->model, 3));
    AvChangeCharFlags(kAgent, 0);
    Frame(0.02f);
    EXPECT_FALSE(HasMode(v->model, 3));
    // Once the flag is gone, a rebuild must not bring the mode back from remembered state.
    v->RebuildModel();
    EXPECT_FALSE(HasMode(v->model, 3));
    // A glow goes on the rebuilt model with its colour.
    v->SetGlow(kGlow);
    v->RebuildModel();
    EXPECT_TRUE(HasMode(v->model, 10));
    // The instance is resolved after the rebuild, since the one from before is no longer the
    // view's model.
    const ModelInstance* inst = pModelResolve(v->model, __FILE__, __LINE__);
    EXPECT_FLOAT_EQ(inst->vectors[0].x, kGlowRgba[0]);
    EXPECT_FLOAT_EQ(inst->vectors[0].y, kGlowRgba[1]);
    EXPECT_FLOAT_EQ(inst->vectors[0].z, kGlowRgba[2]);
}

TEST_F(AvCharModelViewTest, AnUnreportedWeaponIsLoggedAndNotEquipped) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // Takes away whatever was logged during setup, so the search below sees only what the equip
    // call writes.
    Logged();
    // Item 77 was never given to AddItem, so the item client does not know it.
    v->EquipWeapon(0, 77);
    EXPECT_EQ(v->weaponItem, 0u);
    // The dot is the weapon type of an empty hand. The refused item leaves no type behind.
    EXPECT_EQ(v->weaponType, '.');
    EXPECT_NE(Logged().find("(AgentId=21) equipped unreported item #77"), std::string::npos);
}

// The weapon's type decides both the kind of record and the model file. Type 3 has no sheath
// model, yet the weapon is still equipped.
TEST_F(AvCharModelViewTest, SheathedWeaponsShowTheirTypesSheathModel) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    const struct {
        uint8_t type;
        uint32_t kind;  // AV_FX_NO_KIND: no sheath model
        FileId file;
    } cases[] = {{2, AV_FX_MAINHAND, 153621},
                 {5, AV_FX_OFFHAND, 153624},
                 {32, AV_FX_SHEATH, 164529},
                 {35, AV_FX_OFFHAND, 265607},
                 {3, AV_FX_NO_KIND, 0}};
    uint32_t item = 100;
    for (const auto& c : cases) {
        // A new id for each case makes every equip a real change of weapon, from item 101 up to
        // 105.
        AddItem(++item, c.type);
        // The flag is set before equipping, so the weapon goes straight to its sheath.
        v->charFlags = AV_CHAR_SHEATHED;
        v->EquipWeapon(0, item);
        EXPECT_EQ(v->weaponItem, item);
        // Adds up the records over the whole range of weapon kinds, not just the expected one. A
        // total of 1 therefore also proves that the previous weapon's sheath model was removed.
        uint32_t hand = 0;
        for (uint32_t k = AV_FX_SHEATH; k <= AV_FX_OFFHAND2; ++k) hand += Records(v, k);
        if (c.kind == AV_FX_NO_KIND) {
            EXPECT_EQ(hand, 0u) << int(c.type);
            continue;
        }
        EXPECT_EQ(hand, 1u) << int(c.type);
        IAgentView::LinkObject* r = FirstOf(v, c.kind);
        ASSERT_NE(r, nullptr) << int(c.type);
        char16_t want[16], got[FILE_PATH_CHARS];
        Name(c.file, want);
        ModelGetFileName(r->models[0], FILE_PATH_CHARS, got);
        EXPECT_EQ(std::u16string(got), std::u16string(want)) << int(c.type);
    }
    // Without the flag the weapon is held and no sheath model remains.
    v->charFlags = 0;
    AvCharShowSheathed(v);
    for (uint32_t k = AV_FX_SHEATH; k <= AV_FX_OFFHAND2; ++k) EXPECT_EQ(Records(v, k), 0u) << k;
}

TEST_F(AvCharModelViewTest, HeldObjectKindsReplaceTheHandsAndTheLetter) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    AddItem(201, 2);   // "w"
    AddItem(202, 24);  // a shield-hand type: "s" with most main hands
    // Equips both hands at once. Type 2 with a shield-hand item gives letter 1, the value the view
    // must return to at the end.
    AvCharSetWeapons(v, 201, 202);
    ASSERT_EQ(v->animVariant, 1u);
    // A file of 0 means that hand shows no replacement. Kind 2 fills both hands, and for kind 4
    // the variant picks the file and the letter: 175885 with 1, or 230701 with 9.
    const struct {
        uint32_t kind, variant;
        uint32_t mainFile, offKind, offFile, letter;
    } cases[] = {
        {1, 0, 369360, 0, 0, 11},
        {2, 0, 369359, AV_FX_OFFHAND2, 369356, 1},
        {3, 0, 14392, 0, 0, 1},  // the main hand is of type 2
        {5, 0, 14392, 0, 0, 2},
        {4, 1, 0, AV_FX_OFFHAND, 175885, 1},
        {4, 2, 0, AV_FX_OFFHAND, 230701, 9},
    };
    for (const auto& c : cases) {
        // Returns to the plain weapons before each case, so that a replacement left from the last
        // case cannot satisfy the checks.
        v->charFlags = 0;
        AvCharSetWeapons(v, 201, 202);
        // The kind sits in the bits from 16 up and the variant in the bits from 24 up: kind 4 with
        // variant 2 gives 0x02040000.
        v->charFlags = c.kind << 16 | c.variant << 24;
        AvCharShowHeldItems(v);
        EXPECT_EQ(v->animVariant, c.letter) << c.kind << "/" << c.variant;
        IAgentView::LinkObject* main = FirstOf(v, AV_FX_MAINHAND);
        // Checks both directions: a main-hand record must exist when a file is listed and must be
        // absent when none is.
        EXPECT_EQ(main != nullptr, c.mainFile != 0) << c.kind << "/" << c.variant;
        char16_t want[16], got[FILE_PATH_CHARS];
        if (main && c.mainFile) {
            Name(c.mainFile, want);
            ModelGetFileName(main->models[0], FILE_PATH_CHARS, got);
            EXPECT_EQ(std::u16string(got), std::u16string(want)) << c.kind;
        }
        if (c.offFile) {
            IAgentView::LinkObject* off = FirstOf(v, c.offKind);
            ASSERT_NE(off, nullptr) << c.kind << "/" << c.variant;
            Name(c.offFile, want);
            ModelGetFileName(off->models[0], FILE_PATH_CHARS, got);
            EXPECT_EQ(std::u16string(got), std::u16string(want)) << c.kind << "/" << c.variant;
        }
        // The weapons themselves stay the view's.
        EXPECT_EQ(v->weaponItem, 201u);
        // Held objects change only what is shown. The equipped item ids stay, so the weapons can
        // return without being equipped again.
        EXPECT_EQ(v->offhandItem, 202u);
    }
    // Back to nothing held: the replacements go and the letter is the items'.
    v->charFlags = 0;
    AvCharShowHeldItems(v);
    for (uint32_t k = AV_FX_SHEATH; k <= AV_FX_OFFHAND2; ++k) EXPECT_EQ(Records(v, k), 0u) << k;
    EXPECT_EQ(v->animVariant, 1u);
}

}  // namespace

namespace {

using namespace avchar_test;

// Adds nothing to the fixture; the name only groups the ghost tests.
class AvCharEffectTest : public AvCharModelViewTest {};

TEST_F(AvCharEffectTest, ALinkableGhostJoinsTheModelAndAnUnlinkableOneFollows) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    char16_t own[16], none[16];
    FileMakeName(kFxOwnFile, own);
    FileMakeName(kFxNoneFile, none);
    // Its own link location (the off hand) is on the character: linked there.
    v->PlayGhost(own, 0);
    // No ghost is pending or active, so the model went onto the character itself. The child count
    // at the off hand below confirms it.
    EXPECT_EQ(AvPendingGhostGetCount(), 0u);
    EXPECT_EQ(AvGhostGetActiveCount(), 0u);
    const ModelInstance* inst = pModelResolve(v->model, __FILE__, __LINE__);
    uint32_t offChildren = 0;
    for (uint32_t i = 0; i < inst->linkSlots.Count(); ++i)
        if (inst->animData->links[i].id == kLinkOff && inst->linkSlots[i].children)
            offChildren = inst->linkSlots[i].children->Count();
    EXPECT_EQ(offChildren, 1u);
    // Without a link location it becomes a ghost following the character.
    v->PlayGhost(none, 0);
    EXPECT_EQ(AvPendingGhostGetCount(), 0u);
    Array<AvGhost*> ghosts;
    AvGhostEnumActive(&ghosts);
    // The file without a link id is the only one that became a ghost, so the list holds exactly
    // one entry.
    ASSERT_EQ(ghosts.Count(), 1u);
    EXPECT_EQ(ghosts[0]->owner, kAgent);
    EXPECT_TRUE(ghosts[0]->flags & AV_GHOST_FOLLOW);
    // File id 0 asks for nothing.
    v->PlayGhostFileId(0, 0);
    // The count is still that of the ghost played before.
    EXPECT_EQ(AvGhostGetActiveCount(), 1u);
}

TEST_F(AvCharEffectTest, AnImpactGhostStandsBetweenTheTwoCharacters) {
    CAvChar* target = Add(kAgent);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(Add(kAgent + 1), nullptr);
    // The attacker stands 0 units away at first: x is the direction then.
    const struct {
        float ax, ay;
        float dx, dy;  // the unit vector towards the attacker
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 50.0f, 0.0f, 1.0f}, {-30.0f, -40.0f, -0.6f, -0.8f}};
    for (const auto& c : cases) {
        AvGetView(kAgent + 1)->position = {c.ax, c.ay, 0.0f};
        // Removes the ghost of the previous case, so the single active ghost is the one just
        // played.
        AvGhostShutdown();
        target->PlayImpactGhost(kAgent + 1, 1);
        Array<AvGhost*> ghosts;
        AvGhostEnumActive(&ghosts);
        ASSERT_EQ(ghosts.Count(), 1u);
        const float r = target->Radius(), h = target->Height();
        // The ghost stands half a radius from the target's centre towards the attacker. For the
        // third case that is -0.3 and -0.4 radii along x and y.
        EXPECT_NEAR(ghosts[0]->position.x, target->position.x + c.dx * r * 0.5f, 1e-4f);
        EXPECT_NEAR(ghosts[0]->position.y, target->position.y + c.dy * r * 0.5f, 1e-4f);
        // Height is subtracted because z grows downward, which puts the ghost at 45 percent of the
        // target's height above its position.
        EXPECT_NEAR(ghosts[0]->position.z, target->position.z - h * 0.45f, 1e-4f);
        char16_t want[16], got[FILE_PATH_CHARS];
        FileMakeName(284021, want);
        ModelGetFileName(ghosts[0]->model, FILE_PATH_CHARS, got);
        EXPECT_EQ(std::u16string(got), std::u16string(want));
    }
}

}  // namespace

namespace {

using namespace avchar_test;

class AvCharWaterTest : public AvCharModelViewTest {
protected:
    void SetUp() override {
        // The context is made current before the base SetUp runs, so everything started there
        // already finds it and its clock.
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(100000, 126227808000000000ull);
        AvCharModelViewTest::SetUp();
    }
    void TearDown() override {
        // The views are shut down before the map is unloaded. The map is loaded halfway through
        // the test, so there may be none if the test stopped early.
        AvCharModelViewTest::TearDown();
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
    }
    PropContext* m_context = nullptr;
};

TEST_F(AvCharWaterTest, EnteringAndLeavingTheWaterSurface) {
    CAvChar* v = Add();
    ASSERT_NE(v, nullptr);
    // Without a map there is no water.
    v->position.z = 1000.0f;
    AvCharCheckWater(v);
    EXPECT_FALSE(v->viewFlags & (AV_CHAR_VIEW_IN_WATER | AV_CHAR_VIEW_DEEP_WATER));

    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map->water, nullptr);
    // Places the surface by hand, so the depths in the table do not depend on the map's contents.
    static_cast<WaterState*>(map->water)->surfaceZ = 50.0f;
    ASSERT_NE(map->environment, nullptr);
    static_cast<EnvState*>(map->environment)->current.waterKind = 1;
    // The splash checked below belongs to the focus character, so the view has to have the focus
    // before it enters the water.
    v->SetFocus(1);
    // z grows downward: the surface at 50, deep water past 74.
    const struct {
        float z;
        bool in, deep;
    } cases[] = {{50.0f, false, false},
                 {50.5f, true, false},
                 {74.0f, true, false},
                 {74.5f, true, true},
                 {49.0f, false, false}};
    // The cases run in order on one view, because entering and leaving are changes from the state
    // before. Both limits are exclusive: 50 is still dry and 74 is not yet deep. The last step
    // goes from deep water straight out and must clear both flags.
    for (const auto& c : cases) {
        v->position.z = c.z;
        AvCharCheckWater(v);
        EXPECT_EQ((v->viewFlags & AV_CHAR_VIEW_IN_WATER) != 0, c.in) << c.z;
        EXPECT_EQ((v->viewFlags & AV_CHAR_VIEW_DEEP_WATER) != 0, c.deep) << c.z;
        // The literal 50.5f can be represented exactly, so comparing it for equality finds just
        // the case that enters the water.
        if (c.z == 50.5f) {
            // The focus character's splash: the splash model and the
            // lasting water effect, which is the agent's water ghost.
            EXPECT_EQ(AvGhostGetActiveCount(), 2u);
            // The lasting effect is registered under the agent's id, which is how it is found here
            // and told apart from the splash.
            AvGhost* g = AvGhostFindByAgent(kAgent);
            ASSERT_NE(g, nullptr);
            char16_t want[16], got[FILE_PATH_CHARS];
            FileMakeName(42631, want);
            ModelGetFileName(g->model, FILE_PATH_CHARS, got);
            EXPECT_EQ(std::u16string(got), std::u16string(want));
        }
    }
    // Out of the water: the water ghost ends at the next trigger update.
    EXPECT_EQ(AvGhostFindByAgent(kAgent), nullptr);
    // This frame runs the trigger that ends the water ghost. Until then the model may still be
    // active, although the agent no longer has it.
    AvFrame(0.01f);
    Array<AvGhost*> ghosts;
    AvGhostEnumActive(&ghosts);
    // Other ghosts, such as the splash, may still be playing. Only the lasting water effect has to
    // be gone, so the check goes by file name and not by count.
    for (AvGhost* g : ghosts) {
        char16_t effect[16], got[FILE_PATH_CHARS];
        FileMakeName(42631, effect);
        ModelGetFileName(g->model, FILE_PATH_CHARS, got);
        EXPECT_NE(std::u16string(got), std::u16string(effect));
    }
}

}  // namespace
