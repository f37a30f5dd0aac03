// The guild panes in the running interface under Wine: the game view of the
// program's table receives the character client's offers, its window table
// row 54 opens the vendor window with the registrar and the tabard designer,
// and their requests (61 and 63) reach the loopback game peer.
#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Av/AvTestFiles.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "ConstTableFixture.h"
#include "GamePeerFixture.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Win/PvpItemCreate.h"
#include "Products/Zv/Win/PvpItemList.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsSvcGame.h"
#include "client/game/AcctCli.h"
#include "client/game/ChCliApi.h"
#include "client/game/ConstTable.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/net/GcAccount.h"

using VnGuildWineBase = UiWineRootTestOf<640, 480>;

namespace {

constexpr uint32_t kVnGuildWineInventory = 6, kVnGuildWineAgent = 78, kVnGuildWineGuild = 21;

class CVnGuildWinePeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) {
        const uint8_t seed[20] = {1, 4, 1, 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5, 0, 4, 8, 8};
        Connect(server, seed);
    }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    std::vector<uint32_t> Read(size_t message, size_t from, size_t count) {
        return Words(message, from, count);
    }
    std::u16string ReadText(size_t message, size_t at, uint32_t chars) {
        return Text(message, at, chars);
    }
};

class VnGuildWineTest : public VnGuildWineBase {
protected:
    // The game view of the program's table over the whole root.
    FrameId GameView() const {
        return FrCreate(m_root, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_VIEW, UiGmApiGet().viewProc,
                        0, nullptr);
    }
    // The pane of the vendor window that an offer opened in the game view.
    static FrameId Offer(FrameId view, const VnOpenRecord& record) {
        ChCliVendorOpen(&record);
        const FrameId window = FrGetChild(view, 54 + GM_VIEW_WINDOW_FIRST);
        if (!window) return 0;
        FrSetPosition(window, FrPoint{0, 0}, FrRectGetScreen());
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // The player leads guild kVnGuildWineGuild, which has the cape (guild
    // status 20 shows it).
    static void LeadGuildWithCape(const uint32_t cape[GU_CAPE_WORDS], const char16_t* name) {
        GuCliGuild g{};
        g.words[11] = 20;
        g.hasCape = 1;
        std::memcpy(g.cape, cape, sizeof g.cape);
        std::memcpy(g.name, name, (std::char_traits<char16_t>::length(name) + 1) * 2);
        GuCliSetGuild(kVnGuildWineGuild, &g);
        const uint8_t key[16] = {};
        GuCliSetOwn(kVnGuildWineGuild, key, u"Mira");
        GuCliSetOwnRank(GU_RANK_LEADER);
    }
    static void Type(FrameId creator, const char16_t* text) {
        const FrameId edit = FrGetChild(creator, UI_NAMECR_CHILD_EDIT);
        CtlEditSetText(edit, text);
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    }
};

TEST_F(VnGuildWineTest, RegistrarAndTabardDesignerSendTheirRequests) {
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, {}));
    ZvUiInstall();
    ZvGameInstall();
    ZvGameRegister();
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CVnGuildWinePeer link;
    ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
    CharCliSetControlled(50, 7);
    ItCliInventorySet(kVnGuildWineInventory, 1);
    ItCliGoldSet(kVnGuildWineInventory, 9000, 0);
    GcLoginAnswer login{};
    GcAccountApplyLogin(&login);
    const FrameId view = GameView();
    ASSERT_NE(view, 0u);

    // The registrar: a name and a tag of four, the fee of 5000.
    const FrameId reg =
        Offer(view, VnOpenRecord{VN_KIND_GUILD_REGISTER, kVnGuildWineAgent, 5000, 1});
    ASSERT_NE(reg, 0u) << "the registrar offer opened no pane";
    ASSERT_NE(FrHasHandler(reg, VnGuildRegister), 0u);
    const FrameId entry = FrGetChild(reg, VN_REG_ENTRY);
    Type(FrGetChild(entry, VN_REG_ENTRY_NAME), u"Ember Court");
    Type(FrGetChild(entry, VN_REG_ENTRY_TAG), u"EMBR");
    for (int i = 0; i < 3; ++i) DrawFrame();
    const FrameId registerButton = FrGetChild(reg, VN_REG_BTN_REGISTER);
    ASSERT_TRUE(FrIsEnabled(registerButton));
    CtlSend64(registerButton);
    ASSERT_NO_FATAL_FAILURE(link.Flush());
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(link.Read(0, 0, 2), (std::vector<uint32_t>{61, 5000}));
    EXPECT_EQ(link.ReadText(0, 8, 32), u"Ember Court");
    EXPECT_EQ(link.ReadText(0, 72, 6), u"EMBR");
    ChCliVendorDone(VN_KIND_GUILD_REGISTER);  // the window closes
    EXPECT_EQ(FrGetChild(view, 54 + GM_VIEW_WINDOW_FIRST), 0u);

    // The guild now exists with a cape; its leader opens the designer.
    const uint32_t cape[7] = {0x18, 0x2F, 0xF0, 2, 5, 40, 0};
    LeadGuildWithCape(cape, u"Ember Court");
    const FrameId tabard =
        Offer(view, VnOpenRecord{VN_KIND_GUILD_TABARD, kVnGuildWineAgent, 800, 1});
    ASSERT_NE(tabard, 0u) << "the tabard offer opened no pane";
    ASSERT_NE(FrHasHandler(tabard, VnGuildTabard), 0u);
    for (int i = 0; i < 3; ++i) DrawFrame();
    const FrameId accept = FrGetChild(tabard, VN_TABARD_BTN_ACCEPT);
    EXPECT_FALSE(FrIsEnabled(accept));  // still the guild's own cape
    CtlSend64(FrGetChild(FrGetChild(tabard, VN_TABARD_PATTERN), VN_PATTERN_RIGHT_LARGE));
    ASSERT_TRUE(FrIsEnabled(accept));
    CtlSend64(accept);
    ASSERT_NO_FATAL_FAILURE(link.Flush());
    ASSERT_EQ(peer.server.received.size(), 2u);
    EXPECT_EQ(link.Read(1, 0, 9), (std::vector<uint32_t>{63, 800, 0x18, 0x2F, 0xF0, 3, 5, 40, 0}));

    FrDestroy(view);
    link.Close();
    GuCliReset();
    GcAccountShutdown();
    ItCliShutdown();
    CharCliShutdown();
}

