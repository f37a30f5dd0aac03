/*
 * Brings the user interface up and down and offers small services to its windows. UiStart
 * allocates the account context, gets a device from UiCreateDevice, lets UiCheckVideoCard judge
 * it, and only then starts the frame system, language, sound and layout on top; UiStop takes these
 * down again. Module state is one heap object reached through pState, and parts outside this
 * module are called through the start hooks. State queries and web links travel as frame
 * broadcasts, so UiGetState and the UiUrl functions need a running frame system.
 */
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiHooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"

namespace {

constexpr uint32_t kEvtDriverError = 8;
// The highest key UiUrlOpen accepts; keys start at 1.
constexpr uint32_t kWebLinkLast = 51;
constexpr uint32_t kUrlChars = 256;

// Preferences the start reads.
constexpr uint32_t kPrFullscreenGamma = 8;
// Holds the adapter id seen by the last check, so UiCheckVideoCard can tell a changed card from a
// known one.
constexpr uint32_t kPrLastDevice = 12;
constexpr uint32_t kPrRefresh = 13;
constexpr uint32_t kPrScreenSizeY = 15;
constexpr uint32_t kPrTexFilterMode = 23;
constexpr uint32_t kPrWindowPosX = 30;
constexpr uint32_t kPrWindowPosY = 31;
constexpr uint32_t kPrWindowSizeX = 32;
constexpr uint32_t kPrWindowSizeY = 33;
constexpr uint32_t kPrChoiceMultiSample = 1;
constexpr uint32_t kPrChoiceShaderQuality = 3;
constexpr uint32_t kPrFlagWindowed = 46;
constexpr uint32_t kPrFlagVerticalSync = 65;

constexpr uint32_t kLayoutFormFile = 96337;
// Display setting 13: the texture level of detail.
constexpr uint32_t kSetTextureLod = 13;
constexpr uint32_t kMarkupImageFile = 192402;

struct UiStartState {
    UiContext* context = nullptr;
    uint32_t started = 0;
};

// A non-null context marks the UI as started: UiStart asserts that it is null, and UiStop sets it
// back to null.
UiStartState& pState() {
    static UiStartState* state = new UiStartState;  // lives past static destruction
    return *state;
}

const UiStartHooks& pHooks() { return UiGetHooks().start; }

void pAlertShow(const char* message, uint32_t link) {
    const UiStartHooks& h = pHooks();
    if (h.alertShow)
        h.alertShow(message, link);
    else
        LogPrintfA(2, "UiStart: %s", message ? message : "");
}

// With no hook the answer is "No", so a card that needs the question ends the start.
bool pAlertAsk(const char* message, const char* question, uint32_t link) {
    const UiStartHooks& h = pHooks();
    if (h.alertAsk) return h.alertAsk(message, question, link);
    LogPrintfA(2, "UiStart: %s (no one to ask: no)", message ? message : "");
    return false;
}

// One full-screen mode of the adapter: its key and the refresh rates listed for it.
struct UiDisplayMode {
    uint32_t width, height, depth;
    std::vector<uint32_t> refresh;  // ascending, no duplicates
};

// Asks the back end for modes by rising index until it reports no more, and folds entries that
// differ only in refresh rate into one. For example 800x600x24 at 75, 60 and 75 becomes one entry
// with the rates 60, 75.
std::vector<UiDisplayMode> pBuildModeTable(HGrDevice device) {
    std::vector<UiDisplayMode> table;
    uint32_t backEnd = GrDevGetBackEnd(device);
    uint32_t w = 0, h = 0, bits = 0, refresh = 0;
    for (uint32_t i = 0; GrDevEnumDisplayMode(backEnd, 0, i, &w, &h, &bits, &refresh); ++i) {
        auto it = std::find_if(table.begin(), table.end(), [&](const UiDisplayMode& m) {
            return m.width == w && m.height == h && m.depth == bits;
        });
        if (it == table.end()) {
            table.push_back(UiDisplayMode{w, h, bits, {}});
            it = table.end() - 1;
        }
        // Inserting at the lower bound keeps the rates sorted and unique; UiCreateDevice relies on
        // the order for its binary search.
        auto at = std::lower_bound(it->refresh.begin(), it->refresh.end(), refresh);
        if (at == it->refresh.end() || *at != refresh) it->refresh.insert(at, refresh);
    }
    return table;
}

// The device keeps separate settings for full screen and windowed. Writing both means the value
// still holds after a switch between them.
void pSetBoth(HGrDevice device, uint32_t id, uint32_t value) {
    GrDevSetModeSetting(device, GR_MODE_FULLSCREEN, id, value);
    GrDevSetModeSetting(device, GR_MODE_WINDOWED, id, value);
}

// Selecting only names the mode; the result tells whether the device accepted the settings stored
// for it.
bool pApply(HGrDevice device, uint32_t mode) {
    GrDevSelectMode(device, mode);
    return GrDevApplySettings(device);
}

// The last resort when the configured modes fail. It drops multisampling and the refresh rate,
// then tries full-screen sizes from largest to smallest and stops at the first that applies. It
// does so even if the user prefers a window, since the windowed mode has failed by then.
bool pFallback(HGrDevice device) {
    pSetBoth(device, GR_SET_MULTISAMPLE, 0);
    GrDevSetModeSetting(device, GR_MODE_FULLSCREEN, GR_SET_REFRESH, 0);
    struct Step {
        uint32_t width, height, depth;
    };
    static const Step kSteps[] = {
        {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16}, {640, 480, 16}};
    for (const Step& s : kSteps) {
        GrDevSetModeSetting(device, GR_MODE_FULLSCREEN, GR_SET_WIDTH, s.width);
        GrDevSetModeSetting(device, GR_MODE_FULLSCREEN, GR_SET_HEIGHT, s.height);
        GrDevSetModeSetting(device, GR_MODE_FULLSCREEN, GR_SET_BITS, s.depth);
        if (pApply(device, GR_MODE_FULLSCREEN)) return true;
    }
    return false;
}

// A run of device ids of one vendor, both ends included: first 0x0028 and last 0x002D cover
// 0x002A. A single card has first equal to last.
struct UiCardRange {
    uint32_t vendor, first, last;
};

// Cards in this table bring up the question at every start, because they are tested before the
// stored id.
const UiCardRange kAlwaysWarn[] = {
    {0x10DE, 0x0020, 0x0020}, {0x10DE, 0x0028, 0x002D}, {0x10DE, 0x002E, 0x002F},
    {0x10DE, 0x00A0, 0x00A0}, {0x5333, 0x8A26, 0x8A26}, {0x5333, 0x8D04, 0x8D04},
};
// Cards in this table bring up the question only when their id differs from the stored one.
const UiCardRange kKnownOld[] = {
    {0x1002, 0x4337, 0x4337}, {0x1002, 0x4C59, 0x4C5A}, {0x1002, 0x4C57, 0x4C57},
    {0x1002, 0x5159, 0x515A}, {0x1002, 0x5144, 0x5144}, {0x1002, 0x5157, 0x5157},
    {0x8086, 0x7800, 0x7800}, {0x8086, 0x7120, 0x712A}, {0x8086, 0x1132, 0x1132},
    {0x8086, 0x2562, 0x2562}, {0x8086, 0x3582, 0x3582}, {0x8086, 0x2572, 0x2572},
    {0x10DE, 0x0100, 0x010F}, {0x10DE, 0x0110, 0x011F}, {0x10DE, 0x0150, 0x015F},
};

template <size_t N>
bool pInTable(const UiCardRange (&table)[N], uint32_t vendor, uint32_t device) {
    for (const UiCardRange& r : table)
        if (r.vendor == vendor && device >= r.first && device <= r.last) return true;
    return false;
}

// The unsupported-card question: "Yes" restores the window and applies again.
uint32_t pWarnVideoCard(HGrDevice device) {
    uintptr_t window = GrDevGetWindow(device);
    if (window && pHooks().windowMinimize) pHooks().windowMinimize(window);
    if (!pAlertAsk(ConstTxtEmbGetText(57), ConstTxtEmbGetText(56), 2)) return 0;
    if (window && pHooks().windowRestore) pHooks().windowRestore(window);
    return GrDevApplySettings(device) ? 1u : 0u;
}

void pOnDriverError(const EvtDispatchInfo*, const void*) { UiOnDriverError(); }

// Volumes are stored in percent and handed on as fractions, so 75 becomes 0.75. The device
// argument is used only for the texture setting at the end.
void pApplyClientConfig(const ClientConfig* c, HGrDevice device) {
    if (pHooks().applyViewConfig) pHooks().applyViewConfig(c);
    SndSetGroupVolume(3, c->volMusic * 0.01f);
    SndSetGroupVolume(0, c->volBackground * 0.01f);
    SndSetGroupVolume(1, c->volEffect * 0.01f);
    SndSetGroupVolume(4, c->volDialog * 0.01f);
    SndSetGroupVolume(2, c->volUi * 0.01f);
    SndSetChannelLevel(static_cast<int32_t>(c->soundQuality));
    SndSetHardwareMixing(c->soundHardware3d != 0);
    SndSetReverb(c->soundEax != 0);
    SndSetPlayInBackground(c->soundGlobalFocus != 0);
    pSetBoth(device, kSetTextureLod, c->textureLod);
}

// Each registration is optional. The markup image file set here is cleared by UiStop with a null
// name.
void pRegisterAll() {
    const UiStartHooks& h = pHooks();
    if (h.registerFonts) h.registerFonts();
    if (h.registerTextStyles) h.registerTextStyles();
    if (h.setMarkupImages) {
        char16_t name[8];
        FileMakeName(kMarkupImageFile, name);
        h.setMarkupImages(name);
    }
}

}  // namespace

