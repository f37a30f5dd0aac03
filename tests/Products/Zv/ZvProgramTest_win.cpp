// The program as its process entry runs it, with its own wiring, against the
// local world's auth and game servers. Only what needs an installed machine
// is replaced (the option parsing, the install check, the archive beside the
// program and the splash: the archive is one in memory, the file servers a
// stand-in behind the download front end's hooks). The run must greet the
// auth server, load the game-rule table at the UI start, run the server
// client's poll, the text clock and the download front end's update from the
// root's per-frame pass, deliver a text file that arrives only after its
// frame asked for it, and shut the server client down at quit. Once the UI
// has started, every upward table and hook set is walked: an empty slot must
// be on the program's waiting list, and a slot on the list must be empty.

// Ahead of <windows.h>, whose FrameRect function would hide the frame rectangle type.
#include "Engine/frame/FrRect.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/sound/SndDevices.h"
#include "LwGame_win.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/UiHooksPart.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Sk/GmBlurb.h"
#include "Products/Zv/Sk/GmDmgMonitor.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmSkMonitor.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiSkillOffer.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Sk/GmWeaponBar.h"
#include "Products/Zv/Win/GmNpc.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmUnlockBlurb.h"
#include "Products/Zv/Win/GmHint.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Pt/GmMissionStatus.h"
#include "Products/Zv/ZvProgram.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "Products/Zv/ZvWaiting.h"
#include "Products/Zv/ZvCompositeFile.h"
#include "client/core/CfgSettings.h"
#include "client/core/EvtApi.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"
#include "client/game/GdCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/game/TrdCli.h"
#include "client/net/DiagReport.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"
#include "client/net/FcApi.h"
#include "client/net/GcConn.h"
#include "platform/InInstall.h"
#include "ZvGraphicsTeardown.h"