// Row 38 of the game view's window table opens the PvP item creation window
// for a player with flag 11: its eight pages are drawn on the real device
// and creating with the equip toggle unticked sends 133 to the peer.
TEST_F(VnGuildWineTest, PvpItemWindowOpensFromTheGameView) {
    ASSERT_NO_FATAL_FAILURE(Start(UiStartHooks{}, {}));
    ZvUiInstall();
    ZvGameInstall();
    ZvGameRegister();
    // The item requests go to the peer of the item, mission and party messages.
    CTsMsgServer server{TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    CVnGuildWinePeer link;
    ASSERT_NO_FATAL_FAILURE(link.Open(server));
    CharCliSetControlled(50, 7);
    CharCliSetPlayerFlags(1u << 11);
    ItCliInventorySet(kVnGuildWineInventory, 1);
    AcctCliSetUnlockBits(nullptr, 0);
    // PvP items 3 (type 19, page 6 in equip slot 3) and 4 (type 7, page 4 in
    // slot 2), offered to any profession: each page lists its own only.
    TableChunk items = ZeroTable("PVPI", 9, 340);
    const uint32_t item3[9] = {1, 0, 19, 0, 11, 0, 1, 0, 0},
                   item4[9] = {1, 0, 7, 0, 11, 0, 1, 0, 0};
    std::copy(item3, item3 + 9, items.words.begin() + 3 * 9);
    std::copy(item4, item4 + 9, items.words.begin() + 4 * 9);
    const std::vector<uint8_t> table = MakeTableFile({items});
    ASSERT_EQ(ConstTableLoad(table.data(), static_cast<uint32_t>(table.size())), 1u);
    const FrameId view = GameView();
    ASSERT_NE(view, 0u);
    const FrameId window = GmViewWindowSet(view, PVP_ITEM_CREATE_ROW, true, 0);
    ASSERT_NE(window, 0u) << "row 38 opened no window";
    ASSERT_NE(FrHasHandler(window, PvpItemCreate), 0u);
    FrSetPosition(window, FrPoint{0, 0}, FrRectGetScreen());
    const FrameId pages = FrGetChild(window, PVP_CREATE_CHILD_PAGES);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_NE(CtlQuery68W(pages, i), 0u) << i;
    const FrameId create = FrGetChild(window, PVP_CREATE_CHILD_CREATE);
    EXPECT_FALSE(FrIsEnabled(create));  // until the equipment record arrives
    const uint32_t record[ITEM_RECORD_WORDS] = {};
    ItCliEquipRecordSet(kVnGuildWineInventory, record);
    for (int i = 0; i < 4; ++i) DrawFrame();
    ASSERT_TRUE(FrIsEnabled(create));
    auto listed = [&](uint32_t page, uint32_t index) {
        const FrameId base = FrGetChild(CtlQuery68W(pages, page), PVP_PAGE_CHILD_BASE);
        return CtlQuery69W(PvpItemListGetEntries(base), index) != 0;
    };
    EXPECT_TRUE(listed(6, 3));
    EXPECT_FALSE(listed(6, 4));
    EXPECT_TRUE(listed(4, 4));
    EXPECT_FALSE(listed(4, 3));
    // Without a base item the equip toggle is hidden and the hint shown;
    // the item in the slot is kept (index 0) and nothing is equipped.
    EXPECT_FALSE(FrIsVisible(FrGetChild(window, PVP_CREATE_CHILD_EQUIP)));
    CtlSend64(create);
    ASSERT_NO_FATAL_FAILURE(link.Flush());
    ASSERT_GE(server.received.size(), 1u);
    const size_t last = server.received.size() - 1;
    EXPECT_EQ(link.Read(last, 0, 4), (std::vector<uint32_t>{133, kVnGuildWineInventory, 0, 0}));

    FrDestroy(view);
    link.Close();
    ConstTableReset();
    AcctCliShutdown();
    ItCliShutdown();
    CharCliShutdown();
}

// A 32-bit top-left TGA of w x h whose texel (x, y) has colour(x, y) (0xAARRGGBB).
template <typename F>
std::vector<uint8_t> pVnTga(uint32_t w, uint32_t h, F colour) {
    std::vector<uint8_t> f(18 + size_t(w) * h * 4, 0);
    f[2] = 2;
    f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
    f[16] = 32, f[17] = 0x28;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            std::memcpy(&f[18 + (size_t(y) * w + x) * 4], &c, 4);  // B G R A
        }
    return f;
}

