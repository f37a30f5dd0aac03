// Character selection on the program's own tables on the real Direct3D 9
// device under Wine's virtual display, logged in to the local world's auth
// server: the game root's selection screen shows the account's two
// characters and a free slot on the selector's cards, their pictures
// upright; a press on a card chooses it, and the selected card's glow is
// read back from the device and follows the selection; the paid
// rename, a deletion by the typed name and Play go to the local world's
// servers, and Play reaches the game server's hand-over.

#include "ZvLwDeviceFixture_win.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiCharSelPaid.h"
#include "Products/Zv/Pregame/UiCharSelRegion.h"
#include "Products/Zv/Pregame/UiCharSelSelector.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "ZvStandingPlayer.h"
#include "client/game/ConstTable.h"
#include "client/net/GcAccount.h"

namespace {

using gccontext::RecordOf;
using zv_standing::pDds;
using zv_standing::pOpaque;

// The cards' pictures as 5-6-5 textures: the characters' region green (33,
// 195, 66) (both summaries name map 0, whose row the local world's rules
// leave all zero: region 0, not the default 7 of an unread summary), the free slot
// red (230, 32, 33) in its upper half and blue (33, 65, 231) in its lower
// half, the frame black, and the glow magenta (255, 0, 255), which the
// rings add to what lies behind them.
constexpr uint16_t kRegion565 = 0x2608, kEmptyTop565 = 0xE104, kEmpty565 = 0x221C,
                   kGlow565 = 0xF81F;
constexpr uint32_t kRegionRgb = 0x21C342, kEmptyTopRgb = 0xE62021, kEmptyRgb = 0x2141E7;
constexpr uint32_t kCharactersRegion = 0;

// Read-back pixels the glow made: strong red and blue, little green (none
// of the pictures, the scene's gold, slate and moss, nor the buttons).
struct Glow {
    uint32_t count = 0;
    double meanX = 0;
};
Glow pGlow() {
    Glow g;
    const std::vector<uint32_t>& px = pPreviewPixels();
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = px[i];
        const uint32_t r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r >= 0xC0 && b >= 0xC0 && gr <= 0x60) {
            ++g.count;
            g.meanX += double(i % 320);
        }
    }
    if (g.count) g.meanX /= g.count;
    return g;
}
// Where the pixels near a colour (pPreviewCount's closeness) lie, among the
// columns from x0 up to x1.
struct Spot {
    uint32_t count = 0;
    double x = -1, y = -1;
};
Spot pSpot(uint32_t rgb, uint32_t x0 = 0, uint32_t x1 = 320) {
    const std::vector<uint32_t>& px = pPreviewPixels();
    Spot s;
    double sx = 0, sy = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t x = uint32_t(i % 320);
        if (x < x0 || x >= x1) continue;
        bool close = true;
        for (int shift : {16, 8, 0})
            close =
                close && std::abs(int((px[i] >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 40;
        if (close) sx += x, sy += double(i / 320), ++s.count;
    }
    if (s.count) s.x = sx / s.count, s.y = sy / s.count;
    return s;
}
// A DXT5 picture whose upper half (the first rows) has one colour and whose
// lower half another.
std::vector<uint8_t> pTwoTone(uint16_t upper565, uint16_t lower565) {
    std::vector<uint8_t> f = pDds(256, lower565, pOpaque);
    const size_t blocks = 64 * 64, first = f.size() - blocks * 16;
    for (size_t b = 0; b < blocks / 2; ++b) {
        uint8_t* colours = f.data() + first + b * 16 + 8;
        colours[0] = colours[2] = uint8_t(upper565);
        colours[1] = colours[3] = uint8_t(upper565 >> 8);
    }
    return f;
}

class UiCharSelPlayWine : public ZvLwDeviceWineTest {
protected:
    static FrameId Screen() { return PregameChild(UI_PREGAME_CHILD_SELECTION); }
    static FrameId Child(uint32_t id) { return FrGetChild(Screen(), id); }
    static std::vector<std::u16string> Cards() {
        std::vector<std::u16string> cards;
        for (uint32_t i = 0; i < UiChSelectGetCardCount(); ++i)
            cards.push_back(UiChSelectGetCardName(i));
        return cards;
    }
    // Selects a character as a click on its card would, then draws a second
    // of frames (the glow settles on the card) and reads the last one back.
    Glow SelectAndLook(const char16_t* name) {
        InContext([&] {
            FrSendMsg(Screen(), UI_CHSEL_MSG_SELECT_NAME, reinterpret_cast<FrWord>(name), 0);
        });
        Frames(60);
        return pGlow();
    }
};

// The local world's characters on their cards: its composite data, rule
// tables and character files as its servers send them (models packed, into
// stream 0), the cards' portraits of the head's attachment point drawn on
// the device. Each character card shows the face's skin (230, 180, 140)
// with the hair (90, 60, 30) above it, framed by the region picture.
TEST_F(UiCharSelPlayWine, TheLocalWorldsCharactersShowDressedOnTheirCards) {
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }))
        << "no greeting from the auth server";
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
    const GcLoginRecord login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    ASSERT_EQ(login.result, 0u);
    constexpr uint32_t kSkinRgb = 0xE6B48C, kHairRgb = 0x5A3C1E;
    InContext([&] {
        GrDx9TestFileStore(UiChSelectorGetRegionFile(kCharactersRegion), 0,
                           pDds(256, kRegion565, pOpaque));
        GrDx9TestFileStore(UI_CHSELECTOR_EMPTY_FILE, 0, pTwoTone(kEmptyTop565, kEmpty565));
        GrDx9TestFileStore(UI_CARDSEL_GLOW_FILE, 0, pDds(256, kGlow565, pOpaque));
        GrDx9TestFileStore(UI_CARDSEL_FRAME_FILE, 0, pDds(256, 0, pOpaque));
        // The manifest's rows of the characters' files.
        const struct {
            FileId id;
            const char* name;
        } files[] = {{0x3420, "char-skeleton.mdl"}, {0x3421, "char-face.mdl"},
                     {0x3422, "char-hair.mdl"},     {0x3423, "char-chest.mdl"},
                     {0x3424, "char-arms.mdl"},     {0x3425, "char-legs.mdl"},
                     {0x3426, "char-feet.mdl"},     {0x3430, "char-skin.tga"},
                     {0x3431, "char-hair.tga"},     {0x3432, "char-tunic.tga"},
                     {0x3433, "char-trousers.tga"}, {0x3434, "char-boots.tga"}};
        for (const auto& f : files) {
            const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, f.name);
            ASSERT_FALSE(bytes.empty()) << f.name;
            GrDx9TestFileStore(f.id, 0, bytes);
        }
        ASSERT_NO_FATAL_FAILURE(StartUi());
        const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        const std::vector<uint8_t> data = av_test::ReadFixtureFile(ZV_LW_BUILT, "composites.cps");
        ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
        FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6, reinterpret_cast<FrWord>(&login),
                       0);
        ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    // Two seconds for the cards to flip up and the portraits to be drawn.
    Frames(120);
    const Spot regions = pSpot(kRegionRgb);
    ASSERT_GT(regions.count, 50u) << "the characters' cards show no region picture";
    // Per card (left and right of the two cards' middle): the region
    // picture's box, and inside it the skin and the hair.
    for (const bool left : {true, false}) {
        const uint32_t x0 = left ? 0 : uint32_t(regions.x), x1 = left ? uint32_t(regions.x) : 320;
        const std::vector<uint32_t>& px = pPreviewPixels();
        auto close = [](uint32_t p, uint32_t rgb) {
            for (int shift : {16, 8, 0})
                if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 40)
                    return false;
            return true;
        };
        uint32_t bx0 = 320, bx1 = 0, by0 = 240, by1 = 0;
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                if (close(px[y * 320 + x], kRegionRgb)) {
                    bx0 = std::min(bx0, x), bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y), by1 = std::max(by1, y);
                }
        ASSERT_LT(bx0, bx1) << (left ? "left" : "right") << " card";
        uint32_t skin = 0, hair = 0;
        double skinY = 0, hairY = 0;
        for (uint32_t y = by0; y <= by1; ++y)
            for (uint32_t x = bx0; x <= bx1; ++x) {
                const uint32_t p = px[y * 320 + x];
                if (close(p, kSkinRgb)) ++skin, skinY += y;
                if (close(p, kHairRgb)) ++hair, hairY += y;
            }
        EXPECT_GT(skin, 20u) << (left ? "left" : "right") << " card: no face";
        EXPECT_GT(hair, 5u) << (left ? "left" : "right") << " card: no hair";
        if (skin && hair) {
            EXPECT_LT(hairY / hair, skinY / skin) << "the hair is not above the face";
        }
    }
}