const UiStartHooks& UiGetStartHooks() { return pHooks(); }

// Fills in the settings of both modes first and applies one afterwards. The order of attempts is
// full screen if wanted, then windowed, then the fallback sizes. The caller owns the returned
// handle; on failure it is closed here and 0 is returned.
HHandle UiCreateDevice(uint32_t safeStart) {
    HGrDevice device = GrDevCreate(ParamGetFlag(PARAM_DX8) ? 2u : 0u, 0, 0);
    if (!device) return 0;
    std::vector<UiDisplayMode> table = pBuildModeTable(device);
    uint32_t width = PrGetNumber(14u);
    uint32_t height = PrGetNumber(kPrScreenSizeY);
    uint32_t refresh = PrGetNumber(kPrRefresh);
    // Only a listed 24-bit mode of the saved size counts as a match; anything else, or a safe
    // start, gives 800x600.
    auto it = std::find_if(table.begin(), table.end(), [&](const UiDisplayMode& m) {
        return m.width == width && m.height == height && m.depth == 24;
    });
    if (it != table.end() && !safeStart) {
        // A saved rate the mode does not list becomes 0 while the size is kept: 1024x768 at 85
        // with only 60 and 75 listed stays 1024x768 with refresh 0.
        if (!std::binary_search(it->refresh.begin(), it->refresh.end(), refresh)) refresh = 0;
    } else {
        width = 800;
        height = 600;
        refresh = 0;
    }
    const uint32_t F = GR_MODE_FULLSCREEN, W = GR_MODE_WINDOWED;
    GrDevSetModeSetting(device, F, GR_SET_BITS, 24);
    pSetBoth(device, GR_SET_GAMMA, PrGetNumber(kPrFullscreenGamma));
    pSetBoth(device, GR_SET_MULTISAMPLE, static_cast<uint32_t>(PrGetEnum(kPrChoiceMultiSample)));
    GrDevSetModeSetting(device, W, GR_SET_WINDOW_X, PrGetNumber(kPrWindowPosX));
    GrDevSetModeSetting(device, W, GR_SET_WINDOW_Y, PrGetNumber(kPrWindowPosY));
    GrDevSetModeSetting(device, F, GR_SET_REFRESH, refresh);
    pSetBoth(device, GR_SET_SHADER_QUALITY,
             static_cast<uint32_t>(PrGetEnum(kPrChoiceShaderQuality)));
    GrDevSetModeSetting(device, F, GR_SET_WIDTH, width);
    GrDevSetModeSetting(device, F, GR_SET_HEIGHT, height);
    GrDevSetModeSetting(device, W, GR_SET_WIDTH, PrGetNumber(kPrWindowSizeX));
    GrDevSetModeSetting(device, W, GR_SET_HEIGHT, PrGetNumber(kPrWindowSizeY));
    pSetBoth(device, GR_SET_TEX_FILTER, PrGetNumber(kPrTexFilterMode));
    pSetBoth(device, kSetTextureLod, UiGetClientConfig()->textureLod);
    pSetBoth(device, GR_SET_VSYNC, PrGetFlag(kPrFlagVerticalSync));
    GrDevSetName(device, u"Zarvane");
    // PARAM_MCE forces full screen over both the windowed preference and the windowed option;
    // otherwise either of those is enough for a window.
    bool fullscreen =
        ParamGetFlag(PARAM_MCE) || (!PrGetFlag(kPrFlagWindowed) && !ParamGetFlag(PARAM_WINDOWED));
    if (fullscreen && pApply(device, F)) return device;
    if (pApply(device, W)) return device;
    if (pFallback(device)) return device;
    LogPrintfA(2, "UiStart: no display mode applies");
    HandleClose(device);
    return 0;
}

