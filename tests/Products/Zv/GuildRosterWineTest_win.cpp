// The guild window's roster on the real Direct3D 9 device under Wine's
// virtual display: with synthetic members of one rank, the online member's
// name shows in the online colour (0xFFEAB8) above the offline member's name
// in the offline colour (0xA0A0A0), and the guild's tabard beside them shows
// the cape: the test's painter fills the picture with the cape's word 1.
// A long roster scrolls by the wheel and by the bar.

#include "Products/Zv/UiHooksPart.h"
#include "UiWineRootFixture_win.h"

#include <cstring>
#include <functional>
#include <vector>

#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildMember.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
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
// The program's pre-cache: the device prepares the shaded tabard's passes.
uint32_t pRosterPrecache(HHandle material) {
    return GrDevPrecacheMaterial(nullptr, material) ? 1u : 0u;
}
constexpr uint32_t kRosterCape = 0x20C0A0;

TEST_F(GuildRosterWineTest, OnlineMemberShowsInItsColourAboveTheOfflineOne) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kRosterBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    // The roster's tabard is shaded: a grey of 192 scales the picture's
    // colour by 192 / 255, so both stages show.
    files.emplace_back(UI_FILE_TABARD_SHADING, Tga([](uint32_t, uint32_t) { return 0xFFC0C0C0u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    // A member row's name is text 8 with the name.
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    static const UiTabardHooks kTabard = {pRosterCapePainter, pRosterPrecache, nullptr};
    UiSetHooksPart(&UiHooks::tabard, &kTabard);
    GameSetBroadcast(ZvGameBroadcast);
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
    // The cape's colour 0x20C0A0 times 192 / 255, per channel (24, 145, 120).
    EXPECT_GT(CountNear(0x189178, false, 20, &capeRows), 400u)
        << "the tabard in the cape's colour under the shading";
    if (online && offline) {
        EXPECT_LT(onlineRows / online, offlineRows / offline) << "online first";
    }

    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
    GuCliShutdown();
    UiSetHooksPart(&UiHooks::tabard, nullptr);
    GameSetBroadcast(nullptr);
}

// Lit pixels of the online colour (scaled to full brightness: glyph edges
// blend with the black background) or of a neutral grey no brighter than the
// offline colour (its blends stay grey, the online colour's never are),
// inside a screen rectangle in units.
uint32_t pRosterCount(bool grey, FrPoint low, FrPoint high, uint32_t width, uint32_t height,
                      const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
    const FrSize units = FrRectGetScreen();
    const uint32_t x0 = uint32_t(low.x * width / units.width);
    const uint32_t x1 = std::min(width, uint32_t(high.x * width / units.width));
    const uint32_t r0 = uint32_t(std::max(0.f, (units.height - high.y) * height / units.height));
    const uint32_t r1 = std::min(height, uint32_t((units.height - low.y) * height / units.height));
    uint32_t n = 0;
    for (uint32_t row = r0; row < r1; ++row)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t c = pixel(x, row) & 0xFFFFFF;
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            const uint32_t top = std::max(r, std::max(g, b)), bottom = std::min(r, std::min(g, b));
            if (top < 96) continue;
            if (grey) {
                if (top - bottom <= 8 && top <= (kRosterOffline & 0xFF) + 20) ++n;
                continue;
            }
            const uint32_t probe = (r * 255 / top) << 16 | (g * 255 / top) << 8 | (b * 255 / top);
            if (GuildRosterWineTest::Near(probe, kRosterOnline, 20)) ++n;
        }
    return n;
}

// A long roster on the real device: twelve online members above twelve
// offline ones overflow the page. At first only online names show in the
// list; the wheel over the rows scrolls to the end, where only offline names
// show; presses on the bar's track above the thumb page back to the top.
TEST_F(GuildRosterWineTest, TheWheelAndTheBarScrollALongRoster) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kRosterBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    GameSetBroadcast(ZvGameBroadcast);
    GuCliGuild g{};
    std::memcpy(g.name, u"Order", 10);
    GuCliSetGuild(1, &g);
    const uint8_t key[16] = {3};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_MEMBER);
    GuCliSetReady();
    // Online WWWWWW00-11 (ids 1-12), then offline MMMMMM00-11 (ids 13-24).
    for (uint32_t i = 0; i < 24; ++i) {
        const char16_t a = i < 12 ? u'W' : u'M';
        const uint32_t k = i % 12;
        const char16_t name[9] = {
            a, a, a, a, a, a, char16_t(u'0' + k / 10), char16_t(u'0' + k % 10), 0};
        Member(i + 1, name, i < 12 ? 1 : 0);
    }

    const FrameId background = Background(kRosterBlackFile);
    const FrameId window = FrCreate(m_root, 0, 61, GuildWindow, 0, u"Guild");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{units.width - 40, 300});
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);

    const FrameId pages = FrGetChild(FrGetChild(window, GUILD_CHILD_CONTENT), GUILD_NAV_PAGES);
    ASSERT_NE(pages, 0u);
    const FrameId list = FrGetChild(CtlQuery68W(pages, GUILD_PAGE_ROSTER), 0);
    const FrameId view = FrGetChild(list, GUILD_LIST_VIEW);
    const FrameId bar = FrGetChild(view, CTLVIEW_CHILD_VBAR);
    ASSERT_NE(bar, 0u) << "no scroll bar on a long roster";
    FrPoint at{};
    FrSize viewSize{}, barSize{};
    FrGetGeometry(view, &at, &viewSize, nullptr, nullptr);
    FrGetGeometry(bar, &at, &barSize, nullptr, nullptr);
    // The rows' column of the list: the view without its bar.
    const FrPoint low = FrMapPoint(view, FrPoint{0, 0}, 0);
    const FrPoint high{low.x + viewSize.width - barSize.width - 8, low.y + viewSize.height};
    const FrPoint centre{(low.x + high.x) / 2, (low.y + high.y) / 2};
    const auto counts = [&](uint32_t* online, uint32_t* offline) {
        const FrameId reader = ReadEveryFrame();
        DrawFrame(16);
        FrDestroy(reader);
        ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
        *online = pRosterCount(false, low, high, kWidth, kHeight, PixelAt);
        *offline = pRosterCount(true, low, high, kWidth, kHeight, PixelAt);
    };
    const auto vpos = [&] {
        CtlViewScrollInfo v{};
        CtlViewGetVScroll(view, &v);
        return v;
    };
    uint32_t online = 0, offline = 0;
    counts(&online, &offline);
    EXPECT_GT(online, 50u) << "online names on the first page";
    EXPECT_LT(offline, 10u) << "offline names lie below the page";

    // The wheel, a notch at a time, each scroll eased over a quarter second.
    const CtlViewScrollInfo range = vpos();
    ASSERT_GT(range.max, range.page);
    for (int notch = 0; notch < 40 && vpos().pos + vpos().page < range.max; ++notch) {
        const FrMouseEvent e{uint32_t(-120),          0, centre.x / units.width,
                             centre.y / units.height, 0, 0};
        FrMouseOnWheel(&e);
        for (int frame = 0; frame < 24; ++frame) DrawFrame(16);
    }
    EXPECT_GE(vpos().pos + vpos().page, range.max) << "the wheel did not reach the end";
    counts(&online, &offline);
    EXPECT_GT(offline, 50u) << "offline names at the end";
    EXPECT_LT(online, 10u) << "online names scrolled away";

    // The bar: presses on the track just below its top arrow page back.
    const FrPoint track = FrMapPoint(bar, FrPoint{barSize.width / 2, barSize.height - 20}, 0);
    const FrMouseEvent down{0, 0, track.x / units.width, track.y / units.height, 1, 0};
    const FrMouseEvent up{0, 0, track.x / units.width, track.y / units.height, 0, 0};
    for (int press = 0; press < 10 && vpos().pos > 0; ++press) {
        FrMouseOnMove(&up);
        FrMouseOnDown(&down);
        FrMouseOnUp(&up);
        for (int frame = 0; frame < 24; ++frame) DrawFrame(16);
    }
    // Once the thumb reaches the press point the track has no room above it:
    // the top arrow scrolls the rest, a line a press.
    const FrPoint arrow = FrMapPoint(bar, FrPoint{barSize.width / 2, barSize.height - 4}, 0);
    const FrMouseEvent arrowDown{0, 0, arrow.x / units.width, arrow.y / units.height, 1, 0};
    const FrMouseEvent arrowUp{0, 0, arrow.x / units.width, arrow.y / units.height, 0, 0};
    for (int press = 0; press < 10 && vpos().pos > 0; ++press) {
        FrMouseOnMove(&arrowUp);
        FrMouseOnDown(&arrowDown);
        FrMouseOnUp(&arrowUp);
        for (int frame = 0; frame < 24; ++frame) DrawFrame(16);
    }
    EXPECT_EQ(vpos().pos, 0u) << "the bar did not page back to the top";
    counts(&online, &offline);
    EXPECT_GT(online, 50u) << "online names again at the top";
    EXPECT_LT(offline, 10u);

    FrDestroy(window);
    FrDestroy(background);
    GuCliShutdown();
    GameSetBroadcast(nullptr);
}

