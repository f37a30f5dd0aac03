#pragma once
// The message layer: message definitions, the channel registry that holds
// them per protocol, and the message connections that marshal, encrypt and
// parse the messages of one protocol over one byte transport.
//
// A definition is an array of 32-bit field descriptors whose word 0 is the
// message code. The same definition drives three forms of a message: the
// words form (an array of machine words, pointers for blocks and strings),
// the packed form (a byte structure without padding, also what incoming
// handlers receive) and the wire form (little-endian bytes after a u16 code).

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/CptRc4.h"
#include "Base/rtl/Fifo.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/List.h"

#include <cstdint>

// ---- Definitions ---------------------------------------------------------------

// Bits 0-3 type, bits 4-7 element shift, bits 8-31 size or maximum.
using MsgFieldDesc = uint32_t;
// A definition: word 0 the code, then one descriptor per field.
using MsgDef = MsgFieldDesc;

enum : uint32_t {
    MSG_FIELD_U32 = 0,  // 32-bit value
    MSG_FIELD_U32_ALT = 1,
    MSG_FIELD_U32X2 = 2,     // two 32-bit values
    MSG_FIELD_U32X3 = 3,     // three 32-bit values
    MSG_FIELD_INT = 4,       // integer of s bytes (1 to 4)
    MSG_FIELD_BLOCK = 5,     // fixed block of s bytes
    MSG_FIELD_VARBLOCK = 6,  // variable block sized by the count before it
    MSG_FIELD_STRING = 7,    // UTF-16 string of fewer than s characters
    MSG_FIELD_INT_ALT = 8,
    MSG_FIELD_BLOCK_ALT = 9,
    MSG_FIELD_VARBLOCK_ALT = 10,
    MSG_FIELD_COUNT = 11,  // element count of the variable block after it
    MSG_FIELD_GROUP = 12,  // repeat count of all the fields after it
    MSG_FIELD_TYPES = 13,
};

constexpr uint32_t MSG_MAX_UNPACKED = 8192;
constexpr uint32_t MSG_MAX_GROUP = 128;

constexpr MsgFieldDesc MsgField(uint32_t type, uint32_t size, uint32_t shift = 0) {
    return type | (shift << 4) | (size << 8);
}
constexpr uint32_t MsgFieldType(MsgFieldDesc d) { return d & 15; }
constexpr uint32_t MsgFieldShift(MsgFieldDesc d) { return (d >> 4) & 15; }
constexpr uint32_t MsgFieldSize(MsgFieldDesc d) { return d >> 8; }

// A handler of one incoming message (packed form, starting with its code
// word): nonzero to go on reading, 0 to stop the connection.
using MsgHandlerProc = uint32_t (*)(const uint32_t* message, void* owner);

struct MsgSendEntry {
    const MsgDef* definition;
    uint32_t n;
};

struct MsgRecvEntry {
    const MsgDef* definition;
    uint32_t n;
    MsgHandlerProc handler;
};

// The tables of one protocol id and variant (0: this client's view).
struct MsgProtocol : CRefObject {
    ListLink<MsgProtocol> link;
    uint32_t id = 0;
    uint32_t variant = 0;
    uint32_t largestIncoming = 0;
    Array<MsgSendEntry> send{ArrayStep{32}};
    Array<MsgRecvEntry> recv{ArrayStep{21}};
};

// Checks a definition against the layout rules (fatal on a violation) and
// returns its unpacked size in bytes.
uint32_t MsgDefValidate(const MsgDef* def, uint32_t n, uint32_t fieldLimit);

// A checked reader over an incoming message in its packed form (what a
// handler receives), bounded by the definition's size and placed past the
// code word.
ByteReader MsgPackedGetReader(const uint32_t* message, const MsgDef* def, uint32_t n);
template <size_t N>
ByteReader MsgPackedGetReader(const uint32_t* message, const MsgDef (&def)[N]) {
    return MsgPackedGetReader(message, def, uint32_t(N));
}

void MsgChannelRegister(uint32_t id, uint32_t variant, const MsgSendEntry* send, uint32_t nSend,
                        const MsgRecvEntry* recv, uint32_t nRecv);
