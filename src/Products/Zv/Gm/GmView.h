#pragma once
// The game view: the in-game root frame (the game root's child 6) that shows
// the world through the camera, turns mouse buttons and input actions into
// game commands, hosts the heads-up panes at fixed child ids and the in-game
// windows of the window table (row i is child i + 17), and runs the per-frame
// work of the game (the services' pump, walking, the world draw). There is
// one view at a time; its module state is rebuilt at every creation.
//
// Every child 0-132 is shown exactly when none of four hide reasons is set:
// 0 game state, 1 interface hidden (cinematic), 2 covered by the mission map
// overlay, 3 the child's window preference says hidden.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "client/core/PrApi.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_VIEW_CHILDREN = 133;
constexpr uint32_t GM_VIEW_WINDOW_FIRST = 17;
constexpr uint32_t GM_VIEW_WINDOW_ROWS = 57;
constexpr uint32_t GM_VIEW_ICON_FIRST = 113;
constexpr uint32_t GM_VIEW_MISSION_MAP = GM_CHILD_MISSION_MAP;
// The score summary: child 99, made on the first summary event (its word the
// record's address), which later events update (child message 64).
constexpr uint32_t GM_VIEW_CHILD_SCORE_SUMMARY = GM_CHILD_SCORE_SUMMARY;
constexpr uint32_t GM_EVENT_SCORE_SUMMARY = 0x10000156;
// Overhead texts take child id kind base + agent id; agent ids stay below this.
constexpr uint32_t GM_VIEW_AGENT_LIMIT = 0x1000000;

enum : uint32_t {
    GM_HIDE_STATE = 0,
    GM_HIDE_INTERFACE = 1,
    GM_HIDE_OVERLAY = 2,
    GM_HIDE_PREFERENCE = 3,
};

// Flags of the view (GmViewFlags).
enum : uint32_t {
    GM_VIEW_MOUSE_PENDING = 0x1,
    GM_VIEW_HOVER_FORCED = 0x2,
    GM_VIEW_SKILL_LOG = 0x4,
    GM_VIEW_EXAMINE = 0x8,
    GM_VIEW_MATCH_SHOWN = 0x10,
    GM_VIEW_HIDDEN_START = 0x20,
    GM_VIEW_LABEL_DEFERRED = 0x40,
    GM_VIEW_NO_TARGET_CALL = 0x80,
    GM_VIEW_MOUSE_OVER_WORLD = 0x100,
    GM_VIEW_NO_CLICK_MOVE = 0x400,
    GM_VIEW_EXTRA_WORLD_LIST = 0x800,
    GM_VIEW_WORLD_FLAG = 0x1000,
    GM_VIEW_HELD_137 = 0x4000,
    GM_VIEW_HELD_148 = 0x8000,
    GM_VIEW_HELD_208 = 0x10000,
    GM_VIEW_NO_WORLD = 0x40000,
    GM_VIEW_MISSION_MAP_OPEN = 0x80000,
    GM_VIEW_CONCISE_HELD = 0x20000,
};