uint32_t pVnWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_FRAME_END) {
        UiWineRootTestOf<640, 480>::ReadBackFrame();
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// The designer's preview: the doll of the controlled character wears the
// design's cape. tools/cpsbuild's cape.cps gives every character an empty
// face and body and the cape of list 9, an upright panel that draws the
// cape's composite texture (instance slot 2); cape-rules.bin gives cape
// shape 0 the base picture 0x7000 (256 x 128 of 5-6-5 colour 0x214163, as
// DXT keeps it), emblem 0 the picture 0x7020 (64 x 64 of 0xE7C384) and the
// guild colours brightness only: colour 3 at shade 15 adds 0.25, colour 9
// at any shade 0.5 (256 x 0.25 = 64 and 128 on each channel).
TEST_F(VnGuildWineTest, TheDesignersDollWearsTheCapeInItsColours) {
    constexpr FileId kSkeleton = 0x3000, kNothing = 0x3120, kCape = 0x3140;
    constexpr FileId kCapeBase = 0x7000, kCapeEmblem = 0x7020;
    constexpr uint32_t kBackground3 = 0x214163 + 0x404040, kBackground9 = 0x214163 + 0x808080;
    constexpr uint32_t kEmblem = 0xE7C384;
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {}));
    // No game messages here: the clients' message codes stay unregistered.
    ZvUiInstall();
    ZvGameInstall();
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_CPS_FIXTURES, "cape-rules.bin");
    ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
    const std::vector<uint8_t> data = av_test::ReadFixtureFile(ZV_CPS_FIXTURES, "cape.cps");
    ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
    const struct {
        FileId id;
        uint32_t stream;
        const char* dir;
        const char* name;
    } files[] = {{kSkeleton, 2, ZV_AVCHAR_FIXTURES, "walk-skeleton.mdl"},
                 {kNothing, 2, ZV_CPS_FIXTURES, "cps-nothing.mdl"},
                 {kCape, 2, ZV_CPS_FIXTURES, "cps-cape.mdl"},
                 {kCapeBase, 0, ZV_CPS_FIXTURES, "cape-base.dds"},
                 {kCapeEmblem, 0, ZV_CPS_FIXTURES, "cape-emblem.dds"}};
    for (const auto& f : files) {
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(f.dir, f.name);
        ASSERT_FALSE(bytes.empty()) << f.name;
        GrDx9TestFileStore(f.id, f.stream, bytes);
    }
    const FrameId watcher = FrCreate(m_root, 0, 61, pVnWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    CharCliSetControlled(50, 7);
    // The leader's guild has the cape: background colour 3 at shade 15,
    // pattern and emblem colour 0 (neutral), pattern 0 (no picture), emblem 0.
    const uint32_t cape[7] = {0x3F, 0x00, 0x00, 0, 0, 0, 0};
    LeadGuildWithCape(cape, u"Ember Court");
    const FrameId view = GameView();
    ASSERT_NE(view, 0u);
    const FrameId tabard =
        Offer(view, VnOpenRecord{VN_KIND_GUILD_TABARD, kVnGuildWineAgent, 800, 1});
    ASSERT_NE(tabard, 0u) << "the tabard offer opened no pane";
    // The doll over the middle of the screen (the pane's layout form is not
    // in the test archive), the whole figure in view (the zoom button).
    const FrSize screen = FrRectGetScreen();
    const FrameId doll = FrGetChild(tabard, VN_TABARD_DOLL);
    ASSERT_NE(doll, 0u);
    FrSetPosition(doll, FrPoint{screen.width / 4, screen.height / 4},
                  FrSize{screen.width / 2, screen.height / 2});
    CtlSend64(FrGetChild(tabard, VN_TABARD_BTN_ZOOM));

    // Pixels of the screen near a colour; the doll's files and the cape's
    // painting take some frames.
    auto count = [&](uint32_t rgb) {
        uint32_t n = 0;
        if (Pixels().size() < size_t(kWidth) * kHeight) return n;  // nothing read back yet
        for (uint32_t row = 0; row < kHeight; ++row)
            for (uint32_t x = 0; x < kWidth; ++x) n += Near(PixelAt(x, row) & 0xFFFFFF, rgb, 12);
        return n;
    };
    const uint32_t many = kWidth * kHeight / 100, few = kWidth * kHeight / 1000;
    auto drawUntil = [&](uint32_t rgb) {
        for (int frame = 0; frame < 150 && count(rgb) < many; ++frame) {
            ModelAdvanceTime(0.05f);
            CpsPoll(0);
            DrawFrame(50);
        }
    };
    drawUntil(kBackground3);
    ASSERT_GT(Frames(), 0u);
    EXPECT_GT(count(kBackground3), many) << "the preview shows no cape in the background colour";
    EXPECT_GT(count(kEmblem), few) << "the preview shows no emblem";

    // The player picks background colour 9: the colour picker's choice
    // changes and it tells the designer, which shows the new design.
    const FrameId colours = FrGetChild(tabard, VN_TABARD_COLOR);
    GuildCape next{0x90, 0x00, 0x00, 0, 0, 0, 0};
    FrSendMsg(colours, VN_PICKER_READ, reinterpret_cast<FrWord>(&next), 0);
    FrNotifyParent(colours, 6, 0, 0);
    GuildCape shown{};
    FrSendMsg(tabard, VN_TABARD_GET_DESIGN, reinterpret_cast<FrWord>(&shown), 0);
    EXPECT_EQ(shown.background, 0x90u);
    drawUntil(kBackground9);
    EXPECT_GT(count(kBackground9), many) << "the preview does not show the new colour";
    EXPECT_LT(count(kBackground3), few) << "the old colour is still drawn";

    FrDestroy(view);
    FrDestroy(watcher);
    CpsCloseAll();
    CpsDataShutdown();
    ConstTableReset();
    GuCliReset();
    CharCliShutdown();
}

