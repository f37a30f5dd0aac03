// The guild window's alliance page on the real Direct3D 9 device under
// Wine's virtual display: the leading guild's tabard fills the page in its
// cape colour (the test's painter fills the picture with the cape's word 1),
// the selected first row's title shows in the selected colour (0xFFEAB8) and
// the other guild's title below it in the row colour (0xF0F0F0).

#include "Products/Zv/UiHooksPart.h"
#include "UiWineRootFixture_win.h"

#include <cstring>
#include <vector>

#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Gu/GuildAlliance.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/GuCli.h"

namespace {

constexpr uint32_t kAllySelected = 0xFFEAB8;
constexpr uint32_t kAllyCape = 0x283C8C;
constexpr FileId kAllyBlackFile = 77004;

using GuildAllianceWineTest = UiWineRootTestOf<800, 600>;

HHandle pAllyCapePainter(uint32_t, const uint32_t* cape, uint32_t) {
    static std::vector<uint32_t> pixels;
    pixels.assign(64 * 128, 0xFF000000u | (cape ? cape[1] : 0u));
    const uint32_t size[2] = {64, 128};
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
    HHandle t = GrTextureCreate(levels, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_LOCKABLE);
    if (t) GrTextureUnpackAlpha(t, 1);
    return t;
}
uint32_t pAllyNoPrecache(HHandle) { return 0; }

void pAllyGuild(uint32_t index, const char16_t* name, const char16_t* tag, bool cape) {
    GuCliGuild g{};
    std::memcpy(g.name, name, std::char_traits<char16_t>::length(name) * 2);
    std::memcpy(g.tag, tag, std::char_traits<char16_t>::length(tag) * 2);
    g.words[11] = 40;  // a guild shows its cape from status 20 on
    if (cape) {
        g.hasCape = 1;
        const uint32_t words[GU_CAPE_WORDS] = {1, kAllyCape, 3, 4, 5, 6, 7};
        std::memcpy(g.cape, words, sizeof words);
    }
    GuCliSetGuild(index, &g);
}

TEST_F(GuildAllianceWineTest, TheLeadingGuildsTabardAndTheSelectedRowShow) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kAllyBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    // A white shading keeps the painted picture's colour.
    files.emplace_back(UI_FILE_TABARD_SHADING, Tga([](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    // A row's title is text 510 with the guild's name and tag: the name alone here.
    static const char16_t* const kTitle[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(510, kTitle);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    static const UiTabardHooks kTabard = {pAllyCapePainter, pAllyNoPrecache, nullptr};
    UiSetHooksPart(&UiHooks::tabard, &kTabard);
    GuildContextCreate();
    GuildTransactionCreate();
    GuCliSetReady();
    // The player's guild 1 leads; guild 2 is a member.
    pAllyGuild(1, u"WWWWWWWW", u"WW", true);
    pAllyGuild(2, u"MMMMMMMM", u"MM", false);
    const uint8_t key[16] = {1};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_LEADER);
    const GuCliAllianceEntry lead{1, 0, 3, 0, {}}, member{2, 0, 2, 0, {}};
    GuCliAllianceSet(&lead);
    GuCliAllianceSet(&member);

    const FrameId background = Background(kAllyBlackFile);
    const FrameId page = FrCreate(m_root, 0, 61, GuildAlliance, 0, u"Alliance");
    FrSetPosition(page, FrPoint{20, 20}, FrSize{units.width - 40, units.height - 40});
    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    uint64_t capeRows = 0, selectedRows = 0, rowRows = 0;
    EXPECT_GT(CountNear(kAllyCape, false, 12, &capeRows), 4000u) << "the leading guild's tabard";
    // Glyph edges blend with the black background: text is compared at full brightness.
    const uint32_t selected = CountNear(kAllySelected, true, 20, &selectedRows);
    // The row colour is a grey: at full brightness, white.
    const uint32_t plain = CountNear(0xFFFFFF, true, 20, &rowRows);
    EXPECT_GT(selected, 20u) << "the selected leading guild's title";
    EXPECT_GT(plain, 20u) << "the member guild's title";
    if (selected && plain) {
        EXPECT_LT(selectedRows / selected, rowRows / plain) << "the leading guild first";
    }

    FrDestroy(page);
    FrDestroy(background);
    FrDestroy(reader);
    GuildTransactionDestroy();
    GuildContextDestroy();
    GuCliShutdown();
    UiSetHooksPart(&UiHooks::tabard, nullptr);
}

}  // namespace
