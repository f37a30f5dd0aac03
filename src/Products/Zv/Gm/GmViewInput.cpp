// The game view's input: the input actions it binds and answers, the mouse
// buttons over the world (clicks, mouse walking, camera look) and its
// children's notifications.
#include <cmath>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtInput.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmCoreAction.h"

namespace {

// Turns input actions, mouse buttons, drops and child notifications into calls on the camera,
// walking, agent and window modules. GmViewBindActions registers the action numbers; a press then
// runs through GmViewActionDown, where earlier stages can consume it before the window-row table
// and the final switch see it. Held keys live as bits in the flags of the shared view state, set
// on the press and cleared in GmViewActionUp, and the click, hero skill and name filter code reads
// them back. Other windows are reached by broadcasts or by messages to child frames. Observing is
// looked up at the time of the event, not remembered from binding.
constexpr uint32_t kBindFlags = 4;
constexpr uint32_t kActionMissionMap = 140;
// These are child ids as FrGetChild takes them, unlike the kRow values below, which index the
// window table.
constexpr uint32_t kChildChat = 12, kChildCompass = 13, kChildParty = 88, kChildNotifyText = 95;
constexpr uint32_t kChildWeaponBar = 112, kChildObserverDialog = 86;
// The window of a row is the child with id row + GM_VIEW_WINDOW_FIRST, so a row number needs that
// offset before it goes to FrGetChild.
constexpr uint32_t kRowInventory = 17, kRowPartySearch = 29, kRowObserveSelect = 26;
constexpr uint32_t kRowPvpItem = 38, kRowDeckBuilder = 10, kRowSelectMission = 42;
// On this map a click on the ground does not walk, while a click on an agent still chooses it.
constexpr uint32_t kMapNoClickMove = 467;
constexpr uint32_t kMsgStopAction = 47;
// Agent pick filters of the agent presentation.
constexpr uint32_t kPickPlayer = 0x60026DB, kPickObserver = 0x40026DB;
constexpr uint32_t kModShift = 4;
constexpr uint32_t kNotifyQuit = 11;
constexpr uint32_t kChildTrade = 111;
// A party hero with this id is passed over when the hero skill keys count positions.
constexpr uint32_t kHeroNone = 38;

// Actions bound in every view, then those of the player's view.
constexpr uint32_t kBindAll[] = {
    128, 176, 206, 207, 133, 140, 185, 186, 228, 194, 191, 189, 182, 209, 210, 211, 212,
    213, 144, 208, 218, 136, 190, 161, 137, 148, 150, 151, 152, 153, 154, 155, 156, 157,
    198, 199, 200, 201, 147, 188, 195, 149, 227, 158, 196, 197, 159, 160, 214, 215, 216,
    217, 219, 220, 221, 222, 258, 259, 260, 261, 223, 224, 225, 226, 254, 255, 256, 257};
// An observer does not get these. The skill slots, the hero skills and the walking actions are
// added to them in GmViewBindActions.
constexpr uint32_t kBindPlayer[] = {175, 204, 129, 130, 131, 132, 178, 179, 180, 181,
                                    205, 134, 143, 138, 139, 253, 142, 202, 203, 184};

// Input actions that toggle a table row directly.
struct ActionRow {
    uint32_t action;
    uint32_t row;
};
// Searched before the switch in GmViewActionDown, so an action listed here does not reach a case
// there. An action that toggles its row under a condition, such as 194 or 218, therefore has to
// stay in the switch.
constexpr ActionRow kActionRows[] = {{138, 8},  {139, 17}, {142, 39}, {143, 10},
                                     {182, 23}, {184, 19}, {185, 13}, {186, 14},
                                     {189, 41}, {228, 16}, {253, 28}};

bool pObserving() { return GmViewGetState().observing != 0; }
bool pFreeCamera() { return GmCamGetRequest(2) != 0; }

// The developer keys, then the free camera's while its request is on.
void pBindLater(FrameId view) {
    // Where the developer keys are not bound, the examine bit is cleared, so it does not carry
    // over from an earlier binding.
    if (MsCliGetInstanceFlag2())
        GmViewBindDevKeys(view);
    else
        GmViewGetState().flags &= ~GM_VIEW_EXAMINE;
    if (pFreeCamera()) GmCamBindFreeKeys(view);
}

// The names the held keys ask for go to the agent views' name display.
void pApplyNameMask() {
    const GmViewState& s = GmViewGetState();
    // The mask is computed from the state, so a caller must change the held bit in flags first.
    // Both bits go in together: releasing 137 while 148 is still down keeps the names of 148.
    AvSetNameFilter(GmViewNameMask(s.flags & (GM_VIEW_HELD_137 | GM_VIEW_HELD_148), false,
                                   s.instanceType, s.observing != 0));
}

void pSendChild(FrameId view, uint32_t child, uint32_t msg, FrWord word) {
    // The message is dropped when the child does not exist; nothing is created for it.
    if (const FrameId f = FrGetChild(view, child)) FrSendMsg(f, msg, word, 0);
}

// The build-template windows (command = action - 207): an open one closes,
// else the load, manage and save windows are asked for.
void pTemplateCommand(uint32_t action) {
    // The command is also the window's offset in the template rows, which start at 46: action 212
    // gives command 5 and so row 51.
    const uint32_t command = action - 207;
    // The first load and the first save window need the player flag; 210, 211 and 213 go on
    // without it.
    if ((action == 209 || action == 212) && !CharCliPlayerFlag11()) return;
    uint32_t open = 0;
    // The listener writes its answer through the address of this local, and it is read right after
    // the broadcast. With no answer it stays 0 and counts as closed.
    FrBroadcast(GM_EVENT_TEMPLATE_IS_OPEN, command, reinterpret_cast<FrWord>(&open));
    if (open) {
        FrBroadcast(GM_EVENT_TEMPLATE_CLOSE, command, 0);
        return;
    }
    const uint32_t agent = CharCliGetControlledAgentId();
    // The first word picks between the two load windows: 1 for action 209 (row 48), 0 for 210 (row
    // 49). The save pair below works the same way with rows 51 and 52.
    if (action == 209 || action == 210)
        FrBroadcast(GM_EVENT_TEMPLATE_LOAD, action == 209 ? 1 : 0, agent);
    if (action == 211) FrBroadcast(GM_EVENT_TEMPLATE_MANAGE, 2, 0);
    if (action == 212 || action == 213)
        FrBroadcast(GM_EVENT_TEMPLATE_SAVE, action == 212 ? 1 : 0, agent);
}

// Commander slots 0-2 (actions 220-222) and 3-6 (258-261): the slot's hero, when one holds it.
void pCommanderSlot(uint32_t slot) {
    // The slot indexes an array of the context, so both the context and the range are checked
    // before the read.
    if (!GmContextExists() || slot >= 7) return;
    const uint32_t hero = GmContextGet()->commanderSlots[slot];
    if (hero) FrBroadcast(GM_EVENT_COMMANDER_TOGGLE, hero, 0);
}

// The pet of the player (action 223) or of the hero in a commander slot (224-226, 254-257).
void pPetSlot(uint32_t slot) {
    uint32_t owner = CharCliGetControlledAgentId();
    // The value ~0u stands for the player, whose controlled agent is already the owner.
    if (slot != ~0u) {
        const uint32_t heroId =
            GmContextExists() && slot < 7 ? GmContextGet()->commanderSlots[slot] : 0;
        const CharCliActiveHero* hero = nullptr;
        uint32_t cursor = 0;
        // Walks the active heroes until one has the slot's hero id. The loop leaves hero null when
        // the list runs out, and also when the slot is empty, because heroId 0 stops it before the
        // first step; the owner is then 0.
        while (heroId && (hero = CharCliHeroEnumActive(&cursor)) != nullptr &&
               hero->heroId != heroId) {
        }
        owner = hero ? hero->agentId : 0;
    }
    if (const uint32_t pet = GmPetCommanderFindPet(owner)) FrBroadcast(GM_EVENT_PET_TOGGLE, pet, 0);
}

bool pOverlayOpen() { return (GmViewGetState().flags & GM_VIEW_MISSION_MAP_OPEN) != 0; }

void pClick(FrameId view, const FrameMouseMsg* m) {
    GmViewState& s = GmViewGetState();
    // A NaN or infinite position is refused before it can reach the pick or the walk target.
    if (!std::isfinite(m->x) || !std::isfinite(m->y)) return;
    // Transient windows close and the focus is dropped on each valid click, whether it then hits
    // an agent, the ground or nothing.
    GmViewCloseTransient(view);
    FrSetFocus(0);
    const Vector2 point{m->x, m->y};
    uint32_t agent = 0;
    {
        // The click arrives between frames: the agents are picked through the camera.
        const CGmViewCameraScope camera;
        // The two filters differ in the single bit 0x2000000, which is set for a player and not
        // for an observer.
        agent = AvPick(pObserving() ? kPickObserver : kPickPlayer, &point);
    }
    // An id at or above the limit is treated like a miss, so the click goes on to the walking
    // part.
    if (agent && agent < GM_VIEW_AGENT_LIMIT) {
        // The listener learns the kind of click from the first word: 3 for a double click, 2 for a
        // single one.
        FrBroadcast(AT_EVENT_AGENT_CHOSEN, m->dbl ? 3 : 2, agent);
        return;
    }
    // An observer can choose agents but does not walk. Action 208, while held, also suppresses the
    // walk, since it gives the hero skill keys another meaning.
    if (pObserving() || (s.flags & (GM_VIEW_HELD_208 | GM_VIEW_NO_CLICK_MOVE)) ||
        s.mapId == kMapNoClickMove)
        return;
    GmCamNoteClickMove();
    const float pos[2] = {m->x, m->y};
    GmWalkClickToMove(pos);
}

// A hero skill key (229-252): slot (action - 229) % 8 of the player's hero at
// party position (action - 229) / 8; with 208 held the slot is switched on
// or off, else in an explorable area a casting slot is cancelled and another
// used on the current target.
void pHeroSkill(uint32_t action) {
    // There are 24 actions, three heroes of eight slots. Action 238 is 9 past the first, so it
    // means position 1, slot 1: the second hero's second skill.
    const uint32_t position = (action - 229) / 8, slot = (action - 229) % 8;
    const uint32_t own = MsCliGetPlayerId();
    uint32_t agent = 0;
    for (uint32_t i = 0, seen = 0; i < PyCliGetHeroCount(0); ++i) {
        const PartyClient::Hero* h = PyCliGetHero(0, i);
        // Heroes of other players and the excluded id are skipped before seen is raised, so
        // position counts the player's own heroes and not their index in the party list.
        if (!h || h->ownerId != own || h->heroId == kHeroNone) continue;
        if (seen++ == position) {
            agent = h->agentId;
            break;
        }
    }
    if (!agent) return;
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agent, slot);
    // An empty slot ends here, so it can be neither switched nor used.
    if (!s || !s->skillId) return;
    // Tested before the instance type, so switching a slot on or off works in other instance types
    // too.
    if (GmViewGetState().flags & GM_VIEW_HELD_208) {
        CharCliHeroSkillToggle(agent, slot);
        return;
    }
    if (GmViewGetState().instanceType != 1) return;
    // Pressing the key of a slot that is still casting cancels it, so the same key starts and
    // stops a skill.
    if (CharCliSkillbarIsSlotCasting(agent, slot))
        CharCliHeroCancelSkill(agent, slot);
    else
        CharCliHeroUseSkill(agent, slot, AvGetTarget());
}

