// The program's wiring pieces that run on every host: the constant texts'
// encoder over the text store, the game-rule table file at the UI start (its
// setting), the download front end's services and the waiting list's form.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/MapWater.h"
#include "Engine/frame/TextApi.h"
#include "LogCapture.h"
#include "TestFile.h"
#include "Engine/model/MdlTexMode.h"
#include "Products/Zv/Av/AvShadow.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvMap.h"
#include "Products/Zv/ZvModel.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/ZvUi.h"
#include "Products/Zv/ZvWaiting.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "client/core/MainCli.h"
#include "client/core/CfgSettings.h"
#include "client/game/ConstManifest.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"

namespace {

std::u16string pWords(const char16_t* text) { return text ? std::u16string(text) : u"(null)"; }

class ZvWiringTest : public testing::Test {
protected:
    void SetUp() override {
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(m_log);
        ConstTextSetServices(nullptr);
        ConstTableReset();
        CfgSettingsShutdown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    std::string TakeLog() { return LogCaptureTake(m_log); }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
    LogQueueRec* m_log = nullptr;
};

// The encoder hands each parameter to the text store by its kind: numbers,
// literal strings and nested texts give the same words as the store's own
// builder with the same pairs.
TEST_F(ZvWiringTest, ConstantTextsEncodeThroughTheTextStore) {
    const ConstTextServices s = ZvGameTextServices();
    ASSERT_NE(s.encode, nullptr);
    const std::u16string nested = TextEncodeId(1638);
    const ConstTextParam params[] = {{1, 42, nullptr, nullptr},
                                     {7, 0, u"literal", nullptr},
                                     {10, 0, nullptr, nested.c_str()},
                                     {13, 7, nullptr, nullptr}};
    EXPECT_EQ(pWords(s.encode(1635, params, 4)),
              pWords(TextEncodeFmt(1635, 1, 42u, 7, u"literal", 10, nested.c_str(), 13, 7u, 0u)));
    EXPECT_EQ(pWords(s.encode(31476, nullptr, 0)), pWords(TextEncodeId(31476)));
    // Installed, the constant texts use it: a duration is text 1635 with the count.
    ConstTextSetServices(&s);
    const ConstEncodedText duration = ConstTimeFormatDuration(120);
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(TextIsValidEncoded(duration), 1u);
    // More parameters than the encoder passes on are cut, with a log line.
    ConstTextParam many[8];
    const uint32_t tags[8] = {1, 2, 3, 4, 5, 6, 13, 14};
    for (uint32_t i = 0; i < 8; ++i) many[i] = {tags[i], i, nullptr, nullptr};
    TakeLog();
    EXPECT_EQ(pWords(s.encode(5, many, 8)), pWords(s.encode(5, many, 6)));
    EXPECT_NE(TakeLog().find("text 5 with 8 parameters cut to 6"), std::string::npos);
}

// The UI start loads the table file from the archive: by default file
// ZV_GAME_TABLE_FILE, or the one the "game.table-file" setting names; a
// setting that is no file id is refused and the default is read.
TEST_F(ZvWiringTest, GameRuleTableFileIsReadFromTheArchive) {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    // A file of one table: the faction names 101 to 104 (format of ConstTable.h).
    std::vector<uint8_t> file = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R', 8,   0,   0,   0,
                                 1,   0,   0,   0,   9, 0,   0,   0,   'F', 'A', 'C', 'T', 24,
                                 0,   0,   0,   1,   0, 0,   0,   4,   0,   0,   0};
    for (uint8_t name = 101; name <= 104; ++name) {
        file.push_back(name);
        file.insert(file.end(), 3, 0);
    }
    auto put = [&](uint32_t id) {
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, file.data(), uint32_t(file.size())), 1u);
        HandleClose(f);
    };
    // The outcome line: an error only when the file is missing.
    auto outcome = [&](const char* text) {
        uint32_t level = kLogNoLine, found = kLogNoLine;
        while (const char16_t* line = LogQueueRead(m_log, &level)) {
            std::string a;
            for (const char16_t* c = line; *c; ++c) a += char(*c < 128 ? *c : '?');
            if (a.find(text) != std::string::npos) found = level;
        }
        return found;
    };
    TakeLog();
    EXPECT_EQ(ZvGameLoadTables(), 0u);  // nothing in the archive yet
    EXPECT_EQ(outcome("not loaded"), kLogError);
    put(ZV_GAME_TABLE_FILE);
    EXPECT_EQ(ZvGameLoadTables(), 1u);
    EXPECT_EQ(outcome("loaded"), kLogDebug);
    EXPECT_EQ(ConstTableRow(CONST_TABLE_FACTION, 2)[0], 103u);

    ConstTableReset();
    const std::string settings = "zv-settings 1\ngame.table-file = 4711\n";
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(settings.data(), uint32_t(settings.size()), &bad));
    EXPECT_EQ(ZvGameLoadTables(), 0u);  // 4711 is not there
    put(4711);
    EXPECT_EQ(ZvGameLoadTables(), 1u);
    EXPECT_EQ(ConstTableRow(CONST_TABLE_FACTION, 0)[0], 101u);

    const std::string wrong = "zv-settings 1\ngame.table-file = 0x10\n";
    ASSERT_TRUE(CfgSettingsLoadText(wrong.data(), uint32_t(wrong.size()), &bad));
    TakeLog();
    EXPECT_EQ(ZvGameLoadTables(), 1u);  // the built-in file id
    EXPECT_NE(TakeLog().find("game.table-file refused"), std::string::npos);
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

