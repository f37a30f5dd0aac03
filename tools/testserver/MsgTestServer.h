#pragma once
// The server side of a message connection, for tests: it answers the
// client's key record, runs RC4 in both directions and turns messages into
// and out of their wire form with the client's registered definitions (what
// the client sends is decoded by its send table, what the server sends is
// encoded by the client's receive table). Written apart from the client's
// connection so that each checks the other.

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"

#include <cstdint>
#include <vector>

class CTsMsgServer {
public:
    // The group (generator, 64-byte little-endian prime) and the server's
    // secret exponent (little-endian bytes).
    CTsMsgServer(uint32_t protocolId, uint32_t generator, const uint8_t* prime,
                 const uint8_t* secret, uint32_t secretSize);
    ~CTsMsgServer();
    CTsMsgServer(const CTsMsgServer&) = delete;
    CTsMsgServer& operator=(const CTsMsgServer&) = delete;

    // The key-exchange settings the client needs: the group and g^secret mod p.
    MsgKeySettings KeySettings() const;

    // Bytes from the client: first its key record, then encrypted messages.
    // False when the stream is malformed.
    bool Receive(const uint8_t* data, uint32_t size);
    bool HasClientKey() const { return m_haveClientKey; }
    // The low 20 bytes of the shared secret (valid after the key record).
    const uint8_t* SharedLow() const { return m_shared; }

    // The key reply with this RC4 key: the key XOR the shared bytes.
    void SendKeyReply(const uint8_t* key);
    // A raw record as it stands (refusals and broken records).
    void SendRaw(const uint8_t* data, uint32_t size);
    // Encodes a packed message (client receive definition), encrypts it.
    void SendPacked(const void* message, uint32_t size);
    // Encrypts bytes as they stand (hand-made wire forms).
    void SendWire(const uint8_t* data, uint32_t size);

    // The bytes waiting for the client; taking them empties the queue.
    std::vector<uint8_t> TakeOutput();

    // Messages decoded from the client, in the packed form.
    std::vector<std::vector<uint8_t>> received;

private:
    bool pDecodeMessages();

    uint32_t m_protocolId;
    MsgProtocol* m_protocol = nullptr;
    uint32_t m_generator;
    uint8_t m_prime[64];
    std::vector<uint8_t> m_secret;
    bool m_haveClientKey = false;
    bool m_ready = false;
    uint8_t m_shared[20] = {};
    MsgRc4 m_sendCipher{};
    MsgRc4 m_recvCipher{};
    std::vector<uint8_t> m_in;   // raw bytes before the key record is complete
    std::vector<uint8_t> m_plain;  // decrypted bytes not yet decoded
    std::vector<uint8_t> m_out;
};

// Encodes a packed message into its wire form by a definition (no code
// lookup); false when the packed form does not match. For tests.
bool TsMsgEncode(const MsgDef* def, uint32_t n, const uint8_t* packed, uint32_t size,
                 std::vector<uint8_t>& wire);
// Decodes one wire message at the front of data by its definition into the
// packed form; returns the bytes used, 0 when incomplete, -1 when malformed.
int32_t TsMsgDecode(const MsgDef* def, uint32_t n, const uint8_t* data, uint32_t size,
                    std::vector<uint8_t>& packed);