// The next-agent cycle over the names of a held-key class (0x8000 or
// 0x2000, in its transient form): the agent it reaches becomes the selection.
void pCycle(uint32_t held, bool forward) {
    const GmViewState& s = GmViewGetState();
    // The second argument is true here and false for the name display, so cycling gets the
    // transient mask and leaves the displayed names alone.
    const uint32_t mask = GmViewNameMask(held, true, s.instanceType, s.observing != 0);
    if (forward)
        AvTargetNext(mask);
    else
        AvTargetPrevious(mask);
}

// Start-menu entries bound to the action: the first enabled one decides; an
// action bound only to disabled entries is ignored.
bool pStartMenuAllows(uint32_t action) {
    uint32_t counter = 0;
    // The counter carries the search position from one call to the next, so the loop below must go
    // on with the same variable to reach the later entries.
    const uint32_t first = GmStartMenuFindByAction(action, &counter);
    // An action that no entry is bound to is not restricted by the menu.
    if (first == GM_START_MENU_NONE) return true;
    for (uint32_t e = first; e != GM_START_MENU_NONE; e = GmStartMenuFindByAction(action, &counter))
        if (GmStartMenuIsEntryEnabled(e)) return true;
    return false;
}

}  // namespace

void GmViewBindActions(FrameId view) {
    // These are bound for observers as well, so an action here that must not work while observing
    // has to check that when it is answered, as 194 does.
    for (uint32_t a : kBindAll) FrBindAction(view, a, kBindFlags);
    if (pObserving()) {
        pBindLater(view);
        return;
    }
    for (uint32_t a : kBindPlayer) FrBindAction(view, a, kBindFlags);
    // The eight skill slots of the controlled agent, then the 24 hero skill keys that pHeroSkill
    // splits up.
    for (uint32_t a = 164; a <= 171; ++a) FrBindAction(view, a, kBindFlags);
    for (uint32_t a = 229; a <= 252; ++a) FrBindAction(view, a, kBindFlags);
    GmWalkBindActions(view);
    pBindLater(view);
}