// The front end asks the game-rule module for the manifest and the built-in
// texts, and the graphics engine for the device.
TEST_F(ZvWiringTest, DownloadServicesAnswerFromTheModules) {
    const DnServices s = ZvNetDnServices();
    ASSERT_NE(s.devExists, nullptr);
    EXPECT_EQ(s.devExists(), 0u);  // no device in this test
    EXPECT_EQ(s.constManifestGetStartFileId(), uint32_t(CONST_MANIFEST_START_FILE_ID));
    // Models are expanded by the model code; data that is no model is refused.
    ASSERT_NE(s.modelBloat, nullptr);
    const uint8_t notModel[] = {'f', 'f', 'v', 'h', 3};
    EXPECT_EQ(s.modelBloat(0x1234, sizeof(notModel), notModel, nullptr), 0u);
}

// Maps arrive through the map expander (data that is no map is refused), the
// configuration's view preferences reach the map, and a context frees its map.
TEST_F(ZvWiringTest, MapSlotsAreTheMapsFunctions) {
    const DnServices s = ZvNetDnServices();
    ASSERT_NE(s.mapBloat, nullptr);
    const uint8_t notMap[] = {'f', 'f', 'v', 'h', 2};
    EXPECT_EQ(s.mapBloat(0x1234, sizeof(notMap), notMap), 0u);

    const UiStartHooks h = ZvUiStartHooks();
    ASSERT_NE(h.applyViewConfig, nullptr);
    ClientConfig config{};
    config.reflections = 1;
    config.terrainQuality = 0;
    const uint32_t shadow = AvPrefGetShadowQuality(nullptr);
    config.shadowQuality = shadow == 1 ? 2 : 1;
    h.applyViewConfig(&config);
    EXPECT_EQ(MapGetPref(MAP_PREF_REFLECTION), 1u);
    EXPECT_EQ(MapGetPref(MAP_PREF_TERRAIN_DETAIL), 0u);
    EXPECT_EQ(AvPrefGetShadowQuality(nullptr), config.shadowQuality);
    AvPrefSetShadowQuality(nullptr, shadow);
    config.shadowQuality = shadow;  // the later calls leave the shadows as they were
    MapShutdown();

    // The sound names the map interns show whether the context's destroy
    // freed the map: the basic test map names its sounds.
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    const std::vector<uint8_t> bytes = TestReadFile(std::string(ZV_MAP_FIXTURES) + "/basic.map");
    ASSERT_FALSE(bytes.empty());
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, 0x1240, 1, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
    HandleClose(f);
    char16_t name[4];
    FileMakeName(0x1240, name);
    ZvMapInstall();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    EXPECT_GT(MapSoundGetNameCount(), 0u);
    // The configuration's reflection level reaches the map's water at its update.
    h.applyViewConfig(&config);
    Map* map = MapGetCurrent();
    ASSERT_NE(map->water, nullptr);
    const Vector3 focus{0, 0, 0};
    MapWaterUpdate(map, 0.0f, &focus);
    EXPECT_EQ(static_cast<WaterState*>(map->water)->reflectionLevel, 1u);
    MapShutdown();
    EXPECT_GT(MapSoundGetNameCount(), 0u) << "the map went before its context";
    PropSetCurrent(m_context);
    PropDestroy(context);
    EXPECT_EQ(MapSoundGetNameCount(), 0u);
    TrnShutdown();  // the terrain's caches
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

// One list: every entry names a table slot once and the module it waits for.
// The game root opens the game view through the program's table and places
// the camera through it; the skill-image cache waits on the list for its module.
TEST(ZvGameViewWiring, TheGameRootReachesTheView) {
    const UiGmApi api = ZvUiGmApi();
    EXPECT_EQ(ZvWaitingFor("UiGmApi.viewProc"), nullptr);
    EXPECT_EQ(ZvWaitingFor("UiGmApi.camGetDefaultView"), nullptr);
    ASSERT_NE(api.camGetDefaultView, nullptr);
    // Without a map the ground is at 0: the look-at point 80 up, the eye 400
    // back at pitch 0.224 (cos 0.975010, sin 0.222131; yaw 1: cos 0.540302,
    // sin 0.841471): eye = (100 - 210.722, 200 - 328.179, -80 - 88.853).
    const float point[3] = {100.0f, 200.0f, 0.0f};
    float eye[3] = {}, look[3] = {};
    api.camGetDefaultView(point, eye, 1.0f, look);
    EXPECT_FLOAT_EQ(look[0], 100.0f);
    EXPECT_FLOAT_EQ(look[1], 200.0f);
    EXPECT_FLOAT_EQ(look[2], -80.0f);
    EXPECT_NEAR(eye[0], -110.722f, 0.01f);
    EXPECT_NEAR(eye[1], -128.179f, 0.01f);
    EXPECT_NEAR(eye[2], -168.853f, 0.01f);
    EXPECT_EQ(ZvWaitingFor("UiGmApi.skillImageCacheTrim"), nullptr);
    EXPECT_EQ(ZvWaitingFor("ActSkillOfferHooks.description"), nullptr);
    const UiStartHooks h = ZvUiStartHooks();
    EXPECT_NE(h.contextsCreate, nullptr);
    EXPECT_NE(h.contextsDestroy, nullptr);
    EXPECT_NE(h.contextsReset, nullptr);
}

TEST(ZvWaitingList, EachSlotOnceWithItsModule) {
    uint32_t count = 0;
    const ZvWaitingSlot* list = ZvWaitingList(&count);
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string slot = list[i].slot;
        EXPECT_NE(slot.find('.'), std::string::npos) << slot;
        EXPECT_TRUE(seen.insert(slot).second) << slot << " twice";
        ASSERT_NE(list[i].module, nullptr);
        EXPECT_STRNE(list[i].module, "");
        EXPECT_EQ(ZvWaitingFor(list[i].slot), list[i].module);
    }
    EXPECT_EQ(ZvWaitingFor("UiStartHooks.serverTick"), nullptr);
    EXPECT_EQ(ZvWaitingFor("UiStartHooks.impostorStart"), nullptr);
    EXPECT_EQ(ZvWaitingFor("UiStartHooks.postProcStart"), nullptr);
    EXPECT_EQ(ZvWaitingFor("UiStartHooks.agentsHideAll"), nullptr);
    EXPECT_EQ(ZvWaitingFor("UiStartHooks.gameRootProc"), nullptr);
}

