#pragma once
// The options window: five pages in a tab control (general, graphics, sound,
// key bindings, interface customization), the page shown last remembered for
// the life of the process, the window's placement kept in a window
// preference. The sound page sets the volume groups, the channel level and
// the device options of the sound system and writes each change to its
// preference at once.
//
//   FrameId o = FrCreate(root, style, 0, DlgOptions, 0, u"Options");
//   FrPushHandler(o, UiCtlDlg, 89);
//
// Style 0x400 is the window opened before entering the game (window
// preference 69, no key bindings or customization page); style 0x800 opens
// on the customization page and leaves the remembered page alone.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_OPTIONS_STYLE_PREGAME = 0x400,
    UI_OPTIONS_STYLE_CUSTOMIZE = 0x800,
    UI_OPTIONS_CHILD_VERSION = 0,
    UI_OPTIONS_CHILD_PAGES = 1,
    UI_OPTIONS_PAGE_GENERAL = 0,
    UI_OPTIONS_PAGE_GRAPHICS = 1,
    UI_OPTIONS_PAGE_SOUND = 2,
    UI_OPTIONS_PAGE_KEYS = 3,
    UI_OPTIONS_PAGE_CUSTOMIZE = 4,
    UI_OPTIONS_PAGE_COUNT = 5,
    UI_OPTIONS_PREF_WINDOW = 68,          // window preference of the in-game window
    UI_OPTIONS_PREF_WINDOW_PREGAME = 69,  // ... and of the one opened with style 0x400
    UI_OPTIONS_EVENT_PAGE = 0x10000173,   // word 1: 1 when the customization page shows
    UI_OPTIONS_MUSIC_FILE = 153578,       // the music plug-in status cells, 128 x 128
};

// Children of the sound page by child id.
enum : uint32_t {
    UI_OPTSOUND_HEADER = 0,
    UI_OPTSOUND_MUTE_BACKGROUND = 11,
    UI_OPTSOUND_CHANNEL_LABEL = 12,
    UI_OPTSOUND_CHANNEL_LOW = 13,
    UI_OPTSOUND_CHANNEL_HIGH = 14,
    UI_OPTSOUND_CHANNEL_LEVEL = 15,
    UI_OPTSOUND_HARDWARE = 16,
    UI_OPTSOUND_REVERB = 17,
    UI_OPTSOUND_DEFAULTS = 18,
    UI_OPTSOUND_MUSIC_STATUS = 19,
};

// Window procedure of the options window (the lowest handler of the frame).
uint32_t DlgOptions(FrameMsg* msg, FrWord w, FrWord l);
// The sound page (a screen class).
uint32_t DlgOptSound(FrameMsg* msg, FrWord w, FrWord l);
// The music plug-in's state as an icon, 0 x 0 when the plug-in is not in use.
uint32_t UiCtlMusicStatus(FrameMsg* msg, FrWord w, FrWord l);

// The general page: text and audio language, the chat filter, and check
// boxes and a slider each written to its preference at once. A nonzero create
// argument disables the chat filter list.
uint32_t DlgOptGeneral(FrameMsg* msg, FrWord w, FrWord l);

// Children of the general page by child id (the check boxes keep their ids).
enum : uint32_t {
    UI_OPTGEN_TEXT_LANGUAGE = 2,
    UI_OPTGEN_AUDIO_LANGUAGE = 4,
    UI_OPTGEN_FILTER = 6,
    UI_OPTGEN_CHECK_NO_WALK = 8,
    UI_OPTGEN_CHECK_INVERT = 9,
    UI_OPTGEN_CHECK_RATINGS = 10,  // only for account territory 1
    UI_OPTGEN_FLOATER_SCALE = 22,
    UI_OPTGEN_EVENT_FILTER = 0x1000013C,  // word 1: address of the new filter level
};

// The key bindings page: pick an input action, see its keys, capture a key
// and bind it; unbind, reset to the defaults, or undo the changes since the
// page opened. The key map is saved after every change. One at a time.
uint32_t DlgKey(FrameMsg* msg, FrWord w, FrWord l);
// The key capture box: takes the next key pressed and names it.
uint32_t UiCtlKeyBox(FrameMsg* msg, FrWord w, FrWord l);

