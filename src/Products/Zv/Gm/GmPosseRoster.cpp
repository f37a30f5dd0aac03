/*
 * Keeps a row of doll frames in step with the player's character and own heroes, and one selected
 * agent in step across the open rosters. The child frames themselves are the member list: a
 * member's child id encodes its agent, and lower ids mark empty placeholders. Party events add,
 * remove or rebuild cells, after which the placeholders are refilled and the layout is redone.
 * Clicks, messages and the shared event all lead to Select, which updates the highlights, tells
 * the parent and broadcasts when the shared value changes.
 */
#include "Products/Zv/Gm/GmPosseRoster.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kMemberStyle = 0x1F00, kEmptyStyle = 0x0F00;
constexpr float kMaxCell = 45;

// One instance serves all rosters. The count decides when the selection is first taken and when it
// is dropped.
struct PosseShared {
    uint32_t rosters = 0;
    uint32_t selection = 0;
};
PosseShared& pShared() {
    static PosseShared s;
    return s;
}

// Agent 5 has child id 0x1000005, while placeholders use 0 to 7. As member agents are nonzero and
// below the base, the two ranges cannot meet.
uint32_t pIsMember(uint32_t childId) {
    return childId >= GM_POSSE_MEMBER_BASE && childId < 2 * GM_POSSE_MEMBER_BASE;
}

// Holds no list of members, so whether an agent belongs to the roster is answered by looking up
// its cell.
struct CPosseRoster {
    FrameId frame;
    uint32_t selected = 0;

    ~CPosseRoster() {
        PosseShared& s = pShared();
        ASSERTMSG(s.rosters > 0, "GmPosseRoster: more rosters destroyed than created");
        // When the last roster goes the selection is cleared, so the next first roster starts from
        // the character controlled at that time.
        if (s.rosters > 0 && --s.rosters == 0) s.selection = 0;
    }

    FrameId Cell(uint32_t agent) const { return FrGetChild(frame, GM_POSSE_MEMBER_BASE + agent); }

    void OnCreate(FrWord) {
        PosseShared& s = pShared();
        // The count is tested before it is raised, so only the first roster asks for the
        // controlled agent; later ones join the existing selection.
        if (s.rosters++ == 0) s.selection = CharCliGetControlledAgentId();
        // The controlled character comes from the server: until it is known the
        // roster selects no one, and the party's events rebuild it.
        if (!s.selection)
            LogPrintfA(kLogError, "GmPosseRoster: created while no character is controlled");
        // The shared member is taken without telling the parent.
        selected = s.selection;
        // Needs selected to be set already, because Add highlights the matching member as its doll
        // is made.
        Rebuild();
        for (uint32_t e :
             std::initializer_list<uint32_t>{PY_EVENT_OWN_PARTY, PY_EVENT_HERO_ADDED,
                                             PY_EVENT_HERO_REMOVED, GM_POSSE_EVENT_SELECTION})
            FrSubscribe(frame, e);
    }

    // An agent without a cell is ignored, since the selection may name someone this roster does
    // not show.
    void Highlight(uint32_t agent, uint32_t on) {
        const FrameId c = Cell(agent);
        if (!c) return;
        const uint32_t colour[2] = {on ? GM_POSSE_COLOUR_SELECTED : GM_POSSE_COLOUR_NORMAL, 0};
        FrSendMsg(c, GM_AGENT_DOLL_COLOUR, reinterpret_cast<FrWord>(colour), 0);
        FrSendMsg(c, GM_AGENT_DOLL_SELECT, on, 0);
    }