namespace {

// ---- The walk over the upward tables -------------------------------------------------

struct Slot {
    std::string name;  // "Table.slot"
    bool filled;
};

void pAdd(std::vector<Slot>* out, const char* table, const char* slot, bool filled) {
    out->push_back(Slot{std::string(table) + "." + slot, filled});
}

// Every member of each table is walked: the size checks fail when a slot is
// added to a table and not here.
#define ZV_SLOT(field) pAdd(out, table, #field, t.field != nullptr)
// Three of them are tests' stand-ins that the program leaves empty
// (languageStart, openUrl, minuteClock) and are not walked.
static_assert(sizeof(UiStartHooks) == 28 * sizeof(void*), "a slot of UiStartHooks is not walked");
void pWalk(const UiStartHooks& t, std::vector<Slot>* out) {
    const char* const table = "UiStartHooks";
    ZV_SLOT(alertShow);
    ZV_SLOT(alertAsk);
    ZV_SLOT(contextsCreate);
    ZV_SLOT(contextsDestroy);
    ZV_SLOT(contextsReset);
    ZV_SLOT(postProcStart);
    ZV_SLOT(postProcStop);
    ZV_SLOT(impostorStart);
    ZV_SLOT(impostorStop);
    ZV_SLOT(agentsHideAll);
    ZV_SLOT(agentsFrame);
    ZV_SLOT(agentsShowAll);
    ZV_SLOT(applyViewConfig);
    ZV_SLOT(registerFonts);
    ZV_SLOT(registerTextStyles);
    ZV_SLOT(setMarkupImages);
    ZV_SLOT(gameRootProc);
    ZV_SLOT(windowMinimize);
    ZV_SLOT(windowRestore);
    ZV_SLOT(downloadTick);
    ZV_SLOT(serverTick);
    ZV_SLOT(textSetClock);
    ZV_SLOT(postPlayTime);
    ZV_SLOT(firstFrameDrawn);
    ZV_SLOT(loginScreenDrawn);
}
static_assert(sizeof(DnServices) == 8 * sizeof(void*), "a slot of DnServices is not walked");
void pWalk(const DnServices& t, std::vector<Slot>* out) {
    const char* const table = "DnServices";
    ZV_SLOT(constTxtEmbGetText);
    ZV_SLOT(constManifestGetList);
    ZV_SLOT(constManifestGetStartFileId);
    ZV_SLOT(modelBloat);
    ZV_SLOT(mapBloat);
    ZV_SLOT(mapBloatTerrainTexture);
    ZV_SLOT(devExists);
    ZV_SLOT(devGetWindow);
}
static_assert(sizeof(GrBackEnds) == 2 * sizeof(void*), "a slot of GrBackEnds is not walked");
void pWalk(const GrBackEnds& t, std::vector<Slot>* out) {
    const char* const table = "GrBackEnds";
    ZV_SLOT(dx8);
    ZV_SLOT(dx9);
}
static_assert(sizeof(SndDevices) == 5 * sizeof(void*), "a slot of SndDevices is not walked");
void pWalk(const SndDevices& t, std::vector<Slot>* out) {
    const char* const table = "SndDevices";
    ZV_SLOT(fmod);
    ZV_SLOT(dsound);
    ZV_SLOT(mute);
    ZV_SLOT(mapIsLoaded);
    ZV_SLOT(mapTraceRay);
}
static_assert(sizeof(CtlEditServices) == 11 * sizeof(void*),
              "a slot of CtlEditServices is not walked");
void pWalk(const CtlEditServices& t, std::vector<Slot>* out) {
    const char* const table = "CtlEditServices";
    ZV_SLOT(imeCommand);
    ZV_SLOT(setImeStatus);
    ZV_SLOT(imeSetText);
    ZV_SLOT(imeSetSelection);
    ZV_SLOT(imeSetCompositionPos);
    ZV_SLOT(clipboardGetText);
    ZV_SLOT(clipboardSetText);
    ZV_SLOT(isCapsLockOn);
    ZV_SLOT(imeDeviceCommand);
    ZV_SLOT(imePageDown);
    ZV_SLOT(imePageUp);
}
// Its screen size is a test's stand-in that the program leaves empty.
static_assert(sizeof(FrDriverSteps) == 2 * sizeof(void*), "a slot of FrDriverSteps is not walked");
void pWalk(const FrDriverSteps& t, std::vector<Slot>* out) {
    const char* const table = "FrDriverSteps";
    ZV_SLOT(folderExists);
}
#undef ZV_SLOT

// The game-service clients' one broadcast.
void pWalkBroadcasts(std::vector<Slot>* out) {
    pAdd(out, "Broadcasts", "game", GameGetBroadcast() != nullptr);
}

// The agent presentation's view creators, as the character client holds them.
static_assert(sizeof(CharCliViewCalls) == 59 * sizeof(void*),
              "a slot of CharCliViewCalls is not walked");
void pWalkViewCalls(std::vector<Slot>* out) {
    const char* const table = "CharCliViewCalls";
    const CharCliViewCalls* c = CharCliGetViewCalls();
    pAdd(out, table, "table", c != nullptr);
    if (!c) return;
    pAdd(out, table, "createCharView", c->createCharView != nullptr);
    pAdd(out, table, "setFocusAgent", c->setFocusAgent != nullptr);
    pAdd(out, table, "createPlayerView", c->createPlayerView != nullptr);
    pAdd(out, table, "removeCharView", c->removeCharView != nullptr);
    pAdd(out, table, "createGadgetView", c->createGadgetView != nullptr);
    pAdd(out, table, "removeGadgetView", c->removeGadgetView != nullptr);
    pAdd(out, table, "createItemView", c->createItemView != nullptr);
    pAdd(out, table, "removeItemView", c->removeItemView != nullptr);
    pAdd(out, table, "itemPickUp", c->itemPickUp != nullptr);
    pAdd(out, table, "setQuickAttack", c->setQuickAttack != nullptr);
    pAdd(out, table, "queueActivate", c->queueActivate != nullptr);
    pAdd(out, table, "queueActivateEnd", c->queueActivateEnd != nullptr);
    pAdd(out, table, "queueInterrupt", c->queueInterrupt != nullptr);
    pAdd(out, table, "queueAttack", c->queueAttack != nullptr);
    pAdd(out, table, "queueEmote", c->queueEmote != nullptr);
    pAdd(out, table, "queueProfessionEmote", c->queueProfessionEmote != nullptr);
    pAdd(out, table, "queueLevelEmote", c->queueLevelEmote != nullptr);
    pAdd(out, table, "queueRankEmote", c->queueRankEmote != nullptr);
    pAdd(out, table, "queueProjectile", c->queueProjectile != nullptr);
    pAdd(out, table, "queueMarker", c->queueMarker != nullptr);
    pAdd(out, table, "queuePickUp", c->queuePickUp != nullptr);
    pAdd(out, table, "queueEquip", c->queueEquip != nullptr);
    pAdd(out, table, "queueUnequip", c->queueUnequip != nullptr);
    pAdd(out, table, "queueSkillBegin", c->queueSkillBegin != nullptr);
    pAdd(out, table, "queueSkillEnd", c->queueSkillEnd != nullptr);
    pAdd(out, table, "queueSkillStop", c->queueSkillStop != nullptr);
    pAdd(out, table, "queueSkillAttack", c->queueSkillAttack != nullptr);
    pAdd(out, table, "queueInstant", c->queueInstant != nullptr);
    pAdd(out, table, "queueCastStop", c->queueCastStop != nullptr);
    pAdd(out, table, "queueCastTime", c->queueCastTime != nullptr);
    pAdd(out, table, "queueCast", c->queueCast != nullptr);
    pAdd(out, table, "setAttackTiming", c->setAttackTiming != nullptr);
    pAdd(out, table, "healthChange", c->healthChange != nullptr);
    pAdd(out, table, "vitalChange", c->vitalChange != nullptr);
    pAdd(out, table, "queueKnockdown", c->queueKnockdown != nullptr);
    pAdd(out, table, "setCharFlags", c->setCharFlags != nullptr);
    pAdd(out, table, "changeCharFlags", c->changeCharFlags != nullptr);
    pAdd(out, table, "setLevel", c->setLevel != nullptr);
    pAdd(out, table, "setVitalCurrent", c->setVitalCurrent != nullptr);
    pAdd(out, table, "setVitalTarget", c->setVitalTarget != nullptr);
    pAdd(out, table, "setVitalMaximum", c->setVitalMaximum != nullptr);
    pAdd(out, table, "setVitalRate", c->setVitalRate != nullptr);
    pAdd(out, table, "adjustEnergy", c->adjustEnergy != nullptr);
    pAdd(out, table, "queueAura", c->queueAura != nullptr);
    pAdd(out, table, "queueShake", c->queueShake != nullptr);
    pAdd(out, table, "queueAllegiance", c->queueAllegiance != nullptr);
    pAdd(out, table, "queueEffectGhost", c->queueEffectGhost != nullptr);
    pAdd(out, table, "setMarkValue", c->setMarkValue != nullptr);
    pAdd(out, table, "setGadgetTeam", c->setGadgetTeam != nullptr);
    pAdd(out, table, "placeMannequin", c->placeMannequin != nullptr);
    pAdd(out, table, "dressMannequin", c->dressMannequin != nullptr);
    pAdd(out, table, "removeMannequin", c->removeMannequin != nullptr);
    pAdd(out, table, "queueCompositeRelease", c->queueCompositeRelease != nullptr);
    pAdd(out, table, "queueNumberText", c->queueNumberText != nullptr);
    pAdd(out, table, "queueValueText", c->queueValueText != nullptr);
    pAdd(out, table, "queuePointEffect", c->queuePointEffect != nullptr);
    pAdd(out, table, "playGadgetLaunch", c->playGadgetLaunch != nullptr);
    pAdd(out, table, "queueGadgetLaunch", c->queueGadgetLaunch != nullptr);
    pAdd(out, table, "queueGadgetImpact", c->queueGadgetImpact != nullptr);
}

// ---- The run -------------------------------------------------------------------------

constexpr uint32_t kWidth = 320, kHeight = 240;
// The text file of every language (file 0: string ids 0 to 1023), and the
// string the waiting frame asks for.
constexpr uint32_t kTextFile = 0x3101;
constexpr uint32_t kStringId = 5;
constexpr char16_t kString[] = u"Welcome to the local world";
constexpr uint32_t kTextWord = 77;

struct RunState {
    ZvSteps program{};        // the program's steps, before the test's replacements
    UiStartHooks hooks{};     // the program's UI hooks, as the UI start left them
    std::vector<Slot> slots;  // the walk, taken in the running context
    bool broadcastsOurs = false;
    uint32_t languageFile = 0;  // the table's text file of language 0 at the UI start
    HArchive archive = nullptr;
    uint32_t deviceId = 0;
    std::atomic<uint32_t> started{0};
    std::atomic<uint32_t> fileAsked{0}, fileServed{0}, delivered{0};
    std::atomic<uint32_t> updates{0}, polls{0}, clocks{0};
    std::mutex traceLock;
    std::vector<std::string> trace;  // the start-up's direct steps, in their order
    std::u16string text;
};
RunState* g_run = nullptr;

void pPutFile(FileId id, const std::vector<uint8_t>& data) {
    HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, data.data(), uint32_t(data.size())), 1u);
    HandleClose(f);
}

