#pragma once
// The agent views on the real platform: the Direct3D 9 test device (64 x 64
// pixels) under the test display with the test archive, the preferences and
// the clock, the presentation started as the game root starts it, and
// its creator table, and the files of tools/cpsbuild's drawn player.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Av/AvTestFiles.h"
#include "AvCharFixtures.inc"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/PrApi.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"

namespace av_wine {

constexpr uint32_t kSize = 64;
// tools/cpsbuild's drawn player: skeleton, face, an empty part, face textures.
constexpr FileId kSkeleton = 0x3000, kFace = 0x3100, kNothing = 0x3120;
constexpr FileId kFaceTexture = 0x5200, kFaceMask = 0x5210;

inline std::vector<uint8_t> ReadFixture(const char* name) {
    return av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, name);
}

class AvWineTest : public testing::Test {
protected:
    void SetUp() override {
        GrDx9TestInit();
        m_archive = GrDx9TestArchiveAttach();
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
        GrTextureSetThrottle(0);
        // The preferences: other characters in full quality (flag 82), as
        // the drawn player's files are the full-resolution ones.
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        PrSetFlag(82, 1);
    }
    void TearDown() override {
        if (AvIsStarted()) AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        CpsCloseAll();
        StopWorld();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        GrDx9TestTablesShutdown(m_dev);
        GrTexCubeShutdown();
        GrTextureSetThrottle(1);
        GrTex2dShutdown();
        GrTexShutdown();
        GrIdShutdown();
        CpsDataShutdown();
        ConstTableReset();
        GrDx9TestArchiveDetach(m_archive);
        GrSetBackEnds(nullptr);
        PrUnload();
        PrSetHooks(nullptr);
        PropSetCurrent(nullptr);
        if (m_prop) PropDestroy(m_prop);
    }
    // What the test started besides the views (a map, the sound), stopped
    // before the models and the device.
    virtual void StopWorld() {}
    // A file of the character view fixtures as the stream of the file id.
    static void Store(FileId id, uint32_t stream, const char* name) {
        const std::vector<uint8_t> bytes = ReadFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        GrDx9TestFileStore(id, stream, bytes);
    }
    // The game rules, the composite data and the drawn player's files.
    static void LoadPlayerFiles() {
        const std::vector<uint8_t> rules = ReadFixture("wine-rules.bin");
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        const std::vector<uint8_t> data = ReadFixture("wine.cps");
        ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
        ASSERT_NO_FATAL_FAILURE(Store(kSkeleton, 2, "walk-skeleton.mdl"));
        ASSERT_NO_FATAL_FAILURE(Store(kFace, 2, "cps-face.mdl"));
        ASSERT_NO_FATAL_FAILURE(Store(kNothing, 2, "cps-nothing.mdl"));
        ASSERT_NO_FATAL_FAILURE(Store(kFaceTexture, 0, "face.dds"));
        ASSERT_NO_FATAL_FAILURE(Store(kFaceMask, 0, "face-mask.dds"));
    }
    // The presentation started as the program starts it, and the table the
    // program gives the character client.
    void StartViews() {
        AgWorldShutdown();
        AvInit();
        m_calls = ZvGameViewCalls();
    }
    // A player character of the drawn player's composite (profession 2,
    // race 0, sex 0) at the point, facing +y, reported through the table.
    void AddPlayer(uint32_t agent, uint32_t player, float x, float y) {
        AgAgentInfo info{};
        info.id = agent;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, y, 0, 0};
        info.direction = {0.0f, 1.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliComposite composite{};
        composite.appearance = 2u << 20;
        CharCliAgentSetComposite(agent, &composite);
        ASSERT_NE(m_calls.createPlayerView, nullptr);
        m_calls.createPlayerView(agent, CHAR_KEY_PLAYER + player, player);
        ASSERT_NE(AvGetCharView(agent), nullptr);
    }

    HGrDevice m_dev = nullptr;
    HArchive m_archive = nullptr;
    PropContext* m_prop = nullptr;
    CharCliViewCalls m_calls{};
};

}  // namespace av_wine
