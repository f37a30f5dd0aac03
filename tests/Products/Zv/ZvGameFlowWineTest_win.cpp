// The top-level flow on the program's own tables against the local world's
// auth and game servers: the server client logs in, the login screen's
// completion takes the game root to character selection, playing a chosen
// character asks the auth server for a game server of the summary's map and,
// once the game server is connected, enters it (loading screen, map load,
// game view), and the summary upload event sends the local player's summary
// to the auth server with the character's name and key.
// The UI draws through the recording back end; everything runs in the test's
// hand-turned event context.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "GcTestContext.h"
#include "Products/Zv/StoreHooksPart.h"
#include "Products/Zv/UiHooksPart.h"
#include "TsSvcGame.h"
#include "TsSvcSocial.h"
#include "LwGame_win.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Gm/GmLoading.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Engine/frame/FrNonclient.h"
#include "Products/Zv/Sk/AttribList.h"
#include "Products/Zv/Sk/GmDeckAttrib.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Win/AttribFrame.h"
#include "Products/Zv/Win/GmNpc.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "client/game/ChCliApi.h"
#include "Engine/Controls/CtlPage.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Chat/GmChatWindow.h"
#include "Products/Zv/Chat/GmFriendsList.h"
#include "Products/Zv/Inv/Inv.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Inv/InvEquip.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "client/game/ItCli.h"
#include "Products/Zv/Chat/GmVote.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "client/game/CommCli.h"
#include "client/game/Friend.h"
#include "Products/Zv/ZvUi.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "Products/Zv/Gu/GuildCategoryList.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "client/game/GuCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"
#include "client/game/GamePeerFixture.h"
#include "Products/Zv/Av/CpsComposite.h"
#include "Products/Zv/Av/CpsData.h"
#include "Engine/Controls/CtlEdit.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Engine/Controls/CtlBtn.h"
#include "Products/Zv/Pregame/UiAccountEdit.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Win/GmPromotion.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StoreTestTable.h"
#include "Engine/Controls/CtlDropList.h"
#include "client/core/CfgSettings.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/CharSummary.h"
#include "client/game/GdCli.h"
#include "client/game/TrdCli.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/net/DiagReport.h"
#include "client/net/DnApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"
#include "platform/InInstall.h"
#include "ZvGraphicsTeardown.h"
#include "ZvLwClientFixture_win.h"
#include "ZvLwDeviceFixture_win.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Inv/TemplatesLoad.h"
#include "Products/Zv/Inv/TemplatesManage.h"
#include "Products/Zv/Inv/TemplatesSave.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "client/game/AcctCliTemplate.h"
#include "client/net/FileProvider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Products/Zv/Bk/BkBook.h"
#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Bk/BkText.h"
#include "Bk/BkTestBooks.h"
// The world map's travel and the match selection.
#include "Map/GmMapTestTable.h"
#include "Products/Zv/Map/GmMapWorld.h"
#include "Products/Zv/Pt/ObGame.h"
#include "Products/Zv/Pt/ObHud.h"
#include "client/game/CharCliMap.h"

namespace {

std::vector<uint8_t> pReadFile(const std::string& path) {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

// The entry's events as a frame of the test sees them, with what the game
// root showed then: the loading screen (child 0, the program's), the view.
struct EntrySeen {
    uint32_t code;
    bool loading, view;
    bool snapshot;  // the loading screen shows the view being left
};
std::vector<EntrySeen>& pEntrySeen() {
    static std::vector<EntrySeen> seen;
    return seen;
}
uint32_t pEntryWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case UI_EVENT_LOADING_SCREEN:
        case UI_EVENT_MAP_LOAD:
        case UI_EVENT_VIEW_START: {
            const FrameId game = FrGetChild(FrGetChild(0, 0), 2);
            const FrameId loading = FrGetChild(game, UI_GAME_CHILD_LOADING);
            pEntrySeen().push_back({msg->msgId, loading && FrHasHandler(loading, LdFrame),
                                    FrGetChild(game, UI_GAME_CHILD_VIEW) != 0, LdShowsSnapshot()});
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
// Watches the entry's events from now on.
void pWatchEntry() {
    pEntrySeen().clear();
    const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 62, pEntryWatcher, 0, nullptr);
    for (uint32_t code : {UI_EVENT_LOADING_SCREEN, UI_EVENT_MAP_LOAD, UI_EVENT_VIEW_START})
        FrSubscribe(watcher, code);
}

// The entry was announced in order: the loading screen, the map load while
// it is up and before the view, the view start.
void pExpectEntered() {
    const std::vector<EntrySeen>& entry = pEntrySeen();
    ASSERT_EQ(entry.size(), 3u);
    EXPECT_EQ(entry[0].code, uint32_t(UI_EVENT_LOADING_SCREEN));
    EXPECT_EQ(entry[1].code, uint32_t(UI_EVENT_MAP_LOAD));
    EXPECT_TRUE(entry[1].loading) << "the map loads without the program's loading screen";
    EXPECT_FALSE(entry[1].view);
    EXPECT_EQ(entry[2].code, uint32_t(UI_EVENT_VIEW_START));
}

class ZvGameFlowWine : public ZvLwClientWineTest {
protected:
    void SetUp() override {
        StartPlatform();
        ASSERT_NO_FATAL_FAILURE(StartWorld());
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        ASSERT_NO_FATAL_FAILURE(StartClient());
    }
    void TearDown() override {
        InContext([this] {
            CpsSetPlayerComposite(nullptr);
            if (m_composite) HandleClose(m_composite);
            if (m_model) HandleClose(m_model);
            CpsCloseAll();
            UiStop();
            if (MapIsLoaded()) MapUnload();
            FrModelFlushTextures();
            FrFontShutdown();
            EvtGrShutdown();
            FrSetDriverSteps(nullptr);
            UiSetHooksPart(&UiHooks::start, nullptr);
            PrUnload();
            PrSetHooks(nullptr);
            CpsCloseAll();
            MsCliShutdown();
            if (m_client) GcApiShutdown();
        });
        StopWorld();
        ZvTestShutdownGraphics();
        CpsDataShutdown();
        ConstTableReset();
        StopSettings();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        StopPlatform();
    }
    // The UI start and root with the program's hooks, drawing through the recording back end.
    void StartUi() {
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        RecCfg(3).modes = {{800, 600, 24, 60}};
        RecCfg(3).caps = {{16, 0x0400}, {17, 0x10DE}};
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        PrSetNumber(12, 0x0400);  // the card is known
        PrSetFlag(46, 1);         // windowed
        static UiStartHooks h;
        h = ZvUiStartHooks();
        h.alertShow = [](const char*, uint32_t) {};
        h.alertAsk = [](const char*, const char*, uint32_t) { return false; };
        h.openUrl = nullptr;
        UiSetHooksPart(&UiHooks::start, &h);
        static ClientConfig config;
        config = ClientConfig{};
        config.volUi = 50;
        ASSERT_EQ(ZvUiInit(nullptr, &config), 1u);
        UiCreateRoot();
    }
    // Logs in and completes the login screen: character selection is up.
    void ReachSelection(GcLoginRecord* login) {
        ASSERT_NO_FATAL_FAILURE(LogIn(login));
        InContext([this] { ASSERT_NO_FATAL_FAILURE(StartUi()); });
        // The selection screen dresses a model per character.
        InContext([this] { ASSERT_NO_FATAL_FAILURE(LoadCompositeData(true)); });
        InContext([&] {
            ASSERT_EQ(UiGetState(), UI_STATE_LOGIN);
            FrNotifyParent(PregameChild(UI_PREGAME_CHILD_LOGIN), 6, reinterpret_cast<FrWord>(login),
                           0);
        });
    }
    static uint32_t State() { return UiGetState(); }
    // A local player composite from the character view fixtures' data.
    void MakeLocalPlayer(uint32_t appearance) {
        ASSERT_NO_FATAL_FAILURE(LoadCompositeData(false));
        const Vector3 at{0, 0, 0};
        m_composite = CpsCreatePlayer(0, 0, appearance, &at, &m_model, nullptr);
        ASSERT_NE(m_composite, nullptr);
        CpsSetPlayerComposite(m_composite);
    }

    // The composite tests' rule tables and player data (the character view
    // fixtures' data serves the local player, the composite tests' the
    // pregame's character models).
    void LoadCompositeData(bool pregame) {
        const std::string dir = pregame ? ZV_CPS_FIXTURES : ZV_AVCHAR_FIXTURES;
        const std::vector<uint8_t> rules =
            pReadFile(dir + (pregame ? "/rules.bin" : "/wine-rules.bin"));
        const std::vector<uint8_t> data = pReadFile(dir + (pregame ? "/player.cps" : "/wine.cps"));
        ASSERT_FALSE(rules.empty());
        ASSERT_FALSE(data.empty());
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
    }

    HArchive m_archive = nullptr;
    HComposite m_composite = nullptr;
    HModel m_model = nullptr;
};

TEST_F(ZvGameFlowWine, LoginToSelectionThenPlayLoadsTheMapAndUploadsTheSummary) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(LogIn(&login));

    InContext([this] { ASSERT_NO_FATAL_FAILURE(StartUi()); });
    uint32_t state = UI_STATE_NONE;
    InContext([&] { state = UiGetState(); });
    ASSERT_EQ(state, uint32_t(UI_STATE_LOGIN));

    // The login screen reports the accepted login: character selection
    // follows (dressing a model per character), and the account's e-mail is
    // the mission client's.
    InContext([this] { ASSERT_NO_FATAL_FAILURE(LoadCompositeData(true)); });
    InContext([&] {
        const FrameId loginScreen = PregameChild(UI_PREGAME_CHILD_LOGIN);
        ASSERT_NE(loginScreen, 0u);
        FrNotifyParent(loginScreen, 6, reinterpret_cast<FrWord>(&login), 0);
    });
    std::u16string email;
    InContext([&] {
        state = UiGetState();
        email = MsCliGetEmail() ? MsCliGetEmail() : u"";
    });
    EXPECT_EQ(state, uint32_t(UI_STATE_CHARSELECT));
    EXPECT_EQ(email, std::u16string(login.account));

    // Playing "Wanderer" with a summary last on map 0x123 (the codec's
    // version-6 layout, written here byte by byte: version, 0, u16 map, u32
    // location, u32 appearance, 16-byte guild key, u32 bits, u8 count, four
    // zero bytes): the auth server is asked for a server of that map, any
    // district, and the travel wait dialog is up meanwhile.
    GcCharInfo info{};
    InContext([&] { ASSERT_EQ(GcGetCharacterInfoAt(0, &info), 1u); });
    ASSERT_EQ(std::u16string(info.name), u"Wanderer");
    UiPlayRecord play{};
    std::memcpy(play.key, info.description, 16);
    std::memcpy(play.name, info.name, sizeof(play.name));
    const uint32_t appearance = 2u << 20;  // profession 2, every other field 0
    const uint8_t summary[37] = {6,
                                 0,
                                 0x23,
                                 0x01,
                                 0,
                                 0,
                                 0,
                                 0,
                                 uint8_t(appearance),
                                 uint8_t(appearance >> 8),
                                 uint8_t(appearance >> 16),
                                 uint8_t(appearance >> 24)};
    play.summarySize = sizeof(summary);
    std::memcpy(play.summary, summary, sizeof(summary));
    play.friendStatus = 4;
    const size_t requestsBefore = game.TakeSeen().serverRequests.size();
    uint32_t travelWait = 0;
    InContext([&] {
        pWatchEntry();
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        ASSERT_NE(selection, 0u);
        FrNotifyParent(selection, 14, reinterpret_cast<FrWord>(&play), 0);
        travelWait = FrGetChild(Game(), UI_GAME_CHILD_TRAVEL_WAIT) != 0;
    });
    EXPECT_EQ(travelWait, 1u);
    ASSERT_TRUE(Pump([&] { return game.TakeSeen().serverRequests.size() > requestsBefore; }))
        << "no game-server request reached the auth server";
    const std::vector<uint32_t> request = game.TakeSeen().serverRequests.back();
    // Request word a: 1 (a district) with the district server kind above it; b the map, c any
    // district.
    EXPECT_EQ(request[1] & 0xFF, 1u);
    EXPECT_EQ(request[2], 0x123u);
    EXPECT_EQ(request[3], 0u);
    std::u16string character;
    InContext([&] { character = MsCliGetCharacterName(); });
    EXPECT_EQ(character, u"Wanderer");

    // The game server connected, the instance of map 0x123 is entered: the
    // loading screen, the map load over it (the archive holds no file for
    // the map: the default map stands in), then the game view; load-screen
    // mode 4 and a map is current afterwards.
    FrameId view = 0;
    ASSERT_TRUE(Pump([&] {
        InContext([&] { view = FrGetChild(Game(), UI_GAME_CHILD_VIEW); });
        return view != 0;
    })) << "the game view did not start";
    uint32_t loaded = 0, mode = 0, mapId = 0, connected = 0;
    bool isView = false;
    InContext([&] {
        loaded = MapIsLoaded();
        mode = UiGameGetLoadMode();
        mapId = MsCliGetMapId();
        connected = MsCliIsConnected();
        isView = FrHasHandler(view, GmViewProc) != 0;
    });
    ASSERT_NO_FATAL_FAILURE(pExpectEntered());
    EXPECT_TRUE(isView) << "the game root opened another frame than the game view";
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(mapId, 0x123u);
    EXPECT_EQ(connected, 1u);
    // A map load of a file the archive lacks (0x7FFF0): the default map
    // stands in and the event's result word is written.
    uint32_t result = 7;
    UiMapLoadRecord load{0x7FFF0, 3, 1, 0, 0, 0, &result};
    InContext([&] {
        FrBroadcast(UI_EVENT_MAP_LOAD, reinterpret_cast<FrWord>(&load), 0);
        loaded = MapIsLoaded();
    });
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(result, 1u);

    // The summary upload for map 5: message 28 with the character's name and
    // key and the encoded summary of the local player, which the summary
    // codec reads back with that appearance and map.
    InContext([&] { ASSERT_NO_FATAL_FAILURE(MakeLocalPlayer(appearance)); });
    const uint32_t map = 5;
    InContext([&] { FrBroadcast(UI_EVENT_SUMMARY_UPLOAD, reinterpret_cast<FrWord>(&map), 0); });
    ASSERT_TRUE(Pump([&] { return game.TakeSeen().summaries == 1; })) << "no summary upload";
    const CLwGame::Seen seen = game.TakeSeen();
    EXPECT_EQ(seen.summaryName, u"Wanderer");
    EXPECT_EQ(seen.summaryKey, std::vector<uint8_t>(info.description, info.description + 16));
    ASSERT_FALSE(seen.summary.empty());
    EXPECT_LE(seen.summary.size(), 64u);
    CharSummary decoded{};
    uint32_t converted = 0;
    ASSERT_EQ(
        CharSummaryDecode(uint32_t(seen.summary.size()), seen.summary.data(), &decoded, &converted),
        1u);
    EXPECT_EQ(decoded.appearance, appearance);
    EXPECT_EQ(decoded.mapId, map);
    const uint8_t none[16] = {};
    EXPECT_EQ(std::memcmp(decoded.guildKey, none, 16), 0);

    // In a guild hall (map type 4) of the player's own guild, status 40 and
    // up, the summary of the current map (877) carries the guild's key; in
    // the hall of another guild, or below status 40, it carries none.
    const uint8_t guildKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};
    struct HallCase {
        uint32_t status, hallGuild;
        bool keyed;
    };
    const HallCase halls[] = {{40, 3, true}, {39, 3, false}, {40, 4, false}, {41, 3, true}};
    for (const HallCase& h : halls) {
        InContext([&] {
            MsCliInstance instance{};
            instance.mapId = 9;
            instance.mapType = 4;
            MsCliSetInstance(&instance);
            GuCliGuild guild{};
            guild.words[11] = h.status;
            GuCliSetGuild(3, &guild);
            GuCliSetOwn(3, guildKey, u"Wanderer");
            GuCliSetHall(h.hallGuild, 9);
            const uint32_t current = UI_MAP_NONE;
            FrBroadcast(UI_EVENT_SUMMARY_UPLOAD, reinterpret_cast<FrWord>(&current), 0);
        });
        const std::string at = std::to_string(&h - halls);
        ASSERT_TRUE(Pump([&] { return game.TakeSeen().summaries == uint32_t(2 + (&h - halls)); }))
            << at;
        const CLwGame::Seen hall = game.TakeSeen();
        CharSummary inHall{};
        ASSERT_EQ(CharSummaryDecode(uint32_t(hall.summary.size()), hall.summary.data(), &inHall,
                                    &converted),
                  1u)
            << at;
        EXPECT_EQ(inHall.mapId, 9u) << at;
        EXPECT_EQ(std::memcmp(inHall.guildKey, h.keyed ? guildKey : none, 16), 0) << at;
    }
    InContext([] { GuCliReset(); });
}