// The member rows' menu buttons on the real device: the test's picture of
// file 151338 has cell 0 (top left) red, cell 1 blue and cell 2 (bottom
// left) green. An online member's button is enabled and shows cell 0; an
// offline member's, for a player of rank 3, is disabled and shows cell 2.
TEST_F(GuildRosterWineTest, MenuButtonsShowTheirCellByState) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kRosterBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(151338, Tga([](uint32_t x, uint32_t y) {
                           if (x >= 64) return 0xFF0000FFu;
                           return y < 64 ? 0xFFFF0000u : 0xFF00FF00u;
                       }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    GameSetBroadcast(ZvGameBroadcast);
    GuCliGuild g{};
    std::memcpy(g.name, u"Order", 10);
    GuCliSetGuild(1, &g);
    const uint8_t key[16] = {3};
    GuCliSetOwn(1, key, u"Me");
    GuCliSetOwnRank(GU_RANK_MEMBER);
    GuCliSetReady();
    Member(1, u"Online", 1);
    Member(2, u"Offline", 0);

    const FrameId background = Background(kRosterBlackFile);
    const FrameId window = FrCreate(m_root, 0, 61, GuildWindow, 0, u"Guild");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{units.width - 40, units.height - 40});
    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    const FrameId pages = FrGetChild(FrGetChild(window, GUILD_CHILD_CONTENT), GUILD_NAV_PAGES);
    ASSERT_NE(pages, 0u);
    const FrameId list = FrGetChild(CtlQuery68W(pages, GUILD_PAGE_ROSTER), 0);
    const FrameId rows = FrGetChild(
        FrGetChild(GuildCategoryListGetCategories(list), GU_RANK_MEMBER), GUILD_CATEGORY_ROWS);
    const auto buttonCentre = [&](uint32_t member) {
        FrameId button = 0;
        FrSendMsg(FrGetChild(FrGetChild(rows, member), GUILD_MEMBER_MENU), UI_DROPMENU_GET_BUTTON,
                  0, reinterpret_cast<FrWord>(&button));
        FrPoint at{};
        FrSize size{};
        if (button) FrGetGeometry(button, &at, &size, nullptr, nullptr);
        EXPECT_GT(size.width, 4.f) << "member " << member;
        return FrMapPoint(button, FrPoint{size.width / 2, size.height / 2}, 0);
    };
    const FrPoint on = buttonCentre(1), off = buttonCentre(2);
    const uint32_t enabled = Pixel(on.x, on.y), disabled = Pixel(off.x, off.y);
    EXPECT_TRUE(Near(enabled, 0xFF0000, 40)) << std::hex << enabled;
    EXPECT_TRUE(Near(disabled, 0x00FF00, 40)) << std::hex << disabled;

    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
    GuCliShutdown();
    GameSetBroadcast(nullptr);
}

}  // namespace
