// The guild window's roster on the real Direct3D 9 device under Wine's
// virtual display: with synthetic members of one rank, the online member's
// name shows in the online colour (0xFFEAB8) above the offline member's name
// in the offline colour (0xA0A0A0), and the guild's tabard beside them shows
// the cape: the test's painter fills the picture with the cape's word 1.

#include "UiWineRootFixture_win.h"

#include <cstring>
#include <vector>

#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/CharCli.h"
#include "client/game/GuCli.h"

namespace {

constexpr uint32_t kRosterOnline = 0xFFEAB8, kRosterOffline = 0xA0A0A0;
constexpr FileId kRosterBlackFile = 77002;

class GuildRosterWineTest : public UiWineRootTestOf<800, 600> {
protected:
    static void Member(uint32_t id, const char16_t* name, uint32_t status) {
        GuCliMember m{};
        std::memcpy(m.characterName, name, std::char_traits<char16_t>::length(name) * 2);
        std::memcpy(m.name, name, std::char_traits<char16_t>::length(name) * 2);
        m.rank = GU_RANK_MEMBER;
        m.status = status;
        m.id = id;
        GuCliMemberSet(&m);
    }
};

// Painted pictures are lockable textures made in memory, as the composite module's are.
HHandle pRosterCapePainter(uint32_t, const uint32_t* cape, uint32_t) {
    static std::vector<uint32_t> pixels;
    pixels.assign(64 * 128, 0xFF000000u | (cape ? cape[1] : 0u));
    const uint32_t size[2] = {64, 128};
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
    HHandle t = GrTextureCreate(levels, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_LOCKABLE);
    if (t) GrTextureUnpackAlpha(t, 1);
    return t;
}
uint32_t pRosterNoPrecache(HHandle) { return 0; }
constexpr uint32_t kRosterCape = 0x20C0A0;

TEST_F(GuildRosterWineTest, OnlineMemberShowsInItsColourAboveTheOfflineOne) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kRosterBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    // The roster's tabard is shaded: a white shading keeps the picture's colour.
    files.emplace_back(UI_FILE_TABARD_SHADING, Tga([](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    // A member row's name is text 8 with the name.
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    static const UiTabardHooks kTabard = {pRosterCapePainter, pRosterNoPrecache, nullptr};
    UiTabardSetHooks(&kTabard);
    CharCliSetBroadcast(ZvGameBroadcast);
    GuCliGuild g{};
    std::memcpy(g.name, u"Order", 10);
    g.hasCape = 1;
    g.words[11] = 40;  // a guild shows its cape from status 20 on
    const uint32_t cape[GU_CAPE_WORDS] = {1, kRosterCape, 3, 4, 5, 6, 7};
    std::memcpy(g.cape, cape, sizeof cape);
    GuCliSetGuild(1, &g);
    const uint8_t key[16] = {3};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_MEMBER);
    GuCliSetReady();
    Member(1, u"WWWWWWWW", 1);
    Member(2, u"MMMMMMMM", 0);

    const FrameId background = Background(kRosterBlackFile);
    const FrameId window = FrCreate(m_root, 0, 61, GuildWindow, 0, u"Guild");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{units.width - 40, units.height - 40});
    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    // Glyph edges blend with the black background: the online colour is
    // compared at full brightness.
    uint64_t onlineRows = 0, offlineRows = 0;
    const uint32_t online = CountNear(kRosterOnline, true, 20, &onlineRows);
    const uint32_t offline = CountNear(kRosterOffline, false, 20, &offlineRows);
    EXPECT_GT(online, 20u) << "the online member's name";
    EXPECT_GT(offline, 20u) << "the offline member's name";
    uint64_t capeRows = 0;
    EXPECT_GT(CountNear(kRosterCape, false, 20, &capeRows), 400u)
        << "the tabard in the cape's colour";
    if (online && offline) {
        EXPECT_LT(onlineRows / online, offlineRows / offline) << "online first";
    }

    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
    GuCliShutdown();
    UiTabardSetHooks(nullptr);
    CharCliSetBroadcast(nullptr);
}

}  // namespace
