#pragma once
// The server client's TCP connections to the auth server and to a game
// server. GcConn owns the connection records: it finds the auth server's
// address, opens sockets through the platform layer, retries failed connects
// and turns every socket notice into a posted message for the server
// client's event context. GcSrv runs on that context and hands each posted
// notice to the procedure of the server kind, which drives the message
// connection over the socket (CGcSocketTransport).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "Net/Msg/Msg.h"
#include "client/core/EvtDispatch.h"
#include "platform/ExeApi.h"

// Server kinds.
enum : uint32_t {
    GC_KIND_GAME = 0,
    GC_KIND_AUTH = 3,
};

// Sub-types (codes) of the posted messages of the connections.
enum : uint32_t {
    GC_POST_CONNECT_FAILED = 4,  // source 0; payload u32 kind
    GC_POST_CONNECTED = 5,       // source 0; payload GcConnected
    GC_POST_CLOSED = 6,          // source connection id
    GC_POST_DESTROY = 7,         // source connection id
    GC_POST_DATA = 8,            // source connection id; payload the bytes
    GC_POST_LOOKUP_DONE = 9,     // source 0
};

// Events of the kind procedures.
enum : uint32_t {
    GC_SRV_CONNECT_FAILED = 0,
    GC_SRV_CONNECTED = 1,  // a = sizeof (GcConnected), b = the GcConnected
    GC_SRV_CLOSED = 2,
    GC_SRV_DESTROY = 3,  // free the user data
    GC_SRV_DATA = 4,     // a = byte count, b = the bytes
};

// Results that waiting requests receive from GcConnAuthState.
enum : int32_t {
    GC_RESULT_NO_AUTH_ADDRESS = 26,
    GC_RESULT_AUTH_UNREACHABLE = 58,
};

// The auth server's port when "authsrv" names none.
constexpr uint32_t GC_AUTH_DEFAULT_PORT = 6112;
constexpr uint32_t GC_AUTH_HELLO_SIZE = 16;
constexpr uint32_t GC_SOCKET_BUFFER = 65535;
constexpr uint32_t GC_AUTH_RETRIES = 1;
constexpr uint32_t GC_GAME_RETRIES = 2;
// The refusal code passed on when the server refused the key exchange
// without giving a code of its own.
constexpr uint32_t GC_KEY_REFUSED_NO_CODE = 0xFFFFFFFFu;

struct GcConnRecord : CRefObject {
    GcConnRecord();
    ~GcConnRecord() override;

    uint32_t id = 0;
    ListLink<GcConnRecord> allLink;
    HashNode<GcConnRecord> hashNode;
    uint32_t kind = 0;
    uint32_t selector = 0;
    uint32_t pending = 0;         // the platform's id of the socket whose connect is pending
    ExeSocket* socket = nullptr;  // set once connected
    uint32_t retries = 0;
    ExeAddr address{};
    Array<uint8_t> hello{ArrayStep{256}};
    uint32_t closing = 0;  // closed while its connect was pending
    uint32_t handed = 0;   // its "connected" notice, which carries the first reference, is unread

    bool HashKeyEquals(uint32_t key) const { return id == key; }
};

// What a socket's "connected" notice carries to the event context.
struct GcConnected {
    ExeSocket* socket;
    GcConnRecord* record;
    ExeAddr address;
    uint32_t kind;
    uint32_t id;
    uint8_t seed[MSG_KEY_BYTES];  // the key exchange's seed, drawn when the socket connected
};

// ---- GcConn (any thread unless noted) ----------------------------------------

