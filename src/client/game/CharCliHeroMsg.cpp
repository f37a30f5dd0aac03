/*
 * Decodes the hero and pet messages into plain words and checks them in two stages. The pOn
 * handlers read the fields and refuse values that are wrong by themselves, then hand the words to
 * CharCliStateTake with a matching pApply function. That function makes the checks that need the
 * agent world, stores the record and raises the events. Pool records name no agent, so pOnPool
 * stores them directly. The message definitions serve both for registering the handlers and for
 * reading the fields, so they must agree with the order of the reads.
 */
#include "client/game/CharCliHeroMsg.h"

#include <cmath>
#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/Agent/Agent.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMsgRead.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/GameMsgCodes.h"

namespace ICharHeroMsg {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgDef kHero[] = {GAME_MSG_HERO, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kLeft[] = {GAME_MSG_HERO_LEFT, U32};
constexpr MsgDef kPet[] = {GAME_MSG_PET, U32, U32, U32, U32, U32};
constexpr MsgDef kPetLeft[] = {GAME_MSG_PET_LEFT, U32};
constexpr uint32_t kPoolNameChars = 20;  // the name's field, with its terminator
constexpr MsgDef kPool[] = {GAME_MSG_HERO_POOL,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            U32,
                            MsgField(MSG_FIELD_STRING, kPoolNameChars, 1)};
// Words of the pool record: 0 hero, 1 agent, 2 level, 3 primary, 4 secondary,
// 8 flags, 9 the record names the hero, 20-29 the name.
constexpr uint32_t kPoolFlags = 8, kPoolNamed = 9, kPoolName = 20;
constexpr uint32_t kBehaviourMax = 2;

// A flag coordinate: finite, or +infinity for no flag.
bool pFlag(float f) { return std::isfinite(f) || (std::isinf(f) && f > 0); }

// Applied in order with the agent messages (held while an entry's map
// loads): the agent and the target must be in the world by then.
void pApplyHero(const uint32_t* w) {
    // Zeroed first, so the fields and words that the message does not carry reach
    // CharCliHeroOnActive as 0.
    CharCliActiveHero h{};
    h.heroId = w[0];
    h.agentId = w[1];
    h.inventoryId = w[2];
    h.behaviour = w[3];
    h.flagX = CharCliMsgFloat(w[4]);
    h.flagY = CharCliMsgFloat(w[5]);
    h.words[2] = w[6];
    if (h.agentId == 0 || !AgAgentIsValid(h.agentId)) {
        CharCliMsgRefuse(GAME_MSG_HERO, "agent", h.agentId);
        return;
    }
    // Target 0 means no target and passes; another id must be a valid agent when the record is
    // applied, not when it arrived.
    if (h.words[2] != 0 && !AgAgentIsValid(h.words[2])) {
        CharCliMsgRefuse(GAME_MSG_HERO, "target", h.words[2]);
        return;
    }
    CharCliHeroOnActive(&h);
}

void pApplyLeft(const uint32_t* w) { CharCliHeroOnLeft(w[0]); }

uint32_t pOnHero(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kHero);
    uint32_t w[7];
    for (uint32_t& x : w) x = in.U32();
    // One test after all the reads is enough, because no word is used before it.
    if (!in.Ok()) return 0;
    if (w[0] < 1 || w[0] > CHAR_HERO_ID_LAST) return CharCliMsgRefuse(m[0], "hero", w[0]);
    if (w[1] == 0) return CharCliMsgRefuse(m[0], "agent", w[1]);
    if (w[3] > kBehaviourMax) return CharCliMsgRefuse(m[0], "behaviour", w[3]);
    // NaN and minus infinity fail here, so the stored flag is a real coordinate or plus infinity.
    if (!pFlag(CharCliMsgFloat(w[4])) || !pFlag(CharCliMsgFloat(w[5])))
        return CharCliMsgRefuse(m[0], "flag of hero", w[0]);
    // The count must match the words pApplyHero reads, w[0] to w[6].
    CharCliStateTake(pApplyHero, w, 7);
    return 1;
}

uint32_t pOnLeft(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kLeft);
    const uint32_t hero = in.U32();
    if (!in.Ok()) return 0;
    if (hero < 1 || hero > CHAR_HERO_ID_LAST) return CharCliMsgRefuse(m[0], "hero", hero);
    CharCliStateTake(pApplyLeft, &hero, 1);
    return 1;
}

// A hero of the account's pool (the party search and hero lists read it).
uint32_t pOnPool(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kPool);
    uint32_t words[CHAR_HERO_WORDS] = {};
    // The first five fields land in words 0-4, but the sixth goes to word 8; words 5-7 stay 0.
    for (uint32_t i = 0; i < 5; ++i) words[i] = in.U32();
    words[kPoolFlags] = in.U32();
    char16_t name[kPoolNameChars] = {};
    const bool ended = CharCliMsgReadText(in, kPoolNameChars, name);
    if (!in.Ok()) return 0;
    if (words[0] < 1 || words[0] > CHAR_HERO_ID_LAST)
        return CharCliMsgRefuse(m[0], "hero", words[0]);
    // A primary profession is required (1-10), while the secondary may be 0: the pair 3, 0 passes
    // and 0, 3 is refused.
    if (words[3] < 1 || words[3] > 10 || words[4] > 10)
        return CharCliMsgRefuse(m[0], "profession of hero", words[0]);
    if (!ended) return CharCliMsgRefuse(m[0], "a name without its terminator of hero", words[0]);
    words[kPoolNamed] = name[0] ? 1u : 0u;
    // 20 characters of 2 bytes are 40 bytes, which fill exactly words 20-29.
    MemCopy(&words[kPoolName], name, sizeof(name));
    CharCliHeroPoolSet(words[0], words);
    return 1;
}