// Returns 1 to go on and 0 to stop. The first table is tested before the stored id, the second
// after it, so the order decides how often the user is asked.
uint32_t UiCheckVideoCard(HHandle device) {
    // The back end reports the adapter's ids in every mode.
    uint32_t vendor = GrDevGetModeSetting(device, GR_MODE_WINDOWED, GR_SET_CAPS1);
    uint32_t id = GrDevGetModeSetting(device, GR_MODE_WINDOWED, GR_SET_CAPS0);
    if (pInTable(kAlwaysWarn, vendor, id)) return pWarnVideoCard(device);
    if (PrGetNumber(kPrLastDevice) == id) return 1;
    // Stored before the question, so a card outside the first table is asked about once and passes
    // at the next start, whatever the answer was.
    PrSetNumber(kPrLastDevice, id);
    if (vendor != 0x1002 && vendor != 0x10DE && vendor != 0x8086) return pWarnVideoCard(device);
    if (pInTable(kKnownOld, vendor, id)) return pWarnVideoCard(device);
    return 1;
}

// Reached through the event handler UiStart adds once the video card has passed. The alert comes
// before the quit request.
void UiOnDriverError() {
    pAlertShow(ConstTxtEmbGetText(58), 6);
    LogPrintfA(2, "Driver internal error encountered.");
    EvtQuitContext();
}