class VnEmblemWineTest : public VnGuildWineBase {};

TEST_F(VnEmblemWineTest, AnEmblemSwatchShowsItsEmblemTurnedOverItsBacking) {
    constexpr uint32_t kEmblemFile = 500000, kEmblem = 3;
    // The emblem: left half opaque white, right half clear (128 x 128; the
    // swatch drops the largest level, leaving 64 x 64).
    const auto emblem =
        pVnTga(128, 128, [](uint32_t x, uint32_t) { return x < 64 ? 0xFFFFFFFFu : 0x00000000u; });
    // The frames: cell 0 the rim (clear), 1 the selection (clear), 2 the
    // backing (opaque dark blue).
    const auto frames = pVnTga(256, 64, [](uint32_t x, uint32_t) {
        return x >= 128 && x < 192 ? 0xFF0000A0u : 0x00000000u;
    });
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, {{kEmblemFile, emblem}, {61201, frames}}));
    // Emblem 3 names the file; colour 15 shade 15 adjusts nothing.
    TableChunk files = ZeroTable("CPEM", 1, 174);
    files.words[kEmblem] = kEmblemFile;
    TableChunk adjust = ZeroTable("CADJ", 6, 16);
    const float identity[6] = {0, 0, 1, 0, 1, 1};
    std::memcpy(&adjust.words[15 * 6], identity, sizeof identity);
    const std::vector<uint8_t> table = MakeTableFile({files, adjust});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    const FrameId watcher = FrCreate(m_root, 0, 61, pVnWatcher, 0, nullptr);
    FrSubscribe(watcher, FR_MSG_FRAME_END);
    // The frame list gives a swatch its emblem index as the create word.
    const FrameId swatch = FrCreate(m_root, 0, 62, VnGuildTabardEmblemSwatch, kEmblem, nullptr);
    ASSERT_NE(swatch, 0u);
    FrSetPosition(swatch, FrPoint{100, 100}, FrSize{64, 64});
    for (uint32_t i = 0; i < 6; ++i) DrawFrame();
    ASSERT_GT(Frames(), 0u);
    // The cell stands a quarter turn round: the emblem's left half (white)
    // fills the swatch's lower half; above it the dark blue backing shows.
    for (float x : {116.0f, 148.0f}) {
        EXPECT_EQ(Pixel(x, 116), 0xFFFFFFu) << x << std::hex << " " << Pixel(x, 116);
        const uint32_t backing = Pixel(x, 148);
        EXPECT_LE(backing >> 8, 0x0Au) << x << std::hex << " " << backing;
        EXPECT_NEAR(int(backing & 0xFF), 0xA0, 8) << x;
    }
    FrDestroy(swatch);
    FrDestroy(watcher);
    ConstTableReset();
}

}  // namespace