void pPut32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The game-rule table file (format of ConstTable.h, written here byte by
// byte): a text language table whose every language reads kTextFile.
std::vector<uint8_t> pTableFile() {
    std::vector<uint8_t> f = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
    pPut32(f, 8);
    pPut32(f, 1);  // format version
    pPut32(f, 1);  // data revision
    const uint8_t id[4] = {'T', 'L', 'N', 'G'};
    f.insert(f.end(), id, id + 4);
    pPut32(f, 8 + 18 * 99 * 4);
    pPut32(f, 99);  // words per row
    pPut32(f, 18);  // rows: languages 0 to 17
    for (uint32_t language = 0; language < 18; ++language) {
        pPut32(f, kTextFile);
        for (int w = 1; w < 99; ++w) pPut32(f, 0);
    }
    return f;
}

// A text file of 1024 records: empty ones, and kString as plain UTF-16
// (character base 0, 16 bits a code) at kStringId.
std::vector<uint8_t> pTextFile() {
    std::vector<uint8_t> f;
    for (uint32_t s = 0; s < 1024; ++s) {
        const uint32_t chars = s == kStringId ? uint32_t(std::size(kString) - 1) : 0;
        const uint32_t size = 6 + 2 * chars;
        f.push_back(uint8_t(size));
        f.push_back(uint8_t(size >> 8));
        f.push_back(0);
        f.push_back(0);  // character base 0
        f.push_back(16);
        f.push_back(0);
        for (uint32_t i = 0; i < chars; ++i) {
            f.push_back(uint8_t(kString[i]));
            f.push_back(uint8_t(kString[i] >> 8));
        }
    }
    return f;
}

// The file servers behind the download front end: a request is remembered,
// and the text file "arrives" at a later update of the front end.
uint32_t pRequestFiles(const uint32_t* ids, uint32_t count, uint32_t) {
    for (uint32_t i = 0; i < count; ++i)
        if (ids[i] == kTextFile) g_run->fileAsked = 1;
    return 1;
}
uint32_t pRequestState(uint32_t) { return FC_STATE_DONE; }
void pCancel(uint32_t) {}
void pSetMode(uint32_t) {}
uint32_t pUpdate() {
    ++g_run->updates;
    if (g_run->fileAsked && !g_run->fileServed) {
        pPutFile(kTextFile, pTextFile());
        g_run->fileServed = 1;
    }
    return 0;
}

uint32_t pWaiterProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_TEXT_DECODED) {
        const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
        if (d->word == kTextWord) {
            g_run->text = d->text;
            g_run->delivered = 1;
        }
        return 1;
    }
    return FrDefProc(msg, w, l);
}

