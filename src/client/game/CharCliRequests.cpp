/*
 * Describes twenty outgoing messages as constant tables and registers them in one call. Each
 * definition is an array that starts with the message number and goes on with the fields in order.
 * kSend pairs each array with its length, and CharCliRequestsRegister hands that table over with a
 * null, zero-length second table.
 */
#include "client/game/CharCliRequests.h"

#include <iterator>

#include "Net/Msg/Msg.h"

namespace {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc Ids = MsgField(MSG_FIELD_BLOCK, 64);         // 16 u32 item ids
constexpr MsgFieldDesc Quantities = MsgField(MSG_FIELD_BLOCK, 16);  // 16 u8

constexpr MsgDef k19[] = {19, U32};
constexpr MsgDef k20[] = {20, U32};
constexpr MsgDef k21[] = {21};
constexpr MsgDef k23[] = {23, U32, U32};
constexpr MsgDef k31[] = {31, U32, U32, U32, U32};
constexpr MsgDef k32[] = {32, U32, U32, U32};
constexpr MsgDef k0x21[] = {0x21, U32, U32, U32, U32};
constexpr MsgDef k0x22[] = {0x22, U32, U32, U32};
constexpr MsgDef k36[] = {36, U32};
constexpr MsgDef k37[] = {37, U32};  // also 0x25, the mercenary look
// The four words follow the order CharCliSkillbarUseSlot fills in: skill, copy, target, report.
// Its word count of 5 includes the number.
constexpr MsgDef k0x2e[] = {0x2e, U32, U32, U32, U32};
constexpr MsgDef k0x4d[] = {0x4d, U32, U32, U32, U32};
constexpr MsgDef k59[] = {59, U32, U32, MsgField(MSG_FIELD_COUNT, 16, 2),
                          MsgField(MSG_FIELD_VARBLOCK, 64)};
constexpr MsgDef k60[] = {60, U32, U32, U32};
constexpr MsgDef k61[] = {61, U32, MsgField(MSG_FIELD_BLOCK, 64), MsgField(MSG_FIELD_BLOCK, 12)};
constexpr MsgDef k63[] = {63, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef k81[] = {81, U32, U32, U32, Ids, U32, U32, Ids};
constexpr MsgDef k84[] = {84, U32, U32, U32, Ids, U32, Quantities, U32, U32, Ids, U32, Quantities};
constexpr MsgDef k0x5a[] = {0x5a, U32};
constexpr MsgDef k0x5c[] = {0x5c, U32, U32};

// The length counts the leading number, so k19 gives 2 and k21, which has no fields, gives 1.
#define CHAR_DEF(d) \
    { d, uint32_t(std::size(d)) }
// A definition left out here is never registered.
const MsgSendEntry kSend[] = {CHAR_DEF(k19), CHAR_DEF(k20), CHAR_DEF(k21),   CHAR_DEF(k23),
                              CHAR_DEF(k31), CHAR_DEF(k32), CHAR_DEF(k0x21), CHAR_DEF(k0x22),
                              CHAR_DEF(k36), CHAR_DEF(k37), CHAR_DEF(k0x2e), CHAR_DEF(k0x4d),
                              CHAR_DEF(k59), CHAR_DEF(k60), CHAR_DEF(k61),   CHAR_DEF(k63),
                              CHAR_DEF(k81), CHAR_DEF(k84), CHAR_DEF(k0x5a), CHAR_DEF(k0x5c)};
#undef CHAR_DEF

}  // namespace

void CharCliRequestsRegister() {
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), nullptr, 0);
}