// The account's characters in the pregame frame: added from the list's
// entries with their models, hovered, renamed and removed by name; one whose
// item file is missing waits and puts the item on once the file is in;
// cleared when the login screen comes back. A new character goes through the kind
// choice and the creation connection to character creation. Then the
// world's screens: a game view
// start without the loading screen and a second start are logged and
// ignored, the loading screen and the view give states 7 and 8, and leaving
// the world shows character selection again.
TEST_F(ZvGameFlowWine, CharacterListAndTheWorldScreens) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t appearance = 1u << 10 | 2u << 20;  // hair colour 1, profession 2
    uint32_t count = 0;
    std::u16string first, renamed;
    uint32_t hovered = 0, pending = 0, modelAppearance = 0;
    InContext([&] {
        UiPregameState* s = UiPregameGet();
        ASSERT_NE(s, nullptr);
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        // The screen listed the account's cards itself: they are sent again here.
        FrNotifyParent(selection, 9, 0, 0);
        const char16_t* names[] = {u"Wanderer", u"Lantern Keeper"};
        for (const char16_t* name : names) {
            GcCharInfo info{};
            std::memcpy(info.name, name, 2 * (std::char_traits<char16_t>::length(name) + 1));
            info.dataSize = 8;
            std::memcpy(info.data, &appearance, 4);
            CUiChModel* model = UiChModelCreate();
            model->AddRef();
            FrNotifyParent(selection, 7, reinterpret_cast<FrWord>(&info),
                           reinterpret_cast<FrWord>(model));
            model->Release();  // the list holds its own reference
        }
        FrNotifyParent(selection, 7, 0, 0);  // no record: an empty slot
        count = s->characters.Count();
        first = s->characters[0].name;
        modelAppearance = s->characters[1].model ? s->characters[1].model->appearance : 0;
        FrNotifyParent(selection, 15, reinterpret_cast<FrWord>(u"Lantern Keeper"), 0);
        hovered = s->hovered;
        pending = s->pending.Count();
        // The rename record: the old name in 20 characters, the new one after it.
        char16_t record[40] = {};
        std::memcpy(record, u"Wanderer", 2 * 9);
        std::memcpy(record + 20, u"Rover", 2 * 6);
        FrNotifyParent(selection, 13, reinterpret_cast<FrWord>(record), 0);
        renamed = s->characters[0].name;
        FrNotifyParent(selection, 10, reinterpret_cast<FrWord>(u"Lantern Keeper"), 0);
    });
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(first, u"Wanderer");
    EXPECT_EQ(modelAppearance, appearance);
    EXPECT_EQ(hovered, 1u);
    EXPECT_EQ(pending, 0u);  // an 8-byte summary lists no items
    EXPECT_EQ(renamed, u"Rover");
    uint32_t afterRemove = 0, counted = 1;
    InContext([&] {
        UiPregameState* s = UiPregameGet();
        afterRemove = s->characters[1].model == nullptr;
        counted = UiPregameCountedModel(s) != nullptr;
    });
    EXPECT_EQ(afterRemove, 1u);
    EXPECT_EQ(counted, 0u);  // the hovered character went with its entry

    // A character whose summary (the codec's version-6 layout, written here
    // byte by byte: version, 0, u16 map, u32 location, u32 appearance, 16-byte
    // guild key, u32 bits, u8 count, four zero bytes, {u16 id, u16 value, u8
    // dye}) lists item 8, whose geometry file 0x3410 is not in the archive:
    // it waits; once the file is in, the pending timer puts the item on.
    // The item is of profession 0, so is this character.
    const uint32_t keeperLook = 1u << 10;
    std::vector<uint8_t> summary = {6, 0, 0x23, 0x01, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) summary.push_back(uint8_t(keeperLook >> (8 * i)));
    summary.insert(summary.end(), 16, 0);
    const uint32_t bits = 1 | 3u << 4;  // campaign 1, level 3
    for (int i = 0; i < 4; ++i) summary.push_back(uint8_t(bits >> (8 * i)));
    summary.push_back(1);
    summary.insert(summary.end(), 4, 0);
    summary.insert(summary.end(), {8, 0, 0, 0, 2});
    uint32_t waitingItems = 0, items = 0, itemsBefore = 7;
    InContext([&] {
        GcCharInfo info{};
        std::memcpy(info.name, u"Keeper", 2 * 7);
        info.dataSize = uint32_t(summary.size());
        std::memcpy(info.data, summary.data(), summary.size());
        CUiChModel* model = UiChModelCreate();
        model->AddRef();
        FrNotifyParent(PregameChild(UI_PREGAME_CHILD_SELECTION), 7, reinterpret_cast<FrWord>(&info),
                       reinterpret_cast<FrWord>(model));
        model->Release();
        waitingItems = UiPregameGet()->pending.Count();
        auto* player = dynamic_cast<CICompositePlayer*>(
            HandleGetAs<CIComposite>(model->composite, HANDLE_KEY_COMPOSITE));
        ASSERT_NE(player, nullptr);
        itemsBefore = player->items[6].compositeId;
    });
    EXPECT_EQ(waitingItems, 1u);
    EXPECT_EQ(itemsBefore, 0u);
    const std::vector<uint8_t> geometry =
        pReadFile(std::string(ZV_CPS_FIXTURES) + "/cps-nothing.mdl");
    ASSERT_FALSE(geometry.empty());
    for (uint32_t stream : {0u, 2u}) {
        HFile f = FileOpenStream(nullptr, 0x3410, stream, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, geometry.data(), uint32_t(geometry.size())), 1u);
        HandleClose(f);
    }
    InContext([&] {
        UiPregameState* s = UiPregameGet();
        FrTimerMsg tick{1, 1.0f};
        FrMsgSendTop(s->frame, FR_MSG_TIMER, reinterpret_cast<FrWord>(&tick), 0);
        waitingItems = s->pending.Count();
        // Item 8 goes to component slot 6 (tools/cpsbuild's player data).
        auto* player = dynamic_cast<CICompositePlayer*>(
            HandleGetAs<CIComposite>(s->characters[3].model->composite, HANDLE_KEY_COMPOSITE));
        ASSERT_NE(player, nullptr);
        items = player->items[6].compositeId;
    });
    EXPECT_EQ(waitingItems, 0u);
    EXPECT_EQ(items, 8u);

    uint32_t state = 0;
    // A new character: the kind choice (state 3), then the wait for the
    // creation connection; its readiness opens character creation (state 4)
    // with an empty entry holding a fresh model for the new character.
    uint32_t kindState = 0, waiting = 0, creation = 0, entries = 0, hasModel = 0;
    InContext([&] {
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        FrNotifyParent(selection, 8, 2, 0);
        kindState = State();
        FrNotifyParent(PregameChild(UI_PREGAME_CHILD_KIND), 7, 5, 0);
        waiting = FrGetChild(Game(), UI_GAME_CHILD_WAIT) != 0;
        FrBroadcast(MS_EVENT_CREATION_READY, 0, 0);
        creation = State();
        UiPregameState* s = UiPregameGet();
        entries = s->characters.Count();
        hasModel = s->selected < entries && s->characters[s->selected].model != nullptr;
    });
    EXPECT_EQ(kindState, uint32_t(UI_STATE_NEWCHAR_KIND));
    EXPECT_EQ(waiting, 1u);
    EXPECT_EQ(creation, uint32_t(UI_STATE_CHARCREATE));
    EXPECT_EQ(entries, 4u);  // the new character takes entry 2, the empty slot
    EXPECT_EQ(hasModel, 1u);
    // Character creation's preview of the new character: an item for body
    // slot 6 is kept while its model has no appearance yet (a slot of 9 or
    // more is refused), then an appearance builds its composite, dressed
    // with that item.
    uint32_t previewItem = 0, previewLook = 0, hasComposite = 0, refused = 1;
    InContext([&] {
        UiPregameState* s = UiPregameGet();
        CUiChModel* m = s->characters[s->selected].model;
        FrSendMsg(s->frame, UI_PREGAME_MSG_PREVIEW_ITEM, 8, 6);
        FrSendMsg(s->frame, UI_PREGAME_MSG_PREVIEW_ITEM, 5, 9);
        refused = 1;
        for (uint32_t slot = 0; slot < 9; ++slot)
            if (m->items[slot] == 5) refused = 0;
        FrSendMsg(s->frame, UI_PREGAME_MSG_PREVIEW_LOOK, appearance, 0);
        previewItem = m->items[6];
        previewLook = m->appearance;
        hasComposite = m->composite != nullptr;
    });
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(previewLook, appearance);
    EXPECT_EQ(hasComposite, 1u);
    EXPECT_EQ(previewItem, 8u);
    // Leaving creation (its code 7) returns to the pregame screens: the kind
    // choice, still a child of the pregame frame, is up again.
    InContext([&] {
        FrNotifyParent(FrGetChild(Game(), UI_GAME_CHILD_CHAR_CREATE), 7, 0, 0);
        FrDestroy(FrGetChild(Game(), UI_GAME_CHILD_CHAR_CREATE));
    });
    Pass();
    InContext([&] { state = State(); });
    EXPECT_EQ(state, uint32_t(UI_STATE_NEWCHAR_KIND));

    // A view start before the loading screen is refused (logged).
    uint32_t view = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW) != 0;
        state = State();
    });
    EXPECT_EQ(view, 0u);
    EXPECT_EQ(state, uint32_t(UI_STATE_NEWCHAR_KIND));
    // The loading screen replaces every screen.
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        state = State();
    });
    EXPECT_EQ(state, uint32_t(UI_STATE_LOADING));
    uint32_t pregame = 1, loadMode = 0;
    InContext([&] {
        pregame = UiPregameGet() != nullptr;
        loadMode = UiGameGetLoadMode();
    });
    EXPECT_EQ(pregame, 0u);
    EXPECT_EQ(loadMode, 3u);
    // The view starts over it; a second start leaves the one view alone.
    FrameId views[2] = {};
    InContext([&] {
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        views[0] = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        FrBroadcast(UI_EVENT_VIEW_START_ONCE, 0, 0);
        views[1] = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        state = State();
    });
    EXPECT_NE(views[0], 0u);
    EXPECT_EQ(views[1], views[0]);
    EXPECT_EQ(state, uint32_t(UI_STATE_GAME));
    // On a loaded machine the creation server's connection can still be under
    // way here, and a world left meanwhile is that connection's to decide.
    for (int i = 0; i < 250; ++i) {
        uint32_t busy = 0;
        InContext([&] { busy = MsCliIsBusy(); });
        if (!busy) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Pass();
    }
    // Leaving the world (code 0) goes back to character selection.
    InContext([&] { FrBroadcast(MS_EVENT_WORLD_LEFT, 0, 0); });
    Pass();
    InContext([&] {
        state = State();
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW) != 0;
    });
    EXPECT_EQ(state, uint32_t(UI_STATE_CHARSELECT));
    EXPECT_EQ(view, 0u);
    // Back to the login screen: the list is emptied.
    InContext([&] {
        FrNotifyParent(PregameChild(UI_PREGAME_CHILD_SELECTION), 11, 0, 0);
        count = UiPregameGet()->characters.Count();
        state = State();
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(state, uint32_t(UI_STATE_LOGIN));
}

// The selection screen on the local world's account: both characters as
// cards, the current one selected; deleting "Lantern Keeper" through the
// delete dialog (typed in lower case) reaches the auth server and takes its
// card away; Play on "Wanderer" goes through the game root's play path to a
// game-server request for the character.
TEST_F(ZvGameFlowWine, SelectionScreenDeletesAndPlays) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    std::vector<std::u16string> cards;
    auto readCards = [&] {
        cards.clear();
        for (uint32_t i = 0; i < UiChSelectGetCardCount(); ++i)
            cards.push_back(UiChSelectGetCardName(i));
    };
    InContext([&] {
        ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        readCards();
    });
    ASSERT_GE(cards.size(), 2u);
    EXPECT_EQ(cards[0], u"Lantern Keeper");  // name order
    EXPECT_EQ(cards[1], u"Wanderer");
    // The screen asked the auth peer for its slot offer (0x5353): the purchase
    // panel shows it, and the offer query answers it.
    ASSERT_TRUE(Pump([&] {
        bool shown = false;
        InContext([&] {
            shown =
                FrGetChild(PregameChild(UI_PREGAME_CHILD_SELECTION), UI_CHSEL_CHILD_PURCHASE) != 0;
        });
        return shown;
    })) << "no slot offer came back";
    uint32_t offer[3] = {9, 9, 9};
    InContext([&] { FrBroadcast(UI_CHSEL_BROADCAST_OFFER, 0, reinterpret_cast<FrWord>(offer)); });
    EXPECT_EQ(offer[1], 0x5353u);
    uint32_t enabled = 0;
    InContext([&] {
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        FrSendMsg(selection, UI_CHSEL_MSG_SELECT_NAME, reinterpret_cast<FrWord>(u"Lantern Keeper"),
                  0);
        FrNotifyParent(FrGetChild(selection, UI_CHSEL_CHILD_DELETE), 6, 0, 0);
        const FrameId dialog = FrGetChild(selection, UI_CHSEL_CHILD_DELETE_DLG);
        ASSERT_NE(dialog, 0u);
        const FrameId edit = FrGetChild(dialog, UI_CHDEL_CHILD_EDIT);
        CtlEditSetText(edit, u"lantern keeper");
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        const FrameId del = FrGetChild(dialog, UI_CHDEL_CHILD_DELETE);
        enabled = FrIsEnabled(del);
        FrNotifyParent(del, 6, 0, 0);
    });
    EXPECT_EQ(enabled, 1u);
    ASSERT_TRUE(Pump([&] {
        bool gone = false;
        InContext([&] {
            readCards();
            gone = std::find(cards.begin(), cards.end(), u"Lantern Keeper") == cards.end();
        });
        return gone;
    })) << "the deletion did not come back";
    // The deleted character's slot stays empty where it was.
    ASSERT_GE(cards.size(), 2u);
    EXPECT_EQ(cards[0], u"");
    EXPECT_EQ(cards[1], u"Wanderer");

    const size_t requestsBefore = game.TakeSeen().serverRequests.size();
    InContext([&] {
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        FrSendMsg(selection, UI_CHSEL_MSG_PLAY_NAME, reinterpret_cast<FrWord>(u"Wanderer"), 0);
    });
    ASSERT_TRUE(Pump([&] { return game.TakeSeen().serverRequests.size() > requestsBefore; }))
        << "Play did not reach a game-server request";
    std::u16string character;
    InContext([&] { character = MsCliGetCharacterName(); });
    EXPECT_EQ(character, u"Wanderer");
}

// The game state a server would fill: the controlled character 50 of player 7
// at (100.5, -20.25) on plane 2.
void pFillGameState() {
    AgAgentInfo info = {};
    info.id = 50;
    info.kind = AG_KIND_CHARACTER;
    info.position = {100.5f, -20.25f, 2, 0};
    info.direction = {1, 0};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    CharCliSetControlled(50, 7);
    CharCliMoveSetMapRect(-1000, -1000, 1000, 1000);
}