// Game events of the view.
enum : uint32_t {
    GM_EVENT_WALK_PLAYER = 0x10000021,
    GM_EVENT_FORCE_WALK = 0x1000004f,
    GM_EVENT_CINEMATIC_BEGIN = 0x10000075,
    GM_EVENT_CINEMATIC_END = 0x10000079,
    GM_EVENT_PLACEMENT_SAVE = 0x10000083,
    GM_EVENT_REBIND = 0x10000089,
    GM_EVENT_CLEAR_AUTO_RUN = 0x1000008b,
    GM_EVENT_ORBIT = 0x1000008a,          // the followed character died
    GM_EVENT_CAMERA_MARKER = 0x1000006f,  // the camera follows the marker in the word
    GM_EVENT_VIEW_GONE = 0x1000009a,
    GM_EVENT_LEAVE_DIALOG = 0x1000016a,
    GM_EVENT_OPTIONS = 0x1000016b,
    GM_EVENT_OBSERVER_QUIT = 0x10000176,
    GM_EVENT_LABEL = 0x10000029,         // address of a GmLabelText
    GM_EVENT_CAMERA_QUERY = 0x1000006e,  // address of {eye*, lookAt*, fov*}
    // Camera shake; word 1 points at f32 words, word 2 is their count.
    GM_EVENT_SHAKE = 0x10000070,             // {amplitude, duration}
    GM_EVENT_SHAKE_SMOOTH = 0x10000071,      // {amplitude, period, duration}
    GM_EVENT_SHAKE_FROM_AGENT = 0x10000072,  // {intensity, duration, agent}
    GM_EVENT_SHAKE_FROM_POINT = 0x10000073,  // {intensity, duration, x, y}
    GM_EVENT_AGENT_CHOSEN = 0x100000b0,      // {flags, agent}
    GM_EVENT_PLAYER_CHOSEN = 0x100000b1,     // {flags, player}
    GM_EVENT_FORCED_HOVER = 0x10000183,      // {agent}, 0 ends it
    GM_EVENT_HELD_208_QUERY = 0x10000199,    // address of a word: 1 while 208 is held
    GM_EVENT_EXAMINE = 0x1000018f,
    GM_EVENT_EXAMINE_TOGGLE = 0x10000190,
    GM_EVENT_CREDITS_ROLL = 0x10000096,    // the word: the chapter
    GM_EVENT_CREDITS_WINDOW = 0x10000169,  // the browsing credits window
    GM_EVENT_TOURN_TOGGLE = 0x10000168,
    GM_EVENT_TOURN_OPEN = 0x10000041,  // the word: the window's create record
    GM_EVENT_TOURN_SHOW = 0x10000185,  // the word: {tournament id}
    GM_EVENT_ITEM_MOVE = 0x1000019c,   // address of {item, bag, slot (255 any), split}
    GM_EVENT_ITEM_EQUIP = 0x1000019b,  // address of {item, agent}
    GM_EVENT_ITEM_DYE = 0x1000018e,    // address of {dye item, target item}
};
// The server's announcement and vote requests and a whisper asked for by a
// window: the view opens the announcement (row 7) and vote (row 56) windows
// and hands the whisper's name to the chat window (child 12, message 69).
enum : uint32_t {
    GM_EVENT_ANNOUNCEMENT = 0x10000028,  // the word: the 16-bit text
    GM_EVENT_VOTE = 0x1000006d,          // words: the flag, the subject (32 characters at most)
    GM_EVENT_WHISPER = 0x1000008f,       // the word: the character name
};
constexpr uint32_t GM_VIEW_ROW_ANNOUNCEMENT = GM_ROW_ANNOUNCEMENT, GM_VIEW_ROW_VOTE = GM_ROW_VOTE;
// The vote window's create record: with flag 0 the last answer is not offered.
struct GmVoteRequest {
    uint32_t flag;
    const char16_t* subject;
};

