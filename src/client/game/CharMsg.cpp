/*
 * Defines outgoing messages, registers them on the game protocol along with those of the related
 * modules, and sends them. A send function lays out the code and its values as words and calls
 * CharMsgSend, directly or through pSend1 and pSend2; that passes them to the installed sender or,
 * without one, to the game connection. The named send functions drop the result, so a caller that
 * must know whether a request went out has to call CharMsgSend itself. One incoming message,
 * 0x1b2, is decoded here as well.
 */
#include "client/game/CharMsg.h"

#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/ChCliVendorMsg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliFightMsg.h"
#include "client/game/CharCliHeroMsg.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/CharCliRequests.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/CharCliMarks.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliWorld.h"
#include "client/game/GameMsgCodes.h"
#include "client/net/GcGameCmd.h"

namespace {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
// 64 bytes, room for 16 words of four bytes.
constexpr MsgFieldDesc Ids = MsgField(MSG_FIELD_BLOCK, 64);

// The part after k is the code as written, decimal or hexadecimal: k64 is message 64, while k0x64
// is message 100. The fields follow the code, and a sender's words must come in the same order.
constexpr MsgDef k14[] = {14, U32, U32, U32};
constexpr MsgDef k16[] = {16, U32, U32, U32};
constexpr MsgDef k0x27[] = {0x27, U32, U32};
constexpr MsgDef k0x28[] = {0x28, U32, U32};
constexpr MsgDef k0x29[] = {0x29, U32, U32};
constexpr MsgDef k0x2b[] = {0x2b, U32, U32};
// A message without fields still has its code as an element, so its size in kSend is 1.
constexpr MsgDef k0x35[] = {0x35};
constexpr MsgDef k0x39[] = {0x39, U32};
constexpr MsgDef k38[] = {38, U32};
constexpr MsgDef k51[] = {51, U32, U32};
constexpr MsgDef k54[] = {54, U32};
constexpr MsgDef k55[] = {55, U32};
constexpr MsgDef k56[] = {56, U32, U32};
constexpr MsgDef k0x42[] = {0x42, U32};
constexpr MsgDef k67[] = {67, U32};
constexpr MsgDef k72[] = {72, U32, U32};
constexpr MsgDef k76[] = {76, MsgField(MSG_FIELD_COUNT, 256), MsgField(MSG_FIELD_VARBLOCK, 256)};
constexpr MsgDef k79[] = {79, U32, U32, U32};
constexpr MsgDef k82[] = {82, U32};
constexpr MsgDef k83[] = {83, U32, U32, U32, U32, Ids, U32, U32, Ids};
constexpr MsgDef k91[] = {91, U32};
constexpr MsgDef k96[] = {96};
constexpr MsgDef k97[] = {97, U32};
constexpr MsgDef k102[] = {102, U32, U32};
constexpr MsgDef k0x18[] = {0x18, U32, U32};
constexpr MsgDef k0x19[] = {0x19, U32, U32};
constexpr MsgDef k0x1a[] = {0x1a, U32};
constexpr MsgDef k0x1d[] = {0x1d, U32, U32};
constexpr MsgDef k0x2c[] = {0x2c, U32, U32, U32};
constexpr MsgDef k0x30[] = {0x30, U32};
constexpr MsgDef k0x62[] = {0x62, U32, U32, U32, U32};
constexpr MsgDef k0x64[] = {0x64, U32, U32, U32, U32, U32};
constexpr MsgDef k0x65[] = {0x65, U32, U32, U32, U32};
constexpr MsgDef k0x68[] = {0x68, MsgField(MSG_FIELD_BLOCK, 64), U32};
constexpr MsgDef k45[] = {45, U32, U32};
constexpr MsgDef k58[] = {58, U32};
constexpr MsgDef k64[] = {64, U32, U32};
constexpr MsgDef k70[] = {70, U32, U32};
constexpr MsgDef k74[] = {74, U32};
constexpr MsgDef k86[] = {86, U32, U32, U32};
constexpr MsgDef k87[] = {87, U32, U32, U32, U32};
constexpr MsgDef k88[] = {88, U32, U32};
// Movement, compass, account name and flag requests.
constexpr MsgDef k50[] = {50, U32, MsgField(MSG_FIELD_COUNT, 16, 2),
                          MsgField(MSG_FIELD_VARBLOCK, 64)};
constexpr MsgDef k68[] = {68, U32, U32, U32, U32, U32, U32};
constexpr MsgDef k69[] = {69, U32, U32, U32};
constexpr MsgDef k78[] = {78, U32, U32, U32};
constexpr MsgDef k85[] = {85, U32, MsgField(MSG_FIELD_BLOCK, 244)};
constexpr MsgDef k93[] = {93, U32, U32};
// The game view's selection of a member of the player's side: an agent, a player.
constexpr MsgDef k73[] = {73, U32};
constexpr MsgDef k75[] = {75, U32};

#define CHAR_DEF(d) \
    { d, uint32_t(std::size(d)) }
// Pairs each definition with its element count, code included: k51 counts 3, the same number of
// words that pSend2 sends for it. A new definition above has no effect until it is listed here.
const MsgSendEntry kSend[] = {
    CHAR_DEF(k14),   CHAR_DEF(k16),   CHAR_DEF(k0x27), CHAR_DEF(k0x28), CHAR_DEF(k0x29),
    CHAR_DEF(k0x2b), CHAR_DEF(k0x35), CHAR_DEF(k0x39), CHAR_DEF(k38),   CHAR_DEF(k55),
    CHAR_DEF(k56),   CHAR_DEF(k0x42), CHAR_DEF(k67),   CHAR_DEF(k72),   CHAR_DEF(k76),
    CHAR_DEF(k79),   CHAR_DEF(k82),   CHAR_DEF(k83),   CHAR_DEF(k91),   CHAR_DEF(k96),
    CHAR_DEF(k97),   CHAR_DEF(k102),  CHAR_DEF(k0x18), CHAR_DEF(k0x19), CHAR_DEF(k0x1a),
    CHAR_DEF(k0x1d), CHAR_DEF(k0x2c), CHAR_DEF(k0x30), CHAR_DEF(k0x62), CHAR_DEF(k0x64),
    CHAR_DEF(k0x65), CHAR_DEF(k0x68), CHAR_DEF(k45),   CHAR_DEF(k58),   CHAR_DEF(k64),
    CHAR_DEF(k70),   CHAR_DEF(k74),   CHAR_DEF(k86),   CHAR_DEF(k87),   CHAR_DEF(k88),
    CHAR_DEF(k50),   CHAR_DEF(k68),   CHAR_DEF(k69),   CHAR_DEF(k78),   CHAR_DEF(k85),
    CHAR_DEF(k93),   CHAR_DEF(k73),   CHAR_DEF(k75),   CHAR_DEF(k51),   CHAR_DEF(k54)};

// The game protocol's id (protocol 0).
constexpr uint32_t kGameProtocol = 0;

CharMsgSendProc& pSender() {
    static CharMsgSendProc proc = nullptr;
    return proc;
}

void pSend2(uintptr_t code, uintptr_t a, uintptr_t b) {
    const uintptr_t w[] = {code, a, b};
    // The count includes the code. The array ends with this function, so an installed sender that
    // keeps the words must copy them.
    CharMsgSend(w, 3);
}

// The game server's answer to a creation profession request (0x1b2): the
// agent, its profession and the five starting items.
constexpr MsgDef kR0x1b2[] = {GAME_MSG_CREATION_PROFESSION, U32, U32, U32, U32, U32, U32, U32};

uint32_t pOnCreationProfession(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kR0x1b2);
    // The two are initialised left to right, so agent takes the first word and profession the
    // second; a change here must keep that order.
    const uint32_t agent = in.U32(), profession = in.U32();
    uint32_t items[5];
    for (uint32_t& i : items) i = in.U32();
    // A message too short for its seven words is refused before any of it reaches the character
    // client.
    if (!in.Ok()) return 0;
    CharCliOnCreationProfession(agent, profession, items);
    return 1;
}