    // Creates the doll and sends it its agent, mouse, focus and colour settings. It does not
    // adjust the placeholders, so callers run Refill once their members are in.
    void Add(uint32_t agent) {
        ASSERTMSG(agent < GM_POSSE_MEMBER_BASE, "GmPosseRoster: member id out of range");
        ASSERTMSG(!agent || !Cell(agent), "GmPosseRoster: a member added twice");
        if (!agent) {
            // The player's agent is not known yet: the party event rebuilds the roster.
            LogPrintfA(kLogDebug, "GmPosseRoster: a member without an agent is skipped");
            return;
        }
        // Repeats the asserted conditions as a plain exit, so a bad or duplicate id creates no
        // second cell where asserts do not stop the program.
        if (agent >= GM_POSSE_MEMBER_BASE || Cell(agent)) return;
        const FrameId c =
            FrCreate(frame, kMemberStyle, GM_POSSE_MEMBER_BASE + agent, GmAgentDoll, 0, nullptr);
        FrSendMsg(c, GM_AGENT_DOLL_SHOW, agent, 0);
        const uint32_t mouse[3] = {0, 0, GM_DOLL_FREE_VIEW};
        FrSendMsg(c, GM_AGENT_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
        const uint32_t focus[2] = {3, 1};
        FrSendMsg(c, GM_AGENT_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
        const uint32_t colour[2] = {GM_POSSE_COLOUR_NORMAL, 1};
        FrSendMsg(c, GM_AGENT_DOLL_COLOUR, reinterpret_cast<FrWord>(colour), 0);
        // A rebuild replaces the dolls, so the highlight of the selected member has to be put back
        // on the new one.
        if (agent == selected) Highlight(agent, 1);
    }

    uint32_t Members() const {
        uint32_t n = 0;
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c))
            if (pIsMember(FrGetChildId(c))) ++n;
        return n;
    }

    // Tops the row up to eight cells. With 3 members, wanted is 5: placeholders 0 to 4 are kept or
    // made and 5 to 7 destroyed.
    void Refill() {
        const uint32_t members = Members();
        // The comparison guards the unsigned subtraction, which would wrap with more than eight
        // members.
        const uint32_t wanted = members < GM_POSSE_CELLS ? GM_POSSE_CELLS - members : 0;
        for (uint32_t i = 0; i < GM_POSSE_CELLS; ++i) {
            FrameId c = FrGetChild(frame, i);
            if (i >= wanted) {
                if (c) FrDestroy(c);
                continue;
            }
            if (!c) {
                c = FrCreate(frame, kEmptyStyle, i, GmAgentDoll, 0, nullptr);
                const uint32_t mouse[3] = {0, 0, GM_DOLL_FREE_VIEW};
                FrSendMsg(c, GM_AGENT_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
                const uint32_t colour[2] = {GM_POSSE_COLOUR_EMPTY, 1};
                FrSendMsg(c, GM_AGENT_DOLL_COLOUR, reinterpret_cast<FrWord>(colour), 0);
            }
            FrSetChildOrder(c, 1, 0);
        }
        FrInvalidateLayout(frame);
    }

    // Party 0 is the own party. Heroes owned by its other players are filtered out here.
    static uint32_t OwnHero(uint32_t party, uint32_t owner) {
        return party == 0 && owner == MsCliGetPlayerId();
    }

    // Replaces the member cells but leaves the placeholders to Refill. The player's character is
    // added first, then the own heroes in party order.
    void Rebuild() {
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;) {
            // The next sibling must be read while the current child still exists.
            const FrameId next = FrGetRelative(frame, FR_REL_NEXT_CREATED, c);
            if (pIsMember(FrGetChildId(c))) FrDestroy(c);
            c = next;
        }
        Add(CharCliPlayerGetAgentId(MsCliGetPlayerId()));
        const uint32_t heroes = PyCliGetHeroCount(0);
        for (uint32_t i = 0; i < heroes; ++i)
            if (const PartyClient::Hero* h = PyCliGetHero(0, i))
                if (OwnHero(0, h->ownerId) && !Cell(h->agentId)) Add(h->agentId);
        // Falls back to the controlled agent when the selected one has left. This waits until the
        // new cells exist, so that the lookup and the highlight can find them.
        if (!Cell(selected)) Select(CharCliGetControlledAgentId());
        Refill();
    }

    // Going from 5 to 7, roster A tells its parent, moves the highlight, stores 7 as shared and
    // broadcasts. Roster B then selects 7 and tells its own parent, but finds the shared value
    // equal and does not broadcast again.
    void Select(uint32_t agent) {
        if (agent == selected) return;
        const uint32_t old = selected;
        // Set before anything is sent, so a handler that asks for the selection gets the new agent
        // and a repeated Select for it ends at the first test.
        selected = agent;
        // A roster that had no selection takes its first one without telling the parent.
        if (old) {
            FrNotifyParent(frame, GM_POSSE_NOTIFY_SELECTED, agent, 0);
            Highlight(old, 0);
        }
        if (agent) Highlight(agent, 1);
        PosseShared& s = pShared();
        if (agent != s.selection) {
            // Must precede the broadcast, because receivers read the agent from the shared state
            // and the event carries none.
            s.selection = agent;
            FrBroadcast(GM_POSSE_EVENT_SELECTION, 0, 0);
        }
    }

