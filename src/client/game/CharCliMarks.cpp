#include "client/game/CharCliMarks.h"

#include <cmath>
#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMove.h"
#include "client/game/GameMsgCodes.h"

namespace {

constexpr MsgFieldDesc kMkU32 = MsgField(MSG_FIELD_U32, 4);
// 0x2d9: sender, line id, the points' count and the points.
constexpr MsgDef kR2d9[] = {GAME_MSG_COMPASS_LINE, kMkU32, kMkU32,
                            MsgField(MSG_FIELD_COUNT, CHAR_COMPASS_POINTS_MAX, 2),
                            MsgField(MSG_FIELD_VARBLOCK, 4 * CHAR_COMPASS_POINTS_MAX)};
// 0x2da: x, y (a message point), colour.
constexpr MsgDef kR2da[] = {GAME_MSG_COMPASS_PING, kMkU32, kMkU32, kMkU32};
// 0x2db: agent, f32 x, f32 y, plane; 0x2dc: f32 x, f32 y, plane.
constexpr MsgDef kR2db[] = {GAME_MSG_HERO_FLAG, kMkU32, kMkU32, kMkU32, kMkU32};
constexpr MsgDef kR2dc[] = {GAME_MSG_PARTY_FLAG, kMkU32, kMkU32, kMkU32};

#define MK_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kMkRecv[] = {
    MK_RECV(kR2d9, CharCliOnCompassLine), MK_RECV(kR2da, CharCliOnCompassPing),
    MK_RECV(kR2db, CharCliOnHeroFlag), MK_RECV(kR2dc, CharCliOnPartyFlag)};
#undef MK_RECV

uint32_t pMkIgnored(uint32_t code, const char* what, uint32_t word) {
    LogPrintfA(kLogError, "CharCli: message 0x%x (%u) ignored: %s", code, word, what);
    return 1;
}

float pMkFloat(uint32_t bits) {
    float f;
    MemCopy(&f, &bits, 4);
    return f;
}

// A flag point: finite, or both +infinity for "no flag".
bool pMkFlagPoint(float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) return true;
    return std::isinf(x) && x > 0 && std::isinf(y) && y > 0;
}

// A message point's halves are signed 16-bit.
bool pMkHalf(uint32_t v) { return int32_t(v) >= -32768 && int32_t(v) <= 32767; }

}  // namespace

void CharCliMarksRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kMkRecv, uint32_t(std::size(kMkRecv)));
}

uint32_t CharCliOnCompassLine(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d9);
    uint32_t record[3 + CHAR_COMPASS_POINTS_MAX] = {};
    record[0] = in.U32();
    record[1] = in.U32();
    const uint32_t count = in.U32();
    for (uint32_t k = 0; k < count && k < CHAR_COMPASS_POINTS_MAX && in.Ok(); ++k)
        record[3 + k] = in.U32();
    if (!in.Ok() || count == 0 || count > CHAR_COMPASS_POINTS_MAX)
        return pMkIgnored(GAME_MSG_COMPASS_LINE, "no points or more than 16", count);
    if (record[0] == 0)
        return pMkIgnored(GAME_MSG_COMPASS_LINE, "sender 0 (the player's own lines)", 0);
    record[2] = count;
    CharCliBroadcast(CHAR_EVENT_COMPASS_LINE, reinterpret_cast<uintptr_t>(record),
                     uintptr_t(12 + 4 * count));
    return 1;
}

uint32_t CharCliOnCompassPing(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2da);
    uint32_t record[3];
    record[0] = in.U32();
    record[1] = in.U32();
    record[2] = in.U32();
    if (!in.Ok() || !pMkHalf(record[0]) || !pMkHalf(record[1]))
        return pMkIgnored(GAME_MSG_COMPASS_PING, "a point past 16 bits", record[0]);
    CharCliBroadcast(CHAR_EVENT_COMPASS_PING, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}

uint32_t CharCliOnHeroFlag(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2db);
    uint32_t record[4];
    for (uint32_t& w : record) w = in.U32();
    const float x = pMkFloat(record[1]), y = pMkFloat(record[2]);
    if (!in.Ok() || record[0] == 0 || !pMkFlagPoint(x, y))
        return pMkIgnored(GAME_MSG_HERO_FLAG, "agent 0 or a point that is not finite", record[0]);
    // The player's own hero keeps its flag; a party member's hero is only shown.
    if (const CharCliActiveHero* h = CharCliHeroFindByAgent(record[0])) {
        CharCliActiveHero copy = *h;
        copy.flagX = x;
        copy.flagY = y;
        CharCliHeroSetActive(&copy);
    }
    CharCliBroadcast(CHAR_EVENT_HERO_FLAG, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}

uint32_t CharCliOnPartyFlag(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2dc);
    const uint32_t bx = in.U32(), by = in.U32(), plane = in.U32();
    const float x = pMkFloat(bx), y = pMkFloat(by);
    if (!in.Ok() || !pMkFlagPoint(x, y))
        return pMkIgnored(GAME_MSG_PARTY_FLAG, "a point that is not finite", plane);
    const CharCliPartyFlag flag{x, y, plane, 0};
    CharCliSetPartyFlag(&flag);
    const uint32_t record[4] = {bx, by, plane, 0};
    CharCliBroadcast(CHAR_EVENT_PARTY_FLAG, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}