const MsgRecvEntry kRecv[] = {{kR0x1b2, uint32_t(std::size(kR0x1b2)), pOnCreationProfession}};

void pSend1(uintptr_t code, uintptr_t a) {
    const uintptr_t w[] = {code, a};
    CharMsgSend(w, 2);
}

}  // namespace

void CharMsgSetSender(CharMsgSendProc proc) { pSender() = proc; }

void CharMsgRegister() {
    // CharCliWorldRegister passes the same protocol as a literal 0, so a change of kGameProtocol
    // must be made there too.
    MsgChannelRegister(kGameProtocol, 0, kSend, uint32_t(std::size(kSend)), kRecv,
                       uint32_t(std::size(kRecv)));
    CharCliRequestsRegister();
    CharCliStateRegister();
    CharCliWorldRegister();
    CharCliMapRegister();
    CharCliFightRegister();
    CharCliNpcRegister();
    CharCliHeroMsgRegister();
    CharCliQuestRegister();
    CharCliMarksRegister();
    ChCliVendorMsgRegister();
    ChCliApiRegister();
}

uint32_t CharMsgSend(const uintptr_t* words, uint32_t count) {
    // An installed sender comes first even when a connection exists. It returns nothing, so the
    // result is 1 whatever it did with the words.
    if (CharMsgSendProc proc = pSender()) {
        proc(words, count);
        return 1;
    }
    MsgConn* conn = GcGameGetConn();
    if (!conn) {
        // The code is read from words[0], so a call must pass at least one word.
        LogPrintfA(kLogError, "CharMsg: message %u dropped, no game connection",
                   uint32_t(words[0]));
        return 0;
    }
    // A send result other than MSG_SEND_OK comes back as 0, without the log line that a missing
    // connection gets.
    return MsgConnSendWords(conn, words, count) == MSG_SEND_OK ? 1u : 0u;
}