// Overhead text events; the word is the address of the record's words, of
// pointer size since texts travel as addresses, the second word their count.
enum : uint32_t {
    GM_EVENT_FLOAT_TEXT = 0x1000000d,        // {agent, kind, text, colour, font, slow}
    GM_EVENT_FLOAT_TEXT_END = 0x1000000e,    // {agent}
    GM_EVENT_FLOAT_NUMBER = 0x1000000f,      // the ten words of an AtModelNumberDesc
    GM_EVENT_FLOAT_NUMBER_END = 0x10000010,  // {agent}
    GM_EVENT_MODEL_TEXT = 0x10000011,        // the nine words of an AtModelTextDesc
    GM_EVENT_MODEL_TEXT_END = 0x10000012,    // {agent}
    GM_EVENT_SPEECH = 0x10000017,            // {agent, text, lifetime ms, shorten}
    GM_EVENT_SPEECH_END = 0x10000018,        // {agent}
    GM_EVENT_NAME_SHOW = 0x10000019,         // the eleven words of an AtNameDesc
    GM_EVENT_NAME_HIDE = 0x1000001a,         // {agent}
    GM_EVENT_NAME_CHANGE = 0x1000001b,       // the eleven words of an AtNameDesc
    GM_EVENT_SPEECH_LINE = 0x1000007f,       // {kind, text, ., agent, silent}
};
// A player's party marker is rebuilt (the word: the player).
constexpr uint32_t GM_EVENT_PARTY_MARKER = 0x10000048;
// The party marker over a player's agent, made again (outposts whose map
// allows markers, other players with a known row); all of them at once.
void GmViewPartyMarker(FrameId view, uint32_t player);
void GmViewPartyMarkersAll(FrameId view);
// The build template windows' events: words {command} close a template row
// (46 + command) and {command, out word} ask whether it is open; {equipment
// flag, agent} load and save, {word} the manager, and the address of a record
// {agent, skills flag, ...} the code window.
enum : uint32_t {
    GM_EVENT_TEMPLATE_CLOSE = 0x100001b2,
    GM_EVENT_TEMPLATE_IS_OPEN = 0x100001b3,
    GM_EVENT_TEMPLATE_LOAD = 0x100001b4,
    GM_EVENT_TEMPLATE_MANAGE = 0x100001b5,
    GM_EVENT_TEMPLATE_SAVE = 0x100001b6,
    GM_EVENT_TEMPLATE_CODE = 0x100001b7,
};
// The overhead text events the view subscribes to, their handling (false for
// any other event) and the frame's placement pass (GmViewOverhead.cpp).
const uint32_t* GmViewOverheadEvents(uint32_t* count);
bool GmViewOverheadEvent(FrameId view, uint32_t event, FrWord w, FrWord l);
void GmViewOverheadFrame(FrameId view, float elapsed);
// A world point through the camera snapshot's view and the view frame's
// projection: x and y over the depth in z (all 0 without a camera).
void GmViewProjectPoint(FrameId view, Vector3* point);
// While it lives, the view and projection transforms are the camera
// snapshot's through the view frame (as the world pass draws), so that a
// mouse position (-1..1) unprojects into the world between frames; without a
// view or a usable camera the transforms stay as they are.
class CGmViewCameraScope {
public:
    CGmViewCameraScope();
    ~CGmViewCameraScope();
    CGmViewCameraScope(const CGmViewCameraScope&) = delete;
    CGmViewCameraScope& operator=(const CGmViewCameraScope&) = delete;
    bool Active() const { return m_active; }

private:
    uint32_t m_viewMarks = 0, m_projMarks = 0;
    bool m_active = false;
};

// The camera's snapshot of the last drawn frame.
struct GmViewCamera {
    Vector3 eye;
    Vector3 lookAt;
    float fov;
};

uint32_t GmViewProc(FrameMsg* msg, FrWord w, FrWord l);
// The player's start on the map just loaded: record `position` of the map's
// start locations (list 0; record 0 when there are fewer), on the ground,
// and the direction from it back to where the camera stands (the negated
// facing), so the camera looks along the facing. The size word, the start
// area's spread, does not move the camera. Without start locations: the
// map's middle, facing +y. 0 when no map is loaded.
uint32_t GmViewGetStartPosition(uint32_t position, Vector3* out, uint32_t size, Vector3* direction);
// The same on a map given by its rectangle and start locations (null for
// none), without the ground: out->z is 0.
struct MapLocations;
void GmViewStartOf(const MapLocations* locations, const float rect[4], uint32_t position,
                   Vector3* out, Vector3* direction);

