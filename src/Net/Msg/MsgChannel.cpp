// The channel registry: message definitions per protocol id and variant.
// A rule broken by a definition or a registration is a programming error.

#include "Net/Msg/Msg.h"

#include "Base/rtl/EdAssert.h"

#include <cstddef>
#include <mutex>

namespace IMsgChannel {

#define MSG_CHANNEL_CHECK(expr, line)                                        \
    do {                                                                     \
        if (!(expr)) [[unlikely]]                                            \
            EdAssertFailed(#expr, "MsgChannel", static_cast<int32_t>(line)); \
    } while (0)

// MsgProtocol has a vtable (reference counting), so offsetof is only
// conditionally supported; GCC and Clang give the member's offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t kLinkOffset = LIST_OFFSET(MsgProtocol, link);
#pragma GCC diagnostic pop

struct Registry {
    std::recursive_mutex lock;
    List<MsgProtocol> protocols{kLinkOffset};

    ~Registry() {
        std::lock_guard<std::recursive_mutex> guard(lock);
        while (MsgProtocol* p = protocols.Head()) {
            protocols.Unlink(p);
            p->Release();
        }
    }
};

Registry& pGet() {
    static Registry s_registry;
    return s_registry;
}

MsgProtocol* pFind(Registry& r, uint32_t id, uint32_t variant) {
    for (MsgProtocol* p : r.protocols)
        if (p->id == id && p->variant == variant)
            return p;
    return nullptr;
}

// Checks the entries and grows the table so that every entry's code has a slot.
template <class Entry>
void pGrowTable(Array<Entry>& table, const Entry* entries, uint32_t n) {
    uint32_t top = 0;
    for (uint32_t i = 0; i < n; ++i) {
        MSG_CHANNEL_CHECK(entries[i].n != 0, 226);
        MSG_CHANNEL_CHECK(entries[i].definition != nullptr, 226);
        if (entries[i].definition[0] > top)
            top = entries[i].definition[0];
    }
    table.GrowCount(top + 1, true);  // no-op when the table is already long enough
}

}  // namespace IMsgChannel

using namespace IMsgChannel;

uint32_t MsgDefValidate(const MsgDef* def, uint32_t n, uint32_t limit) {
    MSG_CHANNEL_CHECK(n != 0, 107);
    MSG_CHANNEL_CHECK(def != nullptr, 108);
    uint32_t size = 4;
    uint32_t pendingBlock = 0;
    bool pendingOpen = false;
    uint32_t repeatAt = 0, repeatMax = 0;
    for (uint32_t i = 1; i < n; ++i) {
        const MsgFieldDesc d = def[i];
        const uint32_t type = MsgFieldType(d);
        const uint32_t s = MsgFieldSize(d);
        const uint32_t shift = MsgFieldShift(d);
        bool closesBlock = false;
        switch (type) {
            case MSG_FIELD_U32:
            case MSG_FIELD_U32_ALT: size += 4; break;
            case MSG_FIELD_U32X2: size += 8; break;
            case MSG_FIELD_U32X3: size += 12; break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                MSG_CHANNEL_CHECK(s >= 1 && s <= limit, 140);
                MSG_CHANNEL_CHECK(s <= 4, 144);
                size += 4;
                break;
            case MSG_FIELD_BLOCK:
            case MSG_FIELD_BLOCK_ALT:
                MSG_CHANNEL_CHECK(s >= 1 && s <= limit, 152);
                size += s;
                break;
            case MSG_FIELD_COUNT: {
                MSG_CHANNEL_CHECK(!pendingOpen, 159);
                const uint64_t m = uint64_t(s) << shift;
                MSG_CHANNEL_CHECK(m >= 1 && m <= limit, 161);
                size += 4;
                pendingBlock = uint32_t(m);
                pendingOpen = true;
                // The count's block must come next: skip the leftover check.
                continue;
            }
            case MSG_FIELD_VARBLOCK:
            case MSG_FIELD_VARBLOCK_ALT:
                MSG_CHANNEL_CHECK(pendingOpen && pendingBlock <= limit, 170);
                size += pendingBlock;
                pendingOpen = false;
                closesBlock = true;
                break;
            case MSG_FIELD_STRING:
                MSG_CHANNEL_CHECK(s >= 1 && s <= limit / 2, 178);
                MSG_CHANNEL_CHECK((s & 1) == 0, 179);
                MSG_CHANNEL_CHECK((1u << shift) == 2, 180);
                size += 2 * s;
                break;
            case MSG_FIELD_GROUP:
                MSG_CHANNEL_CHECK(repeatAt == 0, 187);
                MSG_CHANNEL_CHECK(s >= 1 && s <= MSG_MAX_GROUP, 190);
                size += 4;
                repeatAt = size;
                repeatMax = s;
                break;
            default: MSG_CHANNEL_CHECK(type <= MSG_FIELD_GROUP, 199);
        }
        if (!closesBlock)
            MSG_CHANNEL_CHECK(!pendingOpen, 203);
    }
    if (repeatAt) {
        const uint32_t e = size - repeatAt;
        MSG_CHANNEL_CHECK(e != 0, 211);
        size += e * repeatMax;
    }
    MSG_CHANNEL_CHECK(!pendingOpen, 216);
    return size;
}

void MsgChannelRegister(uint32_t id, uint32_t variant, const MsgSendEntry* send, uint32_t nSend,
                        const MsgRecvEntry* recv, uint32_t nRecv) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    MsgProtocol* p = pFind(r, id, variant);
    if (!p) {
        p = new MsgProtocol;
        p->AddRef();
        p->id = id;
        p->variant = variant;
        r.protocols.InsertTail(p);
    }
    // Tables may only grow while no connection holds the protocol.
    MSG_CHANNEL_CHECK(p->RefCount() == 1, 326);