namespace {

// The camera's held keys: 144 the reverse view, 176 free look.
void pCameraHold(uint32_t action, uint32_t on) {
    if (action == 144) GmCamSetReverse(on);
    if (action == 176) GmCamSetFreeLook(on);
}

}  // namespace

// The order of the stages is the rule here: developer keys, free camera, start menu gate, mission
// map, walking, window rows, then the switch. A stage that handles the action returns, so moving
// one changes which meaning of a shared key wins.
void GmViewActionDown(FrameId view, uint32_t action, uint32_t modifiers) {
    GmViewState& s = GmViewGetState();
    if (MsCliGetInstanceFlag2() && GmViewDevKey(view, action, modifiers)) return;
    // The free camera comes before the start menu gate, so its keys work even when a menu entry
    // bound to the same action is disabled.
    if (pFreeCamera()) {
        uint32_t handled = 0;
        GmCamFreeKeyDown(action, &handled);
        if (handled) return;
    }
    if (!pStartMenuAllows(action)) return;
    // Must stay ahead of the overlay test below, or the key that opened the mission map could not
    // close it again.
    if (action == kActionMissionMap) {
        GmViewToggleMissionMap(view);
        return;
    }
    if (pOverlayOpen()) return;
    // While the free camera is on, the walking code does not see presses, so keys the camera left
    // unhandled do not move the character.
    if (!pObserving() && !pFreeCamera()) {
        bool handled = false;
        GmWalkActionDown(action, &handled);
        if (handled) return;
    }
    for (const ActionRow& r : kActionRows) {
        if (r.action != action) continue;
        GmViewWindowToggle(view, r.row);
        return;
    }
    switch (action) {
        case 129:
        case 130:
        case 131:
        // Actions 129 to 132 select sets 0 to 3.
        case 132:
            pSendChild(view, kChildWeaponBar, 64, action - 129);
            return;
        case 164:
        case 165:
        case 166:
        case 167:
        case 168:
        case 169:
        case 170:
        case 171:
            // The slot call is a function pointer that may be unset, so it is tested before use.
            // Actions 164 to 171 give slots 0 to 7.
            if (GmViewGetSkillCalls().useSlot && CharCliGetControlledAgentId())
                GmViewGetSkillCalls().useSlot(CharCliGetControlledAgentId(), action - 164);
            return;
        case 128:
        case 204:
            GmViewActOnTarget(AvGetTarget(), action == 204 ? 1 : 0, 0);
            return;
        case 133:
            GmViewCloseAll(view);
            return;
        case 149:
        case 158:
            // Shift reverses the direction. Action 149 goes forward alone and backward with shift;
            // 158 goes backward alone and forward with shift.
            pCycle(GM_VIEW_HELD_148, (action == 149) != ((modifiers & kModShift) != 0));
            return;
        case 196:
        case 197:
            pCycle(0x2000, (action == 196) != ((modifiers & kModShift) != 0));
            return;
        case 160:
            if (const uint32_t agent = CharCliGetControlledAgentId()) AvSetSelection(agent);
            return;
        case 227:
            AvSetSelection(0);
            return;
        case 134:
            pSendChild(view, kChildWeaponBar, 65, (modifiers & kModShift) ? 0 : 1);
            return;
        case 136:
            // With modifier bit 2 down the chat gets neither message.
            if (!(modifiers & 2)) {
                pSendChild(view, kChildChat, 68, 0);
                pSendChild(view, kChildChat, 65, 0);
            }
            return;
        case 161:
            // The inner message asks the chat about its state, and the answer chooses the outer
            // one: 67 for a non-zero answer, 64 for zero.
            if (const FrameId chat = FrGetChild(view, kChildChat))
                FrSendMsg(chat, FrSendMsg(chat, 66, 0, 0) ? 67 : 64, 0, 0);
            return;
        case 137:
            s.flags |= GM_VIEW_HELD_137;
            pApplyNameMask();
            return;
        case 148:
            s.flags |= GM_VIEW_HELD_148;
            pApplyNameMask();
            return;
        case 175:
            // The state bit or a missing agent holds back just the message; the local stop, the
            // walk update and the compass message below run either way.
            if (!(CharCliGetStateFlags() & 16) && CharCliGetControlledAgentId()) {
                const uintptr_t msg[1] = {kMsgStopAction};
                CharMsgSend(msg, 1);
            }
            CharCliStopMoving();
            GmWalkForceUpdate();
            // The compass gets the same message 68 for actions 214 to 217 with words 0 to 3; 4 is
            // the value for stopping.
            if (const FrameId compass = FrGetChild(view, kChildCompass))
                FrSendMsg(compass, 68, 4, 0);
            return;
        case 178:
        case 179:
        case 180:
        case 181: {
            FrameId inv = FrGetChild(view, kRowInventory + GM_VIEW_WINDOW_FIRST);
            // A closed inventory is opened first so that there is a window to receive the message.
            // On maps of kind 5 it is not opened, but one that already exists is still used.
            if (!inv && !MsCliIsMapKind5()) inv = GmViewWindowSet(view, kRowInventory, true, 0);
            if (inv) FrSendMsg(inv, 66, action - 178, 0);
            return;
        }
        case 191:
            // In instance type 0 the key toggles the party search; elsewhere it goes to
            // GmViewPartyCommand, which then closes the party window.
            if (s.instanceType == 0)
                GmViewWindowToggle(view, kRowPartySearch);
            else
                GmViewPartyCommand(view);
            return;
        case 194:
            if (!pObserving()) GmViewWindowToggle(view, kRowObserveSelect);
            return;
        case 206:
        case 207:
            GmCamWheel(action == 206 ? 1 : -1);
            return;
        case 208:
            s.flags |= GM_VIEW_HELD_208;
            return;
        case 205:
            CharCliBundleDrop();
            return;
        case 209:
        case 210:
        case 211:
        case 212:
        case 213:
            pTemplateCommand(action);
            return;
        case 214:
        case 215:
        case 216:
        case 217:
            pSendChild(view, kChildCompass, 68, action - 214);
            return;
        case 219:
            pSendChild(view, kChildCompass, 69, 0);
            return;
        case 220:
        case 221:
        case 222:
            pCommanderSlot(action - 220);
            return;
        case 258:
        case 259:
        case 260:
        case 261:
            // The second group of keys continues the first: 258 - 255 gives slot 3 and 261 gives
            // slot 6. The pet keys 254 to 257 map to the same slots through 251.
            pCommanderSlot(action - 255);
            return;
        case 223:
            pPetSlot(~0u);
            return;
        case 224:
        case 225:
        case 226:
            pPetSlot(action - 224);
            return;
        case 254:
        case 255:
        case 256:
        case 257:
            pPetSlot(action - 251);
            return;
        case 218:
            if (s.instanceType == 0 && CharCliPlayerFlag11()) GmViewWindowToggle(view, kRowPvpItem);
            return;
        case 144:
        case 176:
            pCameraHold(action, 1);
            return;
        default:
            if (action >= 229 && action <= 252) pHeroSkill(action);
            return;
    }
}

