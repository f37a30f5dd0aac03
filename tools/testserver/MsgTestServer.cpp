/*
 * Plays the server end of an encrypted message connection in memory: callers pass in the client's
 * bytes and collect the answers, and no socket is used. Receive gathers the client's key record
 * and derives the shared secret, SendKeyReply then sets up both ciphers, and from there on client
 * bytes are decrypted and decoded into received. Everything sent queues in m_out until TakeOutput.
 * The order matters, because encrypted input ahead of SendKeyReply is refused.
 */
#include "MsgTestServer.h"

#include <cstring>

const uint8_t kTsServerPrime[64] = {
    0x8F, 0xAA, 0x24, 0x42, 0x5B, 0x70, 0x0D, 0x5D, 0xB3, 0xD4, 0x47, 0x4E, 0xDB, 0xB3, 0xC5, 0xCE,
    0x31, 0x45, 0xEC, 0xD5, 0xD3, 0xC4, 0xF4, 0xEE, 0x19, 0xE9, 0x38, 0xD0, 0x06, 0x39, 0x29, 0x70,
    0xEF, 0x8F, 0x39, 0xC0, 0x53, 0xF4, 0x20, 0xAC, 0xB3, 0xBA, 0xB0, 0x20, 0x9B, 0xBB, 0x1D, 0x04,
    0x88, 0x7D, 0xE5, 0x7B, 0x7A, 0x5F, 0xAE, 0x11, 0x67, 0xE2, 0xD3, 0xC3, 0x5A, 0x53, 0x1F, 0xDC,
};

namespace {

constexpr uint8_t kRecordClientKey = 0;
constexpr uint8_t kRecordKeyReply = 1;
constexpr uint32_t kKeyBytes = 20;

}  // namespace

// The protocol is kept by reference and must outlive the server; the prime and the secret are
// copied.
CTsMsgServer::CTsMsgServer(const TsProtocol& protocol, uint32_t generator, const uint8_t* prime,
                           const uint8_t* secret, uint32_t secretSize)
    : m_protocol(protocol), m_prime(prime, prime + 64), m_secret(secret, secret + secretSize) {
    for (int b = 0; b < 4; ++b) m_generator.push_back(uint8_t(generator >> (8 * b)));
}

std::vector<uint8_t> CTsMsgServer::PublicValue() const {
    std::vector<uint8_t> s;
    if (!TsModExp(m_generator, m_secret, m_prime, s)) s.assign(64, 0);
    return s;
}

bool CTsMsgServer::Receive(const uint8_t* data, uint32_t size) {
    uint32_t at = 0;
    // Going byte by byte stops exactly at the end of the key record, so bytes behind it in the
    // same call are treated as encrypted.
    while (at < size && !m_haveClientKey) {
        m_in.push_back(data[at++]);
        // The length byte counts the two header bytes too: a 64-byte public value gives 66.
        if (m_in.size() < 2 || m_in.size() < m_in[1]) continue;
        // {type 0, length, the client's public value}
        if (m_in[0] != kRecordClientKey || m_in[1] < 2 || m_in[1] > 66) return false;
        m_clientPublic.assign(m_in.begin() + 2, m_in.end());
        std::vector<uint8_t> k;
        if (!TsModExp(m_clientPublic, m_secret, m_prime, k)) return false;
        // The value is little-endian, so its first 20 bytes are the low ones.
        std::memcpy(m_shared, k.data(), kKeyBytes);
        m_haveClientKey = true;
    }
    if (at < size) {
        if (!m_ready) return false;
        // Only the new bytes go through the cipher; older ones in m_plain are already decrypted.
        const size_t old = m_plain.size();
        m_plain.insert(m_plain.end(), data + at, data + size);
        TsRc4Run(m_recvCipher, &m_plain[old], size - at);
        plainIn.insert(plainIn.end(), m_plain.begin() + old, m_plain.end());
    }
    return pDecodeMessages();
}

bool CTsMsgServer::pDecodeMessages() {
    while (m_plain.size() >= 2) {
        const uint32_t code = m_plain[0] | (uint32_t(m_plain[1]) << 8);
        const TsMessageDef* def = TsFind(m_protocol.toServer, code);
        if (!def) return false;
        std::vector<uint8_t> packed;
        const int32_t used = TsDecode(*def, m_plain.data(), uint32_t(m_plain.size()), packed);
        if (used < 0) return false;
        // The message is still incomplete; its bytes wait for the next Receive.
        if (used == 0) return true;
        received.push_back(std::move(packed));
        m_plain.erase(m_plain.begin(), m_plain.begin() + used);
    }
    return true;
}

void CTsMsgServer::SendKeyReply(const uint8_t* key) {
    m_out.push_back(kRecordKeyReply);
    m_out.push_back(2 + kKeyBytes);
    for (uint32_t i = 0; i < kKeyBytes; ++i) m_out.push_back(key[i] ^ m_shared[i]);
    // The cipher key comes from the plain key, not from the XORed bytes sent. Both directions
    // start from the same state and then advance separately.
    uint8_t mixed[20];
    TsConnKeyMix(key, kKeyBytes, mixed);
    TsRc4Key(m_recvCipher, mixed, 20);
    m_sendCipher = m_recvCipher;
    m_ready = true;
}

void CTsMsgServer::SendRaw(const uint8_t* data, uint32_t size) {
    m_out.insert(m_out.end(), data, data + size);
}

void CTsMsgServer::SendPacked(const void* message, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(message);
    const uint32_t code =
        size >= 4 ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) : 0xFFFFu;
    std::vector<uint8_t> wire;
    const TsMessageDef* def = TsFind(m_protocol.toClient, code);
    if (!def || !TsEncode(*def, p, size, wire)) wire = {0xFF, 0xFF};
    SendWire(wire.data(), uint32_t(wire.size()));
}

void CTsMsgServer::SendWire(const uint8_t* data, uint32_t size) {
    const size_t old = m_out.size();
    m_out.insert(m_out.end(), data, data + size);
    // RC4 depends on position, so bytes must be encrypted in the order they are sent. SendRaw
    // leaves the cipher untouched.
    TsRc4Run(m_sendCipher, &m_out[old], size);
}

std::vector<uint8_t> CTsMsgServer::TakeOutput() {
    std::vector<uint8_t> out;
    out.swap(m_out);
    return out;
}