void CharMsgSendCreationProfession(uint32_t chapter, uint32_t profession) {
    // The answer arrives as 0x1b2 and is handled by pOnCreationProfession.
    pSend2(102, chapter, profession);
}
void CharMsgSendCallTarget(uint32_t kind, uint32_t agentId) { pSend2(0x29, kind, agentId); }
void CharMsgSendAppearance(uint32_t word) { pSend1(91, word); }
void CharMsgSendEffectReport(uint32_t agentId, uint32_t skillId) { pSend2(0x28, agentId, skillId); }
void CharMsgSendSkillReport(uint32_t agentId, uint32_t skillId) { pSend2(0x2b, agentId, skillId); }
void CharMsgSendUpkeepReport(uint32_t agentId, uint32_t upkeepId) {
    pSend2(0x27, agentId, upkeepId);
}
void CharMsgSendEquipItem(uint32_t itemId) { pSend1(55, itemId); }
void CharMsgSendHeroEquipItem(uint32_t agentId, uint32_t itemId) { pSend2(56, agentId, itemId); }
void CharMsgSendMsg72(uint32_t agentId, uint32_t profession) { pSend2(72, agentId, profession); }
void CharMsgSendMsg96() {
    const uintptr_t w[] = {96};
    CharMsgSend(w, 1);
}
void CharMsgSendMsg97(uint32_t skillId) { pSend1(97, skillId); }
void CharMsgSendMsg38(uint32_t word) { pSend1(38, word); }
void CharMsgSendWeaponSetSwitch(uint32_t set) {
    // Sets count from 0 to 3, and the check comes before the send.
    ASSERTMSG(set < 4, "CharMsg: weapon set out of range");
    pSend1(0x39, set);
}
void CharMsgSendDropItem(uint32_t itemId, uint32_t count) { pSend2(51, itemId, count); }
// Gold has its own message: 51 names an item by id, while 54 carries the amount alone.
void CharMsgSendDropGold(uint32_t amount) { pSend1(54, amount); }
