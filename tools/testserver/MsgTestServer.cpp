#include "MsgTestServer.h"

#include "Base/rtl/BigNum.h"

#include <cstring>

namespace {

uint32_t GetLe(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutLeAt(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// The packed size of one repetition of the group starting after index g.
uint32_t PackedSizeOf(const MsgDef* def, uint32_t from, uint32_t n) {
    uint32_t size = 0, pending = 0;
    for (uint32_t i = from; i < n; ++i) {
        const uint32_t s = MsgFieldSize(def[i]);
        switch (MsgFieldType(def[i])) {
            case 0: case 1: size += 4; break;
            case 2: size += 8; break;
            case 3: size += 12; break;
            case 4: case 8: size += 4; break;
            case 5: case 9: size += s; break;
            case 11: size += 4; pending = s << MsgFieldShift(def[i]); break;
            case 6: case 10: size += pending; break;
            case 7: size += 2 * s; break;
            case 12: size += 4 + s * PackedSizeOf(def, i + 1, n); return size;
        }
    }
    return size;
}

}  // namespace

bool TsMsgEncode(const MsgDef* def, uint32_t n, const uint8_t* packed, uint32_t size,
                 std::vector<uint8_t>& wire) {
    PutLe(wire, def[0], 2);
    uint32_t pos = 4, blockLength = 0, blockReserved = 0;
    uint32_t i = 1;
    uint32_t groupFirst = 0, groupLeft = 0;
    while (true) {
        if (i >= n) {
            if (groupLeft > 1) {
                --groupLeft;
                i = groupFirst;
                continue;
            }
            break;
        }
        const uint32_t d = def[i], s = MsgFieldSize(d), t = MsgFieldType(d);
        auto take = [&](uint32_t k) { return pos + k <= size; };
        if (t <= 3) {
            const uint32_t k = 4 * (t <= 1 ? 1 : t);
            if (!take(k)) return false;
            wire.insert(wire.end(), packed + pos, packed + pos + k);
            pos += k;
        } else if (t == 4 || t == 8) {
            if (!take(4)) return false;
            wire.insert(wire.end(), packed + pos, packed + pos + s);
            pos += 4;
        } else if (t == 5 || t == 9) {
            if (!take(s)) return false;
            wire.insert(wire.end(), packed + pos, packed + pos + s);
            pos += s;
        } else if (t == 11) {
            if (!take(4)) return false;
            const uint32_t v = GetLe(packed + pos, 4);
            PutLe(wire, v, 2);
            blockLength = v << MsgFieldShift(d);
            blockReserved = s << MsgFieldShift(d);
            pos += 4;
        } else if (t == 6 || t == 10) {
            if (!take(blockReserved) || blockLength > blockReserved) return false;
            wire.insert(wire.end(), packed + pos, packed + pos + blockLength);
            pos += blockReserved;
        } else if (t == 7) {
            if (!take(2 * s)) return false;
            uint32_t len = 0;
            while (len < s && GetLe(packed + pos + 2 * len, 2)) ++len;
            PutLe(wire, len, 2);
            wire.insert(wire.end(), packed + pos, packed + pos + 2 * len);
            pos += 2 * s;
        } else if (t == 12) {
            if (!take(4)) return false;
            const uint32_t v = GetLe(packed + pos, 4);
            wire.push_back(uint8_t(v));
            pos += 4;
            if (!v) return true;
            groupFirst = i + 1;
            groupLeft = v;
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

int32_t TsMsgDecode(const MsgDef* def, uint32_t n, const uint8_t* data, uint32_t size,
                    std::vector<uint8_t>& packed) {
    packed.assign(4 + PackedSizeOf(def, 1, n), 0);
    uint32_t pos = 0;
    auto have = [&](uint32_t k) { return pos + k <= size; };
    if (!have(2)) return 0;
    PutLeAt(packed, 0, GetLe(data, 2));
    pos = 2;
    size_t out = 4;
    uint32_t blockLength = 0, blockReserved = 0;
    uint32_t i = 1, groupFirst = 0, groupLeft = 0;
    while (true) {
        if (i >= n) {
            if (groupLeft > 1) {
                --groupLeft;
                i = groupFirst;
                continue;
            }
            break;
        }
        const uint32_t d = def[i], s = MsgFieldSize(d), t = MsgFieldType(d);
        if (t <= 3) {
            const uint32_t k = 4 * (t <= 1 ? 1 : t);
            if (!have(k)) return 0;
            memcpy(&packed[out], data + pos, k);
            pos += k;
            out += k;
        } else if (t == 4 || t == 8) {
            if (!have(s)) return 0;
            PutLeAt(packed, out, GetLe(data + pos, s));
            pos += s;
            out += 4;
        } else if (t == 5 || t == 9) {
            if (!have(s)) return 0;
            memcpy(&packed[out], data + pos, s);
            pos += s;
            out += s;
        } else if (t == 11) {
            if (!have(2)) return 0;
            const uint32_t v = GetLe(data + pos, 2);
            if (v > s) return -1;
            PutLeAt(packed, out, v);
            pos += 2;
            out += 4;
            blockLength = v << MsgFieldShift(d);
            blockReserved = s << MsgFieldShift(d);
        } else if (t == 6 || t == 10) {
            if (!have(blockLength)) return 0;
            if (blockLength) memcpy(&packed[out], data + pos, blockLength);
            pos += blockLength;
            out += blockReserved;
        } else if (t == 7) {
            if (!have(2)) return 0;
            const uint32_t len = GetLe(data + pos, 2);
            if (len >= s) return -1;
            if (!have(2 + 2 * len)) return 0;
            if (len) memcpy(&packed[out], data + pos + 2, 2 * len);
            pos += 2 + 2 * len;
            out += 2 * s;
        } else if (t == 12) {
            if (!have(1)) return 0;
            const uint32_t v = data[pos];
            if (v > s) return -1;
            PutLeAt(packed, out, v);
            pos += 1;
            out += 4;
            if (!v) break;
            groupFirst = i + 1;
            groupLeft = v;
        } else {
            return -1;
        }
        ++i;
    }
    return int32_t(pos);
}

CTsMsgServer::CTsMsgServer(uint32_t protocolId, uint32_t generator, const uint8_t* prime,
                           const uint8_t* secret, uint32_t secretSize)
    : m_protocolId(protocolId), m_generator(generator), m_secret(secret, secret + secretSize) {
    memcpy(m_prime, prime, 64);
    uint32_t largest = 0;
    m_protocol = MsgChannelAcquire(protocolId, 0, &largest);
}

CTsMsgServer::~CTsMsgServer() {
    if (m_protocol)
        MsgChannelRelease(m_protocol);
}

MsgKeySettings CTsMsgServer::KeySettings() const {
    MsgKeySettings k{};
    k.generator = m_generator;
    memcpy(k.prime, m_prime, 64);
    CBigNum g(m_generator), p(64, m_prime), b(uint32_t(m_secret.size()), m_secret.data()), s;
    s.ModExp(g, b, p);
    uint32_t n = 0;
    const uint8_t* bytes = s.GetBytes(&n);
    memcpy(k.serverPublic, bytes, n < 64 ? n : 64);
    return k;
}

bool CTsMsgServer::Receive(const uint8_t* data, uint32_t size) {
    uint32_t at = 0;
    if (!m_haveClientKey) {
        while (at < size && !m_haveClientKey) {
            m_in.push_back(data[at++]);
            if (m_in.size() >= 2 && m_in.size() == m_in[1]) {
                if (m_in[0] != 0 || m_in[1] < 2 || m_in[1] > 66) return false;
                CBigNum a(uint32_t(m_in.size() - 2), m_in.data() + 2);
                CBigNum b(uint32_t(m_secret.size()), m_secret.data()), p(64, m_prime), k;
                k.ModExp(a, b, p);
                uint32_t n = 0;
                const uint8_t* bytes = k.GetBytes(&n);
                memset(m_shared, 0, 20);
                memcpy(m_shared, bytes, n < 20 ? n : 20);
                m_haveClientKey = true;
            }
        }
    }
    if (at < size) {
        if (!m_ready) return false;
        const size_t old = m_plain.size();
        m_plain.resize(old + (size - at));
        MsgRc4Crypt(&m_recvCipher, size - at, data + at, &m_plain[old]);
    }
    return pDecodeMessages();
}

bool CTsMsgServer::pDecodeMessages() {
    while (m_plain.size() >= 2) {
        const uint32_t code = GetLe(m_plain.data(), 2);
        if (!m_protocol || code >= m_protocol->send.Count()) return false;
        const MsgSendEntry& e = m_protocol->send[code];
        if (!e.definition) return false;
        std::vector<uint8_t> packed;
        const int32_t used =
            TsMsgDecode(e.definition, e.n, m_plain.data(), uint32_t(m_plain.size()), packed);
        if (used < 0) return false;
        if (used == 0) return true;
        received.push_back(std::move(packed));
        m_plain.erase(m_plain.begin(), m_plain.begin() + used);
    }
    return true;
}

void CTsMsgServer::SendKeyReply(const uint8_t* key) {
    m_out.push_back(1);
    m_out.push_back(22);
    for (uint32_t i = 0; i < 20; ++i)
        m_out.push_back(key[i] ^ m_shared[i]);
    MsgRc4Init(&m_recvCipher, key, 20);
    m_sendCipher = m_recvCipher;
    m_ready = true;
}

void CTsMsgServer::SendRaw(const uint8_t* data, uint32_t size) {
    m_out.insert(m_out.end(), data, data + size);
}

void CTsMsgServer::SendPacked(const void* message, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(message);
    const uint32_t code = GetLe(p, 4);
    std::vector<uint8_t> wire;
    const MsgRecvEntry* e = m_protocol ? MsgChannelGetRecvDef(m_protocol, code) : nullptr;
    if (!e || !TsMsgEncode(e->definition, e->n, p, size, wire)) {
        // A message the definitions do not describe: tests check for this.
        wire.clear();
        PutLe(wire, 0xFFFF, 2);
    }
    SendWire(wire.data(), uint32_t(wire.size()));
}

void CTsMsgServer::SendWire(const uint8_t* data, uint32_t size) {
    const size_t old = m_out.size();
    m_out.resize(old + size);
    MsgRc4Crypt(&m_sendCipher, size, data, &m_out[old]);
}

std::vector<uint8_t> CTsMsgServer::TakeOutput() {
    std::vector<uint8_t> out;
    out.swap(m_out);
    return out;
}