// The heads-up panes' procedures by child id (filled by the program for the
// panes whose modules exist; a null pane is not created).
// The view's answer to the customization page's pane query: the view, its
// pane table (9 rows observing, 25 not) and the first overlay child id.
void GmViewAnswerPaneQuery(FrameId view, struct UiWindowQuery* query);
// The view's children of its own modules.
constexpr uint32_t GM_VIEW_CHILD_CINEMATIC = GM_CHILD_CINEMATIC;
constexpr uint32_t GM_VIEW_CHILD_FLASH = GM_CHILD_FLASH;
constexpr uint32_t GM_VIEW_CHILD_TARGET = GM_CHILD_TARGET;
// The chat window's pane ("Chat").
constexpr uint32_t GM_VIEW_CHILD_CHAT = GM_CHILD_CHAT;
constexpr uint32_t GM_VIEW_CHILD_CREDITS_ROLL = GM_CHILD_CREDITS_ROLL,
                   GM_VIEW_CHILD_CREDITS_WINDOW = GM_CHILD_CREDITS_WINDOW;
// The book window ("Book"), opened by the item event {item, sound}.
constexpr uint32_t GM_VIEW_CHILD_BOOK = GM_CHILD_BOOK;
void GmViewOpenBook(FrameId view, const uint32_t* record);
constexpr uint32_t GM_VIEW_CHILD_SKILL_BAR = GM_CHILD_SKILL_BAR;
constexpr uint32_t GM_VIEW_CHILD_WEAPON_BAR = GM_CHILD_WEAPON_BAR;
void GmViewSetChildProc(uint32_t childId, FrameProc proc);
FrameProc GmViewGetChildProc(uint32_t childId);
// The children whose procedures the program fills, with a name for its checks.
struct GmViewPaneSlot {
    uint32_t childId;
    const char* name;
};
const GmViewPaneSlot* GmViewPaneSlots(uint32_t* count);

// Child id below 133 and reason below 4 (fatal assertions).
void GmViewSetHidden(FrameId view, uint32_t childId, bool show, uint32_t reason);
uint32_t GmViewIsShown(uint32_t childId);
uint32_t GmViewIsShownFor(uint32_t childId, uint32_t reason);
// Mode 1 (reason 1) covers child ids 10-132, mode 2 (reason 2) 11-130.
void GmViewHideRange(FrameId view, uint32_t mode, bool show);
void GmViewGetSize(float out[2]);
uint32_t GmViewGetFlags();
const GmViewCamera& GmViewGetCamera();
// The child id of an overhead text of a kind (1-4) over a server agent; 0
// (refused, logged) for an agent id of 0x1000000 or more.
uint32_t GmViewOverheadChildId(uint32_t kind, uint32_t agent);
// Checks the camera snapshot's frustum: false (logged) when it is unusable
// (a field of view of 0, or bounds past +-1000000).
bool GmViewCheckFrustum(FrameId view);
void GmViewToggleMissionMap(FrameId view);
// The mask of agent classes whose names show for the held bits of the view's
// flags (0x8000, 0x4000, 0x2000) in an instance type, observing or not; the
// transient form (a one-shot reveal) drops 0x600 of the 0x4000 part.
uint32_t GmViewNameMask(uint32_t held, bool transient, uint32_t instanceType, bool observing);
// Places a frame from a window-placement preference slot (the preference
// module's conversion); returns the preference.
PrWindow GmViewPlaceFromPref(FrameId frame, uint32_t slot);

// ---- The window table (GmViewWindows.cpp) ---------------------------------------------

struct GmWindowDef {
    FrameProc proc;
    const char16_t* name;
    uint32_t dlgFlags;
    uint32_t style;
    uint32_t options;    // bit 0: the open state is remembered
    uint32_t titleId;    // 100267 none
    uint32_t actionId;   // 262 none
    uint32_t menuEntry;  // 17 none
    uint32_t prefSlot;   // 101 none
};
constexpr uint32_t GM_WINDOW_NO_ACTION = 262;
constexpr uint32_t GM_WINDOW_NO_SLOT = 101;