// The start menu gate and the mission map test of the press are left out on purpose of the
// pairing: a key released while the map is open still clears its held bit or its camera mode.
void GmViewActionUp(FrameId view, uint32_t action) {
    GmViewState& s = GmViewGetState();
    if (GmViewDevKeyUp(view, action)) return;
    uint32_t freeKeyHandled = 0;
    GmCamFreeKeyUp(action, &freeKeyHandled);
    switch (action) {
        case 137:
            s.flags &= ~GM_VIEW_HELD_137;
            pApplyNameMask();
            break;
        case 148:
            s.flags &= ~GM_VIEW_HELD_148;
            pApplyNameMask();
            break;
        case 208:
            s.flags &= ~GM_VIEW_HELD_208;
            break;
        case 144:
        case 176:
            pCameraHold(action, 0);
            break;
        default:
            break;
    }
    // Runs after the switch for each action that gets this far, so walking keys are released even
    // if the free camera was switched on while they were down.
    if (!pObserving()) {
        bool handled = false;
        GmWalkActionUp(action, &handled);
    }
    (void)view;
}

void GmViewMouseDown(FrameId view, const FrameMouseMsg* m) {
    // The world takes no clicks under the open mission map or during a cinematic.
    if (pOverlayOpen() || GmViewGetState().cinematic) return;
    if (m->button == 0) {
        // With this button alone down the press is a click. If another button is already held,
        // buttons is not 1 and the press starts mouse walking instead.
        if (m->buttons == 1) {
            pClick(view, m);
        } else if (!pObserving()) {
            GmViewCloseTransient(view);
            GmWalkMouseStart();
        }
    } else if ((m->button == 1 && !(m->buttons & 4)) || (m->button == 2 && !(m->buttons & 2))) {
        GmCamSetRequest(4, 1);
        EvtCaptureMouse(m->button);
    }
    if (!pObserving()) GmWalkMouseButtons(m->buttons, true);
}