TEST_F(UiCharSelPlayWine, SelectRenameDeleteAndPlayAgainstTheLocalWorld) {
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }))
        << "no greeting from the auth server";
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
    const GcLoginRecord login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
    ASSERT_EQ(login.result, 0u);

    InContext([&] {
        GrDx9TestFileStore(UiChSelectorGetRegionFile(kCharactersRegion), 0,
                           pDds(256, kRegion565, pOpaque));
        GrDx9TestFileStore(UI_CHSELECTOR_EMPTY_FILE, 0, pTwoTone(kEmptyTop565, kEmpty565));
        GrDx9TestFileStore(UI_CARDSEL_GLOW_FILE, 0, pDds(256, kGlow565, pOpaque));
        GrDx9TestFileStore(UI_CARDSEL_FRAME_FILE, 0, pDds(256, 0, pOpaque));
        ASSERT_NO_FATAL_FAILURE(StartUi());
        ASSERT_EQ(UiGetState(), UI_STATE_LOGIN);
        FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6, reinterpret_cast<FrWord>(&login),
                       0);
        ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    std::vector<std::u16string> cards;
    InContext([&] { cards = Cards(); });
    // Name order, then the account's free slot (entitlement 1 gives one more).
    ASSERT_EQ(cards, (std::vector<std::u16string>{u"Lantern Keeper", u"Wanderer", u""}));

    // Two seconds for the cards to flip up. Card 0 is the left one of the
    // two region pictures; a press on its middle through the mouse routing
    // chooses it, and its glow shows.
    Frames(120);
    const Spot regions = pSpot(kRegionRgb);
    ASSERT_GT(regions.count, 100u) << "the characters' cards show no region picture";
    const Spot card0 = pSpot(kRegionRgb, 0, uint32_t(regions.x));
    ASSERT_GT(card0.count, 50u);
    InContext([&] {
        const float x = float(card0.x + 0.5) / 320, y = 1 - float(card0.y + 0.5) / 240;
        const FrMouseEvent move{0, 0, x, y, 0, 0}, down{0, 0, x, y, 1, 0}, up{0, 0, x, y, 0, 0};
        FrMouseOnMove(&move);
        FrMouseOnDown(&down);
        FrMouseOnUp(&up);
    });
    Frames(60);
    const Glow first = pGlow();
    std::u16string selected;
    InContext([&] { selected = UiChSelectGetSelectedName(); });
    EXPECT_EQ(selected, u"Lantern Keeper") << "a press on its card did not choose it";
    const uint32_t regionBefore = pPreviewCount(kRegionRgb), emptyBefore = pPreviewCount(kEmptyRgb);
    const Spot emptyTop = pSpot(kEmptyTopRgb), empty = pSpot(kEmptyRgb);
    EXPECT_GT(emptyBefore, 50u) << "the free slot's card shows no empty picture";
    EXPECT_GT(emptyTop.count, 50u);
    // The picture stands upright: its first rows at the card's upper edge.
    EXPECT_LT(emptyTop.y, empty.y);
    EXPECT_GT(first.count, 20u) << "the selected card has no glow";
    // Its glow stands left of the free slot's card (the last one).
    EXPECT_LT(first.meanX, empty.x);
    const Glow second = SelectAndLook(u"Wanderer");
    EXPECT_GT(second.count, 20u);
    EXPECT_GT(second.meanX, first.meanX + 5) << "the glow did not follow the selection";

    // The paid rename (the local world's account bought two): the current
    // name typed again, a new one, Rename, the confirmation's yes.
    uint32_t canRename = 0;
    InContext([&] {
        ASSERT_EQ(std::u16string(UiChSelectGetSelectedName()), u"Wanderer");
        ASSERT_EQ(FrIsEnabled(Child(UI_CHSEL_CHILD_RENAME)), 1u);
        FrNotifyParent(Child(UI_CHSEL_CHILD_RENAME), 6, 0, 0);
        const FrameId d = Child(UI_CHSEL_CHILD_PAID_RENAME_DLG);
        ASSERT_NE(d, 0u);
        const FrameId typed = FrGetChild(d, UI_CHPAID_CHILD_TYPED);
        CtlEditSetText(typed, u"wanderer");
        FrNotifyParent(typed, 6, 0, 0);
        // The account's territory offers two naming rules; the second is
        // the Latin one, which takes a name of two words.
        const FrameId creator = FrGetChild(d, UI_CHPAID_CHILD_NAME);
        const FrameId rules = FrGetChild(creator, UI_NAMECR_CHILD_RULES);
        ASSERT_EQ(CtlQuery72Args(rules, 1), 2u);
        CtlSend75W(rules, 1);
        FrNotifyParent(rules, 6, 1, 0);
        const FrameId edit = FrGetChild(creator, UI_NAMECR_CHILD_EDIT);
        CtlEditSetText(edit, u"Road Walker");
        FrNotifyParent(edit, 6, 0, 0);
        canRename = FrIsEnabled(FrGetChild(d, UI_CHPAID_CHILD_RENAME));
        FrNotifyParent(FrGetChild(d, UI_CHPAID_CHILD_RENAME), 6, 0, 0);
        const FrameId confirm = FrGetChild(d, UI_CHPAID_CHILD_CONFIRM);
        ASSERT_NE(confirm, 0u);
        FrNotifyParent(confirm, DLGMSG_NOTIFY_BTN6, 0, 0);
    });
    EXPECT_EQ(canRename, 1u);
    ASSERT_TRUE(Pump([&] {
        InContext([&] { cards = Cards(); });
        return std::find(cards.begin(), cards.end(), u"Road Walker") != cards.end();
    })) << "the rename did not come back";
    EXPECT_EQ(cards, (std::vector<std::u16string>{u"Lantern Keeper", u"Road Walker", u""}));
    uint32_t renamesUsed = 0;
    InContext([&] {
        renamesUsed = GcGetRenamesUsed();
        selected = UiChSelectGetSelectedName();
    });
    EXPECT_EQ(renamesUsed, 1u);
    EXPECT_EQ(selected, u"Road Walker");

    // "Lantern Keeper" deleted through the delete dialog, its name typed in
    // lower case: its card shows the empty picture in its place.
    SelectAndLook(u"Lantern Keeper");
    InContext([&] {
        FrNotifyParent(Child(UI_CHSEL_CHILD_DELETE), 6, 0, 0);
        const FrameId dialog = Child(UI_CHSEL_CHILD_DELETE_DLG);
        ASSERT_NE(dialog, 0u);
        const FrameId edit = FrGetChild(dialog, UI_CHDEL_CHILD_EDIT);
        CtlEditSetText(edit, u"lantern keeper");
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        FrNotifyParent(FrGetChild(dialog, UI_CHDEL_CHILD_DELETE), 6, 0, 0);
    });
    ASSERT_TRUE(Pump([&] {
        InContext([&] { cards = Cards(); });
        return std::find(cards.begin(), cards.end(), u"Lantern Keeper") == cards.end();
    })) << "the deletion did not come back";
    EXPECT_EQ(cards, (std::vector<std::u16string>{u"", u"Road Walker", u""}));
    Frames(60);
    // One character card is left and two empty ones: the region picture
    // covers about half as much, the empty picture about twice as much, and
    // the empty pictures' centre moves left, onto the first card.
    const uint32_t regionAfter = pPreviewCount(kRegionRgb), emptyAfter = pPreviewCount(kEmptyRgb);
    EXPECT_LT(regionAfter, regionBefore * 3 / 4);
    EXPECT_GT(emptyAfter, emptyBefore * 3 / 2);
    EXPECT_LT(pSpot(kEmptyRgb).x, empty.x - 5);

    // Play on the renamed character: the auth server makes it current and the
    // game server is asked for it.
    const size_t requestsBefore = game.TakeSeen().serverRequests.size();
    InContext([&] {
        FrSendMsg(Screen(), UI_CHSEL_MSG_PLAY_NAME, reinterpret_cast<FrWord>(u"Road Walker"), 0);
    });
    ASSERT_TRUE(Pump([&] { return game.TakeSeen().serverRequests.size() > requestsBefore; }))
        << "Play did not reach a game-server request";
    std::u16string character;
    InContext([&] { character = MsCliGetCharacterName() ? MsCliGetCharacterName() : u""; });
    EXPECT_EQ(character, u"Road Walker");
}

}  // namespace
