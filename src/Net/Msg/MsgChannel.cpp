// The channel registry: message definitions per protocol id and variant.
// A rule broken by a definition or a registration is a programming error.

#include "Net/Msg/Msg.h"

#include "Base/rtl/EdAssert.h"

#include <cstddef>
#include <mutex>

namespace {

// MsgProtocol has a vtable (reference counting), so offsetof is only
// conditionally supported; GCC and Clang give the member's offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t kLinkOffset = LIST_OFFSET(MsgProtocol, link);
#pragma GCC diagnostic pop

struct Registry {
    // Held while the list, the tables or a record's reference count change, so that the in-use
    // check in MsgChannelRegister sees a settled count.
    std::recursive_mutex lock;
    List<MsgProtocol> protocols{kLinkOffset};

    // Each record is unlinked before its reference is dropped, since the release may delete it.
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

// The caller holds the lock; the record comes back without a reference of its own.
MsgProtocol* pFind(Registry& r, uint32_t id, uint32_t variant) {
    for (MsgProtocol* p : r.protocols)
        if (p->id == id && p->variant == variant) return p;
    return nullptr;
}

// Checks the entries and grows the table so that every entry's code has a slot.
template <class Entry>
void pGrowTable(Array<Entry>& table, const Entry* entries, uint32_t n) {
    // The tables are indexed by message code, so the highest code sets the length: codes 3 and 40
    // need 41 slots.
    uint32_t top = 0;
    for (uint32_t i = 0; i < n; ++i) {
        ASSERTMSG(entries[i].n != 0, "MsgChannel: entry without fields");
        ASSERTMSG(entries[i].definition != nullptr, "MsgChannel: entry without fields");
        if (entries[i].definition[0] > top) top = entries[i].definition[0];
    }
    table.GrowCount(top + 1, true);  // no-op when the table is already long enough
}

}  // namespace

// Walks the fields after the code and adds up what each takes in the packed form, where blocks,
// strings and groups occupy their maximum.
uint32_t MsgDefValidate(const MsgDef* def, uint32_t n, uint32_t limit) {
    ASSERTMSG(n != 0, "MsgChannel: definition without fields");
    ASSERTMSG(def != nullptr, "MsgChannel: definition missing");
    // The code takes a whole word in the packed form, though two bytes on the wire.
    uint32_t size = 4;
    uint32_t pendingBlock = 0;
    bool pendingOpen = false;
    // 0 means no group yet: a real start is at least 8, past the code and the repeat count.
    uint32_t repeatAt = 0, repeatMax = 0;
    for (uint32_t i = 1; i < n; ++i) {
        const MsgFieldDesc d = def[i];
        const uint32_t type = MsgFieldType(d);
        const uint32_t s = MsgFieldSize(d);
        const uint32_t shift = MsgFieldShift(d);
        bool closesBlock = false;
        switch (type) {
            case MSG_FIELD_U32:
            case MSG_FIELD_U32_ALT:
                size += 4;
                break;
            case MSG_FIELD_U32X2:
                size += 8;
                break;
            case MSG_FIELD_U32X3:
                size += 12;
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                ASSERTMSG(s >= 1 && s <= limit, "MsgChannel: integer size out of range");
                ASSERTMSG(s <= 4, "MsgChannel: integer wider than 4 bytes");
                // The value is widened to a word here, whatever its size on the wire.
                size += 4;
                break;
            case MSG_FIELD_BLOCK:
            case MSG_FIELD_BLOCK_ALT:
                ASSERTMSG(s >= 1 && s <= limit, "MsgChannel: block size out of range");
                size += s;
                break;
            case MSG_FIELD_COUNT: {
                ASSERTMSG(!pendingOpen, "MsgChannel: count after an open count");
                // Computed in 64 bits: a 24-bit maximum shifted by up to 15 would overflow 32.
                const uint64_t m = uint64_t(s) << shift;
                ASSERTMSG(m >= 1 && m <= limit, "MsgChannel: count maximum out of range");
                size += 4;
                pendingBlock = uint32_t(m);
                pendingOpen = true;
                // The count's block must come next: skip the leftover check.
                continue;
            }
            case MSG_FIELD_VARBLOCK:
            case MSG_FIELD_VARBLOCK_ALT:
                ASSERTMSG(pendingOpen && pendingBlock <= limit,
                          "MsgChannel: variable block without its count");
                size += pendingBlock;
                pendingOpen = false;
                closesBlock = true;
                break;
            case MSG_FIELD_STRING:
                ASSERTMSG(s >= 1 && s <= limit / 2, "MsgChannel: string maximum out of range");
                ASSERTMSG((s & 1) == 0, "MsgChannel: odd string maximum");
                ASSERTMSG((1u << shift) == 2, "MsgChannel: string element not 2 bytes");
                // s counts the terminator: a maximum of 16 reserves 32 bytes for at most 15
                // characters.
                size += 2 * s;
                break;
            case MSG_FIELD_GROUP:
                ASSERTMSG(repeatAt == 0, "MsgChannel: second repeated group");
                ASSERTMSG(s >= 1 && s <= MSG_MAX_GROUP, "MsgChannel: repeat maximum out of range");
                size += 4;
                // Marks where the repeated fields begin, just past the count; they run to the end
                // of the definition.
                repeatAt = size;
                repeatMax = s;
                break;
            default:
                ASSERTMSG(type <= MSG_FIELD_GROUP, "MsgChannel: unknown field type");
        }
        if (!closesBlock) ASSERTMSG(!pendingOpen, "MsgChannel: count not followed by its block");
    }
    if (repeatAt) {
        // One repetition is what the loop added after the count. With 8 bytes up to there, a
        // 12-byte element and a maximum of 10, size is 20 here and 140 on return.
        const uint32_t e = size - repeatAt;
        ASSERTMSG(e != 0, "MsgChannel: empty repeated group");
        size += e * repeatMax;
    }
    ASSERTMSG(!pendingOpen, "MsgChannel: count at the end");
    return size;
}

ByteReader MsgPackedGetReader(const uint32_t* message, const MsgDef* def, uint32_t n) {
    // The widest limit any table is registered with: the definition passed it.
    ByteReader r(message, MsgDefValidate(def, n, 4096));
    r.Skip(4);
    return r;
}

void MsgChannelRegister(uint32_t id, uint32_t variant, const MsgSendEntry* send, uint32_t nSend,
                        const MsgRecvEntry* recv, uint32_t nRecv) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    MsgProtocol* p = pFind(r, id, variant);
    if (!p) {
        p = new MsgProtocol;
        // This reference is the registry's own; a count of 1 below therefore means that no
        // connection has the protocol.
        p->AddRef();
        p->id = id;
        p->variant = variant;
        r.protocols.InsertTail(p);
    }
    // Tables may only grow while no connection holds the protocol.
    ASSERTMSG(p->RefCount() == 1, "MsgChannel: protocol in use");