void GmViewMouseUp(FrameId view, const FrameMouseMsg* m) {
    (void)view;
    // Releases are not held back by the mission map or a cinematic, so a walk or camera look that
    // began before either of them can still end.
    if (m->button == 0) {
        if (!pObserving()) GmWalkMouseEnd();
    } else if (m->button == 1 || m->button == 2) {
        GmCamSetRequest(4, 0);
    }
    if (!pObserving()) GmWalkMouseButtons(m->buttons, false);
}

void GmViewChildNotify(FrameId view, const FrameNotify* n) {
    const uint32_t id = n->childId;
    // The id ranges are sorted out first: window rows, then shortcut icons. Ids outside both are
    // offered to three handlers in turn, and the first that returns true ends the search.
    if (id >= GM_VIEW_WINDOW_FIRST && id < GM_VIEW_WINDOW_FIRST + GM_VIEW_WINDOW_ROWS) {
        GmViewWindowNotify(view, n);
        return;
    }
    if (id >= GM_VIEW_ICON_FIRST && id < GM_VIEW_ICON_FIRST + GM_START_MENU_ENTRIES) {
        const uint32_t entry = id - GM_VIEW_ICON_FIRST;
        if (n->code == 6) GmViewStartMenuCommand(view, entry);
        if (n->code == 9) GmStartMenuRemoveIcon(entry, view, id);
        // The shortcut was moved: word 1 is the address of its new corner.
        if (n->code == 11 && n->word1)
            GmStartMenuDropIcon(entry, view, id, reinterpret_cast<const float*>(n->word1));
        return;
    }
    if (GmViewSplitNotify(view, n)) return;
    if (GmViewDropNotify(view, n)) return;
    if (GmViewShellNotify(view, n)) return;
    switch (id) {
        case 78:
            if (n->code == 6) GmViewWindowSet(view, kRowDeckBuilder, true, 0);
            return;
        case 109:
            // Here word 1 is the number of the chosen menu entry, not an address as in the
            // shortcut notification above.
            if (n->code == 10) GmViewStartMenuCommand(view, static_cast<uint32_t>(n->word1));
            // A row dragged out of the menu becomes a shortcut icon at the drop point.
            if (n->code == 9 && n->word1 < GM_START_MENU_ENTRIES && n->word2)
                GmStartMenuDropIcon(static_cast<uint32_t>(n->word1), view,
                                    GM_VIEW_ICON_FIRST + static_cast<uint32_t>(n->word1),
                                    reinterpret_cast<const float*>(n->word2));
            return;
        case kChildObserverDialog:
            if (n->code == 11) FrBroadcast(GM_EVENT_OBSERVER_QUIT, 0, 0);
            return;
        case kChildTrade:
            // The trade partner is the target at the moment of the notification.
            if (n->code == 6) FrBroadcast(GM_EVENT_TRADE_WITH, AvGetTarget(), 0);
            return;
        case kChildNotifyText:
            if (n->code == kNotifyQuit) EvtRequestQuit();
            return;
        case 132:
            if (n->code == 6) GmViewToggleMissionMap(view);
            return;
        case kChildParty:
            // The party window asks for the mission selection with its create record.
            if (n->code == 8 && n->word1) GmViewWindowSet(view, kRowSelectMission, true, n->word1);
            return;
        default:
            return;
    }
}

