/*
 * Drives the client's root frame and the dialogs that hang from it. UiRootProc handles the window,
 * frame, timer and link messages; UiRootMenuProc, pushed onto the same frame by pCreate, handles
 * the exit dialog and the options window. Both open dialogs as children of the root and get their
 * answers back as child notifications. Per-frame work runs from the frame-start message until a
 * view starts, and resumes on the return to the pregame. What must outlast one message is kept in
 * a single UiRootState, which UiRootShutdownState resets.
 */
#include "Products/Zv/Ui/UiRoot.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiScreen.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/EvtApi.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/Chat.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "platform/ExeSelfTest.h"
#include "platform/ExeThread.h"

namespace {

constexpr uint32_t kEvtWindowMoved = 29;
constexpr uint32_t kPrWindowPosX = 30;
constexpr uint32_t kPrWindowPosY = 31;
constexpr uint32_t kPrWindowSizeX = 32;
constexpr uint32_t kPrWindowSizeY = 33;
constexpr uint32_t kPrScreenSizeX = 14;
constexpr uint32_t kPrScreenSizeY = 15;
constexpr uint32_t kPrChoiceUiScale = 6;

constexpr uint32_t kActionPerf = 41;
constexpr uint32_t kActionScreenshot = 174;
constexpr uint32_t kActionLanguagePreview = 187;
constexpr uint32_t kActionHide = 72;
constexpr uint32_t kActionOptions = 141;
constexpr uint32_t kActionExit = 135;
constexpr uint32_t kActionOptionsGame = 193;
constexpr uint32_t kTextOptions = 1345;        // the options window's caption
constexpr uint32_t kTextLeaveQuestion = 1145;  // the exit dialog's question

// The processor and memory self-test: milliseconds a frame, the product it names.
constexpr uint32_t kHwTestBudgetMs = 5;
constexpr char kProductName[] = "Zarvane";

constexpr uint32_t kTimerPlayTime = 1;
// The timer is armed by a game login and again by each reminder check, so the hour is tested every
// five minutes.
constexpr float kPlayTimeSeconds = 300.0f;
constexpr uint32_t kTextSpeechLine = 1643;  // "<sender>: <text>" of the chat log

// State shared by the root's handlers and the public functions below. Destroying the root clears
// count and firstFrameSeen alone; the other fields last until UiRootShutdownState.
struct UiRootState {
    uint32_t count = 0;
    uint32_t hidden = 0;
    uint32_t perfOn = 0;
    // Set by the return dialog and its event, and read by others through UI_EVENT_RETURN_MARK.
    uint32_t returnMark = 0;
    // Stays set after the first failure, so the self-test and its failure path are not entered
    // again.
    uint32_t hwFailed = 0;
    uint32_t firstFrameSeen = 0;
    uint32_t loginPending = 0;  // shown, its frame not yet drawn
    uint32_t loginSeen = 0;
    // The web link dialog's copy of its address (one dialog at a time; a frame's
    // user word cannot hold a pointer in every build).
    char* urlCopy = nullptr;
};

UiRootState& pRoot() {
    static UiRootState* state = new UiRootState;  // lives past static destruction
    return *state;
}

// Also false when there is no graphics mode at all, so callers that need full screen have to test
// the mode itself.
bool pIsWindowed() { return GrDevGetMode(0) == GR_MODE_WINDOWED; }

void pOnWindowMoved(const EvtDispatchInfo*, const void*) {
    // A full-screen position must not replace the remembered place of the window.
    if (!pIsWindowed()) return;
    PrSetNumber(kPrWindowPosX, GrDevGetSetting(0, GR_SET_WINDOW_X));
    PrSetNumber(kPrWindowPosY, GrDevGetSetting(0, GR_SET_WINDOW_Y));
}

void pSetTextOf(FrameId dlg, uint32_t msgId, uint32_t textId) {
    FrSendMsg(dlg, msgId, reinterpret_cast<FrWord>(TextEncodeId(textId)), 0);
}

// These three belong together: the first drives UiRootPerFrame, and either of the other two
// cancels all three in UiRootProc. Returning to the pregame calls this again.
void pSubscribeFrameWork(FrameId root) {
    FrSubscribe(root, FR_MSG_FRAME_START);
    FrSubscribe(root, MS_EVENT_VIEW_START);
    FrSubscribe(root, UI_EVENT_VIEW_START_ONCE);
}

// A spoken line {channel, text, sender, ...} becomes the chat log's line
// "sender: text" on its channel (the bubble over the speaker is the view's).
void pSpeechLine(const uintptr_t* line) {
    // Only the text and the sender are required; channel 0 is passed on like any other.
    if (!line || !line[1] || !line[2]) {
        LogPrintfA(2, "UiRoot: a spoken line without its text or sender dropped");
        return;
    }
    const auto* text = reinterpret_cast<const char16_t*>(line[1]);
    const auto* sender = reinterpret_cast<const char16_t*>(line[2]);
    ChatLogAddText(TextEncodeFmt(kTextSpeechLine, TEXT_PARAM_TEXT1, sender, TEXT_PARAM_TEXT2, text,
                                 TEXT_PARAM_END),
                   static_cast<uint32_t>(line[0]));
}

// Expects no other root to be alive: count is raised here and cleared when the frame is destroyed.
// The event handler added here has its matching removal in that same destroy case.
void pCreate(FrameId root) {
    UiRootState& s = pRoot();
    ASSERTMSG(s.count == 0, "UiRoot: a second root frame");
    s.count = 1;
    EvtAddHandler(kEvtWindowMoved, pOnWindowMoved, 0);
    // The hardware self-test names the product in its message.
    ExeSetAppInfo(kProductName, 0);
    // The six standard cursors.
    struct Cursor {
        uint32_t file, x, y;
    };
    static const Cursor kCursors[] = {{8957, 0, 0},     {134682, 8, 0},   {134688, 16, 16},
                                      {134690, 16, 16}, {134692, 16, 16}, {134694, 16, 16}};
    for (uint32_t i = 0; i < 6; ++i) {
        char16_t name[8];
        FileMakeName(kCursors[i].file, name);
        FrSetStandardCursor(i, name, FrCursorHotspot{kCursors[i].x, kCursors[i].y});
    }
    FrBindAction(root, kActionScreenshot, 5);
    FrBindAction(root, kActionLanguagePreview, 5);
    FrBindAction(root, kActionHide, 41);
    FrBindAction(root, kActionPerf, 33);
    static const uint32_t kEvents[] = {UI_EVENT_GAME_LOGIN,      UI_EVENT_RETURN_PREGAME,
                                       UI_EVENT_SELECTION_SHOWN, UI_EVENT_LOGIN_SHOWN,
                                       UI_EVENT_RETURN_DIALOG,   UI_EVENT_RETURN_MARK};
    // Without this the root would get no frame-start message, and neither the services nor the
    // sound would be updated before a view starts.
    pSubscribeFrameWork(root);
    for (uint32_t e : kEvents) FrSubscribe(root, e);
    FrCreate(root, 0x8000, UI_ROOT_CHILD_BTN_EXIT, UiArtWindowButton, 0, u"BtnExit");
    FrCreate(root, 0x408000, UI_ROOT_CHILD_BTN_RESTORE, UiArtWindowButton, 0, u"BtnRestore");
    FrCreate(root, 0x208000, UI_ROOT_CHILD_BTN_MIN, UiArtWindowButton, 0, u"BtnMin");
    // The game root arrives with the top-level flow; until then the root has no "Game".
    if (UiGetStartHooks().gameRootProc) {
        FrameId game =
            FrCreate(root, 0, UI_ROOT_CHILD_GAME, UiGetStartHooks().gameRootProc, 0, u"Game");
        FrSetZOrder(game, -1);
    }
    // From here the root has two handlers. Exit and options actions are bound in the create case
    // of UiRootMenuProc, not here.
    FrPushHandler(root, UiRootMenuProc, 0);
    FrSetForm(root, u"UiRoot");
    FrSubscribe(root, UI_EVENT_URL_OPEN);
    FrSubscribe(root, FR_MSG_SCREEN_RESIZED);
    // The first drawn frame ends the start-up's timing.
    FrSubscribe(root, FR_MSG_FRAME_END);
}

// Shows the three window buttons outside windowed mode and hides them in it, then stores the
// current size. Windowed and full-screen sizes go to separate preferences, so switching modes does
// not overwrite the other size.
void pLayout(FrameId root) {
    bool windowed = pIsWindowed();
    // Relies on the button ids lying between these two, both ends included; a button numbered
    // outside the range would not be switched.
    for (uint32_t id = UI_ROOT_CHILD_BTN_EXIT; id <= UI_ROOT_CHILD_BTN_MIN; ++id) {
        FrameId b = FrGetChild(root, id);
        if (b) FrShow(b, windowed ? 0 : 1);
    }
    uint32_t mode = GrDevGetMode(0);
    // With no mode there is no size worth storing, so the preferences keep their last values.
    if (mode == GR_MODE_NONE) return;
    uint32_t w = GrDevGetSetting(0, GR_SET_WIDTH), h = GrDevGetSetting(0, GR_SET_HEIGHT);
    if (windowed) {
        PrSetFlag(UI_PR_FLAG_WINDOWED, 1);
        PrSetNumber(kPrWindowSizeX, w);
        PrSetNumber(kPrWindowSizeY, h);
    } else {
        PrSetNumber(kPrScreenSizeX, w);
        PrSetNumber(kPrScreenSizeY, h);
    }
}

void pScreenResized() {
    uint32_t w = GrDevGetSetting(0, GR_SET_WIDTH), h = GrDevGetSetting(0, GR_SET_HEIGHT);
    // Both sides must be large enough for the user's choice to count: 1024 x 768 uses the
    // preference, while 1024 x 600 gets -1 because 600 is below 601.
    int32_t want = (w >= 801 && h >= 601) ? PrGetEnum(kPrChoiceUiScale) : -1;
    // Comparing first avoids setting the size class again when a resize leaves it as it was.
    if (FrGetFontSizeClass() != want) FrSetFontSizeClass(want);
}

// The copy of the URL that the confirmation dialog keeps.
char* pUrlCopy(FrameId) {
    char* url = pRoot().urlCopy;
    ASSERTMSG(url != nullptr, "UiRoot: web link dialog without its address");
    return url;
}

// Opens the link at once if the warning for its kind, wiki or generic, is switched off; otherwise
// asks first. The caller's string is copied because the answer comes in a later message.
void pConfirmUrl(FrameId root, const char* url) {
    bool wiki = UiUrlIsWiki(url);
    if (!PrGetFlag(wiki ? UI_PR_FLAG_WARN_URL_WIKI : UI_PR_FLAG_WARN_URL_GENERIC)) {
        UiRootOpenUrl(url);
        return;
    }
    // The old dialog has to go before the new copy is stored: its destroyed notification frees
    // urlCopy and sets it to null, which would otherwise hit the new address.
    FrDestroy(FrGetChild(root, UI_ROOT_CHILD_URL));
    uint32_t n = StrLenA(url) + 1;
    char* copy = static_cast<char*>(ALLOC(n));
    MemCopy(copy, url, n);
    FrameId d = FrCreate(root, 0xAC00, UI_ROOT_CHILD_URL, DlgMsgProc, 0, nullptr);
    // Ownership passes to the state here; the copy is freed when the dialog is destroyed, or at
    // shutdown if it is still set.
    pRoot().urlCopy = copy;
    FrSendMsg(d, DLGMSG_SETCHECK, 0, 0);
    EncodedText text = TextEncodeId(68604);
    if (wiki) text = TextAppendId(TextAppendId(text, 7), 69099);
    FrSendMsg(d, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
    pSetTextOf(d, DLGMSG_SETCHECKTEXT, 68605);
    pSetTextOf(d, DLGMSG_SETBUTTON5, 23);
    pSetTextOf(d, DLGMSG_SETBUTTON2, 24);
}

// Both buttons need the address, so it is freed on destruction and not on a click.
void pUrlDialogNotify(FrameId dlg, uint32_t code) {
    if (code == FR_NOTIFY_DESTROYED) {
        FREE(pUrlCopy(dlg));
        pRoot().urlCopy = nullptr;
    } else if (code == DLGMSG_NOTIFY_BTN2) {
        // Receivers are handed the dialog's own copy, so one that wants the address later has to
        // duplicate it.
        FrBroadcast(UI_EVENT_URL_DECLINED, reinterpret_cast<FrWord>(pUrlCopy(dlg)), 0);
    } else if (code == DLGMSG_NOTIFY_BTN5) {
        const char* url = pUrlCopy(dlg);
        uint32_t ticked = 0;
        FrSendMsg(dlg, DLGMSG_GETCHECK, 0, reinterpret_cast<FrWord>(&ticked));
        // A tick turns off the warning for this link's kind alone; pConfirmUrl then opens the next
        // link of that kind without asking.
        if (ticked)
            PrSetFlag(UiUrlIsWiki(url) ? UI_PR_FLAG_WARN_URL_WIKI : UI_PR_FLAG_WARN_URL_GENERIC, 0);
        UiRootOpenUrl(url);
    }
}

void pChildNotify(FrameId root, const FrameNotify* n) {
    switch (n->childId) {
        case UI_ROOT_CHILD_BTN_EXIT:
            // The window's exit button asks to quit directly and does not go through pExitDialog.
            if (n->code == FR_NOTIFY_ACTIVATED) EvtRequestQuit();
            break;
        case UI_ROOT_CHILD_BTN_RESTORE:
            if (n->code == FR_NOTIFY_ACTIVATED) {
                // Selecting the mode only picks it; the apply call that follows is what puts it
                // into effect.
                GrDevSelectMode(0, GR_MODE_WINDOWED);
                GrDevApplySettings(0);
            }
            break;
        case UI_ROOT_CHILD_BTN_MIN:
            if (n->code == FR_NOTIFY_ACTIVATED && UiGetStartHooks().windowMinimize)
                UiGetStartHooks().windowMinimize(GrDevGetWindow(0));
            break;
        case UI_ROOT_CHILD_URL:
            pUrlDialogNotify(n->frame, n->code);
            break;
        case UI_ROOT_CHILD_RETURN:
            // No other button of the return dialog has a branch here. The mark is set before the
            // broadcast, so a receiver that queries it during the broadcast already reads 1.
            if (n->code == DLGMSG_NOTIFY_BTN5) {
                pRoot().returnMark = 1;
                // The account's chapters may change on the way back: fetch them again.
                MsCliClearChapterMasks();
                FrBroadcast(UI_EVENT_RETURN_PREGAME, 1, 1);
            }
            break;
        default:
            break;
    }
    (void)root;
}

// A zero show clears the mark and leaves an open dialog alone. A nonzero one becomes the mark and
// replaces any earlier return dialog with a new one.
void pReturnDialog(FrameId root, uint32_t show) {
    pRoot().returnMark = show;
    if (!show) return;
    FrDestroy(FrGetChild(root, UI_ROOT_CHILD_RETURN));
    FrameId d = FrCreate(root, 0x22400, UI_ROOT_CHILD_RETURN, DlgMsgProc, 0, nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
    pSetTextOf(d, DLGMSG_SETTEXT, 87737);
    pSetTextOf(d, DLGMSG_SETBUTTON5, 23);
    pSetTextOf(d, DLGMSG_SETBUTTON2, 24);
}

// Arms the next check first, so that the early return below does not end the series. With the last
// reminder at minute 100, a check at 155 does nothing and one at 160 posts.
void pPlayTimeReminder(FrameId root) {
    FrSetTimer(root, kTimerPlayTime, kPlayTimeSeconds);
    UiContext* c = UiContextGet();
    uint32_t now = UiMinuteClock();
    if (now - c->lastReminder < 60) return;
    c->lastReminder = now;
    // Counted from login, not from the last reminder: 120 minutes still picks 31476, 180 picks
    // 31477.
    uint32_t played = now - c->loginMinute;
    if (UiGetStartHooks().postPlayTime)
        UiGetStartHooks().postPlayTime(played > 120 ? 31477 : 31476, played);
}

// One action takes one branch. The performance and hide actions also need modifier bits; without
// them the key press has no effect here.
void pActionDown(FrameId root, const FrameActionMsg* a) {
    UiRootState& s = pRoot();
    if (a->action == kActionScreenshot) {
        // Flag bit 2 leaves the interface out of the picture.
        UiScreenBegin((a->modifiers & 4) == 0 ? 1 : 0);
        // The picture is taken later, in the frame-end case, once UiScreenIsPending reports the
        // request made above.
        FrSubscribe(root, FR_MSG_FRAME_END);
    } else if (a->action == kActionPerf && (a->modifiers & 4)) {
        s.perfOn ^= 1;
        // Flips the lowest bit and leaves the device's other debug bits as they are.
        GrDevSetDebugMode(0, GrDevGetDebugMode(0) ^ 1);
    } else if (a->action == kActionLanguagePreview) {
        // While the key is down the texts show in the default text language.
        UiLanguageSetDefaultText();
    } else if (a->action == kActionHide && (a->modifiers & 6) == 6) {
        s.hidden ^= 1;
        FrShowInterface(s.hidden ? 0 : 1);
        if (UiGetStartHooks().agentsHideAll && s.hidden) UiGetStartHooks().agentsHideAll();
        if (UiGetStartHooks().agentsShowAll && !s.hidden) UiGetStartHooks().agentsShowAll();
    }
}

// --- Menu handler: the exit dialog and the options window.

bool pInGame(UiState st) { return st == UI_STATE_GAME; }

// Does nothing in the four states listed or while an exit dialog is already open. In the game it
// has three buttons, elsewhere two, and text 26 moves from button 2 to button 4. pExitNotify
// depends on that layout, so the two must be changed together.
void pExitDialog(FrameId root) {
    UiState st = UiGetState();
    if (st == UI_STATE_ACCOUNT || st == UI_STATE_LOGIN || st == UI_STATE_LOADING ||
        st == UI_STATE_GAME_RETURNING)
        return;
    if (FrGetChild(root, UI_ROOT_CHILD_EXIT)) return;
    bool game = pInGame(st);
    FrameId d =
        FrCreate(root, game ? 0xD5400 : 0xD5000, UI_ROOT_CHILD_EXIT, DlgMsgProc, 0, nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
    pSetTextOf(d, DLGMSG_SETTEXT, kTextLeaveQuestion);
    pSetTextOf(d, DLGMSG_SETBUTTON6, 25);
    if (game) {
        pSetTextOf(d, DLGMSG_SETBUTTON4, 58772);
        pSetTextOf(d, DLGMSG_SETBUTTON2, 26);
    } else {
        pSetTextOf(d, DLGMSG_SETBUTTON4, 26);
    }
}

// Works as a toggle: with the window open, the same action closes it. The game variant is ignored
// outside the game, and nothing opens while loading or before there is a state.
void pOptions(FrameId root, uint32_t action) {
    UiState st = UiGetState();
    if (st == UI_STATE_LOADING || st == UI_STATE_NONE) return;
    bool game = pInGame(st);
    if (action == kActionOptionsGame && !game) return;
    FrameId old = FrGetChild(root, UI_ROOT_CHILD_OPTIONS);
    if (old) {
        FrDestroy(old);
        return;
    }
    // All three styles contain 32; the game variant adds 2048, and the ordinary window outside the
    // game adds 1024.
    uint32_t style = action == kActionOptionsGame ? 2080u : (game ? 32u : 1056u);
    FrameId o = FrCreate(root, style, UI_ROOT_CHILD_OPTIONS, DlgOptions, 0, u"Options");
    FrPushHandler(o, UiCtlDlg, 89);
    FrSetCaption(o, TextEncodeId(kTextOptions));
    uint32_t iterator = 0, key = 0;
    // The caption names the key of the ordinary options action, even when the game variant opened
    // the window. With no key bound, or no name for it, the caption stays without one.
    if (FrFindActionKey(kActionOptions, &iterator, &key))
        if (const EncodedText name = ConstKeyGetName(key)) FrSetCaptionKey(o, name);
    FrSetForm(root, u"UiOptions");
}

void pExitNotify(FrameId root, const FrameNotify* n) {
    UiState st = UiGetState();
    if (st == UI_STATE_LOGIN || st == UI_STATE_LOADING || st == UI_STATE_GAME_RETURNING) return;
    bool game = pInGame(st);
    // Button 6 leaves in either layout, button 4 only in the game; outside it button 4 falls to
    // the branch below and merely closes the dialog.
    if (n->code == DLGMSG_NOTIFY_BTN6 || (n->code == DLGMSG_NOTIFY_BTN4 && game)) {
        FrDestroy(n->frame);
        if (n->code == DLGMSG_NOTIFY_BTN4) MsCliClearChapterMasks();
        // The second word tells receivers which way was chosen: 0 for button 6, 1 for button 4,
        // the latter after the chapter masks were cleared.
        FrBroadcast(UI_EVENT_RETURN_PREGAME, 1, n->code == DLGMSG_NOTIFY_BTN6 ? 0 : 1);
        // The options window belongs to the state being left, so it closes too.
        FrDestroy(FrGetChild(root, UI_ROOT_CHILD_OPTIONS));
    } else if (n->code == DLGMSG_NOTIFY_BTN2 || n->code == DLGMSG_NOTIFY_BTN4) {
        FrDestroy(n->frame);
    }
}

bool pHasScheme(const char* url, const char* scheme) {
    size_t n = std::strlen(scheme);
    for (size_t i = 0; i < n; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return url[n] != 0;
}

}  // namespace

// Accepts http and https addresses without control characters. The comparison is made on unsigned
// bytes because a plain char may be signed: bytes from 0x80 up would then count as below 0x20 and
// be refused.
bool UiRootIsOpenableUrl(const char* url) {
    if (url == nullptr) return false;
    if (!pHasScheme(url, "http://") && !pHasScheme(url, "https://")) return false;
    // Control characters could smuggle a second command line word to the browser.
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

// Links opened directly and links confirmed in the dialog both come through here, so the address
// test applies to either. A refused link sends no UI_EVENT_URL_OPENED.
void UiRootOpenUrl(const char* url) {
    if (!UiRootIsOpenableUrl(url)) {
        LogPrintfA(2, "UiRoot: a web link that is not http or https is not opened");
        return;
    }
    // Out of full screen the client's window stays as it is; in it, the window is minimized first
    // so that the browser is not hidden behind it.
    if (GrDevExists() && GrDevGetMode(0) == GR_MODE_FULLSCREEN && UiGetStartHooks().windowMinimize)
        UiGetStartHooks().windowMinimize(GrDevGetWindow(0));
    if (UiGetStartHooks().openUrl)
        UiGetStartHooks().openUrl(url);
    else
        OsUrlOpenAnsi(url);
    FrBroadcast(UI_EVENT_URL_OPENED, reinterpret_cast<FrWord>(url), 0);
}

// Each hook is optional and skipped when unset. The text clock takes whole milliseconds, rounded:
// a frame of 0.0166 s is passed as 17.
void UiRootPumpServices(float frameTime) {
    const UiStartHooks& h = UiGetStartHooks();
    if (h.downloadTick) h.downloadTick();
    if (h.textSetClock) h.textSetClock(static_cast<uint32_t>(std::lround(frameTime * 1000.0f)));
    TextReleaseTempBuffers();
    if (h.serverTick) h.serverTick();
}

void UiRootNoteLoginShown() {
    UiRootState& s = pRoot();
    const FrameId root = FrGetRoot();
    // Reports one login screen until the state is reset. With no root yet nothing is marked, so a
    // later call can still succeed.
    if (s.loginSeen || s.loginPending || !root) return;
    s.loginPending = 1;
    FrSubscribe(root, FR_MSG_FRAME_END);
}

// Expects the frame time in seconds. The root calls it on frame start while subscribed; the
// services come first, then the agents, the sound and the self-test.
void UiRootPerFrame(float frameTime) {
    const UiStartHooks& h = UiGetStartHooks();
    UiRootPumpServices(frameTime);
    if (h.agentsFrame) h.agentsFrame(frameTime);
    SndUpdate();
    // A slice of the processor and memory self-test; a fault ends the client
    // (out of full screen first, so that its message can be seen).
    UiRootState& s = pRoot();
    // The flag is tested first, so after a failure no further frame spends time on the check.
    if (!s.hwFailed && !ExeHardwareCheck(kHwTestBudgetMs)) {
        s.hwFailed = 1;
        LogPrintfA(2, "UiRoot: the hardware self-test failed");
        if (GrDevExists()) {
            GrDevSelectMode(0, GR_MODE_WINDOWED);
            GrDevApplySettings(0);
        }
        ExeHardwareFail();
    }
}

void UiRootShutdownState() {
    EvtRemoveHandler(kEvtWindowMoved, pOnWindowMoved);
    // Must come before the reset below, which would otherwise overwrite the last pointer to the
    // copy.
    if (pRoot().urlCopy) FREE(pRoot().urlCopy);
    pRoot() = UiRootState{};
}

// The main handler of the root. Key actions return 1 whether or not pActionDown or the key-up
// branch acted on them; the other messages return 0.
uint32_t UiRootProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId root = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(root);
            return 0;
        case FR_MSG_DESTROY:
            EvtRemoveHandler(kEvtWindowMoved, pOnWindowMoved);
            pRoot().count = 0;
            pRoot().firstFrameSeen = 0;
            return 0;
        case FR_MSG_ACTION_DOWN:
            pActionDown(root, reinterpret_cast<const FrameActionMsg*>(w));
            return 1;
        case FR_MSG_ACTION_UP:
            // Releasing the preview key undoes what pressing it did in pActionDown.
            if (w && reinterpret_cast<const FrameActionMsg*>(w)->action == kActionLanguagePreview)
                UiLanguageReload();
            return 1;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(root, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT:
            pLayout(root);
            return 0;
        case FR_MSG_TIMER:
            if (w && reinterpret_cast<const FrTimerMsg*>(w)->timerId == kTimerPlayTime)
                pPlayTimeReminder(root);
            return 0;
        case FR_MSG_FRAME_START: {
            // The word points to {smoothed frame time, raw frame time, draw
            // parameter}; the frame time is the smoothed one, in seconds.
            float t = 0;
            // Copies the first float alone; with no data the frame counts as lasting 0 seconds.
            if (w) std::memcpy(&t, reinterpret_cast<const void*>(w), sizeof(t));
            UiRootPerFrame(t);
            return 0;
        }
        case FR_MSG_SCREEN_RESIZED:
            pScreenResized();
            return 0;
        case FR_MSG_FRAME_END:
            // The subscription lasts one frame. Creation, the login screen and a screenshot each
            // ask for it anew, and the flags below tell which of them is waiting, so one frame can
            // serve several.
            FrUnsubscribe(root, FR_MSG_FRAME_END);
            if (!pRoot().firstFrameSeen) {
                pRoot().firstFrameSeen = 1;
                if (UiGetStartHooks().firstFrameDrawn) UiGetStartHooks().firstFrameDrawn();
            }
            if (pRoot().loginPending) {
                pRoot().loginPending = 0;
                pRoot().loginSeen = 1;
                if (UiGetStartHooks().loginScreenDrawn) UiGetStartHooks().loginScreenDrawn();
            }
            if (UiScreenIsPending()) UiScreenCapture();
            return 0;
        case MS_EVENT_VIEW_START:
        case UI_EVENT_VIEW_START_ONCE:
            // Once a view starts, the root no longer calls UiRootPerFrame from its own messages.
            FrUnsubscribe(root, FR_MSG_FRAME_START);
            FrUnsubscribe(root, MS_EVENT_VIEW_START);
            FrUnsubscribe(root, UI_EVENT_VIEW_START_ONCE);
            return 0;
        case UI_EVENT_RETURN_PREGAME:
            pSubscribeFrameWork(root);
            return 0;
        case UI_EVENT_GAME_LOGIN:  // {a, b} in the two words
            // Stopped for every login event, so two zero words simply end the reminders, and a
            // real login starts a full interval.
            FrKillTimer(root, kTimerPlayTime);
            if (w || l) {
                // A game login starts the chat: spoken lines go to its log from now on.
                if (!ChatIsStarted()) ChatStart();
                // Dropped before it is added, so a repeated login does not stack a second
                // subscription on the first.
                FrUnsubscribe(root, UI_EVENT_SPEECH_LINE);
                FrSubscribe(root, UI_EVENT_SPEECH_LINE);
                FrSetTimer(root, kTimerPlayTime, kPlayTimeSeconds);
            }
            return 0;
        case UI_EVENT_SPEECH_LINE:
            pSpeechLine(reinterpret_cast<const uintptr_t*>(w));
            return 0;
        case UI_EVENT_RETURN_DIALOG:
            pReturnDialog(root, static_cast<uint32_t>(w));
            return 0;
        case UI_EVENT_RETURN_MARK:
            // The sender passes the address of a uint32_t to be filled in; a null word is ignored.
            if (w) *reinterpret_cast<uint32_t*>(w) = pRoot().returnMark;
            return 0;
        case UI_EVENT_URL_OPEN:
            ASSERTMSG(w != 0, "UiRoot: web link without an address");
            pConfirmUrl(root, reinterpret_cast<const char*>(w));
            return 0;
        default:
            return 0;
    }
}

// Cases end in break, not return, so that FrDefProc below gets every message after the work here.
// Returning early would keep create, action and child messages from it.
uint32_t UiRootMenuProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId root = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrBindAction(root, kActionOptionsGame, 4);
            FrBindAction(root, kActionOptions, 4);
            FrBindAction(root, kActionExit, 4);
            FrSubscribe(root, MS_EVENT_LOADING_SCREEN);
            FrSubscribe(root, UI_EVENT_EXIT_ACTION);
            FrSubscribe(root, UI_EVENT_OPTIONS_ACTION);
            break;
        case FR_MSG_DESTROY:
            // Mirrors the create case line by line; an action or event added there needs its
            // counterpart here.
            FrUnbindAction(root, kActionOptionsGame, 4);
            FrUnbindAction(root, kActionOptions, 4);
            FrUnbindAction(root, kActionExit, 4);
            FrUnsubscribe(root, MS_EVENT_LOADING_SCREEN);
            FrUnsubscribe(root, UI_EVENT_EXIT_ACTION);
            FrUnsubscribe(root, UI_EVENT_OPTIONS_ACTION);
            break;
        case MS_EVENT_LOADING_SCREEN:
            // Neither window may stay over a loading screen; pExitDialog and pOptions also refuse
            // to open in the loading state.
            FrDestroy(FrGetChild(root, UI_ROOT_CHILD_EXIT));
            FrDestroy(FrGetChild(root, UI_ROOT_CHILD_OPTIONS));
            break;
        case UI_EVENT_EXIT_ACTION:
            pExitDialog(root);
            break;
        case UI_EVENT_OPTIONS_ACTION:
            pOptions(root, kActionOptions);
            break;
        case FR_MSG_ACTION_DOWN: {
            const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
            if (a->action == kActionExit) pExitDialog(root);
            if (a->action == kActionOptions || a->action == kActionOptionsGame)
                pOptions(root, a->action);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == UI_ROOT_CHILD_EXIT) pExitNotify(root, n);
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