// Remembers the current event context and the port of server addresses,
// seeds the generator and sets the auth selector to 1.
void GcConnInit(uint32_t port);
// Starts connecting to the auth server; 1 when the selector changed and the
// old auth connections were dropped, else 0. Selector 1 keeps the one in force.
uint32_t GcConnectAuth(uint32_t selector, const ExeAddr* cachedAddress);
// Applies the "authsrv" option: a dotted IPv4 address with an optional
// ":port" (default 6112). 1 when taken; 0 when the text does not parse, and
// then nothing changes.
uint32_t GcConnSetAuthServer(const char16_t* text);
// Forgets the "authsrv" address: the looked-up addresses are used again.
void GcConnForgetAuthServer();
// -1 while a lookup runs or an auth record is current; else 58 when
// addresses are known or 26 when none are.
int32_t GcConnAuthState();
// Opens a connection to a game server at the address with the server port;
// the hello is sent as soon as the socket connects. The connection id, or 0
// when the connect could not start.
int32_t GcConnectGame(uint32_t kind, const ExeAddr* address, const uint8_t* hello,
                      uint32_t helloSize);
// Closes every record of a kind: connected sockets are shut down (their
// close notice follows), pending connects fail for good.
void GcConnCloseKind(uint32_t kind);
// The same for a caller that holds the GcConn lock.
void GcConnCloseKindLocked(uint32_t kind);
// Drops a reference under the lock; the last frees the record.
void GcConnRelease(GcConnRecord* record);
// Completes every pending connect, cancels the lookups, forgets the event
// context and closes every record.
void GcConnShutdown();
// Waits until no record and no lookup is left (after GcConnShutdown).
void GcConnWaitIdle();
// The record of an unread "connected" notice, by its id, with the notice's
// reference (event context); nullptr once shutdown has dropped that reference.
GcConnRecord* GcConnTakeHanded(uint32_t id);
// The socket procedure of the records (socket thread).
uint32_t GcConnSocketProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord);
// The 16-byte hello that the auth server receives first.
void GcConnMakeAuthHello(uint8_t* out);
// Live records plus running lookups.
uint32_t GcConnLiveCount();

// ---- GcSrv (event context) -----------------------------------------------------

// The kind procedure: (event, socket, a, b, user data) -> result; 0 to
// events 1 and 4 shuts the socket down.
using GcServerProc = uint32_t (*)(uint32_t event, ExeSocket* socket, uintptr_t a, uintptr_t b,
                                  void** userData);

// Installs the procedure of a server kind (the auth and game protocol
// modules do this before connecting). The request queue runs after every
// handled notice.
void GcSrvSetKindProc(uint32_t kind, GcServerProc proc);
// Kind 0 the game procedure, kind 3 the auth procedure; others are fatal.
GcServerProc GcSrvGetKindProc(uint32_t kind);
// Adds the listener of the posted messages (event type 30, priority 1).
void GcSrvRegister();
void GcSrvUnregister();
// The listener itself.
void GcSrvOnPosted(const EvtDispatchInfo* info, const void* data);
// Shuts every connected socket down.
void GcSrvCloseAll();
// Gives every record's procedure event 3 and frees the records.
void GcSrvDestroyAll();
uint32_t GcSrvCount();

// ---- Message connections over a server socket ---------------------------------

// The byte pipe of a message connection over a connected server socket.
// The socket belongs to its connection record: Destroy leaves it alone, and
// it is closed by shutting it down (GcSrv then delivers the close notices).
class CGcSocketTransport final : public CMsgTransport {
public:
    explicit CGcSocketTransport(ExeSocket* socket = nullptr) : m_socket(socket) {}
    void Attach(ExeSocket* socket) { m_socket = socket; }
    ExeSocket* Socket() const { return m_socket; }
    void Send(const uint8_t* data, uint32_t size) override;
    void SetDelay(uint32_t delay) override;
    void Destroy() override {}

private:
    ExeSocket* m_socket;
};

// Opens the message connection of protocolId over the connected socket:
// the program's key-exchange block and the record's seed.
MsgConn* GcConnOpenMsg(CGcSocketTransport* transport, const GcConnected* connected,
                       uint32_t protocolId, MsgConnProc callback);
// The key-exchange result that the connection's callback should act on:
// code 0 only when the connection is ready, so that a refusal carrying code
// 0 reads as a failure (GC_KEY_REFUSED_NO_CODE).
uint32_t GcConnKeyExchangeCode(const MsgConn* conn, uint32_t code);