// Children of the key bindings page by child id.
enum : uint32_t {
    UI_OPTKEY_ACTIONS = 2,
    UI_OPTKEY_DESCRIPTION = 3,
    UI_OPTKEY_KEYS = 5,
    UI_OPTKEY_CURRENT = 7,
    UI_OPTKEY_CAPTURE = 8,
    UI_OPTKEY_BIND = 9,
    UI_OPTKEY_UNBIND = 10,
    UI_OPTKEY_RESET = 11,
    UI_OPTKEY_UNDO = 12,
    UI_OPTKEY_NOTIFY_KEY = 12,  // capture box to its parent: word 1 the key, or -1
    UI_OPTKEY_KEY_COUNT = 117,
    UI_OPTKEY_NEVER_BOUND = 116,
};

// The graphics page: display mode, refresh rate, multisampling, interface
// size and the overall quality preset, applied to the default graphics device.
uint32_t DlgOptGr(FrameMsg* msg, FrWord w, FrWord l);

// The detailed graphics panel inside the graphics page ("Advanced"): one
// list per quality aspect, gamma, four check boxes and the automatic choice.
// It tells its parent (code 6) after every change it applied; class message
// UI_OPTGR_PANEL_REFRESH re-reads the current settings.
uint32_t DlgGraphics(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t UI_OPTGR_PANEL_REFRESH = 64;

// Children of the graphics page by child id.
enum : uint32_t {
    UI_OPTGR_CONFIRM = 0,  // the mode confirmation while it is pending
    UI_OPTGR_RESTART = 1,  // the restart notice after a mode the device refused
    UI_OPTGR_ADVANCED = 2,
    UI_OPTGR_RESOLUTION = 5,
    UI_OPTGR_REFRESH = 7,
    UI_OPTGR_MULTISAMPLE = 9,
    UI_OPTGR_QUALITY = 13,
    UI_OPTGR_SCALE = 15,
};

// What the graphics page changes beyond the device: the map's preferences,
// the agents' shadow quality and whether post-processing runs. Null members
// leave their part out.
struct UiOptionsHooks {
    uint32_t (*mapGetPref)(uint32_t kind);
    void (*mapSetPref)(uint32_t kind, uint32_t value);
    void (*mapApplyPrefs)();
    uint32_t (*shadowGet)();
    void (*shadowSet)(uint32_t quality);
    uint32_t (*postProcRunning)();
};
const UiOptionsHooks& UiOptionsGetHooks();

// The page remembered for the next opening (0 at start).
uint32_t UiOptionsGetRememberedPage();
// Forgets the remembered page and releases the status icons (tests, shutdown).
void UiOptionsShutdownState();

// The interface customization page: while it is open the game is in
// customization mode. It asks the in-game window manager which windows take
// part (broadcast UI_CUSTOMIZE_EVENT_QUERY with a zeroed UiWindowQuery),
// lays a placement overlay (UiCtlPlace) over each, lists the listed ones with
// a check box that shows or hides the window, and offers a reset to the
// default placements and an undo of the changes since the page opened.
uint32_t DlgCustomize(FrameMsg* msg, FrWord w, FrWord l);
// The page's check list (the content of its view); create argument: the query.
uint32_t UiCustomizeList(FrameMsg* msg, FrWord w, FrWord l);

// What the window manager answers: the frame that holds the windows and, per
// window, its child id, flags and window preference id (the arrays stay
// valid while the page is open), and the child id of the first overlay.
struct UiWindowQuery {
    FrameId holder;
    uint32_t count;
    const uint32_t* windowIds;
    const uint32_t* flags;  // bit 0: not listed (an overlay but no check box)
    const uint32_t* prefIds;
    uint32_t firstOverlayId;
};

enum : uint32_t {
    UI_CUSTOMIZE_EVENT_QUERY = 0x10000167,  // word 1: the UiWindowQuery to fill
    UI_CUSTOMIZE_NOT_LISTED = 1,
    UI_CUSTOMIZE_RESET = 0,
    UI_CUSTOMIZE_UNDO = 1,
    UI_CUSTOMIZE_TEXT_A = 2,
    UI_CUSTOMIZE_TEXT_B = 3,
    UI_CUSTOMIZE_HEADER = 4,
    UI_CUSTOMIZE_VIEW = 5,
};