// A pet's record: its owner, name text (0: its agent's name), behaviour and
// target; the events say what changed.
void pApplyPet(const uint32_t* w) {
    const uint32_t agent = w[0];
    if (!AgAgentIsValid(agent)) {
        CharCliMsgRefuse(GAME_MSG_PET, "pet", agent);
        return;
    }
    if (!AgAgentIsValid(w[1])) {
        CharCliMsgRefuse(GAME_MSG_PET, "owner", w[1]);
        return;
    }
    if (w[4] != 0 && !AgAgentIsValid(w[4])) {
        CharCliMsgRefuse(GAME_MSG_PET, "target", w[4]);
        return;
    }
    uint32_t old[CHAR_PET_WORDS] = {};
    // The old record must be fetched before CharCliPetSet replaces it, or the comparisons below
    // would find no change.
    const bool known = CharCliPetGet(agent, old) != 0;
    uint32_t rec[CHAR_PET_WORDS] = {};
    rec[CHAR_PET_WORD_OWNER] = w[1];
    rec[CHAR_PET_WORD_NAME] = w[2];
    rec[CHAR_PET_WORD_BEHAVIOUR] = w[3];
    rec[CHAR_PET_WORD_TARGET] = w[4];
    // Stored before the broadcasts, so a listener that looks the pet up finds the new record.
    CharCliPetSet(agent, rec);
    CharCliBroadcast(CHAR_EVENT_PET_DATA, agent);
    const uint32_t changed[2] = {agent, 0};
    // The event carries the address of a local array, which is valid only until this function
    // returns.
    CharCliBroadcast(CHAR_EVENT_PET_CHANGED, reinterpret_cast<uintptr_t>(changed));
    // A pet seen for the first time raises both the behaviour and the target event. For a known
    // pet going from behaviour 1 to 2 with the same target, only the behaviour event follows, as
    // {agent, 2}.
    if (!known || old[CHAR_PET_WORD_BEHAVIOUR] != w[3]) {
        const uint32_t e[2] = {agent, w[3]};
        CharCliBroadcast(CHAR_EVENT_PET_BEHAVIOUR, reinterpret_cast<uintptr_t>(e));
    }
    if (!known || old[CHAR_PET_WORD_TARGET] != w[4]) {
        const uint32_t e[2] = {agent, w[4]};
        CharCliBroadcast(CHAR_EVENT_PET_TARGET, reinterpret_cast<uintptr_t>(e));
    }
}

void pApplyPetLeft(const uint32_t* w) {
    // Removal comes first and decides: a pet that is not known, or a second report of the same
    // leaving, raises no event.
    if (!CharCliPetRemove(w[0])) {
        CharCliMsgRefuse(GAME_MSG_PET_LEFT, "pet", w[0]);
        return;
    }
    CharCliBroadcast(CHAR_EVENT_PET_LEFT, w[0]);
    CharCliBroadcast(CHAR_EVENT_PET_DATA, w[0]);
}

uint32_t pOnPet(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kPet);
    uint32_t w[5];
    for (uint32_t& x : w) x = in.U32();
    if (!in.Ok()) return 0;
    if (w[0] == 0) return CharCliMsgRefuse(m[0], "pet", w[0]);
    if (w[1] == 0) return CharCliMsgRefuse(m[0], "owner", w[1]);
    // The name text and the target are not checked here; pApplyPet tests the target against the
    // agent world.
    if (w[3] > kBehaviourMax) return CharCliMsgRefuse(m[0], "behaviour", w[3]);
    CharCliStateTake(pApplyPet, w, 5);
    return 1;
}

uint32_t pOnPetLeft(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kPetLeft);
    const uint32_t pet = in.U32();
    if (!in.Ok()) return 0;
    if (pet == 0) return CharCliMsgRefuse(m[0], "pet", pet);
    CharCliStateTake(pApplyPetLeft, &pet, 1);
    return 1;
}

// Takes the array itself, not a pointer, so that std::size counts the code and its fields.
#define HERO_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {
    HERO_RECV(kHero, pOnHero), HERO_RECV(kLeft, pOnLeft),       HERO_RECV(kPool, pOnPool),
    HERO_RECV(kPet, pOnPet),   HERO_RECV(kPetLeft, pOnPetLeft),
};
#undef HERO_RECV

}  // namespace ICharHeroMsg

void CharCliHeroMsgRegister() {
    using ICharHeroMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}
