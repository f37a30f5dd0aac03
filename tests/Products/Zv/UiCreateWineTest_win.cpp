// Character creation on the program's own tables on the real Direct3D 9
// device under Wine's virtual display, with the local world's layout forms
// and pregame scene: logged in to the local world's auth server, a new
// character's kind choice and creation connection open the creation root
// from the game root; its character messages go to a loopback game peer.
// The profession card's request and answer, a face picked on the
// appearance page (the preview model takes the other face, and its pixels
// on the device turn from blue to red), a refusal, the
// code-104 resend, the created character in the account's list, then played:
// its instance entered, the game view comes up.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include "Products/Zv/Pregame/UiChModel.h"
#include "Engine/model/Model.h"
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Av/AvTestFiles.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrTree.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsComposite.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvUi.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvStartup.h"
#include "ZvGraphicsTeardown.h"
#include "ZvLwDeviceFixture_win.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "platform/InInstall.h"
#include "client/core/CfgSettings.h"
#include "client/game/CharData.h"
#include "ZvStandingPlayer.h"
#include "client/game/CharMsg.h"
#include "client/game/GamePeerFixture.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/net/DiagReport.h"
#include "client/net/DnApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"

namespace {

using gccontext::RecordOf;

// The upright drawn player (ZvStandingPlayer.h).
using zv_standing::kFace;
using zv_standing::kFaceMask;
using zv_standing::kFaceTexture;
using zv_standing::kNothing;
using zv_standing::kRedTexture;
using zv_standing::kSkeleton;
using zv_standing::kStanding;
using zv_standing::pCompositeData;
using zv_standing::pDds;
using zv_standing::pMaskAlpha;
using zv_standing::pOpaque;

// The map the game server gives the created character (word 4 of its answer).
constexpr uint32_t kCreatedMap = 28;

// The creation root over the game root, its children and their presses.
class UiCreateWine : public ZvLwDeviceWineTest {
protected:
    static FrameId Root() { return FrGetChild(Game(), UI_GAME_CHILD_CHAR_CREATE); }
    static FrameId Child(uint32_t id) { return FrGetChild(Root(), id); }
    static void Press(uint32_t id) { FrNotifyParent(Child(id), 6, 0, 0); }
    // Logged in to the local world with the drawn player's files, the
    // creation root opened from the game root for chapter 1, the chapter's
    // profession asked for and answered.
    void EnterCreation() {
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_SESSION) == 1; }))
            << "no greeting from the auth server";
        InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
        ASSERT_TRUE(Pump([this] { return Count(GC_EVENT_LOGIN) == 1; }));
        const GcLoginRecord login = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
        ASSERT_EQ(login.result, 0u);

        // The UI on the real device, the drawn player's files and the composite data.
        InContext([&] {
            ASSERT_NO_FATAL_FAILURE(StartUi());
            const std::vector<uint8_t> rules =
                av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, "wine-rules.bin");
            ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
            const std::vector<uint8_t> data = pCompositeData();
            ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
            ASSERT_NO_FATAL_FAILURE(StoreFixture(kSkeleton, 2, "walk-skeleton.mdl"));
            ASSERT_NO_FATAL_FAILURE(StoreFixture(kFace, 2, "cps-face.mdl"));
            ASSERT_NO_FATAL_FAILURE(StoreFixture(kStanding, 2, "cps-standing.mdl"));
            ASSERT_NO_FATAL_FAILURE(StoreFixture(kNothing, 2, "cps-nothing.mdl"));
            // Faces of 256 x 256 texels: blue (5-6-5 0x220C) and red (0xE104).
            GrDx9TestFileStore(kFaceTexture, 0, pDds(256, 0x220C, pOpaque));
            GrDx9TestFileStore(kRedTexture, 0, pDds(256, 0xE104, pOpaque));
            GrDx9TestFileStore(kFaceMask, 0, pDds(256, 0, pMaskAlpha));
            ASSERT_EQ(UiGetState(), UI_STATE_LOGIN);
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6,
                           reinterpret_cast<FrWord>(&login), 0);
            ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        });
        ASSERT_NO_FATAL_FAILURE(ConnectPeer());

        // A new character: the kind choice, then the creation connection's
        // readiness opens the creation root over the game root.
        uint32_t state = 0;
        InContext([&] {
            MsCliSetChapterMasks(0b0010, 0, 0);  // chapter 1 open
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_SELECTION), 8, 2, 0);
            ASSERT_EQ(UiGetState(), UI_STATE_NEWCHAR_KIND);
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_KIND), 7, 0, 0);
            FrBroadcast(MS_EVENT_CREATION_READY, 0, 0);
            state = UiGetState();
        });
        ASSERT_EQ(state, uint32_t(UI_STATE_CHARCREATE));
        Exchange();
        ASSERT_FALSE(m_peer.professions.empty()) << "the chapter's profession was not asked for";
        Exchange();
    }
};

