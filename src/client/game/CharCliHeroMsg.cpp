#include "client/game/CharCliHeroMsg.h"

#include <cmath>
#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Agent/Agent.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/GameMsgCodes.h"

namespace ICharHeroMsg {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgDef kHero[] = {GAME_MSG_HERO, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kLeft[] = {GAME_MSG_HERO_LEFT, U32};
constexpr uint32_t kBehaviourMax = 2;

uint32_t pRefuse(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "CharCli: message %#x ignored: %s %u out of range", code, what, value);
    return 1;
}

float pFloat(uint32_t bits) {
    float f;
    MemCopy(&f, &bits, sizeof(f));
    return f;
}
// A flag coordinate: finite, or +infinity for no flag.
bool pFlag(float f) { return std::isfinite(f) || (std::isinf(f) && f > 0); }

uint32_t pOnHero(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kHero);
    CharCliActiveHero h{};
    h.heroId = in.U32();
    h.agentId = in.U32();
    h.inventoryId = in.U32();
    h.behaviour = in.U32();
    h.flagX = pFloat(in.U32());
    h.flagY = pFloat(in.U32());
    h.words[2] = in.U32();
    if (!in.Ok()) return 0;
    if (h.heroId < 1 || h.heroId > CHAR_HERO_ID_LAST) return pRefuse(m[0], "hero", h.heroId);
    if (h.agentId == 0 || !AgAgentIsValid(h.agentId)) return pRefuse(m[0], "agent", h.agentId);
    if (h.behaviour > kBehaviourMax) return pRefuse(m[0], "behaviour", h.behaviour);
    if (!pFlag(h.flagX) || !pFlag(h.flagY)) return pRefuse(m[0], "flag of hero", h.heroId);
    if (h.words[2] != 0 && !AgAgentIsValid(h.words[2])) return pRefuse(m[0], "target", h.words[2]);
    CharCliHeroOnActive(&h);
    return 1;
}

uint32_t pOnLeft(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kLeft);
    const uint32_t hero = in.U32();
    if (!in.Ok()) return 0;
    if (hero < 1 || hero > CHAR_HERO_ID_LAST) return pRefuse(m[0], "hero", hero);
    CharCliHeroOnLeft(hero);
    return 1;
}

#define HERO_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {
    HERO_RECV(kHero, pOnHero),
    HERO_RECV(kLeft, pOnLeft),
};
#undef HERO_RECV

}  // namespace ICharHeroMsg

void CharCliHeroMsgRegister() {
    using ICharHeroMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}