// The row (below 57); its procedure as the program filled it.
const GmWindowDef& GmWindowTableRow(uint32_t row);
// The window procedures of the rows whose modules exist (the program fills them).
void GmWindowSetProc(uint32_t row, FrameProc proc);
// Opens (creating, or bringing to the front; a non-zero param recreates) or
// closes the row's window; the frame, 0 when closed or when the row has no
// procedure.
FrameId GmViewWindowSet(FrameId view, uint32_t row, bool open, FrWord param);
FrameId GmViewWindowToggle(FrameId view, uint32_t row);
uint32_t GmViewWindowRemembers(uint32_t row);
void GmViewWindowsRestore(FrameId view);
void GmViewWindowsRefreshKeys(FrameId view);
void GmViewWindowSavePlacement(FrameId view, FrameId frame);
void GmViewCloseAll(FrameId view);
void GmViewCloseTransient(FrameId view);
// A storage keeper was used (the event's word: the address of {agent,
// material storage, extra pane}).
constexpr uint32_t GM_EVENT_STORAGE_OPEN = 0x10000040;
// The account storage window (row 18) opens anew
// with the record {agent, material storage, extra pane}; an account without
// storage panes is logged and skipped.
void GmViewStorageOpen(FrameId view, const uint32_t* record);
// A table window's notification (child id 17-73).
void GmViewWindowNotify(FrameId view, const FrameNotify* n);
// The credits roll of a chapter (child 2, once) or the browsing window (child 3).
void GmViewShowCredits(FrameId view, bool browse, uint32_t chapter);
// The tournament window's ways in: toggle, open with a create record, or
// open and show a tournament ({tournament id}).
void GmViewTournamentEvent(FrameId view, uint32_t event, FrWord word);
// A trade started (the trade client's start event): the trade window opens
// with {invited, partner}, the prompt's or the trade's form applied.
void GmViewTradeStarted(FrameId view, uint32_t invited, uint32_t partner);
// The player asks for a trade with another player's character (the trade button,
// the core action): a trade window of that player takes it as its view button; one
// with someone else is cancelled and closed; then the request goes to the server.
void GmViewTradeWith(FrameId view, uint32_t agentId);
// A dialogue {kind, agent, text} of a character or gadget: a text opens the
// NPC interaction window with the record, an empty text closes it.
void GmViewNpcDialogue(FrameId view, const FrWord* record);
// Opens or extends the vendor window (rows 54 and 55) with the pane of an offer.
struct VnOpenRecord;
void GmViewVendor(FrameId view, const VnOpenRecord* record);
// The start-menu bar's command for an entry (below 17, enabled).
void GmViewStartMenuCommand(FrameId view, uint32_t entry);
// The server's skill offers: a capture (the window of row 43 opens again with
// the record), a place question (row 44, after the transient windows close;
// word 1 the agent interacted with) and a tome (row 45 with {item, word 1,
// word 2} while the item exists, captioned with its name).
constexpr uint32_t GM_EVENT_SKILL_CAPTURE = 0x10000052;
constexpr uint32_t GM_EVENT_SKILL_PLACE = 0x100000a2;
constexpr uint32_t GM_EVENT_SKILL_TOME = 0x10000100;
void GmViewSkillOffer(FrameId view, uint32_t event, const uint32_t* record);

// ---- Input (GmViewInput.cpp) ----------------------------------------------------------