// On failure it asks the client to quit and returns 0, but the context stays allocated until
// UiStop. The steps depend on each other: the configuration is set before the device reads it, the
// device becomes the default before the frame system starts, and the languages are chosen before
// fonts and the layout file are loaded.
uint32_t UiStart(const ClientConfig* config) {
    ASSERT(config != nullptr);
    UiStartState& s = pState();
    ASSERTMSG(s.context == nullptr, "UiStart: started twice");
    s.context = static_cast<UiContext*>(ALLOCZERO(sizeof(UiContext)));
    if (pHooks().contextsCreate) pHooks().contextsCreate();
    UiSetClientConfig(config);
    const ClientConfig* c = UiGetClientConfig();
    // A nonzero keyChord acts as the safe start: the saved full-screen size is ignored.
    HGrDevice device = UiCreateDevice(c->keyChord);
    if (!device) {
        pAlertShow(ConstTxtEmbGetText(59), 1);
        EvtQuitContext();
        return 0;
    }
    // The frame system does not hold the device yet, so this path has to close the handle itself.
    if (!UiCheckVideoCard(device)) {
        HandleClose(device);
        EvtQuitContext();
        return 0;
    }
    EvtAddHandler(kEvtDriverError, pOnDriverError, 0);
    GrDevSetDefault(device);
    if (ParamGetFlag(PARAM_NOSHADERS)) GrDevClearDeviceFlags(device, 0x181000);
    FrInitialize(device);
    if (pHooks().languageStart)
        pHooks().languageStart();
    else
        UiLanguageStart();
    FrSetFontSizeClass(PrGetEnum(6u));
    SndSetWindow(GrDevGetWindow(device));
    // The frame system's event binding holds the device from here on.
    HandleClose(device);
    if (ParamGetFlag(PARAM_NOUI)) {
        FrShowInterface(0);
        if (pHooks().agentsHideAll) pHooks().agentsHideAll();
    }
    UiSetDefaultKeyMap();
    if (c->postProcess && pHooks().postProcStart) pHooks().postProcStart();
    // The local handle is already closed, so 0 is passed in its place; GrDevSetDefault has made
    // the device the default by now.
    pApplyClientConfig(c, 0);
    if (pHooks().impostorStart) pHooks().impostorStart();
    pRegisterAll();
    char16_t name[8];
    FileMakeName(kLayoutFormFile, name);
    FrLoadFormFile(name);
    s.started = 1;
    return 1;
}