// Answers through the address in d->result whether and how the view would take the dragged thing.
// Unknown kinds, and kinds 5 and 6 without data, leave the caller's value as it was.
void GmViewDropQuery(const FrameDragMsg* d) {
    if (!d->result) return;
    uint32_t* result = reinterpret_cast<uint32_t*>(d->result);
    const GmViewState& s = GmViewGetState();
    // Gold can be dropped on the world in instance type 1 and outside cinematics; otherwise the
    // answer is 0.
    const bool dropsHere = s.instanceType == 1 && !s.cinematic;
    switch (d->kind) {
        case 0:
            *result = 1;
            break;
        case 3:  // gold
            *result = dropsHere ? 5 : 0;
            break;
        case 5:
        case 6:
            if (d->data)
                *result = GmViewDropItemResult(d->kind, *static_cast<const uint32_t*>(d->data));
            break;
        case 7:
            *result = 5;
            break;
        case 8: {
            // The record may be null, which gives 0, as do a third word of 8 and an instance type
            // other than 0.
            const auto* record = static_cast<const uint32_t*>(d->data);
            *result = s.instanceType == 0 && record && record[2] != 8 ? 5 : 0;
            break;
        }
        case 9:
        case 10:
            *result = d->kind;
            break;
        default:
            break;
    }
}

void GmViewDrop(FrameId view, const FrameDragMsg* d) {
    // A drop of the compass's own kind goes back to the compass.
    if (d->kind == 0) pSendChild(view, kChildCompass, 64, reinterpret_cast<FrWord>(d));
    // Runs for kind 0 too, after the compass has had its message.
    GmViewDropOnWorld(view, d);
}

void GmViewPartyCommand(FrameId view) {
    const FrameId party = FrGetChild(view, kChildParty);
    // Outside instance type 0 an open party window is destroyed; in type 0 it is activated. Action
    // 191 comes here just in the first case.
    if (GmViewGetState().instanceType != 0) {
        if (party) FrDestroy(party);
        return;
    }
    if (party) FrActivate(party);
}