    const bool wide = (id & 0x80) != 0;
    if (nSend) {
        pGrowTable(p->send, send, nSend);
        const uint32_t limit = variant == 0 ? (wide ? 4096 : 512) : 4096;
        for (uint32_t i = 0; i < nSend; ++i) {
            MsgSendEntry& slot = p->send[send[i].definition[0]];
            MSG_CHANNEL_CHECK(slot.definition == nullptr, 251);
            slot = send[i];
            MSG_CHANNEL_CHECK(MsgDefValidate(send[i].definition, send[i].n, limit) <= MSG_MAX_UNPACKED,
                              255);
        }
    }
    if (nRecv) {
        pGrowTable(p->recv, recv, nRecv);
        const uint32_t limit = variant == 0 ? 4096 : (wide ? 4096 : 512);
        for (uint32_t i = 0; i < nRecv; ++i) {
            MSG_CHANNEL_CHECK(recv[i].handler != nullptr, 275);
            MsgRecvEntry& slot = p->recv[recv[i].definition[0]];
            MSG_CHANNEL_CHECK(slot.definition == nullptr, 279);
            slot = recv[i];
            const uint32_t size = MsgDefValidate(recv[i].definition, recv[i].n, limit);
            if (size > p->largestIncoming)
                p->largestIncoming = size;
            MSG_CHANNEL_CHECK(size <= MSG_MAX_UNPACKED, 286);
        }
    }
}

void MsgChannelUnregister(uint32_t id, uint32_t variant) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (MsgProtocol* p = pFind(r, id, variant)) {
        r.protocols.Unlink(p);
        p->Release();
    }
}

MsgProtocol* MsgChannelAcquire(uint32_t id, uint32_t variant, uint32_t* largestIncoming) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    MsgProtocol* p = pFind(r, id, variant);
    if (p)
        p->AddRef();
    if (largestIncoming)
        *largestIncoming = p ? p->largestIncoming : 0;
    return p;
}

void MsgChannelRelease(MsgProtocol* protocol) {
    ASSERT(protocol != nullptr);
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    protocol->Release();
}

const MsgSendEntry* MsgChannelGetSendDef(MsgProtocol* protocol, uint32_t code) {
    MSG_CHANNEL_CHECK(code < protocol->send.Count(), 392);
    const MsgSendEntry* e = &protocol->send[code];
    MSG_CHANNEL_CHECK(e->definition != nullptr, 396);
    return e;
}

const MsgRecvEntry* MsgChannelGetRecvDef(MsgProtocol* protocol, uint32_t code) {
    if (code >= protocol->recv.Count())
        return nullptr;
    const MsgRecvEntry* e = &protocol->recv[code];
    return e->definition ? e : nullptr;
}