// A press on a profession card through the frame system's mouse routing
// chooses that profession: its picture (profession 2's, file 164451) in a
// colour of its own, the chapter's other cards grey; the press at the
// picture's middle asks the game server for profession 2.
TEST_F(UiCreateWine, APressOnAProfessionCardChoosesIt) {
    ASSERT_NO_FATAL_FAILURE(EnterCreation());
    // The profession cards' pictures (files 164455, 164451, ..., 205462 for
    // professions 1 to 10): profession 2's cyan (5-6-5 0x07FF: 0, 255, 255).
    constexpr FileId kCardFiles[10] = {164455, 164451, 164447, 164449, 164445,
                                       164443, 164441, 164453, 205464, 205462};
    constexpr uint32_t kCyanRgb = 0x00FFFF;
    uint32_t cards[10] = {};
    const uint32_t cardCount = CrProfessionCards(1, cards, 10);
    ASSERT_NE(std::find(cards, cards + cardCount, 2u), cards + cardCount)
        << "profession 2 is not offered in chapter 1";
    InContext([&] {
        for (uint32_t p = 1; p <= 10; ++p)
            GrDx9TestFileStore(kCardFiles[p - 1], 0, pDds(256, p == 2 ? 0x07FF : 0x4208, pOpaque));
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
        Press(CR_CHILD_NEXT);
        ASSERT_NE(Child(CR_CHILD_PROFESSION), 0u);
    });
    // Two seconds for the cards to flip in.
    Frames(120);
    double sx = 0, sy = 0;
    uint32_t n = 0;
    const std::vector<uint32_t>& px = pPreviewPixels();
    for (size_t i = 0; i < px.size(); ++i) {
        bool close = true;
        for (int shift : {16, 8, 0})
            close = close &&
                    std::abs(int((px[i] >> shift) & 0xFF) - int((kCyanRgb >> shift) & 0xFF)) <= 40;
        if (close) sx += double(i % 320), sy += double(i / 320), ++n;
    }
    ASSERT_GT(n, 50u) << "profession 2's card shows no picture";
    const size_t asked = m_peer.professions.size();
    InContext([&] {
        const float x = float(sx / n + 0.5) / 320, y = 1 - float(sy / n + 0.5) / 240;
        const FrMouseEvent move{0, 0, x, y, 0, 0}, down{0, 0, x, y, 1, 0}, up{0, 0, x, y, 0, 0};
        FrMouseOnMove(&move);
        FrMouseOnDown(&down);
        FrMouseOnUp(&up);
    });
    for (int i = 0; i < 3; ++i) {
        Frames(2);
        Exchange();
    }
    ASSERT_GT(m_peer.professions.size(), asked) << "the press asked for no profession";
    EXPECT_EQ(m_peer.professions.back().second, 2u);
}