// Also copes with a start that failed early: the frame system is shut down only if it was
// initialised, and the context is freed only if it exists.
void UiStop() {
    UiStartState& s = pState();
    const UiStartHooks& h = pHooks();
    if (h.setMarkupImages) h.setMarkupImages(nullptr);
    EvtRemoveHandler(kEvtDriverError, pOnDriverError);
    SndSetWindow(0);
    if (h.postProcStop) h.postProcStop();
    if (h.impostorStop) h.impostorStop();
    if (FrIsInitialized()) FrShutdown();
    // The item and skill icons the windows drew are released with them.
    UiIconFramesFree();
    UiLanguageShutdown();
    UiRootShutdownState();
    if (s.context) {
        // The contexts tied to the account go first, while UiContext still holds its values; it is
        // then zeroed before its memory is returned.
        if (h.contextsDestroy) h.contextsDestroy();
        MemZero(s.context, sizeof(UiContext));
        FREE(s.context);
        s.context = nullptr;
    }
    s.started = 0;
}

// Needs the frame system, so UiStart must have succeeded. The form "SCREEN" is looked up by name
// after the frame exists.
void UiCreateRoot() {
    FrameId root = FrCreate(0, 0, 0, UiRootProc, 0, u"Root");
    FrSetForm(root, u"SCREEN");
}

// Passes the address of a local variable with the broadcast; whoever handles the event writes the
// state through it. If nobody answers, the preset UI_STATE_NONE is returned.
UiState UiGetState() {
    uint32_t state = UI_STATE_NONE;
    FrBroadcast(UI_EVENT_GET_STATE, reinterpret_cast<FrWord>(&state), 0);
    return static_cast<UiState>(state);
}

// Where the alternative word is 0, accounts of territories 5 and 6 get the ordinary picture as
// well. The id must be below CONST_SKILL_COUNT, as it selects the table row.
uint32_t UiSkillGetImageFile(uint32_t skillId) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "UiSkillGetImageFile: skill id out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    const uint32_t territory = GcGetAccountTerritory();
    const uint32_t alternative = row[CONST_SKILL_WORD_IMAGE_2];
    if ((territory == 5 || territory == 6) && alternative) return alternative;
    return row[CONST_SKILL_WORD_IMAGE];
}

