/*
 * Decodes the agent messages 0x200 to 0x204 into Records, checks them and applies them to the
 * agent world, the character client and the views. A handler reads its fields, drops a bad message
 * through pIgnored and gives a good one to pTake, which calls pApply at once or, while holding is
 * set, queues the Record. CharCliWorldBeginEntry starts the hold; CharCliWorldMapReady and then
 * CharCliWorldViewStarted release it through pApplyHeld. Arrival order is kept throughout, because
 * a later message can refer to an agent that an earlier one added.
 */
#include "client/game/CharCliWorld.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Agent/Agent.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kNameChars = 20;  // the name's fixed field, with its terminator

// What one agent message carries, checked; `code` says which message.
struct Record {
    // Fields that a message does not carry keep these zeros. One type for all codes lets a single
    // list keep their common order.
    uint32_t code = 0;
    uint32_t agent = 0, kind = 0, player = 0, key = 0, allegiance = 0;
    AgPosition position{};
    AgVector2 facing{}, velocity{};
    uint32_t appearance = 0, level = 0, primary = 0, secondary = 0;
    uint32_t items[CHAR_COMPOSITE_SLOTS] = {};
    char16_t name[kNameChars] = {};
};

struct State {
    // While set, pTake queues instead of applying. A new entry sets it, and so does 0x204 when
    // MsCliOnAgentsReported returns true.
    bool holding = false;
    std::vector<Record> held;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc Name = MsgField(MSG_FIELD_BLOCK, 2 * kNameChars);

// 0x200: agent, kind, player, key, allegiance, x, y, plane, facing x, y,
// velocity x, y, appearance, level, primary, secondary, 5 item words, name.
constexpr MsgDef kR200[] = {GAME_MSG_AGENT_APPEARS,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            Name};
// 0x201: agent, x, y, plane, velocity x, y, facing x, y.
constexpr MsgDef kR201[] = {GAME_MSG_AGENT_MOVES, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kR202[] = {GAME_MSG_AGENT_LEAVES, U32};
constexpr MsgDef kR203[] = {GAME_MSG_CONTROLLED, U32, U32};
constexpr MsgDef kR204[] = {GAME_MSG_AGENTS_REPORTED};

// The size counts the code as well as the fields: kR204 gives 1 and kR203 gives 3. It needs the
// array itself, as a pointer has no std::size.
#define CHAR_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {
    CHAR_RECV(kR200, CharCliOnAgentAppears), CHAR_RECV(kR201, CharCliOnAgentMoves),
    CHAR_RECV(kR202, CharCliOnAgentLeaves), CHAR_RECV(kR203, CharCliOnControlled),
    CHAR_RECV(kR204, CharCliOnAgentsReported)};
#undef CHAR_RECV

// The float travels as its 32 bits in an integer, so the bits are copied, not converted:
// 0x3F800000 becomes 1.0, where a cast would give 1065353216.
float pFloat(ByteReader& r) {
    const uint32_t bits = r.U32();
    float f;
    MemCopy(&f, &bits, 4);
    return f;
}

bool pFinite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

const CharCliViewCalls* pViews() { return CharCliGetViewCalls(); }

void pAppear(const Record& r) {
    // Filled by position, so these values must stay in the order in which AgAgentInfo declares its
    // members.
    const AgAgentInfo info{r.agent, r.kind, r.key, r.allegiance, r.position, r.facing, r.velocity};
    // An agent still reported is taken as a fresh report of its values.
    if (AgAgentIsValid(r.agent))
        AgAgentSetMotion(r.agent, &r.position, &r.velocity, &r.facing);
    else if (!AgWorldAddAgent(&info))
        return;
    // Views come last: an agent that the world refused has returned above and gets none.
    const CharCliViewCalls* v = pViews();
    if (r.kind == AG_KIND_GADGET) {
        if (v && v->createGadgetView) v->createGadgetView(r.agent, r.key);
        return;
    }
    if (r.kind == AG_KIND_ITEM) {
        if (v && v->createItemView) v->createItemView(r.agent, r.key);
        return;
    }
    CharCliAgentSetKey(r.agent, r.key);
    CharCliAgentSetAllegiance(r.agent, r.allegiance);
    CharCliAgentSetLevel(r.agent, r.level);
    // An NPC's or a monster's name is its own (the dialogue's speaker).
    CharCliAgentSetName(r.agent, r.player == 0 ? r.name : nullptr);
    if (r.player != 0) {
        CharCliPlayerSet(r.player, r.agent, r.name);
        // The row is checked even after CharCliPlayerSet. Without one its words are skipped, while
        // the composite and the view still follow.
        if (CharCliPlayerRow* row = CharCliPlayerGetRow(r.player)) {
            row->words[CHAR_RECORD_APPEARANCE] = r.appearance;
            row->words[CHAR_RECORD_PROFESSION] = r.primary;
            row->words[CHAR_RECORD_PROFESSION + 1] = r.secondary;
            row->words[CHAR_RECORD_LEVEL] = r.level;
        }
        CharCliComposite c{};
        c.appearance = r.appearance;
        for (uint32_t i = 0; i < CHAR_COMPOSITE_SLOTS; ++i) {
            c.itemWords[i] = r.items[i];
            // Item word i goes to equipment slot i, so a word's place in the message decides its
            // slot.
            c.equipSlots[i] = i;
        }
        CharCliAgentSetComposite(r.agent, &c);
        if (v && v->createPlayerView) v->createPlayerView(r.agent, r.key, r.player);
    } else if (v && v->createCharView) {
        v->createCharView(r.agent, r.key);
    }
}

void pApply(const Record& r) {
    switch (r.code) {
        case GAME_MSG_AGENT_APPEARS:
            pAppear(r);
            return;
        case GAME_MSG_AGENT_MOVES:
            // AgAgentSetMotion logs an agent the world does not know.
            AgAgentSetMotion(r.agent, &r.position, &r.velocity, &r.facing);
            return;
        case GAME_MSG_AGENT_LEAVES: {
            // The kind must be read before the removal, since it picks the name and view cleanup
            // that follows. If the lookup or the removal fails, neither cleanup runs.
            uint32_t kind = 0;
            if (!AgAgentGetClientData(r.agent, &kind, nullptr) || !AgWorldRemoveAgent(r.agent))
                return;
            if (kind == AG_KIND_CHARACTER) CharCliAgentSetName(r.agent, nullptr);
            const CharCliViewCalls* v = pViews();
            if (!v) return;
            if (kind == AG_KIND_GADGET && v->removeGadgetView)
                v->removeGadgetView(r.agent);
            else if (kind == AG_KIND_ITEM && v->removeItemView)
                v->removeItemView(r.agent);
            else if (kind == AG_KIND_CHARACTER && v->removeCharView)
                v->removeCharView(r.agent);
            return;
        }
        case GAME_MSG_CONTROLLED: {
            CharCliSetControlled(r.agent, r.player);
            const CharCliViewCalls* v = pViews();
            if (v && v->setFocusAgent) v->setFocusAgent(r.agent);
            return;
        }
        case GAME_MSG_AGENTS_REPORTED:
            // Until the view starts, what follows waits for it.
            if (MsCliOnAgentsReported()) pS().holding = true;
            return;
        default:
            return;
    }
}

uint32_t pTake(const Record& r) {
    State& s = pS();
    if (s.holding)
        s.held.push_back(r);
    else
        pApply(r);
    return 1;
}

// A bad field is the server's fault: logged, the message dropped, the
// connection kept.
uint32_t pIgnored(uint32_t code, const char* what, uint32_t agent) {
    LogPrintfA(kLogError, "CharCli: message 0x%x for agent %u ignored: %s", code, agent, what);
    return 1;
}

}  // namespace

void CharCliWorldRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}

void CharCliWorldBeginEntry() {
    State& s = pS();
    s.held.clear();
    s.holding = true;
    CharCliStateBeginEntry();  // the agents' vitals, levels and professions wait with them
}

namespace {

// Applies the held messages in order; a message that holds again (all
// reported, or a new entry) keeps the rest held behind it.
void pApplyHeld() {
    State& s = pS();
    // Cleared first, so that a hold found set inside the loop comes from the message just applied.
    s.holding = false;
    std::vector<Record> held;
    // The messages move to a local list: applying one may clear or refill the shared list, which
    // would break a loop over it.
    held.swap(s.held);
    for (size_t i = 0; i < held.size(); ++i) {
        pApply(held[i]);
        if (pS().holding) {
            // With an appear, 0x204 and a move held, CharCliWorldMapReady applies the first two;
            // if 0x204 holds again, the move goes back to the list and waits for
            // CharCliWorldViewStarted.
            pS().held.insert(pS().held.end(), held.begin() + long(i) + 1, held.end());
            return;
        }
    }
    // Reached when the whole list went through without a new hold, so what CharCliStateBeginEntry
    // made wait is not released while agent messages are still queued.
    CharCliStateMapReady();
}

}  // namespace

void CharCliWorldMapReady() { pApplyHeld(); }

void CharCliWorldViewStarted() { pApplyHeld(); }

void CharCliWorldOnConnectionLost() {
    State& s = pS();
    // The queued messages belong to the lost connection, so they are dropped without being
    // applied.
    s.held.clear();
    s.holding = false;
    CharCliStateShutdown();
}

uint32_t CharCliWorldHeldCount() { return uint32_t(pS().held.size()); }

void CharCliWorldShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

uint32_t CharCliOnAgentAppears(const uint32_t* message, void*) {
    // The reads must follow the field order of kR200, as each one takes the next bytes. They are
    // not checked one by one: Ok() is asked once after the last, before the Record is passed on.
    ByteReader in = MsgPackedGetReader(message, kR200);
    Record r;
    r.code = GAME_MSG_AGENT_APPEARS;
    r.agent = in.U32();
    r.kind = in.U32();
    r.player = in.U32();
    r.key = in.U32();
    r.allegiance = in.U32();
    r.position.x = pFloat(in);
    r.position.y = pFloat(in);
    r.position.plane = in.U32();
    r.facing.x = pFloat(in);
    r.facing.y = pFloat(in);
    r.velocity.x = pFloat(in);
    r.velocity.y = pFloat(in);
    r.appearance = in.U32();
    r.level = in.U32();
    r.primary = in.U32();
    r.secondary = in.U32();
    // CHAR_COMPOSITE_SLOTS must equal the 5 item words in kR200, or the name would be read from
    // the wrong place.
    for (uint32_t& w : r.items) w = in.U32();
    bool ended = false;
    // The whole fixed field is read, even past the terminator. A name with no zero in its 20
    // characters leaves ended false and is refused below, since later code gets it as a bare
    // pointer.
    for (char16_t& c : r.name) {
        c = char16_t(in.U16());
        ended = ended || c == 0;
    }
    if (!in.Ok()) return pIgnored(r.code, "shorter than its fields", r.agent);
    if (r.agent == 0) return pIgnored(r.code, "agent id 0", 0);
    if (r.kind != AG_KIND_CHARACTER && r.kind != AG_KIND_GADGET && r.kind != AG_KIND_ITEM)
        return pIgnored(r.code, "unknown kind", r.agent);
    // Refused on arrival, so that no NaN or infinity waits in the list and reaches the agent world
    // later.
    if (!pFinite(r.position.x, r.position.y) || !pFinite(r.facing.x, r.facing.y) ||
        !pFinite(r.velocity.x, r.velocity.y))
        return pIgnored(r.code, "a number not finite", r.agent);
    if (!ended) return pIgnored(r.code, "a name without its terminator", r.agent);
    if (r.kind == AG_KIND_CHARACTER) {
        // A character is either a player or a type. Player 7 must come with key CHAR_KEY_PLAYER +
        // 7; player 0 needs a key from CHAR_KEY_TYPE up to, but not including, CHAR_KEY_TYPE +
        // CHAR_NPC_ROWS_MAX.
        const bool playerKey =
            r.player != 0 && r.player <= CHAR_PLAYER_ID_MAX && r.key == CHAR_KEY_PLAYER + r.player;
        const bool typeKey =
            r.player == 0 && r.key >= CHAR_KEY_TYPE && r.key < CHAR_KEY_TYPE + CHAR_NPC_ROWS_MAX;
        if (!playerKey && !typeKey) return pIgnored(r.code, "a key of no player or type", r.agent);
    } else if (r.player != 0) {
        return pIgnored(r.code, "a gadget or item with a player", r.agent);
    } else if (r.kind == AG_KIND_ITEM && !ItCliItemExists(r.key)) {
        // The item's record (0x283) comes first: its view draws the item's model.
        return pIgnored(r.code, "an item whose record is unknown", r.agent);
    }
    // The checks above ran on arrival; an item that gets held is not looked up again when it is
    // applied.
    return pTake(r);
}

uint32_t CharCliOnAgentMoves(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR201);
    Record r;
    r.code = GAME_MSG_AGENT_MOVES;
    r.agent = in.U32();
    r.position.x = pFloat(in);
    r.position.y = pFloat(in);
    r.position.plane = in.U32();
    // Velocity comes before facing here, the reverse of 0x200.
    r.velocity.x = pFloat(in);
    r.velocity.y = pFloat(in);
    r.facing.x = pFloat(in);
    r.facing.y = pFloat(in);
    if (!in.Ok()) return pIgnored(r.code, "shorter than its fields", r.agent);
    if (r.agent == 0) return pIgnored(r.code, "agent id 0", 0);
    if (!pFinite(r.position.x, r.position.y) || !pFinite(r.facing.x, r.facing.y) ||
        !pFinite(r.velocity.x, r.velocity.y))
        return pIgnored(r.code, "a number not finite", r.agent);
    return pTake(r);
}

uint32_t CharCliOnAgentLeaves(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR202);
    Record r;
    r.code = GAME_MSG_AGENT_LEAVES;
    r.agent = in.U32();
    if (!in.Ok()) return pIgnored(r.code, "shorter than its fields", r.agent);
    if (r.agent == 0) return pIgnored(r.code, "agent id 0", 0);
    return pTake(r);
}

uint32_t CharCliOnControlled(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR203);
    Record r;
    r.code = GAME_MSG_CONTROLLED;
    r.agent = in.U32();
    r.player = in.U32();
    if (!in.Ok()) return pIgnored(r.code, "shorter than its fields", r.agent);
    // Both ids must be set, so this message cannot be used to clear the controlled agent.
    if (r.agent == 0 || r.player == 0 || r.player > CHAR_PLAYER_ID_MAX)
        return pIgnored(r.code, "agent or player id out of range", r.agent);
    return pTake(r);
}

// There are no fields to read. The message still goes through pTake, so during a hold it waits
// behind the agents reported before it.
uint32_t CharCliOnAgentsReported(const uint32_t*, void*) {
    Record r;
    r.code = GAME_MSG_AGENTS_REPORTED;
    return pTake(r);
}