// The UI start switches post-processing on and off; without a device that
// qualifies it stays on the simple path, initialised all the same.
TEST_F(ZvWiringTest, TheUiStartRunsPostProcessing) {
    const UiStartHooks h = ZvUiStartHooks();
    ASSERT_NE(h.postProcStart, nullptr);
    ASSERT_NE(h.postProcStop, nullptr);
    h.postProcStart();
    EXPECT_EQ(PostProcIsInitialised(), 1u);
    EXPECT_EQ(PostProcGetTarget(3), nullptr);
    h.postProcStop();
    EXPECT_EQ(PostProcIsInitialised(), 0u);
}

// The UI start's model hooks load the default effects; without the file the
// failure is logged and the effect tables stay empty.
TEST_F(ZvWiringTest, TheUiStartLoadsTheDefaultModelEffects) {
    const UiStartHooks h = ZvUiStartHooks();
    ASSERT_NE(h.impostorStart, nullptr);
    ASSERT_NE(h.impostorStop, nullptr);
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    h.impostorStart();
    EXPECT_NE(TakeLog().find("ModelEffectsInitialize() failed on file '0x0325af'"),
              std::string::npos);
    EXPECT_EQ(MdlTexGetEffectTable(1)->data, nullptr);
    h.impostorStop();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace
