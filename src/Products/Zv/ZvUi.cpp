// Fills the UI shell's table (UiHooks) with the modules this program has, and
// the text cache's access to the archive (TextFileAccess).
#include "Products/Zv/ZvUi.h"
#include "Products/Zv/ZvStartup.h"

#include "Products/Zv/Chat/ChatRegister.h"
#include "Products/Zv/Gm/GmRegister.h"
#include "Products/Zv/Gu/GuRegister.h"
#include "Products/Zv/Inv/InvRegister.h"
#include "Products/Zv/Map/MapRegister.h"
#include "Products/Zv/Pt/PtRegister.h"
#include "Products/Zv/Sk/SkRegister.h"
#include "Products/Zv/Vn/VnRegister.h"
#include "Products/Zv/Win/WinRegister.h"

#include <iterator>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvShadow.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gm/GmDownload.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmLoading.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Inv/TemplatesStorageMenu.h"
#include "Products/Zv/Pt/ObContext.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Pregame/PregameHooks.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiLoginAuth.h"
#include "Products/Zv/Pregame/UiSkillOffer.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Products/Zv/Win/AtnContext.h"
#include "Products/Zv/Bk/BkRegister.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiHooks.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/ZvModel.h"
#include "Products/Zv/ZvNet.h"
#include "client/core/WebPage.h"
#include "client/game/CommCli.h"
#include "client/game/ConstText.h"
#include "client/game/Chat.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kChatChannelLocal = 2;

// Text files still being read from the archive. The archive reads a stream
// only while it is open, so a file stays open until its data is ready.
struct PendingTextFile {
    FileId id;
    HFile file;
};

Array<PendingTextFile>& pPendingTextFiles() {
    static Array<PendingTextFile> s;
    return s;
}

// A text file of the archive once its data is there.
uint32_t pReadTextFile(const char16_t* fileName, Array<uint8_t>& data) {
    Array<PendingTextFile>& pending = pPendingTextFiles();
    const FileId id = FileNameToId(fileName);
    uint32_t slot = pending.Count();
    for (uint32_t i = 0; i < pending.Count() && id != 0; ++i)
        if (pending[i].id == id) slot = i;
    HFile file =
        slot < pending.Count() ? pending[slot].file : FileOpen(fileName, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return 0;
    if (!FileIsReady(file)) {
        if (slot == pending.Count() && id != 0)
            pending.Append(PendingTextFile{id, file});
        else if (id == 0)
            HandleClose(file);
        return 0;
    }
    if (slot < pending.Count()) pending.RemoveUnordered(slot);
    uint32_t ok = 0;
    uint32_t size = 0;
    const void* bytes = FileLockData(file, &size);
    if (bytes != nullptr) {
        data.Clear();
        data.Append(static_cast<const uint8_t*>(bytes), size);
        FileUnlockData(file, bytes);
        ok = 1;
    }
    HandleClose(file);
    return ok;
}

// Font rows: {set, size class, index, flag word, cell width, cell height,
// range count, then per range {first code, end code, range file id}}.
constexpr uint32_t kFontRanges = 4;
constexpr uint32_t kFontSets = 18;  // one per text language
constexpr uint32_t kFontSizeClasses = 4;

// Why a font row cannot be registered (the table file is outside input), or
// null when it can.
const char* pFontRowFault(const uint32_t* row, const uint32_t* earlier, uint32_t earlierCount) {
    if (row[0] >= kFontSets) return "set out of range";
    if (row[1] >= kFontSizeClasses) return "size class out of range";
    if (row[2] >= CONST_FONT_COUNT) return "index out of range";
    if (row[4] == 0 || row[4] > 256 || row[5] > 256) return "cell size out of range";
    if (row[6] > kFontRanges) return "more than four ranges";
    for (uint32_t k = 0; k < row[6]; ++k) {
        const uint32_t* r = row + 7 + 3 * k;
        if (r[0] >= r[1] || r[1] > 0x10000 || r[2] == 0) return "a bad range";
    }
    for (uint32_t i = 0; i < earlierCount; ++i) {
        const uint32_t* e = ConstFontGet(earlier[i]);
        if (e[0] == row[0] && e[1] == row[1] && e[2] == row[2]) return "defined twice";
    }
    return nullptr;
}

// Names of the text styles 0-11, by which markup names them ("$BODY").
const char16_t* const kStyleNames[] = {
    u"BODY",       u"BODY_EMPHASIS",    u"BODY_DEEMPHASIS",
    u"CONTROL",    u"CONTROL_DISABLED", u"CONTROL_HIGHLIGHT",
    u"TITLEBAR",   u"HEADER_1",         u"HEADER_2",
    u"BANNER_SUB", u"BANNER",           u"CINECAPTION",
};

}  // namespace

void ZvUiRegisterFonts() {
    uint32_t defined[CONST_FONT_COUNT];
    uint32_t count = 0;
    for (uint32_t i = 0; i < CONST_FONT_COUNT; ++i) {
        const uint32_t* row = ConstFontGet(i);
        if (row[5] == 0) continue;  // an empty row
        if (const char* fault = pFontRowFault(row, defined, count)) {
            LogPrintfA(kLogError, "Zv: font row %u skipped: %s", i, fault);
            continue;
        }
        char16_t names[kFontRanges][4];
        const char16_t* list[kFontRanges];
        uint32_t ranges[kFontRanges][2];
        for (uint32_t k = 0; k < row[6]; ++k) {
            const uint32_t* r = row + 7 + 3 * k;
            FileMakeName(r[2], names[k]);
            list[k] = names[k];
            ranges[k][0] = r[0];
            ranges[k][1] = r[1];
        }
        const uint32_t cell[2] = {row[4], row[5]};
        FrFontDefine(row[0], row[1], row[2], row[3], cell, row[6], list, ranges);
        defined[count++] = i;
    }
    // Fonts made before the rows were known are made again from them.
    FrFontReleaseAll();
}

void ZvUiRegisterTextStyles() {
    for (uint32_t i = 0; i < CONST_TEXT_STYLE_COUNT; ++i) {
        // {font index, run flags, red, green, blue, alpha, 0}; alpha 0: no style.
        const uint32_t* row = ConstTxtStyleGet(i);
        const uint32_t alpha = row[5] & 0xFF;
        if (alpha == 0) continue;
        const uint32_t colour =
            alpha << 24 | (row[2] & 0xFF) << 16 | (row[3] & 0xFF) << 8 | (row[4] & 0xFF);
        const char16_t* name = i < std::size(kStyleNames) ? kStyleNames[i] : nullptr;
        FrTextDefineStyle(i, row[0], row[1], &colour, name);
    }
}

void ZvUiPostPlayTime(uint32_t textId, uint32_t minutes) {
    ConstEncodedText played = ConstTimeFormatDuration(minutes * 60);
    if (played == nullptr) return;
    CommCliPostMessage(kChatChannelLocal, TextEncodeFmt(textId, TEXT_PARAM_TEXT1, played, 0u));
}

void ZvUiTextClock(uint32_t ms) { TextPump(ms); }

void ZvUiLogout() {
    ChatStop();
    GcLogout();
}

void ZvUiSetMarkupImages(const char16_t* fileName) {
    if (fileName == nullptr) {
        CtlTextMlSetBullet(nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // A 16 x 16 unit image, the whole sheet (view size as a fraction of the
    // texture), lowered by 3 units.
    const float size[2] = {16, 16}, viewPos[2] = {0, 0}, viewSize[2] = {1, 1}, offset[2] = {0, 3};
    CtlTextMlSetBullet(fileName, size, viewPos, viewSize, offset);
}

namespace {

// The agents' shadow quality, as the options pages set and read it.
void pShadowSet(uint32_t quality) { AvPrefSetShadowQuality(nullptr, quality); }
uint32_t pShadowGet() { return AvPrefGetShadowQuality(nullptr); }

// The configuration's view preferences as the graphics page applies them:
// the agents' shadow quality, reflections and terrain quality, then the map
// applies its preferences.
void pApplyViewConfig(const ClientConfig* config) {
    pShadowSet(config->shadowQuality);
    MapSetPref(MAP_PREF_REFLECTION, config->reflections);
    MapSetPref(MAP_PREF_TERRAIN_DETAIL, config->terrainQuality);
    MapApplyPrefs();
}

// The account's contexts: the district counts, the in-game UI context, the
// guild context and the tournament context that live with it.
void pContextsCreate() {
    UiDistrictCountsCreate();
    GmContextCreate();
    GuildContextCreate();
    AtnContextCreate();
    ObContextCreate();
}
void pContextsDestroy() {
    UiDistrictCountsDestroy();
    GmContextDestroy();
    GuildContextDestroy();
    AtnContextDestroy();
    ObContextDestroy();
}
void pContextsReset() {
    UiDistrictCountsClear();
    GmContextReset();
    GuildContextReset();
    AtnContextReset();
    ObContextReset();
}

// A tabard's picture: the cape painted by the composite module (in full or
// at half quality), in the base word's team colour when there is no cape;
// the upper half of its alpha carries the shape and is unpacked.
HHandle pTabardEmblem(uint32_t base, const uint32_t* cape, uint32_t full) {
    const uint32_t quality = full ? 0 : 1;
    HGrTexture texture = CpsCreateCapeTexture(quality);
    if (!texture) return nullptr;
    if (cape) {
        const CpsCapeEmblem e{cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
        CpsPaintCapeTexture(texture, quality, &e, 0);
    } else {
        CpsPaintCapeTexture(texture, quality, nullptr, base >= 1 && base <= 7 ? base : 7);
    }
    GrTextureUnpackAlpha(texture, 1);
    return texture;
}

uint32_t pTabardPrecache(HHandle material) {
    return GrDevPrecacheMaterial(nullptr, material) ? 1u : 0u;
}

}  // namespace

UiStartHooks ZvUiStartHooks() {
    UiStartHooks h{};
    h.downloadTick = ZvNetDownloadTick;
    h.serverTick = ZvNetServerTick;
    h.textSetClock = ZvUiTextClock;
    h.postPlayTime = ZvUiPostPlayTime;
    h.setMarkupImages = ZvUiSetMarkupImages;
    h.registerFonts = ZvUiRegisterFonts;
    h.registerTextStyles = ZvUiRegisterTextStyles;
    h.applyViewConfig = pApplyViewConfig;
    h.postProcStart = PostProcInit;
    h.postProcStop = PostProcShutdown;
    // The impostor atlas joins the model start when impostors are built.
    h.impostorStart = ZvModelStart;
    h.impostorStop = ZvModelStop;
    h.agentsHideAll = AvHideAll;
    h.agentsShowAll = AvShowAll;
    h.agentsFrame = AvFrame;
    // The game root and the top-level flow below the root frame.
    h.gameRootProc = UiGameProc;
    // The options window the root opens on the options keys.
    h.contextsCreate = pContextsCreate;
    h.contextsDestroy = pContextsDestroy;
    h.contextsReset = pContextsReset;
    return h;
}

namespace {

// The camera's default view and the view's start position in the shapes the
// game root asks for.
void pCamDefaultView(const float point[3], float eye[3], float yaw, float lookAt[3]) {
    Vector3 e{}, l{};
    GmCamGetDefaultView(Vector2{point[0], point[1]}, &e, yaw, &l);
    eye[0] = e.x, eye[1] = e.y, eye[2] = e.z;
    lookAt[0] = l.x, lookAt[1] = l.y, lookAt[2] = l.z;
}
uint32_t pViewStart(uint32_t position, float point[3], uint32_t size, float direction[3]) {
    Vector3 p{}, d{};
    if (!GmViewGetStartPosition(position, &p, size, &d)) return 0;
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    direction[0] = d.x, direction[1] = d.y, direction[2] = d.z;
    return 1;
}

}  // namespace

UiGmApi ZvUiGmApi() {
    UiGmApi a{};
    a.viewProc = GmViewProc;
    a.camGetDefaultView = pCamDefaultView;
    a.skillImageCacheAddRef = GmCtlSkImageCacheAddRef;
    a.skillImageCacheRelease = GmCtlSkImageCacheRelease;
    a.skillImageCacheTrim = GmCtlSkImageCacheTrimTo;
    a.loadingProc = LdFrame;
    a.dnStatEnable = DnStatEnable;
    a.dnStatProc = DnStat;
    a.viewGetStartPosition = pViewStart;
    return a;
}

GmViewSkillCalls ZvUiGmSkillCalls() {
    GmViewSkillCalls c{};
    c.useSlot = GmSkUseSlot;
    c.resetGroups = GmCtlSkListResetGroups;
    c.refreshGroups = GmCtlSkListRefreshGroups;
    c.attributeChanged = GmCtlSkListAttributeChanged;
    c.playerUpdated = GmCtlSkListPlayerUpdated;
    return c;
}

UiScreenHooks ZvUiScreenHooks() {
    UiScreenHooks h{};
    h.mapGetPref = MapGetPref;
    h.mapSetPref = MapSetPref;
    h.mapApplyPrefs = MapApplyPrefs;
    h.shadowGet = pShadowGet;
    h.shadowSet = pShadowSet;
    return h;
}

void ZvUiInstall() {
    // The UI shell's table: its start-up and screenshot parts stay as the
    // caller set them (the platform's alerts, window and folders).
    UiHooks ui = UiGetHooks();
    ui.error = {ActDlgAuth};
    // The pregame screens' table: what they reach of the program (the logout
    // stops the chat first; the network diagnostic's window), the game root's
    // store (its child 4) and the account samples' skill descriptions. Their
    // other members stay empty: the screens call the server client themselves.
    PregameHooks pregame = PregameGetHooks();
    pregame.login.logout = ZvUiLogout;
    pregame.login.runNetDiag = ZvRunNetDiag;
    pregame.account.logout = ZvUiLogout;
    pregame.game = {CStoreRoot};
    pregame.skillOffer = {GmSkGetDescriptionRange};
    PregameSetHooks(&pregame);
    // Item icons are built by the composite icon builder.
    static const UiIconLoaders kIcons = {CpsLoadItemUiTexture, nullptr, nullptr, nullptr};
    UiIconSetDefaultLoaders(&kIcons);
    // The game root opens the game view, places the camera and counts the skill images.
    static const UiGmApi kGmApi = ZvUiGmApi();
    UiGmApiSet(&kGmApi);
    // The game view's slot keys and the skill lists' group memory are the skills family's.
    static const GmViewSkillCalls kSkills = ZvUiGmSkillCalls();
    GmViewSetSkillCalls(&kSkills);
    // Each family fills the game view's rows and children of its windows; the
    // others wait (ZvWaiting).
    GmRegisterRows();
    ChatRegisterRows();
    MapRegisterRows();
    PtRegisterRows();
    WinRegisterRows();
    VnRegisterRows();
    GuRegisterRows();
    InvRegisterRows();
    SkRegisterRows();
    BkRegisterRows();
    GmDeckBuilderSetStorageMenuProc(TemplatesStorageMenu);
    // The graphics page's quality choices reach the map, the agents' shadows
    // and post-processing.
    ui.options = {MapGetPref, MapSetPref, MapApplyPrefs,
                  pShadowGet, pShadowSet, PostProcIsInitialised};
    // Tabards are painted by the composite module and prepared on the default device.
    ui.tabard = {pTabardEmblem, pTabardPrecache, nullptr};
    UiSetHooks(&ui);
}

void ZvUiInstallTextFiles() {
    // Files an earlier start left open are opened again from the archive in effect.
    for (PendingTextFile& p : pPendingTextFiles()) HandleClose(p.file);
    pPendingTextFiles().Clear();
    static const TextFileAccess kFiles = {FileNameToId, pReadTextFile};
    TextSetFileAccess(&kFiles);
}
