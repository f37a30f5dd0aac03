#pragma once
// The server side of a message connection, for tests: it answers the
// client's key record with its own Diffie-Hellman arithmetic, runs its own
// RC4 in both directions and turns messages into and out of their wire
// form with its own message tables (TsMsgTable.h). It shares no protocol
// code with the client (see tools/README.md), so that each side checks the
// other.

#include "TsCrypto.h"
#include "TsMsgTable.h"

#include <cstdint>
#include <vector>

// The group the servers use: generator 2 and this 512-bit safe prime
// (little-endian), as the production servers hold it.
extern const uint8_t kTsServerPrime[64];
constexpr uint32_t kTsServerGenerator = 2;

class CTsMsgServer {
public:
    // The protocol's tables, the group (generator, 64-byte little-endian
    // prime) and the server's secret exponent (little-endian bytes).
    CTsMsgServer(const TsProtocol& protocol, uint32_t generator, const uint8_t* prime,
                 const uint8_t* secret, uint32_t secretSize);
    CTsMsgServer(const CTsMsgServer&) = delete;
    CTsMsgServer& operator=(const CTsMsgServer&) = delete;

    // The server's public value g^secret mod p as 64 little-endian bytes.
    std::vector<uint8_t> PublicValue() const;

    // Bytes from the client: first its key record, then encrypted messages.
    // False when the stream is malformed.
    bool Receive(const uint8_t* data, uint32_t size);
    bool HasClientKey() const { return m_haveClientKey; }
    // The client's public value as it arrived (little-endian).
    const std::vector<uint8_t>& ClientPublic() const { return m_clientPublic; }
    // The low 20 bytes of the shared secret (valid after the key record).
    const uint8_t* SharedLow() const { return m_shared; }

    // The key reply with this RC4 key material: the key XOR the shared bytes.
    void SendKeyReply(const uint8_t* key);
    // A raw record as it stands (refusals and broken records).
    void SendRaw(const uint8_t* data, uint32_t size);
    // Encodes a packed message by the server's table (an unknown code, or a
    // packed form that does not fit, is sent as code 0xFFFF) and encrypts it.
    void SendPacked(const void* message, uint32_t size);
    // Encrypts bytes as they stand (hand-made wire forms).
    void SendWire(const uint8_t* data, uint32_t size);

    // The bytes waiting for the client; taking them empties the queue.
    std::vector<uint8_t> TakeOutput();

    // Messages decoded from the client, in the packed form.
    std::vector<std::vector<uint8_t>> received;
    // Every decrypted byte the client sent after its key record.
    std::vector<uint8_t> plainIn;

private:
    bool pDecodeMessages();

    const TsProtocol& m_protocol;
    std::vector<uint8_t> m_generator;
    std::vector<uint8_t> m_prime;
    std::vector<uint8_t> m_secret;
    bool m_haveClientKey = false;
    bool m_ready = false;
    uint8_t m_shared[20] = {};
    std::vector<uint8_t> m_clientPublic;
    TsRc4 m_sendCipher{};
    TsRc4 m_recvCipher{};
    std::vector<uint8_t> m_in;     // raw bytes before the key record is complete
    std::vector<uint8_t> m_plain;  // decrypted bytes not yet decoded
    std::vector<uint8_t> m_out;
};