// From the game root's own view start: the game view walks by the "forward"
// input action along the program's camera and by the mouse (the left button
// with the right one held), and its requests reach a game peer that decodes
// them with its own message table. No map is loaded here, so a click finds
// no ground (the local world's walk test clicks on a map's ground).
TEST_F(ZvGameFlowWine, TheGameViewWalksByKeysAndMouse) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0;
    bool isGameView = false, startMenu = false;
    InContext([&] {
        PrSetFlag(23, 1);  // a click on the ground walks
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        isGameView = view && FrHasHandler(view, GmViewProc);
        startMenu = view && FrGetChild(view, 109) != 0;
    });
    ASSERT_NE(view, 0u);
    ASSERT_TRUE(isGameView) << "the game root opened another frame than the game view";
    EXPECT_TRUE(startMenu) << "the game view has no start-menu bar";

    // The character messages go to a loopback game peer.
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(peer.server, transport));
    InContext([&] {
        ASSERT_NO_FATAL_FAILURE(pFillGameState());
        FrBroadcast(GM_EVENT_WALK_PLAYER, 7, 0);
    });
    auto toPeer = [&] {
        InContext([&] { MsgConnFlush(gamepeer::Conn()); });
        gamepeer::Bytes out = transport.Take();
        EXPECT_TRUE(peer.server.Receive(out.data(), uint32_t(out.size())));
        std::vector<uint32_t> ids;
        for (const gamepeer::Bytes& m : peer.server.received) ids.push_back(TsWord(m, 0));
        return ids;
    };
    auto word = [&](size_t m, size_t at) { return TsWord(peer.server.received[m], at); };
    auto tick = [&] {
        const float times[2] = {0.05f, 0.05f};
        InContext(
            [&] { FrMsgSendTop(view, FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0); });
    };

    // The input action "forward" as the key routing delivers it: down, a tick, up, a tick.
    auto action = [&](uint32_t msg, uint32_t code) {
        InContext([&] {
            FrameActionMsg a{code, 0, 0};
            FrMsgSendTop(view, msg, reinterpret_cast<FrWord>(&a), 0);
        });
    };
    action(FR_MSG_ACTION_DOWN, GM_ACTION_FORWARD);
    tick();
    action(FR_MSG_ACTION_UP, GM_ACTION_FORWARD);
    tick();
    ASSERT_EQ(toPeer(), (std::vector<uint32_t>{68, 78}));
    // The view starts with a cleared camera, which follows no agent view here
    // and keeps its first view, from (1, 1, 1) toward the origin. Forward runs
    // along that view's ground direction, (-1, -1) / sqrt(2): movement kind 1
    // from (100.5, -20.25).
    EXPECT_EQ(word(0, 4), std::bit_cast<uint32_t>(100.5f));
    EXPECT_EQ(word(0, 8), std::bit_cast<uint32_t>(-20.25f));
    EXPECT_NEAR(std::bit_cast<float>(word(0, 16)), -0.70710678f, 1e-6f);
    EXPECT_NEAR(std::bit_cast<float>(word(0, 20)), -0.70710678f, 1e-6f);
    EXPECT_EQ(word(0, 24), 1u);

    // A left click finds no ground without a map: nothing is sent.
    InContext([&] {
        FrameMouseMsg click{0, 0, 0.25f, 0.5f, 1, 1, 0};
        FrMsgSendTop(view, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
        click.buttons = 0;
        FrMsgSendTop(view, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&click), 0);
        click.buttons = 1;
        FrMsgSendTop(view, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
        click.buttons = 0;
        FrMsgSendTop(view, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&click), 0);
    });
    std::vector<uint32_t> ids = toPeer();
    ASSERT_EQ(ids.size(), 2u) << "a click without ground walked";

    // The left button pressed while the right one is held runs forward.
    InContext([&] {
        FrameMouseMsg both{0, 0, 0.25f, 0.5f, 1, 5, 0};
        FrMsgSendTop(view, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&both), 0);
    });
    tick();
    ids = toPeer();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[2], 68u);
    EXPECT_EQ(word(2, 24), 1u);

    InContext([&] {
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
        CharCliShutdown();
        AgWorldShutdown();
    });
}

// Account management from character selection: the selection screen's
// account button opens the account window over the game root (the local
// world's account type gives the default topics), Cancel closes it.
TEST_F(ZvGameFlowWine, SelectionOpensAccountManagement) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    InContext([&] {
        ASSERT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        const FrameId selection = PregameChild(UI_PREGAME_CHILD_SELECTION);
        FrNotifyParent(FrGetChild(selection, UI_CHSEL_CHILD_EDIT_ACCOUNT), 6, 0, 0);
        const FrameId edit = FrGetChild(Game(), UI_GAME_CHILD_ACCOUNT_EDIT);
        ASSERT_NE(edit, 0u) << "no account window";
        EXPECT_EQ(UiGetState(), UI_STATE_ACCOUNT);
        EXPECT_NE(FrGetChild(edit, ACT_EDIT_TYPE_ACCOUNT_NAME), 0u);
        EXPECT_NE(FrGetChild(edit, ACT_EDIT_TYPE_PASSWORD), 0u);
        EXPECT_FALSE(FrIsEnabled(FrGetChild(edit, ACT_EDIT_BTN_NEXT)));
        CtlSend64(FrGetChild(edit, ACT_EDIT_TYPE_PASSWORD));
        EXPECT_TRUE(FrIsEnabled(FrGetChild(edit, ACT_EDIT_BTN_NEXT)));
        CtlSend64(FrGetChild(edit, ACT_EDIT_BTN_CANCEL));
        EXPECT_FALSE(FrIsEnabled(edit)) << "the closed window fades out";
    });
}

// Travels in the game world go to the game server at once, with no wait
// dialog: home (549, any district, flag 1), a guild hall by its key, the
// return, a map in a chosen district and the instance's base map (flag 0).
// The peer decodes them with its own table of the party requests.
TEST_F(ZvGameFlowWine, TravelsInTheWorldAreSentToTheGameServer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    CTsMsgServer server(TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    const uint32_t key[4] = {0x04030201, 0x08070605, 0x0c0b0a09, 0xA00f0e0d};
    const uint32_t district[4] = {12, 2, 3, 4};  // map, territory, language, district
    uint32_t waits = 0;
    InContext([&] {
        MsCliInstance instance{};
        instance.mapId = 5;
        instance.baseMapId = 7;
        instance.flags = 2;  // connected
        MsCliSetInstance(&instance);
        FrBroadcast(0x10000174, 0, 0);
        FrBroadcast(0x10000175, reinterpret_cast<FrWord>(key), 0);
        FrBroadcast(0x10000177, 0, 0);
        FrBroadcast(0x10000178, reinterpret_cast<FrWord>(district), 0);
        FrBroadcast(UI_EVENT_TRAVEL_BASE, 0, 0);
        waits = FrGetChild(Game(), UI_GAME_CHILD_TRAVEL_WAIT) != 0;
        MsgConnFlush(gamepeer::Conn());
    });
    EXPECT_EQ(waits, 0u);
    gamepeer::Bytes out = transport.Take();
    ASSERT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    const auto& got = server.received;
    ASSERT_EQ(got.size(), 5u);
    auto words = [&](size_t m) {
        std::vector<uint32_t> w;
        for (size_t at = 0; at + 4 <= got[m].size(); at += 4) w.push_back(TsWord(got[m], at));
        return w;
    };
    // 184 {map, territory, district, language's low byte, flag}; -3 any
    // territory, -1 any language (0xFF).
    EXPECT_EQ(words(0), (std::vector<uint32_t>{184, 549, 0xFFFFFFFDu, 0, 0xFF, 1}));
    // 183 {16-byte key, flag}: the key words' bytes, least significant first.
    ASSERT_EQ(got[1].size(), 4u + 16 + 4);
    EXPECT_EQ(TsWord(got[1], 0), 183u);
    const uint8_t keyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xA0};
    EXPECT_EQ(std::vector<uint8_t>(got[1].begin() + 4, got[1].begin() + 20),
              std::vector<uint8_t>(keyBytes, keyBytes + 16));
    EXPECT_EQ(TsWord(got[1], 20), 1u);
    EXPECT_EQ(words(2), (std::vector<uint32_t>{185, 1}));
    EXPECT_EQ(words(3), (std::vector<uint32_t>{184, 12, 2, 4, 3, 1}));
    EXPECT_EQ(words(4), (std::vector<uint32_t>{184, 7, 0xFFFFFFFDu, 0, 0xFF, 0}));
    InContext([] {
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
}

// The way into the store: in the game world the promotion's store link asks
// the root's return question; Yes leaves the world for character selection,
// which opens the store over the game root: it asks the local world's auth
// server for the catalogue and shows it. The question's mark is spent, so
// leaving the store shows character selection again and stays there.
TEST_F(ZvGameFlowWine, TheStoreOpensFromTheGameWorldThroughCharacterSelection) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        ASSERT_EQ(UiGetState(), UI_STATE_GAME);
        FrBroadcast(GM_PROMOTION_EVENT_STORE, 1, 0);
        const FrameId question = FrGetChild(FrGetParent(Game()), UI_ROOT_CHILD_RETURN);
        ASSERT_NE(question, 0u) << "no return question";
        FrNotifyParent(question, DLGMSG_NOTIFY_BTN5, 0, 0);
        FrBroadcast(0x1000010d, 0, 0);  // the world was left
        EXPECT_EQ(UiGetState(), UI_STATE_CHARSELECT);
        FrTimerTick(0.1f);
        EXPECT_EQ(UiGetState(), UI_STATE_STORE);
        uint32_t mark = 1;
        FrBroadcast(0x1000017e, reinterpret_cast<FrWord>(&mark), 0);
        EXPECT_EQ(mark, 0u);
    });
    FrameId store = 0;
    InContext([&] { store = FrGetChild(Game(), UI_GAME_CHILD_STORE); });
    ASSERT_NE(store, 0u);
    ASSERT_TRUE(Pump([&] {
        StoreRootView v{};
        InContext([&] { StoreRootGetView(store, &v); });
        return v.state == StoreStateStart;
    })) << "no catalogue from the auth server";
    InContext([&] {
        FrNotifyParent(store, FR_NOTIFY_ACTIVATED, 0, 0);  // the store closes
        FrTimerTick(0.1f);
        EXPECT_EQ(UiGetState(), UI_STATE_CHARSELECT);
    });
}

// The store opened from the game root and walked to a purchase against the
// local world's auth server: the quote arrives, the forms take a test card and
// an address, and the server finds the typed fields in the purchase: the
// clear ones in its strings, the card number and code in the ciphertext that
// it decrypts with the credential key's private half.
TEST_F(ZvGameFlowWine, StoreCheckoutSendsThePurchaseToTheAuthServer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    FrameId store = 0;
    InContext([&] {
        ASSERT_TRUE(StoreTest::LoadWithCountries());
        StoreSetHooksPart(&StoreHooks::payYear, [] { return 2026u; });
        ASSERT_NE(UiGameGetHooks().storeProc, nullptr) << "the game root has no store";
        store = FrCreate(Game(), 64, UI_GAME_CHILD_STORE, UiGameGetHooks().storeProc, 0, nullptr);
        StoreRootView v{};
        ASSERT_EQ(StoreRootGetView(store, &v), 1u) << "the game root's store is not the store";
    });
    ASSERT_NE(store, 0u);
    auto view = [&] {
        StoreRootView v{};
        InContext([&] { StoreRootGetView(store, &v); });
        return v;
    };
    ASSERT_TRUE(Pump([&] { return view().state == StoreStateStart; })) << "no catalogue";
    FrameId page = 0;
    InContext([&] {
        StoreRootView v{};
        ASSERT_EQ(StoreRootGetView(store, &v), 1u);
        StoreCart* cart = const_cast<StoreCart*>(v.cart);
        StoreCartAdd(cart, 19);  // item code 3, 4.99 in currency 1
        StoreCartAdd(cart, 19);
        FrNotifyParent(FrGetChild(store, STORE_CHILD_NAV_BAR), STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
        page = FrGetChild(store, STORE_CHILD_CHECKOUT);
        FrTimerTick(1.1f);  // the quote goes a second after the page opens
    });
    ASSERT_NE(page, 0u);
    ASSERT_TRUE(Pump([&] {
        uint32_t bits = 0;
        InContext([&] { bits = StoreCheckoutGetReadyBits(page); });
        return (bits & 4) != 0;
    })) << "no quote";
    InContext([&] {
        const FrameId pay = FrGetChild(page, STORE_CHECKOUT_CHILD_PAYMENT);
        const FrameId bill = FrGetChild(page, STORE_CHECKOUT_CHILD_BILLING);
        auto type = [](FrameId form, uint32_t id, const char16_t* text) {
            CtlEditSetText(FrGetChild(form, id), text);
            FrNotifyParent(FrGetChild(form, id), 6, 0, 0);
        };
        auto pick = [](FrameId form, uint32_t id, uint32_t value) {
            const FrameId list = FrGetChild(form, id);
            for (uint32_t k = 0; k < CtlQuery68P(list); ++k)
                if (CtlQuery72Args(list, k) == value) {
                    CtlSend75W(list, k);
                    FrNotifyParent(list, 6, k, 0);
                }
        };
        // The server's second method (type 2) came preselected.
        type(pay, STORE_PAY_HOLDER, u"Ann Example");
        type(pay, STORE_PAY_NUMBER, u"4111111111111111");
        type(pay, STORE_PAY_SECURITY, u"123");
        pick(pay, STORE_PAY_EXPIRY_MONTH, 3);
        pick(pay, STORE_PAY_EXPIRY_YEAR, 2027);
        type(bill, STORE_BILL_STREET1, u"1 Main Street");
        type(bill, STORE_BILL_CITY, u"Springfield");
        type(bill, STORE_BILL_POSTAL, u"12345");
        pick(bill, STORE_BILL_COUNTRY_LIST, StoreTest::Code("FR"));
        ASSERT_EQ(StoreCheckoutGetReadyBits(page), 15u);
        FrNotifyParent(FrGetChild(store, STORE_CHILD_CHECKOUT_NEXT), 6, 0, 0);
    });
    ASSERT_TRUE(Pump([&] { return view().state == StoreStateConfirm; })) << "no confirmation";
    const CLwGame::Seen seen = game.TakeSeen();
    EXPECT_EQ(seen.problem, "");
    ASSERT_EQ(seen.purchases, 1u);
    EXPECT_EQ(seen.purchaseCart, std::vector<uint32_t>{3});
    EXPECT_EQ(seen.purchaseSecret, "4111111111111111:123");
    ASSERT_EQ(seen.purchase.size(), 13u);
    EXPECT_EQ(seen.purchase[0], u"11");  // the card number's last two characters
    EXPECT_EQ(seen.purchase[1], u"Ann Example");
    EXPECT_EQ(seen.purchase[2], u"1 Main Street");
    EXPECT_EQ(seen.purchase[3], u"Springfield");
    EXPECT_EQ(seen.purchase[4], u"Ot");
    EXPECT_EQ(seen.purchase[6], u"12345");
    EXPECT_EQ(seen.purchase[7], u"03/2027");
    // The confirmation page is up; the card fields are empty.
    InContext([&] {
        ASSERT_NE(FrGetChild(store, STORE_CHILD_CONFIRM), 0u);
        char16_t text[64] = {1};
        CtlEditGetText(FrGetChild(FrGetChild(page, STORE_CHECKOUT_CHILD_PAYMENT), STORE_PAY_NUMBER),
                       64, text);
        EXPECT_EQ(std::u16string(text), u"");
        FrDestroy(store);
        StoreSetHooksPart(&StoreHooks::payYear, nullptr);
    });
}

}  // namespace