TEST_F(UiCreateWine, CreationFromTheGameRootWithItsPreviewRefusalAndResend) {
    ASSERT_NO_FATAL_FAILURE(EnterCreation());

    // Profession 2 from the profession page's card (the request and its answer).
    uint32_t cards[10] = {};
    const uint32_t cardCount = CrProfessionCards(1, cards, 10);
    const uint32_t card = uint32_t(std::find(cards, cards + cardCount, 2u) - cards);
    ASSERT_LT(card, cardCount) << "profession 2 is not offered in chapter 1";
    InContext([card] {
        Press(CR_CHILD_NEXT);
        ASSERT_NE(Child(CR_CHILD_PROFESSION), 0u);
        // The carousel's choice notice: {double click, card index}.
        uint32_t choice[2] = {0, card};
        FrNotifyParent(FrGetChild(Child(CR_CHILD_PROFESSION), 0), 7,
                       reinterpret_cast<FrWord>(choice), 0);
    });
    for (int i = 0; i < 3; ++i) {
        Frames(2);
        Exchange();
    }
    ASSERT_EQ(m_peer.professions.back().second, 2u);

    // The appearance state: the blue face, then the face pick's second option, the red one.
    InContext([] {
        Press(CR_CHILD_NEXT);
        Press(CR_CHILD_NEXT);
    });
    Exchange();
    Frames(10);
    uint32_t faceBefore = 0, faceAfter = 0, faceField = 0, ready = 0;
    auto face = [] {
        CUiChModel* m = UiPregameCountedModel(UiPregameGet());
        const auto* p = m ? dynamic_cast<CICompositePlayer*>(
                                HandleGetAs<CIComposite>(m->composite, HANDLE_KEY_COMPOSITE))
                          : nullptr;
        return p ? p->base[0].compositeId : 0u;
    };
    InContext([&] { faceBefore = face(); });
    InContext([] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    Frames(2);
    // The blue face (5-6-5 0x220C: 33, 65, 99) and the red one (0xE104: 231, 32, 33).
    const uint32_t blueBefore = pPreviewCount(0x214163), redBefore = pPreviewCount(0xE72021);
    InContext([&] {
        const FrameId pick = FrGetChild(Child(CR_CHILD_APPEARANCE), 2);
        ASSERT_NE(pick, 0u);
        FrSendMsg(pick, 64, 1, 0);  // opened
        const FrameId second = FrGetChild(pick, 4);
        ASSERT_NE(second, 0u);
        EXPECT_EQ(FrIsShown(second), 1u) << "the face pick offers the second face";
        FrameMouseMsg click{0, 0, 0.5f, 0.5f, 1, 1, 0};
        FrMsgSendTop(second, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
    });
    Frames(10);
    InContext([&] {
        faceAfter = face();
        CUiChModel* m = UiPregameCountedModel(UiPregameGet());
        ASSERT_NE(m, nullptr);
        faceField = CharDataAppearanceGet(CHAR_APPEAR_FACE, m->appearance);
        ready = m->model ? ModelIsReady(m->model) : 0;
    });
    // Faces 2 and 5 of profession 2's list, in the data above.
    EXPECT_EQ(faceBefore, 2u);
    EXPECT_EQ(faceAfter, 5u) << "the preview model kept its face";
    EXPECT_EQ(faceField, 1u);
    EXPECT_EQ(ready, 1u) << "the preview model's files did not load";
    // The preview's pixels on the device: the blue face's panel before the
    // change, the red one's after it (each well over a fiftieth of the screen).
    const uint32_t blueAfter = pPreviewCount(0x214163), redAfter = pPreviewCount(0xE72021);
    const uint32_t many = 320 * 240 / 50, few = 320 * 240 / 200;
    EXPECT_GT(blueBefore, many) << "the preview drew no blue face";
    EXPECT_LT(redBefore, few);
    EXPECT_GT(redAfter, many) << "the preview does not show the new face";
    EXPECT_LT(blueAfter, few) << "the old face is still drawn";

    // On to the name; the peer refuses code 33, then code 104.
    m_peer.refusals = {33, 104};
    m_peer.createdWord = kCreatedMap;
    const size_t requestsBefore = game.TakeSeen().serverRequests.size();
    InContext([] {
        for (int i = 0; i < 2; ++i) Press(CR_CHILD_NEXT);
    });
    Exchange();
    InContext([] {
        const FrameId edit = FrGetChild(Child(CR_CHILD_NAME), 1);
        ASSERT_NE(edit, 0u);
        CtlEditSetText(edit, u"Second Try");
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        Press(CR_CHILD_CREATE);
    });
    Exchange();
    uint32_t refused = 0;
    InContext([&] {
        refused = Child(CR_CHILD_REFUSED) != 0;
        if (refused) {
            FrNotifyParent(Child(CR_CHILD_REFUSED), 6, 0, 0);
            FrDestroy(Child(CR_CHILD_REFUSED));
        }
        Press(CR_CHILD_CREATE);
    });
    ASSERT_EQ(refused, 1u) << "code 33 shows the refusal";
    Exchange();
    InContext([&] {
        refused = Child(CR_CHILD_REFUSED) != 0;
        // The code-104 box's accept answer resends the request.
        if (refused) {
            FrNotifyParent(Child(CR_CHILD_REFUSED), 7, 0, 0);
            FrDestroy(Child(CR_CHILD_REFUSED));
        }
    });
    ASSERT_EQ(refused, 1u) << "code 104 asks";
    Exchange();
    ASSERT_EQ(m_peer.createRequests.size(), 3u);
    EXPECT_EQ(m_peer.createRequests[2], u"Second Try");
    EXPECT_EQ(m_peer.created, std::vector<std::u16string>{u"Second Try"});
    // The resend carries the same appearance word as the first request.
    ASSERT_EQ(m_peer.createAppearances.size(), 3u);
    EXPECT_EQ(m_peer.createAppearances[0], m_peer.createAppearances[2]);

    // The created character is stored in the account's list (the auth
    // server's answer comes in its own time).
    EXPECT_TRUE(Pump([&] {
        bool listed = false;
        InContext([&] {
            GcCharInfo info{};
            for (uint32_t i = 0; GcGetCharacterInfoAt(i, &info); ++i)
                if (std::u16string(info.name) == u"Second Try") listed = true;
        });
        return listed;
    })) << "the created character is not listed";

    // The auth server's confirmation plays the new character: it becomes
    // current and the auth server is asked for a district server (request
    // word a: 1) once, for the created character's map (word b).
    std::u16string character;
    ASSERT_TRUE(Pump([&] {
        InContext([&] { character = MsCliGetCharacterName() ? MsCliGetCharacterName() : u""; });
        return character == u"Second Try" && game.TakeSeen().serverRequests.size() > requestsBefore;
    })) << "the created character was not played";
    // The game server connected, its instance is entered: the loading
    // screen replaces creation, then the game view starts. Leaving the
    // creation server for the new one does not show the character list
    // again, and no second request follows.
    FrameId view = 0;
    ASSERT_TRUE(Pump([&] {
        InContext([&] { view = FrGetChild(Game(), UI_GAME_CHILD_VIEW); });
        return view != 0;
    })) << "the created character did not enter the world";
    const std::vector<std::vector<uint32_t>> requests = game.TakeSeen().serverRequests;
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    const std::vector<uint32_t>& request = requests.back();
    ASSERT_GE(request.size(), 3u);
    EXPECT_EQ(request[1] & 0xFF, 1u);
    EXPECT_EQ(request[2], kCreatedMap);
    uint32_t creating = 1, state = 0, map = 0;
    InContext([&] {
        creating = Root() != 0;
        state = UiGetState();
        map = MsCliGetMapId();
    });
    EXPECT_EQ(creating, 0u) << "creation outlived the loading screen";
    EXPECT_EQ(state, uint32_t(UI_STATE_GAME));
    EXPECT_EQ(map, kCreatedMap);
}

}  // namespace