    // Serves both measuring and layout, so the two agree on the cell size. With out given it
    // reports the size and moves nothing.
    void Place(float width, float height, FrSize* out) {
        uint32_t count = 0;
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c))
            ++count;
        const float cell = GmPosseRosterCellWidth(width, count);
        // A cell is one and a half times as high as wide: eight cells in 400 units are capped at
        // 45 each and report 360 by 67.5.
        if (out) {
            *out = FrSize{cell * float(count), 1.5f * cell};
            return;
        }
        float x = 0;
        (void)height;
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
            FrSetPosition(c, FrPoint{x, 0}, FrSize{cell, 1.5f * cell});
            x += cell;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Placeholders are dolls too and can notify, but they stand for no agent.
                if (!pIsMember(n->childId)) break;
                const uint32_t agent = n->childId - GM_POSSE_MEMBER_BASE;
                const auto* word = reinterpret_cast<const uint32_t*>(n->word1);
                // A press selects the member only if the word it points to is 0; the pointer is
                // tested before it is read.
                if (n->code == GM_AGENT_DOLL_NOTIFY_DOWN && word && *word == 0) Select(agent);
                if (n->code == GM_AGENT_DOLL_NOTIFY_OVER && n->word1)
                    FrSendMsg(Cell(agent), GM_AGENT_DOLL_HOVER, n->word1, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                Place(size.width, size.height, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                FrSize s{};
                Place(m->maxWidth, m->maxHeight, &s);
                m->size[0] = s.width;
                m->size[1] = s.height;
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        // This view of the first word holds only for GET and HERO_REMOVED. For SELECT and
        // HERO_ADDED the word is a plain number and must not be dereferenced.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case GM_POSSE_MSG_GET:
                ASSERTMSG(r != nullptr, "GmPosseRoster: no address for the selected member");
                if (r) *reinterpret_cast<uint32_t*>(w) = selected;
                break;
            case GM_POSSE_MSG_SELECT:
                Select(static_cast<uint32_t>(w));
                break;
            case PY_EVENT_OWN_PARTY:
                Rebuild();
                break;
            case PY_EVENT_HERO_ADDED: {
                // The own party's id (0) and the new entry {hero agent, owner, ...}.
                const auto* hero = reinterpret_cast<const uint32_t*>(l);
                if (!hero || !OwnHero(static_cast<uint32_t>(w), hero[1])) break;
                // Add asserts on duplicates and out-of-range ids, so an event with such an agent
                // is caught and logged before reaching it.
                if (hero[0] == 0 || hero[0] >= GM_POSSE_MEMBER_BASE || Cell(hero[0])) {
                    LogPrintfA(kLogError, "GmPosseRoster: hero agent %u not added", hero[0]);
                    break;
                }
                Add(hero[0]);
                Refill();
                break;
            }
            case PY_EVENT_HERO_REMOVED:
                // The words are the party, the hero's agent and its owner.
                if (!r || !OwnHero(r[0], r[2])) break;
                if (!Cell(r[1])) {
                    LogPrintfA(kLogError, "GmPosseRoster: removed hero %u has no cell", r[1]);
                    break;
                }
                // The selection moves while the old cell still exists, so its highlight can be
                // taken off. The cell is then destroyed, and Refill puts a placeholder in the gap.
                if (r[1] == selected) Select(CharCliGetControlledAgentId());
                FrDestroy(Cell(r[1]));
                Refill();
                break;
            case GM_POSSE_EVENT_SELECTION:
                // The sender receives its own broadcast as well, but already holds this agent, so
                // Select returns at once.
                Select(pShared().selection);
                break;
            default:
                break;
        }
    }
};

}  // namespace

// Shares the width evenly up to the cap: 320 units for 8 cells give 40 each. No cells gives 0
// rather than a division by zero, and a negative width counts as 0.
float GmPosseRosterCellWidth(float available, uint32_t count) {
    if (count == 0) return 0;
    const float w = (available > 0 ? available : 0) / float(count);
    return w < kMaxCell ? w : kMaxCell;
}

uint32_t GmPosseRosterCount() { return pShared().rosters; }
uint32_t GmPosseRosterShared() { return pShared().selection; }

uint32_t GmPosseRoster(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPosseRoster>::Proc(msg, w, l);
}