// Chat lines in the game view the program starts into: a line from the game
// server (checked by the comm client) and the play-time reminder reach the
// chat log that the view's chat pane holds.
TEST_F(ZvGameFlowWine, ServerLinesAndThePlayTimeReminderReachTheViewsChatLog) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        const FrameId chat = FrGetChild(view, GM_VIEW_CHILD_CHAT);
        ASSERT_NE(chat, 0u) << "the view has no chat pane";
        ASSERT_NE(FrHasHandler(chat, GmChatProc), 0u);
        const FrameId log = FrGetChild(chat, GM_CHAT_CHILD_LOG);
        ASSERT_NE(log, 0u) << "the chat window hosts no log";
        ASSERT_NE(FrHasHandler(log, GmChatLogProc), 0u);
        const FrameId list = CtlQuery7FFFFFFC(FrGetChild(log, 0));
        // The channels of the log's lines, oldest first.
        auto channels = [&] {
            std::vector<uint32_t> out;
            FrameId item = 0;
            uint32_t id = 0;
            CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
            while (item) {
                out.push_back(FrGetUserData(item));
                CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &item, &id);
            }
            return out;
        };
        const size_t before = channels().size();
        const std::u16string line = TextEncodeId(1);
        ASSERT_EQ(CommCliOnServerText(9, line.c_str(), uint32_t(line.size() + 1)), 1u);
        ZvUiPostPlayTime(1, 90);
        const std::vector<uint32_t> after = channels();
        ASSERT_EQ(after.size(), before + 2);
        EXPECT_EQ(after[before], 9u);
        EXPECT_EQ(after[before + 1], 2u);  // the reminder's local channel
    });
}

// The trade client's start event and a gadget's dialogue open their windows
// from the game view's window table; the program refuses trade requests, so
// the trade window's first step comes back at once and leaves it composing.
TEST_F(ZvGameFlowWine, ATradeStartAndADialogueOpenTheirWindows) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        constexpr uint32_t kTradeWindow = 53 + GM_VIEW_WINDOW_FIRST;
        constexpr uint32_t kNpcWindow = 25 + GM_VIEW_WINDOW_FIRST;
        TrdCliOnStart(0, 77);
        const FrameId trade = FrGetChild(view, kTradeWindow);
        ASSERT_NE(trade, 0u) << "no trade window on the start event";
        EXPECT_NE(FrHasHandler(trade, GmTrade), 0u);
        FrNotifyParent(FrGetChild(trade, GM_TRADE_BTN_MODIFY), FR_NOTIFY_ACTIVATED, 0, 0);
        uint32_t state = 99;
        FrSendMsg(trade, GM_TRADE_MSG_GET_STATE, reinterpret_cast<FrWord>(&state), 0);
        EXPECT_EQ(state, GM_TRADE_COMPOSING);
        EXPECT_FALSE(TrdCliIsBusy());
        TrdCliOnEnd();
        EXPECT_EQ(FrGetChild(view, kTradeWindow), 0u);

        GdCliAgentSet(31, 2, TextEncodeId(1));
        GdCliOnDialogue(31, TextEncodeId(1));
        const FrameId npc = FrGetChild(view, kNpcWindow);
        ASSERT_NE(npc, 0u) << "no NPC window on the dialogue";
        EXPECT_NE(FrHasHandler(npc, GmNpc), 0u);
        GdCliOnDialogue(31, u"");
        EXPECT_EQ(FrGetChild(view, kNpcWindow), 0u);
        GdCliShutdown();
        TrdCliShutdown();
    });
}

// A merchant's offer reaches the game view the program starts into through
// the character client's broadcast: row 54 opens the vendor window, whose
// merchant page lists the good the receive side delivers as a row.
TEST_F(ZvGameFlowWine, AMerchantOfferOpensTheVendorWindowWithItsGoods) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        ItCliInventorySet(0x901, 1);
        ItCliGoldSet(0x901, 500, 0);
        ItCliItemInfo good{};
        good.id = 0x31;
        good.data.value = 20;
        good.quantity = 1;
        good.complete = 1;
        good.constIndex = ITEM_CONST_NONE;
        good.profession = ITEM_PROFESSION_NONE;
        good.material = ITEM_MATERIAL_NONE;
        ItCliItemSet(&good);
        const VnOpenRecord offer{1, 44, 0, 1};
        ChCliVendorOpen(&offer);
        const FrameId window = FrGetChild(view, 54 + GM_VIEW_WINDOW_FIRST);
        ASSERT_NE(window, 0u) << "the offer opened no vendor window";
        EXPECT_NE(FrHasHandler(window, VnFrame), 0u);
        const FrameId pane = CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
        ASSERT_NE(pane, 0u);
        EXPECT_NE(FrHasHandler(pane, VnBuy), 0u);
        ChCliVendorItems(1, 1, &good.id);
        const FrameId rows = CtlQuery7FFFFFFC(FrGetChild(pane, VN_BUY_LIST));
        EXPECT_NE(FrGetChild(rows, good.id), 0u) << "no row for the good";
        EXPECT_EQ(FrSendMsg(pane, VN_BUY_GET_PRICE, good.id, 0), 40u);  // 2 x 20
        FrDestroy(window);
        ItCliShutdown();
    });
}

// A line typed into the chat window of the game view the program starts
// into goes out through the comm client: the game peer receives message
// 0x6A with the local channel's "#" in front of the text and no target.
TEST_F(ZvGameFlowWine, ALineTypedInTheViewsChatWindowReachesTheGamePeer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId chat = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        chat = view ? FrGetChild(view, GM_VIEW_CHILD_CHAT) : 0;
    });
    ASSERT_NE(chat, 0u) << "the view has no chat window";
    // A peer that decodes the chat messages with its own table.
    CTsMsgServer server(TsSvcSocialProtocol(), kTsServerGenerator, kTsServerPrime,
                        gamepeer::kSecret, sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    InContext([&] {
        GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
        const FrameId line = FrGetChild(chat, GM_CHAT_CHILD_MESSAGE);
        FrSetFocus(line);
        CtlEditSetText(line, u"hi all");
        FrameActionMsg enter{20, 0, 0};
        FrMsgSendTop(line, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&enter), 0);
        MsgConnFlush(gamepeer::Conn());
    });
    gamepeer::Bytes out = transport.Take();
    EXPECT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(server.received.size(), 1u);
    const gamepeer::Bytes& m = server.received[0];
    EXPECT_EQ(TsWord(m, 0), 0x6Au);
    // The text field's first characters, two 16-bit units a word: "#h", "i ", "al".
    EXPECT_EQ(TsWord(m, 4), uint32_t{u'#'} | uint32_t{u'h'} << 16);
    EXPECT_EQ(TsWord(m, 8), uint32_t{u'i'} | uint32_t{u' '} << 16);
    EXPECT_EQ(TsWord(m, 12), uint32_t{u'a'} | uint32_t{u'l'} << 16);
    EXPECT_EQ(TsWord(m, 4 + 138 * 2), 0u) << "no target agent";
    InContext([&] {
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
        CharCliShutdown();
    });
}

// The friends list of the game view the program starts into opens from its
// key (input action 185, window table row 13 at child 30) and lists the
// friend client's records: a name of a local list shows in that list's group.
TEST_F(ZvGameFlowWine, TheFriendsListOpensFromItsKeyAndListsTheFriendRecords) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        FriendAdd(u"Met Once", nullptr, 3);
        const FriendRecord* met = FriendFindByName(u"Met Once");
        ASSERT_NE(met, nullptr);
        FrameActionMsg key{185, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        const FrameId friends = FrGetChild(view, 17 + GM_FRIENDS_WINDOW_ROW);
        ASSERT_NE(friends, 0u) << "the key opened no friends list";
        EXPECT_NE(FrHasHandler(friends, GmFriendsList), 0u);
        const FrameId group =
            FrGetChild(FrGetChild(friends, GM_FRIENDS_CHILD_LIST), GM_FRIENDS_CHILD_GROUP0 + 3);
        EXPECT_NE(FrGetChild(FrGetChild(group, GM_FRIENDS_GROUP_ENTRIES), met->id), 0u);
        FrDestroy(friends);
        FriendShutdown();
    });
}

// A name typed in the friends window's add field goes to the local world's
// auth server as a friend list request (message 12: list 1 and the name as
// the field writes it); the server's answer lists the friend and opens the
// field again. A name the ignore list holds is moved: asked for again with
// list 1, and the answer moves the record.
TEST_F(ZvGameFlowWine, ANameAddedInTheFriendsWindowReachesTheAuthServerAndIsListed) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId friends = 0, field = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        FrameActionMsg key{185, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        friends = FrGetChild(view, 17 + GM_FRIENDS_WINDOW_ROW);
        ASSERT_NE(friends, 0u) << "the key opened no friends list";
        const FrameId online =
            FrGetChild(FrGetChild(friends, GM_FRIENDS_CHILD_LIST), GM_FRIENDS_CHILD_GROUP0);
        field = FrGetChild(online, GM_FRIENDS_GROUP_ADD_FRIEND);
        ASSERT_NE(field, 0u);
        CtlEditSetText(field, u"  ann   lee ");
        FrameActionMsg enter{20, 0, 0};
        FrMsgSendTop(field, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&enter), 0);
        EXPECT_EQ(FrIsEnabled(field), 0u) << "the field waits for the server's answer";
    });
    ASSERT_TRUE(Pump([] { return FriendFindByName(u"Ann Lee") != nullptr; }))
        << "no answer listed the friend";
    CLwGame::Seen seen = game.TakeSeen();
    EXPECT_EQ(seen.friendValue, 1u);
    EXPECT_EQ(seen.friendNames, (std::vector<std::u16string>{u"Ann Lee", u""}));
    InContext([&] {
        const FriendRecord* ann = FriendFindByName(u"Ann Lee");
        EXPECT_EQ(ann->type, 1u);
        EXPECT_NE(FrIsEnabled(field), 0u) << "the answer opens the field again";
        char16_t left[32] = {1};
        CtlEditGetText(field, 32, left);
        EXPECT_EQ(std::u16string(left), u"");
    });

    // The local world's ignore list holds Grumble Vex (sent once the status is set).
    ASSERT_TRUE(Pump([] { return FriendFindByName(u"Grumble Vex") != nullptr; }));
    InContext([] {
        EXPECT_EQ(FriendFindByName(u"Grumble Vex")->type, 2u);
        EXPECT_TRUE(GmFriendsAddByName(u"grumble vex", 0));
    });
    ASSERT_TRUE(Pump([] { return FriendFindByName(u"Grumble Vex")->type == 1; }))
        << "the move was not answered";
    seen = game.TakeSeen();
    EXPECT_EQ(seen.friendValue, 1u);
    EXPECT_EQ(seen.friendNames, (std::vector<std::u16string>{u"Grumble Vex", u""}));
    InContext([&] {
        FrDestroy(friends);
        FriendShutdown();
    });
}

// The attributes window (input action 138, row 8 at child 25) and the deck
// builder (143, row 10 at child 27) open from their keys in the game view the
// program starts into; the deck builder's attribute list buys a level of the
// character's attribute through the character client, and the game peer
// receives the request 16 {agent, request id, attribute}.
TEST_F(ZvGameFlowWine, TheAttributeWindowsOpenFromTheirKeysAndALevelReachesTheGamePeer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(peer.server, transport));
    bool attributes = false, deck = false, row = false;
    InContext([&] {
        ASSERT_NO_FATAL_FAILURE(pFillGameState());
        CharCliAttributeSetPoints(50, 10, 0);
        CharCliAttributeSet(50, 3, 2, 2);
        PrSetFlag(GM_DECK_PREF_ATTRIB_OPEN, 1);
        auto press = [&](uint32_t action) {
            FrameActionMsg key{action, 0, 0};
            FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
            FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        };
        press(138);
        const FrameId attrib = FrGetChild(view, 17 + ATTRIB_WINDOW_ROW);
        attributes = attrib && FrHasHandler(attrib, AttribFrameProc);
        press(143);
        const FrameId builder = FrGetChild(view, 17 + 10);
        deck = builder && FrHasHandler(builder, GmDeckBuilder);
        const FrameId section = builder ? FrGetChild(builder, GM_DECK_CHILD_ATTRIBS) : 0;
        const FrameId list = section ? FrGetChild(section, GM_DECK_ATTRIB_LIST) : 0;
        const FrameId items = list ? AttribListGetItems(list) : 0;
        const FrameId inc = items ? FrGetChild(FrGetChild(items, 3), ATTRIB_ROW_INC) : 0;
        row = inc != 0;
        if (inc) {
            FrameNotify n{FrGetChild(inc, 0), 0, FR_NOTIFY_ACTIVATED, 0, 0, 0};
            FrMsgSendTop(inc, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
        }
        MsgConnFlush(gamepeer::Conn());
    });
    EXPECT_TRUE(attributes) << "the key opened no attributes window";
    EXPECT_TRUE(deck) << "the key opened no deck builder";
    ASSERT_TRUE(row) << "the deck builder lists no attribute 3";
    gamepeer::Bytes out = transport.Take();
    EXPECT_TRUE(peer.server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(peer.server.received.size(), 1u);
    const gamepeer::Bytes& m = peer.server.received[0];
    EXPECT_EQ(TsWord(m, 0), 16u);
    EXPECT_EQ(TsWord(m, 4), 50u);
    EXPECT_EQ(TsWord(m, 12), 3u);
    InContext([&] {
        EXPECT_EQ(CharCliAttributePointsFree(50), 7u);  // level 3 costs 3
        for (uint32_t child : {17 + ATTRIB_WINDOW_ROW, 17u + 10})
            if (const FrameId w = FrGetChild(view, child)) FrDestroy(w);
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
        CharCliShutdown();
        AgWorldShutdown();
    });
}

// The server's announcement and vote requests open their windows in the game
// view (a second announcement replaces the first), and a whisper asked for
// by a window lands in the chat window's name line.
TEST_F(ZvGameFlowWine, AnnouncementVoteAndWhisperRequestsReachTheirWindows) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        const std::u16string news = TextEncodeId(1);
        FrBroadcast(GM_EVENT_ANNOUNCEMENT, reinterpret_cast<FrWord>(news.c_str()), 0);
        const FrameId first = FrGetChild(view, 17 + GM_ANNOUNCEMENT_WINDOW_ROW);
        ASSERT_NE(first, 0u);
        EXPECT_NE(FrHasHandler(first, GmAnnouncement), 0u);
        FrBroadcast(GM_EVENT_ANNOUNCEMENT, reinterpret_cast<FrWord>(news.c_str()), 0);
        const FrameId second = FrGetChild(view, 17 + GM_ANNOUNCEMENT_WINDOW_ROW);
        EXPECT_NE(second, 0u);
        EXPECT_EQ(FrIsValid(first), 0u) << "the first announcement stays";
        // The character client's 32-character subject field, full.
        char16_t subject[GM_VOTE_SUBJECT_CHARS];
        for (char16_t& c : subject) c = u'v';
        FrBroadcast(GM_EVENT_VOTE, 1, reinterpret_cast<FrWord>(subject));
        const FrameId vote = FrGetChild(view, 17 + GM_VOTE_WINDOW_ROW);
        ASSERT_NE(vote, 0u);
        EXPECT_NE(FrHasHandler(vote, GmVote), 0u);
        FrBroadcast(GM_EVENT_WHISPER, reinterpret_cast<FrWord>(u"Ann Lee"), 0);
        const FrameId name = FrGetChild(FrGetChild(view, GM_VIEW_CHILD_CHAT), GM_CHAT_CHILD_NAME);
        ASSERT_NE(name, 0u);
        char16_t typed[32] = {};
        CtlEditGetText(name, 32, typed);
        EXPECT_EQ(std::u16string(typed), u"Ann Lee");
        FrDestroy(vote);
        FrDestroy(second);
    });
}

