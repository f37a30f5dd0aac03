#include "client/game/ChCliVendorMsg.h"

#include <iterator>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/ChCliApi.h"
#include "client/game/GameMsgCodes.h"

namespace IChCliVendorMsg {

constexpr uint32_t kKinds = 17;  // vendor kinds a window has a page for (below)

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

constexpr MsgDef kOpen[] = {GAME_MSG_VENDOR_OPEN, U32, U32, U32, U32};
constexpr MsgDef kItems[] = {GAME_MSG_VENDOR_ITEMS, U32,
                             MsgField(MSG_FIELD_COUNT, CH_VENDOR_LIST_MAX, 2),
                             MsgField(MSG_FIELD_VARBLOCK, 0)};
constexpr MsgDef kDone[] = {GAME_MSG_VENDOR_DONE, U32};
constexpr MsgDef kFailed[] = {GAME_MSG_VENDOR_FAILED, U32, U32};

uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "ChCli: message 0x%x shorter than its fields", code);
    return 0;
}

uint32_t pIgnored(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "ChCli: message 0x%x ignored: %s (%u)", code, what, value);
    return 1;
}

uint32_t pOnOpen(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kOpen);
    VnOpenRecord record;
    record.kind = r.U32();
    record.agentId = r.U32();
    record.word = r.U32();
    record.open = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_OPEN);
    if (record.kind >= kKinds) return pIgnored(GAME_MSG_VENDOR_OPEN, "kind", record.kind);
    if (record.open > 1) return pIgnored(GAME_MSG_VENDOR_OPEN, "open flag", record.open);
    if (record.agentId == 0) return pIgnored(GAME_MSG_VENDOR_OPEN, "agent", 0);
    ChCliVendorOpen(&record);
    return 1;
}

uint32_t pOnItems(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kItems);
    const uint32_t kind = r.U32(), count = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_ITEMS);
    if (kind >= kKinds) return pIgnored(GAME_MSG_VENDOR_ITEMS, "kind", kind);
    if (count > CH_VENDOR_LIST_MAX) return pIgnored(GAME_MSG_VENDOR_ITEMS, "count", count);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids) id = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_ITEMS);
    ChCliVendorItems(kind, count, ids.data());
    return 1;
}

uint32_t pOnDone(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kDone);
    const uint32_t type = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_DONE);
    if (type >= kKinds) return pIgnored(GAME_MSG_VENDOR_DONE, "type", type);
    ChCliVendorDone(type);
    return 1;
}

uint32_t pOnFailed(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kFailed);
    const uint32_t type = r.U32(), result = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_FAILED);
    if (type >= kKinds) return pIgnored(GAME_MSG_VENDOR_FAILED, "type", type);
    ChCliVendorFailed(type, result);
    return 1;
}

#define VN_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {VN_RECV(kOpen, pOnOpen), VN_RECV(kItems, pOnItems),
                              VN_RECV(kDone, pOnDone), VN_RECV(kFailed, pOnFailed)};
#undef VN_RECV

}  // namespace IChCliVendorMsg

void ChCliVendorMsgRegister() {
    using IChCliVendorMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}