// What the account screens reach of the program: its logout (their server
// client calls are their own when the table leaves them empty).
void pWalk(const ActAccountHooks& t, std::vector<Slot>* out) {
    pAdd(out, "ActAccountHooks", "logout", t.logout != nullptr);
}
static_assert(sizeof(ActSkillOfferHooks) == 1 * sizeof(void*),
              "a slot of ActSkillOfferHooks is not walked");
void pWalk(const ActSkillOfferHooks& t, std::vector<Slot>* out) {
    const char* const table = "ActSkillOfferHooks";
    pAdd(out, table, "description", t.description != nullptr);
}
// The screens of later families that the game root opens.
static_assert(sizeof(UiGameHooks) == 1 * sizeof(void*), "a slot of UiGameHooks is not walked");
void pWalk(const UiGameHooks& t, std::vector<Slot>* out) {
    pAdd(out, "UiGameHooks", "storeProc", t.storeProc != nullptr);
}
// What the options pages reach beyond the UI.
static_assert(sizeof(UiOptionsHooks) == 6 * sizeof(void*),
              "a slot of UiOptionsHooks is not walked");
void pWalk(const UiOptionsHooks& t, std::vector<Slot>* out) {
    const char* const table = "UiOptionsHooks";
    pAdd(out, table, "mapGetPref", t.mapGetPref != nullptr);
    pAdd(out, table, "mapSetPref", t.mapSetPref != nullptr);
    pAdd(out, table, "mapApplyPrefs", t.mapApplyPrefs != nullptr);
    pAdd(out, table, "shadowGet", t.shadowGet != nullptr);
    pAdd(out, table, "shadowSet", t.shadowSet != nullptr);
    pAdd(out, table, "postProcRunning", t.postProcRunning != nullptr);
}