// Territories 5 and 6 share one name. Values without a case, such as -1 or 7, give UI_TEXT_NONE.
uint32_t UiGetTerritoryNameText(int32_t territory) {
    switch (territory) {
        case -2:
            return 2575;
        case 0:
            return 2576;
        case 1:
            return 2580;
        case 2:
            return 2578;
        case 3:
            return 2581;
        case 4:
            return 2579;
        case 5:
        case 6:
            return 2577;
        default:
            return UI_TEXT_NONE;
    }
}

// A nonzero variant adds the bit 0x20 to the play flags, turning 0x2042 into 0x2062.
void UiSoundPlay(const char16_t* fileName, uint32_t variant) {
    SndPlay(fileName, variant ? 0x2062u : 0x2042u);
}

// The key must lie between 1 and 51. A key without an address is logged and dropped here, because
// UiUrlOpenString asserts on an empty string.
void UiUrlOpen(uint32_t key) {
    ASSERTMSG(key >= 1 && key <= kWebLinkLast, "UiStart: web link key");
    char url[kUrlChars];
    // Emptied first, so a build that writes nothing is recognised by the test below.
    url[0] = 0;
    OsUrlBuild(key, kUrlChars, url);
    if (url[0] == 0) {
        LogPrintfA(2, "UiStart: web link %u has no address", key);
        return;
    }
    UiUrlOpenString(url);
}

// Opens nothing itself: it broadcasts the pointer. The text may be a caller's stack buffer, as
// with UiUrlOpen, so a listener must not keep the pointer after the call.
void UiUrlOpenString(const char* url) {
    ASSERTMSG(url != nullptr && url[0] != 0, "UiStart: empty URL");
    FrBroadcast(UI_EVENT_URL_OPEN, reinterpret_cast<FrWord>(url), 0);
}

void UiUrlOpenW(const char16_t* url) {
    ASSERTMSG(url != nullptr && url[0] != 0, "UiStart: empty URL");
    // Room for 1024 bytes. A UTF-16 unit needs at most 3 bytes in UTF-8, so 256 units take no more
    // than 768.
    char narrow[kUrlChars * 4];
    StrUtf16ToUtf8(narrow, url, sizeof(narrow));
    UiUrlOpenString(narrow);
}

bool UiUrlIsWiki(const char* url) {
    ASSERT(url != nullptr);
    return std::strstr(url, "wiki.") != nullptr;
}

void UiSetDefaultKeyMap() { FrSetKeyMap(FR_KEY_COUNT, ConstKeyGetDefaultBindings()); }

uint32_t UiMinuteClock() {
    const UiStartHooks& h = pHooks();
    return h.minuteClock ? h.minuteClock() : TimeGetMinutes();
}

// Valid only between UiStart and UiStop; callers must not keep the pointer beyond that, as UiStop
// frees the block.
UiContext* UiContextGet() {
    ASSERTMSG(pState().context != nullptr, "UiStart: no UI context");
    return pState().context;
}

// The same key again changes nothing, so logging back in to one account keeps its login minute and
// reminder time. Another key clears the old account's contexts first, then restarts both times
// from the current minute.
void UiContextSetKey(const uint8_t key[16]) {
    UiContext* c = UiContextGet();
    if (std::memcmp(c->key, key, 16) == 0) return;
    if (pHooks().contextsReset) pHooks().contextsReset();
    std::memcpy(c->key, key, 16);
    c->loginMinute = c->lastReminder = UiMinuteClock();
}

// The order matters: the presence test and the copy must come before the wipe, which clears the
// whole array and not just the part that was copied. If out is too small, the rest of the password
// is gone as well.
uint32_t UiTakeStartPassword(char16_t* out, uint32_t n) {
    ASSERT(out != nullptr && n > 0);
    ClientConfig* c = UiGetClientConfig();
    uint32_t had = c->password[0] != 0 ? 1u : 0u;
    StrCopyW(out, c->password, n);
    MainCliWipe(c->password, sizeof(c->password));
    MainCliWipeStartPassword();
    return had;
}