void GmViewBindActions(FrameId view);
void GmViewActionDown(FrameId view, uint32_t action, uint32_t modifiers);
void GmViewActionUp(FrameId view, uint32_t action);
void GmViewMouseDown(FrameId view, const struct FrameMouseMsg* m);
void GmViewMouseUp(FrameId view, const struct FrameMouseMsg* m);
void GmViewChildNotify(FrameId view, const FrameNotify* n);
// What a drop on the world would do (the record's result word), and the drop.
void GmViewDropQuery(const struct FrameDragMsg* d);
void GmViewDrop(FrameId view, const struct FrameDragMsg* d);
void GmViewPartyCommand(FrameId view);
// Opens the party window (child 88) once there is a party to show: in
// observer mode when the party client's flag 8 is set, else with an own party.
void GmViewPartyWindowSync(FrameId view);
// Opens the redirect popup (child 89).
void GmViewRedirectOpen(FrameId view);
// An item dragged to a bag slot (GM_EVENT_ITEM_MOVE): the whole stack moves, or
// with a split the item split dialog (child 106) asks how many (GmViewSplit.cpp).
void GmViewItemMove(FrameId view, const uint32_t* record);
// Whether a move goes ahead without asking: not for an item needing care
// (word 17) into the storage or split, nor when it would send such an item
// at the destination into the storage.
bool GmViewItemMoveIsDirect(uint32_t item, uint32_t bag, uint32_t slot, uint32_t split);
// The split dialog's answer; false for any other child.
bool GmViewSplitNotify(FrameId view, const FrameNotify* n);
// Drops on the world (GmViewDrop.cpp): what an item drag of kind 5 (an item)
// or 6 (a bag) would do, the drop itself, the item drop with its questions
// (an offered item, a trade in the last minute, a stack), and the answers of
// the drop dialogs (children 79, 90, 104, 105); false for any other child.
uint32_t GmViewDropItemResult(uint32_t kind, uint32_t item);
void GmViewDropOnWorld(FrameId view, const struct FrameDragMsg* d);
void GmViewDropItem(FrameId view, uint32_t item);
bool GmViewDropNotify(FrameId view, const FrameNotify* n);
// A question about an item (text id with the item's name) with the yes and no
// buttons (notifications 11 and 9) as the view's child, replacing an open one.
FrameId GmViewAskAboutItem(FrameId view, uint32_t child, uint32_t style, uint32_t textId,
                           uint32_t item);
// The events that open windows and the item confirmation (GmViewEvents.cpp):
// the events the view takes, their handling (false for any other event) and
// the answers of their dialogs (children 97, 98).
const uint32_t* GmViewShellEvents(uint32_t* count);
bool GmViewShellEvent(FrameId view, uint32_t event, FrWord w, FrWord l);
bool GmViewShellNotify(FrameId view, const FrameNotify* n);
// The popups that events show (GM_POPUP_*, GmRows.h), each filled by the
// family that owns it; without one the event shows nothing.
void GmViewSetPopupProc(uint32_t popup, FrameProc proc);
FrameProc GmViewGetPopupProc(uint32_t popup);
// Event 0x100000e0 {inventory, bag, bag item}, a bag now carried: the flag
// preference of the bag index (GmBagGetVisibilityPref) is set to 1.
// Event 0x1000019b {item, agent}: equips at once, or first asks for an item that needs care.
void GmViewItemEquipRequest(FrameId view, const uint32_t* record);

// ---- Targets (GmViewTarget.cpp) --------------------------------------------------------

// What acting on a target does: nothing, a core action (index 0-5), or the
// call-out of the target to the party (kind 0 for a dead character, else 10).
enum : uint32_t { GM_TARGET_NONE = 0, GM_TARGET_PERFORM = 1, GM_TARGET_CALL = 2 };
struct GmTargetPlan {
    uint32_t what;
    uint32_t index;
    uint32_t callKind;
    bool noteClick;  // a click: the camera notes a click move first
    bool single;     // a single click: the core action makes no call-out
};
// The plan for a target's facts, the mode (0, or 1 for action 204), the
// click flags (2 a click, 3 a double click) and the view's flags.
GmTargetPlan GmViewPlanTarget(const struct GmCoreActionFacts& f, uint32_t mode, uint32_t flags,
                              uint32_t viewFlags, bool controlled);