// What the UI shell reaches of the game view, and the view of the camera and map.
static_assert(sizeof(UiGmApi) == 9 * sizeof(void*), "a slot of UiGmApi is not walked");
void pWalk(const UiGmApi& t, std::vector<Slot>* out) {
    const char* const table = "UiGmApi";
    pAdd(out, table, "viewProc", t.viewProc != nullptr);
    pAdd(out, table, "camGetDefaultView", t.camGetDefaultView != nullptr);
    pAdd(out, table, "skillImageCacheAddRef", t.skillImageCacheAddRef != nullptr);
    pAdd(out, table, "skillImageCacheRelease", t.skillImageCacheRelease != nullptr);
    pAdd(out, table, "skillImageCacheTrim", t.skillImageCacheTrim != nullptr);
    pAdd(out, table, "loadingProc", t.loadingProc != nullptr);
    pAdd(out, table, "dnStatEnable", t.dnStatEnable != nullptr);
    pAdd(out, table, "dnStatProc", t.dnStatProc != nullptr);
    pAdd(out, table, "viewGetStartPosition", t.viewGetStartPosition != nullptr);
}
static_assert(sizeof(GmViewSkillCalls) == 5 * sizeof(void*),
              "a slot of GmViewSkillCalls is not walked");
void pWalk(const GmViewSkillCalls& t, std::vector<Slot>* out) {
    const char* const table = "GmViewSkillCalls";
    pAdd(out, table, "useSlot", t.useSlot != nullptr);
    pAdd(out, table, "resetGroups", t.resetGroups != nullptr);
    pAdd(out, table, "refreshGroups", t.refreshGroups != nullptr);
    pAdd(out, table, "attributeChanged", t.attributeChanged != nullptr);
    pAdd(out, table, "playerUpdated", t.playerUpdated != nullptr);
}