// The inventory window of the game view the program starts into opens from
// its key (input action 139, window table row 17 at child 34); a click on the
// backpack's place opens its pane, and its item dropped on the place of bag 1
// reaches the game peer as the item client's move (120 {item, bag id, any
// slot 255}).
TEST_F(ZvGameFlowWine, TheInventoryOpensFromItsKeyAndMovesItemsThroughTheItemClient) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    CTsMsgServer server(TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    InContext([&] {
        const uint32_t words[3] = {1, 2, 3};
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        ItCliInventorySet(0x900, 1);
        ItCliBagSet(0x900, 0, 0x500, 0x40, 10);
        ItCliBagSet(0x900, 1, 0x501, 0x41, 5);
        ItCliItemInfo item{};
        item.id = 0x11;
        item.quantity = 1;
        item.complete = 1;
        item.constIndex = ITEM_CONST_NONE;
        item.profession = ITEM_PROFESSION_NONE;
        item.material = ITEM_MATERIAL_NONE;
        ItCliItemSet(&item);
        ItCliItemPlace(0x900, 0x11, 0, 0);
        FrameActionMsg key{139, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        const FrameId inv = FrGetChild(view, 17 + 17);
        ASSERT_NE(inv, 0u) << "the key opened no inventory";
        EXPECT_NE(FrHasHandler(inv, Inv), 0u);
        // The roster, the header and the equipment pane with its doll and slots.
        const FrameId equipment = FrGetChild(inv, INV_CHILD_EQUIPMENT);
        ASSERT_NE(equipment, 0u);
        EXPECT_NE(FrGetChild(inv, INV_CHILD_ROSTER), 0u);
        EXPECT_NE(FrGetChild(inv, INV_CHILD_HEADER), 0u);
        EXPECT_NE(FrHasHandler(FrGetChild(equipment, INV_EQUIP_CHILD_DOLL), GmAgentDoll), 0u);
        EXPECT_NE(FrGetChild(equipment, INV_EQUIP_CHILD_FIRST_SLOT + 8), 0u);
        const FrameId bar = FrGetChild(inv, INV_CHILD_BAGS);
        FrNotifyParent(FrGetChild(bar, 0), INV_SLOT_NOTIFY_CLICK, 0, 0);
        const FrameId pane = FrGetChild(inv, 0);
        ASSERT_NE(pane, 0u) << "the backpack's place opened no pane";
        uint32_t shown = 0;
        FrSendMsg(FrGetChild(pane, 0 + 2), 64, reinterpret_cast<FrWord>(&shown), 0);
        EXPECT_EQ(shown, 0x11u);
        uint32_t dragged = 0x11, answer = 0;
        FrameDragMsg d{1, 1, INV_DRAG_ITEM, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
        const FrameId place1 = FrGetChild(bar, 1);
        FrMsgSendTop(place1, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        EXPECT_EQ(answer, 3u);
        FrMsgSendTop(place1, FR_MSG_DROP, reinterpret_cast<FrWord>(&d), 0);
        MsgConnFlush(gamepeer::Conn());
        FrDestroy(inv);
    });
    gamepeer::Bytes out = transport.Take();
    ASSERT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(server.received.size(), 1u);
    std::vector<uint32_t> w;
    for (size_t at = 0; at + 4 <= server.received[0].size(); at += 4)
        w.push_back(TsWord(server.received[0], at));
    EXPECT_EQ(w, (std::vector<uint32_t>{120, 0x11, 0x501, 255}));
    InContext([] {
        ItCliShutdown();
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
}

// The guild window of the game view the program starts into opens from its
// key (input action 186, window table row 14 at child 31) and lists the guild
// client's members by rank; an officer's member invitation, confirmed, goes
// out through the guild client: the peer decodes 188 {transaction, the
// 32-character name, kind 1} with its own table.
TEST_F(ZvGameFlowWine, TheGuildWindowOpensFromItsKeyAndAnInviteReachesTheGamePeer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    CTsMsgServer server(TsSvcSocialProtocol(), kTsServerGenerator, kTsServerPrime,
                        gamepeer::kSecret, sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    bool opened = false, listed = false, offered = false;
    InContext([&] {
        ItCliInventorySet(0x901, 1);
        ItCliGoldSet(0x901, 100, 0);  // a member invitation costs 100 gold
        GuCliGuild g{};
        std::memcpy(g.name, u"Order", 10);
        std::memcpy(g.tag, u"OR", 4);
        g.words[11] = 40;
        GuCliSetGuild(1, &g);
        const uint8_t key[16] = {9};
        GuCliSetOwn(1, key, u"Me");
        GuCliSetOwnRank(GU_RANK_OFFICER);
        GuCliSetReady();
        GuCliMember m{};
        std::memcpy(m.name, u"Zora", 8);
        std::memcpy(m.characterName, u"Zora", 8);
        m.rank = GU_RANK_MEMBER;
        m.status = 1;
        m.id = 7;
        GuCliMemberSet(&m);
        FrameActionMsg press{186, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&press), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&press), 0);
        const FrameId guild = FrGetChild(view, 17 + GM_GUILD_WINDOW_ROW);
        opened = guild && FrHasHandler(guild, GuildWindow);
        if (!opened) return;
        FrRectUpdateAll();
        const FrameId pages = FrGetChild(FrGetChild(guild, GUILD_CHILD_CONTENT), GUILD_NAV_PAGES);
        const FrameId roster = pages ? CtlQuery68W(pages, GUILD_PAGE_ROSTER) : 0;
        const FrameId list = roster ? GuildCategoryListGetCategories(FrGetChild(roster, 0)) : 0;
        const FrameId members = list ? FrGetChild(list, GU_RANK_MEMBER) : 0;
        listed = members && FrGetChild(FrGetChild(members, GUILD_CATEGORY_ROWS), 7) != 0;
        const FrameId invitees = list ? FrGetChild(list, GU_RANK_INVITEE) : 0;
        const FrameId form = invitees ? FrGetChild(invitees, GUILD_CATEGORY_FORM) : 0;
        offered = form != 0;
        if (!form) return;
        const FrameId edit = FrGetChild(form, GUILD_INVITE_EDIT);
        CtlEditSetText(edit, u"Newbie");
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        FrNotifyParent(FrGetChild(form, GUILD_INVITE_BUTTON), FR_NOTIFY_ACTIVATED, 0, 0);
        const FrameId confirm = FrGetChild(form, GUILD_INVITE_CONFIRM_BOX);
        if (confirm) FrNotifyParent(FrGetChild(confirm, 0), FR_NOTIFY_ACTIVATED, 0, 0);
        MsgConnFlush(gamepeer::Conn());
    });
    EXPECT_TRUE(opened) << "the key opened no guild window";
    EXPECT_TRUE(listed) << "the roster has no row of the member";
    ASSERT_TRUE(offered) << "an officer gets no invite form";
    gamepeer::Bytes out = transport.Take();
    EXPECT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(server.received.size(), 1u);
    const gamepeer::Bytes& msg = server.received[0];
    EXPECT_EQ(TsWord(msg, 0), 188u);
    // The name field's characters, two 16-bit units a word: "Ne", "wb", "ie", then zeros.
    EXPECT_EQ(TsWord(msg, 8), uint32_t{u'N'} | uint32_t{u'e'} << 16);
    EXPECT_EQ(TsWord(msg, 12), uint32_t{u'w'} | uint32_t{u'b'} << 16);
    EXPECT_EQ(TsWord(msg, 16), uint32_t{u'i'} | uint32_t{u'e'} << 16);
    EXPECT_EQ(TsWord(msg, 20), 0u);
    EXPECT_EQ(TsWord(msg, 8 + 64), 1u) << "a member invitation";
    InContext([&] {
        if (const FrameId w = FrGetChild(view, 17 + GM_GUILD_WINDOW_ROW)) FrDestroy(w);
        GuCliShutdown();
        ItCliShutdown();
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
}

// A book item in the backpack of the game view the program starts into,
// double-clicked in the bag's pane, goes to the game peer as item use (132
// {item}); the peer answers with the text of page 1 (0x13C) and the book
// event (0x13B {item, no sound}). The view's book window opens the paged
// book at its contents, a leaf dragged from the right edge to the left one
// turns to spread 1, and its right page carries the peer's title.
TEST_F(ZvGameFlowWine, ABookUsedFromTheInventoryOpensWithThePeersPagesAndTurnsByDrag) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    CTsMsgServer server(TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    constexpr uint32_t kBook = 0x31;
    FrameId view = 0;
    InContext([&] {
        const uint32_t words[3] = {1, 2, 3};
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        const std::vector<uint8_t> books = bkfix::BookTable();
        ASSERT_EQ(ConstTableLoad(books.data(), uint32_t(books.size())), 1u);
        ItCliInventorySet(0x900, 1);
        ItCliBagSet(0x900, 0, 0x500, 0x40, 10);
        // A readable item (type 9, used at once) of the paged book, page 1 present.
        const ItCliModifier mods[2] = {{ITEM_MOD_BOOK, int32_t(bkfix::kPaged)},
                                       {ITEM_MOD_PAGES, 1}};
        ItCliItemInfo item{};
        item.id = kBook;
        item.data.type = 9;
        item.data.flags = 0x1000000;
        item.quantity = 1;
        item.complete = 1;
        item.constIndex = ITEM_CONST_NONE;
        item.profession = ITEM_PROFESSION_NONE;
        item.material = ITEM_MATERIAL_NONE;
        item.modifiers = mods;
        item.modifierCount = 2;
        ItCliItemSet(&item);
        ItCliItemPlace(0x900, kBook, 0, 3);
        FrameActionMsg key{139, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        const FrameId inv = FrGetChild(view, 17 + 17);
        ASSERT_NE(inv, 0u) << "the key opened no inventory";
        FrNotifyParent(FrGetChild(FrGetChild(inv, INV_CHILD_BAGS), 0), INV_SLOT_NOTIFY_CLICK, 0, 0);
        const FrameId pane = FrGetChild(inv, 0);
        ASSERT_NE(pane, 0u) << "the backpack's place opened no pane";
        // Slot 3 of the pane (its slots follow two children of its own).
        FrNotifyParent(FrGetChild(pane, 2 + 3), INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, 0);
        MsgConnFlush(gamepeer::Conn());
        FrDestroy(inv);
    });
    gamepeer::Bytes out = transport.Take();
    ASSERT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(TsWord(server.received[0], 0), 132u);
    EXPECT_EQ(TsWord(server.received[0], 4), kBook);

    std::u16string title;
    InContext([&] {
        Array<char16_t> literal;
        TextBufSetFmt(literal, 8, TEXT_PARAM_STR1, u"Harbour Lore", TEXT_PARAM_END);
        title = literal.Data();
        const std::u16string page1[4] = {title, u"", u"", u""};
        for (const std::vector<uint8_t>& m :
             {TsSvcBookPage(bkfix::kPaged, 0, page1), TsSvcItemWord(kBook, 0)})
            server.SendPacked(m.data(), uint32_t(m.size()));
        const gamepeer::Bytes in = server.TakeOutput();
        ASSERT_EQ(MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr), 1u);
    });
    InContext([&] {
        const FrameId window = FrGetChild(view, GM_VIEW_CHILD_BOOK);
        ASSERT_NE(window, 0u) << "the book event opened no book window";
        ASSERT_NE(FrHasHandler(window, BkMain), 0u);
        const FrameId book = FrGetChild(window, 0);
        ASSERT_NE(book, 0u);
        ASSERT_NE(FrHasHandler(book, BkBook), 0u) << "the paged book's frame";
        const BkPageTurn* turn = BkBookGetTurn(book);
        BkBookTick(book, 0);
        EXPECT_EQ(turn->current, 0u) << "a book opens at its contents";
        // The leaf taken at the right edge and laid down at the left one.
        FrameMouseMsg m{0, 0, BK_BOOK_WIDTH - 12, BK_BOOK_HEIGHT / 2, 1, 1, 0};
        FrMsgSendTop(book, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
        for (float x : {400.0f, 256.0f, 40.0f}) {
            m.x = x;
            FrMsgSendTop(book, FR_MSG_MOUSE_MOVE, reinterpret_cast<FrWord>(&m), 0);
            BkBookTick(book, 0.016f);
        }
        m.buttons = 0;
        FrMsgSendTop(book, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&m), 0);
        for (int i = 0; i < 500 && (turn->current != 1 || turn->pos != turn->targetPos); ++i)
            BkBookTick(book, 0.016f);
        ASSERT_EQ(turn->current, 1u) << "the dragged leaf did not turn";
        FrameId spread = 0;
        for (uint32_t s : {BK_BOOK_CHILD_SPREAD_A, BK_BOOK_CHILD_SPREAD_B})
            if (BkSpreadGetSpread(FrGetChild(book, s)) == 1) spread = FrGetChild(book, s);
        ASSERT_NE(spread, 0u);
        const FrameId right = FrGetChild(FrGetChild(spread, BK_SPREAD_CHILD_RIGHT), 0);
        const FrameId shown = FrGetChild(right, BK_RIGHT_CHILD_TITLE);
        ASSERT_NE(shown, 0u);
        Array<char16_t> text;
        CtlTextGet(shown, &text);
        EXPECT_EQ(std::u16string(text.Count() ? text.Data() : u""), title);
        FrDestroy(window);
    });
    InContext([] {
        ItCliShutdown();
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
}

// The deck builder of the game view the program starts into saves the
// character's bar as a skill template through its storage menu: the file
// appears under "Templates/Skills" of the user folder. After the template
// store starts again over that folder (as at the program's start), the
// manager lists the template, and the load dialog puts its skills back on the
// bar through the character client: the game peer receives 0x62 {agent,
// slot, skill, 0} for every slot.
TEST_F(ZvGameFlowWine, TheDeckBuildersTemplateIsSavedListedAfterARestartAndLoaded) {
    namespace fs = std::filesystem;
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const fs::path root =
        fs::temp_directory_path() /
        ("zv_flowtpl_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root);
    const std::string rootText = root.string();
    const std::u16string userDir(rootText.begin(), rootText.end());
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(peer.server, transport));
    // Skills 5 and 12 may stand on a bar (row byte 51 = 1).
    constexpr uint32_t kSkillA = 5, kSkillB = 12;
    // The storage menu's choices: load, manage, save.
    constexpr uint32_t kLoad = 1, kManage = 2, kSave = 3;
    auto choose = [&](uint32_t action) {
        const FrameId builder = FrGetChild(view, 17 + 10);
        ASSERT_NE(builder, 0u);
        const FrameId menu = FrGetChild(builder, GM_DECK_CHILD_TEMPLATES);
        ASSERT_NE(menu, 0u) << "the deck builder has no storage menu";
        FrNotifyParent(FrGetChild(menu, 0), UI_DROPMENU_NOTIFY_CHOSEN, action, 0);
    };
    auto fillBar = [](uint32_t a, uint32_t b) {
        for (uint32_t slot = 0; slot < 8; ++slot) {
            const CharCliSkillSlot s{0, 0, 0, slot == 0 ? a : slot == 3 ? b : 0, slot};
            CharCliSkillbarFill(50, slot, &s);
        }
    };
    InContext([&] {
        FileProviderInstall();
        AcctCliTemplateSetUserDir(userDir.c_str());
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        for (uint32_t s : {kSkillA, kSkillB}) {
            skills.words[s * 40 + 10] = (51u << 8) | (48u << 16);  // no attribute, no title
            skills.words[s * 40 + 12] = 1u << 24;
            skills.words[s * 40 + 35] = 0x7100 + s;  // its picture
        }
        const std::vector<uint8_t> table = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
        ASSERT_NO_FATAL_FAILURE(pFillGameState());
        CharCliPlayerSet(7, 50, u"Tester");
        CharCliPlayerGetRow(7)->words[5] = 1;  // primary profession 1
        MsCliInstance inst{};
        inst.type = 0;
        inst.mapId = 10;
        MsCliSetInstance(&inst);
        CharCliSetInstanceType(0);
        CharCliSkillbarCreate(50);
        fillBar(kSkillA, kSkillB);
        FrameActionMsg key{143, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        ASSERT_NO_FATAL_FAILURE(choose(kSave));
        const FrameId save = FrGetChild(view, 17 + TEMPLATES_SAVE_SKILL_ROW);
        ASSERT_NE(save, 0u) << "the storage menu opened no save dialog";
        ASSERT_NE(FrHasHandler(save, TemplatesSave), 0u);
        const FrameId name = FrGetChild(save, TEMPLATES_SAVE_NAME);
        CtlEditSetText(name, u"Duel");
        FrNotifyParent(name, 6, 0, 0);
        const FrameId ok = FrGetChild(save, TEMPLATES_SAVE_OK);
        ASSERT_TRUE(FrIsEnabled(ok));
        FrNotifyParent(ok, 6, 0, 0);
    });
    // Disk writes finish in the background.
    const fs::path file = root / "Templates" / "Skills" / "Duel.txt";
    for (int i = 0; i < 400 && (!fs::exists(file) || fs::file_size(file) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(file)) << "no template file in the user folder";

    uint32_t saved = 0;
    InContext([&] {
        // The store starts again over the same folder; the bar is emptied.
        AcctCliTemplateShutdown();
        AcctCliTemplateSetUserDir(userDir.c_str());
        fillBar(0, 0);
        ASSERT_NO_FATAL_FAILURE(choose(kManage));
        const FrameId manager = FrGetChild(view, 17 + TEMPLATES_MANAGE_ROW);
        ASSERT_NE(manager, 0u) << "the storage menu opened no manager";
        const FrameId page = CtlQuery68W(FrGetChild(manager, 0), 0);
        ASSERT_NE(page, 0u);
        const FrameId items =
            CtlQuery7FFFFFFC(FrGetChild(FrGetChild(page, TEMPLATES_PAGE_LIST), 0));
        std::vector<std::u16string> names;
        FrameId item = 0;
        CtlSend67Args4(items, CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
        while (item) {
            Array<char16_t> text;
            CtlTextGetPlain(FrGetChild(item, 0), &text);
            names.emplace_back(text.Count() ? text.Data() : u"");
            const uint32_t child = FrGetChildId(item);
            item = 0;
            CtlSend67Args4(items, CTLFRAMELIST_WALK_NEXT, child, &item, nullptr);
        }
        EXPECT_EQ(names, std::vector<std::u16string>{u"Duel"});
        FrDestroy(manager);
        while (AcctCliTemplateNextFile(0, u"", &saved))
            if (std::u16string(AcctCliTemplateName(saved)) == u"Duel") break;
        ASSERT_NE(saved, 0u);
        ASSERT_NO_FATAL_FAILURE(choose(kLoad));
        const FrameId load = FrGetChild(view, 17 + TEMPLATES_LOAD_SKILL_ROW);
        ASSERT_NE(load, 0u) << "the storage menu opened no load dialog";
        const TemplatesListSelection pick{saved, 1};
        FrSendMsg(FrGetChild(load, TEMPLATES_LOAD_LIST), TEMPLATES_LIST_SELECT,
                  reinterpret_cast<FrWord>(&pick), 0);
        const FrameId button = FrGetChild(load, TEMPLATES_LOAD_OK);
        ASSERT_TRUE(FrIsEnabled(button)) << "the saved template cannot be loaded";
        FrNotifyParent(button, 6, 0, 0);
        MsgConnFlush(gamepeer::Conn());
    });
    gamepeer::Bytes out = transport.Take();
    EXPECT_TRUE(peer.server.Receive(out.data(), uint32_t(out.size())));
    std::vector<std::vector<uint32_t>> bar;
    for (const gamepeer::Bytes& m : peer.server.received)
        if (TsWord(m, 0) == 0x62)
            bar.push_back({TsWord(m, 4), TsWord(m, 8), TsWord(m, 12), TsWord(m, 16)});
    std::vector<std::vector<uint32_t>> expect;
    for (uint32_t slot = 0; slot < 8; ++slot)
        expect.push_back({50, slot, slot == 0 ? kSkillA : slot == 3 ? kSkillB : 0, 0});
    EXPECT_EQ(bar, expect);
    InContext([&] {
        for (uint32_t child : {17u + 10, 17 + TEMPLATES_LOAD_SKILL_ROW})
            if (const FrameId w = FrGetChild(view, child)) FrDestroy(w);
        AcctCliTemplateShutdown();
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
        CharCliShutdown();
        MsCliShutdown();
        AgWorldShutdown();
    });
    std::error_code ec;
    for (int i = 0; i < 100 && fs::remove_all(root, ec) == static_cast<std::uintmax_t>(-1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The world map of the game view the program starts into opens from its key
// (input action 140, child 132) with a tag for the outpost the character may
// travel to; a double click on the tag's icon travels through the game UI to
// the game peer: 184 {map, territory, district, language's low byte, flag}.
// No game message of this client carries the unlock bits, so the test sets
// the character client's set itself.
TEST_F(ZvGameFlowWine, ADoubleClickOnTheWorldMapSendsTheTravelToTheGamePeer) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    constexpr uint32_t kHere = 5, kOutpost = 12;
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    CTsMsgServer server(TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    bool opened = false, tagged = false;
    InContext([&] {
        gm_map_test::MapTable t;
        uint32_t* here = t.Map(kHere);
        here[18] = 384, here[19] = 128, here[20] = 640, here[21] = 384;
        uint32_t* outpost = t.Map(kOutpost);
        outpost[3] = 5, outpost[16] = 500, outpost[17] = 300;
        const uint32_t content[4] = {0, 0, 1024, 512};
        t.World0(1, 1, content, {0x3700});
        std::vector<uint8_t> b = t.Bytes();
        std::vector<uint32_t> wmap(6 * 2, 0);
        wmap[0] = 2;  // world 0: two maps from row 0
        gm_map_test::MapTable::Chunk(&b, "WMAP", 2, wmap);
        gm_map_test::MapTable::Chunk(&b, "WMID", 1, {kHere, kOutpost});
        ASSERT_EQ(ConstTableLoad(b.data(), uint32_t(b.size())), 1u);
        const uint32_t unlocked = 1u << kOutpost;
        CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
        MsCliInstance instance{};
        instance.mapId = kHere;
        instance.flags = 2;  // connected
        instance.districtRegion = 3;
        MsCliSetInstance(&instance);
        GcSetTerritory(2);
        FrameActionMsg key{140, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        const FrameId map = FrGetChild(view, GM_VIEW_MISSION_MAP);
        opened = map && FrHasHandler(map, GmMapWorld);
        // The frames as large as the recording device's screen: the map lays its tags out.
        for (const FrameId f : {FrGetChild(0, 0), Game(), view, map})
            if (f) FrSetPosition(f, FrPoint{0, 0}, FrSize{800, 600});
        FrRectUpdateAll();
        const FrameId tag = map ? FrGetChild(map, GM_MAP_WORLD_TAG_FIRST + kOutpost) : 0;
        const FrameId icon = tag ? FrGetChild(tag, 0) : 0;
        tagged = icon != 0;
        if (icon) {
            FrameMouseMsg down{0, 1, 0, 0, 1, 1, 0};  // a double click of the left button
            FrMsgSendTop(icon, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
        }
        MsgConnFlush(gamepeer::Conn());
    });
    ASSERT_TRUE(opened) << "the key opened no world map";
    ASSERT_TRUE(tagged) << "the world map shows no tag for the unlocked outpost";
    gamepeer::Bytes out = transport.Take();
    ASSERT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    ASSERT_EQ(server.received.size(), 1u);
    std::vector<uint32_t> w;
    for (size_t at = 0; at + 4 <= server.received[0].size(); at += 4)
        w.push_back(TsWord(server.received[0], at));
    // No territory preference is held: the server's territory 2; the language
    // is the instance's district region 3; district 0 (any); flag 1 as for
    // every travel the game UI starts from the world map.
    EXPECT_EQ(w, (std::vector<uint32_t>{184, kOutpost, 2, 0, 3, 1}));
    InContext([] {
        GcSetTerritory(0);
        CharCliMapShutdown();
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
}

// The match selection window (row 26) of the game view the program starts
// into asks the game peer for the observable matches (150), lists the two
// the peer packs (0x19f each, then the list's end 0x1a0), and its observe
// button sends the selected match: 148 {match id}. How the server then puts
// the client into observer mode no game message of this client tells; with
// the mission client observing, the next view start brings the observer HUD.
TEST_F(ZvGameFlowWine, TheMatchSelectionObservesAPeersMatchAndTheObserverViewHasItsHud) {
    GcLoginRecord login{};
    ASSERT_NO_FATAL_FAILURE(ReachSelection(&login));
    const uint32_t words[3] = {1, 2, 3};
    FrameId view = 0, window = 0;
    InContext([&] {
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    CTsMsgServer server(TsSvcGameProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret));
    gamepeer::CTransport transport;
    ASSERT_NO_FATAL_FAILURE(ConnectGamePeer(server, transport));
    auto toPeer = [&] {
        InContext([&] { MsgConnFlush(gamepeer::Conn()); });
        gamepeer::Bytes out = transport.Take();
        EXPECT_TRUE(server.Receive(out.data(), uint32_t(out.size())));
    };
    InContext([&] {
        // The frames as large as the recording device's screen, so that the window lays out.
        for (const FrameId f : {FrGetChild(0, 0), Game(), view})
            FrSetPosition(f, FrPoint{0, 0}, FrSize{800, 600});
        FrRectUpdateAll();
        window = GmViewWindowToggle(view, 26);
        ASSERT_NE(window, 0u);
        EXPECT_NE(FrHasHandler(window, ObGameSelectProc), 0u);
    });
    ASSERT_NE(window, 0u);
    toPeer();
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(TsWord(server.received[0], 0), 150u);

    // A guild match (type 2, category 3) and a special event (type 0, event
    // 5, category 0), two teams each.
    // Team names as the server sends them: literal texts through text 8.
    auto literal = [](const std::u16string& chars) {
        return std::u16string(u"\x108\x107") + chars + u"\x1";
    };
    const TsSvcObserveTeam red{2, 0, {}, literal(u"Red")};
    const TsSvcObserveTeam blue{1, 0, {}, literal(u"Blue")};
    const uint32_t guild[7] = {301, 120, 12, 2, 0, 0, 2};
    const uint32_t special[7] = {302, 120, 3, 0, 5, 0, 2};
    for (const std::vector<uint8_t>& m :
         {TsSvcObserveMatch(guild, {red, blue}), TsSvcObserveMatch(special, {blue, red}),
          TsSvcObserveEnd()})
        server.SendPacked(m.data(), uint32_t(m.size()));
    const gamepeer::Bytes in = server.TakeOutput();
    std::vector<uint32_t> listed;
    uint32_t enabled = 0;
    InContext([&] {
        ASSERT_EQ(MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr), 1u);
        Array<uint32_t> ids;
        FrSendMsg(FrGetChild(window, OB_SELECT_LIST), OB_LIST_IDS, OB_IDS_ALL,
                  reinterpret_cast<FrWord>(&ids));
        listed.assign(ids.begin(), ids.end());
        enabled = FrIsEnabled(FrGetChild(window, OB_SELECT_OBSERVE));
        if (enabled) CtlSend64(FrGetChild(window, OB_SELECT_OBSERVE));
    });
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{301, 302}));
    ASSERT_EQ(enabled, 1u) << "no match is selected";
    toPeer();
    // The first entry of the first category is selected: the special event's match.
    ASSERT_EQ(server.received.size(), 2u);
    EXPECT_EQ(TsWord(server.received[1], 0), 148u);
    EXPECT_EQ(TsWord(server.received[1], 4), 302u);

    FrameId hud = 0, autoCam = 0;
    InContext([&] {
        FrDestroy(window);
        MsCliSetObserving(1);
        FrBroadcast(UI_EVENT_LOADING_SCREEN, reinterpret_cast<FrWord>(words), 0);
        FrBroadcast(UI_EVENT_VIEW_START, 0, 0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        hud = view ? FrGetChild(view, 87) : 0;
        autoCam = view ? FrGetChild(view, 85) : 0;
        EXPECT_TRUE(hud && FrHasHandler(hud, PtObservedPartiesHud));
        EXPECT_TRUE(autoCam && FrHasHandler(autoCam, ObObserveAuto));
        MsCliSetObserving(0);
        MsgConnDestroy(gamepeer::Conn(), 0, 0);
        gamepeer::Conn() = nullptr;
    });
    EXPECT_NE(hud, 0u) << "the observer view has no observed-parties HUD";
    EXPECT_NE(autoCam, 0u);
}

// Play on the real Direct3D 9 device against the local world: logged in,
// the Play button pressed on the selected card, the auth server makes the
// character current, the game server is connected and its instance entered:
// the loading screen comes up, the map loads under it, then the game view
// starts and draws over the default map.
class ZvEnterWorldWine : public ZvLwDeviceWineTest {
protected:
    // Logs in, presses Play on the card of "Wanderer" and waits for the game
    // view, watching the entry's events.
    void EnterWorld() {
        ASSERT_NO_FATAL_FAILURE(PlayWanderer(pWatchEntry));
        ASSERT_NO_FATAL_FAILURE(pExpectEntered());
        // Entered from the selection: no view was left, so the map's image.
        EXPECT_FALSE(pEntrySeen()[1].snapshot);
    }
};

TEST_F(ZvEnterWorldWine, PlayOnACardEntersTheWorldOnTheDevice) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    FrameId view = 0;
    // A second of frames of the game view over the empty world.
    Frames(60);
    uint32_t state = 0, loaded = 0;
    bool isView = false, pregame = true;
    std::u16string character;
    InContext([&] {
        state = UiGetState();
        loaded = MapIsLoaded();
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        isView = view && FrHasHandler(view, GmViewProc);
        pregame = FrGetChild(Game(), UI_GAME_CHILD_PREGAME) != 0;
        character = MsCliGetCharacterName() ? MsCliGetCharacterName() : u"";
    });
    EXPECT_EQ(state, uint32_t(UI_STATE_GAME));
    EXPECT_EQ(loaded, 1u);
    EXPECT_TRUE(isView) << "the game root opened another frame than the game view";
    EXPECT_FALSE(pregame) << "the pregame frame outlived the loading screen";
    EXPECT_EQ(character, u"Wanderer");

    // A picture left on the screen (magenta over both buffers of the swap
    // chain) is gone after the view's next frames: the view clears what lies
    // behind its panes every frame.
    InContext([&] {
        const GrColor magenta = 0xFFFF00FFu;
        for (int i = 0; i < 2; ++i) {
            GrDevClear(nullptr, 3, &magenta);
            GrDevEndScene(nullptr);
            GrDevEndFrame(nullptr);
        }
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    Frames(3);
    ASSERT_EQ(pPreviewPixels().size(), size_t(320 * 240)) << "no frame was read back";
    EXPECT_EQ(pPreviewCount(0xFF00FF), 0u) << "the earlier picture shows behind the view";
}

// The game server's starting items on the device: entering the local world
// fills the inventory (its bags, items and equipment arrive from the game
// server), and the inventory window opened by its key (input action 139,
// row 17) draws the equipped items' icons, the local world's item models'
// pictures: each icon colour shows while its item is equipped, and goes
// when the items come off.
TEST_F(ZvEnterWorldWine, TheInventoryShowsTheStartingEquipmentsIcons) {
    // The item models as the file servers send them (packed, stream 0).
    for (uint32_t i = 0; i < 7; ++i) {
        static const char* const kNames[] = {
            "item-iron-axe-packed.mdl",      "item-round-shield-packed.mdl",
            "item-leather-vest-packed.mdl",  "item-leather-leggings-packed.mdl",
            "item-leather-cap-packed.mdl",   "item-leather-boots-packed.mdl",
            "item-leather-gloves-packed.mdl"};
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, kNames[i]);
        ASSERT_FALSE(bytes.empty()) << kNames[i];
        GrDx9TestFileStore(0x3480 + i, 0, bytes);
    }
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    Frames(10);
    uint32_t inventory = 0, equipped = 0, bagSlots = 0;
    FrameId view = 0, window = 0;
    InContext([&] {
        inventory = ItCliGetInventoryId();
        for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s)
            equipped += ItCliInventoryGetEquipped(inventory, s, nullptr) != 0;
        bagSlots = ItCliBagGetSlotCount(0);
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        FrameActionMsg key{139, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
        window = FrGetChild(view, 17 + GM_VIEW_WINDOW_FIRST);
    });
    EXPECT_EQ(inventory, 10u) << "the game server reported no inventory";
    EXPECT_EQ(equipped, 7u);
    EXPECT_EQ(bagSlots, 20u);
    ASSERT_NE(window, 0u) << "the key opened no inventory window";
    auto read = [&] {
        InContext([&] {
            const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
            FrSubscribe(watcher, FR_MSG_FRAME_END);
        });
        Frames(3);
        InContext([&] { FrDestroy(FrGetChild(FrGetChild(0, 0), 63)); });
    };
    Frames(30);
    read();
    ASSERT_EQ(pPreviewPixels().size(), size_t(320 * 240)) << "no frame was read back";
    // The icons' colours (tools/mdlbuild ITEM_ICONS): the iron axe's grey,
    // the round shield's brown, the gloves' tan.
    const uint32_t colours[] = {0x9696A0, 0x965F28, 0xA06E3C};
    uint32_t shown[3];
    for (uint32_t c = 0; c < 3; ++c) shown[c] = pPreviewCount(colours[c]);
    InContext([&] {
        for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s) ItCliItemUnequip(inventory, s);
    });
    Frames(10);
    read();
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_GT(shown[c], pPreviewCount(colours[c]) + 4) << std::hex << colours[c];
}

namespace {

// One control of a section of the built form file: x, y, width, height, anchors.
struct FormEntry {
    double x = 0, y = 0, w = 0, h = 0;
    std::string anchors;
};
// A rectangle: left, bottom, right, top (y upward).
struct PaneBox {
    double left, bottom, right, top;
};
struct FormSection {
    double width = 0, height = 0;
    std::vector<std::pair<std::string, FormEntry>> entries;
};

// Reads a section of the built form file (UTF-16 text, "[name]" then "key=values").
FormSection pReadFormSection(const std::string& name) {
    const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, "forms.ini");
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char(bytes[i]);
    FormSection out;
    bool inside = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inside || eq == std::string::npos) continue;
        std::vector<std::string> fields;
        for (size_t p = eq + 1;;) {
            const size_t comma = line.find(',', p);
            fields.push_back(
                line.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
            if (comma == std::string::npos) break;
            p = comma + 1;
        }
        const std::string key = line.substr(0, eq);
        if (key == "DefSize" && fields.size() >= 2) {
            out.width = std::stod(fields[0]);
            out.height = std::stod(fields[1]);
        } else if (fields.size() >= 4) {
            FormEntry e{std::stod(fields[0]), std::stod(fields[1]), std::stod(fields[2]),
                        std::stod(fields[3]), fields.size() > 4 ? fields[4] : ""};
            out.entries.emplace_back(key, e);
        }
    }
    return out;
}

// One axis of a form entry in a container: the near edge's offset and the
// length. An anchored edge keeps its distance to that edge, both edges stretch
// the entry, no anchor keeps its centre's offset from the container's centre.
std::pair<double, double> pFormAxis(bool nearEdge, bool farEdge, double pos, double len,
                                    double design, double container) {
    const double size = nearEdge && farEdge ? container - design + len : len;
    if (nearEdge) return {pos, size};
    if (farEdge) return {container - (design - pos - len) - size, size};
    return {(pos + len / 2 - design / 2) + (container - size) / 2, size};
}

// The rectangle (y upward) that a form entry gives in a container of cw x ch.
PaneBox pFormRect(const FormSection& form, const FormEntry& e, double cw, double ch) {
    auto has = [&](char a) {
        return e.anchors.find(a) != std::string::npos ||
               e.anchors.find(char(a + 32)) != std::string::npos;
    };
    const auto [x, w] = pFormAxis(has('L'), has('R'), e.x, e.w, form.width, cw);
    const auto [top, h] = pFormAxis(has('T'), has('B'), e.y, e.h, form.height, ch);
    const double bottom = ch - top - h;
    return PaneBox{x, bottom, x + w, bottom + h};
}

}  // namespace

// The heads-up panes of the game view the program starts into each stand where
// the view's layout form puts them, wholly on the screen, and no two overlap.
TEST_F(ZvEnterWorldWine, TheHeadsUpPanesStandApartOnTheScreenWhereTheFormPutsThem) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    Frames(10);
    const FormSection form = pReadFormSection("GmView");
    const FormSection party = pReadFormSection("GmView-Party");
    ASSERT_GT(form.width, 0.0) << "the built form file has no game view form";
    // The panes the player view creates at its start, by child id and frame name.
    const std::pair<uint32_t, const char*> panes[] = {
        {11, "Bundle"},        {12, "Chat"},         {13, "Compass"},       {14, "DamageMonitor"},
        {74, "Effects"},       {76, "DnStat"},       {78, "LevelProgress"}, {83, "MissionProgress"},
        {84, "MissionStatus"}, {91, "NpcDialogue1"}, {92, "NpcDialogue2"},  {93, "Blurb"},
        {94, "Hint"},          {95, "NotifyText"},   {100, "SkillBar"},     {101, "SkillMonitor"},
        {102, "SkillUpkeep"},  {103, "SkillWarmup"}, {107, "StatEnergy"},   {108, "StatHealth"},
        {109, "StartMenuBar"}, {110, "Target"},      {111, "BtnTrade"},     {112, "WeaponBar"},
        {75, "District"},      {88, "Party"},
    };
    struct Placed {
        std::string name;
        PaneBox rect;
    };
    std::vector<Placed> placed;
    InContext([&] {
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        ASSERT_NE(view, 0u);
        for (const auto& [id, name] : panes) {
            const FrameId pane = FrGetChild(view, id);
            // The district choice and the party window exist only in an outpost
            // with districts and in a party.
            if (!pane && (id == 75 || id == 88)) continue;
            ASSERT_NE(pane, 0u) << name << " was not created";
            const FormSection& f = id == 88 ? party : form;
            const auto entry = std::find_if(f.entries.begin(), f.entries.end(),
                                            [&](const auto& e) { return e.first == name; });
            ASSERT_NE(entry, f.entries.end()) << name << " has no place in the view's form";
            FrPoint pos{};
            FrSize size{}, container{};
            FrGetGeometry(pane, &pos, &size, &container, nullptr);
            const PaneBox want = pFormRect(f, entry->second, container.width, container.height);
            const PaneBox got{pos.x, pos.y, pos.x + size.width, pos.y + size.height};
            EXPECT_NEAR(got.left, want.left, 1.0) << name;
            EXPECT_NEAR(got.right, want.right, 1.0) << name;
            // The party window's height follows its members.
            if (id != 88) {
                EXPECT_NEAR(got.bottom, want.bottom, 1.0) << name;
                EXPECT_NEAR(got.top, want.top, 1.0) << name;
            }
            EXPECT_TRUE(got.left >= 0 && got.bottom >= 0 && got.right <= container.width &&
                        got.top <= container.height && got.right > got.left && got.top > got.bottom)
                << name << " leaves the " << container.width << " x " << container.height
                << " view: " << got.left << ", " << got.bottom << " .. " << got.right << ", "
                << got.top;
            placed.push_back({name, got});
        }
    });
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const PaneBox& a = placed[i].rect;
            const PaneBox& b = placed[j].rect;
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
            EXPECT_TRUE(apart) << placed[i].name << " (" << a.left << ", " << a.bottom << " .. "
                               << a.right << ", " << a.top << ") overlaps " << placed[j].name
                               << " (" << b.left << ", " << b.bottom << " .. " << b.right << ", "
                               << b.top << ")";
        }
}

// The outpost as the local world serves it (its map, props' models, ground
// pictures and pictures, built by tools/mapbuild/worldmaps.py), entered on
// the device: the camera starts on the controlled character; the ground
// around the character is textured terrain, drawn in every frame; a walk to a
// point (69) moves the character as the server reports it, and the camera
// with it; another character has its model and moves as the server moves it.
TEST_F(ZvEnterWorldWine, TheOutpostsTerrainDrawsAndAWalkMovesTheCharacterAndTheCamera) {
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
    ASSERT_FALSE(rules.empty());
    InContext([&] { ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u); });
    struct Built {
        FileId id;
        const char* name;
    };
    const Built files[] = {
        {0x3A00, "outpost-packed.map"},
        {0x3A10, "ground-grass.dds"},
        {0x3A11, "ground-rock.dds"},
        {0x3A12, "ground-sand.dds"},
        {0x3A13, "ground-dirt.dds"},
        {0x3A14, "ground-paving.dds"},
        {0x3A20, "prop-pine-packed.mdl"},
        {0x3A21, "prop-oak-packed.mdl"},
        {0x3A22, "prop-rock-big-packed.mdl"},
        {0x3A23, "prop-rock-small-packed.mdl"},
        {0x3A24, "prop-ruin-wall-packed.mdl"},
        {0x3A25, "prop-ruin-pillar-packed.mdl"},
        {0x3A26, "prop-house-packed.mdl"},
        {0x3A27, "prop-wall-packed.mdl"},
        {0x3A28, "prop-tower-packed.mdl"},
        {0x3A29, "prop-crate-packed.mdl"},
        {0x3A2A, "prop-lamp-packed.mdl"},
        {0x3A2B, "prop-tuft-packed.mdl"},
        {0x3A2C, "prop-bush-packed.mdl"},
        {0x3A2D, "prop-stone-packed.mdl"},
        {0x3A40, "pic-bark.tga"},
        {0x3A41, "pic-stone.tga"},
        {0x3A42, "pic-masonry.tga"},
        {0x3A43, "pic-house.tga"},
        {0x3A44, "pic-wood.tga"},
        {0x3A45, "pic-blade.tga"},
        {0x3A50, "pic-sky.tga"},
        {0x3A51, "pic-cloud.tga"},
        {0x3A52, "pic-sun.tga"},
        {0x3A53, "pic-water.tga"},
        {0x3A54, "pic-surf.tga"},
    };
    for (const Built& b : files) {
        const std::vector<uint8_t> bytes = av_test::ReadFixtureFile(ZV_LW_BUILT, b.name);
        ASSERT_FALSE(bytes.empty()) << b.name;
        GrDx9TestFileStore(b.id, 0, bytes);
    }
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    InContext([] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    Frames(30);
    uint32_t agent = 0, loaded = 0;
    Vector3 at{}, eye{}, look{};
    float fov = 0;
    InContext([&] {
        loaded = MapIsLoaded() && MapGetCurrent()->terrain != nullptr;
        agent = CharCliGetControlledAgentId();
        if (agent) AvGetPosition(&at, agent);
        GmCamGetView(&eye, &look, &fov);
    });
    ASSERT_EQ(loaded, 1u) << "the outpost loaded without its terrain";
    ASSERT_NE(agent, 0u);
    // The server's start (0, 600); the camera looks at the character.
    EXPECT_NEAR(at.x, 0.0f, 1.0f);
    EXPECT_NEAR(at.y, 600.0f, 1.0f);
    EXPECT_LT(std::hypot(look.x - at.x, look.y - at.y), 150.0f)
        << "the camera is not on the character";

    // The ground's rows below the middle: many colours (a texture, not one
    // flat colour), and no black.
    auto ground = [](uint32_t* black) {
        const std::vector<uint32_t>& px = pPreviewPixels();
        std::vector<uint32_t> seen;
        *black = 0;
        for (uint32_t y = 140; y < 200; ++y)
            for (uint32_t x = 20; x < 300; ++x) {
                const uint32_t p = px[y * 320 + x] & 0xF0F0F0u;
                if ((px[y * 320 + x] & 0xFFFFFFu) < 0x141414u) ++*black;
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            }
        return uint32_t(seen.size());
    };
    ASSERT_EQ(pPreviewPixels().size(), size_t(320 * 240));
    uint32_t black = 0;
    EXPECT_GE(ground(&black), 12u) << "the ground is not textured";
    EXPECT_LT(black, 200u) << "the ground draws black";

    // A walk toward the south wall: 69 reaches the server, whose moves move
    // the character; every frame on the way draws its ground.
    InContext([] {
        const CharCliMapPoint to{0.0f, -600.0f, 0};
        ASSERT_EQ(CharCliWalkToPoint(&to), 1u);
    });
    uint32_t worst = 0;
    for (int i = 0; i < 40; ++i) {
        Pump([] { return true; });
        Frames(1);
        Sleep(25);
        uint32_t b = 0;
        ground(&b);
        worst = std::max(worst, b);
    }
    Vector3 after{}, lookAfter{};
    InContext([&] {
        AvGetPosition(&after, agent);
        GmCamGetView(&eye, &lookAfter, &fov);
    });
    EXPECT_LT(after.y, at.y - 150.0f) << "the character did not walk";
    EXPECT_NEAR(after.x, 0.0f, 5.0f);
    EXPECT_LT(lookAfter.y, look.y - 100.0f) << "the camera did not follow";
    EXPECT_LT(worst, 200u) << "a frame of the walk drew the ground black";

    // Another character (the local world's wanderer, agent 12) has its model
    // in the view and moves where the server moves it.
    Vector3 from{};
    bool modelled = false;
    InContext([&] {
        const CAvAgent* v = AvGetView(12);
        modelled = v && v->model;
        AvGetPosition(&from, 12);
    });
    EXPECT_TRUE(modelled) << "the other character has no model";
    float moved = 0;
    for (int i = 0; i < 200 && moved < 50.0f; ++i) {
        Pump([] { return true; });
        Frames(1);
        Sleep(20);
        InContext([&] {
            Vector3 now{};
            AvGetPosition(&now, 12);
            moved = std::hypot(now.x - from.x, now.y - from.y);
        });
    }
    EXPECT_GE(moved, 50.0f) << "the other character does not move";
}

// Travel between the local world's maps as a player makes it, with its
// game-rule table: walked out through the outpost's gate, the game server
// sends the character to the explorable area; there the world map shows both
// places (the outpost's tag a travel target once the server has unlocked the
// maps), and a double click on the outpost's place travels back. Each change
// of map shows the loading screen while the map loads, before the view.
TEST_F(ZvEnterWorldWine, TheOutpostsGateAndTheWorldMapsPlaceTravelBetweenTheMaps) {
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
    ASSERT_FALSE(rules.empty());
    InContext([&] { ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u); });
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    uint32_t map = 0;
    InContext([&] { map = MsCliGetMapId(); });
    ASSERT_EQ(map, 1u) << "Play does not enter the outpost";
    Frames(5);
    // Entered again on the map wanted: the view of the new instance is up.
    auto enteredMap = [&](uint32_t wanted) {
        return Pump([&] {
            Frames(1);
            bool up = false;
            InContext([&] {
                up = MsCliGetMapId() == wanted && FrGetChild(Game(), UI_GAME_CHILD_VIEW) != 0 &&
                     FrGetChild(Game(), UI_GAME_CHILD_LOADING) == 0;
            });
            return up;
        });
    };

    // Out through the gate in the north wall (y 1280): the server decides.
    InContext([] {
        pEntrySeen().clear();  // the entry's watcher stays from Play
        const CharCliMapPoint beyond{0.0f, 1700.0f, 0};
        ASSERT_EQ(CharCliWalkToPoint(&beyond), 1u);
    });
    ASSERT_TRUE(enteredMap(2)) << "the outpost's gate did not lead to the area";
    ASSERT_NO_FATAL_FAILURE(pExpectEntered());
    // The loading screen shows the outpost as it was left.
    EXPECT_TRUE(pEntrySeen()[1].snapshot) << "no snapshot of the view being left";

    // The world map (its key M, action 140) over the area: both places, the
    // outpost's a travel target.
    FrameId world = 0, outpost = 0, area = 0;
    uint32_t outpostFlags = 0;
    InContext([&] {
        const FrameId view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
        FrameActionMsg key{140, 0, 0};
        FrMsgSendTop(view, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
        FrMsgSendTop(view, FR_MSG_ACTION_UP, reinterpret_cast<FrWord>(&key), 0);
    });
    Frames(20);
    InContext([&] {
        world = FrGetChild(FrGetChild(Game(), UI_GAME_CHILD_VIEW), GM_VIEW_MISSION_MAP);
        outpost = world ? FrGetChild(world, 1 + GM_MAP_WORLD_TAG_FIRST) : 0;
        area = world ? FrGetChild(world, 2 + GM_MAP_WORLD_TAG_FIRST) : 0;
        outpostFlags = MapGetLocationFlags(1);
    });
    ASSERT_NE(world, 0u) << "the key opened no world map";
    EXPECT_NE(area, 0u) << "the world map does not show the area";
    ASSERT_NE(outpost, 0u) << "the world map does not show the outpost";
    EXPECT_EQ(outpostFlags & GM_MAP_LOC_TRAVEL, uint32_t(GM_MAP_LOC_TRAVEL));

    // A double click on the outpost's place: the travel request, the map change.
    InContext([&] {
        pEntrySeen().clear();  // the entry's watcher stays from Play
        FrNotifyParent(outpost, 7, 0, 0);
    });
    ASSERT_TRUE(enteredMap(1)) << "the world map's travel did not reach the outpost";
    ASSERT_NO_FATAL_FAILURE(pExpectEntered());
    EXPECT_TRUE(pEntrySeen()[1].snapshot) << "no snapshot of the area being left";
}

// Every window of the view's window table that an input action opens, and
// every window a start-menu entry opens, opened as a player opens it in the
// game view the program starts into: the key the local world's default key
// map binds to the action, pressed through the frame system's key input, or
// the entry chosen on the start-menu bar (its choice notification). Each one
// is the row's window (its procedure, its frame name) and Escape closes it.
// With ZV_WALK_SHOTS naming a folder, the walk keeps the read-back picture of
// each opened window there, named after the way it opened.
TEST_F(ZvEnterWorldWine, EveryWindowOpensFromItsKeyOrStartMenuEntryAndEscapeClosesIt) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The default key map: the 'KEYD' chunk of the local world's game-rule
    // file ("ffvh", a type byte, then chunks {id, u32 size, u32 words per row,
    // u32 rows, words}).
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
    auto u32 = [&](size_t at) {
        return uint32_t(rules[at]) | uint32_t(rules[at + 1]) << 8 | uint32_t(rules[at + 2]) << 16 |
               uint32_t(rules[at + 3]) << 24;
    };
    std::vector<uint32_t> keyMap;
    for (size_t at = 5; at + 8 <= rules.size() && keyMap.empty(); at += 8 + u32(at + 4))
        if (std::memcmp(&rules[at], "KEYD", 4) == 0 && u32(at + 12) == 117)
            for (uint32_t k = 0; k < 117; ++k) keyMap.push_back(u32(at + 16 + 4 * k));
    ASSERT_EQ(keyMap.size(), 117u) << "the game-rule file has no default key map";
    FrameId view = 0;
    InContext([&] {
        FrSetKeyMap(117, keyMap.data());  // as the preferences start it
        view = FrGetChild(Game(), UI_GAME_CHILD_VIEW);
    });
    ASSERT_NE(view, 0u);
    InContext([&] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    Frames(4);

    // The open window of a row is the row's; Escape then closes it.
    auto check = [&](uint32_t row, const std::string& how) {
        SCOPED_TRACE(how);
        const GmWindowDef& def = GmWindowTableRow(row);
        InContext([&] {
            const FrameId w = FrGetChild(view, 17 + row);
            ASSERT_NE(w, 0u) << "the window did not open";
            EXPECT_NE(FrHasHandler(w, def.proc), 0u);
            EXPECT_EQ(FrTreeChildByNameHash(view, StrHashIW(def.name)), w);
        });
        Frames(4);
        pWalkShot(how);
        // Escape closes the topmost window first: a popup the server's timed
        // messages open meanwhile (an announcement, a greeting) takes one press.
        FrameId left = 1;
        for (int press = 0; press < 4 && left != 0; ++press) {
            InContext([&] {
                FrKeyOnDown(9, 0, 0);
                FrKeyOnUp(9, 0, 0);
            });
            Frames(2);
            InContext([&] { left = FrGetChild(view, 17 + row); });
        }
        EXPECT_EQ(left, 0u) << "Escape left it open";
    };

    // By key: every row with an action; a row with a start-menu entry opens
    // whenever the start menu lets its action through here.
    uint32_t opened = 0;
    for (uint32_t row = 0; row < 57; ++row) {
        const GmWindowDef& def = GmWindowTableRow(row);
        if (def.actionId == GM_WINDOW_NO_ACTION) continue;
        uint32_t key = 117, iterator = 0;
        bool usable = true, exists = false;
        InContext([&] {
            if (!FrFindActionKey(def.actionId, &iterator, &key)) key = 117;
            usable = def.menuEntry == 17 || GmStartMenuIsEntryEnabled(def.menuEntry);
            if (key >= 117) return;
            FrKeyOnDown(key, 0, 0);
            FrKeyOnUp(key, 0, 0);
            exists = FrGetChild(view, 17 + row) != 0;
        });
        ASSERT_LT(key, 117u) << "no key for action " << def.actionId;
        const std::u16string name = def.name;
        const std::string how = "row " + std::to_string(row) + " " +
                                std::string(name.begin(), name.end()) + " by key " +
                                std::to_string(key);
        if (def.menuEntry != 17 && usable) {
            EXPECT_TRUE(exists) << how << " did not open";
        }
        if (!exists) continue;
        ++opened;
        check(row, how);
    }
    EXPECT_GE(opened, 10u);

    // By the start menu: every enabled entry that stands for a window of the table.
    uint32_t entries = 0;
    for (uint32_t row = 0; row < 57; ++row) {
        const GmWindowDef& def = GmWindowTableRow(row);
        if (def.menuEntry == 17) continue;
        bool enabled = false;
        InContext([&] {
            enabled = GmStartMenuIsEntryEnabled(def.menuEntry);
            const FrameId bar = FrGetChild(view, 109);
            ASSERT_NE(bar, 0u);
            if (enabled) FrNotifyParent(bar, 10, def.menuEntry, 0);
        });
        if (!enabled) continue;
        ++entries;
        const std::u16string name = def.name;
        check(row, "start-menu entry " + std::to_string(def.menuEntry) + " " +
                       std::string(name.begin(), name.end()));
    }
    EXPECT_GE(entries, 8u);
}

namespace {

// The rectangle (y upward, in its container) of a child and the one its
// entry of a form section of the built form file gives.
void pExpectWhereTheFormPutsIt(FrameId child, const FormSection& form, const std::string& name,
                               bool measuredWidth) {
    SCOPED_TRACE(name);
    ASSERT_NE(child, 0u) << "not shown";
    const auto entry = std::find_if(form.entries.begin(), form.entries.end(),
                                    [&](const auto& e) { return e.first == name; });
    ASSERT_NE(entry, form.entries.end()) << "no place in the form";
    FrPoint pos{};
    FrSize size{}, container{};
    FrGetGeometry(child, &pos, &size, &container, nullptr);
    const PaneBox want = pFormRect(form, entry->second, container.width, container.height);
    EXPECT_NEAR(pos.x + size.width, want.right, 1.0);
    EXPECT_NEAR(pos.y + size.height, want.top, 1.0);
    EXPECT_NEAR(pos.y, want.bottom, 1.0);
    if (!measuredWidth) {
        EXPECT_NEAR(pos.x, want.left, 1.0);
    }
    EXPECT_GT(size.width, 0.0f);
}

// The read-back picture's pixel at (4, 4), clear of the store's children,
// within 3 of the backdrop colour (r, g, b).
void pExpectBackdrop(int r, int g, int b) {
    const std::vector<uint32_t>& px = pPreviewPixels();
    ASSERT_EQ(px.size(), size_t(320 * 240)) << "no frame was read back";
    const uint32_t p = px[4 * 320 + 4];
    EXPECT_NEAR(int(p >> 16 & 0xFF), r, 3);
    EXPECT_NEAR(int(p >> 8 & 0xFF), g, 3);
    EXPECT_NEAR(int(p & 0xFF), b, 3);
}

}  // namespace

// The store as a player reaches it in the world the program starts into: the
// local world's promotion panel comes up in the outpost, its store link asks
// to leave the game, OK leaves it and the store opens with the auth server's
// catalogue; its pages stand where the store's layout forms put them (not in
// the corner), a character slot goes into the cart, the checkout takes a
// test card and an address and the local world's auth server answers the
// purchase: the confirmation page shows. With ZV_WALK_SHOTS naming a folder,
// the read-back pictures of the start, checkout and confirmation pages stay there.
TEST_F(ZvEnterWorldWine, TheStoreOpensFromThePromotionPanelAndATestPurchaseReachesTheConfirmation) {
    // The local world's game-rule table, as the program loads it from its
    // content: the store's products and the country table.
    const std::vector<uint8_t> rules = av_test::ReadFixtureFile(ZV_LW_BUILT, "gamerules.bin");
    ASSERT_FALSE(rules.empty());
    InContext([&] { ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u); });
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const FormSection base = pReadFormSection("Store-Base");
    const FormSection checkoutForm = pReadFormSection("Store-Checkout");
    ASSERT_GT(base.width, 0.0) << "the built form file has no store form";
    InContext([&] {
        const FrameId watcher = FrCreate(FrGetChild(0, 0), 0, 63, pPreviewWatcher, 0, nullptr);
        FrSubscribe(watcher, FR_MSG_FRAME_END);
    });
    // Frames until done() (each with the client's connections polled), at most about 10 s.
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 800; ++i) {
            InContext([] { GcPoll(); });
            Frames(1);
            if (done()) return true;
            Sleep(10);
        }
        return false;
    };
    FrameId panel = 0;
    ASSERT_TRUE(until([&] {
        InContext([&] { panel = FrGetChild(FrGetChild(Game(), UI_GAME_CHILD_VIEW), 268); });
        return panel != 0;
    })) << "no promotion panel in the outpost";
    InContext([&] {
        ASSERT_TRUE(FrHasHandler(panel, GmPromotionProc));
        FrNotifyParent(FrGetChild(panel, 0), CTLTEXTML_NOTIFY_LINK, 0, 0);  // the store link
        const FrameId question = FrGetChild(FrGetParent(Game()), UI_ROOT_CHILD_RETURN);
        ASSERT_NE(question, 0u) << "no leave question";
        FrNotifyParent(question, DLGMSG_NOTIFY_BTN5, 0, 0);  // OK
    });
    FrameId store = 0;
    auto view = [&] {
        StoreRootView v{};
        InContext([&] {
            store = FrGetChild(Game(), UI_GAME_CHILD_STORE);
            if (store) StoreRootGetView(store, &v);
        });
        return v;
    };
    ASSERT_TRUE(until([&] { return view().state == StoreStateStart && store; }))
        << "the store did not open with the catalogue";
    Frames(90);  // the pages fade in, the backdrop colour settles
    pWalkShot("store start page");
    // The backdrop's clear colour of the start page, (77, 37, 26), beside the logo.
    pExpectBackdrop(77, 37, 26);
    InContext([&] {
        EXPECT_EQ(UiGetState(), uint32_t(UI_STATE_STORE));
        pExpectWhereTheFormPutsIt(FrGetChild(store, STORE_CHILD_NAV_BAR), base, "NavBar", true);
        pExpectWhereTheFormPutsIt(FrTreeChildByNameHash(store, StrHashIW(u"StartPage")), base,
                                  "StartPage", false);
        pExpectWhereTheFormPutsIt(FrTreeChildByNameHash(store, StrHashIW(u"TopBar")), base,
                                  "TopBar", false);
        StoreRootView v{};
        ASSERT_EQ(StoreRootGetView(store, &v), 1u);
        StoreCartAdd(const_cast<StoreCart*>(v.cart), 19);  // the character slot, 4.99
        FrNotifyParent(FrGetChild(store, STORE_CHILD_NAV_BAR), STORE_NAV_NOTIFY_CHECKOUT, 0, 0);
    });
    FrameId page = 0;
    ASSERT_TRUE(until([&] {
        uint32_t bits = 0;
        InContext([&] {
            page = FrGetChild(store, STORE_CHILD_CHECKOUT);
            bits = page ? StoreCheckoutGetReadyBits(page) : 0;
        });
        return (bits & 4) != 0;
    })) << "no quote from the auth server";
    std::u16string year;
    InContext([&] {
        pExpectWhereTheFormPutsIt(page, checkoutForm, "Checkout", false);
        pExpectWhereTheFormPutsIt(FrGetChild(store, STORE_CHILD_CHECKOUT_NEXT), checkoutForm,
                                  "CheckoutNext", false);
        const FrameId pay = FrGetChild(page, STORE_CHECKOUT_CHILD_PAYMENT);
        const FrameId bill = FrGetChild(page, STORE_CHECKOUT_CHILD_BILLING);
        auto type = [](FrameId form, uint32_t id, const char16_t* text) {
            CtlEditSetText(FrGetChild(form, id), text);
            FrNotifyParent(FrGetChild(form, id), 6, 0, 0);
        };
        // The list's entry at index k (the last one for k = ~0u), as a player picks it.
        auto pick = [](FrameId form, uint32_t id, uint32_t k) {
            const FrameId list = FrGetChild(form, id);
            const uint32_t n = CtlQuery68P(list);
            if (k == ~0u) k = n ? n - 1 : 0;
            EXPECT_GT(n, k) << "list " << id << " is short";
            if (n <= k) return 0u;
            CtlSend75W(list, k);
            FrNotifyParent(list, 6, k, 0);
            return CtlQuery72Args(list, k);
        };
        type(pay, STORE_PAY_HOLDER, u"Ann Example");
        type(pay, STORE_PAY_NUMBER, u"4111111111111111");
        type(pay, STORE_PAY_SECURITY, u"123");
        // December of the list's last year: never a past month.
        const uint32_t m = pick(pay, STORE_PAY_EXPIRY_MONTH, 11);
        const uint32_t y = pick(pay, STORE_PAY_EXPIRY_YEAR, ~0u);
        char expiry[16];
        std::snprintf(expiry, sizeof(expiry), "%02u/%u", m, y);
        for (const char* c = expiry; *c; ++c) year += char16_t(*c);
        type(bill, STORE_BILL_STREET1, u"1 Main Street");
        type(bill, STORE_BILL_CITY, u"Springfield");
        type(bill, STORE_BILL_POSTAL, u"12345");
        // France from the local world's country table (no state to give).
        const FrameId countries = FrGetChild(bill, STORE_BILL_COUNTRY_LIST);
        uint32_t france = ~0u;
        for (uint32_t k = 0; k < CtlQuery68P(countries); ++k)
            if (CtlQuery72Args(countries, k) == StoreTest::Code("FR")) france = k;
        ASSERT_NE(france, ~0u) << "no France in the country list";
        pick(bill, STORE_BILL_COUNTRY_LIST, france);
        ASSERT_EQ(StoreCheckoutGetReadyBits(page), 15u);
    });
    Frames(10);
    pWalkShot("store checkout page");
    InContext([&] { FrNotifyParent(FrGetChild(store, STORE_CHILD_CHECKOUT_NEXT), 6, 0, 0); });
    ASSERT_TRUE(until([&] { return view().state == StoreStateConfirm; })) << "no confirmation";
    Frames(90);
    pWalkShot("store confirmation page");
    pExpectBackdrop(95, 66, 22);  // the confirmation's colour
    const CLwGame::Seen seen = game.TakeSeen();
    EXPECT_EQ(seen.problem, "");
    ASSERT_EQ(seen.purchases, 1u);
    EXPECT_EQ(seen.purchaseCart, std::vector<uint32_t>{3});  // the slot's item code
    EXPECT_EQ(seen.purchaseSecret, "4111111111111111:123");
    ASSERT_EQ(seen.purchase.size(), 13u);
    EXPECT_EQ(seen.purchase[1], u"Ann Example");
    EXPECT_EQ(seen.purchase[3], u"Springfield");
    EXPECT_EQ(seen.purchase[7], year);  // the picked expiry, month/year
    InContext([&] {
        pExpectWhereTheFormPutsIt(FrGetChild(store, STORE_CHILD_CONFIRM), base, "Confirm", false);
    });
}