void GmViewActOnTarget(uint32_t agent, uint32_t mode, uint32_t flags);
// The agent becomes the selection; a member of the player's side is announced.
void GmViewSelect(uint32_t agent, uint32_t player);
// An agent (or a player's agent) was clicked or chosen (events 0x100000b0, 0x100000b1).
void GmViewAgentChosen(uint32_t flags, uint32_t agent, uint32_t player);

// ---- Developer keys (GmViewDev.cpp), on developer instances only -----------------------

void GmViewBindDevKeys(FrameId view);
// An action down with the developer modifiers (exactly 6): true when handled.
bool GmViewDevKey(FrameId view, uint32_t code, uint32_t modifiers);
// The release of the held concise-description key: true when handled.
bool GmViewDevKeyUp(FrameId view, uint32_t code);
// The skill-activity log's events while it is on (developer key 76): one
// chat line per event; false for other events.
bool GmViewDevEvent(uint32_t event, FrWord w, FrWord l);
// Sends "/.examine" for the current target; flips the examine mode.
void GmViewExamine();
void GmViewToggleExamine();

// ---- Shared with the input and the window table ----------------------------------------

struct GmViewState;
GmViewState& GmViewGetState();
void GmViewSetFlag(uint32_t flag, bool on);

// Events of this module (0x10000000 + N).
enum : uint32_t {
    GM_EVENT_DIALOGUE = 0x1000000c,          // an agent dialogue panel to queue
    GM_EVENT_FEAT_BOARD = 0x10000042,        // opens the feat board
    GM_EVENT_STYLIST = 0x10000043,           // opens the stylist window
    GM_EVENT_MERCENARIES = 0x10000044,       // opens the mercenary roster
    GM_EVENT_NOTIFY_TEXT = 0x1000009f,       // a notice for the "NotifyText" pane
    GM_EVENT_UNLOCK_HERO = 0x100000bb,       // an unlock blurb: a hero
    GM_EVENT_UNLOCK_MAP = 0x100000bf,        // an unlock blurb: a map (when its second word is set)
    GM_EVENT_HINT = 0x100000de,              // a hint panel to queue
    GM_EVENT_HINT_WITHDRAW = 0x100000df,     // a queued hint withdrawn
    GM_EVENT_ITEM_CONFIRM = 0x100000fa,      // an item use that asks first
    GM_EVENT_ITEM_CONFIRM_NO1 = 0x100000fd,  // an item use refused (first kind)
    GM_EVENT_ITEM_CONFIRM_NO2 = 0x100000fe,  // an item use refused (second kind)
    GM_EVENT_ITEM_PAIR = 0x100000ff,         // two items used together
    GM_EVENT_SALVAGE_STEP = 0x10000105,      // a salvage step
    GM_EVENT_UPGRADE_OPEN = 0x10000106,      // opens the upgrade window
    GM_EVENT_PROMOTION_0 = 0x10000142,       // the promotion notice, mode 0
    GM_EVENT_PROMOTION_1 = 0x10000143,       // the promotion notice, mode 1
    GM_EVENT_PROMOTION_2 = 0x10000144,       // the promotion notice, mode 2
    GM_EVENT_DECK_TOGGLE = 0x1000018b,       // toggles the deck builder
    GM_EVENT_STYLIST_SHELL = 0x10000191,     // the stylist's shell
    GM_EVENT_HELP_GUIDE = 0x10000194,        // opens the help guide
    GM_EVENT_COMMANDER_TOGGLE = 0x10000197,  // toggles a hero commander window
    GM_EVENT_ITEM_APPLY = 0x1000019f,        // an item applied to another
    GM_EVENT_PARTY_SEARCH = 0x100001a6,      // toggles the party search window
};

// A hint panel started (Win/GmHint); the skill bar follows it.
constexpr uint32_t GM_HINT_EVENT_STARTED = 0x10000198;  // word 1: the hint kind