// The game view's window rows, panes and start-menu icons, filled for the
// modules this program has.
void pWalkGameView(std::vector<Slot>* out) {
    for (uint32_t row = 0; row < GM_VIEW_WINDOW_ROWS; ++row)
        pAdd(out, "GmWindowTable", ("row" + std::to_string(row)).c_str(),
             GmWindowTableRow(row).proc != nullptr);
    uint32_t count = 0;
    const GmViewPaneSlot* panes = GmViewPaneSlots(&count);
    for (uint32_t i = 0; i < count; ++i)
        pAdd(out, "GmViewPanes", panes[i].name, GmViewGetChildProc(panes[i].childId) != nullptr);
    for (uint32_t popup = 0; popup < GM_POPUPS; ++popup)
        pAdd(out, "GmViewPopups", ("popup" + std::to_string(popup)).c_str(),
             GmViewGetPopupProc(popup) != nullptr);
}

// The start handler's last step: the UI runs and the root exists.
void pStarted() {
    RunState& r = *g_run;
    pWalk(UiGetStartHooks(), &r.slots);
    pWalk(DnServicesTable(), &r.slots);
    pWalk(GrBackEndTable(), &r.slots);
    pWalk(SndDeviceTable(), &r.slots);
    pWalk(CtlEditGetServices(), &r.slots);
    pWalk(FrDriverGetSteps(), &r.slots);
    pWalkBroadcasts(&r.slots);
    pWalkViewCalls(&r.slots);
    pWalk(ActAccountGetHooks(), &r.slots);
    pWalk(ActSkillOfferGetHooks(), &r.slots);
    pWalk(UiOptionsGetHooks(), &r.slots);
    pWalk(UiGmApiGet(), &r.slots);
    pWalk(GmViewGetSkillCalls(), &r.slots);
    pWalkGameView(&r.slots);
    pWalk(UiGameGetHooks(), &r.slots);
    r.broadcastsOurs = GameGetBroadcast() == ZvGameBroadcast;
    r.languageFile = ConstTableRow(CONST_TABLE_TEXT_LANGUAGE, 0)[0];
    // The per-frame work stays the program's; the counters only watch it.
    r.hooks = UiGetStartHooks();
    UiStartHooks watched = r.hooks;
    watched.downloadTick = [] { g_run->hooks.downloadTick(); };
    watched.serverTick = [] {
        ++g_run->polls;
        g_run->hooks.serverTick();
    };
    watched.textSetClock = [](uint32_t ms) {
        ++g_run->clocks;
        g_run->hooks.textSetClock(ms);
    };
    UiSetHooksPart(&UiHooks::start, &watched);
    // A frame that waits for a text of a file not yet in the archive.
    const FrameId root = FrGetChild(0, 0);
    const FrameId waiter = FrCreate(root, 0, 60, pWaiterProc, 0, nullptr);
    FrRequestText(waiter, TextEncodeId(kStringId), kTextWord);
    r.started = 1;
}

}  // namespace