void MsgChannelUnregister(uint32_t id, uint32_t variant);
// A referenced protocol record and its largest incoming size, or null (and 0).
MsgProtocol* MsgChannelAcquire(uint32_t id, uint32_t variant, uint32_t* largestIncoming);
void MsgChannelRelease(MsgProtocol* protocol);
// The outgoing entry of a code; a code without one is fatal.
const MsgSendEntry* MsgChannelGetSendDef(MsgProtocol* protocol, uint32_t code);
// The incoming entry of a code, or null.
const MsgRecvEntry* MsgChannelGetRecvDef(MsgProtocol* protocol, uint32_t code);

// ---- Transport -----------------------------------------------------------------

// The byte pipe under a connection (a TCP socket in the client, the tests'
// loopback in the tests). Received bytes come in through MsgConnReceive.
class CMsgTransport {
public:
    virtual ~CMsgTransport() = default;
    // Writes the bytes to the peer; the data is not kept after the call.
    virtual void Send(const uint8_t* data, uint32_t size) = 0;
    // Nagle's algorithm on when delay is nonzero, off when 0.
    virtual void SetDelay(uint32_t delay) {}
    // Closes the pipe; the transport may delete itself here.
    virtual void Destroy() {}
};

// ---- Key exchange settings -----------------------------------------------------

constexpr uint32_t MSG_KEY_BLOCK_SIZE = 136;
constexpr uint32_t MSG_KEY_BLOCK_FORMAT = 1;
constexpr uint32_t MSG_KEY_BYTES = 20;
constexpr uint32_t MSG_SEND_BUFFER_SIZE = 1460;

// The Diffie-Hellman group and the server's public value: numbers as
// 64 little-endian bytes. They must be the server's.
struct MsgKeySettings {
    uint32_t generator;
    uint8_t prime[64];
    uint8_t serverPublic[64];
};

// Lays the settings out as the 136-byte key-exchange block.
void MsgKeyBlockBuild(const MsgKeySettings* settings, uint8_t* block);
// Replaces the program's key-exchange values; null restores the built-in ones.
void MsgKeyBlockSet(const MsgKeySettings* settings);
// The key-exchange block and its size.
const uint8_t* MsgKeyBlockGet(uint32_t* size);

// ---- Connections ---------------------------------------------------------------

struct MsgConn;
struct MsgFlushList;

// Handshake callback: code 0 when the key exchange completed, else the
// server's refusal code; a nonzero result keeps the connection.
using MsgConnProc = uint32_t (*)(void* owner, uint32_t code);

enum : uint32_t {
    MSG_CONN_KEY_SENT = 1,
    MSG_CONN_READY = 2,
};

// Results of the sends.
enum : uint32_t {
    MSG_SEND_REJECTED = 0,  // a string too long for its field: nothing was sent
    MSG_SEND_OK = 1,        // queued (or dropped silently before the key exchange)
};

// Creates the connection for (protocolId, variant 0) and sends the client's
// key record; null when the protocol is not registered. seedSize 0 draws
// the seed from the random pool. A null transport writes nothing.
MsgConn* MsgConnConnect(CMsgTransport* socket, uint32_t protocolId, MsgConnProc callback,
                        uint32_t blockSize, const uint8_t* block, uint32_t seedSize,
                        const uint8_t* seed);
// Feeds one received chunk: 1 go on, 0 the connection is broken.
uint32_t MsgConnReceive(MsgConn* conn, const uint8_t* data, uint32_t size, void* owner);
// Sends a message in the words form (word 0 = code).
uint32_t MsgConnSendWords(MsgConn* conn, const uintptr_t* words, uint32_t count);
// Sends a message in the packed form of size bytes.
uint32_t MsgConnSendPacked(MsgConn* conn, uint32_t size, const void* message);
void MsgConnFlush(MsgConn* conn);
void MsgConnSetFlushList(MsgConn* conn, MsgFlushList* list);
void MsgConnSetPacing(MsgConn* conn, uint32_t periodMs, uint32_t maxFlushes);
void MsgConnSetDelay(MsgConn* conn, uint32_t delay);
void MsgConnDestroy(MsgConn* conn, uint32_t closeSocket, uint32_t contextSlot);
// 1 waiting for the key reply, 2 ready.
uint32_t MsgConnGetState(const MsgConn* conn);
// Bytes waiting in the send buffer.
uint32_t MsgConnGetPending(const MsgConn* conn);

MsgFlushList* MsgFlushListCreate(uint32_t periodMs);
void MsgFlushListDestroy(MsgFlushList* list);
double MsgFlushListSecondsToNext(MsgFlushList* list);
void MsgFlushListRun(MsgFlushList* list);