    // Bit 0x80 of the id lifts the field limit to 4096 both ways. Without it, the limit is 512 for
    // what variant 0 sends and for what any other variant receives.
    const bool wide = (id & 0x80) != 0;
    if (nSend) {
        pGrowTable(p->send, send, nSend);
        const uint32_t limit = variant == 0 ? (wide ? 4096 : 512) : 4096;
        for (uint32_t i = 0; i < nSend; ++i) {
            MsgSendEntry& slot = p->send[send[i].definition[0]];
            ASSERTMSG(slot.definition == nullptr, "MsgChannel: send code registered twice");
            // Only the entry is copied. Its definition pointer is kept, so the array has to
            // outlive the protocol.
            slot = send[i];
            ASSERTMSG(MsgDefValidate(send[i].definition, send[i].n, limit) <= MSG_MAX_UNPACKED,
                      "MsgChannel: outgoing message too large");
        }
    }
    if (nRecv) {
        pGrowTable(p->recv, recv, nRecv);
        const uint32_t limit = variant == 0 ? 4096 : (wide ? 4096 : 512);
        for (uint32_t i = 0; i < nRecv; ++i) {
            ASSERTMSG(recv[i].handler != nullptr, "MsgChannel: handler missing");
            MsgRecvEntry& slot = p->recv[recv[i].definition[0]];
            ASSERTMSG(slot.definition == nullptr, "MsgChannel: receive code registered twice");
            slot = recv[i];
            const uint32_t size = MsgDefValidate(recv[i].definition, recv[i].n, limit);
            // MsgConnConnect sizes a connection's message buffer by this value, which is why it
            // must not grow once a connection exists.
            if (size > p->largestIncoming) p->largestIncoming = size;
            ASSERTMSG(size <= MSG_MAX_UNPACKED, "MsgChannel: incoming message too large");
        }
    }
}

void MsgChannelUnregister(uint32_t id, uint32_t variant) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (MsgProtocol* p = pFind(r, id, variant)) {
        // Connections that hold the record keep using it; a later registration of the same id and
        // variant starts a new one.
        r.protocols.Unlink(p);
        p->Release();
    }
}

MsgProtocol* MsgChannelAcquire(uint32_t id, uint32_t variant, uint32_t* largestIncoming) {
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    MsgProtocol* p = pFind(r, id, variant);
    // Counted under the lock, so the record cannot be released between the search and the new
    // reference.
    if (p) p->AddRef();
    if (largestIncoming) *largestIncoming = p ? p->largestIncoming : 0;
    return p;
}

void MsgChannelRelease(MsgProtocol* protocol) {
    ASSERT(protocol != nullptr);
    Registry& r = pGet();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    protocol->Release();
}

// Reads the table without the lock: the caller's reference stops MsgChannelRegister from changing
// it.
const MsgSendEntry* MsgChannelGetSendDef(MsgProtocol* protocol, uint32_t code) {
    ASSERTMSG(code < protocol->send.Count(), "MsgChannel: send code beyond the table");
    const MsgSendEntry* e = &protocol->send[code];
    ASSERTMSG(e->definition != nullptr, "MsgChannel: send code without a definition");
    return e;
}

// The code comes from the peer here, so an unknown one is an ordinary result for the parser to
// handle, not a fatal error.
const MsgRecvEntry* MsgChannelGetRecvDef(MsgProtocol* protocol, uint32_t code) {
    if (code >= protocol->recv.Count()) return nullptr;
    const MsgRecvEntry* e = &protocol->recv[code];
    // Codes need not be contiguous; a gap in the table has no definition.
    return e->definition ? e : nullptr;
}