TEST(ZvProgramWin, RunsItsWiringAgainstTheLocalWorld) {
    RunState run;
    g_run = &run;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    CLwGame game;
    ASSERT_TRUE(game.Start());
    const std::string settings = "zv-settings 1\n" + game.Settings();
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(settings.data(), uint32_t(settings.size()), &bad)) << bad;
    ASSERT_EQ(ZvSettingsApply(), 0u);

    run.archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(run.archive);
    pPutFile(ZV_GAME_TABLE_FILE, pTableFile());
    ASSERT_TRUE(ZvTestPutCompositeFile());
    DnHooks dn{};
    dn.requestFiles = pRequestFiles;
    dn.cancelRequest = pCancel;
    dn.getRequestState = pRequestState;
    dn.setMode = pSetMode;
    dn.update = pUpdate;
    DnSetHooks(&dn);

    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
    MainCliSetHooks(nullptr);
    // The options as this test gives them (an earlier test's command line,
    // "authsrv" among it, must not point the client elsewhere).
    ParamShutdown();
    ParamSetFlag(PARAM_NOSOUND, 1);
    ParamSetFlag(PARAM_WINDOWED, 1);

    // The id this machine's adapter reports, as the local world tells the program.
    ZvSteps steps = ZvDefaultSteps();
    ZvWireProgram(&steps);
    {
        HGrDevice probe = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
        ASSERT_NE(probe, nullptr) << "no Direct3D 9 (Mesa for Wine's side missing?)";
        GrDevSelectMode(probe, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(probe));
        run.deviceId = GrDevGetModeSetting(probe, GR_MODE_WINDOWED, GR_SET_CAPS0);
        HandleClose(probe);
    }
    run.program = steps;
    // What needs an installed machine.
    steps.parseParams = [] {};
    steps.installCheck = nullptr;
    steps.getTerritory = nullptr;
    steps.setTerritory = nullptr;
    steps.dnInitialize = [] { return 1u; };
    steps.dnStart = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; };
    steps.dnShutdown = nullptr;
    steps.fcSrvGetPort = [] { return 6112u; };  // the port a started file client keeps
    steps.dnCloseSplash = pStarted;
    steps.trace = [](const char* step) {
        std::lock_guard<std::mutex> lock(g_run->traceLock);
        g_run->trace.push_back(step);
    };
    // A small window on the display, with the adapter known.
    steps.uiInit = [](LogQueueRec** reader, ClientConfig* config) -> uint32_t {
        PrSetNumber(12, g_run->deviceId);
        PrSetFlag(46, 1);
        PrSetNumber(32, kWidth);
        PrSetNumber(33, kHeight);
        return g_run->program.uiInit(reader, config);
    };
    ZvStateInit(&steps);

    std::atomic<bool> done{false};
    // A bounded guard: a hang ends the program with a failure code.
    std::thread guard([&] {
        for (int i = 0; i < 1200 && !done.load(); ++i) Sleep(100);
        if (!done.load()) {
            std::fputs("ZvProgramWin: the run did not end\n", stderr);
            std::_Exit(3);
        }
    });
    std::thread asker([&] {
        for (int i = 0; i < 900; ++i) {
            if (run.started && run.delivered && game.AuthGreeted() > 0 && run.polls > 0) break;
            Sleep(50);
        }
        EvtRequestQuit();
    });
    const int rc = ZvRun();
    done.store(true);
    asker.join();
    guard.join();
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(run.started.load(), 1u) << "the start handler did not reach its end";

    // The walk: empty only where a later module is named.
    uint32_t waitingCount = 0;
    const ZvWaitingSlot* waiting = ZvWaitingList(&waitingCount);
    for (const Slot& s : run.slots) {
        const char* module = ZvWaitingFor(s.name.c_str());
        if (!s.filled)
            EXPECT_NE(module, nullptr) << s.name << " is empty and on no waiting list";
        else
            EXPECT_EQ(module, nullptr) << s.name << " is filled but waits for " << module;
    }
    for (uint32_t i = 0; i < waitingCount; ++i) {
        bool walked = false;
        for (const Slot& s : run.slots) walked |= s.name == waiting[i].slot;
        EXPECT_TRUE(walked) << waiting[i].slot << " is on the waiting list but no table has it";
        EXPECT_STRNE(waiting[i].module, "");
    }
    EXPECT_TRUE(run.broadcastsOurs);
    // The start-up's direct steps in their order; the agent presentation
    // waits for a game world (none was entered here) and the quit leaves it
    // stopped.
    EXPECT_EQ(
        run.trace,
        (std::vector<std::string>{
            "urlSetLanguage", "crashSetText", "logQueueOpen", "setFrameRate", "prLoad", "getConfig",
            "startContext", "randomSeed", "textSetBuiltinTable", "modelSetClientMode", "cpsInit",
            "avShutdown", "agWorldReleaseAll", "cpsCloseAll", "modelShutdown", "logQueueClose"}));
    EXPECT_FALSE(AvIsStarted());
    // Every family registered its rows and children: each window row of the
    // game view has its procedure, and so has each named child.
    for (uint32_t row = 0; row < GM_VIEW_WINDOW_ROWS; ++row)
        EXPECT_NE(GmWindowTableRow(row).proc, nullptr) << "window row " << row;
    for (const uint32_t child : {GM_CHILD_CINEMATIC,        GM_CHILD_CREDITS_ROLL,
                                 GM_CHILD_CREDITS_WINDOW,   GM_CHILD_BOOK,
                                 GM_CHILD_BUNDLE,           GM_CHILD_CHAT,
                                 GM_CHILD_COMPASS,          GM_CHILD_DAMAGE_MONITOR,
                                 GM_CHILD_EFFECTS,          GM_CHILD_DOWNLOAD_STATUS,
                                 GM_CHILD_LEVEL_PROGRESS,   GM_CHILD_MISSION_PROGRESS,
                                 GM_CHILD_MISSION_STATUS,   GM_CHILD_OBSERVE_AUTO,
                                 GM_CHILD_OBSERVED_PARTIES, GM_CHILD_PARTY,
                                 GM_CHILD_PARTY_REDIRECT,   GM_CHILD_BLURB,
                                 GM_CHILD_SCORE_SUMMARY,    GM_CHILD_SKILL_BAR,
                                 GM_CHILD_SKILL_MONITOR,    GM_CHILD_SKILL_UPKEEP,
                                 GM_CHILD_SKILL_WARMUP,     GM_CHILD_STAT_ENERGY,
                                 GM_CHILD_STAT_HEALTH,      GM_CHILD_START_MENU_BAR,
                                 GM_CHILD_TARGET,           GM_CHILD_WEAPON_BAR,
                                 GM_CHILD_MISSION_MAP})
        EXPECT_NE(GmViewGetChildProc(child), nullptr) << "view child " << child;
    // Children that share a procedure: the effect and upkeep monitors.
    EXPECT_EQ(GmViewGetChildProc(GM_CHILD_EFFECTS), GmViewGetChildProc(GM_CHILD_SKILL_UPKEEP));

    // The auth server greeted the client, the game-rule table was read at the
    // UI start, the root's per-frame pass ran the front end, the server client
    // and the text clock, and the text file that arrived later reached its frame.
    EXPECT_GE(game.AuthGreeted(), 1u);
    EXPECT_EQ(run.languageFile, kTextFile);
    EXPECT_GT(run.updates.load(), 0u);
    EXPECT_GT(run.polls.load(), 0u);
    EXPECT_GT(run.clocks.load(), 0u);
    EXPECT_EQ(run.fileAsked.load(), 1u);
    EXPECT_EQ(run.fileServed.load(), 1u);
    EXPECT_EQ(run.delivered.load(), 1u);
    EXPECT_EQ(run.text, std::u16string(kString));
    // At quit the server client closed its auth connection.
    for (int i = 0; i < 100 && game.AuthClosed() == 0; ++i) Sleep(50);
    EXPECT_GE(game.AuthClosed(), 1u);

    ParamShutdown();
    ZvStateShutdown();
    MainCliShutdownState();
    EvtSchedulerReset();
    game.Stop();
    FrModelFlushTextures();
    FrFontShutdown();
    EvtGrShutdown();
    FrSetDriverSteps(nullptr);
    UiSetHooksPart(&UiHooks::start, nullptr);
    DnSetHooks(nullptr);
    DnSetServices(nullptr);
    ConstTableReset();
    CfgSettingsShutdown();
    GcConnForgetAuthServer();
    MsgKeyBlockSet(nullptr);
    TvkSetPublicKey(nullptr);
    DiagResetSettings();
    ZvTestShutdownGraphics();
    CpsDataShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(run.archive);
    InInstallShutdown();
    DnSetEnabled(false);
    WSACleanup();
    g_run = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}
